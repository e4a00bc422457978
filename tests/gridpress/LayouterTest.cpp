/*
 * Runs the page layouter on a bench printer and reads back the commands it recorded.
 * InitDimensioniStd comes before the page calls and fixes the font height, the column widths and
 * three regions: 0 header, 1 body, 2 footer. The page calls then append commands, which the tests
 * pick out by code, and move the print cursor. Regions and cursor count from the usable area,
 * while the coordinates in Par add the 850 twip margin.
 */
#include "Fixture.h"

#include <gtest/gtest.h>

using namespace gridpress;
using fixture::Banco;

// Bench: usable area 9000 x 13300 twips; at 10 pt a line is 200 twips and a
// character 100 twips wide.

TEST(Layouter, TitleLinesHeaderFrameAndRegions)
{
    // A bar in the title parts its lines, and trailing spaces survive. The header measures 400
    // without a title and 800 with both lines. An empty first line drops the whole title, even
    // with text after the bar.
    struct Caso {
        const char *titolo;
        QStringList testi;
        int altezzaTestata;
    } casi[] = {
        {"Salite|Altimetria ", {QStringLiteral("Salite"), QStringLiteral("Altimetria ")}, 800},
        {"", {}, 400},
        {"|Salite", {}, 400},
    };
    for (const Caso &c : casi) {
        Banco b;
        auto ip = fixture::Layouter(b);
        ASSERT_TRUE(ip->InitDimensioniStd(2, QString::fromUtf8(c.titolo)));
        EXPECT_EQ(200, ip->HFont);
        EXPECT_EQ(c.altezzaTestata, ip->RegioneRealH(0)) << c.titolo;
        EXPECT_EQ(c.altezzaTestata, ip->RegioneY(1));
        EXPECT_EQ(400, ip->RegioneRealH(2));
        EXPECT_EQ(13300, ip->RegioneRealY(2) + ip->RegioneRealH(2));
        EXPECT_EQ(9000, ip->CLen(-1));
        const auto prima = ip->Stampante->GetNrCmds();
        ip->PaginaInitDefoult();
        QStringList testi;
        std::vector<ComandoPrt> attr;
        for (auto i = prima; i < ip->Stampante->GetNrCmds(); ++i)
            if (ip->Stampante->Cmd(i).Codice == PT_PRINT_ATTR)
                attr.push_back(ip->Stampante->Cmd(i));
        for (const auto &a : attr)
            testi << a.Testo;
        EXPECT_EQ(c.testi, testi) << c.titolo;
        if (attr.size() == 2) {
            // First line bold, double size and centred; the second centred at the base size.
            EXPECT_EQ(-1, attr[0].Par[2]);
            // Valore is the scale in thousandths, -1 for the base size. Six characters at 200
            // twips make 1200, so the line starts at 850 + 3900 = 4750.
            EXPECT_EQ(2000, attr[0].Valore);
            EXPECT_EQ(850 + (9000 - 6 * 200) / 2, attr[0].Par[0]);
            EXPECT_EQ(-1, attr[1].Valore);
            EXPECT_EQ(850 + 400, attr[1].Par[1]);   // an empty line after the first
        }
        const auto box = fixture::Comandi(*ip->Stampante, PT_BOX).back();
        EXPECT_EQ(850 + c.altezzaTestata, box.Par[3]);
        EXPECT_EQ(ip->RegioneY(1), ip->Stampante->PrintGetCurrentY());
    }
}

// With the last ImpostaFont argument true, a cell gets half a line, 100 twips, above and below its
// text. The regions read after InitDimensioniStd already include it, so the font is set first.
TEST(Layouter, BigCellsStartLowerAndDrawTallerBoxes)
{
    Banco b;
    auto ip = fixture::Layouter(b);
    ip->ImpostaFont(QStringLiteral("Times New Roman"), 10, false, false, true);
    ASSERT_TRUE(ip->InitDimensioniStd(1, QString()));
    EXPECT_EQ(400, ip->RegioneRealY(1));
    EXPECT_EQ(500, ip->RegioneY(1));
    EXPECT_EQ(12500 - 100, ip->RegioneH(1));
    ip->PaginaInitDefoult();
    ip->ContornaCella(2, -1);
    const auto box = fixture::Comandi(*ip->Stampante, PT_BOX).back();
    EXPECT_EQ(850 + 500 - 100, box.Par[1]);
    // Two lines of text and the two half lines: 400 + 200 = 600.
    EXPECT_EQ(3 * 200, box.Par[3] - box.Par[1]);
    EXPECT_EQ(500, ip->Stampante->PrintGetCurrentY());
    ip->NuovaLineaCampo(1);
    EXPECT_EQ(900, ip->Stampante->PrintGetCurrentY());
}

TEST(Layouter, CellTallerThanTheBodyIsClippedBelowTheCursor)
{
    Banco b;
    auto ip = fixture::Layouter(b);
    ASSERT_TRUE(ip->InitDimensioniStd(1, QString()));
    ip->PaginaInitDefoult();
    std::int32_t altezza = 3;
    // The height in lines is passed by reference: one that fits comes back unchanged, one too tall
    // is cut to what is left.
    EXPECT_TRUE(ip->CiStaCampoHInPagina(altezza));
    EXPECT_EQ(3, altezza);
    altezza = 100;
    EXPECT_TRUE(ip->CiStaCampoHInPagina(altezza));
    EXPECT_EQ(61, altezza);   // (400 + 12500 - 400) / 200 = 62, minus one
    ip->Stampante->PrintCurrentY(12700);
    // (400 + 12500 - 12700) / 200 = 1, and minus one leaves no line, so even a single one is
    // refused.
    altezza = 1;
    EXPECT_FALSE(ip->CiStaCampoHInPagina(altezza));
}

TEST(Layouter, PagesAreNumberedFromPageNumberStart)
{
    Banco b;
    b.control.setProperty("PageNumberStart", QVariant::fromValue<qint16>(5));
    QStringList eventi;
    QObject::connect(&b.control, &tykTPrt::NewPageStart, [&](int n, bool *) { eventi << QStringLiteral("S%1").arg(n); });
    QObject::connect(&b.control, &tykTPrt::NewPageEnd, [&](int n, bool *) { eventi << QStringLiteral("E%1").arg(n); });
    auto ip = fixture::Layouter(b);
    ASSERT_TRUE(ip->InitDimensioniStd(1, QString()));
    ip->PaginaInitDefoult();
    // SaltoPagina ends page 5 and then starts page 6. The last page has no jump after it, so
    // PaginaPiedeDefault closes it.
    ip->SaltoPagina();
    ip->PaginaPiedeDefault();
    EXPECT_EQ((QStringList{"S5", "E5", "S6", "E6"}), eventi);
    const QStringList testi = fixture::Testi(*ip->Stampante);
    EXPECT_TRUE(testi.contains(QStringLiteral("Pag. 5")));
    EXPECT_TRUE(testi.contains(QStringLiteral("Pag. 6")));
    std::vector<std::int32_t> pos;
    EXPECT_EQ(2, ip->Stampante->GetNrPagine(pos));
}

TEST(Layouter, FooterShowsOnlyWhatTheControlAsks)
{
    Banco b;
    b.control.setProperty("FootText", QStringLiteral("Veloxia 2.0"));
    auto ip = fixture::Layouter(b);
    ip->DateStart(QVariant::fromValue(vb::Date::fromYmdHms(2026, 3, 4, 5, 6, 0)));
    ASSERT_TRUE(ip->InitDimensioniStd(1, QString()));
    ip->PaginaPiedeDefault();
    auto attr = fixture::Comandi(*ip->Stampante, PT_PRINT_ATTR);
    ASSERT_EQ(3u, attr.size());
    EXPECT_EQ(QStringLiteral("Veloxia 2.0"), attr[0].Testo);
    EXPECT_EQ(850, attr[0].Par[0]);
    EXPECT_EQ(QStringLiteral("Stampa del 04/03/26 05:06"), attr[1].Testo);
    EXPECT_EQ(800, attr[1].Valore);
    EXPECT_EQ(QStringLiteral("Pag. 1"), attr[2].Testo);
    EXPECT_EQ(850 + 9000 - 600, attr[2].Par[0]);

    Banco c;
    c.control.setProperty("DateOnFoot", false);
    c.control.setProperty("PageNumber", false);
    auto ip2 = fixture::Layouter(c);
    ASSERT_TRUE(ip2->InitDimensioniStd(1, QString()));
    ip2->PaginaPiedeDefault();
    // With date and number off, the empty foot text is still printed, as one empty string.
    EXPECT_EQ(QStringList{QString()}, fixture::Testi(*ip2->Stampante));
}

TEST(Layouter, TextFlagsAlignSizeAndUnderline)
{
    Banco b;
    auto ip = fixture::Layouter(b);
    ASSERT_TRUE(ip->InitDimensioniStd(1, QString()));
    ip->CPos(0, 1000);
    ip->CLen(0, 2000);
    // The column spans 1000 to 3000 and the text is 400 wide: flag 1 gives 2600, flag 3 gives
    // 1800. Scaled by 1.5 the text takes 600, and centring uses that width: 1700.
    struct { std::int32_t cmd; std::int32_t x; std::int32_t valore; } casi[] = {
        {0, 1000, -1},
        {1, 1000 + 2000 - 400, -1},
        {3, 1000 + (2000 - 400) / 2, -1},                // centring wins
        {64 | 512, 1000, 700},                           // the highest size bit: x 0.7
        {2 | 128, 1000 + (2000 - 600) / 2, 1500},
    };
    for (const auto &c : casi) {
        ip->StampaInCampo(QStringLiteral("abcd"), 0, c.cmd);
        const auto attr = fixture::Comandi(*ip->Stampante, PT_PRINT_ATTR).back();
        EXPECT_EQ(850 + c.x, attr.Par[0]) << c.cmd;
        EXPECT_EQ(c.valore, attr.Valore) << c.cmd;
        EXPECT_FLOAT_EQ(10.0f, ip->Stampante->PrintGetFontSize()) << c.cmd;
    }
    ip->StampaInCampo(QStringLiteral("x"), 0, 16 | 32);
    const auto stili = fixture::Comandi(*ip->Stampante, PT_DRAWSTYLE);
    ASSERT_EQ(2u, stili.size());
    // The style is set to 1 for the underline and put back to 0 after it; the line spans the
    // column, not the text.
    EXPECT_EQ(1, stili[0].Par[0]);
    EXPECT_EQ(0, stili[1].Par[0]);
    const auto linea = fixture::Comandi(*ip->Stampante, PT_LINE).back();
    EXPECT_EQ(850 + 1000, linea.Par[0]);
    EXPECT_EQ(850 + 3000, linea.Par[2]);

    // One column means index 0 alone, and the regions are 0 to 2: an index past the end throws.
    EXPECT_THROW(ip->CLen(1), vb::Error);
    EXPECT_THROW(ip->RegioneH(3), vb::Error);
}

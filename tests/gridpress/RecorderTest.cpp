/*
 * Exercises the command recorder on a surface with fixed metrics, so every expected twip can be
 * worked out by hand. The writers take positions relative to the margins, record them as page
 * positions and move a cursor that reads back relative again. Later tests go below the writers:
 * they add raw commands and read them back by index, to prove that block growth and the packed
 * storage lose nothing. A print procedure has to be opened before anything is recorded, which the
 * fixture does in its constructor.
 */
#include "Fixture.h"
#include "gridpress/clsStampante.h"
#include "platform/forms/ScriptedDialogs.h"

#include <gtest/gtest.h>

using namespace gridpress;

namespace {
struct Registratore
{
    // The default surface of 640 x 480 pixels at 15 twips per pixel makes a page of 9600 x 7200
    // twips, the size behind most expected numbers here. The font is set before the procedure
    // opens, so each test starts from Times New Roman at 10 points.
    explicit Registratore(int w = 640, int h = 480, double tpp = 15.0) : surface(w, h, tpp), printer(surface), st(printer)
    {
        surface.FontName(QStringLiteral("Times New Roman"));
        surface.FontSize(10);
        st.OpenPrintProcedure();
    }
    // Members are built in declaration order and each one takes a reference to the one before it,
    // so surface, printer and st must stay in this order.
    gdi::RecordingSurface surface;
    SuperficieGdi printer;
    clsStampante st;
};

// Compares just the leading parameters listed; any left out of the list go unchecked.
void ExpectPar(const ComandoPrt &c, int code, std::initializer_list<std::int32_t> par)
{
    EXPECT_EQ(code, c.Codice);
    int i = 0;
    for (std::int32_t p : par)
        EXPECT_EQ(p, c.Par[i++]) << "Par(" << i - 1 << ") of code " << code;
}
} // namespace

TEST(Recorder, OpenMeasuresTheSheetWithDefaultMarginsOf850)
{
    // The default margin is 850 twips on each side, so the usable area loses 1700 both ways: 7900
    // x 5500. Opening by itself records no command.
    Registratore r;
    const DatiFoglio &d = r.st.Dati();
    EXPECT_EQ(9600, d.LarghezzaReale);
    EXPECT_EQ(7200, d.AltezzaReale);
    EXPECT_NEAR(56.69, d.TwipsPerMm, 0.01);
    EXPECT_EQ(850, d.MargineSx);
    EXPECT_EQ(850, d.MargineBasso);
    EXPECT_EQ(9600 - 1700, d.LarghezzaUtile);
    EXPECT_EQ(7200 - 1700, d.AltezzaUtile);
    EXPECT_EQ(0, r.st.GetNrCmds());

    // A second open keeps everything; a fresh job holds one page.
    r.st.PrintMarginiImposta(15, 15, 15, 15);
    // The second open answers false and leaves the margins command in place, which is why the
    // count below is 1. The single page starts at index 0.
    EXPECT_FALSE(r.st.OpenPrintProcedure());
    std::vector<std::int32_t> pos;
    EXPECT_EQ(1, r.st.GetNrPagine(pos));
    EXPECT_EQ(std::vector<std::int32_t>{0}, pos);
    EXPECT_EQ(1, r.st.GetNrCmds());
}

TEST(Recorder, WritersAddTheMarginsAndMoveTheCursor)
{
    Registratore r;
    // With 850 margins, x 100 is recorded as 950 and y 200 as 1050. The cursor ends at the line's
    // second point, read back without the margins.
    r.st.PrintLine(100, 200, 1100, 200);
    ExpectPar(r.st.Cmd(0), PT_LINE, {950, 1050, 1950, 1050});
    EXPECT_EQ(1100, r.st.PrintGetCurrentX());
    EXPECT_EQ(200, r.st.PrintGetCurrentY());
    // The last two arguments are a width and a height, unlike those of PrintLine. The recorded
    // corner is 100 + 1000 + 850 = 1950 and 200 + 300 + 850 = 1350.
    r.st.PrintBox(100, 200, 1000, 300);
    ExpectPar(r.st.Cmd(1), PT_BOX, {950, 1050, 1950, 1350});
    EXPECT_EQ(1100, r.st.PrintGetCurrentX());
    EXPECT_EQ(500, r.st.PrintGetCurrentY());

    // Setting the cursor where it already is records nothing.
    const auto n = r.st.GetNrCmds();
    r.st.PrintCurrentY(500);
    EXPECT_EQ(n, r.st.GetNrCmds());
    r.st.PrintCurrentY(700);
    ExpectPar(r.st.Cmd(n), PT_SET_Y, {700 + 850});

    // At 56.69 twips per mm, 20 mm gives 1134 and 10 mm gives 567. The first pair narrows the
    // width by 2268, the second lowers the height by 1134.
    r.st.PrintMarginiImposta(20, 20, 10, 10);
    ExpectPar(r.st.Cmd(r.st.GetNrCmds() - 1), PT_MARGINI, {1134, 1134, 567, 567});
    std::int32_t L = 0, H = 0;
    r.st.PrintGetDimFoglio(L, H);
    EXPECT_EQ(9600 - 2268, L);
    EXPECT_EQ(7200 - 1134, H);
}

TEST(Recorder, SizesAreRecordedTimesHundredHalvesToEven)
{
    Registratore r;
    // Size 0 means "leave the size alone" and is recorded as -1. 8.125 is exact in a float, so
    // times 100 it is a true half, 812.5, which goes to the even 812 and not to 813.
    struct { float size; std::int32_t valore; } casi[] = {{0, -1}, {8.125f, 812}, {10, 1000}};
    for (const auto &c : casi) {
        r.st.PrintPrintAttr(0, 0, c.size, 0, 0, QStringLiteral("x"));
        EXPECT_EQ(c.valore, r.st.Cmd(r.st.GetNrCmds() - 1).Valore) << c.size;
    }
    r.st.PrintFontSize(10);
    EXPECT_EQ(1000, r.st.Cmd(r.st.GetNrCmds() - 1).Par[0]);
    EXPECT_FLOAT_EQ(10.0f, r.st.PrintGetFontSize());
    // The printer holds 0.01 pt more than asked, which the getter never shows.
    EXPECT_NEAR(10.01, r.surface.FontSize(), 1e-9);
}

TEST(Recorder, PenWidthInTwipsOnA600DpiPrinter)
{
    // 1440 twips per inch over 600 dots give 2.4 twips per pixel. One twip is 0.42 of a pixel but
    // is still recorded as a pen of 1; 15 twips are 6.25 pixels, recorded as 6.
    Registratore r(4000, 4000, 2.4);
    r.st.PrintDrawWidthTwips(1);
    ExpectPar(r.st.Cmd(0), PT_DRAWWIDTH, {1, 2});
    r.st.PrintDrawWidthTwips(15);
    ExpectPar(r.st.Cmd(1), PT_DRAWWIDTH, {6, 2});
    EXPECT_EQ(6, r.surface.DrawWidth());
}

TEST(Recorder, RefusedFontNameIsRecordedAndReported)
{
    Registratore r;
    r.surface.refuseFace(QStringLiteral("Nessuna"));
    // The result is 0 for a refused face and -1 for an accepted one. The refused name still goes
    // into the list, while the current font name stays what it was.
    EXPECT_EQ(0, r.st.PrintFontName(QStringLiteral("Nessuna")));
    EXPECT_EQ(QStringLiteral("Nessuna"), r.st.Cmd(0).Testo);
    EXPECT_EQ(QStringLiteral("Times New Roman"), r.st.PrintGetFontName());
    EXPECT_EQ(-1, r.st.PrintFontName(QStringLiteral("Arial")));
}

TEST(Recorder, NewLineReportsPassingTheUsableBottom)
{
    Registratore r;
    // Line height of "Mg" at 10 pt is 200 twips; bottom = 5500 + 850.
    const std::int32_t fondo = r.st.Dati().AltezzaUtile + r.st.Dati().MargineAlto;
    r.st.PrintCurrentX(300);
    // The limit is 5500 + 850 = 6350. From 6150 a 200 twip line ends exactly on it, which does not
    // count as passing; from 6151 it ends at 6351, which does. The cursor returns to x 0 in both
    // cases.
    r.st.PrintCurrentY(fondo - 200);
    EXPECT_FALSE(r.st.PrintNuovaLinea());
    EXPECT_EQ(0, r.st.PrintGetCurrentX());
    r.st.PrintCurrentY(fondo - 199);
    EXPECT_TRUE(r.st.PrintNuovaLinea());
    EXPECT_EQ(0, r.st.PrintGetCurrentX());
}

TEST(Recorder, NewPageRecordsTheWholePenAndFontState)
{
    Registratore r;
    // The break is followed by the pen and font state, so a replay that starts at the new page's
    // first command needs nothing from the pages before it.
    r.st.PrintNewPage();
    std::vector<int> codici;
    for (const ComandoPrt &c : fixture::Comandi(r.st))
        codici.push_back(c.Codice);
    EXPECT_EQ((std::vector<int>{PT_NEWPAGE, PT_DRAWSTYLE, PT_DRAWWIDTH, PT_FONTATTR, PT_FONTNAME, PT_FONTSIZE}),
              codici);
    // A list ending with a page break has an empty last page.
    Registratore s;
    // The margins take index 0 and the break index 1, so the second page starts at 2, which equals
    // the number of commands: a valid page start with no command behind it.
    s.st.PrintMarginiImposta(15, 15, 15, 15);
    ComandoPrt np;
    np.Codice = PT_NEWPAGE;
    s.st.AddCmd(np);
    std::vector<std::int32_t> pos;
    EXPECT_EQ(2, s.st.GetNrPagine(pos));
    EXPECT_EQ(s.st.GetNrCmds(), pos[1]);
}

TEST(Recorder, ListGrowsInBlocksKeepingEarlierCommands)
{
    Registratore r;
    // 2000 commands fill the first block exactly, because opening recorded none; one more takes
    // the capacity to 4000.
    for (int i = 0; i < 2000; ++i)
        r.st.PrintPrintAttr(i, 0, 0, 0, 0, QStringLiteral("riga %1").arg(i));
    EXPECT_EQ(2000, r.st.GetDimComandi());
    r.st.PrintPrintAttr(0, 0, 0, 0, 0, QStringLiteral("ultima"));
    EXPECT_EQ(4000, r.st.GetDimComandi());
    EXPECT_EQ(2001, r.st.GetNrCmds());
    EXPECT_EQ(QStringLiteral("riga 0"), r.st.Cmd(0).Testo);
    EXPECT_EQ(QStringLiteral("riga 1999"), r.st.Cmd(1999).Testo);

    ComandoPrt c;
    c.Testo = QStringLiteral("intatto");
    // An index equal to the count is already past the end: the call answers false and must leave
    // the caller's command untouched.
    EXPECT_FALSE(r.st.GetCmd(r.st.GetNrCmds(), c));
    EXPECT_EQ(QStringLiteral("intatto"), c.Testo);

    // Clearing the job gives back the capacity too, but the procedure stays open, so the first
    // close succeeds and the second finds nothing to close.
    EXPECT_EQ(0, r.st.EliminaStampa());
    EXPECT_EQ(0, r.st.GetNrCmds());
    EXPECT_EQ(0, r.st.GetDimComandi());
    EXPECT_TRUE(r.st.ClosePrintProcedure());
    EXPECT_FALSE(r.st.ClosePrintProcedure());
}

TEST(Recorder, CursorBelow32767TwipsStillReads)
{
    // 3000 pixels at 15 twips make a page 45000 twips high, so 40000 lies on the page yet beyond a
    // signed 16-bit number.
    Registratore r(1000, 3000, 15.0);
    r.st.PrintCurrentY(40000);
    EXPECT_EQ(40000, r.st.PrintGetCurrentY());
}

TEST(Recorder, OverflowingPositionRecordsNothing)
{
    Registratore r;
    // Adding the 850 margin to INT32_MAX does not fit 32 bits. The error has to come before the
    // command is stored, or the list would keep half a line.
    EXPECT_THROW(r.st.PrintLine(0, 0, INT32_MAX, 0), vb::Error);
    EXPECT_EQ(0, r.st.GetNrCmds());
}

TEST(Recorder, DebugListerReportsEachUnknownCode)
{
    forms::ScriptedDialogs dialogs;
    // One answer is queued for each unknown code, 1 and 1000; the line and new line codes between
    // them must ask nothing.
    dialogs.msgBox(forms::vbOK, QStringLiteral("Errore, Comando Prt sconosciuto!"));
    dialogs.msgBox(forms::vbOK, QStringLiteral("Errore, Comando Prt sconosciuto!"));
    Registratore r;
    for (int code : {1, int(PT_LINE), 1000, int(PT_NEWLINE)}) {
        ComandoPrt c;
        c.Codice = static_cast<std::int16_t>(code);
        r.st.AddCmd(c);
    }
    r.st.DebugAttuaStampaStampante();
    EXPECT_EQ(0, dialogs.remaining());
}

// A big job's commands fill several chunks of the packed list: read in order
// and at random they come back as they went in, texts of every kind included.
TEST(Recorder, PackedCommandsComeBackAcrossChunks)
{
    Registratore r;
    const int n = 120000;
    // Builds command i from its index alone, so the expected value can be computed again at
    // reading time instead of keeping 120000 copies. It mixes extreme 32-bit parameters, an
    // unknown code at multiples of 97, and texts both with and without a character beyond Latin-1.
    auto comando = [](int i) {
        ComandoPrt c;
        c.Codice = static_cast<std::int16_t>(i % 97 == 0 ? 1 : (i % 2 ? PT_PRINT_ATTR : PT_BOX));
        c.Par[0] = i;
        c.Par[1] = -i * 3;
        c.Par[2] = i % 5 ? 0 : 2147483647;
        c.Par[3] = i % 7 ? -2147483647 - 1 : 0;
        c.Valore = i % 3 ? 0 : 100 + i;
        if (i % 2)
            c.Testo = i % 10 == 1 ? QStringLiteral("Salita → %1").arg(i)
                                  : QStringLiteral("Città (%1)").arg(i).repeated(1 + i % 4);
        if (i % 1000 == 999)
            c.Testo = QString(70000, QLatin1Char('x'));   // longer than a chunk's share
        return c;
    };
    const std::int32_t primo = r.st.GetNrCmds();
    for (int i = 0; i < n; ++i)
        r.st.AddCmd(comando(i));
    ASSERT_EQ(primo + n, r.st.GetNrCmds());
    auto uguale = [&](int i) {
        const ComandoPrt atteso = comando(i);
        ComandoPrt c;
        if (!r.st.GetCmd(primo + i, c))
            return false;
        return c.Codice == atteso.Codice && c.Valore == atteso.Valore && c.Testo == atteso.Testo &&
               std::equal(std::begin(c.Par), std::end(c.Par), std::begin(atteso.Par));
    };
    int sbagliati = 0;
    for (int i = 0; i < n; ++i)
        sbagliati += !uguale(i);
    EXPECT_EQ(0, sbagliati);
    // Jumps from the end to the start and back, with 63, 64 and 65 on both sides of a multiple of
    // 64, so that no read can lean on the one before it.
    for (int i : {n - 1, 0, 64, 63, 65, 99999, 12345, 1, n - 64})
        EXPECT_TRUE(uguale(i)) << i;
    ComandoPrt c;
    EXPECT_FALSE(r.st.GetCmd(primo + n, c));
}

// Commands drawn from a few codes and values, so that most of them repeat the
// last or the last but one of their code (as a table's pen widths and cursor
// moves do) and the others differ from them by anything, the largest jumps
// included: they come back as they went in, read in order, from every index
// point and at random.
TEST(Recorder, RepeatedCommandsComeBackReadInAnyOrder)
{
    Registratore r;
    const std::int32_t valori[] = {0, 1, 2, -1, 850, 12000, 2147483647, -2147483647 - 1};
    const std::int16_t codici[] = {PT_DRAWWIDTH, PT_BOX, PT_SET_Y, PT_PRINT_ATTR, PT_NEWLINE, 1, PT_FONTSIZE};
    std::uint32_t seme = 12345;
    // A small generator with a fixed seed: each run draws the same sequence, so a failure can be
    // repeated. Unsigned arithmetic wraps by definition, and the low eight bits, the least random
    // ones, are dropped before the remainder.
    auto caso = [&seme](std::uint32_t n) {
        seme = seme * 1664525u + 1013904223u;
        return (seme >> 8) % n;
    };
    std::vector<ComandoPrt> attesi;
    for (int i = 0; i < 20000; ++i) {
        ComandoPrt c;
        c.Codice = codici[caso(7)];
        // Two draws in three choose among 0, 1 and 2, which makes repeats common; the third may
        // choose any of the eight values, extremes included.
        for (std::int32_t &p : c.Par)
            p = caso(3) ? valori[caso(3)] : valori[caso(8)];
        c.Valore = caso(4) ? 0 : valori[caso(8)];
        if (c.Codice == PT_PRINT_ATTR && caso(3))
            c.Testo = caso(2) ? QStringLiteral("Salita %1").arg(i) : QStringLiteral("→ %1").arg(i % 3);
        attesi.push_back(c);
    }
    const std::int32_t primo = r.st.GetNrCmds();
    for (const ComandoPrt &c : attesi)
        r.st.AddCmd(c);
    auto uguale = [&](size_t i) {
        ComandoPrt c;
        // A leftover text is put in on purpose: reading a command without text must empty it, or
        // the comparison fails.
        c.Testo = QStringLiteral("da prima");
        if (!r.st.GetCmd(primo + std::int32_t(i), c))
            return false;
        const ComandoPrt &a = attesi[i];
        return c.Codice == a.Codice && c.Valore == a.Valore && c.Testo == a.Testo &&
               std::equal(std::begin(c.Par), std::end(c.Par), std::begin(a.Par));
    };
    int sbagliati = 0;
    for (size_t i = 0; i < attesi.size(); ++i)
        sbagliati += !uguale(i);
    EXPECT_EQ(0, sbagliati);
    for (size_t i = 0; i < 3000; ++i)
        sbagliati += !uguale(caso(std::uint32_t(attesi.size())));
    // Reads backwards. The decrement sits inside the condition so that index 0 is reached without
    // the unsigned counter wrapping round.
    for (size_t i = attesi.size(); i-- > 0;)
        sbagliati += !uguale(i);
    EXPECT_EQ(0, sbagliati);
}

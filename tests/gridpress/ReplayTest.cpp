/*
 * Feeds hand-made commands to the two replays and looks at what reaches each surface. The sheet
 * replay starts at a given command, draws one page and adapts fonts and pens to the sheet's size;
 * the printer replay runs the whole list as one document. Commands go in through Add, below the
 * recording writers, so their coordinates are page positions with the margins already counted.
 * Dialogs a replay will raise have to be queued before it runs.
 */
#include "Fixture.h"
#include "gridpress/clsStampante.h"
#include "platform/forms/ScriptedDialogs.h"

#include <gtest/gtest.h>

using namespace gridpress;

namespace {
// The page is 9600 x 7200 twips; the sheet is drawn at the scale asked.
struct Replay
{
    // The sheet's pixel size follows the scale, but its coordinates are then set to the page's
    // 9600 x 7200, so positions match at any scale and just fonts and pens shrink or grow. At 0.5
    // the sheet is 320 x 240 pixels.
    explicit Replay(double scala)
        : printerSurface(640, 480, 15.0), printer(printerSurface), st(printer),
          sheet(static_cast<int>(640 * scala), static_cast<int>(480 * scala), 15.0), foglio(sheet)
    {
        st.OpenPrintProcedure();
        st.PrintMarginiImposta(15, 15, 15, 15);
        // The sheet's own coordinates are page twips.
        sheet.Scale(0, 0, 9600, 7200);
    }
    void Add(int code, std::initializer_list<std::int32_t> par = {}, std::int32_t valore = 0,
             const QString &testo = QString())
    {
        // Builds the command directly: no margin is added and no cursor moves, and codes the
        // writers would never record can be tried.
        ComandoPrt c;
        c.Codice = static_cast<std::int16_t>(code);
        int i = 0;
        for (auto p : par)
            c.Par[i++] = p;
        c.Valore = valore;
        c.Testo = testo;
        st.AddCmd(c);
    }
    gdi::RecordingSurface printerSurface;
    SuperficieGdi printer;
    clsStampante st;
    gdi::RecordingSurface sheet;
    SuperficieGdi foglio;
};

// Counts page feeds and document ends of the printer replay.
struct StampanteContata : SuperficieGdi
{
    using SuperficieGdi::SuperficieGdi;
    // Neither override passes the call on to its base; EndDoc answers true so that the job can end
    // as a success.
    void NewPage() override { ++pagine; }
    bool EndDoc() override { ++fine; return true; }
    int pagine = 0;
    int fine = 0;
};
} // namespace

TEST(Replay, SmallSheetSwapsTinyFontsForSmallFontsAndDropsStyles)
{
    Replay r(0.5);
    r.Add(PT_FONTNAME, {}, 0, QStringLiteral("Arial"));
    r.Add(PT_FONTATTR, {-1, -1});
    // Sizes are in hundredths of a point. On the sheet 10 points become 10 x 0.5 x 0.97 + 0.01 =
    // 4.86, small enough for the face to be replaced and bold to be dropped.
    r.Add(PT_FONTSIZE, {1000});
    r.st.AttuaStampaPicture(r.foglio, 0);
    EXPECT_EQ(QStringLiteral("Small Fonts"), r.sheet.FontName());
    EXPECT_NEAR(4.86, r.sheet.FontSize(), 1e-6);
    EXPECT_FALSE(r.sheet.FontBold());

    // A later size large enough brings the face and its styles back.
    r.st.EliminaStampa();
    r.Add(PT_FONTNAME, {}, 0, QStringLiteral("Arial"));
    r.Add(PT_FONTATTR, {-1, 0});
    r.Add(PT_FONTSIZE, {1000});
    // 20 points give 20 x 0.5 x 0.97 + 0.01 = 9.71. The replay must therefore remember the face
    // and styles asked for while the small one is in use.
    r.Add(PT_FONTSIZE, {2000});
    r.st.AttuaStampaPicture(r.foglio, 0);
    EXPECT_EQ(QStringLiteral("Arial"), r.sheet.FontName());
    EXPECT_NEAR(9.71, r.sheet.FontSize(), 1e-6);
    EXPECT_TRUE(r.sheet.FontBold());
}

TEST(Replay, FullSizeSheetThresholdsAtSevenAndEightPoints)
{
    Replay r(1.0);
    r.Add(PT_FONTNAME, {}, 0, QStringLiteral("Arial"));
    // The parameters are x, y, bold and italic, with -1 for on, and the value is the size times
    // 100. 7 points come out as 6.79 + 0.01.
    r.Add(PT_PRINT_ATTR, {900, 900, -1, -1}, 700, QStringLiteral("sette"));
    r.st.AttuaStampaPicture(r.foglio, 0);
    EXPECT_EQ(QStringLiteral("Small Fonts"), r.sheet.FontName());
    EXPECT_NEAR(6.8, r.sheet.FontSize(), 1e-6);   // 6.79 + 0.01
    EXPECT_FALSE(r.sheet.FontBold());

    r.st.EliminaStampa();
    r.Add(PT_FONTNAME, {}, 0, QStringLiteral("Arial"));
    // 8 points come out as 7.77, between the two limits: large enough to keep Arial, too small to
    // be bold.
    r.Add(PT_PRINT_ATTR, {900, 900, -1, -1}, 800, QStringLiteral("otto"));
    r.st.AttuaStampaPicture(r.foglio, 0);
    EXPECT_EQ(QStringLiteral("Arial"), r.sheet.FontName());
    EXPECT_NEAR(7.77, r.sheet.FontSize(), 1e-6);
    // Read back below 8 points, so no bold or italic on the sheet.
    EXPECT_FALSE(r.sheet.FontBold());

    // A size of -1 keeps the size; position and text are drawn as recorded.
    r.sheet.clear();
    r.st.EliminaStampa();
    // No margin is added in the replay: the text lands on 1000, 2000 as recorded.
    r.Add(PT_PRINT_ATTR, {1000, 2000, 0, 0}, -1, QStringLiteral("fermo"));
    const double prima = r.sheet.FontSize();
    r.st.AttuaStampaPicture(r.foglio, 0);
    EXPECT_EQ(prima, r.sheet.FontSize());
    const auto print = r.sheet.calls(QStringLiteral("Print"));
    ASSERT_EQ(1, print.size());
    EXPECT_EQ(QStringLiteral("fermo"), print[0].text);
    EXPECT_EQ(1000, print[0].state.currentX);
    EXPECT_EQ(2000, print[0].state.currentY);
}

TEST(Replay, PenWidthsScaleWithTheSheet)
{
    // A pen of 1 at 0.4 would vanish, so it stays at 1 pixel; a pen of 3 at 1.5 is 4.5 pixels and
    // comes out as 4, not 5.
    struct { double scala; int pen; int atteso; } casi[] = {{0.4, 1, 1}, {1.5, 3, 4}};
    for (const auto &c : casi) {
        Replay r(c.scala);
        r.Add(PT_DRAWWIDTH, {c.pen, 0});
        r.st.AttuaStampaPicture(r.foglio, 0);
        EXPECT_EQ(c.atteso, r.sheet.DrawWidth()) << c.scala;
    }
}

TEST(Replay, NewLineIsPulledBackInsideTheUsableArea)
{
    // Page 16850 twips high with 850 margins: the usable bottom is at 16000.
    gdi::RecordingSurface surface(960, 1685, 10.0);
    SuperficieGdi printer(surface);
    clsStampante st(printer);
    st.OpenPrintProcedure();
    st.PrintMarginiImposta(15, 15, 15, 15);
    ComandoPrt y;
    y.Codice = PT_SET_Y;
    // A 300 twip line from 15800 would end at 16100, past the usable bottom of 16000, so the
    // cursor is set to 16000 - 300 = 15700. Its x goes to the left margin, 850, because the sheet
    // works in page positions.
    y.Par[0] = 15800;
    st.AddCmd(y);
    ComandoPrt nl;
    nl.Codice = PT_NEWLINE;
    st.AddCmd(nl);
    gdi::RecordingSurface sheet(960, 1685, 10.0);
    sheet.FontSize(15);   // "Mg" is 300 twips high
    SuperficieGdi foglio(sheet);
    st.AttuaStampaPicture(foglio, 0);
    EXPECT_EQ(15700, sheet.CurrentY());
    EXPECT_EQ(850, sheet.CurrentX());
}

TEST(Replay, BoxFillIsAnOutlineOnTheSheetAndSolidOnThePrinter)
{
    Replay r(1.0);
    // The colour travels in the command's value and reaches the surface as the fifth argument of
    // the box call, for the outline and for the solid box alike.
    r.Add(PT_BOXFILL, {100, 100, 500, 500}, 0x0000FF);
    r.st.AttuaStampaPicture(r.foglio, 0);
    const auto box = r.sheet.calls(QStringLiteral("LineB"));
    ASSERT_EQ(1, box.size());
    EXPECT_EQ(0x0000FF, box[0].args[4]);
    EXPECT_TRUE(r.sheet.calls(QStringLiteral("LineBF")).isEmpty());

    r.printerSurface.clear();
    r.st.AttuaStampaStampante();
    const auto printed = r.printerSurface.calls(QStringLiteral("LineBF"));
    ASSERT_EQ(1, printed.size());
    EXPECT_EQ(0x0000FF, printed[0].args[4]);
}

TEST(Replay, PageReplayStopsAtThePageBreak)
{
    Replay r(1.0);
    r.Add(PT_LINE, {1, 1, 2, 2});
    r.Add(PT_NEWPAGE);
    r.Add(PT_LINE, {3, 3, 4, 4});
    r.Add(PT_LINE, {5, 5, 6, 6});
    std::vector<std::int32_t> pos;
    ASSERT_EQ(2, r.st.GetNrPagine(pos));
    r.st.AttuaStampaPicture(r.foglio, pos[0]);
    EXPECT_EQ(1, r.sheet.calls(QStringLiteral("Line")).size());
    r.sheet.clear();
    r.st.AttuaStampaPicture(r.foglio, pos[1]);
    EXPECT_EQ(2, r.sheet.calls(QStringLiteral("Line")).size());
    // The empty page past the end draws nothing and still succeeds.
    r.sheet.clear();
    EXPECT_TRUE(r.st.AttuaStampaPicture(r.foglio, r.st.GetNrCmds()));
    EXPECT_TRUE(r.sheet.calls().isEmpty());
}

TEST(Replay, UnknownCodesAreReportedAndSkipped)
{
    forms::ScriptedDialogs dialogs;
    Replay r(1.0);
    // Each bad code stands before a valid line, so the two lines drawn show that the replay goes
    // on after skipping it.
    r.Add(1);
    r.Add(PT_LINE, {1, 1, 2, 2});
    r.Add(1009);
    r.Add(PT_LINE, {3, 3, 4, 4});
    // Sheet: code 1 silently, 1009 once.
    dialogs.msgBox(forms::vbOK, QStringLiteral("Errore, Comando Prt sconosciuto!"));
    r.st.AttuaStampaPicture(r.foglio, 0);
    EXPECT_EQ(0, dialogs.remaining());
    EXPECT_EQ(2, r.sheet.calls(QStringLiteral("Line")).size());
    // Printer: each bad code twice (lister, then replay).
    for (int i = 0; i < 4; ++i)
        dialogs.msgBox(forms::vbOK, QStringLiteral("Errore, Comando Prt sconosciuto!"));
    r.st.AttuaStampaStampante();
    EXPECT_EQ(0, dialogs.remaining());
    EXPECT_EQ(2, r.printerSurface.calls(QStringLiteral("Line")).size());
}

TEST(Replay, PrinterGetsOneDocumentWithAPageFeedPerBreak)
{
    gdi::RecordingSurface surface(640, 480, 15.0);
    StampanteContata printer(surface);
    clsStampante st(printer);
    st.OpenPrintProcedure();
    st.PrintMarginiImposta(15, 15, 15, 15);
    // Two breaks make three pages but just two feeds, since the last page is ended by the single
    // EndDoc.
    st.PrintNewPage();
    st.PrintNewPage();
    EXPECT_TRUE(st.AttuaStampaStampante());
    EXPECT_EQ(2, printer.pagine);
    EXPECT_EQ(1, printer.fine);
    // The replay changes nothing of the recording.
    std::vector<std::int32_t> pos;
    EXPECT_EQ(3, st.GetNrPagine(pos));
}

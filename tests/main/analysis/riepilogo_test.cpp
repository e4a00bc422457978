// The athlete summary: the values the window shows for the sample athletes,
// the printed page's layout on a recording surface, and a real print to PDF.
#include "analysis_fixture.h"
#include "main/analysis/frmRiepilogo.h"
#include "main/shell/DataWindows.h"
#include "platform/forms/DataControl.h"
#include "platform/gdi/Printer.h"
#include "platform/gdi/RecordingSurface.h"
#include "platform/vb/Files.h"
#include "support/DamagedDb.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>

using namespace bikeroutine;

TEST(Riepilogo, ShowsTheTotalsOfTheAthleteAndStepsThroughTheOthers)
{
    analysis_test::Ground g;
    datawindows::OpenDataWindow(QStringLiteral("frmRiepilogo"));
    auto *f = forms::Forms::find<frmRiepilogo>();
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(QStringLiteral("Riepilogo per atleta"), f->Caption());
    EXPECT_EQ(QStringLiteral("4"), f->lblNumero->text());
    EXPECT_EQ(QStringLiteral("1"), f->dataAtleta->Caption());
    // ANNA: Colle (10 km, 600 m) in 60, 50 and 50 minutes, Passo "Alto" (5 km,
    // 500 m) in 25 minutes; two trainings of 30 km.
    const QStringList anna{"ANNA", "Verdi", "Anna", "4", "35", "2300", "1200", "600", "810",
                           "10", "5", vb::CStr(8.75), "600", "500", "575", "2", "60", "30", "30", "30"};
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(anna[i], f->txtfields[size_t(i)]->text()) << i;
    for (QLineEdit *box : f->txtfields)
        EXPECT_TRUE(box->isReadOnly());

    // DINO has one climb time and no training: the training counts are 0, the rest empty.
    f->dataAtleta->MoveLast();
    EXPECT_EQ(QStringLiteral("4"), f->dataAtleta->Caption());
    EXPECT_EQ(QStringLiteral("DINO"), f->txtfields[0]->text());
    EXPECT_EQ(QStringLiteral("0"), f->txtfields[15]->text());
    EXPECT_EQ(QString(), f->txtfields[16]->text());

    ASSERT_TRUE(forms::Forms::unload<frmRiepilogo>());
    EXPECT_EQ(nullptr, rsRiepilogo);
}

TEST(Riepilogo, NothingToSummariseOpensNoWindow)
{
    analysis_test::Ground g(false);
    g.dialogs.msgBox(forms::vbOK, QStringLiteral("Non sono presenti dati di cui\nfare un riepilogo!"));
    datawindows::OpenDataWindow(QStringLiteral("frmRiepilogo"));
    EXPECT_FALSE(forms::Forms::isLoaded<frmRiepilogo>());
    EXPECT_EQ(nullptr, rsRiepilogo);
    EXPECT_EQ(0, g.dialogs.remaining());
}

TEST(Riepilogo, PageLayoutFromTheFontHeights)
{
    // A4 in twips on a recording surface: texts are FontSize x 20 twips high.
    const double PW = 11906, PH = 16838;
    gdi::RecordingSurface s(11906, 16838, 1.0);
    QStringList boxes;
    for (int i = 0; i < 20; ++i)
        boxes << QString::number(i * 10);
    boxes[1] = QStringLiteral("Verdi");
    boxes[2] = QStringLiteral("Anna");
    boxes[16] = QString();   // an empty value keeps its unit
    frmRiepilogo::DrawPage(s, PW, PH, boxes, {QStringLiteral("01/02/2026"), QStringLiteral("10:11:12"),
                                              QStringLiteral("veloxia 2.0"), QStringLiteral("Veloxia")});
    const double ML = 0.05 * PW, MT = 0.05 * PH, AW = 0.9 * PW, AH = 0.9 * PH;
    const double T8 = 160, T18 = 360, S = 1.5 * 260;
    QMap<QString, QPointF> at;
    for (const auto &c : s.calls(QStringLiteral("Print")))
        at.insert(c.text, QPointF(c.state.currentX, c.state.currentY));
    auto expectAt = [&](const QString &text, double x, double y) {
        ASSERT_TRUE(at.contains(text)) << text.toStdString();
        EXPECT_NEAR(x, at[text].x(), 0.01) << text.toStdString();
        EXPECT_NEAR(y, at[text].y(), 0.01) << text.toStdString();
    };
    const double w = 8 * 10;   // twips per character at 8 points
    expectAt(QStringLiteral(" Data: 01/02/2026"), ML, MT);
    expectAt(QStringLiteral("Ore: 10:11:12 "), ML + AW - 14 * w, MT);
    expectAt(QStringLiteral(" veloxia 2.0"), ML, MT + AH - T8);
    expectAt(QStringLiteral("Veloxia "), ML + AW - 8 * w, MT + AH - T8);
    const QString title = QStringLiteral("  Verdi Anna  ");
    const double tw = title.size() * 180;
    expectAt(title, ML + AW / 2 - tw / 2, MT + T18);
    const double c13 = 130;   // twips per character at 13 points
    const double leftLabel = ML + 5 * c13, leftValue = leftLabel + 21 * c13;
    const double rightLabel = ML + 21 * c13 + 21 * c13, rightValue = rightLabel + 21 * c13;
    const double y0 = MT + 3 * T18;
    expectAt(QString::fromUtf8("N° Salite:"), leftLabel, y0);
    expectAt(QStringLiteral("30"), leftValue, y0);
    expectAt(QStringLiteral("80 m/h"), leftValue, y0 + 5 * S);
    expectAt(QString::fromUtf8("Salita più lunga:"), rightLabel, y0);
    expectAt(QStringLiteral("140 m"), rightValue, y0 + 5 * S);
    expectAt(QString::fromUtf8("N° Allenamenti:"), leftLabel, y0 + 8 * S);
    expectAt(QStringLiteral(" km."), leftValue, y0 + 9 * S);
    expectAt(QStringLiteral("190 km."), leftValue, y0 + 12 * S);
    // The title's box: four lines round its text, one 18-point height tall.
    const auto lines = s.calls(QStringLiteral("Line"));
    ASSERT_EQ(4, lines.size());
    const double x = ML + AW / 2 - tw / 2, y = MT + T18;
    EXPECT_EQ((QVector<double>{x, y, x + tw, y}), lines[0].args);
    EXPECT_EQ((QVector<double>{x, y + T18, x, y}), lines[3].args);
    // Labels bold, values regular, all in Times New Roman.
    for (const auto &c : s.calls(QStringLiteral("Print"))) {
        EXPECT_EQ(QStringLiteral("Times New Roman"), c.state.fontName);
        if (c.text == QString::fromUtf8("N° Salite:"))
            EXPECT_TRUE(c.state.fontBold);
        if (c.text == QStringLiteral("30"))
            EXPECT_FALSE(c.state.fontBold);
    }
}

TEST(Riepilogo, PrintsOnePageLeavesThePrinterFontAndAsksBeforeReplacingAnotherFile)
{
    analysis_test::Ground g;
    gdi::Printer &p = gdi::CurrentPrinter();
    if (!p.IsPdf())
        GTEST_SKIP() << "a real printer is installed";
    datawindows::OpenDataWindow(QStringLiteral("frmRiepilogo"));
    auto *f = forms::Forms::find<frmRiepilogo>();
    ASSERT_NE(nullptr, f);
    p.FontName(QStringLiteral("Arial"));
    p.FontSize(10);
    const double size = p.FontSize();   // as the printer realises 10 points
    for (const char *name : {"uno.pdf", "due.pdf"}) {
        const QString out = g.scratch.file(QString::fromLatin1(name));
        p.SetOutputFileName(out);
        f->MyPrint();
        QFile pdf(out);
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly)) << name;
        EXPECT_TRUE(pdf.readAll().startsWith("%PDF"));
        EXPECT_EQ(QStringLiteral("Arial"), p.FontName());
        EXPECT_DOUBLE_EQ(size, p.FontSize());
        EXPECT_FALSE(p.HasDocument());
    }

    // A file that is not a PDF (a database whose header was damaged): No to
    // the question that names it prints nothing and leaves it byte for byte.
    const QString damaged = g.scratch.file(QStringLiteral("Bici.mdb"));
    const QByteArray before = testenv::HeaderDamagedDb(damaged);
    p.SetOutputFileName(damaged);
    g.dialogs.msgBox(forms::vbNo, vb::ReplaceQuestion(damaged, vb::FileKind::Pdf))
        .msgBox(forms::vbOK, QStringLiteral("Stampa non eseguita"));
    f->MyPrint();
    p.SetOutputFileName(QString());
    EXPECT_EQ(0, g.dialogs.remaining());
    EXPECT_EQ(testenv::FileBytes(damaged), before);
    EXPECT_FALSE(p.HasDocument());
}

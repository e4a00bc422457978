// A table printed by the library's own PDF writer reads back what was
// printed: every cell's text comes out of the file as it went in, whatever
// its script, with every font embedded as a subset that maps its glyphs to
// text; and the pages look as the printer's painter draws them.
#include "PrintJob.h"
#include "support/PdfReadBack.h"
#include "platform/forms/ScriptedDialogs.h"
#include "platform/gdi/Printer.h"
#include "platform/vb/vb.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace gridpress;

namespace {

void Riempi(fixture::Db &db, const QStringList &celle)
{
    db.Exec(QStringLiteral("CREATE TABLE [Celle] ([Testo] TEXT(100))"));
    for (const QString &c : celle)
        db.Exec(QStringLiteral("INSERT INTO [Celle] VALUES (?)"), {c});
}

struct Scrittura
{
    explicit Scrittura(bool diretta) { gdi::PdfPrint::OwnWriter(diretta); }
    ~Scrittura() { gdi::PdfPrint::OwnWriter(true); }
};

// The whole job on the current printer, as the control's print button runs it.
bool Stampa(fixture::Db &db, const QString &pdf, const QString &font)
{
    return fixture::StampaTabella(db, pdf, QStringLiteral("SELECT * FROM [Celle]"), font, QStringLiteral("Celle|Tutte"));
}

class PdfText : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!gdi::CurrentPrinter().IsPdf())
            GTEST_SKIP() << "a real printer is installed";
        if (const QString manca = pdfread::MissingTool(); !manca.isEmpty())
            GTEST_SKIP() << qPrintable(manca) << " missing (scripts/setup installs it)";
    }
    forms::ScriptedDialogs dialogs;
    testenv::Scratch cartella;
};

} // namespace

TEST_F(PdfText, EveryCellReadsBackAsPrintedAndThePagesLookAsThePaintersDo)
{
    fixture::Db db;
    Riempi(db, pdfread::Hostile());
    const QString nostro = cartella.file(QStringLiteral("nostro.pdf"));
    const QString pittore = cartella.file(QStringLiteral("pittore.pdf"));
    ASSERT_TRUE(Stampa(db, nostro, QStringLiteral("Times New Roman")));
    {
        Scrittura qt(false);
        ASSERT_TRUE(Stampa(db, pittore, QStringLiteral("Times New Roman")));
    }
    pdfread::ExpectWellFormed(nostro);

    // In the order the page holds them, one line a cell. pdftotext reads a
    // no-break space as a space, and in its raw order it keeps the words of a
    // right-to-left line in the page's order: those lines are read in its
    // reading order, without the direction marks it adds.
    const QStringList crude = pdfread::Lines(nostro, true);
    const QStringList lette = pdfread::Lines(nostro, false);
    for (const QString &ostile : pdfread::Hostile()) {
        const QString cella = pdfread::AsRead(ostile);
        const bool rtl = pdfread::RightToLeft(cella);
        EXPECT_TRUE((rtl ? lette : crude).contains(cella))
            << qPrintable(cella) << "\n in:\n" << qPrintable((rtl ? lette : crude).join(QLatin1Char('\n')));
    }

    for (const pdfread::Font &f : pdfread::Fonts(nostro)) {
        EXPECT_TRUE(f.embedded && f.subset && f.unicode) << qPrintable(f.name);
        EXPECT_TRUE(f.name.contains(QLatin1Char('+'))) << qPrintable(f.name);
    }

    const QList<QImage> a = pdfread::Pages(nostro, cartella.file(QStringLiteral("a")), 150);
    const QList<QImage> b = pdfread::Pages(pittore, cartella.file(QStringLiteral("b")), 150);
    ASSERT_EQ(a.size(), b.size());
    ASSERT_GE(a.size(), 1);
    for (int k = 0; k < a.size(); ++k) {
        ASSERT_EQ(a[k].size(), b[k].size());
        EXPECT_LE(pdfread::Differing(a[k], b[k]), qint64(a[k].width()) * a[k].height() / 2000) << "page " << k + 1;
    }
}

// A soft hyphen inside a word has no width and draws nothing, as the layout
// treats it: the column is measured as without it, and the word prints whole.
TEST_F(PdfText, ASoftHyphenInsideAWordTakesNoRoomAndPrintsNothing)
{
    gdi::Printer &printer = gdi::CurrentPrinter();
    printer.FontName(QStringLiteral("Times New Roman"));
    printer.FontSize(10);
    EXPECT_DOUBLE_EQ(printer.TextWidth(QStringLiteral("auto\u00ADbus")), printer.TextWidth(QStringLiteral("autobus")));
    EXPECT_DOUBLE_EQ(printer.TextWidth(QStringLiteral("a\u00ADb\u00ADc\u00ADd")), printer.TextWidth(QStringLiteral("abcd")));

    fixture::Db db;
    Riempi(db, {QStringLiteral("auto\u00ADbus"), QStringLiteral("autobus")});
    const QString nostro = cartella.file(QStringLiteral("nostro.pdf"));
    ASSERT_TRUE(Stampa(db, nostro, QStringLiteral("Times New Roman")));
    pdfread::ExpectWellFormed(nostro);
    // Both cells draw the same pixels, one row apart.
    const QList<QImage> a = pdfread::Pages(nostro, cartella.file(QStringLiteral("a")), 600);
    ASSERT_EQ(a.size(), 1);
    ASSERT_FALSE(a[0].isNull());
    const QStringList bbox = pdfread::Run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), nostro, QStringLiteral("-")})
                                 .split(QLatin1Char('\n'));
    QList<QRectF> parole;
    static const QRegularExpression parola(
        QStringLiteral("xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">auto\u00AD?bus<"));
    for (const QString &r : bbox) {
        const QRegularExpressionMatch m = parola.match(r);
        if (m.hasMatch())
            parole << QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                             QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
    }
    ASSERT_EQ(parole.size(), 2) << qPrintable(bbox.join(QLatin1Char('\n')));
    const double k = 600 / 72.0;
    // The word and a little room after it, inside the cell's borders.
    const QRect uno = QRect(int(parole[0].left() * k) - 2, int(parole[0].top() * k) + 3, int(parole[0].width() * k) + 12,
                            int(parole[0].height() * k) - 6);
    const QRect due = uno.translated(0, int(std::lround((parole[1].top() - parole[0].top()) * k)));
    EXPECT_EQ(pdfread::Differing(a[0].copy(uno), a[0].copy(due)), 0);
}

// A face with CFF outlines is embedded as a font (an OpenType font file), not
// drawn as shapes: its text can be found and copied.
TEST_F(PdfText, AFaceWithCffOutlinesIsEmbeddedAsAFont)
{
    if (!QFontDatabase::families().contains(QStringLiteral("Cantarell")))
        GTEST_SKIP() << "no CFF face installed (scripts/setup installs fonts-cantarell)";
    fixture::Db db;
    const QStringList celle = {QStringLiteral("Salita del Mortirolo"), QStringLiteral("Citt\u00E0 di Castello 1.234,5")};
    Riempi(db, celle);
    const QString nostro = cartella.file(QStringLiteral("nostro.pdf"));
    const QString pittore = cartella.file(QStringLiteral("pittore.pdf"));
    ASSERT_TRUE(Stampa(db, nostro, QStringLiteral("Cantarell")));
    {
        Scrittura qt(false);
        ASSERT_TRUE(Stampa(db, pittore, QStringLiteral("Cantarell")));
    }
    pdfread::ExpectWellFormed(nostro);
    const QList<pdfread::Font> fonts = pdfread::Fonts(nostro);
    bool cff = false;
    for (const pdfread::Font &f : fonts) {
        EXPECT_TRUE(f.embedded && f.subset && f.unicode) << qPrintable(f.name);
        cff = cff || (f.name.contains(QLatin1String("Cantarell")) && f.type.contains(QLatin1String("Type 0C")));
    }
    EXPECT_TRUE(cff);
    const QStringList righe = pdfread::Lines(nostro, true);
    for (const QString &cella : celle)
        EXPECT_TRUE(righe.contains(cella)) << qPrintable(cella);
    const QList<QImage> a = pdfread::Pages(nostro, cartella.file(QStringLiteral("a")), 150);
    const QList<QImage> b = pdfread::Pages(pittore, cartella.file(QStringLiteral("b")), 150);
    ASSERT_EQ(a.size(), b.size());
    for (int k = 0; k < a.size(); ++k)
        EXPECT_LE(pdfread::Differing(a[k], b[k]), qint64(a[k].width()) * a[k].height() / 2000) << "page " << k + 1;
}

// The subset holds the glyphs the pages use and no room for the others: one
// character of a face of thousands of glyphs costs a few kilobytes.
TEST_F(PdfText, AFontOfManyGlyphsCostsOnlyTheGlyphsUsed)
{
    fixture::Db db;
    Riempi(db, {QStringLiteral("\u05D0")});
    const QString nostro = cartella.file(QStringLiteral("nostro.pdf"));
    const QString pittore = cartella.file(QStringLiteral("pittore.pdf"));
    ASSERT_TRUE(Stampa(db, nostro, QStringLiteral("DejaVu Sans")));
    {
        Scrittura qt(false);
        ASSERT_TRUE(Stampa(db, pittore, QStringLiteral("DejaVu Sans")));
    }
    pdfread::ExpectWellFormed(nostro);
    EXPECT_LT(QFileInfo(nostro).size(), QFileInfo(pittore).size());
    EXPECT_LT(QFileInfo(nostro).size(), 16 * 1024);
}

// A table's file stays within one and a half times the size LibreOffice
// gives the same rows (592 KB for 10,000 rows of the benchmark's table, 61
// bytes a row): boxes are rectangles, glyphs move only where a pixel shows
// it, pages are well compressed. And it still draws what the painter draws.
TEST_F(PdfText, ATableOfManyRowsTakesLittleRoom)
{
    fixture::Db db;
    db.Exec(QStringLiteral("CREATE TABLE [Celle] ([Atleta] TEXT(50), [Salita] TEXT(100), [Data] DATETIME, "
                           "[Tempo] LONG, [Lunghezza] DOUBLE, [Pendenza] SINGLE, [Note] TEXT(100))"));
    auto &ws = dao::DBEngine::Workspaces(0);
    ws.BeginTrans();
    const int righe = 2000;
    for (int i = 0; i < righe; ++i)
        db.Exec(QStringLiteral("INSERT INTO [Celle] VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {QStringLiteral("ATLETA%1").arg(i % 97), QStringLiteral("Salita numero %1").arg(i),
                 QVariant::fromValue(vb::Date(40000.0 + i % 3000)), 1800 + i % 5000, 3.5 + (i % 400) * 0.25,
                 4.0f + (i % 90) * 0.1f, i % 7 == 0 ? QStringLiteral("con vento") : QString()});
    ws.CommitTrans();
    const QString nostro = cartella.file(QStringLiteral("nostro.pdf"));
    const QString pittore = cartella.file(QStringLiteral("pittore.pdf"));
    ASSERT_TRUE(Stampa(db, nostro, QStringLiteral("Times New Roman")));
    {
        Scrittura qt(false);
        ASSERT_TRUE(Stampa(db, pittore, QStringLiteral("Times New Roman")));
    }
    pdfread::ExpectWellFormed(nostro);
    EXPECT_LE(QFileInfo(nostro).size(), qint64(righe) * 61 * 3 / 2);
    // Pages 1 and 12 of 34.
    const QList<QImage> a = pdfread::Pages(nostro, cartella.file(QStringLiteral("a")), 100);
    const QList<QImage> b = pdfread::Pages(pittore, cartella.file(QStringLiteral("b")), 100);
    ASSERT_EQ(a.size(), b.size());
    for (int k : {0, 11})
        if (k < a.size())
            EXPECT_LE(pdfread::Differing(a[k], b[k]), qint64(a[k].width()) * a[k].height() / 2000) << "page " << k + 1;
}

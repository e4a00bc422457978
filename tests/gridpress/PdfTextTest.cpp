// A table printed by the library's own PDF writer reads back what was
// printed: every cell's text comes out of the file as it went in, whatever
// its script, with every font embedded as a subset that maps its glyphs to
// text; and the pages look as the printer's painter draws them.
#include "PrintJob.h"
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

bool Programma(const QString &nome)
{
    return !QStandardPaths::findExecutable(nome).isEmpty();
}

QString Esegui(const QString &programma, const QStringList &argomenti, int *uscita = nullptr)
{
    QProcess p;
    p.start(programma, argomenti);
    p.waitForFinished(60000);
    if (uscita)
        *uscita = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Cells that leave the plain set: emoji and CJK (no face here has them: they
// print as empty boxes), combining accents, controls, a soft hyphen, a
// zero-width space and a no-break space, right-to-left scripts, ligature
// candidates, and a plain cell beside them.
const QStringList &Ostili()
{
    static const QStringList celle = {
        QStringLiteral("bici \U0001F6B4 monte \U0001F3D4 faccia \U0001F600"),
        QStringLiteral("\u81EA\u884C\u8F66 \u5C71\u9876 \u6771\u4EAC"),
        QStringLiteral("cafe\u0301 na\u0308ive"),
        QStringLiteral("a\u0001\u0002\u001Bz"),
        QStringLiteral("auto\u00ADbus zero\u200Bwidth no\u00A0break"),
        QStringLiteral("\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD"),
        QStringLiteral("\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645"),
        QStringLiteral("Ufficio affinit\u00E0 fiordo"),
        QStringLiteral("Passo dello Stelvio"),
    };
    return celle;
}

void Riempi(fixture::Db &db, const QStringList &celle)
{
    db.Exec(QStringLiteral("CREATE TABLE [Celle] ([Testo] TEXT(100))"));
    for (const QString &c : celle)
        db.Exec(QStringLiteral("INSERT INTO [Celle] VALUES (?)"), {c});
}

struct Scrittura
{
    explicit Scrittura(bool diretta) { SuperficieGdi::ScritturaPdfDiretta(diretta); }
    ~Scrittura() { SuperficieGdi::ScritturaPdfDiretta(true); }
};

// The whole job on the current printer, as the control's print button runs it.
bool Stampa(fixture::Db &db, const QString &pdf, const QString &font)
{
    return fixture::StampaTabella(db, pdf, QStringLiteral("SELECT * FROM [Celle]"), font, QStringLiteral("Celle|Tutte"));
}

QList<QImage> Pagine(const QString &pdf, const QString &radice, int dpi)
{
    // A page at 600 dpi is larger than Qt reads by default.
    QImageReader::setAllocationLimit(1024);
    Esegui(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"), pdf, radice});
    QList<QImage> out;
    QDir d = QFileInfo(radice).dir();
    for (const QString &n : d.entryList({QFileInfo(radice).fileName() + QStringLiteral("-*.pgm")}, QDir::Files, QDir::Name))
        out << QImage(d.filePath(n)).convertToFormat(QImage::Format_Grayscale8);
    return out;
}

// Pixels far apart in grey.
qint64 Diversi(const QImage &a, const QImage &b)
{
    qint64 n = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar *ra = a.constScanLine(y), *rb = b.constScanLine(y);
        for (int x = 0; x < a.width(); ++x)
            n += std::abs(int(ra[x]) - int(rb[x])) > 128;
    }
    return n;
}

// One line of `pdffonts` for each font: its name, type, and whether it is
// embedded, a subset, and maps its glyphs to text.
struct Font
{
    QString nome, tipo;
    bool incorporato = false, sottoinsieme = false, unicode = false;
};

QList<Font> Fonts(const QString &pdf)
{
    QList<Font> out;
    const QStringList righe = Esegui(QStringLiteral("pdffonts"), {pdf}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    static const QRegularExpression riga(QStringLiteral("^(\\S+)\\s+(.+?)\\s+(Identity-H|\\S+)\\s+(yes|no)\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+$"));
    for (const QString &r : righe.mid(2)) {
        const QRegularExpressionMatch m = riga.match(r.trimmed());
        if (!m.hasMatch()) {
            ADD_FAILURE() << "pdffonts: " << qPrintable(r);
            continue;
        }
        out << Font{m.captured(1), m.captured(2), m.captured(4) == QLatin1String("yes"),
                    m.captured(5) == QLatin1String("yes"), m.captured(6) == QLatin1String("yes")};
    }
    return out;
}

void Controlla(const QString &pdf)
{
    int uscita = -1;
    const QString esito = Esegui(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf}, &uscita);
    EXPECT_EQ(uscita, 0) << qPrintable(esito);
}

// The text of a file, a line at a time: in the order the page holds it
// (`grezzo`), or in pdftotext's reading order, without direction marks.
QStringList Righe(const QString &pdf, bool grezzo)
{
    QStringList argomenti = {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")};
    if (grezzo)
        argomenti.prepend(QStringLiteral("-raw"));
    QString testo = Esegui(QStringLiteral("pdftotext"), argomenti);
    if (!grezzo)
        testo.remove(QRegularExpression(QStringLiteral("[\\x{202A}-\\x{202E}]")));
    QStringList righe = testo.split(QLatin1Char('\n'));
    for (QString &r : righe)
        r = r.trimmed();
    return righe;
}

class PdfText : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!gdi::CurrentPrinter().IsPdf())
            GTEST_SKIP() << "a real printer is installed";
        for (const char *p : {"pdftoppm", "pdftotext", "pdffonts", "qpdf"})
            if (!Programma(QString::fromLatin1(p)))
                GTEST_SKIP() << p << " missing (scripts/setup installs it)";
    }
    forms::ScriptedDialogs dialogs;
    testenv::Scratch cartella;
};

} // namespace

TEST_F(PdfText, EveryCellReadsBackAsPrintedAndThePagesLookAsThePaintersDo)
{
    fixture::Db db;
    Riempi(db, Ostili());
    const QString nostro = cartella.file(QStringLiteral("nostro.pdf"));
    const QString pittore = cartella.file(QStringLiteral("pittore.pdf"));
    ASSERT_TRUE(Stampa(db, nostro, QStringLiteral("Times New Roman")));
    {
        Scrittura qt(false);
        ASSERT_TRUE(Stampa(db, pittore, QStringLiteral("Times New Roman")));
    }
    Controlla(nostro);

    // In the order the page holds them, one line a cell. pdftotext reads a
    // no-break space as a space, and in its raw order it keeps the words of a
    // right-to-left line in the page's order: those lines are read in its
    // reading order, without the direction marks it adds.
    const QStringList crude = Righe(nostro, true);
    const QStringList lette = Righe(nostro, false);
    for (QString cella : Ostili()) {
        cella = cella.replace(QChar(0xA0), QLatin1Char(' '));
        const bool rtl = cella.contains(QRegularExpression(QStringLiteral("[\\x{0590}-\\x{06FF}]")));
        EXPECT_TRUE((rtl ? lette : crude).contains(cella))
            << qPrintable(cella) << "\n in:\n" << qPrintable((rtl ? lette : crude).join(QLatin1Char('\n')));
    }

    for (const Font &f : Fonts(nostro)) {
        EXPECT_TRUE(f.incorporato && f.sottoinsieme && f.unicode) << qPrintable(f.nome);
        EXPECT_TRUE(f.nome.contains(QLatin1Char('+'))) << qPrintable(f.nome);
    }

    const QList<QImage> a = Pagine(nostro, cartella.file(QStringLiteral("a")), 150);
    const QList<QImage> b = Pagine(pittore, cartella.file(QStringLiteral("b")), 150);
    ASSERT_EQ(a.size(), b.size());
    ASSERT_GE(a.size(), 1);
    for (int k = 0; k < a.size(); ++k) {
        ASSERT_EQ(a[k].size(), b[k].size());
        EXPECT_LE(Diversi(a[k], b[k]), qint64(a[k].width()) * a[k].height() / 2000) << "page " << k + 1;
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
    Controlla(nostro);
    // Both cells draw the same pixels, one row apart.
    const QList<QImage> a = Pagine(nostro, cartella.file(QStringLiteral("a")), 600);
    ASSERT_EQ(a.size(), 1);
    ASSERT_FALSE(a[0].isNull());
    const QStringList bbox = Esegui(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), nostro, QStringLiteral("-")})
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
    EXPECT_EQ(Diversi(a[0].copy(uno), a[0].copy(due)), 0);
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
    Controlla(nostro);
    const QList<Font> fonts = Fonts(nostro);
    bool cff = false;
    for (const Font &f : fonts) {
        EXPECT_TRUE(f.incorporato && f.sottoinsieme && f.unicode) << qPrintable(f.nome);
        cff = cff || (f.nome.contains(QLatin1String("Cantarell")) && f.tipo.contains(QLatin1String("Type 0C")));
    }
    EXPECT_TRUE(cff);
    const QStringList righe = Righe(nostro, true);
    for (const QString &cella : celle)
        EXPECT_TRUE(righe.contains(cella)) << qPrintable(cella);
    const QList<QImage> a = Pagine(nostro, cartella.file(QStringLiteral("a")), 150);
    const QList<QImage> b = Pagine(pittore, cartella.file(QStringLiteral("b")), 150);
    ASSERT_EQ(a.size(), b.size());
    for (int k = 0; k < a.size(); ++k)
        EXPECT_LE(Diversi(a[k], b[k]), qint64(a[k].width()) * a[k].height() / 2000) << "page " << k + 1;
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
    Controlla(nostro);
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
    Controlla(nostro);
    EXPECT_LE(QFileInfo(nostro).size(), qint64(righe) * 61 * 3 / 2);
    // Pages 1 and 12 of 34.
    const QList<QImage> a = Pagine(nostro, cartella.file(QStringLiteral("a")), 100);
    const QList<QImage> b = Pagine(pittore, cartella.file(QStringLiteral("b")), 100);
    ASSERT_EQ(a.size(), b.size());
    for (int k : {0, 11})
        if (k < a.size())
            EXPECT_LE(Diversi(a[k], b[k]), qint64(a[k].width()) * a[k].height() / 2000) << "page " << k + 1;
}

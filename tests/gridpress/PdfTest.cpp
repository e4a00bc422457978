// A table printed to a PDF file goes through the library's own PDF writer;
// through the printer's painter it must look the same, page for page.
#include "PrintJob.h"
#include "platform/forms/ScriptedDialogs.h"
#include "platform/gdi/Printer.h"
#include "platform/vb/vb.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace gridpress;

namespace {

bool Programma(const QString &nome)
{
    return !QStandardPaths::findExecutable(nome).isEmpty();
}

// Rows that exercise what the writer handles apart: kerned capitals, accents,
// a note of two lines, a character the face lacks (drawn from another font),
// numbers and dates.
void Riempi(fixture::Db &db)
{
    db.Exec(QStringLiteral("CREATE TABLE [Tempi] ([Atleta] TEXT(50), [Salita] TEXT(100), [Data] DATETIME, "
                           "[Tempo] LONG, [Lunghezza] DOUBLE, [Note] MEMO)"));
    const QStringList salite = {QStringLiteral("AVATAR Tour"), QStringLiteral("Città di Castello"),
                                QStringLiteral("Passo dello Stelvio"), QStringLiteral("Salita \u2192 vetta"),
                                QStringLiteral("L'Aquila (AQ)")};
    auto &ws = dao::DBEngine::Workspaces(0);
    ws.BeginTrans();
    for (int i = 0; i < 90; ++i)
        db.Exec(QStringLiteral("INSERT INTO [Tempi] VALUES (?, ?, ?, ?, ?, ?)"),
                {QStringLiteral("ATLETA%1").arg(i % 11), salite[i % salite.size()] + QString::number(i),
                 QVariant::fromValue(vb::Date(40000.0 + i * 7)), 1800 + i * 37, 3.5 + i * 0.75,
                 i % 6 == 0 ? QVariant(QStringLiteral("con vento\r\nforte")) : QVariant(QStringLiteral("ok"))});
    ws.CommitTrans();
}

// The whole job on the current printer, as the control's print button runs it.
bool Stampa(fixture::Db &db, const QString &pdf)
{
    return fixture::StampaTabella(db, pdf, QStringLiteral("SELECT * FROM [Tempi]"), QStringLiteral("Times New Roman"),
                                  QStringLiteral("Tempi di salita|Tutti"));
}

QList<QImage> Pagine(const QString &pdf, const QString &radice)
{
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-gray"), pdf, radice});
    p.waitForFinished(60000);
    QList<QImage> out;
    QDir d = QFileInfo(radice).dir();
    QStringList nomi = d.entryList({QFileInfo(radice).fileName() + QStringLiteral("-*.pgm")}, QDir::Files, QDir::Name);
    for (const QString &n : nomi)
        out << QImage(d.filePath(n)).convertToFormat(QImage::Format_Grayscale8);
    return out;
}

QString Testo(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Who wrote a PDF file, from its document information: the library's own
// writer signs "Veloxia", the printer's painter Qt's name. A literal or hex
// string, plain or UTF-16 with its byte-order mark.
QString Produttore(const QString &pdf)
{
    QFile f(pdf);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray dati = f.readAll();
    qsizetype i = dati.lastIndexOf("/Producer");
    if (i < 0)
        return QString();
    i += 9;
    while (i < dati.size() && (dati[i] == ' ' || dati[i] == '\n' || dati[i] == '\r'))
        ++i;
    QByteArray grezzo;
    if (i < dati.size() && dati[i] == '<') {
        const qsizetype fine = dati.indexOf('>', i);
        grezzo = QByteArray::fromHex(dati.mid(i + 1, fine - i - 1));
    } else if (i < dati.size() && dati[i] == '(') {
        for (++i; i < dati.size() && dati[i] != ')'; ++i) {
            if (dati[i] == '\\' && i + 1 < dati.size())
                ++i;
            grezzo += dati[i];
        }
    }
    if (grezzo.startsWith("\xFE\xFF")) {
        QString testo;
        for (qsizetype k = 2; k + 1 < grezzo.size(); k += 2)
            testo += QChar(char16_t((uchar(grezzo[k]) << 8) | uchar(grezzo[k + 1])));
        return testo;
    }
    return QString::fromLatin1(grezzo);
}

struct Scrittura
{
    explicit Scrittura(bool diretta) { gdi::PdfPrint::OwnWriter(diretta); }
    ~Scrittura() { gdi::PdfPrint::OwnWriter(true); }
};

} // namespace

TEST(Pdf, OwnWriterDrawsThePagesThePainterDraws)
{
    if (!gdi::CurrentPrinter().IsPdf())
        GTEST_SKIP() << "a real printer is installed";
    if (!Programma(QStringLiteral("pdftoppm")) || !Programma(QStringLiteral("pdftotext")))
        GTEST_SKIP() << "poppler-utils missing";
    forms::ScriptedDialogs dialogs;
    testenv::Scratch cartella;
    fixture::Db db;
    Riempi(db);
    const QString nostro = cartella.file(QStringLiteral("nostro.pdf"));
    const QString pittore = cartella.file(QStringLiteral("pittore.pdf"));
    // Each job is told which writer to take, and each file says which one it
    // went through: a job that took the other path fails here, by name.
    ASSERT_FALSE(gdi::CurrentPrinter().HasDocument());
    {
        Scrittura nostra(true);
        ASSERT_TRUE(Stampa(db, nostro));
    }
    {
        Scrittura qt(false);
        ASSERT_TRUE(Stampa(db, pittore));
    }
    ASSERT_EQ(Produttore(nostro), QStringLiteral("Veloxia")) << "the own writer did not write nostro.pdf";
    ASSERT_FALSE(Produttore(pittore).isEmpty());
    ASSERT_NE(Produttore(pittore), QStringLiteral("Veloxia")) << "the painter did not write pittore.pdf";
    const QList<QImage> a = Pagine(nostro, cartella.file(QStringLiteral("a")));
    const QList<QImage> b = Pagine(pittore, cartella.file(QStringLiteral("b")));
    ASSERT_EQ(a.size(), b.size());
    ASSERT_GE(a.size(), 2);
    for (int k = 0; k < a.size(); ++k) {
        ASSERT_EQ(a[k].size(), b[k].size());
        // Pixels far apart in grey: at most the footer's minute, if it turned
        // between the two jobs.
        qint64 diversi = 0;
        for (int y = 0; y < a[k].height(); ++y) {
            const uchar *ra = a[k].constScanLine(y), *rb = b[k].constScanLine(y);
            for (int x = 0; x < a[k].width(); ++x)
                diversi += std::abs(int(ra[x]) - int(rb[x])) > 128;
        }
        EXPECT_LE(diversi, qint64(a[k].width()) * a[k].height() / 2000) << "page " << k + 1;
    }
    // The text is the document's: a reader finds and copies it.
    const QString testo = Testo(nostro);
    for (const char *t : {"Tempi di salita", "AVATAR Tour0", "Città di Castello1", "L'Aquila (AQ)4", "con vento",
                          "ATLETA10"})
        EXPECT_TRUE(testo.contains(QString::fromUtf8(t))) << t;
    EXPECT_LT(QFileInfo(nostro).size(), QFileInfo(pittore).size());
}

TEST(Pdf, AFileThatCannotBeWrittenFailsTheJobAndLeavesNoDocumentOpen)
{
    if (!gdi::CurrentPrinter().IsPdf())
        GTEST_SKIP() << "a real printer is installed";
    forms::ScriptedDialogs dialogs;
    testenv::Scratch cartella;
    fixture::Db db;
    Riempi(db);
    const QString pdf = cartella.file(QStringLiteral("manca/nostro.pdf"));
    EXPECT_THROW(Stampa(db, pdf), vb::Error);
    EXPECT_FALSE(gdi::CurrentPrinter().HasDocument());
    EXPECT_FALSE(QFile::exists(pdf));
    // The printer is as good as before for the next job.
    const QString buono = cartella.file(QStringLiteral("buono.pdf"));
    EXPECT_TRUE(Stampa(db, buono));
    EXPECT_GT(QFileInfo(buono).size(), 1000);
}

// The own writer prints a one-line text by itself and any other through the
// surface's Print: either way the cursor ends where the painter's Print leaves
// it, to the last bit, as the next text of the line starts there.
TEST(Pdf, OwnWriterMovesTheCursorAsThePainterDoes)
{
    if (!gdi::CurrentPrinter().IsPdf())
        GTEST_SKIP() << "a real printer is installed";
    forms::ScriptedDialogs dialogs;
    testenv::Scratch cartella;
    const QStringList testi = {QStringLiteral("AVATAR Tour"), QStringLiteral(" Città di Castello 12"),
                               QStringLiteral("Salita \u2192 vetta"), QStringLiteral("con vento\r\nforte"),
                               QStringLiteral("a\rb"), QString(), QStringLiteral("12/03/2024 "),
                               QStringLiteral("  due  spazi  ")};
    auto cursori = [&](bool diretta, const QString &file) {
        Scrittura scrittura(diretta);
        gdi::CurrentPrinter().SetOutputFileName(file);
        SuperficieGdi s(gdi::CurrentPrinter());
        s.PreparaStampa();
        s.SetFontName(QStringLiteral("Times New Roman"));
        std::vector<std::pair<double, double>> dopo;
        for (double punti : {10.0, 7.5}) {
            s.SetFontSize(punti);
            for (const QString &t : testi) {
                s.SetCurrentX(1000.5 + t.size());
                s.SetCurrentY(700.25);
                s.Print(t);
                dopo.emplace_back(s.CurrentX(), s.CurrentY());
            }
        }
        EXPECT_TRUE(s.EndDoc());
        gdi::CurrentPrinter().SetOutputFileName(QString());
        return dopo;
    };
    const auto nostri = cursori(true, cartella.file(QStringLiteral("nostro.pdf")));
    const auto pittore = cursori(false, cartella.file(QStringLiteral("pittore.pdf")));
    ASSERT_EQ(nostri.size(), pittore.size());
    for (size_t i = 0; i < nostri.size(); ++i) {
        EXPECT_EQ(nostri[i].first, pittore[i].first) << qPrintable(testi[int(i % testi.size())]);
        EXPECT_EQ(nostri[i].second, pittore[i].second) << qPrintable(testi[int(i % testi.size())]);
    }
    EXPECT_EQ(Produttore(cartella.file(QStringLiteral("nostro.pdf"))), QStringLiteral("Veloxia"));
}

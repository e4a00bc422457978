/*
 * Reads PDF files back through command-line tools so that tests can check their text, fonts,
 * structure and look. Run starts a tool and returns its standard output, which Lines and Fonts
 * take apart; Pages instead loads the image files that its tool writes. MissingTool tells
 * beforehand whether the tools can be found.
 */
#include "PdfReadBack.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace pdfread {

// Gives the first tool not on the search path, or a null string when all four are there.
QString MissingTool()
{
    for (const char *p : {"pdftoppm", "pdftotext", "pdffonts", "qpdf"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(p)).isEmpty())
            return QString::fromLatin1(p);
    return QString();
}

const QStringList &Hostile()
{
    static const QStringList texts = {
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
    return texts;
}

// One character from the Hebrew or Arabic blocks is enough, even in otherwise left-to-right text.
bool RightToLeft(const QString &text)
{
    static const QRegularExpression rtl(QStringLiteral("[\\x{0590}-\\x{06FF}]"));
    return text.contains(rtl);
}

QString AsRead(QString text)
{
    return text.replace(QChar(0xA0), QLatin1Char(' '));
}

QString Run(const QString &program, const QStringList &args, int *exitCode)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    // A crash counts as -1, which keeps it apart from the tool's own exit codes.
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput());
}

QStringList Lines(const QString &pdf, bool raw)
{
    QStringList args = {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")};
    // Options have to stand before the file name; the final "-" sends the text to standard output.
    if (raw)
        args.prepend(QStringLiteral("-raw"));
    QString text = Run(QStringLiteral("pdftotext"), args);
    if (!raw)
        text.remove(QRegularExpression(QStringLiteral("[\\x{202A}-\\x{202E}]")));
    QStringList lines = text.split(QLatin1Char('\n'));
    // Trimming also removes the form feed that pdftotext puts between pages. Empty lines stay in
    // the list.
    for (QString &l : lines)
        l = l.trimmed();
    return lines;
}

QList<Font> Fonts(const QString &pdf)
{
    QList<Font> out;
    const QStringList lines = Run(QStringLiteral("pdffonts"), {pdf}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The type may contain spaces: in "ABCDEF+Sans CID TrueType Identity-H yes yes yes 12 0" it is
    // "CID TrueType". The three flags follow the encoding, and the object number and generation
    // end the line.
    static const QRegularExpression line(QStringLiteral(
        "^(\\S+)\\s+(.+?)\\s+(Identity-H|\\S+)\\s+(yes|no)\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+$"));
    // The first two lines are the table's heading and its rule.
    for (const QString &l : lines.mid(2)) {
        const QRegularExpressionMatch m = line.match(l.trimmed());
        // An unreadable line fails the test, but the remaining fonts are still listed.
        if (!m.hasMatch()) {
            ADD_FAILURE() << "pdffonts: " << qPrintable(l);
            continue;
        }
        out << Font{m.captured(1), m.captured(2), m.captured(4) == QLatin1String("yes"),
                    m.captured(5) == QLatin1String("yes"), m.captured(6) == QLatin1String("yes")};
    }
    return out;
}

void ExpectWellFormed(const QString &pdf)
{
    int exitCode = -1;
    const QString report = Run(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf}, &exitCode);
    // qpdf also exits with a code other than 0 for mere warnings, so those fail the test too.
    EXPECT_EQ(exitCode, 0) << qPrintable(report);
}

QList<QImage> Pages(const QString &pdf, const QString &stem, int dpi)
{
    // A page at 600 dpi is larger than Qt reads by default.
    QImageReader::setAllocationLimit(1024);
    Run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"), pdf, stem});
    QList<QImage> out;
    const QDir d = QFileInfo(stem).dir();
    // pdftoppm pads page numbers with zeros, so name order is page order. Files left from an
    // earlier run with the same stem would be picked up as well, so give each run its own.
    for (const QString &n : d.entryList({QFileInfo(stem).fileName() + QStringLiteral("-*.pgm")}, QDir::Files, QDir::Name))
        out << QImage(d.filePath(n)).convertToFormat(QImage::Format_Grayscale8);
    return out;
}

// Both images need one byte per pixel, as Pages returns them, and b must be at least as large as
// a. Grey values 0 and 128 count as equal, 0 and 129 as different.
qint64 Differing(const QImage &a, const QImage &b)
{
    qint64 n = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar *ra = a.constScanLine(y), *rb = b.constScanLine(y);
        for (int x = 0; x < a.width(); ++x)
            n += std::abs(int(ra[x]) - int(rb[x])) > 128;
    }
    return n;
}

} // namespace pdfread

#pragma once
// Reading a printed PDF file back as a reader would: its text (pdftotext),
// its fonts (pdffonts), its structure (qpdf) and its pages as pictures
// (pdftoppm), and texts that leave the plain set to print into it.
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

namespace pdfread {

// The tools are installed (scripts/setup installs them); empty when they
// are, else the name of the first one missing.
QString MissingTool();

// Texts that leave the plain set: emoji and CJK (no face here has them: they
// print as empty boxes), combining accents, controls, a soft hyphen, a
// zero-width space and a no-break space, right-to-left scripts, ligature
// candidates, and a plain text beside them.
const QStringList &Hostile();
// Whether a text reads back in the page's own order (left-to-right ones) or
// in reading order (right-to-left ones), as Lines gives them.
bool RightToLeft(const QString &text);
// What a hostile text reads back as: a no-break space is read as a space.
QString AsRead(QString text);

// The text of a file a line at a time, trimmed: in the order the page holds
// it (`raw`), or in pdftotext's reading order without direction marks.
QStringList Lines(const QString &pdf, bool raw);

// One line of `pdffonts` for each font: its name, type, and whether it is
// embedded, a subset, and maps its glyphs to text.
struct Font
{
    QString name, type;
    bool embedded = false, subset = false, unicode = false;
};
QList<Font> Fonts(const QString &pdf);

// qpdf --check passes.
void ExpectWellFormed(const QString &pdf);

// The pages at `dpi`, in grey, rendered beside `stem`.
QList<QImage> Pages(const QString &pdf, const QString &stem, int dpi);
// Pixels far apart in grey.
qint64 Differing(const QImage &a, const QImage &b);

// Runs a program and returns its standard output.
QString Run(const QString &program, const QStringList &args, int *exitCode = nullptr);

} // namespace pdfread

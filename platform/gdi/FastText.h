#pragma once
// Glyphs and advances of a one-line text without the general text layout.
//
// For the Latin, Greek and Cyrillic texts a table prints, the layout engine's
// result is the font's glyph for each character, placed by the glyphs'
// advances plus the kerning of each pair of neighbours. A FastText keeps each
// character's glyph and advance and each pair's kerning as the device's font
// metrics measured it once (a pair is measured as a two-letter text), so a
// text costs a few table look-ups instead of a layout, with the same result.
// It is usable only when that holds for its font: it is checked against the
// metrics on texts rich in kerning pairs and ligature candidates. A text with
// a character outside those scripts, a control character, or one the font
// lacks (the layout would take it from another font) is refused, for the
// caller to measure the usual way.
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPointF>
#include <QRawFont>
#include <QString>
#include <QVector>
#include <vector>

namespace gdi {

class FastText
{
public:
    // `fm` are the device's metrics of `font`; `pixelSize` its size in device pixels.
    FastText(const QFont &font, double pixelSize, const QFontMetricsF &fm);

    bool usable() const { return usable_; }
    const QRawFont &rawFont() const { return raw_; }
    double pixelSize() const { return pixelSize_; }

    // False when the text needs the general layout. `advances` are the
    // distances from each glyph to the next one (the last: to the text's end).
    bool shape(const QString &text, QVector<quint32> &glyphs, QVector<double> &advances) const;
    bool width(const QString &text, double &w) const;
    // The glyphs and advances of `text` in this object's own buffers (valid
    // until the next call): a text just measured is not shaped again.
    bool shaped(const QString &text, const quint32 *&glyphs, const double *&advances, int &count) const;

    // Characters whose glyphs and kerning the fast way handles.
    static bool plainText(const QString &text);

private:
    struct Glyph
    {
        quint32 id = 0;
        double advance = -1;   // < 0: not looked up yet
    };
    const Glyph *glyph(char16_t c) const;
    // Whether `text` is the very string in the buffers.
    bool sameAsLast(const QString &text) const;
    double kerning(char16_t a, char16_t b) const;

    QRawFont raw_;
    QFontMetricsF fm_;
    double pixelSize_ = 0;
    bool usable_ = false;
    mutable std::vector<Glyph> low_;              // characters below U+0500
    mutable QHash<char16_t, Glyph> high_;
    // Kerning of pairs of characters below U+0500, in 64ths of a pixel (the
    // layout's unit), a row for each first character as it comes; others in
    // the hash.
    mutable std::vector<std::vector<qint32>> kerningRows_;
    mutable QHash<quint32, double> kerning_;
    mutable QVector<quint32> glyphs_;
    mutable QVector<double> advances_;
    mutable QString last_;   // the text in the buffers
    mutable bool lastOk_ = false;
    mutable double lastWidth_ = -1;   // the width of the text in the buffers, < 0: not summed
};

} // namespace gdi

#include "platform/gdi/FastText.h"

#include <cmath>
#include <limits>

namespace gdi {

namespace {
// A soft hyphen is not plain: the layout gives it no width and draws nothing
// for it inside a line, where its glyph would be a hyphen.
bool plainChar(char16_t c)
{
    return (c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0x24F && c != 0xAD) || (c >= 0x370 && c <= 0x3FF && c != 0x37E)
           || (c >= 0x400 && c <= 0x4FF && !(c >= 0x483 && c <= 0x489)) || (c >= 0x2010 && c <= 0x2027)
           || (c >= 0x2030 && c <= 0x203A) || c == 0x20AC || c == 0x2122;
}
} // namespace

bool FastText::plainText(const QString &text)
{
    for (QChar ch : text)
        if (!plainChar(ch.unicode()))
            return false;
    return true;
}

FastText::FastText(const QFont &font, double pixelSize, const QFontMetricsF &fm) : fm_(fm), pixelSize_(pixelSize)
{
    raw_ = QRawFont::fromFont(font);
    if (!raw_.isValid() || !(pixelSize > 0))
        return;
    raw_.setPixelSize(pixelSize);
    low_.resize(0x500);
    // Pairs most fonts kern, ligature candidates, accented letters, digits and
    // punctuation: a font whose layout does more than glyphs and pairs with
    // them keeps the general way.
    static const char *const probes[] = {
        "AVATAR To Te Ty Yo Wa We LT P. F, V. y. r, AY", "ff fi fl ffi ffl Ufficio affinit\xc3\xa0 fj",
        "0123456789 1,50 12/03/2024 10:45:07 -3,5%", "\xc3\x80\xc3\xa8\xc3\xa9\xc3\xac\xc3\xb2\xc3\xb9 \xc2\xb0 \xe2\x82\xac L'Aquila",
        "Salita numero 12345 ATLETA7 \"Tempi\" (km/h) [a-z] {x}", "  due  spazi  ", "TAVOLA WAVY Tw Tr Ta",
    };
    usable_ = true;
    for (const char *p : probes) {
        const QString t = QString::fromUtf8(p);
        double w = 0;
        if (!width(t, w) || w != fm.horizontalAdvance(t)) {
            usable_ = false;
            return;
        }
    }
}

const FastText::Glyph *FastText::glyph(char16_t c) const
{
    Glyph *g = c < low_.size() ? &low_[c] : &high_[c];
    if (g->advance < 0 && !plainChar(c)) {
        // Never drawn the quick way: remembered as missing.
        g->id = 0;
        g->advance = 0;
    } else if (g->advance < 0) {
        const QString s(QChar{c});
        const QVector<quint32> ids = raw_.glyphIndexesForString(s);
        if (ids.size() != 1 || ids[0] == 0) {
            g->id = 0;
            g->advance = 0;
        } else {
            g->id = ids[0];
            const QVector<QPointF> a = raw_.advancesForGlyphIndexes(ids);
            g->advance = a.isEmpty() ? 0 : a[0].x();
        }
    }
    return g->id ? g : nullptr;
}

double FastText::kerning(char16_t a, char16_t b) const
{
    constexpr qint32 unknown = std::numeric_limits<qint32>::min();
    if (a < 0x500 && b < 0x500) {
        if (kerningRows_.empty())
            kerningRows_.resize(0x500);
        std::vector<qint32> &row = kerningRows_[a];
        if (row.empty())
            row.assign(0x500, unknown);
        qint32 &k = row[b];
        if (k == unknown) {
            const QChar pair[2] = {QChar(a), QChar(b)};
            const double v = fm_.horizontalAdvance(QString(pair, 2)) - glyph(a)->advance - glyph(b)->advance;
            const double units = v * 64;
            if (units != std::nearbyint(units) || std::abs(units) > 1e9)
                return v;   // not in the layout's unit: measured again next time
            k = qint32(units);
        }
        return k / 64.0;
    }
    const quint32 key = (quint32(a) << 16) | b;
    auto it = kerning_.constFind(key);
    if (it != kerning_.constEnd())
        return it.value();
    // The layout's own figure: the pair as a text, less the two advances.
    const QChar pair[2] = {QChar(a), QChar(b)};
    const double k = fm_.horizontalAdvance(QString(pair, 2)) - glyph(a)->advance - glyph(b)->advance;
    kerning_.insert(key, k);
    return k;
}

bool FastText::shape(const QString &text, QVector<quint32> &glyphs, QVector<double> &advances) const
{
    if (low_.empty())
        return false;
    const qsizetype n = text.size();
    glyphs.resize(n);
    advances.resize(n);
    quint32 *ids = glyphs.data();
    double *adv = advances.data();
    const QChar *c = text.constData();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = c[i].unicode();
        const Glyph *g;
        if (u < 0x500 && low_[u].advance >= 0) {
            // Known already; a character below U+0500 that is not plain was
            // looked up as missing.
            g = low_[u].id ? &low_[u] : nullptr;
        } else {
            if (!plainChar(u))
                return false;
            g = glyph(u);
        }
        if (!g)
            return false;
        ids[i] = g->id;
        adv[i] = g->advance;
    }
    const std::vector<qint32> *rows = kerningRows_.empty() ? nullptr : kerningRows_.data();
    for (qsizetype i = 0; i + 1 < n; ++i) {
        const char16_t a = c[i].unicode(), b = c[i + 1].unicode();
        if (rows && a < 0x500 && b < 0x500 && !rows[a].empty()) {
            const qint32 k = rows[a][b];
            if (k != std::numeric_limits<qint32>::min()) {
                adv[i] += k / 64.0;
                continue;
            }
        }
        adv[i] += kerning(a, b);
        rows = kerningRows_.data();
    }
    return true;
}

bool FastText::sameAsLast(const QString &text) const
{
    // The same characters of the same data: a string that shares the data
    // could still be a part of it.
    return !text.isEmpty() && text.isSharedWith(last_) && text.constData() == last_.constData() &&
           text.size() == last_.size();
}

bool FastText::shaped(const QString &text, const quint32 *&glyphs, const double *&advances, int &count) const
{
    if (!sameAsLast(text)) {
        lastOk_ = shape(text, glyphs_, advances_);
        last_ = text;
        lastWidth_ = -1;
    }
    glyphs = glyphs_.constData();
    advances = advances_.constData();
    count = int(glyphs_.size());
    return lastOk_;
}

bool FastText::width(const QString &text, double &w) const
{
    // A layout measures a text and then prints it, which measures it again:
    // the same string (not an equal one, which would cost a comparison) is
    // not shaped twice.
    if (sameAsLast(text) && lastWidth_ >= 0) {
        w = lastWidth_;
        return true;
    }
    lastOk_ = shape(text, glyphs_, advances_);
    last_ = text;
    lastWidth_ = -1;
    if (!lastOk_)
        return false;
    double sum = 0;
    for (double a : advances_)
        sum += a;
    w = sum;
    lastWidth_ = sum;
    return true;
}

} // namespace gdi

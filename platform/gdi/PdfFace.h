#pragma once
// One font face of a PdfWriter document: the glyphs its pages use, the codes
// they are written with and the text each code stands for. Private to the
// writer.
#include "platform/gdi/PdfWriter.h"
#include "platform/gdi/Surface.h"

#include <QByteArray>
#include <QRawFont>
#include <charconv>
#include <cmath>
#include <map>
#include <vector>

namespace gdi {

namespace pdf {

// Numbers as PDF wants them: no exponent, at most three decimals, no
// trailing zeros.
inline char *numTo(char *buf, double v)
{
    if (std::abs(v) < 0.0005)
        v = 0;
    const double r = std::nearbyint(v);
    if (std::abs(v - r) < 0.0005)
        return std::to_chars(buf, buf + 24, static_cast<long long>(r)).ptr;
    char *e = std::to_chars(buf, buf + 40, v, std::chars_format::fixed, 3).ptr;
    while (e[-1] == '0')
        --e;
    if (e[-1] == '.')
        --e;
    return e;
}

inline void num(QByteArray &out, double v)
{
    char buf[48];
    out.append(buf, numTo(buf, v) - buf);
}

inline void num(QByteArray &out, long long v)
{
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, res.ptr - buf);
}

inline quint16 u16(const QByteArray &t, int at)
{
    if (at < 0 || at + 2 > t.size())
        return 0;
    return quint16((quint8(t[at]) << 8) | quint8(t[at + 1]));
}

inline qint16 s16(const QByteArray &t, int at)
{
    return qint16(u16(t, at));
}

inline void nums(QByteArray &out, std::initializer_list<double> vs, const char *op)
{
    char buf[400];
    char *p = buf;
    for (double v : vs) {
        p = numTo(p, v);
        *p++ = ' ';
    }
    while (*op)
        *p++ = *op++;
    *p++ = '\n';
    out.append(buf, p - buf);
}

inline void colour(QByteArray &out, Color c, const char *op)
{
    nums(out, {RedOf(c) / 255.0, GreenOf(c) / 255.0, BlueOf(c) / 255.0}, op);
}

// A text as a PDF text string: UTF-16 with its byte-order mark, in hex.
QByteArray textString(const QString &s);

} // namespace pdf

struct PdfWriter::Face
{
    enum Kind
    {
        Outlines,   // no outlines a PDF font can carry: drawn as paths
        TrueType,   // glyf outlines: codes are our own, mapped to the subset's glyphs
        Cff         // CFF outlines: codes are the face's glyph numbers, kept by the subset
    };
    int index = 0;
    int fontId = 0;
    QRawFont raw;
    Kind kind = Outlines;
    double unitsPerEm = 1000;
    int numGlyphs = 0;
    int numHMetrics = 0;
    QByteArray hmtx;
    std::vector<double> widths;       // 1/1000 em, by glyph; < 0 not read yet
    std::vector<quint16> codeOf;      // TrueType: code of each glyph, 0 = none yet
    std::vector<quint32> glyphOf;     // TrueType: glyph of each code
    std::vector<bool> used;           // Cff: by glyph
    std::vector<char32_t> unicode;    // by code: the one character it stands for, 0 = none
    // Outlines of a face drawn as paths: glyph and pixel size to path operators.
    std::map<std::pair<quint32, int>, QByteArray> outlines;

    void setUp(const QRawFont &raw);
    // The code a glyph is written with (glyph numbers past the face's are 0).
    quint16 code(quint32 glyph)
    {
        if (glyph >= quint32(numGlyphs))
            glyph = 0;
        if (kind == Cff) {
            used[glyph] = true;
            return quint16(glyph);
        }
        quint16 &c = codeOf[glyph];
        if (c == 0 && glyph != 0 && glyphOf.size() < 0xFFFF) {
            c = quint16(glyphOf.size());
            glyphOf.push_back(glyph);
            unicode.push_back(0);
        }
        return c;
    }
    double width(quint32 g);
};

} // namespace gdi

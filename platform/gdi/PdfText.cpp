// The texts of a PdfWriter page: glyphs as the layout places them, with the
// text each stands for.
#include "platform/gdi/FastText.h"
#include "platform/gdi/PdfFace.h"
#include "platform/gdi/PdfWriter.h"

#include <QGlyphRun>
#include <QPainterPath>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <tuple>

namespace gdi {

using pdf::colour;
using pdf::num;
using pdf::nums;

PdfWriter::Face &PdfWriter::face(const QRawFont &raw)
{
    if (lastFace_ && raw == lastRaw_)
        return *lastFace_;
    const QString key = raw.familyName() + QLatin1Char('|') + raw.styleName() + QLatin1Char('|') +
                        QString::number(raw.weight()) + QLatin1Char('|') + QString::number(int(raw.style()));
    Face *found = faceByKey_.value(key);
    if (!found) {
        auto f = std::make_unique<Face>();
        f->index = int(faces_.size());
        f->setUp(raw);
        if (f->kind != Face::Outlines)
            f->fontId = reserve();
        cffFaces_ = cffFaces_ || f->kind == Face::Cff;
        found = f.get();
        faceByKey_.insert(key, found);
        faces_.push_back(std::move(f));
    }
    lastRaw_ = raw;
    lastFace_ = found;
    return *found;
}

void PdfWriter::text(const QFont &font, const FastText *quick, QPaintDevice *device, QPointF baseline,
                     const QString &s, Color color)
{
    if (s.isEmpty())
        return;
    const quint32 *ids = nullptr;
    const double *adv = nullptr;
    int n = 0;
    if (quick && quick->shaped(s, ids, adv, n)) {
        // One glyph a character, all of them below U+0500.
        positions_.resize(n);
        chars_.resize(size_t(n));
        double x = 0;
        for (int i = 0; i < n; ++i) {
            positions_[i] = QPointF(x, 0);
            x += adv[i];
            chars_[size_t(i)] = s[i].unicode();
        }
        static const std::vector<Span> none;
        glyphs(face(quick->rawFont()), quick->pixelSize(), baseline, ids, positions_.constData(), n, chars_.data(),
               none, color);
        return;
    }
    layoutText(font, device, baseline, s, color);
}

namespace {

// A character that stands for no mark of its own (a control, a soft hyphen, a
// zero-width space or joiner): its glyph, if any, never speaks for it in the
// font's map of codes to text.
bool invisible(char32_t c)
{
    const QChar::Category k = QChar::category(c);
    return k == QChar::Other_Control || k == QChar::Other_Format;
}

// A glyph of a laid-out line told apart from every other: its face, number
// and place.
struct GlyphKey
{
    QString face;
    quint32 id;
    qint64 x, y;
    bool operator<(const GlyphKey &o) const
    {
        return std::tie(face, id, x, y) < std::tie(o.face, o.id, o.x, o.y);
    }
};

QString faceKey(const QRawFont &raw)
{
    return raw.familyName() + QLatin1Char('|') + raw.styleName() + QLatin1Char('|') + QString::number(raw.weight()) +
           QLatin1Char('|') + QString::number(int(raw.style())) + QLatin1Char('|') + QString::number(raw.pixelSize());
}

GlyphKey keyOf(const QString &face, quint32 id, QPointF p)
{
    return GlyphKey{face, id, qint64(std::llround(p.x() * 64)), qint64(std::llround(p.y() * 64))};
}

} // namespace

// Anything outside the plain set, as the painter lays it out on the device: a
// character the face lacks comes in a run of another font. Which characters
// each glyph stands for is asked of the layout one character cluster at a
// time (the glyphs of a part of the line are those of the clusters it
// touches).
void PdfWriter::layoutText(const QFont &font, QPaintDevice *device, QPointF baseline, const QString &s, Color color)
{
    QTextLayout layout(s, font, device);
    layout.beginLayout();
    QTextLine l = layout.createLine();
    layout.endLayout();
    if (!l.isValid())
        return;
    const double ascent = l.ascent();

    // The characters [from, to) of the glyphs of each cluster. Glyphs after a
    // character the layout leaves out may stand elsewhere in a part of the
    // line than in the whole: a glyph is found by its face and number, at the
    // nearest place.
    struct Parte
    {
        QPointF pos;
        std::pair<int, int> range;
        bool taken = false;
    };
    std::map<std::pair<QString, quint32>, std::vector<Parte>> parti;
    for (int at = 0; at < s.size();) {
        int next = layout.nextCursorPosition(at);
        if (next <= at)
            next = at + 1;
        for (const QGlyphRun &r : layout.glyphRuns(at, next - at)) {
            const QString fk = faceKey(r.rawFont());
            const QVector<quint32> ids = r.glyphIndexes();
            const QVector<QPointF> p = r.positions();
            for (int k = 0; k < ids.size(); ++k) {
                std::vector<Parte> &v = parti[{fk, ids[k]}];
                auto same = std::find_if(v.begin(), v.end(), [&](const Parte &x) { return x.pos == p[k]; });
                if (same == v.end())
                    v.push_back(Parte{p[k], {at, next}});
                else
                    same->range = {std::min(same->range.first, at), std::max(same->range.second, next)};
            }
        }
        at = next;
    }
    const QList<QGlyphRun> runs = layout.glyphRuns();
    std::map<GlyphKey, std::pair<int, int>> chars;
    for (const QGlyphRun &run : runs) {
        const QString fk = faceKey(run.rawFont());
        const QVector<quint32> ids = run.glyphIndexes();
        const QVector<QPointF> p = run.positions();
        for (int k = 0; k < ids.size(); ++k) {
            auto it = parti.find({fk, ids[k]});
            if (it == parti.end())
                continue;
            Parte *best = nullptr;
            double bestD = 0;
            for (Parte &x : it->second) {
                const double d = std::abs(x.pos.x() - p[k].x()) + std::abs(x.pos.y() - p[k].y());
                if (!x.taken && (!best || d < bestD)) {
                    best = &x;
                    bestD = d;
                }
            }
            if (best) {
                best->taken = true;
                chars[keyOf(fk, ids[k], p[k])] = best->range;
            }
        }
    }
    // A character the layout gave no glyph (a control it drops), or only an
    // invisible one (a soft hyphen, a zero-width space), reads as part of the
    // visible cluster before it, or after it at the start of the line.
    std::vector<bool> visible(size_t(s.size()), false);
    for (const auto &[k, range] : chars)
        for (int i = range.first; i < range.second; ++i)
            visible[size_t(i)] = !invisible(s[i].isHighSurrogate() && i + 1 < s.size()
                                                ? QChar::surrogateToUcs4(s[i], s[i + 1])
                                                : s[i].unicode()) ||
                                 (s[i].isLowSurrogate() && i > 0 && visible[size_t(i - 1)]);
    int firstVisible = 0;
    while (firstVisible < s.size() && !visible[size_t(firstVisible)])
        ++firstVisible;
    for (auto &[k, range] : chars) {
        bool any = false;
        for (int i = range.first; i < range.second; ++i)
            any = any || visible[size_t(i)];
        if (!any) {
            range = {-2, -2};   // speaks for nothing: its text goes with a neighbour
            continue;
        }
        while (range.second < s.size() && !visible[size_t(range.second)])
            ++range.second;
        if (range.first <= firstVisible)
            range.first = 0;
    }

    // The glyphs of every run in the order they stand on the line, so a
    // reader taking the page's order meets them as the eye does.
    struct Glifo
    {
        int run;
        quint32 id;
        QPointF pos;
        std::pair<int, int> range;
    };
    std::vector<Glifo> line;
    std::vector<QRawFont> fonts;
    for (const QGlyphRun &run : runs) {
        fonts.push_back(run.rawFont());
        const QString fk = faceKey(fonts.back());
        const QVector<quint32> ids = run.glyphIndexes();
        const QVector<QPointF> p = run.positions();
        for (int k = 0; k < ids.size(); ++k) {
            auto it = chars.find(keyOf(fk, ids[k], p[k]));
            line.push_back(Glifo{int(fonts.size()) - 1, ids[k], QPointF(p[k].x(), p[k].y() - ascent),
                                 it != chars.end() ? it->second : std::pair<int, int>(-1, -1)});
        }
    }
    // A glyph that speaks for nothing, at the place of the next one, belongs
    // before it.
    std::stable_sort(line.begin(), line.end(), [](const Glifo &a, const Glifo &b) {
        return a.pos.x() < b.pos.x() ||
               (a.pos.x() == b.pos.x() && a.range.first == -2 && b.range.first != -2);
    });
    // A glyph that speaks for nothing is part of the cluster beside it, so
    // the span of that cluster's text covers the room it takes.
    // Such a glyph with no outline draws nothing: it stands where its width
    // ends at the next glyph, so the cluster's span spans the gap the layout
    // left and no more.
    for (size_t k = 0; k < line.size(); ++k)
        if (line[k].range.first == -2 && k + 1 < line.size()) {
            const QRawFont &raw = fonts[size_t(line[k].run)];
            if (raw.pathForGlyph(line[k].id).isEmpty())
                line[k].pos.setX(line[k + 1].pos.x() - face(raw).width(line[k].id) * raw.pixelSize() / 1000.0);
        }
    for (size_t k = 1; k < line.size(); ++k)
        if (line[k].range.first == -2)
            line[k].range = line[k - 1].range;
    for (size_t k = line.size(); k-- > 1;)
        if (line[k - 1].range.first == -2)
            line[k - 1].range = line[k].range;

    // A glyph alone in its cluster of one visible character speaks for it
    // through the font's map; the glyphs of any other cluster make a span of
    // its text (given once, where a cluster's glyphs lie apart).
    std::vector<std::pair<int, int>> told;
    std::vector<quint32> ids;
    std::vector<QPointF> pos;
    static const std::vector<Span> none;
    // Glyphs [from, to) of the line, a call for each face.
    const auto draw = [&](size_t from, size_t to, bool speak) {
        for (size_t k = from; k < to;) {
            size_t e = k;
            while (e < to && line[e].run == line[k].run)
                ++e;
            ids.clear();
            pos.clear();
            chars_.assign(e - k, 0);
            for (size_t g = k; g < e; ++g) {
                ids.push_back(line[g].id);
                pos.push_back(line[g].pos);
                const auto [a, b] = line[g].range;
                if (speak && a >= 0 && line[g].id != 0) {
                    const QString text = s.mid(a, b - a);
                    const uint c = text.size() == 2 && text[0].isHighSurrogate()
                                       ? QChar::surrogateToUcs4(text[0], text[1])
                                       : text.size() == 1 ? text[0].unicode() : 0;
                    if (c && !invisible(c))
                        chars_[g - k] = c;
                }
            }
            const QRawFont &raw = fonts[size_t(line[k].run)];
            glyphs(face(raw), raw.pixelSize(), baseline, ids.data(), pos.data(), int(e - k), chars_.data(), none, color);
            k = e;
        }
    };
    size_t batch = 0;   // start of the glyphs that speak for themselves, not drawn yet
    for (size_t k = 0; k < line.size();) {
        size_t e = k + 1;
        while (e < line.size() && line[e].range == line[k].range)
            ++e;
        const auto [from, to] = line[k].range;
        const bool alone = e - k == 1 && from >= 0 && to - from <= 2 && line[k].id != 0 &&
                           std::find(told.begin(), told.end(), line[k].range) == told.end();
        bool plain = false;
        if (alone) {
            const QString text = s.mid(from, to - from);
            plain = (text.size() == 1 || (text.size() == 2 && text[0].isHighSurrogate())) &&
                    !invisible(text.size() == 1 ? text[0].unicode() : QChar::surrogateToUcs4(text[0], text[1]));
            if (plain)
                told.push_back(line[k].range);
        }
        // A face drawn as shapes has no text to carry.
        bool shapes = false;
        for (size_t g = k; g < e; ++g)
            shapes = shapes || face(fonts[size_t(line[g].run)]).kind == Face::Outlines;
        if (!plain && !shapes) {
            draw(batch, k, true);
            const bool first = from >= 0 && std::find(told.begin(), told.end(), line[k].range) == told.end();
            flushInkFor(color);
            text_ += "/Span <</ActualText " + pdf::textString(first ? s.mid(from, to - from) : QString()) + ">> BDC\n";
            draw(k, e, false);
            text_ += "EMC\n";
            if (from >= 0)
                told.push_back(line[k].range);
            batch = e;
        }
        k = e;
    }
    draw(batch, line.size(), true);
}

void PdfWriter::flushInkFor(Color color)
{
    if (color != strokeColor_ && path_.size() > 0)
        flushInk();
    if (text_.isEmpty()) {
        // A text block starts at the origin with no font chosen.
        textAt_ = QPointF(0, 0);
        textFace_ = -1;
        textSize_ = -1;
    }
}

namespace {

void literal(std::string &run, quint16 code)
{
    for (char b : {char(code >> 8), char(code & 0xFF)}) {
        switch (b) {
        case '(': run += "\\("; break;
        case ')': run += "\\)"; break;
        case '\\': run += "\\\\"; break;
        case '\r': run += "\\r"; break;
        case '\n': run += "\\n"; break;
        default: run.push_back(b); break;
        }
    }
}

} // namespace

void PdfWriter::glyphs(Face &f, double size, QPointF baseline, const quint32 *g, const QPointF *pos, int n,
                       const char32_t *uni, const std::vector<Span> &spans, Color color)
{
    if (n <= 0 || !(size > 0))
        return;
    if (f.kind == Face::Outlines) {
        outlineGlyphs(f, size, baseline, g, pos, n, color);
        return;
    }
    flushInkFor(color);
    QByteArray &o = text_;
    if (color != fillColor_) {
        colour(o, color, "rg");
        fillColor_ = color;
    }
    textColor_ = color;
    if (f.index != textFace_ || size != textSize_) {
        o += "/F";
        num(o, (long long)f.index);
        o += ' ';
        num(o, size);
        o += " Tf\n";
        textFace_ = f.index;
        textSize_ = size;
    }
    // Glyph codes are two bytes each, in a literal string; the viewer
    // advances by the embedded widths, and where the layout put a glyph
    // elsewhere (kerning) the string says by how much. Text space runs
    // downward here (the page matrix turns y over, the text matrix turns it
    // back): a move of dy down is -dy.
    std::string &run = run_;
    run.clear();
    bool adjusted = false;
    QByteArray &arr = array_;
    arr.clear();
    double pdfX = 0;
    double lineY = 0;
    bool started = false;
    const auto put = [&] {
        if (run.empty() && !adjusted)
            return;
        if (adjusted) {
            o += arr;
            o += '(';
            o.append(run.data(), qsizetype(run.size()));
            o += ")]TJ\n";
        } else {
            o += '(';
            o.append(run.data(), qsizetype(run.size()));
            o += ")Tj\n";
        }
        run.clear();
        arr.clear();
        adjusted = false;
    };
    const auto moveTo = [&](QPointF p) {
        put();
        const QPointF at(baseline.x() + p.x(), baseline.y() + p.y());
        nums(o, {at.x() - textAt_.x(), -(at.y() - textAt_.y())}, "Td");
        textAt_ = at;
        pdfX = p.x();
        lineY = p.y();
        started = true;
    };
    const double perUnit = size / 1000.0;
    size_t span = 0;
    int spanEnd = -1;
    for (int i = 0; i < n; ++i) {
        if (!started || std::abs(pos[i].y() - lineY) > 0.01) {
            moveTo(pos[i]);
        } else {
            const double d = pos[i].x() - pdfX;
            if (std::abs(d) >= kerningStep) {
                if (!adjusted) {
                    arr = "[";
                    adjusted = true;
                }
                arr += '(';
                arr.append(run.data(), qsizetype(run.size()));
                arr += ')';
                num(arr, -d / perUnit);
                run.clear();
                pdfX = pos[i].x();
            }
        }
        if (i == spanEnd) {
            put();
            o += "EMC\n";
            spanEnd = -1;
        }
        if (span < spans.size() && spans[span].first == i) {
            put();
            o += "/Span <</ActualText " + pdf::textString(spans[span].text) + ">> BDC\n";
            spanEnd = i + spans[span].count;
            ++span;
        }
        const quint16 code = f.code(g[i]);
        if (uni && uni[i]) {
            char32_t &known = f.unicode[code];
            if (!known) {
                known = uni[i];
            } else if (known != uni[i] && spanEnd < 0) {
                // The glyph already speaks for another character here.
                put();
                o += "/Span <</ActualText " + pdf::textString(QString::fromUcs4(&uni[i], 1)) + ">> BDC\n";
                spanEnd = i + 1;
            }
        }
        literal(run, code);
        pdfX += f.width(g[i] < quint32(f.numGlyphs) ? g[i] : 0) * perUnit;
    }
    put();
    if (spanEnd >= 0)
        o += "EMC\n";
}

void PdfWriter::outlineGlyphs(Face &f, double size, QPointF baseline, const quint32 *g, const QPointF *pos, int n,
                              Color color)
{
    flushInk();
    if (color != fillColor_) {
        colour(content_, color, "rg");
        fillColor_ = color;
    }
    QRawFont raw = f.raw;
    raw.setPixelSize(size);
    const int sizeKey = int(std::nearbyint(size * 64));
    for (int i = 0; i < n; ++i) {
        QByteArray &ops = f.outlines[{g[i], sizeKey}];
        if (ops.isEmpty()) {
            const QPainterPath path = raw.pathForGlyph(g[i]);
            for (int k = 0; k < path.elementCount(); ++k) {
                const QPainterPath::Element e = path.elementAt(k);
                if (e.isMoveTo())
                    nums(ops, {e.x, e.y}, "m");
                else if (e.isLineTo())
                    nums(ops, {e.x, e.y}, "l");
                else if (e.isCurveTo() && k + 2 < path.elementCount()) {
                    const QPainterPath::Element c2 = path.elementAt(k + 1), c3 = path.elementAt(k + 2);
                    nums(ops, {e.x, e.y, c2.x, c2.y, c3.x, c3.y}, "c");
                    k += 2;
                }
            }
            ops += path.fillRule() == Qt::WindingFill ? "f\n" : "f*\n";
        }
        content_ += "q 1 0 0 1 ";
        nums(content_, {baseline.x() + pos[i].x(), baseline.y() + pos[i].y()}, "cm");
        content_ += ops;
        content_ += "Q\n";
    }
}

} // namespace gdi

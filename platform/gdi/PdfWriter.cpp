#include "platform/gdi/PdfWriter.h"

#include "platform/gdi/FastText.h"

#include <QDateTime>
#include <QGlyphRun>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <string>

namespace gdi {

namespace {

// Numbers as PDF wants them: no exponent, at most three decimals, no
// trailing zeros.
char *numTo(char *buf, double v)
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

void num(QByteArray &out, double v)
{
    char buf[48];
    out.append(buf, numTo(buf, v) - buf);
}

void num(QByteArray &out, long long v)
{
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, res.ptr - buf);
}

// A number to nine digits, the rest cut off: the page matrix is written as
// the painter's documents write it, so that a viewer snapping thin lines to
// its pixels picks the same pixels.
void cut(QByteArray &out, double v)
{
    if (v < 0) {
        out += '-';
        v = -v;
    }
    unsigned int whole = static_cast<unsigned int>(v);
    int frac = static_cast<int>((v - whole) * 1000000000);
    if (frac == 1000000000) {
        ++whole;
        frac = 0;
    }
    char digits[16];
    int n = 0;
    while (whole) {
        digits[n++] = char('0' + whole % 10);
        whole /= 10;
    }
    int fact = 100000000;
    if (n == 0)
        out += '0';
    while (n) {
        out += digits[--n];
        fact /= 10;
        frac /= 10;
    }
    if (frac) {
        out += '.';
        while (fact) {
            out += char('0' + (frac / fact) % 10);
            fact /= 10;
        }
    }
}

void nums(QByteArray &out, std::initializer_list<double> vs, const char *op)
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

void colour(QByteArray &out, Color c, const char *op)
{
    nums(out, {RedOf(c) / 255.0, GreenOf(c) / 255.0, BlueOf(c) / 255.0}, op);
}

quint16 u16(const QByteArray &t, int at)
{
    if (at + 2 > t.size())
        return 0;
    return quint16((quint8(t[at]) << 8) | quint8(t[at + 1]));
}

qint16 s16(const QByteArray &t, int at)
{
    return qint16(u16(t, at));
}

quint32 u32(const QByteArray &t, int at)
{
    return (quint32(u16(t, at)) << 16) | u16(t, at + 2);
}

void put16(QByteArray &t, int at, quint16 v)
{
    t[at] = char(v >> 8);
    t[at + 1] = char(v & 0xFF);
}

void append16(QByteArray &t, quint16 v)
{
    t.append(char(v >> 8));
    t.append(char(v & 0xFF));
}

void append32(QByteArray &t, quint32 v)
{
    append16(t, quint16(v >> 16));
    append16(t, quint16(v & 0xFFFF));
}

quint32 checksum(const QByteArray &t)
{
    quint32 sum = 0;
    const int n = int(t.size());
    for (int i = 0; i < n; i += 4) {
        quint32 w = 0;
        for (int k = 0; k < 4; ++k)
            w = (w << 8) | (i + k < n ? quint8(t[i + k]) : 0);
        sum += w;
    }
    return sum;
}

QByteArray deflate(const QByteArray &data, int level)
{
    // qCompress puts the length in front of the zlib stream.
    QByteArray z = qCompress(data, level);
    return z.size() >= 4 ? z.mid(4) : QByteArray();
}

QByteArray pdfText(const QString &s)
{
    // A text string in UTF-16 with its byte-order mark, as a hex string.
    QByteArray out = "<FEFF";
    for (QChar c : s)
        out += QByteArray::number(c.unicode() + 0x10000, 16).mid(1).toUpper();
    out += '>';
    return out;
}

QByteArray nameToken(const QString &s)
{
    QByteArray out;
    for (char c : s.toLatin1())
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')
            out += c;
    return out.isEmpty() ? QByteArray("Font") : out;
}

} // namespace

struct PdfWriter::Face
{
    int index = 0;
    int fontId = 0;
    QRawFont raw;
    bool trueType = false;
    double unitsPerEm = 1000;
    int numGlyphs = 0;
    int numHMetrics = 0;
    QByteArray hmtx;
    std::vector<double> widths;      // 1/1000 em, by glyph; < 0 not read yet
    std::vector<char16_t> unicode;   // by glyph; 0 = none known
    std::vector<bool> used;
    // Outlines of a face drawn as paths: glyph and pixel size to path operators.
    std::map<std::pair<quint32, int>, QByteArray> outlines;

    double width(quint32 g)
    {
        if (g >= widths.size())
            return 0;
        double &w = widths[g];
        if (w < 0) {
            const int i = std::min<int>(int(g), numHMetrics - 1);
            w = i < 0 ? 0 : std::nearbyint(u16(hmtx, 4 * i) * 1000.0 / unitsPerEm * 1000.0) / 1000.0;
        }
        return w;
    }
};

PdfWriter::PdfWriter() = default;

PdfWriter::~PdfWriter()
{
    if (file_.isOpen())
        abort();
}

int PdfWriter::reserve()
{
    offsets_.push_back(0);
    return int(offsets_.size()) - 1;
}

void PdfWriter::write(const QByteArray &b)
{
    if (failed_)
        return;
    if (file_.write(b) != b.size()) {
        failed_ = true;
        error_ = file_.errorString();
        return;
    }
    offset_ += b.size();
}

void PdfWriter::beginObject(int id, std::vector<std::pair<int, qint64>> *into)
{
    if (into)
        into->emplace_back(id, offset_);
    else
        offsets_[size_t(id)] = offset_;
    QByteArray h;
    num(h, (long long)id);
    h += " 0 obj\n";
    write(h);
}

void PdfWriter::writeStream(int id, const QByteArray &data, int level, const QByteArray &extraDict,
                            std::vector<std::pair<int, qint64>> *into)
{
    const QByteArray body = deflate(data, level);
    beginObject(id, into);
    QByteArray h = "<</Length ";
    num(h, (long long)body.size());
    h += " /Filter /FlateDecode";
    h += extraDict;
    h += ">>\nstream\n";
    write(h);
    write(body);
    write("\nendstream\nendobj\n");
}

bool PdfWriter::open(const QString &path, QSizeF paperPt, QPointF originPt, double dpi, const QString &title)
{
    file_.setFileName(path);
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        error_ = file_.errorString();
        return false;
    }
    paper_ = paperPt;
    origin_ = originPt;
    dpi_ = dpi > 0 ? dpi : 600;
    title_ = title;
    offsets_.assign(1, 0);
    offset_ = 0;
    write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    pagesId_ = reserve();
    resourcesId_ = reserve();
    infoId_ = reserve();
    newPage();
    return !failed_;
}

void PdfWriter::newPage()
{
    if (pageOpen_)
        endPage();
    pageOpen_ = true;
    content_.clear();
    const double k = 72.0 / dpi_;
    for (double v : {k, 0.0, 0.0, -k, origin_.x(), paper_.height() - origin_.y()}) {
        cut(content_, v);
        content_ += ' ';
    }
    content_ += "cm\n";
    // Strokes adjusted to the viewer's pixels, as the painter's documents ask.
    content_ += "/GS0 gs\n";
    // Every page starts from the PDF defaults.
    strokeColor_ = 0;
    fillColor_ = 0;
    penWidth_ = 1;
    roundPen_ = false;
    penStyle_ = vbSolid;
}

void PdfWriter::setPen(Color color, int widthPx, int drawStyle)
{
    penColor_ = color;
    const bool round = widthPx > 1;
    const int style = widthPx > 1 || drawStyle == vbInsideSolid ? vbSolid : drawStyle;
    if (double(widthPx) == penWidth_ && round == roundPen_ && style == penStyle_ && color == strokeColor_)
        return;
    QByteArray &o = path_;
    if (double(widthPx) != penWidth_) {
        num(o, (long long)widthPx);
        o += " w\n";
        penWidth_ = widthPx;
    }
    if (round != roundPen_) {
        o += round ? "1 J 1 j\n" : "0 J 0 j\n";
        roundPen_ = round;
    }
    if (style != penStyle_) {
        switch (style) {
        case vbDash: o += "[4 2] 0 d\n"; break;
        case vbDot: o += "[1 2] 0 d\n"; break;
        case vbDashDot: o += "[4 2 1 2] 0 d\n"; break;
        case vbDashDotDot: o += "[4 2 1 2 1 2] 0 d\n"; break;
        default: o += "[] 0 d\n"; break;
        }
        penStyle_ = style;
    }
    if (color != strokeColor_) {
        // A new colour is not ink on the same ink: earlier texts go first.
        flushInk();
        colour(path_, color, "RG");
        strokeColor_ = color;
    }
}

void PdfWriter::inkLikeText()
{
    if (!text_.isEmpty() && textColor_ != penColor_)
        flushInk();
}

void PdfWriter::line(QPoint a, QPoint b)
{
    const QLine l(a, b);
    lines(&l, 1);
}

// One stroke a call, as the painter strokes: an edge two boxes share is
// inked twice, which a viewer's smoothing shows.
void PdfWriter::lines(const QLine *l, int n)
{
    inkLikeText();
    if (penStyle_ == vbInvisible || n <= 0)
        return;
    for (int i = 0; i < n; ++i) {
        nums(path_, {double(l[i].x1()), double(l[i].y1())}, "m");
        nums(path_, {double(l[i].x2()), double(l[i].y2())}, "l");
    }
    path_ += "S\n";
}

void PdfWriter::point(QPoint p)
{
    const double w = std::max(1.0, penWidth_);
    fillRect(QRect(int(std::nearbyint(p.x() - (w - 1) / 2)), int(std::nearbyint(p.y() - (w - 1) / 2)), int(w), int(w)),
             penColor_);
}

void PdfWriter::strokeRect(const QRect &r)
{
    inkLikeText();
    if (penStyle_ == vbInvisible)
        return;
    nums(path_, {double(r.x()), double(r.y()), double(r.width()), double(r.height())}, "re S");
}

void PdfWriter::fillRect(const QRect &r, Color color)
{
    flushInk();
    if (color != fillColor_) {
        colour(content_, color, "rg");
        fillColor_ = color;
    }
    nums(content_, {double(r.x()), double(r.y()), double(r.width()), double(r.height())}, "re f");
}

void PdfWriter::ellipse(QPointF c, double r, bool stroke, bool fill, Color fillColor)
{
    flushInk();
    if (fill && fillColor != fillColor_) {
        colour(content_, fillColor, "rg");
        fillColor_ = fillColor;
    }
    // Four Bézier quarters.
    const double k = 0.5522847498 * r;
    QByteArray &o = content_;
    nums(o, {c.x() + r, c.y()}, "m");
    nums(o, {c.x() + r, c.y() + k, c.x() + k, c.y() + r, c.x(), c.y() + r}, "c");
    nums(o, {c.x() - k, c.y() + r, c.x() - r, c.y() + k, c.x() - r, c.y()}, "c");
    nums(o, {c.x() - r, c.y() - k, c.x() - k, c.y() - r, c.x(), c.y() - r}, "c");
    nums(o, {c.x() + k, c.y() - r, c.x() + r, c.y() - k, c.x() + r, c.y()}, "c");
    const bool s = stroke && penStyle_ != vbInvisible;
    o += s && fill ? "b\n" : s ? "s\n" : fill ? "f\n" : "n\n";
}

void PdfWriter::endText()
{
    if (text_.isEmpty())
        return;
    content_ += "BT\n1 0 0 -1 0 0 Tm\n";
    content_ += text_;
    content_ += "ET\n";
    text_.clear();
}

void PdfWriter::flushInk()
{
    content_ += path_;
    path_.clear();
    endText();
}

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
        f->raw = raw;
        const QByteArray head = raw.fontTable("head");
        const QByteArray hhea = raw.fontTable("hhea");
        const QByteArray maxp = raw.fontTable("maxp");
        f->hmtx = raw.fontTable("hmtx");
        f->unitsPerEm = head.size() >= 54 && u16(head, 18) ? u16(head, 18) : raw.unitsPerEm();
        f->numGlyphs = maxp.size() >= 6 ? u16(maxp, 4) : 0;
        f->numHMetrics = hhea.size() >= 36 ? u16(hhea, 34) : 0;
        f->trueType = head.size() >= 54 && f->numGlyphs > 0 && f->numHMetrics > 0 &&
                      !raw.fontTable("glyf").isEmpty() && !raw.fontTable("loca").isEmpty() &&
                      f->hmtx.size() >= 4 * f->numHMetrics;
        if (f->trueType) {
            f->widths.assign(size_t(f->numGlyphs), -1);
            f->unicode.assign(size_t(f->numGlyphs), 0);
            f->used.assign(size_t(f->numGlyphs), false);
            f->used[0] = true;
            f->fontId = reserve();
        }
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
        positions_.resize(n);
        double x = 0;
        for (int i = 0; i < n; ++i) {
            positions_[i] = QPointF(x, 0);
            x += adv[i];
        }
        glyphs(face(quick->rawFont()), quick->pixelSize(), baseline, ids, positions_.constData(), n, &s, color);
        return;
    }
    // Anything else as the painter lays it out on the device; a character
    // the face lacks comes in a run of another font.
    QTextLayout layout(s, font, device);
    layout.beginLayout();
    QTextLine l = layout.createLine();
    layout.endLayout();
    if (!l.isValid())
        return;
    const double ascent = l.ascent();
    for (const QGlyphRun &run : layout.glyphRuns()) {
        const QRawFont raw = run.rawFont();
        const QVector<quint32> ids = run.glyphIndexes();
        QVector<QPointF> p = run.positions();
        for (QPointF &pt : p)
            pt.ry() -= ascent;
        glyphs(face(raw), raw.pixelSize(), baseline, ids.constData(), p.constData(), int(ids.size()), nullptr, color);
    }
}

void PdfWriter::glyphs(Face &f, double size, QPointF baseline, const quint32 *g, const QPointF *pos, int n,
                       const QString *chars, Color color)
{
    if (n <= 0 || !(size > 0))
        return;
    if (!f.trueType) {
        outlineGlyphs(f, size, baseline, g, pos, n, color);
        return;
    }
    if (color != strokeColor_ && path_.size() > 0)
        flushInk();
    QByteArray &o = text_;
    if (o.isEmpty()) {
        // A text block starts at the origin with no font chosen.
        textAt_ = QPointF(0, 0);
        textFace_ = -1;
        textSize_ = -1;
    }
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
    // Text space runs downward here (the page matrix turns y over, the text
    // matrix turns it back): a move of dy down is -dy.
    const QPointF start(baseline.x() + pos[0].x(), baseline.y() + pos[0].y());
    nums(o, {start.x() - textAt_.x(), -(start.y() - textAt_.y())}, "Td");
    textAt_ = start;
    // Glyph codes are the font's glyph numbers, two bytes each, in a literal
    // string; the viewer advances by the embedded widths, and where the
    // layout put a glyph elsewhere (kerning) the string says by how much.
    std::string &run = run_;
    run.clear();
    bool adjusted = false;
    QByteArray arr;
    double pdfX = pos[0].x();
    const double perUnit = size / 1000.0;
    for (int i = 0; i < n; ++i) {
        const quint32 id = g[i] < quint32(f.numGlyphs) ? g[i] : 0;
        if (i > 0) {
            const double d = pos[i].x() - pdfX;
            if (std::abs(d) > 0.01) {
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
        f.used[id] = true;
        if (chars && i < chars->size() && !f.unicode[id])
            f.unicode[id] = chars->at(i).unicode();
        for (char b : {char(id >> 8), char(id & 0xFF)}) {
            switch (b) {
            case '(': run += "\\("; break;
            case ')': run += "\\)"; break;
            case '\\': run += "\\\\"; break;
            case '\r': run += "\\r"; break;
            case '\n': run += "\\n"; break;
            default: run.push_back(b); break;
            }
        }
        pdfX += f.width(id) * perUnit;
    }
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

void PdfWriter::endPage()
{
    if (!pageOpen_)
        return;
    flushInk();
    pageOpen_ = false;
    Pagina pagina;
    pagina.contentId = reserve();
    pagina.pageId = reserve();
    pagina.content = std::move(content_);
    content_ = QByteArray();
    QByteArray &p = pagina.dict;
    p = "<</Type /Page /Parent ";
    num(p, (long long)pagesId_);
    p += " 0 R /Resources ";
    num(p, (long long)resourcesId_);
    p += " 0 R /MediaBox [0 0 ";
    num(p, paper_.width());
    p += ' ';
    num(p, paper_.height());
    p += "] /Contents ";
    num(p, (long long)pagina.contentId);
    p += " 0 R>>\nendobj\n";
    pageIds_.push_back(pagina.pageId);
    // The page is compressed and written by the writer's thread while the
    // next one is drawn; a few pages wait at most.
    if (!worker_.joinable())
        worker_ = std::thread([this] { scriviPagine(); });
    std::unique_lock<std::mutex> lock(mutex_);
    spazio_.wait(lock, [this] { return coda_.size() < 4; });
    coda_.push_back(std::move(pagina));
    pronta_.notify_one();
}

void PdfWriter::scriviPagine()
{
    for (;;) {
        Pagina pagina;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            pronta_.wait(lock, [this] { return !coda_.empty() || fine_; });
            if (coda_.empty())
                return;
            pagina = std::move(coda_.front());
            coda_.pop_front();
            spazio_.notify_one();
        }
        writeStream(pagina.contentId, pagina.content, 1, QByteArray(), &scritti_);
        beginObject(pagina.pageId, &scritti_);
        write(pagina.dict);
    }
}

void PdfWriter::fermaPagine()
{
    if (!worker_.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        fine_ = true;
        pronta_.notify_all();
    }
    worker_.join();
    fine_ = false;
    for (const auto &[id, at] : scritti_)
        offsets_[size_t(id)] = at;
    scritti_.clear();
}

bool PdfWriter::finish()
{
    if (!file_.isOpen())
        return false;
    endPage();
    fermaPagine();
    for (auto &f : faces_)
        if (f->trueType)
            writeFont(*f);
    beginObject(resourcesId_);
    QByteArray r = "<</ProcSet [/PDF /Text] /ExtGState <</GS0 <</Type /ExtGState /SA true /SM 0.02>> >> /Font <<";
    for (auto &f : faces_)
        if (f->trueType) {
            r += "/F";
            num(r, (long long)f->index);
            r += ' ';
            num(r, (long long)f->fontId);
            r += " 0 R ";
        }
    r += ">> >>\nendobj\n";
    write(r);
    beginObject(pagesId_);
    QByteArray k = "<</Type /Pages /Count ";
    num(k, (long long)pageIds_.size());
    k += " /Kids [";
    for (int id : pageIds_) {
        num(k, (long long)id);
        k += " 0 R ";
    }
    k += "]>>\nendobj\n";
    write(k);
    beginObject(infoId_);
    write("<</Title " + pdfText(title_) + " /Producer " + pdfText(QStringLiteral("Veloxia")) + " /CreationDate (D:" +
          QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + "Z)>>\nendobj\n");
    const int catalogId = reserve();
    beginObject(catalogId);
    QByteArray c = "<</Type /Catalog /Pages ";
    num(c, (long long)pagesId_);
    c += " 0 R>>\nendobj\n";
    write(c);
    const qint64 xref = offset_;
    QByteArray x = "xref\n0 ";
    num(x, (long long)offsets_.size());
    x += "\n0000000000 65535 f \n";
    char line[24];
    for (size_t i = 1; i < offsets_.size(); ++i) {
        std::snprintf(line, sizeof line, "%010lld 00000 n \n", static_cast<long long>(offsets_[i]));
        x += line;
    }
    x += "trailer\n<</Size ";
    num(x, (long long)offsets_.size());
    x += " /Root ";
    num(x, (long long)catalogId);
    x += " 0 R /Info ";
    num(x, (long long)infoId_);
    x += " 0 R>>\nstartxref\n";
    num(x, (long long)xref);
    x += "\n%%EOF\n";
    write(x);
    if (!file_.flush() && !failed_) {
        failed_ = true;
        error_ = file_.errorString();
    }
    file_.close();
    return !failed_;
}

void PdfWriter::abort()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        coda_.clear();
    }
    fermaPagine();
    if (file_.isOpen())
        file_.close();
    file_.remove();
    pageOpen_ = false;
}

namespace {

// Where the component of a composite glyph that starts at `at` ends.
int componentEnd(quint16 flags, int at)
{
    at += 4 + ((flags & 0x1) ? 4 : 2);
    if (flags & 0x8)
        at += 2;
    else if (flags & 0x40)
        at += 4;
    else if (flags & 0x80)
        at += 8;
    return at;
}

// The glyphs a composite glyph is made of.
void components(const QByteArray &glyf, quint32 from, quint32 to, std::vector<quint32> &out)
{
    if (to < from + 10 || to > quint32(glyf.size()) || s16(glyf, int(from)) >= 0)
        return;
    int at = int(from) + 10;
    for (;;) {
        if (at + 4 > int(to))
            return;
        const quint16 flags = u16(glyf, at);
        out.push_back(u16(glyf, at + 2));
        at = componentEnd(flags, at);
        if (!(flags & 0x20))
            return;
    }
}

// A glyph without its hinting instructions: the page is drawn from the plain
// outlines, as the painter's PDF engine embeds them, whatever the viewer.
QByteArray plainGlyph(const QByteArray &g)
{
    if (g.size() < 10)
        return g;
    const qint16 contours = s16(g, 0);
    if (contours >= 0) {
        const int at = 10 + 2 * contours;
        if (at + 2 > g.size())
            return g;
        const int n = u16(g, at);
        if (n == 0 || at + 2 + n > g.size())
            return g;
        QByteArray out = g.left(at);
        append16(out, 0);
        out += g.mid(at + 2 + n);
        return out;
    }
    // Composite: the last component may carry instructions after it.
    int at = 10;
    for (;;) {
        if (at + 4 > g.size())
            return g;
        const quint16 flags = u16(g, at);
        const int start = at;
        at = componentEnd(flags, at);
        if (!(flags & 0x20)) {
            if (!(flags & 0x100) || at > g.size())
                return g;
            QByteArray out = g.left(at);
            put16(out, start, quint16(flags & ~0x100));
            return out;
        }
    }
}

QByteArray sfnt(const std::map<QByteArray, QByteArray> &tables)
{
    const int n = int(tables.size());
    int pow2 = 1, log2 = 0;
    while (pow2 * 2 <= n) {
        pow2 *= 2;
        ++log2;
    }
    QByteArray out;
    append32(out, 0x00010000);
    append16(out, quint16(n));
    append16(out, quint16(pow2 * 16));
    append16(out, quint16(log2));
    append16(out, quint16(n * 16 - pow2 * 16));
    quint32 at = quint32(12 + 16 * n);
    QByteArray body;
    for (const auto &[tag, data] : tables) {
        out.append(tag.left(4));
        append32(out, checksum(data));
        append32(out, at + quint32(body.size()));
        append32(out, quint32(data.size()));
        body += data;
        while (body.size() % 4)
            body += '\0';
    }
    return out + body;
}

} // namespace

void PdfWriter::writeFont(Face &f)
{
    const QRawFont &raw = f.raw;
    QByteArray head = raw.fontTable("head");
    const QByteArray loca = raw.fontTable("loca");
    const QByteArray glyf = raw.fontTable("glyf");
    const bool longLoca = s16(head, 50) == 1;
    auto offset = [&](quint32 g) -> quint32 {
        return longLoca ? u32(loca, int(4 * g)) : quint32(u16(loca, int(2 * g))) * 2;
    };
    const quint32 count = quint32(f.numGlyphs);
    if (loca.size() < (longLoca ? 4 : 2) * int(count + 1)) {
        // A font whose tables cannot be read keeps its glyphs out: viewers
        // then substitute a face, which is better than no page at all.
        f.used.assign(f.used.size(), false);
    }
    // Composite glyphs need the glyphs they are built from.
    std::vector<quint32> todo;
    for (quint32 g = 0; g < count; ++g)
        if (f.used[g])
            todo.push_back(g);
    while (!todo.empty()) {
        const quint32 g = todo.back();
        todo.pop_back();
        std::vector<quint32> parts;
        if (g + 1 <= count && loca.size() >= (longLoca ? 4 : 2) * int(count + 1))
            components(glyf, offset(g), offset(g + 1), parts);
        for (quint32 p : parts)
            if (p < count && !f.used[p]) {
                f.used[p] = true;
                todo.push_back(p);
            }
    }
    // The subset keeps every glyph number; the glyphs not used are empty.
    QByteArray newGlyf, newLoca;
    const bool readable = loca.size() >= (longLoca ? 4 : 2) * int(count + 1);
    for (quint32 g = 0; g < count; ++g) {
        append32(newLoca, quint32(newGlyf.size()));
        if (f.used[g] && readable) {
            const quint32 a = offset(g), b = offset(g + 1);
            if (b > a && b <= quint32(glyf.size()))
                newGlyf += plainGlyph(glyf.mid(int(a), int(b - a)));
            while (newGlyf.size() % 4)
                newGlyf += '\0';
        }
    }
    append32(newLoca, quint32(newGlyf.size()));
    put16(head, 50, 1);
    for (int i = 8; i < 12 && i < head.size(); ++i)
        head[i] = 0;
    std::map<QByteArray, QByteArray> tables;
    tables["head"] = head;
    tables["hhea"] = raw.fontTable("hhea");
    tables["maxp"] = raw.fontTable("maxp");
    tables["hmtx"] = f.hmtx;
    tables["loca"] = newLoca;
    tables["glyf"] = newGlyf;
    const QByteArray file = sfnt(tables);

    const double u = 1000.0 / f.unitsPerEm;
    const QByteArray hhea = tables["hhea"];
    const QByteArray os2 = raw.fontTable("OS/2");
    QString tagName;
    for (int i = 0, v = f.index; i < 6; ++i, v /= 26)
        tagName += QLatin1Char(char('A' + v % 26));
    const QByteArray base = tagName.toLatin1() + '+' + nameToken(raw.familyName()) + '-' + nameToken(raw.styleName());

    const int descId = reserve(), cidId = reserve(), fileId = reserve(), mapId = reserve();
    QByteArray extra = " /Length1 ";
    num(extra, (long long)file.size());
    writeStream(fileId, file, 6, extra);
    beginObject(descId);
    QByteArray d = "<</Type /FontDescriptor /FontName /" + base + " /Flags ";
    num(d, (long long)(4 | (raw.style() != QFont::StyleNormal ? 64 : 0)));
    d += " /FontBBox [";
    for (int at : {36, 38, 40, 42}) {
        num(d, s16(head, at) * u);
        d += ' ';
    }
    d += "] /ItalicAngle ";
    num(d, (long long)(raw.style() != QFont::StyleNormal ? -12 : 0));
    d += " /Ascent ";
    num(d, s16(hhea, 4) * u);
    d += " /Descent ";
    num(d, s16(hhea, 6) * u);
    d += " /CapHeight ";
    num(d, (os2.size() >= 90 ? s16(os2, 88) : s16(hhea, 4)) * u);
    d += " /StemV ";
    num(d, (long long)(raw.weight() >= QFont::Bold ? 120 : 80));
    d += " /FontFile2 ";
    num(d, (long long)fileId);
    d += " 0 R>>\nendobj\n";
    write(d);

    beginObject(cidId);
    QByteArray c = "<</Type /Font /Subtype /CIDFontType2 /BaseFont /" + base +
                   " /CIDSystemInfo <</Registry (Adobe) /Ordering (Identity) /Supplement 0>> /FontDescriptor ";
    num(c, (long long)descId);
    c += " 0 R /CIDToGIDMap /Identity /DW 0 /W [";
    for (quint32 g = 0; g < count; ++g)
        if (f.used[g]) {
            num(c, (long long)g);
            c += " [";
            num(c, f.width(g));
            c += "] ";
        }
    c += "]>>\nendobj\n";
    write(c);

    QByteArray m = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                   "/CIDSystemInfo <</Registry (Adobe) /Ordering (UCS) /Supplement 0>> def\n"
                   "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                   "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    std::vector<quint32> mapped;
    for (quint32 g = 0; g < count; ++g)
        if (f.unicode[g])
            mapped.push_back(g);
    char hex[32];
    for (size_t i = 0; i < mapped.size(); i += 100) {
        const size_t end = std::min(mapped.size(), i + 100);
        num(m, (long long)(end - i));
        m += " beginbfchar\n";
        for (size_t k = i; k < end; ++k) {
            std::snprintf(hex, sizeof hex, "<%04X> <%04X>\n", unsigned(mapped[k]), unsigned(f.unicode[mapped[k]]));
            m += hex;
        }
        m += "endbfchar\n";
    }
    m += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    writeStream(mapId, m, 1);

    beginObject(f.fontId);
    QByteArray t = "<</Type /Font /Subtype /Type0 /BaseFont /" + base + " /Encoding /Identity-H /DescendantFonts [";
    num(t, (long long)cidId);
    t += " 0 R] /ToUnicode ";
    num(t, (long long)mapId);
    t += " 0 R>>\nendobj\n";
    write(t);
}

} // namespace gdi

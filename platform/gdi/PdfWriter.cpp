/*
 * Drawing calls in device pixels become PDF operators collected per page, and finished pages are
 * numbered objects written to one file. Strokes gather in path_ and texts in text_; flushInk()
 * moves both into content_, where fills and circles go directly. endPage() queues the page for a
 * worker thread, which compresses and writes it while the next one is drawn. finish() drains that
 * queue, then writes fonts, resources, page tree, info, catalog and the cross-reference table,
 * which needs each object's byte offset. open() must come first, and either finish() or abort()
 * ends the document.
 */
#include "platform/gdi/PdfWriter.h"

#include "platform/gdi/PdfFace.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace gdi {

using pdf::colour;
using pdf::num;
using pdf::nums;

namespace {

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
    // Each digit of the whole part takes one decimal away, so 12.5 becomes "12.5000000": two
    // digits and seven. A zero whole part takes none away and leaves nine decimals.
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

QByteArray deflate(const QByteArray &data, int level)
{
    // qCompress puts the length in front of the zlib stream.
    QByteArray z = qCompress(data, level);
    // /FlateDecode expects a bare zlib stream, so Qt's four-byte length prefix has to go.
    return z.size() >= 4 ? z.mid(4) : QByteArray();
}

} // namespace

PdfWriter::PdfWriter() = default;

PdfWriter::~PdfWriter()
{
    // An unfinished document is removed. This also joins the worker, since destroying a
    // std::thread that is still joinable ends the program.
    if (file_.isOpen())
        abort();
}

int PdfWriter::reserve()
{
    // A number is handed out before its object is written, so that other objects can already refer
    // to it. Slot 0 is taken in open(), which makes 1 the first number returned.
    offsets_.push_back(0);
    return int(offsets_.size()) - 1;
}

void PdfWriter::write(const QByteArray &b)
{
    // The first failure sticks: later writes do nothing and error_ keeps the original reason.
    // offset_ advances only after a full write, because the cross-reference table is built from
    // it.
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
    // The worker passes its own list here, because reserve() may be growing offsets_ on the
    // drawing thread at the same moment. fermaPagine() merges the list once the worker has ended.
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
    // Compressed before the object begins, as the dictionary in front of the stream states the
    // compressed length. The line break before "endstream" is not part of that length.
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
    // Only ever a new file: what it is to replace is swapped for it once complete.
    if (!file_.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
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
    // The matrix scales pixels to points and turns the y axis, which points up in PDF. At 600 dpi
    // k is 0.12; with paper 842 points high and an origin 18 points down, pixel row 100 lands at
    // 842 - 18 - 12 = 812.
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
    // These fields mirror the graphics state the viewer holds, and setPen() writes only what
    // differs from them. A pen set on the previous page does not carry over and has to be set
    // again.
    fillColor_ = 0;
    penWidth_ = 1;
    roundPen_ = false;
    penStyle_ = vbSolid;
}

void PdfWriter::setPen(Color color, int widthPx, int drawStyle)
{
    penColor_ = color;
    const bool round = widthPx > 1;
    // Dashes apply only to pens of at most one pixel; anything wider is drawn solid whatever style
    // was asked for.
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
        // Dash lengths are in user space, which the page matrix makes device pixels: 4 on, 2 off.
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
        // Written after the flush, so the colour opens the new batch of strokes and the strokes
        // already collected keep their old one.
        colour(path_, color, "RG");
        strokeColor_ = color;
    }
}

void PdfWriter::inkLikeText()
{
    // flushInk() puts pending strokes below pending texts, even a stroke drawn later than the
    // text. With equal colours that order does not show; with different ones the text must be
    // placed first.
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

void PdfWriter::box(const QLine (&l)[4])
{
    // The sides must run left and right downwards, top and bottom rightwards, and meet at the
    // corners. Left (10,20)-(10,50) with top (10,20)-(90,20) then gives "10 20 80 30 re". A thin
    // pen has flat ends that leave the corners open, so it keeps the four strokes.
    const bool rectangle = roundPen_ && penStyle_ == vbSolid && l[0].p1() == l[1].p1() && l[1].p2() == l[2].p1() &&
                           l[2].p2() == l[3].p2() && l[3].p1() == l[0].p2();
    if (!rectangle) {
        lines(l, 4);
        return;
    }
    inkLikeText();
    nums(path_, {double(l[1].x1()), double(l[1].y1()), double(l[1].x2() - l[1].x1()), double(l[0].y2() - l[0].y1())},
         "re S");
}

void PdfWriter::point(QPoint p)
{
    // Painted as a filled square centred on the point, independent of the dash style. A pen of 3
    // at x = 10 starts at 10 - 1 = 9 and covers pixels 9 to 11.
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
    // A fill can hide what lies beneath it, so everything drawn earlier has to be in content_
    // before it.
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
    // The path is already in the content and must be ended by a painting operator; "n" ends it
    // without paint when neither outline nor fill is wanted.
    o += s && fill ? "b\n" : s ? "s\n" : fill ? "f\n" : "n\n";
}

void PdfWriter::endText()
{
    if (text_.isEmpty())
        return;
    // The page matrix has turned the y axis over, so the text matrix turns it back; otherwise
    // glyphs would stand on their heads.
    content_ += "BT\n1 0 0 -1 0 0 Tm\n";
    content_ += text_;
    content_ += "ET\n";
    text_.clear();
}

void PdfWriter::flushInk()
{
    // Strokes first, then texts: inkLikeText() relies on this order.
    content_ += path_;
    path_.clear();
    endText();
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
    // The page object is made up here in full, down to its "endobj", so the worker needs nothing
    // from the drawing state. It refers to the page tree and resources by number, though finish()
    // writes those last.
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
    // Blocks the drawing thread while four pages wait, which bounds memory. The worker goes on
    // taking pages after a write error, so this wait still ends.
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
            // Checked before fine_ matters: the worker leaves only when the queue is empty, so a
            // stop request still lets waiting pages be written.
            if (coda_.empty())
                return;
            pagina = std::move(coda_.front());
            coda_.pop_front();
            spazio_.notify_one();
        }
        // Done without the lock, so that drawing can queue more pages during compression. scritti_
        // needs no lock, as the other thread reads it only after the join.
        writeStream(pagina.contentId, pagina.content, pageLevel, QByteArray(), &scritti_);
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
        // Set under the mutex, so the worker cannot miss it between testing its condition and
        // going to sleep. The lock is released before the join because the worker needs it to
        // finish.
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
    // From here on this thread alone uses the file and offset_; nothing below may be written
    // before the worker has ended.
    fermaPagine();
    for (auto &f : faces_)
        if (f->kind != Face::Outlines)
            writeFont(*f);
    beginObject(resourcesId_);
    QByteArray r = "<</ProcSet [/PDF /Text] /ExtGState <</GS0 <</Type /ExtGState /SA true /SM 0.02>> >> /Font <<";
    for (auto &f : faces_)
        if (f->kind != Face::Outlines) {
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
    write("<</Title " + pdf::textString(title_) + " /Producer " + pdf::textString(QStringLiteral("Veloxia")) + " /CreationDate (D:" +
          QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + "Z)>>\nendobj\n");
    // The last number handed out: the table and /Size below take their count from offsets_, so no
    // object may be reserved after this.
    const int catalogId = reserve();
    beginObject(catalogId);
    QByteArray c = "<</Type /Catalog /Pages ";
    num(c, (long long)pagesId_);
    // OpenType font files came with PDF 1.6.
    c += cffFaces_ ? " 0 R /Version /1.6>>\nendobj\n" : " 0 R>>\nendobj\n";
    write(c);
    const qint64 xref = offset_;
    QByteArray x = "xref\n0 ";
    num(x, (long long)offsets_.size());
    x += "\n0000000000 65535 f \n";
    char line[24];
    for (size_t i = 1; i < offsets_.size(); ++i) {
        // An entry must be exactly 20 bytes, because readers find object n by multiplying: ten
        // digits, five digits, the letter and the separators, including the space before the line
        // break.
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
    // QFile buffers its writes, so a full disk may show up only here.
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
        // Pages still waiting are dropped; one the worker has already taken is written out before
        // the join returns, so the file is closed only after that.
        coda_.clear();
    }
    fermaPagine();
    if (file_.isOpen())
        file_.close();
    // Removes the file by name, even when finish() has already closed it.
    file_.remove();
    pageOpen_ = false;
}

} // namespace gdi

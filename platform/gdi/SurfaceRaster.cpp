// The surface's raster fast paths: plain one-pixel lines and solid areas under
// a segment written straight into a 32-bit image, and the column batch that
// writes a run of them once per pixel.
#include "platform/gdi/Surface.h"
#include "platform/gdi/ColumnBatch.h"
#include "platform/gdi/PixelRuns.h"

#include <QImage>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace gdi {

// A colour as the opaque pixel value of a 32-bit image.
static QRgb opaquePixel(Color c)
{
    return 0xFF000000u | (uint(RedOf(c)) << 16) | (uint(GreenOf(c)) << 8) | uint(BlueOf(c));
}

inline void Surface::batchSpan(int x, int y0, int y1, QRgb value, int m0, int s, unsigned period, unsigned on)
{
    ColumnBatch &b = *batch_;
    const bool solid = period <= 1 || s == 0;
    if (b.streaming) {
        if (x >= b.passed) {
            b.stream(x, y0, y1, value, m0, s, solid ? 0 : b.patternOf(period, on));
            return;
        }
        // Out of column order after all: what was collected is written and
        // this run goes over it.
        flushColumns();
    }
    if (solid && !b.ops.empty()) {
        // Pixels of one colour that touch the last run of the same column join it.
        ColumnBatch::Op &last = b.ops.back();
        if (last.pattern == 0 && last.x == x && last.value == value && y0 <= last.y1 + 1 && y1 >= last.y0 - 1) {
            last.y0 = std::min(last.y0, y0);
            last.y1 = std::max(last.y1, y1);
            return;
        }
    }
    // A solid run hides the runs before it in its column that lie wholly
    // within it: the latest of them are dropped now (a profile paints each
    // column over and over), sparing the write-out their sorting and passing.
    if (x < 0) {
        b.ops.push_back({x, y0, y1, value, m0, s, solid ? 0 : b.patternOf(period, on), -1});
        return;
    }
    if (size_t(x) >= b.lastIn.size())
        b.lastIn.resize(size_t(x) + 1, -1);
    int prev = b.lastIn[size_t(x)];
    if (solid)
        while (prev >= 0) {
            ColumnBatch::Op &hidden = b.ops[size_t(prev)];
            if (hidden.y0 < y0 || hidden.y1 > y1)
                break;
            hidden.x = -1;
            prev = hidden.prev;
        }
    // Dropped runs at the end make room again.
    while (!b.ops.empty() && b.ops.back().x < 0)
        b.ops.pop_back();
    b.lastIn[size_t(x)] = int(b.ops.size());
    b.ops.push_back({x, y0, y1, value, m0, s, solid ? 0 : b.patternOf(period, on), prev});
}

Surface::RasterView Surface::viewOf(QImage *img)
{
    RasterView v;
    v.bits = reinterpret_cast<QRgb *>(img->bits());
    v.stride = img->bytesPerLine() / 4;
    v.w = img->width();
    v.h = img->height();
    v.batched = batching(img);
    return v;
}

// Plain copy-pen lines along a pixel row or column, one pixel wide, in the
// same dash patterns as the painter's (dot 1 on 2 off, dash 4 on 2 off...).
bool Surface::fastLine(QPoint a, QPoint b, Color color)
{
    // One-pixel lines in copy mode are plotted here, the dash patterns counted
    // along the longer axis: far cheaper than the painter's dashed stroking
    // when a chart draws thousands of dotted lines.
    if (st_.drawMode != vbCopyPen || st_.drawWidth != 1)
        return false;
    QImage *img = rasterTarget();
    if (!img)
        return false;
    if (st_.drawStyle == vbInvisible)
        return true;
    touched(linePx(viewOf(img), a, b, opaquePixel(color), st_.drawStyle));
    return true;
}

QRect Surface::linePx(const RasterView &v, QPoint a, QPoint b, QRgb value, int style)
{
    if (style == vbInvisible)
        return QRect();
    const px::Dash dash = px::dashOf(style);
    if (v.batched) {
        px::lineRuns(v.w, v.h, a, b, dash, [&](int x, int y0, int y1, int m0, int s) {
            batchSpan(x, y0, y1, value, m0, s, dash.period, dash.on);
        });
    } else {
        px::lineRuns(v.w, v.h, a, b, dash, [&](int x, int y0, int y1, int m0, int s) {
            QRgb *p = v.bits + qsizetype(y0) * v.stride + x;
            for (int y = y0; y <= y1; ++y, p += v.stride)
                if (px::lineOn(dash, y, m0, s))
                    *p = value;
        });
    }
    return spanRect(a, b, 1);
}

// A solid area between a segment and a baseline (vertical sides, outline in
// the fill colour) is one pixel span per column: much cheaper than a general
// polygon when thousands of them are a fraction of a pixel wide.
bool Surface::fastTrapezoid(const QVector<QPoint> &pt)
{
    if (st_.drawMode != vbCopyPen || st_.drawWidth != 1 || st_.fillStyle != vbFSSolid ||
        st_.foreColor != st_.fillColor || (st_.drawStyle != vbSolid && st_.drawStyle != vbInsideSolid))
        return false;
    if (pt.size() < 4 || pt.size() > 5 || (pt.size() == 5 && pt[4] != pt[0]))
        return false;
    // (a, base) (a, t0) (c, t1) (c, base)
    if (pt[0].x() != pt[1].x() || pt[2].x() != pt[3].x() || pt[0].y() != pt[3].y())
        return false;
    QImage *img = rasterTarget();
    if (!img)
        return false;
    touched(trapezoidPx(viewOf(img), pt[0].x(), pt[1].y(), pt[2].x(), pt[2].y(), pt[0].y(),
                        opaquePixel(st_.fillColor)));
    return true;
}

QRect Surface::trapezoidPx(const RasterView &v, int a, int ta, int c, int tc, int base, QRgb value)
{
    int minY = base, maxY = base;
    px::areaColumns(v.w, v.h, a, ta, c, tc, base, [&](int x, int from, int to) {
        if (v.batched && from <= to)
            batchSpan(x, from, to, value);
        else
            for (int y = from; y <= to; ++y)
                v.bits[qsizetype(y) * v.stride + x] = value;
        minY = std::min(minY, from);
        maxY = std::max(maxY, to);
    });
    return QRect(QPoint(std::min(a, c) - 1, minY - 1), QPoint(std::max(a, c) + 1, maxY + 1));
}

// --- plain pieces in pixels ----------------------------------------------------

bool Surface::RasterPieces()
{
    piecesTarget_ = nullptr;
    piecesReported_ = false;
    if (st_.drawMode != vbCopyPen || (st_.drawStyle != vbSolid && st_.drawStyle != vbInsideSolid) || batchDepth_ == 0)
        return false;
    if (!painter())
        return false;
    QImage *img = rasterTarget();
    if (!img || !batching(img))
        return false;
    piecesTarget_ = img;
    piecesView_ = viewOf(img);
    return true;
}

// Thousands of pieces are reported as the whole picture, once, at the first
// of them: a screen layer is restored the same either way, all of what was
// drawn over the retained picture going back to it.
void Surface::pieceTouched(const QRect &r)
{
    if (piecesReported_ || r.isNull())
        return;
    piecesReported_ = true;
    touched(QRect(0, 0, piecesView_.w, piecesView_.h));
}

void Surface::PieceLinePx(QPoint a, QPoint b, Color color, int style)
{
    if (batch_->streaming) {
        // Straight to the columns' runs, without the checks every other
        // drawing needs (thousands of pieces).
        if (style == vbInvisible)
            return;
        const px::Dash dash = px::dashOf(style);
        int pattern = 0;
        if (dash.period > 1) {
            int &known = batch_->stylePattern[size_t(style) & 7];
            if (known < 0)
                known = batch_->patternOf(dash.period, dash.on);
            pattern = known;
        }
        const QRgb value = opaquePixel(color);
        ColumnBatch &cb = *batch_;
        px::lineRuns(piecesView_.w, piecesView_.h, a, b, dash, [&](int x, int y0, int y1, int m0, int s) {
            if (cb.streaming && x >= cb.passed)
                cb.stream(x, y0, y1, value, m0, s, s == 0 ? 0 : pattern);
            else
                batchSpan(x, y0, y1, value, m0, s, dash.period, dash.on);
        });
        if (!piecesReported_)
            pieceTouched(spanRect(a, b, 1));
        return;
    }
    // What fastLine plots for a one-pixel line in that style.
    pieceTouched(linePx(piecesView_, a, b, opaquePixel(color), style));
}

void Surface::PieceAreaPx(int a, int ya, int c, int yc, int base, Color color)
{
    if (batch_->streaming) {
        const QRgb value = opaquePixel(color);
        ColumnBatch &cb = *batch_;
        px::areaColumns(piecesView_.w, piecesView_.h, a, ya, c, yc, base, [&](int x, int from, int to) {
            if (from > to)
                return;
            if (cb.streaming && x >= cb.passed)
                cb.stream(x, from, to, value);
            else
                batchSpan(x, from, to, value);
        });
        if (!piecesReported_)
            pieceTouched(QRect(QPoint(std::min(a, c) - 1, 0), QPoint(std::max(a, c) + 1, 0)));
        return;
    }
    pieceTouched(trapezoidPx(piecesView_, a, ya, c, yc, base, opaquePixel(color)));
}

// --- column batch ------------------------------------------------------------

void Surface::PiecesInColumnOrder()
{
    if (!batch_ || !piecesTarget_)
        return;
    // What was collected before goes first, as it was drawn first.
    flushColumns();
    batch_->streaming = true;
    batch_->passed = INT_MIN;
    batch_->used = 0;
    batch_->lastInWindow.assign(size_t(piecesView_.w), -1);
}

void Surface::PiecesBefore(int column)
{
    if (batch_ && batch_->streaming && column > batch_->passed) {
        batch_->passed = column;
        batch_->passColumns(column);
    }
}

void Surface::BeginColumnBatch()
{
    if (batchDepth_++ == 0)
        ++batchSerial_;
}

void Surface::EndColumnBatch()
{
    if (batchDepth_ > 0 && --batchDepth_ == 0) {
        flushColumns();
        piecesTarget_ = nullptr;
    }
}

bool Surface::batching(QImage *img)
{
    if (batchDepth_ == 0)
        return false;
    if (!batch_)
        batch_ = std::make_unique<ColumnBatch>();
    if (batch_->target != img) {
        flushColumns();
        batch_->target = img;
    }
    return true;
}


} // namespace gdi

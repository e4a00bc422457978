// The surface's raster fast paths: plain one-pixel lines and solid areas under
// a segment written straight into a 32-bit image, and the column batch that
// writes a run of them once per pixel.
#include "platform/gdi/Surface.h"
#include "platform/gdi/ColumnBatch.h"

#include <QImage>
#include <algorithm>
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
    const int adx = std::abs(b.x() - a.x()), ady = std::abs(b.y() - a.y());
    const int n = std::max(adx, ady);
    const int sx = b.x() > a.x() ? 1 : b.x() < a.x() ? -1 : 0;
    const int sy = b.y() > a.y() ? 1 : b.y() < a.y() ? -1 : 0;
    const int w = v.w, h = v.h;
    const qsizetype stride = v.stride;
    QRgb *bits = v.bits;
    // The pattern as the steps that are on within one period.
    unsigned period = 1, on = 1;
    switch (style) {
    case vbDash: period = 6; on = 0b001111; break;
    case vbDot: period = 3; on = 0b001; break;
    case vbDashDot: period = 9; on = 0b001001111; break;
    case vbDashDotDot: period = 12; on = 0b001001001111; break;
    default: break;
    }
    if (adx == 0 || ady == 0) {
        // Along a row or a column only the steps that land inside the image
        // are walked: guide lines run the whole height, often past the edge.
        const bool vertical = adx == 0;
        const int fixed = vertical ? a.x() : a.y(), fixedEnd = vertical ? w : h;
        const int m0 = vertical ? a.y() : a.x(), s = vertical ? sy : sx, limit = vertical ? h : w;
        int kLo = 0, kHi = n;
        if (s > 0) {
            kLo = std::max(kLo, -m0);
            kHi = std::min(kHi, limit - 1 - m0);
        } else if (s < 0) {
            kLo = std::max(kLo, m0 - (limit - 1));
            kHi = std::min(kHi, m0);
        } else if (m0 < 0 || m0 >= limit) {
            kHi = -1;
        }
        if (fixed >= 0 && fixed < fixedEnd && kLo <= kHi && v.batched) {
            if (vertical) {
                const int ya = m0 + kLo * s, yb = m0 + kHi * s;
                batchSpan(fixed, std::min(ya, yb), std::max(ya, yb), value, m0, s, period, on);
            } else {
                for (int k = kLo; k <= kHi; ++k)
                    if ((on >> (unsigned(k) % period)) & 1)
                        batchSpan(m0 + k * s, fixed, fixed, value);
            }
        } else if (fixed >= 0 && fixed < fixedEnd && kLo <= kHi) {
            const qsizetype step = vertical ? s * stride : s;
            const int x0 = vertical ? fixed : m0 + kLo * s, y0 = vertical ? m0 + kLo * s : fixed;
            QRgb *p = bits + qsizetype(y0) * stride + x0;
            unsigned phase = unsigned(kLo) % period;
            for (int k = kLo; k <= kHi; ++k, p += step) {
                if ((on >> phase) & 1)
                    *p = value;
                if (++phase == period)
                    phase = 0;
            }
        }
        return spanRect(a, b, 1);
    }
    int x = a.x(), y = a.y();
    int err = (adx > ady ? adx : -ady) / 2;
    unsigned phase = 0;
    for (int k = 0; k <= n; ++k) {
        if (((on >> phase) & 1) && x >= 0 && y >= 0 && x < w && y < h) {
            if (v.batched)
                batchSpan(x, y, y, value);
            else
                bits[qsizetype(y) * stride + x] = value;
        }
        if (++phase == period)
            phase = 0;
        const int e = err;
        if (e > -adx) {
            err -= ady;
            x += sx;
        }
        if (e < ady) {
            err += adx;
            y += sy;
        }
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
    const double t0 = ta, t1 = tc;
    const int lo = std::min(a, c), hi = std::max(a, c);
    auto topAt = [&](double x) { return c == a ? std::min(t0, t1) : t0 + (t1 - t0) * (x - a) / (c - a); };
    const int w = v.w, h = v.h;
    const qsizetype stride = v.stride;
    QRgb *bits = v.bits;
    int minY = base, maxY = base;
    for (int x = std::max(lo, 0); x <= std::min(hi, w - 1); ++x) {
        // The segment's pixels in this column run from its height at the left
        // edge of the column to the one at the right edge.
        const double yl = topAt(std::max(x - 0.5, double(lo))), yr = topAt(std::min(x + 0.5, double(hi)));
        int y0 = Placement::whole(std::min(yl, yr)), y1 = Placement::whole(std::max(yl, yr));
        if (c == a) {
            y0 = int(std::min(t0, t1));
            y1 = int(std::max(t0, t1));
        }
        const int from = std::max(0, std::min(y0, base)), to = std::min(h - 1, std::max(y1, base));
        if (v.batched && from <= to)
            batchSpan(x, from, to, value);
        else
            for (int y = from; y <= to; ++y)
                bits[qsizetype(y) * stride + x] = value;
        minY = std::min(minY, from);
        maxY = std::max(maxY, to);
    }
    return QRect(QPoint(lo - 1, minY - 1), QPoint(hi + 1, maxY + 1));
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
    // What fastLine plots for a one-pixel line in that style.
    pieceTouched(linePx(piecesView_, a, b, opaquePixel(color), style));
}

void Surface::PieceAreaPx(int a, int ya, int c, int yc, int base, Color color)
{
    pieceTouched(trapezoidPx(piecesView_, a, ya, c, yc, base, opaquePixel(color)));
}

// --- column batch ------------------------------------------------------------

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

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

inline void Surface::batchSpan(int x, int y0, int y1, QRgb value, int m0, int s, unsigned period, unsigned on)
{
    ColumnBatch &b = *batch_;
    const int pattern = period <= 1 || s == 0 ? 0 : b.patternOf(period, on);
    b.ops.add(x, y0, y1, value, m0, s, pattern);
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
    touched(linePx(viewOf(img), a, b, px::opaque(color), st_.drawStyle));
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
                        px::opaque(st_.fillColor)));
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

// Within the picture the painter outlines a box with a one-pixel pen on its
// border pixels and fills what lies inside with the brush: both written
// straight, as a row of speedometer blocks asks for a hundred of them. A box
// over an edge is left to the painter, which strokes the part it keeps
// another way.
bool Surface::fastBox(const QRect &r, Color color)
{
    if (st_.drawMode != vbCopyPen || st_.drawWidth != 1 || (st_.drawStyle != vbSolid && st_.drawStyle != vbInsideSolid) ||
        (st_.fillStyle != vbFSSolid && st_.fillStyle != vbFSTransparent) || r.width() < 2 || r.height() < 2)
        return false;
    QImage *img = rasterTarget();
    if (!img || !img->rect().contains(r))
        return false;
    const RasterView v = viewOf(img);
    const QRgb pen = px::opaque(color), fill = px::opaque(st_.fillColor);
    const bool filled = st_.fillStyle == vbFSSolid;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        QRgb *row = v.bits + qsizetype(y) * v.stride;
        if (y == r.top() || y == r.bottom()) {
            std::fill(row + r.left(), row + r.right() + 1, pen);
            continue;
        }
        row[r.left()] = pen;
        if (filled)
            std::fill(row + r.left() + 1, row + r.right(), fill);
        row[r.right()] = pen;
    }
    return true;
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

// What fastLine plots for a one-pixel line in that style, and fastTrapezoid
// for the area; thousands of pieces report the whole picture, once.
void Surface::PieceLinePx(QPoint a, QPoint b, Color color, int style)
{
    pieceTouched(linePx(piecesView_, a, b, px::opaque(color), style));
}

void Surface::PieceAreaPx(int a, int ya, int c, int yc, int base, Color color)
{
    pieceTouched(trapezoidPx(piecesView_, a, ya, c, yc, base, px::opaque(color)));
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

// The surface's drawing members: pens, brushes and raster modes on the
// painter, lines, boxes, circles, points, polygons, fills and pictures.
#include "platform/gdi/Surface.h"

#include "platform/gdi/ColumnBatch.h"

#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>

namespace gdi {

namespace {

// Rounds to the nearest device pixel instead of truncating, so -0.6 becomes -1. In the default
// floating-point rounding mode ties go to the even number: 2.5 becomes 2 and 3.5 becomes 4.
QPoint px(QPointF p)
{
    return QPoint(int(std::nearbyint(p.x())), int(std::nearbyint(p.y())));
}

} // namespace

// --- drawing -----------------------------------------------------------------

void Surface::applyMode(QPainter &p) const
{
    // The mode is set on every call, so one left on the painter by an earlier drawing does not
    // carry over. Any value not listed paints normally with SourceOver. Mode 6 ignores the source
    // colour and only inverts what is there; drawing the same thing twice in mode 7 brings the old
    // pixels back.
    switch (st_.drawMode) {
    case vbMergePenNot: p.setCompositionMode(QPainter::RasterOp_SourceOrNotDestination); break;
    case 6: p.setCompositionMode(QPainter::RasterOp_NotDestination); break;
    case 7: p.setCompositionMode(QPainter::RasterOp_SourceXorDestination); break;
    case 4: p.setCompositionMode(QPainter::RasterOp_NotSource); break;
    case 9: p.setCompositionMode(QPainter::RasterOp_SourceAndDestination); break;
    case 15: p.setCompositionMode(QPainter::RasterOp_SourceOrDestination); break;
    case 10: p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination); break;
    default: p.setCompositionMode(QPainter::CompositionMode_SourceOver); break;
    }
}

// Keeps the last pen in pen_ with the values it was built from in penKey_. Whatever influences the
// pen must be part of that key, or a stale pen is reused. The raster mode is not part of it, which
// is why both paths call applyMode.
void Surface::preparePen(QPainter &p, Color color) const
{
    const int w = st_.drawWidth;
    // The same pen as the last one is handed over as the same object: the
    // painter then sees at once that nothing changed.
    if (penKey_.valid && penKey_.color == color && penKey_.width == w && penKey_.style == st_.drawStyle) {
        p.setPen(pen_);
        applyMode(p);
        return;
    }
    QPen pen(toQColor(color));
    pen.setWidth(w);
    Qt::PenStyle style = Qt::SolidLine;
    // Invisible is tested before the width, so it holds for thick pens too. Dash patterns apply at
    // width 1 only; a dashed style at width 3 draws solid.
    if (st_.drawStyle == vbInvisible) {
        style = Qt::NoPen;
    } else if (w == 1) {
        switch (st_.drawStyle) {
        case vbDash: style = Qt::DashLine; break;
        case vbDot: style = Qt::DotLine; break;
        case vbDashDot: style = Qt::DashDotLine; break;
        case vbDashDotDot: style = Qt::DashDotDotLine; break;
        default: break;
        }
    }
    pen.setStyle(style);
    // A flat cap does not cover the end point of a line, whereas a round cap reaches past it by
    // half the width.
    pen.setCapStyle(w > 1 ? Qt::RoundCap : Qt::FlatCap);
    pen.setJoinStyle(w > 1 ? Qt::RoundJoin : Qt::MiterJoin);
    pen_ = pen;
    penKey_ = {true, color, w, st_.drawStyle};
    p.setPen(pen_);
    applyMode(p);
}

// A solid value of zero or more overrides the surface's own fill with that plain colour; a
// negative one selects fillColor and fillStyle. The early return without a fill leaves the kept
// brush alone, so it can still be reused by the next filled shape.
void Surface::prepareBrush(QPainter &p, bool fill, Color solid) const
{
    if (!fill) {
        p.setBrush(Qt::NoBrush);
        return;
    }
    // As with the pen: an unchanged brush is the same object.
    const Color color = solid >= 0 ? solid : st_.fillColor;
    const int style = solid >= 0 ? vbFSSolid : st_.fillStyle;
    if (brushKey_.valid && brushKey_.color == color && brushKey_.style == style) {
        p.setBrush(brush_);
        return;
    }
    // The third field is the width in the pen's key; it means nothing for a brush and is not
    // compared above.
    brushKey_ = {true, color, 0, style};
    if (solid >= 0) {
        brush_ = QBrush(toQColor(solid));
        p.setBrush(brush_);
        return;
    }
    Qt::BrushStyle bs = Qt::NoBrush;
    switch (st_.fillStyle) {
    case vbFSSolid: bs = Qt::SolidPattern; break;
    case vbHorizontalLine: bs = Qt::HorPattern; break;
    case vbVerticalLine: bs = Qt::VerPattern; break;
    case vbUpwardDiagonal: bs = Qt::BDiagPattern; break;
    case vbDownwardDiagonal: bs = Qt::FDiagPattern; break;
    case vbCross: bs = Qt::CrossPattern; break;
    case vbDiagonalCross: bs = Qt::DiagCrossPattern; break;
    default: bs = Qt::NoBrush; break;
    }
    brush_ = QBrush(toQColor(st_.fillColor), bs);
    p.setBrush(brush_);
}

// Both corners are inclusive, so equal points with no padding still give a 1 by 1 rectangle. With
// a = (10,4), b = (3,9) and pad 2 the result runs from (1,2) to (12,11), 12 wide and 10 high.
QRect Surface::spanRect(QPoint a, QPoint b, int pad)
{
    return QRect(QPoint(std::min(a.x(), b.x()) - pad, std::min(a.y(), b.y()) - pad),
                 QPoint(std::max(a.x(), b.x()) + pad, std::max(a.y(), b.y()) + pad));
}

// A generous bound for an outline drawn along r: at width 3 it grows by 4 pixels on each side,
// although the stroke itself reaches about half its width outwards.
QRect Surface::penReach(const QRect &r) const
{
    const int by = st_.drawWidth + 1;
    return r.adjusted(-by, -by, by, by);
}

// A call with its points as x, y pairs.
template <class Point>
static SurfaceCall pointsCall(const char *op, const QVector<Point> &points, const SurfaceState &state)
{
    SurfaceCall c;
    c.op = QString::fromLatin1(op);
    for (const Point &pt : points)
        c.args << pt.x() << pt.y();
    c.state = state;
    return c;
}

// Does no recording and does not move the current position; the public callers do both. When
// fastLine returns true the call ends there, with neither flushColumns nor touched run from here.
void Surface::drawLinePx(QPointF a, QPointF b, Color color)
{
    QPainter *p = painter();
    if (!p)
        return;
    const QPoint pa = px(a), pb = px(b);
    if (fastLine(pa, pb, color))
        return;
    flushColumns();
    preparePen(*p, color);
    // Two ends rounded to the same pixel become a dot, since a flat-capped line of no length has
    // nothing to show.
    if (pa == pb)
        p->drawPoint(pa);
    else
        p->drawLine(pa, pb);
    touched(spanRect(pa, pb, st_.drawWidth + 1));
}

void Surface::drawBoxPx(QPointF a, QPointF b, Color color, LineKind kind)
{
    QPainter *p = painter();
    if (!p)
        return;
    const QPoint pa = px(a), pb = px(b);
    // The corners may come in any order, and both belong to the box.
    const QRect r(QPoint(std::min(pa.x(), pb.x()), std::min(pa.y(), pb.y())),
                  QPoint(std::max(pa.x(), pb.x()), std::max(pa.y(), pb.y())));
    flushColumns();
    if (kind == LineKind::BoxFilled) {
        // Called for the raster mode it applies; its pen is replaced at once so that the fill has
        // no outline. Setting pen and brush directly does not upset the caches, because the keys
        // describe pen_ and brush_, not what the painter currently holds.
        preparePen(*p, color);
        p->setPen(Qt::NoPen);
        p->setBrush(toQColor(color));
        p->drawRect(QRect(r.topLeft(), QSize(r.width(), r.height())));
    } else if (!fastBox(r, color)) {
        preparePen(*p, color);
        prepareBrush(*p, st_.fillStyle != vbFSTransparent, -1);
        // A one-pixel outline covers one column and row more than the size passed. For corners
        // (2,2) and (5,4), r is 4 by 3; passing 3 by 2 puts the outline on columns 2 to 5 and rows
        // 2 to 4.
        p->drawRect(QRect(r.left(), r.top(), r.width() - 1, r.height() - 1));
    }
    touched(penReach(r));
}

void Surface::Line(double x1, double y1, double x2, double y2)
{
    rec("Line", {x1, y1, x2, y2});
    drawLinePx(toPixels(x1, y1), toPixels(x2, y2), st_.foreColor);
    // The position moves even when there is no painter, so a following LineTo starts from the
    // right place.
    st_.currentX = x2;
    st_.currentY = y2;
}

void Surface::Line(double x1, double y1, double x2, double y2, Color color, LineKind kind)
{
    rec(kind == LineKind::Line ? "Line" : kind == LineKind::Box ? "LineB" : "LineBF",
        {x1, y1, x2, y2, double(color)});
    if (kind == LineKind::Line)
        drawLinePx(toPixels(x1, y1), toPixels(x2, y2), color);
    else
        drawBoxPx(toPixels(x1, y1), toPixels(x2, y2), color, kind);
    st_.currentX = x2;
    st_.currentY = y2;
}

void Surface::Line(double x1, double y1, double x2, double y2, LineKind kind)
{
    Line(x1, y1, x2, y2, st_.foreColor, kind);
}

void Surface::Lines(const QVector<QLineF> &lines)
{
    // The batch is recorded as one call, even when empty, and with the state from before the
    // position moves. The drawing below goes through drawLinePx, which does not record, so no line
    // is recorded twice.
    if (recording_) {
        SurfaceCall c;
        c.op = QStringLiteral("Lines");
        for (const QLineF &l : lines)
            c.args << l.x1() << l.y1() << l.x2() << l.y2();
        c.state = st_;
        record(std::move(c));
    }
    if (lines.isEmpty())
        return;
    QPainter *p = painter();
    if (p) {
        QVector<QLine> pts;
        pts.reserve(lines.size());
        // Raster surfaces keep their per-pixel fast path line by line.
        bool together = !rasterTarget();
        for (const QLineF &l : lines) {
            pts << QLine(px(toPixels(l.x1(), l.y1())), px(toPixels(l.x2(), l.y2())));
            // A line of no length is a dot, as drawLinePx draws it.
            together = together && pts.back().p1() != pts.back().p2();
        }
        // One dot anywhere in the batch sends all the lines down the one-by-one path.
        if (together) {
            flushColumns();
            preparePen(*p, st_.foreColor);
            p->drawLines(pts.constData(), int(pts.size()));
            QRect r;
            for (const QLine &l : pts)
                r |= spanRect(l.p1(), l.p2(), st_.drawWidth + 1);
            touched(r);
        } else {
            for (const QLineF &l : lines)
                drawLinePx(toPixels(l.x1(), l.y1()), toPixels(l.x2(), l.y2()), st_.foreColor);
        }
    }
    st_.currentX = lines.back().x2();
    st_.currentY = lines.back().y2();
}

// Recorded as a plain Line with its start point filled in, so it does not depend on the current
// position when read back.
void Surface::LineTo(double x2, double y2) { Line(st_.currentX, st_.currentY, x2, y2); }
void Surface::LineTo(double x2, double y2, Color color) { Line(st_.currentX, st_.currentY, x2, y2, color); }

void Surface::Circle(double x, double y, double radius)
{
    Circle(x, y, radius, st_.foreColor);
}

void Surface::Circle(double x, double y, double radius, Color color)
{
    rec("Circle", {x, y, radius, double(color)});
    st_.currentX = x;
    st_.currentY = y;
    QPainter *p = painter();
    if (!p)
        return;
    const QPoint c = px(toPixels(x, y));
    // The radius is scaled by the horizontal unit alone, so the shape stays round even if the
    // vertical unit differs. A negative radius counts as positive.
    const double r = std::abs(radius * unitTwipsX(scaleMode_) / TwipsPerPixelX());
    flushColumns();
    preparePen(*p, color);
    prepareBrush(*p, st_.fillStyle != vbFSTransparent, -1);
    p->drawEllipse(QPointF(c), r, r);
    // Rounded up before padding: a radius of 9.4 at width 1 gives 10 + 1 + 1 = 12, hence a square
    // of 25 pixels around the centre.
    const int ri = int(std::ceil(r)) + st_.drawWidth + 1;
    touched(QRect(c.x() - ri, c.y() - ri, 2 * ri + 1, 2 * ri + 1));
}

void Surface::PSet(double x, double y)
{
    PSet(x, y, st_.foreColor);
}

void Surface::PSet(double x, double y, Color color)
{
    rec("PSet", {x, y, double(color)});
    st_.currentX = x;
    st_.currentY = y;
    QPainter *p = painter();
    if (!p)
        return;
    const QPoint c = px(toPixels(x, y));
    const int w = st_.drawWidth;
    flushColumns();
    // The pen is built here rather than by preparePen, so drawStyle has no effect and a point
    // shows even when the style is invisible. The raster mode therefore has to be applied
    // separately.
    applyMode(*p);
    p->setPen(Qt::NoPen);
    p->setBrush(toQColor(color));
    if (w <= 1) {
        QPen pen(toQColor(color));
        pen.setWidth(1);
        p->setPen(pen);
        p->drawPoint(c);
    } else {
        // With no pen the dot is w pixels across. At width 5 and centre 10 it spans 8 to 12, well
        // inside the 5 to 15 reported as touched.
        p->drawEllipse(QRect(c.x() - w / 2, c.y() - w / 2, w, w));
    }
    touched(QRect(c.x() - w, c.y() - w, 2 * w + 1, 2 * w + 1));
}

// Shared slow path of Polygon and PolygonPx, which both turn away empty lists first. Qt's default
// odd-even rule applies, so areas a self-crossing outline covers twice stay unfilled.
void Surface::paintPolygon(QPainter &p, const QVector<QPoint> &points)
{
    flushColumns();
    preparePen(p, st_.foreColor);
    prepareBrush(p, st_.fillStyle != vbFSTransparent, -1);
    p.drawPolygon(points.constData(), int(points.size()));
    touched(penReach(QPolygon(points).boundingRect()));
}

void Surface::Polygon(const QVector<QPointF> &points)
{
    // Recorded in the caller's units, before conversion to pixels.
    if (recording_)
        record(pointsCall("Polygon", points, st_));
    QVector<QPoint> pts;
    pts.reserve(points.size());
    for (const QPointF &pt : points)
        pts << px(toPixels(pt.x(), pt.y()));
    QPainter *p = painter();
    if (!p || pts.isEmpty())
        return;
    paintPolygon(*p, pts);
}

void Surface::PolygonPx(const QVector<QPoint> &points)
{
    if (recording_)
        record(pointsCall("PolygonPx", points, st_));
    QPainter *p = painter();
    if (!p || points.isEmpty())
        return;
    // The trapezoid path is tried first, and stampPolygon runs only if that declines. Either one
    // returning true means the polygon is done.
    if (fastTrapezoid(points) || stampPolygon(points))
        return;
    paintPolygon(*p, points);
}

void Surface::FillRectPx(const QRect &rect, Color color)
{
    rec("FillRectPx", {double(rect.x()), double(rect.y()), double(rect.width()), double(rect.height()),
                       double(color)});
    // Checked before a painter is requested; a true result ends the call.
    if (fillsWhole(rect, color))
        return;
    QPainter *p = painter();
    if (!p)
        return;
    flushColumns();
    // Fills ignore drawMode. The mode stays set on the painter, which is harmless to later pen
    // drawing because preparePen and PSet apply their own.
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    p->fillRect(rect, toQColor(color));
    touched(rect);
}

void Surface::PaintPicture(const QImage &picture, double x, double y, double w, double h, double srcX,
                           double srcY, double srcW, double srcH)
{
    rec("PaintPicture", {x, y, w, h, srcX, srcY, srcW, srcH, double(picture.width()), double(picture.height())});
    QPainter *p = painter();
    if (!p || picture.isNull())
        return;
    flushColumns();
    const QPointF tl = toPixels(x, y);
    // A negative width or height means the picture's own size in pixels, not a mirrored picture. A
    // negative source size means the rest of the picture: with srcX 30 in a picture 100 wide, 70
    // columns are taken.
    const double wpx = w < 0 ? picture.width() : w * unitTwipsX(scaleMode_) / TwipsPerPixelX();
    const double hpx = h < 0 ? picture.height() : h * unitTwipsY(scaleMode_) / TwipsPerPixelY();
    const double sw = srcW < 0 ? picture.width() - srcX : srcW;
    const double sh = srcH < 0 ? picture.height() - srcY : srcH;
    QRectF target(tl, QSizeF(wpx, hpx));
    target = target.normalized();
    // Save and restore keep the smoothing hint and the composition mode from leaking into later
    // drawing.
    p->save();
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    p->setRenderHint(QPainter::SmoothPixmapTransform, true);
    p->drawImage(target, picture, QRectF(srcX, srcY, sw, sh));
    p->restore();
    // The target may have fractional edges, so it is widened to whole pixels, plus one more on
    // each side.
    touched(target.toAlignedRect().adjusted(-1, -1, 1, 1));
}

void Surface::Cls()
{
    rec("Cls", {});
    // Flushed before clearing, so that batched columns cannot land on the cleared surface
    // afterwards.
    flushColumns();
    clearDevice();
    st_.currentX = scaleLeft_;
    st_.currentY = scaleTop_;
}

} // namespace gdi

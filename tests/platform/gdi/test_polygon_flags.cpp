#include "platform/gdi/PictureBox.h"

#include <QPainter>
#include <algorithm>
#include <gtest/gtest.h>
#include <random>

using namespace gdi;

namespace {

// The picture's pen and brush as the painter takes them: a one-pixel solid
// outline with flat caps and mitred joins, a solid fill or none.
void penAndBrush(QPainter &p, Color fore, Color fill, bool filled)
{
    QPen pen(toQColor(fore));
    pen.setWidth(1);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(filled ? QBrush(toQColor(fill)) : QBrush(Qt::NoBrush));
}

// The polygon as the painter draws it with them.
void paintDirectly(QImage &img, const QVector<QPoint> &pts, Color fore, Color fill, bool filled)
{
    QPainter p(&img);
    penAndBrush(p, fore, fill, filled);
    p.drawPolygon(pts.constData(), int(pts.size()));
}

// A picture box of that size in pixels, cleared, and the white image the
// painter draws into beside it.
void blankPictures(PictureBox &pb, QImage &want, QSize size)
{
    pb.SetSize(size.width(), size.height());
    pb.AutoRedraw(true);
    pb.ScaleMode(vbPixels);
    pb.Cls();
    want = QImage(size, QImage::Format_RGB32);
    want.fill(Qt::white);
}

// The same for a box from a to b (corners included), as Line with B draws it.
void boxDirectly(QImage &img, QPoint a, QPoint b, Color fore, Color fill, bool filled)
{
    QPainter p(&img);
    penAndBrush(p, fore, fill, filled);
    const QRect r(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())), QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
    p.drawRect(QRect(r.left(), r.top(), r.width() - 1, r.height() - 1));
}

} // namespace

// A small polygon drawn again and again at other places paints, each time,
// what the painter paints there: the profile's flag, a concave shape with its
// outline in another colour, an unfilled one and random small ones, at every
// place of a picture, the edges included (where the painter draws it itself).
TEST(PictureBox, RepeatedSmallPolygonsPaintWhatThePainterPaints)
{
    std::mt19937 rnd(7);
    auto any = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rnd); };
    struct Shape
    {
        QVector<QPoint> pts;
        Color fore, fill;
        int fillStyle;
    };
    std::vector<Shape> shapes = {
        {{{0, 26}, {0, 0}, {8, 4}, {0, 8}}, RGB(255, 0, 0), RGB(255, 0, 0), vbFSSolid},
        {{{0, 0}, {12, 3}, {5, 5}, {11, 14}, {-2, 9}}, RGB(0, 0, 0), RGB(30, 160, 40), vbFSSolid},
        {{{0, 0}, {7, 11}, {-6, 9}}, RGB(0, 0, 255), RGB(0, 0, 0), vbFSTransparent},
    };
    for (int i = 0; i < 4; ++i) {
        Shape s{{}, RGB(any(0, 255), any(0, 255), any(0, 255)), RGB(any(0, 255), any(0, 255), any(0, 255)),
                any(0, 1) ? vbFSSolid : vbFSTransparent};
        for (int k = any(3, 7); k > 0; --k)
            s.pts << QPoint(any(-9, 9), any(-9, 9));
        shapes.push_back(s);
    }
    const QSize size(41, 47);
    for (size_t n = 0; n < shapes.size(); ++n) {
        const Shape &s = shapes[n];
        PictureBox pb;
        QImage want;
        blankPictures(pb, want, size);
        int differ = 0;
        for (int y = -12; y < size.height() + 12; y += 3) {
            for (int x = -12; x < size.width() + 12; x += 2) {
                QVector<QPoint> at(s.pts);
                for (QPoint &pt : at)
                    pt += QPoint(x, y);
                pb.DrawWidth(1);
                pb.DrawStyle(vbSolid);
                pb.ForeColor(s.fore);
                pb.FillColor(s.fill);
                pb.FillStyle(s.fillStyle);
                pb.PolygonPx(at);
                paintDirectly(want, at, s.fore, s.fill, s.fillStyle == vbFSSolid);
                // Each place over what the places before painted.
                const QImage got = pb.Image();
                for (int py = 0; py < size.height(); ++py)
                    for (int px = 0; px < size.width(); ++px)
                        differ += got.pixel(px, py) != want.pixel(px, py);
            }
        }
        EXPECT_EQ(differ, 0) << "shape " << n;
    }
}

// Boxes outlined with a one-pixel pen, filled or not, paint what the painter
// paints: of every size from a single pixel up, corners given either way
// round, over the edges and over each other.
TEST(PictureBox, BoxesPaintWhatThePainterPaints)
{
    std::mt19937 rnd(11);
    auto any = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rnd); };
    const QSize size(53, 41);
    PictureBox pb;
    QImage want;
    blankPictures(pb, want, size);
    for (int i = 0; i < 600; ++i) {
        const QPoint a(any(-8, size.width() + 8), any(-8, size.height() + 8));
        const QPoint b = a + QPoint(any(-14, 14), any(-14, 14));
        const Color fore = RGB(any(0, 255), any(0, 255), any(0, 255)), fill = RGB(any(0, 255), any(0, 255), any(0, 255));
        const bool filled = any(0, 2) != 0;
        pb.DrawWidth(1);
        pb.DrawStyle(any(0, 1) ? vbSolid : vbInsideSolid);
        pb.FillColor(fill);
        pb.FillStyle(filled ? vbFSSolid : vbFSTransparent);
        pb.Line(a.x(), a.y(), b.x(), b.y(), fore, LineKind::Box);
        boxDirectly(want, a, b, fore, fill, filled);
    }
    const QImage got = pb.Image();
    int differ = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            differ += got.pixel(x, y) != want.pixel(x, y);
    EXPECT_EQ(differ, 0);
}

// Small polygons are written from stamps of their shapes: the picture must be
// the one the painter draws, polygon by polygon, for any shape (thin,
// crossing itself, with corners on one line), at any place, near the edges,
// filled or outlined only, alike inside and out or not, and for the same
// shape met again elsewhere.
#include "platform/gdi/PictureBox.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <random>

using namespace gdi;

TEST(PolygonStamps, PaintWhatThePainterPaints)
{
    std::mt19937 rnd(7);
    auto any = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rnd); };
    const int W = 300, H = 200;
    for (int round = 0; round < 8; ++round) {
        struct Call
        {
            QVector<QPoint> pts;
            Color pen, fill;
            bool filled;
        };
        std::vector<Call> calls;
        // A few shapes used many times, as a chart's ribbon uses them, and
        // shapes met once; from tiny to larger than a stamp is made for.
        std::vector<QVector<QPoint>> shapes;
        for (int s = 0; s < 40; ++s) {
            const int reach = s < 30 ? any(1, 12) : any(40, 260);
            QVector<QPoint> pts;
            const int n = any(3, s % 5 == 0 ? 9 : 5);
            for (int i = 0; i < n; ++i)
                pts << QPoint(any(-reach, reach), any(-reach, reach));
            if (s % 4 == 1) {   // a ribbon piece: two sides along the depth
                const int dx = any(0, 5), dy = any(-30, 30);
                pts = {QPoint(0, 0), QPoint(43, -25), QPoint(43 + dx, -25 + dy), QPoint(dx, dy)};
            } else if (s % 4 == 2) {   // its front: two upright sides
                const int dx = any(0, 5), dy = any(-30, 30);
                pts = {QPoint(0, 0), QPoint(dx, dy), QPoint(dx, dy + 5), QPoint(0, 5)};
            }
            shapes.push_back(pts);
        }
        for (int i = 0; i < 600; ++i) {
            QVector<QPoint> pts = shapes[size_t(any(0, int(shapes.size()) - 1))];
            const QPoint at(any(-20, W + 20), any(-20, H + 20));
            for (QPoint &p : pts)
                p += at;
            const Color pen = RGB(any(0, 255), any(0, 255), any(0, 255));
            // Every fifth one alike inside and out, as a flag is.
            const Color fill = i % 5 == 0 ? pen : RGB(any(0, 255), any(0, 255), any(0, 255));
            calls.push_back({pts, pen, fill, any(0, 3) != 0});
        }
        PictureBox pb;
        pb.SetSize(W, H);
        pb.AutoRedraw(true);
        pb.ScaleMode(vbPixels);
        pb.DrawStyle(vbSolid);
        pb.DrawWidth(1);
        QImage want(W, H, QImage::Format_RGB32);
        want.fill(Qt::white);
        QPainter p(&want);
        for (const Call &c : calls) {
            pb.ForeColor(c.pen);
            pb.FillColor(c.fill);
            pb.FillStyle(c.filled ? vbFSSolid : vbFSTransparent);
            pb.PolygonPx(c.pts);
            QPen pen(toQColor(c.pen));
            pen.setWidth(1);
            pen.setCapStyle(Qt::FlatCap);
            pen.setJoinStyle(Qt::MiterJoin);
            p.setPen(pen);
            p.setBrush(c.filled ? QBrush(toQColor(c.fill)) : QBrush(Qt::NoBrush));
            p.drawPolygon(c.pts.constData(), int(c.pts.size()));
        }
        p.end();
        const QImage got = pb.Image();
        int differ = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                differ += got.pixel(x, y) != want.pixel(x, y);
        EXPECT_EQ(differ, 0) << "round " << round;
    }
}

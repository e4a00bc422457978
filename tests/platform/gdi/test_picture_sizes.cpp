// The picture box across many sizes in a row (a chart's zoom): pixel memory
// kept from earlier sizes must never show through, nor be shared with a
// picture that is still kept, and the screen must show the retained drawing.
#include "platform/gdi/PictureBox.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace gdi;

namespace {

QImage filled(QSize size, QRgb c)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

} // namespace

TEST(PictureSizes, EachSizeShowsOnlyItsOwnDrawing)
{
    PictureBox pb;
    pb.ScaleMode(vbPixels);
    pb.AutoRedraw(true);
    pb.resize(1, 1);   // no border: the whole widget is the picture
    // Up and down, as a zoom goes: each step cleared and drawn in a colour of
    // its own, so that anything left from an earlier size would show.
    const int widths[] = {80, 160, 240, 400, 240, 80, 400, 30, 800};
    int step = 0;
    for (int w : widths) {
        ++step;
        pb.SetSize(w, 40);
        pb.Cls();
        const QRgb c = qRgb(10 * step, 255 - 20 * step, 3 * step);
        pb.Line(0, 0, w - 1, 39, RGB(qRed(c), qGreen(c), qBlue(c)), LineKind::BoxFilled);
        pb.PSet(w / 2, 20, RGB(1, 2, 3));
        QImage want = filled({w, 40}, c);
        want.setPixel(w / 2, 20, qRgb(1, 2, 3));
        ASSERT_EQ(pb.Image(), want) << "width " << w;
        // What the widget shows is the retained drawing itself.
        pb.AutoRedraw(false);
        EXPECT_EQ(pb.grab().toImage().convertToFormat(QImage::Format_RGB32), want) << "width " << w;
        pb.AutoRedraw(true);
    }
}

TEST(PictureSizes, APictureKeptAcrossResizesKeepsItsPixels)
{
    // A resize keeps what was drawn until the next drawing: the earlier
    // picture must stay whole while the new one is drawn, also when the sizes
    // go back to one that was used before.
    PictureBox pb;
    pb.ScaleMode(vbPixels);
    pb.AutoRedraw(true);
    pb.SetSize(100, 30);
    pb.BackColor(RGB(5, 6, 7));
    pb.Line(0, 0, 49, 29, RGB(200, 0, 0), LineKind::BoxFilled);
    const QImage before = pb.Image();
    pb.SetSize(300, 30);
    pb.SetSize(100, 30);
    pb.SetSize(200, 30);
    pb.PSet(150, 10, RGB(0, 200, 0));
    QImage want = filled({200, 30}, qRgb(5, 6, 7));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 50; ++x)
            want.setPixel(x, y, qRgb(200, 0, 0));
    want.setPixel(150, 10, qRgb(0, 200, 0));
    EXPECT_EQ(pb.Image(), want);
    EXPECT_EQ(before.copy(0, 0, 100, 30), want.copy(0, 0, 100, 30));
    // A copy taken before is the picture of its time, whatever comes after.
    const QImage taken = pb.Image();
    pb.SetSize(60, 30);
    pb.Cls();
    pb.SetSize(200, 30);
    pb.Cls();
    pb.Line(0, 0, 199, 29, RGB(0, 0, 0), LineKind::BoxFilled);
    EXPECT_EQ(taken, want);
}

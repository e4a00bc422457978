// The column batch and the pieces of a profile: whatever way the runs are
// collected and written out, the picture is the one the calls make one by one.
#include "platform/gdi/PictureBox.h"

#include <QImage>
#include <QPoint>
#include <gtest/gtest.h>
#include <algorithm>
#include <random>
#include <vector>

using namespace gdi;

namespace {

int differingPixels(const QImage &a, const QImage &b)
{
    int differ = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differ += a.pixel(x, y) != b.pixel(x, y);
    return differ;
}

} // namespace

// A batch writes each pixel once, with the last colour drawn over it: the
// picture must be the one that the same calls make one by one. Random areas
// under segments, columns, rows and slants in every pen style, crossing each
// other and the edges, with a painter-drawn shape and a text among them.
TEST(PictureBox, ColumnBatchPaintsWhatTheCallsPaintOneByOne)
{
    std::mt19937 rnd(24);
    auto any = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rnd); };
    // From round 12 on, the dotted columns all rise from one row, as a
    // profile's guide lines do: the batch then tells the rows apart by their dots.
    for (int round = 0; round < 24; ++round) {
        const int W = any(20, 140), H = any(20, 150);
        const int anchor = round >= 12 ? any(-5, H + 5) : 0;
        struct Call
        {
            int kind, x1, y1, x2, y2, base, style;
            Color color;
        };
        std::vector<Call> calls;
        for (int i = 0; i < 400; ++i) {
            Call c{any(0, 9), any(-10, W + 10), any(-10, H + 10), 0, 0, any(-5, H + 5), any(vbSolid, vbInsideSolid),
                   RGB(any(0, 255), any(0, 255), any(0, 255))};
            c.x2 = c.kind < 5 ? c.x1 + any(0, 6) : any(-10, W + 10);
            c.y2 = c.kind == 6 ? c.y1 : c.kind == 7 ? any(-10, H + 10) : c.kind == 8 ? c.y1 + any(-3, 3) : any(-10, H + 10);
            if (c.kind == 7)
                c.x2 = c.x1;
            if (c.kind == 7 && round >= 12)
                c.y1 = anchor;
            calls.push_back(c);
        }
        auto draw = [&](PictureBox &pb, bool batched) {
            pb.SetSize(W, H);
            pb.AutoRedraw(true);
            pb.Cls();
            if (batched)
                pb.BeginColumnBatch();
            for (size_t i = 0; i < calls.size(); ++i) {
                const Call &c = calls[i];
                if (i == 150) {
                    // Drawn by the painter: what was collected goes first.
                    pb.DrawStyle(vbSolid);
                    pb.FillStyle(vbFSSolid);
                    pb.ForeColor(RGB(0, 0, 0));
                    pb.FillColor(RGB(0, 128, 0));
                    pb.PolygonPx({QPoint(3, 3), QPoint(W - 3, H / 2), QPoint(W / 3, H - 2)});
                    pb.CurrentX(2);
                    pb.CurrentY(2);
                    pb.Print(QStringLiteral("Salita"));
                }
                if (c.kind < 5) {
                    pb.DrawStyle(vbSolid);
                    pb.FillStyle(vbFSSolid);
                    pb.ForeColor(c.color);
                    pb.FillColor(c.color);
                    pb.PolygonPx({QPoint(c.x1, c.base), QPoint(c.x1, c.y1), QPoint(c.x2, c.y2), QPoint(c.x2, c.base),
                                  QPoint(c.x1, c.base)});
                } else {
                    pb.DrawStyle(c.style);
                    pb.Line(c.x1, c.y1, c.x2, c.y2, c.color);
                }
            }
            if (batched)
                pb.EndColumnBatch();
            return pb.Image();
        };
        PictureBox one, batch;
        one.ScaleMode(vbPixels);
        batch.ScaleMode(vbPixels);
        const QImage want = draw(one, false);
        const QImage got = draw(batch, true);
        ASSERT_EQ(got.size(), want.size());
        EXPECT_EQ(differingPixels(got, want), 0) << "round " << round << " size " << W << "x" << H;
    }
}

// Pieces handed over in column order are worked out column by column as the
// drawing passes them: the picture must be the one the batch makes of the
// same pieces at the end, with areas, lines in every style, dotted columns
// from one row and from others, and pieces that come out of order after all.
TEST(PictureBox, PiecesInColumnOrderPaintWhatTheBatchPaints)
{
    std::mt19937 rnd(7);
    auto any = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rnd); };
    for (int round = 0; round < 16; ++round) {
        const int W = any(20, 160), H = any(20, 120);
        const int base = any(-3, H + 3), guideBase = any(-3, H + 3);
        struct Piece
        {
            bool area;
            int x1, y1, x2, y2, style, before;
            Color color;
        };
        std::vector<Piece> pieces;
        int x = any(-8, 4);
        for (int i = 0; i < 300; ++i) {
            const int x2 = x + any(0, 3);
            Piece p{any(0, 2) != 0, x, any(-10, H + 10), x2, any(-10, H + 10), vbSolid, x,
                    RGB(any(0, 255), any(0, 255), any(0, 255))};
            if (!p.area) {
                switch (any(0, 3)) {
                case 0:   // a guide up from the common row
                    p.x2 = p.x1;
                    p.y2 = guideBase;
                    p.style = any(vbSolid, vbInvisible);
                    break;
                case 1:   // a dotted column from a row of its own
                    p.x2 = p.x1;
                    p.style = any(vbDash, vbDashDotDot);
                    break;
                case 2:   // along a row
                    p.y2 = p.y1;
                    p.style = any(vbSolid, vbDashDotDot);
                    break;
                default: break;
                }
            }
            if (any(0, 40) == 0)   // out of order after all
                p.x1 = p.x2 = std::max(-2, x - any(1, 6));
            pieces.push_back(p);
            x = x2;
        }
        auto draw = [&](PictureBox &pb, bool ordered) {
            pb.SetSize(W, H);
            pb.AutoRedraw(true);
            pb.Cls();
            pb.PSet(3, 3, RGB(10, 20, 30));
            pb.BeginColumnBatch();
            pb.Line(0, H / 2, W, H / 3, RGB(200, 0, 0));   // collected before the pieces
            EXPECT_TRUE(pb.RasterPieces());
            if (ordered)
                pb.PiecesInColumnOrder();
            for (const Piece &p : pieces) {
                if (ordered)
                    pb.PiecesBefore(p.before);
                if (p.area)
                    pb.PieceAreaPx(p.x1, p.y1, p.x2, p.y2, base, p.color);
                else
                    pb.PieceLinePx(QPoint(p.x1, p.y1), QPoint(p.x2, p.y2), p.color, p.style);
            }
            pb.EndColumnBatch();
            return pb.Image();
        };
        PictureBox streamed, batched;
        streamed.ScaleMode(vbPixels);
        batched.ScaleMode(vbPixels);
        const QImage want = draw(batched, false);
        const QImage got = draw(streamed, true);
        ASSERT_EQ(got.size(), want.size());
        EXPECT_EQ(differingPixels(got, want), 0) << "round " << round << " size " << W << "x" << H;
    }
}

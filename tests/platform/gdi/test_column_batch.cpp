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

// The picture draw(box, false) makes on one picture box and the one
// draw(box, true) makes on another, pixel for pixel.
template <typename Draw>
void expectSamePicture(Draw &&draw, int round)
{
    PictureBox plain, other;
    plain.ScaleMode(vbPixels);
    other.ScaleMode(vbPixels);
    const QImage want = draw(plain, false);
    const QImage got = draw(other, true);
    ASSERT_EQ(got.size(), want.size());
    EXPECT_EQ(differingPixels(got, want), 0) << "round " << round << " size " << want.width() << "x" << want.height();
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
        expectSamePicture(draw, round);
    }
}

// A profile drawn in one pass, each column worked out as the samples pass
// it, must be the picture its pieces make one by one: random profiles with
// areas or lines, mark lines, guides in every style, steps within a column
// and across many, heights past the edges and below the baseline, and a
// profile whose samples go back once after all.
TEST(PictureBox, ProfileInOnePassPaintsWhatItsPiecesPaint)
{
    std::mt19937 rnd(7);
    auto any = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rnd); };
    // Round 40: one column with more separate pieces than it keeps spans for.
    // Round 41: a picture wider than the columns the pass keeps count of.
    for (int round = 0; round <= 41; ++round) {
        const int W = round == 41 ? 32800 : any(20, 160), H = round == 40 ? 300 : any(20, 120),
                  n = round == 40 ? 160 : round == 41 ? 100 : any(2, 500);
        std::vector<int> lx(size_t(n) + 1), ly(lx.size()), ax(lx.size()), ay(lx.size());
        std::vector<Color> color(lx.size());
        const Color palette[4] = {RGB(0, 160, 0), RGB(230, 200, 0), RGB(240, 120, 0), RGB(200, 0, 0)};
        int x = round == 41 ? 32740 : any(-8, 4), a = x + any(-1, 1), y = any(0, H);
        for (int i = 1; i <= n; ++i) {
            // Mostly a few samples a column, now and then a long step.
            x += any(0, 9) == 0 ? any(0, 40) : any(0, 1) * any(0, 1);
            a = std::max(a, x + any(-1, 1));
            y = any(0, 12) == 0 ? any(-10, H + 10) : y + any(-3, 3);
            lx[size_t(i)] = x;
            ax[size_t(i)] = a;
            ly[size_t(i)] = y;
            ay[size_t(i)] = y + any(-1, 1);
            color[size_t(i)] = palette[any(0, 3)];
        }
        std::vector<unsigned> segment;
        for (int i = 1; i < n; ++i)
            if (any(0, 12) != 0)   // a zero step has no segment
                segment.push_back(unsigned(i));
        if (round == 40) {
            // Dots of a line, three rows apart, in column 5.
            segment.clear();
            for (int i = 1; i <= n; ++i) {
                lx[size_t(i)] = ax[size_t(i)] = 5;
                ly[size_t(i)] = ay[size_t(i)] = 3 * ((i - 1) / 2);
                if (i % 2 == 1 && i < n)
                    segment.push_back(unsigned(i));
            }
        }
        if (round % 8 == 7 && segment.size() > 4) {
            // Samples that go back once after all.
            const unsigned back = segment[segment.size() / 2];
            for (unsigned i = back + 1; i <= unsigned(n); ++i) {
                lx[i] -= 20;
                ax[i] -= 20;
            }
        }
        Surface::ProfilePieces pp;
        pp.lx = lx.data();
        pp.ly = ly.data();
        pp.ax = ax.data();
        pp.ay = ay.data();
        pp.color = color.data();
        pp.segment = segment.data();
        pp.segments = segment.size();
        pp.areas = round % 5 != 4 && round != 40;
        pp.base = any(-3, H + 3);
        pp.markLine = any(0, 3) != 0;
        pp.markColor = RGB(0, 0, 0);
        pp.guides = any(0, 3) != 0;
        pp.guideStyle = any(vbSolid, vbInvisible);
        pp.guideBase = any(0, 5) == 0 ? any(-3, H + 3) : pp.base;
        pp.guideColor = RGB(90, 90, 255);
        auto draw = [&](PictureBox &pb, bool onePass) {
            pb.SetSize(W, H);
            pb.AutoRedraw(true);
            pb.Cls();
            pb.PSet(3, 3, RGB(10, 20, 30));
            pb.BeginColumnBatch();
            pb.Line(0, H / 2, W, H / 3, RGB(200, 0, 200));   // collected before the profile
            EXPECT_TRUE(pb.RasterPieces());
            if (onePass) {
                pb.PieceProfilePx(pp);
            } else {
                for (const unsigned p : segment) {
                    const unsigned q = p + 1;
                    if (pp.areas) {
                        pb.PieceAreaPx(ax[p], ay[p], ax[q], ay[q], pp.base, color[p]);
                        if (pp.markLine)
                            pb.PieceLinePx(QPoint(lx[p], ly[p]), QPoint(lx[q], ly[q]), pp.markColor);
                    } else {
                        pb.PieceLinePx(QPoint(lx[p], ly[p]), QPoint(lx[q], ly[q]), color[p]);
                    }
                    if (pp.guides) {
                        const unsigned g = pp.areas ? p : q;
                        pb.PieceLinePx(QPoint(lx[g], pp.guideBase), QPoint(lx[g], ly[g]), pp.guideColor,
                                       pp.guideStyle);
                    }
                }
            }
            pb.EndColumnBatch();
            return pb.Image();
        };
        expectSamePicture(draw, round);
    }
}

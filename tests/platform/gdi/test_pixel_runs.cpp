// A line or an area over two neighbouring columns is worked out in one step
// rather than walked: every such segment near and across the edges of a small
// picture, and far-off heights, must give the rows the general way gives.
#include "platform/gdi/PixelRuns.h"

#include <gtest/gtest.h>
#include <array>
#include <climits>
#include <random>

using namespace gdi;

namespace {

constexpr int W = 7, H = 9;

// Rows of the left and the right column, {INT_MAX, INT_MIN} where none.
using TwoColumns = std::array<std::array<int, 2>, 2>;
constexpr TwoColumns none{{{INT_MAX, INT_MIN}, {INT_MAX, INT_MIN}}};

void take(TwoColumns &rows, int first, int x, int y0, int y1)
{
    auto &at = rows[size_t(x - first)];
    at[0] = std::min(at[0], y0);
    at[1] = std::max(at[1], y1);
}

} // namespace

TEST(PixelRuns, TwoColumnLineIsTheWalkedLine)
{
    for (int xa = -2; xa <= W + 1; ++xa)
        for (int step : {-1, 1})
            for (int ya = -12; ya <= H + 11; ++ya)
                for (int yb = -12; yb <= H + 11; ++yb) {
                    const QPoint a(xa, ya), b(xa + step, yb);
                    const int first = std::min(a.x(), b.x());
                    TwoColumns walked = none, direct = none;
                    px::lineRuns(W, H, a, b, px::Dash{},
                                 [&](int x, int y0, int y1, int, int) { take(walked, first, x, y0, y1); });
                    px::twoColumnLine(W, H, a, b, [&](int x, int y0, int y1) { take(direct, first, x, y0, y1); });
                    ASSERT_EQ(direct, walked) << "from " << xa << "," << ya << " to " << xa + step << "," << yb;
                }
}

TEST(PixelRuns, TwoColumnAreaIsTheAreaOfEachColumn)
{
    auto check = [](int h, int a, int ta, int c, int tc, int base) {
        const int first = std::min(a, c);
        TwoColumns each = none, direct = none;
        for (int x = std::max(first, 0); x <= std::min(first + 1, W - 1); ++x) {
            int y0, y1;
            px::areaRowsAt(h, x, a, ta, c, tc, base, y0, y1);
            if (y0 <= y1)
                take(each, first, x, y0, y1);
        }
        px::twoColumnArea(W, h, a, ta, c, tc, base, [&](int x, int y0, int y1) { take(direct, first, x, y0, y1); });
        return direct == each;
    };
    for (int a = -2; a <= W + 1; ++a)
        for (int step : {-1, 1})
            for (int ta = -12; ta <= H + 11; ++ta)
                for (int tc = -12; tc <= H + 11; ++tc)
                    for (int base = -3; base <= H + 3; base += 3)
                        ASSERT_TRUE(check(H, a, ta, a + step, tc, base))
                            << a << "," << ta << " to " << a + step << "," << tc << " base " << base;
    // Heights far past the picture, where halves must still round to even.
    std::mt19937 rnd(3);
    std::uniform_int_distribution<int> far(INT_MIN + 2, INT_MAX - 2), column(-2, W + 1), row(-100, 1100);
    for (int i = 0; i < 200000; ++i) {
        const int a = column(rnd), c = a + (rnd() % 2 ? 1 : -1), ta = far(rnd), tc = far(rnd), base = row(rnd);
        ASSERT_TRUE(check(1000, a, ta, c, tc, base)) << a << "," << ta << " to " << c << "," << tc << " base " << base;
    }
}

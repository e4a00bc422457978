#pragma once
// The pixels the surface's raster paths plot for a one-pixel line and for an
// area under a segment, handed out as runs down a column; for the surface's
// own files only. Every way of writing them (straight into the image, through
// the column batch, in column order) takes them from here, so all of them
// paint the same pixels.
#include "platform/gdi/Surface.h"

#include <QPoint>
#include <algorithm>
#include <cstdlib>

namespace gdi::px {

// A colour as the opaque pixel value of a 32-bit image.
inline QRgb opaque(Color c)
{
    return 0xFF000000u | (uint(RedOf(c)) << 16) | (uint(GreenOf(c)) << 8) | uint(BlueOf(c));
}

// A dash style as the steps that are on within one period (dot 1 on 2 off,
// dash 4 on 2 off...), as the painter dashes a one-pixel line.
struct Dash
{
    unsigned period = 1, on = 1;
};

inline Dash dashOf(int style)
{
    switch (style) {
    case vbDash: return {6, 0b001111};
    case vbDot: return {3, 0b001};
    case vbDashDot: return {9, 0b001001111};
    case vbDashDotDot: return {12, 0b001001001111};
    default: return {};
    }
}

// The rows from ya to yb (either way round) inside an image h rows high:
// false when there are none.
inline __attribute__((always_inline)) bool columnRows(int h, int ya, int yb, int &y0, int &y1)
{
    y0 = std::max(std::min(ya, yb), 0);
    y1 = std::min(std::max(ya, yb), h - 1);
    return y0 <= y1;
}

// A one-pixel line from a to b, clipped to w x h (the style not invisible).
// A line along a column comes as one run, run(x, y0, y1, m0, s): of its
// pixels, those whose step k = (y - m0) * s falls on an on step of the dash.
// Any other line comes pixel by pixel, only the pixels that are on, as
// run(x, y, y, 0, 0).
template <typename Run>
inline void lineRuns(int w, int h, QPoint a, QPoint b, const Dash &dash, Run &&run)
{
    const unsigned period = dash.period, on = dash.on;
    const int adx = std::abs(b.x() - a.x()), ady = std::abs(b.y() - a.y());
    const int n = std::max(adx, ady);
    const int sx = b.x() > a.x() ? 1 : b.x() < a.x() ? -1 : 0;
    const int sy = b.y() > a.y() ? 1 : b.y() < a.y() ? -1 : 0;
    if (adx == 0) {
        // Down a column: its rows inside the image, as one run.
        if (a.x() >= 0 && a.x() < w) {
            int y0, y1;
            if (columnRows(h, a.y(), b.y(), y0, y1))
                run(a.x(), y0, y1, a.y(), sy);
        }
        return;
    }
    if (ady == 0) {
        // Along a row only the steps that land inside the image are walked.
        const int m0 = a.x(), s = sx;
        int kLo = 0, kHi = n;
        if (s > 0) {
            kLo = std::max(kLo, -m0);
            kHi = std::min(kHi, w - 1 - m0);
        } else {
            kLo = std::max(kLo, m0 - (w - 1));
            kHi = std::min(kHi, m0);
        }
        if (a.y() < 0 || a.y() >= h || kLo > kHi)
            return;
        for (int k = kLo; k <= kHi; ++k)
            if ((on >> (unsigned(k) % period)) & 1)
                run(m0 + k * s, a.y(), a.y(), 0, 0);
        return;
    }
    int x = a.x(), y = a.y();
    int err = (adx > ady ? adx : -ady) / 2;
    unsigned phase = 0;
    for (int k = 0; k <= n; ++k) {
        if (((on >> phase) & 1) && x >= 0 && y >= 0 && x < w && y < h)
            run(x, y, y, 0, 0);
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
}

// The rows of each column of a solid one-pixel line from a to b, b one column
// to the left or right of a, clipped to w x h: what lineRuns plots, without
// walking it. The walk takes the first half of its steps (rounded down) in
// a's column and the rest in b's; run(x, y0, y1) for each column with pixels.
template <typename Run>
inline __attribute__((always_inline)) void twoColumnLine(int w, int h, QPoint a, QPoint b, Run &&run)
{
    const int dy = b.y() - a.y(), sy = (dy > 0) - (dy < 0);
    const int mid = a.y() + sy * (std::abs(dy) / 2);
    int y0, y1;
    if (a.x() >= 0 && a.x() < w && columnRows(h, a.y(), mid, y0, y1))
        run(a.x(), y0, y1);
    if (b.x() >= 0 && b.x() < w && columnRows(h, mid + sy, b.y(), y0, y1))
        run(b.x(), y0, y1);
}

// Whether the pixel at row y of a run from lineRuns is on.
inline bool lineOn(const Dash &dash, int y, int m0, int s)
{
    return dash.period <= 1 || s == 0 || ((dash.on >> (unsigned((y - m0) * s) % dash.period)) & 1);
}

// The area between a segment (a, ta)-(a, tc) that lies in one column and the
// row `base`: run(a, from, to), clipped to w x h as areaColumns clips it.
template <typename Run>
inline __attribute__((always_inline)) void areaColumn(int w, int h, int a, int ta, int tc, int base, Run &&run)
{
    if (a >= 0 && a < w)
        run(a, std::max(0, std::min(std::min(ta, tc), base)), std::min(h - 1, std::max(std::max(ta, tc), base)));
}

// The rows from..to of column x of the area between the segment (a, ta)-(c, tc),
// a != c, and the row `base`, clipped to h rows (none where from > to), for
// x within the segment: the segment's pixels in a column run from its height
// at the left edge of the column to the one at the right edge.
inline void areaRowsAt(int h, int x, int a, int ta, int c, int tc, int base, int &from, int &to)
{
    const double t0 = ta, t1 = tc;
    const int lo = std::min(a, c), hi = std::max(a, c);
    // Most segments cross into the next column only: dividing by one or
    // minus one is exact, and far slower than what gives the same value.
    const int d = c - a;
    auto topAt = [&](double v) {
        const double m = (t1 - t0) * (v - a);
        return t0 + (d == 1 ? m : d == -1 ? -m : m / d);
    };
    const double yl = topAt(std::max(x - 0.5, double(lo))), yr = topAt(std::min(x + 0.5, double(hi)));
    const int y0 = Surface::Placement::whole(std::min(yl, yr));
    const int y1 = Surface::Placement::whole(std::max(yl, yr));
    from = std::max(0, std::min(y0, base));
    to = std::min(h - 1, std::max(y1, base));
}

// areaRowsAt for both columns of a segment whose ends a and c are neighbouring
// columns, in whole numbers: the segment's height at the edge the two
// columns share is the mean of its ends, rounded half to even as there.
template <typename Run>
inline __attribute__((always_inline)) void twoColumnArea(int w, int h, int a, int ta, int c, int tc, int base,
                                                        Run &&run)
{
    // The sum is taken wide; the mean, between the two ends, fits an int.
    const long long sum = (long long)ta + tc, down = sum >> 1;
    const int mid = int(down + (sum & down & 1));   // up where .5 falls on an odd number
    auto column = [&](int x, int t) {
        const int lo = std::min(std::min(t, mid), base), hi = std::max(std::max(t, mid), base);
        int from, to;
        if (x >= 0 && x < w && columnRows(h, lo, hi, from, to))
            run(x, from, to);
    };
    column(a, ta);
    column(c, tc);
}

// The solid area between the segment (a, ta)-(c, tc) and the row `base`
// (vertical sides), clipped to w x h: run(x, from, to) for every column of
// it inside the image, rows from..to (none where from > to).
template <typename Run>
inline void areaColumns(int w, int h, int a, int ta, int c, int tc, int base, Run &&run)
{
    if (c == a) {
        areaColumn(w, h, a, ta, tc, base, run);
        return;
    }
    for (int x = std::max(std::min(a, c), 0); x <= std::min(std::max(a, c), w - 1); ++x) {
        int from, to;
        areaRowsAt(h, x, a, ta, c, tc, base, from, to);
        run(x, from, to);
    }
}

} // namespace gdi::px

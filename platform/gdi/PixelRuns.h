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
        if (fixed < 0 || fixed >= fixedEnd || kLo > kHi)
            return;
        if (vertical) {
            const int ya = m0 + kLo * s, yb = m0 + kHi * s;
            run(fixed, std::min(ya, yb), std::max(ya, yb), m0, s);
        } else {
            for (int k = kLo; k <= kHi; ++k)
                if ((on >> (unsigned(k) % period)) & 1)
                    run(m0 + k * s, fixed, fixed, 0, 0);
        }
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

// Whether the pixel at row y of a run from lineRuns is on.
inline bool lineOn(const Dash &dash, int y, int m0, int s)
{
    return dash.period <= 1 || s == 0 || ((dash.on >> (unsigned((y - m0) * s) % dash.period)) & 1);
}

// The solid area between the segment (a, ta)-(c, tc) and the row `base`
// (vertical sides), clipped to w x h: run(x, from, to) for every column of
// it inside the image, rows from..to (none where from > to).
template <typename Run>
inline void areaColumns(int w, int h, int a, int ta, int c, int tc, int base, Run &&run)
{
    const double t0 = ta, t1 = tc;
    const int lo = std::min(a, c), hi = std::max(a, c);
    auto topAt = [&](double x) { return c == a ? std::min(t0, t1) : t0 + (t1 - t0) * (x - a) / (c - a); };
    for (int x = std::max(lo, 0); x <= std::min(hi, w - 1); ++x) {
        // The segment's pixels in this column run from its height at the left
        // edge of the column to the one at the right edge.
        int y0, y1;
        if (c == a) {
            y0 = int(std::min(t0, t1));
            y1 = int(std::max(t0, t1));
        } else {
            const double yl = topAt(std::max(x - 0.5, double(lo))), yr = topAt(std::min(x + 0.5, double(hi)));
            y0 = Surface::Placement::whole(std::min(yl, yr));
            y1 = Surface::Placement::whole(std::max(yl, yr));
        }
        run(x, std::max(0, std::min(y0, base)), std::min(h - 1, std::max(y1, base)));
    }
}

} // namespace gdi::px

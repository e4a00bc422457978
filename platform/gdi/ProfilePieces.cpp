// A whole profile drawn into the column batch in one pass. Its samples go
// from left to right, so each column is worked out as soon as the samples
// pass it, from its runs chained from the latest back: nothing is sorted or
// copied, and a run hidden under a later one of its column is dropped as the
// later one comes.
#include "platform/gdi/Surface.h"
#include "platform/gdi/ColumnBatch.h"
#include "platform/gdi/PixelRuns.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace gdi {

void Surface::PieceProfilePx(const ProfilePieces &pp)
{
    if (!piecesTarget_ || !batch_ || pp.segments == 0)
        return;
    ColumnBatch &b = *batch_;
    // What was collected before goes first, as it was drawn first.
    flushColumns();
    const int w = piecesView_.w, h = piecesView_.h;
    ColumnBatch::Runs &runs = b.profile;
    runs.latest.assign(size_t(w), -1);
    b.dottedIn.assign(size_t(w), 0);
    if (runs.at.size() < 4096)
        runs.at.resize(4096);
    const px::Dash solid{}, dash = px::dashOf(pp.guideStyle);
    const int dotted = dash.period > 1 ? b.patternOf(dash.period, dash.on) : 0;
    // The guides are the batch's only dotted runs, all from the same row.
    if (pp.guides && dotted) {
        b.dotPattern = dotted;
        b.dotAnchor = pp.guideBase;
    }
    const QRgb markValue = px::opaque(pp.markColor), guideValue = px::opaque(pp.guideColor);

    // Kept in locals, so that they stay in registers over the samples.
    ColumnBatch::Op *__restrict at = runs.at.data();
    size_t used = 0, room = runs.at.size();
    int *__restrict latest = runs.latest.data();
    char *__restrict dots = b.dottedIn.data();
    int done = 0;      // the columns left of it are worked out
    int reach = -1;    // the rightmost column with runs waiting
    bool behind = false;
    std::vector<ColumnBatch::ColumnRun> &spill = b.spill;

    auto finishBefore = [&](int before) {
        const int end = std::min(before, reach + 1);
        for (int x = done; x < end; ++x) {
            if (latest[x] >= 0) {
                b.finishChain(x, at, latest[x], dots[x]);
                latest[x] = -1;
                dots[x] = 0;
            }
        }
        done = std::max(done, before);
        if (done > reach)
            used = 0;   // every run written: the room is free again
    };
    auto push = [&](int x, int y0, int y1, QRgb value, int m0, int s, int pattern) __attribute__((always_inline)) {
        if (Q_UNLIKELY(behind || x < done)) {
            if (!behind) {
                // Out of column order after all: what was worked out is
                // written, and the rest goes to the batch's common list.
                finishBefore(INT_MAX);
                flushColumns();
                behind = true;
            }
            b.ops.add(x, y0, y1, value, m0, s, pattern);
            return;
        }
        if (Q_UNLIKELY(used == room)) {
            runs.at.resize(room * 2);
            at = runs.at.data();
            room = runs.at.size();
        }
        int head = latest[x];
        // A solid run hides the latest runs of its column that lie wholly
        // within it (the next sample's area covers most of what came before).
        if (pattern == 0)
            while (head >= 0 && at[head].y0 >= y0 && at[head].y1 <= y1)
                head = at[head].prev;
        at[used] = {x, y0, y1, value, m0, s, pattern, head};
        latest[x] = int(used++);
        if (pattern)
            dots[x] = 1;
        reach = std::max(reach, x);
    };
    auto pushSpill = [&](QRgb value, int pattern) {
        for (const ColumnBatch::ColumnRun &r : spill)
            push(r.x, r.y0, r.y1, value, r.m0, r.s, r.s == 0 ? 0 : pattern);
        spill.clear();
    };
    // A solid line as one run per column: the pixels a line plots in one
    // column follow each other down (or up) it.
    auto solidLine = [&](QPoint a, QPoint c, QRgb value) __attribute__((always_inline)) {
        if (a.x() == c.x()) {
            int y0, y1;
            if (a.x() >= 0 && a.x() < w && px::columnRows(h, a.y(), c.y(), y0, y1))
                push(a.x(), y0, y1, value, 0, 0, 0);
            return;
        }
        px::lineRuns(w, h, a, c, solid, [&spill](int x, int y, int, int, int) {
            if (!spill.empty() && spill.back().x == x) {
                spill.back().y0 = std::min(spill.back().y0, y);
                spill.back().y1 = std::max(spill.back().y1, y);
            } else {
                spill.push_back({x, y, y, 0, 0});
            }
        });
        pushSpill(value, 0);
    };

    const int *lx = pp.lx, *ly = pp.ly, *ax = pp.ax, *ay = pp.ay;
    const bool guides = pp.guides && pp.guideStyle != vbInvisible;
    const int base = pp.base, guideBase = pp.guideBase;
    for (size_t k = 0; k < pp.segments; ++k) {
        const unsigned p = pp.segment[k], q = p + 1;
        // Nothing from here on reaches left of the sample the segment starts at.
        const int left = pp.areas ? std::min(ax[p], lx[p]) : lx[p];
        if (left > done && !behind)
            finishBefore(left);
        const QRgb value = px::opaque(pp.color[p]);
        if (pp.areas) {
            // Most segments of a long profile lie within one column.
            if (ax[p] == ax[q]) {
                px::areaColumn(w, h, ax[p], ay[p], ay[q], base, [&](int x, int from, int to) __attribute__((always_inline)) {
                    if (from <= to)
                        push(x, from, to, value, 0, 0, 0);
                });
            } else {
                px::areaColumns(w, h, ax[p], ay[p], ax[q], ay[q], base, [&spill](int x, int from, int to) {
                    if (from <= to)
                        spill.push_back({x, from, to, 0, 0});
                });
                pushSpill(value, 0);
            }
            if (pp.markLine)
                solidLine(QPoint(lx[p], ly[p]), QPoint(lx[q], ly[q]), markValue);
        } else {
            solidLine(QPoint(lx[p], ly[p]), QPoint(lx[q], ly[q]), value);
        }
        if (guides) {
            // Up from the baseline row, as the line from there plots it.
            const unsigned g = pp.areas ? p : q;
            int y0, y1;
            if (lx[g] >= 0 && lx[g] < w && px::columnRows(h, guideBase, ly[g], y0, y1)) {
                const int s = ly[g] > guideBase ? 1 : ly[g] < guideBase ? -1 : 0;
                push(lx[g], y0, y1, guideValue, guideBase, s, s == 0 ? 0 : dotted);
            }
        }
    }
    if (!behind)
        finishBefore(INT_MAX);
    // Thousands of pieces are reported as the whole picture, once.
    pieceTouched(QRect(0, 0, w, h));
}

} // namespace gdi

// A whole profile drawn in one pass over the picture's columns. Its samples go
// from left to right, so the segments reaching a column are the ones between
// two marks that only move right; each column is worked out from the last of
// them back, each piece's rows found as the column needs them, and what can
// still show kept as a few spans. A run hidden under later ones costs a
// comparison or two, and nothing is collected or sorted first.
#include "platform/gdi/Surface.h"
#include "platform/gdi/ColumnBatch.h"
#include "platform/gdi/PixelRuns.h"

#include <QImage>
#include <algorithm>
#include <climits>
#include <vector>

namespace gdi {

void Surface::PieceProfilePx(const ProfilePieces &pp)
{
    if (!piecesTarget_ || !batch_ || pp.segments == 0)
        return;
    ColumnBatch &b = *batch_;
    const int *lx = pp.lx, *ly = pp.ly, *ax = pp.ax, *ay = pp.ay;
    const unsigned *segment = pp.segment;
    const size_t count = pp.segments;
    const bool areas = pp.areas, lines = !areas || pp.markLine;
    const bool guides = pp.guides && pp.guideStyle != vbInvisible;

    const int w = piecesView_.w, h = piecesView_.h;
    const px::Dash solid{}, dash = px::dashOf(pp.guideStyle);
    const int dotted = guides && dash.period > 1 ? b.patternOf(dash.period, dash.on) : 0;
    const QRgb markValue = px::opaque(pp.markColor), guideValue = px::opaque(pp.guideColor);
    const int base = pp.base, guideBase = pp.guideBase;

    // For each segment, the columns it reaches (area, line and guide), and
    // what it draws where it lies in one column, worked out once: a column
    // then asks of each segment reaching it little more than whether those
    // columns are its own. Both ends of the columns reached must only move
    // right from one segment to the next.
    std::vector<ColumnBatch::SegmentRows> &rowsOf = b.segmentRows;
    rowsOf.resize(count);
    // Rows and columns are kept in 16 bits: a larger picture is drawn piece by piece.
    bool ordered = w <= 32767 && h <= 32767;
    auto put = [w](qint16 &X, qint16 &Y0, qint16 &Y1, int x, int y0, int y1) __attribute__((always_inline)) {
        X = qint16(x >= 0 && x < w ? x : -1);
        Y0 = qint16(y0);
        Y1 = qint16(y1);
    };
#if defined(__x86_64__)
    static const bool eightAtATime = __builtin_cpu_supports("avx2");
    const ColumnBatch::EightIn eight{lx,    ly,     ax, ay, pp.color, segment,   count,       areas,
                                     lines, guides, w,  h,  base,     guideBase, dotted != 0, markValue};
#endif
    for (size_t j = 0; j < count; ++j) {
#if defined(__x86_64__)
        if (eightAtATime) {
            j = ColumnBatch::rowsEightAtATime(eight, j, rowsOf.data(), ordered);
            if (j == count)
                break;
        }
#endif
        const unsigned p = segment[j], q = p + 1;
        ColumnBatch::SegmentRows &r = rowsOf[j];
        int lo = std::min(lx[p], lx[q]), hi = std::max(lx[p], lx[q]);
        if (areas) {
            lo = std::min(lo, std::min(ax[p], ax[q]));
            hi = std::max(hi, std::max(ax[p], ax[q]));
        }
        r.from = lo;
        r.to = hi;
        if (j > 0)
            ordered &= lo >= rowsOf[j - 1].from && hi >= rowsOf[j - 1].to;
        r.guideX = r.lineX = r.line2X = r.areaX = r.area2X = -1;
        r.lineSpread = r.areaSpread = false;
        if (guides) {
            // Up from the baseline row to the sample the area starts at (the line ends at).
            const unsigned g = areas ? p : q;
            int y0, y1;
            if (px::columnRows(h, guideBase, ly[g], y0, y1)) {
                put(r.guideX, r.guideY0, r.guideY1, lx[g], y0, y1);
                r.guideDot = ly[g] != guideBase && dotted;
            }
        }
        if (lines) {
            r.lineValue = areas ? markValue : px::opaque(pp.color[p]);
            const int dx = lx[q] - lx[p];
            if (dx == 0) {
                int y0, y1;
                if (px::columnRows(h, ly[p], ly[q], y0, y1))
                    put(r.lineX, r.lineY0, r.lineY1, lx[p], y0, y1);
            } else if (dx == 1 || dx == -1) {
                // Over two columns, as most lines between columns are.
                const int first = std::min(lx[p], lx[q]);
                px::twoColumnLine(w, h, QPoint(lx[p], ly[p]), QPoint(lx[q], ly[q]), [&](int x, int y0, int y1) {
                    if (x == first) {
                        put(r.lineX, r.lineY0, r.lineY1, x, y0, y1);
                    } else {
                        put(r.line2X, r.line2Y0, r.line2Y1, x, y0, y1);
                    }
                });
            } else {
                r.lineSpread = true;
            }
        }
        if (areas) {
            r.areaValue = px::opaque(pp.color[p]);
            const int dx = ax[q] - ax[p];
            if (dx == 0) {
                px::areaColumn(w, h, ax[p], ay[p], ay[q], base, [&](int x, int y0, int y1) {
                    if (y0 <= y1) {
                        put(r.areaX, r.areaY0, r.areaY1, x, y0, y1);
                    }
                });
            } else if (dx == 1 || dx == -1) {
                // Over two columns, as most areas between columns are.
                const int first = std::min(ax[p], ax[q]);
                px::twoColumnArea(w, h, ax[p], ay[p], ax[q], ay[q], base, [&](int x, int y0, int y1) {
                    if (x == first) {
                        put(r.areaX, r.areaY0, r.areaY1, x, y0, y1);
                    } else {
                        put(r.area2X, r.area2Y0, r.area2Y1, x, y0, y1);
                    }
                });
            } else {
                r.areaSpread = true;
            }
        }
    }
    if (!ordered) {
        // The pieces one by one, as the calls make them.
        for (size_t j = 0; j < count; ++j) {
            const unsigned p = segment[j], q = p + 1;
            if (areas) {
                PieceAreaPx(ax[p], ay[p], ax[q], ay[q], pp.base, pp.color[p]);
                if (pp.markLine)
                    PieceLinePx(QPoint(lx[p], ly[p]), QPoint(lx[q], ly[q]), pp.markColor);
            } else {
                PieceLinePx(QPoint(lx[p], ly[p]), QPoint(lx[q], ly[q]), pp.color[p]);
            }
            if (pp.guides) {
                const unsigned g = areas ? p : q;
                PieceLinePx(QPoint(lx[g], pp.guideBase), QPoint(lx[g], ly[g]), pp.guideColor, pp.guideStyle);
            }
        }
        return;
    }

    // What was collected before goes first, as it was drawn first.
    flushColumns();
    // The guides are the only dotted runs, all from the same row.
    b.dotPattern = dotted;
    b.dotAnchor = guideBase;

    // A line over more than two columns is walked once, when a column first
    // needs it: its rows in each column of the image it crosses.
    std::vector<int> &lineAt = b.lineAt, &lineRows = b.lineRows;
    lineAt.clear();   // marked for every segment when the first such line is met
    lineRows.clear();
    auto lineInColumn = [&](size_t j, int x, int &y0, int &y1) {
        const unsigned p = segment[j], q = p + 1;
        const int x0 = std::max(std::min(lx[p], lx[q]), 0);
        if (lineAt.empty())
            lineAt.assign(count, -1);
        if (lineAt[j] < 0) {
            const int x1 = std::min(std::max(lx[p], lx[q]), w - 1);
            lineAt[j] = int(lineRows.size());
            lineRows.resize(lineRows.size() + 2 * size_t(std::max(x1 - x0 + 1, 0)));
            int *rows = lineRows.data() + lineAt[j];
            for (int c = x0; c <= x1; ++c) {
                rows[2 * (c - x0)] = INT_MAX;
                rows[2 * (c - x0) + 1] = INT_MIN;
            }
            px::lineRuns(w, h, QPoint(lx[p], ly[p]), QPoint(lx[q], ly[q]), solid, [&](int c, int r0, int r1, int, int) {
                int *at = rows + 2 * (c - x0);
                at[0] = std::min(at[0], r0);
                at[1] = std::max(at[1], r1);
            });
        }
        const int *at = lineRows.data() + lineAt[j] + 2 * (x - x0);
        y0 = at[0];
        y1 = at[1];
        return y0 <= y1;
    };

    // Each run of segment j in column x, the last drawn first: the guide, the
    // line, the area. run(y0, y1, value, dotted) returns false to stop.
    auto runsBack = [&](size_t j, int x, auto &&run) __attribute__((always_inline)) {
        const ColumnBatch::SegmentRows &r = rowsOf[j];
        if (r.guideX == x && !run(r.guideY0, r.guideY1, guideValue, r.guideDot))
            return false;
        if (r.lineX == x) {
            if (!run(r.lineY0, r.lineY1, r.lineValue, false))
                return false;
        } else if (r.line2X == x) {
            if (!run(r.line2Y0, r.line2Y1, r.lineValue, false))
                return false;
        } else if (Q_UNLIKELY(r.lineSpread)) {
            const unsigned p = segment[j], q = p + 1;
            int y0, y1;
            if (x >= std::min(lx[p], lx[q]) && x <= std::max(lx[p], lx[q]) && lineInColumn(j, x, y0, y1) &&
                !run(y0, y1, r.lineValue, false))
                return false;
        }
        if (r.areaX == x) {
            if (!run(r.areaY0, r.areaY1, r.areaValue, false))
                return false;
        } else if (r.area2X == x) {
            if (!run(r.area2Y0, r.area2Y1, r.areaValue, false))
                return false;
        } else if (Q_UNLIKELY(r.areaSpread)) {
            const unsigned p = segment[j], q = p + 1;
            if (x >= std::min(ax[p], ax[q]) && x <= std::max(ax[p], ax[q])) {
                int y0, y1;
                px::areaRowsAt(h, x, ax[p], ay[p], ax[q], ay[q], base, y0, y1);
                if (y0 <= y1 && !run(y0, y1, r.areaValue, false))
                    return false;
            }
        }
        return true;
    };

    QImage *img = b.target;
    std::vector<ColumnBatch::Piece> &pieces = b.pieces;
    size_t lo = 0, hi = 0;   // the segments reaching the column are lo..hi-1
    const int xEnd = std::min(w - 1, rowsOf[count - 1].to);
    for (int x = std::max(0, rowsOf[0].from); x <= xEnd; ++x) {
        while (hi < count && rowsOf[hi].from <= x)
            ++hi;
        while (lo < hi && rowsOf[lo].to < x)
            ++lo;
        if (lo == hi)
            continue;
        // Rows of two kinds only where a dotted guide stands in the column.
        bool dots = false;
        if (dotted)
            for (size_t j = lo; j < hi && !dots; ++j)
                dots = rowsOf[j].guideX == x && rowsOf[j].guideDot;
        const int layers = dots ? 2 : 1;
        const size_t start = pieces.size();
        ColumnCover cover[2];
        bool fits = true;
        auto add = [&](int layer, int y0, int y1, QRgb value) {
            // Out of line: most runs are hidden, and that is all the column asks.
            const bool added = cover[layer].add(y0, y1, [&](int r0, int r1) {
                pieces.push_back({x, r0, r1, value, layers == 1 ? 2 : layer});
            });
            fits = fits && added;
            return added && !(cover[0].whole(h) && (layers == 1 || cover[1].whole(h)));
        };
        // The rows with dots cover all that the others do, and the dots: a
        // solid run hidden in the others is hidden in them too.
        auto take = [&](int y0, int y1, QRgb value, bool isDot) __attribute__((always_inline)) {
            if (!isDot) {
                if (cover[0].hides(y0, y1))
                    return true;
                if (!add(0, y0, y1, value))
                    return false;
            }
            if (layers == 2 && !cover[1].hides(y0, y1) && !add(1, y0, y1, value))
                return false;
            return true;
        };
        for (size_t j = hi; j-- > lo;)
            if (!runsBack(j, x, take))
                break;
        if (fits)
            continue;
        // Too many separate pieces: the column's runs in the order drawn go
        // straight down the image.
        pieces.resize(start);
        std::vector<ColumnBatch::Op> &ops = b.closing;
        ops.clear();
        for (size_t j = lo; j < hi; ++j) {
            const size_t mark = ops.size();
            runsBack(j, x, [&](int y0, int y1, QRgb value, bool isDot) {
                const unsigned g = areas ? segment[j] : segment[j] + 1;
                const int s = isDot ? (ly[g] > guideBase ? 1 : -1) : 0;
                ops.push_back({x, y0, y1, value, guideBase, s, isDot ? dotted : 0, -1});
                return true;
            });
            std::reverse(ops.begin() + std::ptrdiff_t(mark), ops.end());
        }
        b.writeColumn(x, ops.data(), ops.size(), reinterpret_cast<QRgb *>(img->bits()), img->bytesPerLine() / 4, h);
    }
    b.writePieces();
    // Thousands of pieces are reported as the whole picture, once.
    pieceTouched(QRect(0, 0, w, h));
}

} // namespace gdi

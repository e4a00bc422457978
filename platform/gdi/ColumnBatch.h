#pragma once
// What a surface's column batch collects (see Surface::BeginColumnBatch); for
// the surface's own files only.
#include "platform/gdi/Surface.h"

#include <QImage>
#include <algorithm>
#include <vector>

namespace gdi {

struct Surface::ColumnBatch
{
    // The pixels y0..y1 of column x; with a pattern, only those whose step
    // k = (y - m0) * s along their line falls on an "on" step of it.
    struct Op
    {
        int x, y0, y1;
        QRgb value;
        int m0, s;
        int pattern;   // 0: every pixel
        int prev;      // the run before it in its column still drawn, or -1
    };
    // A dash pattern as 64-pixel masks, for each phase at a word's first
    // pixel: `up` for steps growing with y, `down` for steps shrinking.
    struct Pattern
    {
        unsigned period = 1, on = 1;
        quint64 up[16] = {}, down[16] = {};
    };
    // What one column shows of a run, written once the column is resolved:
    // rows from..to, or with a mask, the pixels of its bits in word `from`.
    struct Write
    {
        QRgb value;
        int from, to;
        quint64 mask;
    };
    QImage *target = nullptr;
    std::vector<Write> writes;
    std::vector<Op> ops;
    std::vector<Pattern> patterns = std::vector<Pattern>(1);
    size_t lastPattern = 0;
    std::vector<quint32> start;
    std::vector<Op> sorted;
    std::vector<quint64> cover;
    // Each column's latest run (an index into ops), or -1.
    std::vector<int> lastIn;

    // What a column resolved into shows, for the rows of one kind (layer 1:
    // those where the batch's dotted lines are on; layer 0: the others).
    struct Piece
    {
        int x, y0, y1;
        QRgb value;
        int layer;   // 0, 1, or 2 for both
    };
    int dotPattern = 0, dotAnchor = 0;
    std::vector<Piece> pieces, starting, ending;
    std::vector<quint32> startAt, endAt;
    std::vector<QRgb> row[2];
    std::vector<quint64> shows[2];

    // Column x from its runs in the order drawn: resolved into pieces where
    // it can be (pieces of layer 2 show in both kinds of rows: a column
    // without dots), else written straight down the image.
    void finishColumn(int x, const Op *runs, size_t count);
    bool resolveColumn(int x, const Op *runs, size_t count, int h);
    void writeColumn(int x, const Op *runs, size_t count, QRgb *bits, qsizetype stride, int h);
    // Writes the pieces row by row.
    void writePieces();

    // Pieces in column order (see Surface::PiecesInColumnOrder): the runs of
    // the columns not passed yet, in the order drawn.
    bool streaming = false;
    int passed = 0;
    // The window holds `used` runs; its size is only room for more.
    std::vector<Op> window, closing;
    size_t used = 0;
    void passColumns(int before);
    void put(const Op &op)
    {
        if (used == window.size())
            window.resize(used * 2 + 256);
        window[used++] = op;
    }
    // Each column's latest run in the window (an index into it), or -1.
    std::vector<int> lastInWindow;
    // The dash pattern of each pen style asked for so far, or -1.
    int stylePattern[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    Q_ALWAYS_INLINE void stream(int x, int y0, int y1, QRgb value, int m0 = 0, int s = 0, int pattern = 0)
    {
        if (x < 0 || size_t(x) >= lastInWindow.size()) {
            put({x, y0, y1, value, m0, s, pattern, -1});
            return;
        }
        int prev = lastInWindow[size_t(x)];
        if (pattern == 0) {
            if (used > 0) {
                // Pixels of one colour that touch the last run of the same column join it.
                Op &last = window[used - 1];
                if (last.pattern == 0 && last.x == x && last.value == value && y0 <= last.y1 + 1 && y1 >= last.y0 - 1) {
                    last.y0 = std::min(last.y0, y0);
                    last.y1 = std::max(last.y1, y1);
                    return;
                }
            }
            // The latest runs of the column wholly under this one would not show.
            while (prev >= 0) {
                Op &hidden = window[size_t(prev)];
                if (hidden.y0 < y0 || hidden.y1 > y1)
                    break;
                hidden.x = -1;
                prev = hidden.prev;
            }
            while (used > 0 && window[used - 1].x < 0)
                --used;
        }
        lastInWindow[size_t(x)] = int(used);
        put({x, y0, y1, value, m0, s, pattern, prev});
    }

    int patternOf(unsigned period, unsigned on)
    {
        // A dotted guide line per sample asks for the same one thousands of times.
        if (lastPattern > 0 && lastPattern < patterns.size() && patterns[lastPattern].period == period && patterns[lastPattern].on == on)
            return int(lastPattern);
        for (size_t i = 1; i < patterns.size(); ++i)
            if (patterns[i].period == period && patterns[i].on == on)
                return int(lastPattern = i);
        Pattern p;
        p.period = period;
        p.on = on;
        for (unsigned ph = 0; ph < period; ++ph)
            for (unsigned j = 0; j < 64; ++j) {
                if ((on >> ((ph + j) % period)) & 1)
                    p.up[ph] |= quint64(1) << j;
                if ((on >> ((ph + period * 64 - j) % period)) & 1)
                    p.down[ph] |= quint64(1) << j;
            }
        patterns.push_back(p);
        lastPattern = patterns.size() - 1;
        return int(lastPattern);
    }
};

} // namespace gdi

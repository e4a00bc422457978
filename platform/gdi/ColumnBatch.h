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
    // Runs in the order drawn (the first `used` of `at`; the rest is room),
    // each knowing the one before it in its column still drawn.
    struct Runs
    {
        std::vector<Op> at;
        size_t used = 0;
        std::vector<int> latest;   // each column's latest run, or -1

        void clear()
        {
            used = 0;
            std::fill(latest.begin(), latest.end(), -1);
        }
        Q_ALWAYS_INLINE void add(int x, int y0, int y1, QRgb value, int m0, int s, int pattern)
        {
            if (pattern == 0 && used > 0) {
                // Pixels of one colour that touch the last run of the same column join it.
                Op &last = at[used - 1];
                if (last.pattern == 0 && last.x == x && last.value == value && y0 <= last.y1 + 1 && y1 >= last.y0 - 1) {
                    last.y0 = std::min(last.y0, y0);
                    last.y1 = std::max(last.y1, y1);
                    return;
                }
            }
            int prev = -1;
            if (x >= 0) {
                if (size_t(x) >= latest.size())
                    latest.resize(size_t(x) + 1, -1);
                prev = latest[size_t(x)];
                // A solid run hides the latest runs of its column that lie
                // wholly within it (a profile paints each column over and
                // over): they are dropped now, sparing the write-out.
                if (pattern == 0) {
                    while (prev >= 0) {
                        Op &hidden = at[size_t(prev)];
                        if (hidden.y0 < y0 || hidden.y1 > y1)
                            break;
                        hidden.x = -1;
                        prev = hidden.prev;
                    }
                    while (used > 0 && at[used - 1].x < 0)
                        --used;
                }
                latest[size_t(x)] = int(used);
            }
            if (used == at.size())
                at.resize(used * 2 + 256);
            at[used++] = {x, y0, y1, value, m0, s, pattern, prev};
        }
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
    Runs ops;
    std::vector<Pattern> patterns = std::vector<Pattern>(1);
    size_t lastPattern = 0;
    std::vector<quint32> start;
    std::vector<Op> sorted;
    std::vector<quint64> cover;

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
    // The same for a column whose runs are chained from its latest one back
    // (Op::prev, in `at`); `dotted` when one of them is.
    void finishChain(int x, const Op *at, int latest, bool dotted);
    // Resolves column x from its runs handed to take() from the last drawn
    // back, by back(take); take() returns false when no earlier run can show.
    template <typename Back>
    bool resolveBack(int x, int layers, int h, Back &&back);
    void writeColumn(int x, const Op *runs, size_t count, QRgb *bits, qsizetype stride, int h);
    // Writes the pieces row by row.
    void writePieces();

    std::vector<Op> closing;
    // A whole profile in one pass (Surface::PieceProfilePx): its runs, each
    // column's chained from its latest back, and which columns have dots.
    Runs profile;
    std::vector<char> dottedIn;
    // The runs of a piece over several columns, before they join the others.
    struct ColumnRun
    {
        int x, y0, y1, m0, s;
    };
    std::vector<ColumnRun> spill;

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

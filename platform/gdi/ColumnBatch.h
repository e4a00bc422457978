#pragma once
// What a surface's column batch collects (see Surface::BeginColumnBatch); for
// the surface's own files only.
#include "platform/gdi/Surface.h"

#include <QImage>
#include <algorithm>
#include <vector>

namespace gdi {

// The rows a column's runs cover so far, as a few sorted, separate spans.
struct ColumnCover
{
    static constexpr int capacity = 32;
    int lo[capacity], hi[capacity];
    int n = 0;
    int last = 0;   // the span the latest run went to

    // Whether y0..y1 lies under the span the latest run went to: most runs
    // of a column lie within the one the area under the line grows.
    bool hides(int y0, int y1) const { return last < n && lo[last] <= y0 && hi[last] >= y1; }

    // The parts of y0..y1 not covered yet go to `shown`; the whole of it is
    // covered after. False when the spans would not fit.
    template<typename Shown>
    bool add(int y0, int y1, Shown &&shown)
    {
        if (hides(y0, y1))
            return true;
        int i = 0;
        while (i < n && hi[i] < y0 - 1)
            ++i;
        // Wholly under what is covered already: the usual case, the runs
        // drawn early in a column being hidden by the later ones.
        if (i < n && lo[i] <= y0 && hi[i] >= y1)
            return true;
        int at = y0;
        int j = i;
        for (; j < n && lo[j] <= y1 + 1; ++j) {
            if (lo[j] > at)
                shown(at, std::min(lo[j] - 1, y1));
            at = std::max(at, hi[j] + 1);
        }
        if (at <= y1)
            shown(at, y1);
        // Spans i..j-1 touch y0..y1: they become one.
        const int newLo = i < j ? std::min(lo[i], y0) : y0;
        const int newHi = i < j ? std::max(hi[j - 1], y1) : y1;
        const int removed = j - i;
        // A handful of spans: moved one by one, without a library call.
        if (removed == 0) {
            if (n == capacity)
                return false;
            for (int k = n; k > i; --k) {
                lo[k] = lo[k - 1];
                hi[k] = hi[k - 1];
            }
            ++n;
        } else if (removed > 1) {
            for (int k = j; k < n; ++k) {
                lo[k - removed + 1] = lo[k];
                hi[k - removed + 1] = hi[k];
            }
            n -= removed - 1;
        }
        lo[i] = newLo;
        hi[i] = newHi;
        last = i;
        return true;
    }
    bool whole(int h) const { return n == 1 && lo[0] == 0 && hi[0] == h - 1; }
};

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
    std::vector<Piece> pieces;
    // A piece where its rows start (its column and layer in one word, the
    // layer in the top two bits, and its colour) and where they end.
    struct Start
    {
        quint32 key;
        QRgb value;
    };
    std::vector<Start> starting;
    std::vector<quint32> ending;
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

    std::vector<Op> closing;
    // A profile drawn in one pass (see Surface::PieceProfilePx): for each
    // segment, the columns it reaches and what it draws in the one column its
    // guide, its line or its area lies in (x INT_MIN where it has none there;
    // spread when over several columns), and its lines over more than two
    // columns, walked once.
    struct SegmentRows
    {
        int from, to;
        // Columns inside the picture, -1 for none; rows inside it.
        qint16 guideX, guideY0, guideY1;
        qint16 lineX, lineY0, lineY1;
        qint16 line2X, line2Y0, line2Y1;   // a line over two columns: the second
        qint16 areaX, areaY0, areaY1;
        qint16 area2X, area2Y0, area2Y1;   // an area over two columns: the second
        QRgb lineValue, areaValue;
        bool guideDot, lineSpread, areaSpread;
    };
    std::vector<SegmentRows> segmentRows;
    // What the scalar loop in PieceProfilePx works out for each segment,
    // eight segments at a time, for runs of eight that start at consecutive
    // samples (a profile without zero steps is one such run); for processors
    // with AVX2 only. A segment within one column or across two neighbouring
    // ones has its rows in the column of its first sample and in the other
    // one (x -1 where there is none), as px::columnRows, px::areaColumn,
    // px::twoColumnLine and px::twoColumnArea give them. Answers where the
    // scalar loop is to go on.
    struct EightIn
    {
        const int *lx, *ly, *ax, *ay;
        const Color *color;
        const unsigned *segment;
        size_t count;
        bool areas, lines, guides;
        int w, h, base, guideBase;
        bool dotted;
        QRgb markValue;
    };
    static size_t rowsEightAtATime(const EightIn &in, size_t j, SegmentRows *rows, bool &ordered);
    std::vector<int> lineAt, lineRows;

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

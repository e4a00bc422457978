#pragma once
// What a surface's column batch collects (see Surface::BeginColumnBatch); for
// the surface's own files only.
#include "platform/gdi/Surface.h"

#include <QImage>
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
        int layer;
    };
    int dotPattern = 0, dotAnchor = 0;
    std::vector<Piece> pieces, starting, ending;
    std::vector<quint32> startAt, endAt;
    std::vector<QRgb> row[2];
    std::vector<quint64> shows[2];

    bool resolveColumn(int x, quint32 from, quint32 to, int h, int layers);
    void writeColumn(int x, quint32 from, quint32 to, QRgb *bits, qsizetype stride, int h);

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

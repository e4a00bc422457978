// Writing out what a column batch collected. Each column is resolved from
// its last run back (a pixel shows the last run drawn over it); what shows is
// then written row by row, as whole spans of neighbouring columns, instead of
// down each column of an image far larger than the cache.
#include "platform/gdi/Surface.h"
#include "platform/gdi/ColumnBatch.h"

#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <climits>
#include <vector>

namespace gdi {


namespace {

// The first set bit at or after `from` in `words`, or `end`.
inline int nextSet(const quint64 *words, int from, int end)
{
    int wd = from >> 6;
    quint64 m = words[wd] & (~quint64(0) << (from & 63));
    const int last = (end - 1) >> 6;
    while (!m) {
        if (++wd > last)
            return end;
        m = words[wd];
    }
    return std::min(end, wd * 64 + __builtin_ctzll(m));
}

inline int nextClear(const quint64 *words, int from, int end)
{
    int wd = from >> 6;
    quint64 m = ~words[wd] & (~quint64(0) << (from & 63));
    const int last = (end - 1) >> 6;
    while (!m) {
        if (++wd > last)
            return end;
        m = ~words[wd];
    }
    return std::min(end, wd * 64 + __builtin_ctzll(m));
}

} // namespace

// Writes column x straight down the image: for columns whose runs do not
// resolve into a few pieces (see resolveColumn).
void Surface::ColumnBatch::writeColumn(int x, const Op *runs, size_t count, QRgb *bits, qsizetype stride, int h)
{
    Surface::ColumnBatch &b = *this;
    // Each column from the last run back: a pixel takes the first colour that
    // reaches it, which is the last one drawn over it. What each run shows is
    // found first and written after, in the order drawn: a solid run is then
    // written from its first shown pixel to its last in one plain loop, the
    // pixels between that later runs cover being written again by them (a
    // dotted guide over an area leaves it a comb of pixels otherwise).
    const int words = (h + 63) / 64;
    b.cover.resize(size_t(words));
    // Up to 4,096 rows the words of a column that are wholly covered are kept
    // as the bits of one more word: the many runs hidden under later ones
    // are passed at once.
    const bool summary = words <= 64;
    std::fill(b.cover.begin(), b.cover.end(), 0);
    quint64 full = 0;
    size_t shown = 0;
    auto show = [&b, &shown](const Write &wr) {
        if (shown == b.writes.size())
            b.writes.resize(shown * 2 + 64);
        b.writes[shown++] = wr;
    };
    for (size_t i = count; i-- > 0;) {
        const Op &op = runs[i];
        const int y0 = std::max(op.y0, 0), y1 = std::min(op.y1, h - 1);
        if (y0 > y1)
            continue;
        const int w0 = y0 >> 6, w1 = y1 >> 6;
        quint64 todo = 0;
        if (summary) {
            todo = (~quint64(0) >> (63 - w1)) & (~quint64(0) << w0) & ~full;
            if (!todo)
                continue;
        }
        const Pattern &pat = b.patterns[size_t(op.pattern)];
        int shownFrom = -1, shownTo = -1;
        for (int wd = summary ? __builtin_ctzll(todo) : w0; wd <= w1;) {
            const int lo = wd == w0 ? y0 & 63 : 0, hi = wd == w1 ? y1 & 63 : 63;
            quint64 m = (~quint64(0) >> (63 - hi)) & (~quint64(0) << lo) & ~b.cover[size_t(wd)];
            if (m && op.pattern) {
                const int p = int(pat.period);
                const int rel = op.s > 0 ? (wd * 64 - op.m0) % p : (op.m0 - wd * 64) % p;
                const int ph = rel < 0 ? rel + p : rel;
                m &= op.s > 0 ? pat.up[ph] : pat.down[ph];
            }
            if (m) {
                b.cover[size_t(wd)] |= m;
                if (summary && b.cover[size_t(wd)] == ~quint64(0))
                    full |= quint64(1) << wd;
                if (op.pattern) {
                    show({op.value, wd, 0, m});
                } else {
                    if (shownFrom < 0)
                        shownFrom = wd * 64 + __builtin_ctzll(m);
                    shownTo = wd * 64 + 63 - __builtin_clzll(m);
                }
            }
            if (summary) {
                todo &= todo - 1;
                if (!todo)
                    break;
                wd = __builtin_ctzll(todo);
            } else {
                ++wd;
            }
        }
        if (shownFrom >= 0)
            show({op.value, shownFrom, shownTo, 0});
    }
    QRgb *column = bits + x;
    for (size_t k = shown; k-- > 0;) {
        const Write &wr = b.writes[k];
        if (wr.mask) {
            quint64 m = wr.mask;
            QRgb *row = column + qsizetype(wr.from) * 64 * stride;
            do {
                row[qsizetype(__builtin_ctzll(m)) * stride] = wr.value;
                m &= m - 1;
            } while (m);
        } else {
            QRgb *p = column + qsizetype(wr.from) * stride;
            for (int y = wr.from; y <= wr.to; ++y, p += stride)
                *p = wr.value;
        }
    }
}

// Whether column x (its runs in the order drawn) resolves into pieces of one
// colour for the rows of each kind: those where the batch's dotted lines are
// on (layer 1, the dots counted as solid) and the others (layer 0, the dots
// left out); a column without dots is the same in both (layer 2). Dotted
// lines of another anchor or pattern than the batch's first, or too many
// separate pieces, leave the column to writeColumn.
bool Surface::ColumnBatch::resolveColumn(int x, const Op *runs, size_t count, int h)
{
    const Op *firstDotted = nullptr;
    for (size_t i = 0; i < count && !firstDotted; ++i)
        if (runs[i].pattern)
            firstDotted = &runs[i];
    if (firstDotted && !dotPattern) {
        dotPattern = firstDotted->pattern;
        dotAnchor = firstDotted->m0;
    }
    const int layers = firstDotted ? 2 : 1;
    const size_t start = pieces.size();
    ColumnCover cover[2];
    for (size_t i = count; i-- > 0;) {
        const Op &op = runs[i];
        const int y0 = std::max(op.y0, 0), y1 = std::min(op.y1, h - 1);
        if (y0 > y1)
            continue;
        bool fits = !op.pattern || (op.pattern == dotPattern && op.m0 == dotAnchor);
        for (int layer = op.pattern ? 1 : 0; layer < layers && fits; ++layer)
            fits = cover[layer].add(y0, y1, [&](int lo, int hi) {
                pieces.push_back({x, lo, hi, op.value, layers == 1 ? 2 : layer});
            });
        if (!fits) {
            pieces.resize(start);
            return false;
        }
        if (cover[0].whole(h) && (layers == 1 || cover[1].whole(h)))
            break;
    }
    return true;
}

void Surface::ColumnBatch::finishColumn(int x, const Op *runs, size_t count)
{
    const int h = target->height();
    if (!resolveColumn(x, runs, count, h))
        writeColumn(x, runs, count, reinterpret_cast<QRgb *>(target->bits()), target->bytesPerLine() / 4, h);
}

void Surface::flushColumns() const
{
    // Whatever made the batch write out (a resize among others) may have
    // changed the size: the pixel conversion is made again.
    ++batchSerial_;
    if (!batch_)
        return;
    ColumnBatch &b = *batch_;
    if (b.ops.used > 0) {
        const int w = b.target->width();
        // The runs of each column together, in the order they were drawn.
        b.start.assign(size_t(w) + 1, 0);
        const ColumnBatch::Op *ops = b.ops.at.data(), *end = ops + b.ops.used;
        for (const ColumnBatch::Op *op = ops; op != end; ++op)
            if (op->x >= 0 && op->x < w)
                ++b.start[size_t(op->x) + 1];
        for (int x = 0; x < w; ++x)
            b.start[size_t(x) + 1] += b.start[size_t(x)];
        b.sorted.resize(b.start[size_t(w)]);
        {
            std::vector<quint32> at(b.start.begin(), b.start.end() - 1);
            for (const ColumnBatch::Op *op = ops; op != end; ++op)
                if (op->x >= 0 && op->x < w)
                    b.sorted[at[size_t(op->x)]++] = *op;
        }
        for (int x = 0; x < w; ++x) {
            const quint32 from = b.start[size_t(x)], to = b.start[size_t(x) + 1];
            if (from != to)
                b.finishColumn(x, b.sorted.data() + from, to - from);
        }
        b.ops.clear();
    }
    b.writePieces();
}

void Surface::ColumnBatch::writePieces()
{
    if (pieces.empty()) {
        dotPattern = 0;
        return;
    }
    ColumnBatch &b = *this;
    QImage *img = target;
    const int w = img->width();
    const qsizetype stride = img->bytesPerLine() / 4;
    QRgb *bits = reinterpret_cast<QRgb *>(img->bits());
    const int layers = dotPattern ? 2 : 1;

    // Row by row: each piece starts and ends one column's part of a row kind.
    // Its pieces are sorted by the rows they start on and end after, counted
    // first at two rows on, so that placing them leaves each row's first
    // entry where the row before it ended (rows y0 and y1 + 1 both lie within
    // 0..h).
    const int h = img->height();
    b.startAt.assign(size_t(h) + 3, 0);
    b.endAt.assign(size_t(h) + 3, 0);
    int ylo = INT_MAX, yhi = -1;
    for (const Piece &p : pieces) {
        ylo = std::min(ylo, p.y0);
        yhi = std::max(yhi, p.y1);
        ++b.startAt[size_t(p.y0) + 2];
        ++b.endAt[size_t(p.y1) + 3];
    }
    for (size_t r = 2; r < size_t(h) + 3; ++r) {
        b.startAt[r] += b.startAt[r - 1];
        b.endAt[r] += b.endAt[r - 1];
    }
    b.starting.resize(pieces.size());
    b.ending.resize(pieces.size());
    for (const Piece &p : pieces) {
        const quint32 key = quint32(p.x) | quint32(p.layer) << 30;
        b.starting[b.startAt[size_t(p.y0) + 1]++] = {key, p.value};
        b.ending[b.endAt[size_t(p.y1) + 2]++] = key;
    }
    const int words = (w + 63) / 64;
    for (int layer = 0; layer < layers; ++layer) {
        b.row[layer].resize(size_t(w));
        b.shows[layer].assign(size_t(words), 0);
    }
    const Pattern &dots = b.patterns[size_t(dotPattern)];
    constexpr quint32 column = (quint32(1) << 30) - 1;
    for (int y = ylo; y <= yhi; ++y) {
        const size_t r = size_t(y);
        for (quint32 k = b.endAt[r]; k < b.endAt[r + 1]; ++k) {
            const quint32 key = b.ending[k], x = key & column, layer = key >> 30;
            const quint64 bit = ~(quint64(1) << (x & 63));
            if (layer != 1)
                b.shows[0][x >> 6] &= bit;
            if (layer != 0 && layers == 2)
                b.shows[1][x >> 6] &= bit;
        }
        for (quint32 k = b.startAt[r]; k < b.startAt[r + 1]; ++k) {
            const Start &p = b.starting[k];
            const quint32 x = p.key & column, layer = p.key >> 30;
            const quint64 bit = quint64(1) << (x & 63);
            if (layer != 1) {
                b.shows[0][x >> 6] |= bit;
                b.row[0][x] = p.value;
            }
            if (layer != 0 && layers == 2) {
                b.shows[1][x >> 6] |= bit;
                b.row[1][x] = p.value;
            }
        }
        // A dotted run's step at row y counts from its anchor, up or down.
        const int layer = layers == 2 && ((dots.on >> (unsigned(std::abs(y - dotAnchor)) % dots.period)) & 1) ? 1 : 0;
        const quint64 *shows = b.shows[layer].data();
        const QRgb *src = b.row[layer].data();
        QRgb *line = bits + qsizetype(y) * stride;
        for (int x = nextSet(shows, 0, w); x < w;) {
            const int end = nextClear(shows, x, w);
            std::memcpy(line + x, src + x, sizeof(QRgb) * size_t(end - x));
            x = end < w ? nextSet(shows, end, w) : w;
        }
    }
    pieces.clear();
    dotPattern = 0;
}

} // namespace gdi

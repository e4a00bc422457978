#include "platform/dao/leafpages.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <unordered_set>

namespace dao::detail {

FileBytes::FileBytes(sqlite3 *db)
{
    sqlite3_file *f = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &f) != SQLITE_OK || !f || !f->pMethods)
        return;
    sqlite3_int64 size = 0;
    if (f->pMethods->xFileSize(f, &size) != SQLITE_OK)
        return;
    f_ = f;
    size_ = size;
}

bool FileBytes::read(void *to, int count, long long offset) const
{
    if (!f_)
        return false;
    const int rc = f_->pMethods->xRead(f_, to, count, offset);
    return rc == SQLITE_OK || rc == SQLITE_IOERR_SHORT_READ;
}

namespace {

constexpr long long kMin = std::numeric_limits<long long>::min();
constexpr long long kMax = std::numeric_limits<long long>::max();
// SQLite's own limit on the depth of a b-tree.
constexpr int kMaxDepth = 20;

constexpr int kFree = -2;       // on the list of free pages
constexpr int kCrossed = -3;    // reached from two places: nobody's for sure
constexpr int kNobody = -1;

struct Range
{
    long long lo = kMin, hi = kMax;   // inclusive
    bool holds(long long id) const { return id >= lo && id <= hi; }
};

struct Leaf
{
    unsigned page;
    Range range;
};

unsigned be16(const uchar *p) { return (unsigned(p[0]) << 8) | p[1]; }
unsigned be32(const uchar *p) { return (unsigned(p[0]) << 24) | (unsigned(p[1]) << 16) | (unsigned(p[2]) << 8) | p[3]; }

// A varint of at most nine bytes ending before end; 0 when it does not fit.
int varint(const uchar *p, const uchar *end, unsigned long long &v)
{
    v = 0;
    for (int i = 0; i < 9; ++i) {
        if (p + i >= end)
            return 0;
        if (i == 8) {
            v = (v << 8) | p[i];
            return 9;
        }
        v = (v << 7) | (p[i] & 0x7f);
        if (!(p[i] & 0x80))
            return i + 1;
    }
    return 0;
}

} // namespace

struct LeafPages::Impl
{
    FileBytes file;
    int pageSize = 0;
    int usable = 0;
    unsigned pages = 0;
    unsigned lockPage = 0;   // the page of the lock bytes, never used
    int encoding = SQLITE_UTF8;

    std::vector<Table> tables;
    std::vector<int> owner;                 // per page
    std::vector<std::vector<Leaf>> leaves;  // per table, in the order of its tree
    std::vector<std::vector<unsigned>> strays;   // per table, pages given to it by their rows
    std::vector<std::vector<Range>> holes;  // per table, key ranges behind damage
    std::vector<bool> damaged;
    std::map<unsigned, std::pair<int, Range>> claimed;   // leaf page -> the table that reached it first

    explicit Impl(sqlite3 *db) : file(db) {}

    bool page(unsigned p, QByteArray &buf) const
    {
        buf.resize(pageSize);
        if (p < 1 || p > pages || p == lockPage)
            return false;
        std::memset(buf.data(), 0, pageSize);
        return file.read(buf.data(), pageSize, (long long)(p - 1) * pageSize);
    }

    bool valid(unsigned p) const { return p >= 1 && p <= pages && p != lockPage; }

    void readHeader()
    {
        uchar h[100];
        if (!file.ok() || file.size() < 512 || !file.read(h, sizeof h, 0) || std::memcmp(h, "SQLite format 3", 16) != 0)
            return;
        int size = int(be16(h + 16));
        if (size == 1)
            size = 65536;
        if (size < 512 || size > 65536 || (size & (size - 1)) != 0 || h[20] > size - 480)
            return;
        const long long inFile = (file.size() + size - 1) / size;
        const unsigned counted = be32(h + 28);
        long long n = counted != 0 && be32(h + 24) == be32(h + 92) ? std::min<long long>(counted, inFile) : inFile;
        n = std::min<long long>(n, std::numeric_limits<unsigned>::max() - 1);
        pageSize = size;
        usable = size - h[20];
        pages = unsigned(n);
        lockPage = unsigned(0x40000000LL / size + 1);
        const unsigned enc = be32(h + 56);
        encoding = enc == 2 ? SQLITE_UTF16LE : enc == 3 ? SQLITE_UTF16BE : SQLITE_UTF8;

        owner.assign(pages + 1, kNobody);
        // Free pages keep what they held: rows of theirs were deleted and stay so.
        QByteArray buf;
        unsigned trunk = be32(h + 32);
        for (unsigned steps = 0; valid(trunk) && owner[trunk] != kFree && steps < pages; ++steps) {
            owner[trunk] = kFree;
            if (!page(trunk, buf))
                break;
            const uchar *a = reinterpret_cast<const uchar *>(buf.constData());
            const unsigned count = std::min<unsigned>(be32(a + 4), unsigned(usable / 4 - 2));
            for (unsigned i = 0; i < count; ++i)
                if (const unsigned leaf = be32(a + 8 + 4 * i); valid(leaf))
                    owner[leaf] = kFree;
            trunk = be32(a);
        }
    }

    void hole(int t, Range r)
    {
        if (t < int(tables.size())) {
            holes[t].push_back(r);
            damaged[t] = true;
        }
    }

    // Walks the tree of table t (t == tables.size(): the schema's own) from
    // page p, which holds the row ids in r.
    void walk(int t, unsigned p, Range r, int depth, QByteArray &buf)
    {
        if (!valid(p) || depth > kMaxDepth) {
            hole(t, r);
            return;
        }
        if (owner[p] != kNobody) {
            // Two trees (or two places of one) lead here: the page's rows are
            // given by their shape, like those nothing leads to.
            if (const auto it = claimed.find(p); it != claimed.end() && owner[p] >= 0) {
                hole(it->second.first, it->second.second);
                owner[p] = kCrossed;
            }
            hole(t, r);
            return;
        }
        if (!page(p, buf)) {
            hole(t, r);
            return;
        }
        const uchar *a = reinterpret_cast<const uchar *>(buf.constData());
        const int h = p == 1 ? 100 : 0;
        if (a[h] == 0x0D) {
            owner[p] = t;
            claimed[p] = {t, r};
            if (t < int(tables.size()))
                leaves[t].push_back({p, r});
            return;
        }
        const unsigned n = be16(a + h + 3);
        if (a[h] != 0x05 || h + 12 + 2 * n > unsigned(usable)) {
            hole(t, r);
            return;
        }
        owner[p] = t;
        // Every cell is checked before any child is walked: a page that is
        // partly damaged gives its whole range to the rows' shapes.
        std::vector<std::pair<unsigned, long long>> cells;
        cells.reserve(n);
        const uchar *end = a + usable;
        for (unsigned i = 0; i < n; ++i) {
            const unsigned pc = be16(a + h + 12 + 2 * i);
            unsigned long long key = 0;
            if (pc < h + 12 + 2 * n || pc > unsigned(usable) - 4 || varint(a + pc + 4, end, key) == 0) {
                hole(t, r);
                return;
            }
            cells.emplace_back(be32(a + pc), static_cast<long long>(key));
        }
        const unsigned right = be32(a + h + 8);
        long long lo = r.lo;
        bool past = false;   // the keys left the range: what follows is behind damage
        for (const auto &[child, key] : cells) {
            if (past || key < lo || key > r.hi) {
                past = true;
                hole(t, {lo, r.hi});
                walk(t, child, {lo, r.hi}, depth + 1, buf);
                continue;
            }
            walk(t, child, {lo, key}, depth + 1, buf);
            if (key == kMax)
                past = true;
            else
                lo = key + 1;
        }
        walk(t, right, {lo, r.hi}, depth + 1, buf);
    }

    // The cells of a table leaf page, each with its row id and decoded values
    // when it could be read. False for a page that is not one.
    struct Cell
    {
        long long rowid = 0;
        bool ok = false;
        std::vector<PageValue> values;
    };
    bool cells(unsigned p, std::vector<Cell> &out, QByteArray &buf, QByteArray &payload)
    {
        out.clear();
        if (!page(p, buf))
            return false;
        const uchar *a = reinterpret_cast<const uchar *>(buf.constData());
        const int h = p == 1 ? 100 : 0;
        const unsigned n = be16(a + h + 3);
        const unsigned first = h + 8 + 2 * n;
        if (a[h] != 0x0D || first > unsigned(usable))
            return false;
        const uchar *end = a + usable;
        out.resize(n);
        for (unsigned i = 0; i < n; ++i) {
            Cell &c = out[i];
            const unsigned pc = be16(a + h + 8 + 2 * i);
            if (pc < first || pc > unsigned(usable) - 4)
                continue;
            unsigned long long size = 0, id = 0;
            const int l1 = varint(a + pc, end, size);
            const int l2 = l1 ? varint(a + pc + l1, end, id) : 0;
            if (!l2)
                continue;
            c.rowid = static_cast<long long>(id);
            // No row is larger than the file that holds it.
            if (size > (unsigned long long)pages * unsigned(usable))
                continue;
            const unsigned at = pc + l1 + l2;
            if (!payloadOf(a, at, size, payload))
                continue;
            c.ok = decode(payload, c.values);
        }
        return true;
    }

    // The payload of a cell at `at` of page a, its overflow chain followed.
    bool payloadOf(const uchar *a, unsigned at, unsigned long long size, QByteArray &payload)
    {
        const long long maxLocal = usable - 35;
        const long long minLocal = (usable - 12) * 32 / 255 - 23;
        long long local = (long long)size;
        if (local > maxLocal) {
            local = minLocal + ((long long)size - minLocal) % (usable - 4);
            if (local > maxLocal)
                local = minLocal;
        }
        const bool spills = (long long)size > local;
        if ((long long)at + local + (spills ? 4 : 0) > usable)
            return false;
        payload.resize(0);
        payload.append(reinterpret_cast<const char *>(a + at), int(local));
        if (!spills)
            return true;
        unsigned next = be32(a + at + local);
        long long left = (long long)size - local;
        std::unordered_set<unsigned> seen;
        QByteArray ov;
        while (left > 0) {
            if (!valid(next) || owner[next] >= 0 || owner[next] == kFree || !seen.insert(next).second || !page(next, ov))
                return false;
            const uchar *o = reinterpret_cast<const uchar *>(ov.constData());
            const long long take = std::min<long long>(left, usable - 4);
            payload.append(reinterpret_cast<const char *>(o + 4), int(take));
            left -= take;
            next = be32(o);
        }
        return true;
    }

    // A record's values; false when its header or a value runs past it.
    bool decode(const QByteArray &payload, std::vector<PageValue> &values) const
    {
        values.clear();
        const uchar *r = reinterpret_cast<const uchar *>(payload.constData());
        const uchar *end = r + payload.size();
        unsigned long long headerSize = 0;
        const int l = varint(r, end, headerSize);
        if (!l || headerSize < (unsigned long long)l || headerSize > (unsigned long long)payload.size())
            return false;
        const uchar *types = r + l, *typesEnd = r + headerSize;
        unsigned long long off = headerSize;
        while (types < typesEnd) {
            unsigned long long st = 0;
            const int tl = varint(types, typesEnd, st);
            if (!tl || st == 10 || st == 11)
                return false;
            types += tl;
            static const int kIntSize[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0};
            const unsigned long long len = st >= 12 ? (st - 12) / 2 : (unsigned long long)kIntSize[st];
            if (len > (unsigned long long)payload.size() - off)
                return false;
            const uchar *v = r + off;
            PageValue pv;
            if (st == 0) {
                pv.type = SQLITE_NULL;
            } else if (st <= 6 || st == 8 || st == 9) {
                pv.type = SQLITE_INTEGER;
                if (st >= 8) {
                    pv.i = st == 9;
                } else {
                    long long x = (v[0] & 0x80) ? -1 : 0;
                    for (unsigned k = 0; k < len; ++k)
                        x = static_cast<long long>((static_cast<unsigned long long>(x) << 8) | v[k]);
                    pv.i = x;
                }
            } else if (st == 7) {
                unsigned long long bits = 0;
                for (int k = 0; k < 8; ++k)
                    bits = (bits << 8) | v[k];
                double x;
                std::memcpy(&x, &bits, sizeof x);
                // SQLite reads a stored NaN as Null.
                if (std::isnan(x)) {
                    pv.type = SQLITE_NULL;
                } else {
                    pv.type = SQLITE_FLOAT;
                    pv.d = x;
                }
            } else {
                pv.type = st & 1 ? SQLITE_TEXT : SQLITE_BLOB;
                pv.bytes = QByteArray(reinterpret_cast<const char *>(v), int(len));
            }
            values.push_back(std::move(pv));
            off += len;
        }
        return !values.empty();
    }

    // Whether rows of this shape can be rows of table t.
    bool fits(const Table &t, const std::vector<PageValue> &values) const
    {
        if (values.size() != size_t(t.affinity.size()))
            return false;
        for (size_t i = 0; i < values.size(); ++i)
            if (t.affinity[int(i)] == 'T' && (values[i].type == SQLITE_INTEGER || values[i].type == SQLITE_FLOAT))
                return false;
        return true;
    }

    // The table a leaf that no tree leads to belongs to: the one table its
    // rows fit whose damage left open the range of their row ids.
    int strayOwner(unsigned p, QByteArray &buf, QByteArray &payload)
    {
        std::vector<Cell> found;
        if (!cells(p, found, buf, payload))
            return -1;
        int owner = -1;
        for (size_t t = 0; t < tables.size(); ++t) {
            if (holes[t].empty())
                continue;
            size_t read = 0, inside = 0;
            bool fit = true;
            for (const Cell &c : found) {
                if (!c.ok)
                    continue;
                ++read;
                fit = fit && fits(tables[t], c.values);
                for (const Range &r : holes[t])
                    if (r.holds(c.rowid)) {
                        ++inside;
                        break;
                    }
            }
            if (!fit || read == 0 || inside * 2 <= read)
                continue;
            if (owner >= 0)
                return -1;
            owner = int(t);
        }
        return owner;
    }
};

LeafPages::LeafPages(sqlite3 *db) : d(std::make_unique<Impl>(db))
{
    d->readHeader();
}

LeafPages::~LeafPages() = default;

bool LeafPages::usable() const
{
    return d->pageSize > 0;
}

int LeafPages::textEncoding() const
{
    return d->encoding;
}

void LeafPages::map(const std::vector<Table> &tables)
{
    if (!usable())
        return;
    d->tables = tables;
    const size_t n = tables.size();
    d->leaves.assign(n, {});
    d->strays.assign(n, {});
    d->holes.assign(n, {});
    d->damaged.assign(n, false);
    QByteArray buf, payload;
    d->walk(int(n), 1, {}, 0, buf);
    for (size_t t = 0; t < n; ++t)
        d->walk(int(t), tables[t].root, {}, 0, buf);
    for (auto &list : d->leaves)
        std::erase_if(list, [&](const Leaf &l) { return d->owner[l.page] == kCrossed; });
    for (unsigned p = 2; p <= d->pages; ++p) {
        if (d->owner[p] != kNobody && d->owner[p] != kCrossed)
            continue;
        const int t = d->strayOwner(p, buf, payload);
        if (t >= 0)
            d->strays[t].push_back(p);
    }
}

bool LeafPages::rows(size_t t, const Row &row)
{
    if (!usable() || t >= d->tables.size())
        return false;
    bool clean = !d->damaged[t];
    QByteArray buf, payload;
    std::vector<Impl::Cell> found;
    std::vector<unsigned> misplaced;
    for (const Leaf &l : d->leaves[t]) {
        if (!d->cells(l.page, found, buf, payload)) {
            clean = false;
            continue;
        }
        bool elsewhere = false;
        for (const auto &c : found) {
            clean = clean && c.ok;
            if (c.ok && l.range.holds(c.rowid))
                row(c.rowid, c.values);
            else
                elsewhere = elsewhere || c.ok;
        }
        if (elsewhere)
            misplaced.push_back(l.page);
    }
    // A row id out of its page's range is damage too; the row is kept unless
    // its id belongs to a row where the tree puts it.
    for (const unsigned p : misplaced) {
        d->cells(p, found, buf, payload);
        const Range r = std::find_if(d->leaves[t].begin(), d->leaves[t].end(), [&](const Leaf &l) { return l.page == p; })->range;
        for (const auto &c : found)
            if (c.ok && !r.holds(c.rowid))
                row(c.rowid, c.values);
    }
    for (const unsigned p : d->strays[t]) {
        d->cells(p, found, buf, payload);
        for (const auto &c : found) {
            clean = clean && c.ok;
            if (c.ok)
                row(c.rowid, c.values);
        }
    }
    if (!d->strays[t].empty() || !misplaced.empty())
        clean = false;
    return clean;
}

} // namespace dao::detail

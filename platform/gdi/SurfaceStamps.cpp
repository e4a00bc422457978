// Small outlined polygons written from stamps: the pixels the painter makes
// for a polygon of one shape, kept once, written at each place it is drawn.
// A chart of thousands of efforts draws thousands of small ribbon pieces of
// a few shapes only, and the painter's fixed cost per polygon is most of the
// cost of each.
//
// The painter fills and outlines a polygon of whole-pixel corners the same
// way wherever it stands, away from the picture's edges: a stamp is the
// painter's own drawing of the shape, made on a scratch image, so the pixels
// are the painter's.
#include "platform/gdi/Surface.h"
#include "platform/gdi/PixelRuns.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <array>
#include <unordered_map>
#include <vector>

namespace gdi {

namespace {

constexpr int kMaxCorners = 8;
constexpr int kMaxSide = 240;   // larger polygons are few: the painter draws them
constexpr int kMargin = 4;      // scratch pixels around a shape
// What the stamps may hold (8 bytes a run, joined or not): they start over beyond it.
constexpr size_t kMaxStamps = 4096;
constexpr size_t kMaxRuns = size_t(1) << 20;

} // namespace

struct Surface::PolygonStamps
{
    // A shape: its corners from the first one, and whether it is filled.
    struct Key
    {
        int n = 0;
        bool fill = false;
        std::array<QPoint, kMaxCorners> d{};
        bool operator==(const Key &o) const
        {
            return n == o.n && fill == o.fill && std::equal(d.begin(), d.begin() + n, o.d.begin());
        }
    };
    struct KeyHash
    {
        size_t operator()(const Key &k) const
        {
            size_t h = size_t(k.n) * 2 + size_t(k.fill);
            for (int i = 1; i < k.n; ++i)
                h = h * 1000003u ^ (size_t(uint(k.d[size_t(i)].x())) * 65599u + uint(k.d[size_t(i)].y()));
            return h;
        }
    };
    // A run of pixels of one row, from the first corner; outline or fill.
    struct Run
    {
        qint16 dx, dy, len;
        bool outline;
    };
    struct Stamp
    {
        bool usable = false;
        std::vector<Run> runs;
        // The same pixels as runs of one colour, the touching runs of a row
        // joined: for a polygon whose outline and fill are alike (a flag).
        std::vector<Run> joined;
    };

    std::unordered_map<Key, Stamp, KeyHash> stamps;
    size_t runs = 0;   // in all stamps
    QImage scratch;
    QPainter painter;

    Stamp make(const Key &k, QRect box);
};

void Surface::StampsDeleter::operator()(PolygonStamps *s) const { delete s; }

Surface::PolygonStamps::Stamp Surface::PolygonStamps::make(const Key &k, QRect box)
{
    Stamp st;
    const int side = kMaxSide + 2 * kMargin;
    if (scratch.isNull()) {
        scratch = QImage(side, side, QImage::Format_RGB32);
        painter.begin(&scratch);
        // What the picture's painter is given for a polygon (see preparePen):
        // a solid one-pixel pen with flat caps and mitred joins.
        QPen pen(QColor(255, 0, 0));
        pen.setWidth(1);
        pen.setStyle(Qt::SolidLine);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    if (!painter.isActive())
        return st;
    const QRgb background = 0xFF000000u, outline = 0xFFFF0000u, fill = 0xFF00FF00u;
    const int w = box.width() + 2 * kMargin, h = box.height() + 2 * kMargin;
    for (int y = 0; y < h; ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(scratch.scanLine(y));
        std::fill(row, row + w, background);
    }
    const QPoint o(kMargin - box.left(), kMargin - box.top());
    std::array<QPoint, kMaxCorners> pts;
    for (int i = 0; i < k.n; ++i)
        pts[size_t(i)] = k.d[size_t(i)] + o;
    painter.setBrush(k.fill ? QBrush(QColor(0, 255, 0)) : QBrush(Qt::NoBrush));
    painter.drawPolygon(pts.data(), k.n);
    for (int y = 0; y < h; ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(scratch.constScanLine(y));
        for (int x = 0; x < w;) {
            const QRgb v = row[x];
            int e = x + 1;
            while (e < w && row[e] == v)
                ++e;
            if (v == outline || v == fill)
                st.runs.push_back({qint16(x - o.x()), qint16(y - o.y()), qint16(e - x), v == outline});
            else if (v != background)
                return Stamp();   // not a plain drawing: the painter draws it where it stands
            x = e;
        }
    }
    for (const Run &r : st.runs) {
        if (!st.joined.empty() && st.joined.back().dy == r.dy && st.joined.back().dx + st.joined.back().len == r.dx)
            st.joined.back().len = qint16(st.joined.back().len + r.len);
        else
            st.joined.push_back(r);
    }
    st.usable = true;
    return st;
}

bool Surface::stampPolygon(const QVector<QPoint> &pt)
{
    const int n = int(pt.size());
    if (n < 3 || n > kMaxCorners || st_.drawMode != vbCopyPen || st_.drawWidth != 1 ||
        (st_.drawStyle != vbSolid && st_.drawStyle != vbInsideSolid) ||
        (st_.fillStyle != vbFSSolid && st_.fillStyle != vbFSTransparent))
        return false;
    // The painter is asked first: it settles the picture's size and a clear
    // still to be made.
    QPainter *p = painter();
    if (!p || p->hasClipping() || (p->renderHints() & QPainter::Antialiasing) ||
        p->worldTransform().type() != QTransform::TxNone)
        return false;
    QImage *img = rasterTarget();
    if (!img)
        return false;
    QRect box(pt[0], pt[0]);
    for (const QPoint &c : pt) {
        box.setLeft(std::min(box.left(), c.x()));
        box.setRight(std::max(box.right(), c.x()));
        box.setTop(std::min(box.top(), c.y()));
        box.setBottom(std::max(box.bottom(), c.y()));
    }
    // Only where the painter would not cut the outline at the picture's edge.
    if (box.width() > kMaxSide || box.height() > kMaxSide || !img->rect().adjusted(2, 2, -2, -2).contains(box))
        return false;
    if (!stamps_)
        stamps_.reset(new PolygonStamps);
    PolygonStamps::Key key;
    key.n = n;
    key.fill = st_.fillStyle == vbFSSolid;
    for (int i = 0; i < n; ++i)
        key.d[size_t(i)] = pt[i] - pt[0];
    auto it = stamps_->stamps.find(key);
    if (it == stamps_->stamps.end()) {
        PolygonStamps::Stamp made = stamps_->make(key, box.translated(-pt[0]));
        if (stamps_->stamps.size() >= kMaxStamps || stamps_->runs + made.runs.size() + made.joined.size() > kMaxRuns) {
            stamps_->stamps.clear();
            stamps_->runs = 0;
        }
        stamps_->runs += made.runs.size() + made.joined.size();
        it = stamps_->stamps.emplace(key, std::move(made)).first;
    }
    const PolygonStamps::Stamp &st = it->second;
    if (!st.usable)
        return false;
    flushColumns();
    const QRgb pen = px::opaque(st_.foreColor), brush = px::opaque(st_.fillColor);
    const qsizetype stride = img->bytesPerLine() / 4;
    QRgb *origin = reinterpret_cast<QRgb *>(img->bits()) + qsizetype(pt[0].y()) * stride + pt[0].x();
    if (pen == brush) {
        for (const PolygonStamps::Run &r : st.joined)
            std::fill_n(origin + qsizetype(r.dy) * stride + r.dx, r.len, pen);
    } else {
        for (const PolygonStamps::Run &r : st.runs)
            std::fill_n(origin + qsizetype(r.dy) * stride + r.dx, r.len, r.outline ? pen : brush);
    }
    touched(penReach(box));
    return true;
}

} // namespace gdi

#include "platform/gdi/Surface.h"

#include "platform/gdi/ColumnBatch.h"
#include "platform/vb/vb.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QSet>
#include <QThread>
#include <atomic>
#include <cmath>

namespace gdi {

namespace {

[[noreturn]] void fail(int number, const QString &text)
{
    throw vb::Error(number, text);
}

[[noreturn]] void badValue()
{
    fail(errInvalidPropertyValue, QStringLiteral("Valore di proprietà non valido"));
}

int whole(double v)
{
    return int(std::nearbyint(v));
}

QPoint px(QPointF p)
{
    return QPoint(whole(p.x()), whole(p.y()));
}

const QSet<QString> &knownFamilies()
{
    static QSet<QString> fams;
    static bool done = false;
    if (!done && QGuiApplication::instance()) {
        for (const QString &f : QFontDatabase::families())
            fams.insert(f.toLower());
        done = true;
    }
    return fams;
}

} // namespace

QColor toQColor(Color c)
{
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

Color fromQColor(const QColor &c)
{
    return RGB(c.red(), c.green(), c.blue());
}

// Faces of the original platform and their metric twins on this system.
static const QHash<QString, QString> &twinFaces()
{
    static const QHash<QString, QString> twins = {
        {QStringLiteral("arial"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("helvetica"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("ms sans serif"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("small fonts"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("tahoma"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("verdana"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("times new roman"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("times"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("courier new"), QStringLiteral("Liberation Mono")},
        {QStringLiteral("courier"), QStringLiteral("Liberation Mono")},
    };
    return twins;
}

QString ResolveFace(const QString &name)
{
    const auto &twins = twinFaces();
    const QString key = name.trimmed().toLower();
    const auto &fams = knownFamilies();
    if (fams.contains(key))
        return name.trimmed();
    auto it = twins.find(key);
    if (it != twins.end() && fams.contains(it.value().toLower()))
        return it.value();
    return name.trimmed();
}

// A screen that reports no density counts as one of 96 dpi.
static double twipsPerPixelAt(double dpi)
{
    return dpi > 0 ? 1440.0 / dpi : 15.0;
}

// Every point a picture box draws converts through the screen's density:
// it is read once and read again when the primary screen or its density
// changes, not asked of the screen for each point.
namespace {

struct ScreenDensity
{
    std::atomic<double> x{0}, y{0};
    QPointer<QCoreApplication> watched;
};

ScreenDensity &screenDensity()
{
    static ScreenDensity d;
    return d;
}

void forgetScreenDensity()
{
    screenDensity().x.store(0, std::memory_order_relaxed);
    screenDensity().y.store(0, std::memory_order_relaxed);
}

void watchScreen(QScreen *s)
{
    if (s)
        QObject::connect(s, &QScreen::logicalDotsPerInchChanged, qApp, forgetScreenDensity);
}

// The twips per pixel of the primary screen, along X and along Y.
double screenTwips(bool alongY)
{
    ScreenDensity &d = screenDensity();
    if (const double known = alongY ? d.y.load(std::memory_order_relaxed) : d.x.load(std::memory_order_relaxed))
        return known;
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread()) {
        QScreen *s = app ? QGuiApplication::primaryScreen() : nullptr;
        return twipsPerPixelAt(s ? (alongY ? s->logicalDotsPerInchY() : s->logicalDotsPerInchX()) : 0.0);
    }
    if (d.watched != app) {
        d.watched = app;
        forgetScreenDensity();
        // A later application reads its own screens again.
        QObject::connect(app, &QObject::destroyed, forgetScreenDensity);
        QObject::connect(app, &QGuiApplication::primaryScreenChanged, app, [](QScreen *s) {
            forgetScreenDensity();
            watchScreen(s);
        });
        watchScreen(QGuiApplication::primaryScreen());
    }
    double v = alongY ? d.y.load() : d.x.load();
    if (v == 0) {
        QScreen *s = QGuiApplication::primaryScreen();
        v = twipsPerPixelAt(s ? (alongY ? s->logicalDotsPerInchY() : s->logicalDotsPerInchX()) : 0.0);
        (alongY ? d.y : d.x).store(v, std::memory_order_relaxed);
    }
    return v;
}

} // namespace

double ScreenTwipsPerPixelX()
{
    return screenTwips(false);
}

double ScreenTwipsPerPixelY()
{
    return screenTwips(true);
}

// ---------------------------------------------------------------------------

Surface::Surface()
{
    st_.fontName = QStringLiteral("Arial");
    st_.fontSize = 8;
}

Surface::~Surface() = default;

void Surface::rec(const char *op, std::initializer_list<double> args, const QString &text)
{
    if (!recording_)
        return;
    SurfaceCall c;
    c.op = QString::fromLatin1(op);
    c.args = QVector<double>(args);
    c.text = text;
    c.state = st_;
    record(std::move(c));
}

double Surface::TwipsPerPixelX() const { return 1440.0 / dpiX(); }
double Surface::TwipsPerPixelY() const { return 1440.0 / dpiY(); }
double Surface::dpiX() const { return 96.0; }
double Surface::dpiY() const { return 96.0; }

// Twips in one unit of a scale mode along one axis: the user scale and pixels
// depend on the axis, and a character is 120 twips wide and 240 high.
static double unitTwips(int mode, double userUnitTwips, double twipsPerPixel, double characterTwips)
{
    switch (mode) {
    case vbUser: return userUnitTwips;
    case vbPoints: return 20.0;
    case vbPixels: return twipsPerPixel;
    case vbCharacters: return characterTwips;
    case vbInches: return 1440.0;
    case vbMillimeters: return 1440.0 / 25.4;
    case vbCentimeters: return 1440.0 / 2.54;
    default: return 1.0;
    }
}

double Surface::unitTwipsX(int mode) const
{
    return unitTwipsX(mode, TwipsPerPixelX());
}

double Surface::unitTwipsY(int mode) const
{
    return unitTwipsY(mode, TwipsPerPixelY());
}

double Surface::unitTwipsX(int mode, double twipsPerPixel) const
{
    const double user = mode == vbUser ? PixelWidth() * twipsPerPixel / userWidth_ : 0.0;
    return unitTwips(mode, user, twipsPerPixel, 120.0);
}

double Surface::unitTwipsY(int mode, double twipsPerPixel) const
{
    const double user = mode == vbUser ? PixelHeight() * twipsPerPixel / userHeight_ : 0.0;
    return unitTwips(mode, user, twipsPerPixel, 240.0);
}

// Every point drawn passes here: the device's pixel size and the client area
// are asked once, not once per use.
QPointF Surface::pixelsPerUnit() const
{
    PixelsPerUnit &c = pixelsPerUnit_;
    // Within a column batch the surface keeps its size and density: only the
    // scale is compared.
    if (batchDepth_ > 0 && c.valid && c.batch == batchSerial_ && c.mode == scaleMode_ &&
        c.userWidth == userWidth_ && c.userHeight == userHeight_)
        return c.value;
    const double tx = TwipsPerPixelX(), ty = TwipsPerPixelY();
    // The divisions are the dear part: kept for as long as what they are made of.
    const int pw = scaleMode_ == vbUser ? PixelWidth() : 0, ph = scaleMode_ == vbUser ? PixelHeight() : 0;
    if (!(c.valid && c.mode == scaleMode_ && c.tx == tx && c.ty == ty && c.pw == pw && c.ph == ph &&
          c.userWidth == userWidth_ && c.userHeight == userHeight_)) {
        c = {true, scaleMode_, tx, ty, pw, ph, userWidth_, userHeight_,
             QPointF(unitTwipsX(scaleMode_, tx) / tx, unitTwipsY(scaleMode_, ty) / ty), 0};
    }
    c.batch = batchSerial_;
    return c.value;
}

void Surface::Scale(double x1, double y1, double x2, double y2)
{
    rec("Scale", {x1, y1, x2, y2});
    if (x2 == x1 || y2 == y1 || !std::isfinite(x2 - x1) || !std::isfinite(y2 - y1))
        fail(vb::errInvalidProcedureCall, QStringLiteral("Chiamata di routine o argomento non validi"));
    scaleMode_ = vbUser;
    scaleLeft_ = x1;
    scaleTop_ = y1;
    userWidth_ = x2 - x1;
    userHeight_ = y2 - y1;
}

void Surface::Scale()
{
    rec("Scale", {});
    ScaleMode(vbTwips);
}

void Surface::ScaleMode(int mode)
{
    rec("ScaleMode", {double(mode)});
    if (mode < vbUser || mode > vbCentimeters)
        badValue();
    if (mode == vbUser) {
        if (scaleMode_ != vbUser) {
            userWidth_ = ScaleWidth();
            userHeight_ = ScaleHeight();
            if (userWidth_ == 0)
                userWidth_ = 1;
            if (userHeight_ == 0)
                userHeight_ = 1;
        }
        scaleMode_ = vbUser;
        return;
    }
    scaleMode_ = mode;
    scaleLeft_ = 0;
    scaleTop_ = 0;
}

double Surface::ScaleWidth() const
{
    if (scaleMode_ == vbUser)
        return userWidth_;
    return PixelWidth() * TwipsPerPixelX() / unitTwipsX(scaleMode_);
}

double Surface::ScaleHeight() const
{
    if (scaleMode_ == vbUser)
        return userHeight_;
    return PixelHeight() * TwipsPerPixelY() / unitTwipsY(scaleMode_);
}

void Surface::setUserScale(double &member, double v)
{
    if (scaleMode_ != vbUser)
        ScaleMode(vbUser);
    member = v;
}

void Surface::ScaleLeft(double v) { setUserScale(scaleLeft_, v); }
void Surface::ScaleTop(double v) { setUserScale(scaleTop_, v); }

void Surface::ScaleWidth(double v)
{
    if (v == 0)
        badValue();
    setUserScale(userWidth_, v);
}

void Surface::ScaleHeight(double v)
{
    if (v == 0)
        badValue();
    setUserScale(userHeight_, v);
}

double Surface::ScaleX(double value, int fromMode, int toMode) const
{
    return value * unitTwipsX(fromMode) / unitTwipsX(toMode);
}

double Surface::ScaleY(double value, int fromMode, int toMode) const
{
    return value * unitTwipsY(fromMode) / unitTwipsY(toMode);
}

QPointF Surface::toPixels(double x, double y) const
{
    const QPointF u = pixelsPerUnit();
    return QPointF((x - scaleLeft_) * u.x(), (y - scaleTop_) * u.y());
}

QPoint Surface::toPixel(double x, double y) const
{
    return px(toPixels(x, y));
}

Surface::Placement Surface::PixelPlacement() const
{
    const QPointF u = pixelsPerUnit();
    return Placement{scaleLeft_, scaleTop_, u.x(), u.y()};
}

QPointF Surface::fromPixels(double pxX, double pxY) const
{
    const QPointF u = pixelsPerUnit();
    return QPointF(scaleLeft_ + pxX / u.x(), scaleTop_ + pxY / u.y());
}

// --- state -------------------------------------------------------------------

void Surface::CurrentX(double v) { rec("CurrentX", {v}); st_.currentX = v; }
void Surface::CurrentY(double v) { rec("CurrentY", {v}); st_.currentY = v; }
void Surface::ForeColor(Color c) { rec("ForeColor", {double(c)}); st_.foreColor = c; }
void Surface::BackColor(Color c) { rec("BackColor", {double(c)}); st_.backColor = c; }
void Surface::FillColor(Color c) { rec("FillColor", {double(c)}); st_.fillColor = c; }

// A style member takes only values in its range; the call is recorded either way.
void Surface::setInRange(const char *op, int v, int lo, int hi, int &member)
{
    rec(op, {double(v)});
    if (v < lo || v > hi)
        badValue();
    member = v;
}

void Surface::FillStyle(int s) { setInRange("FillStyle", s, vbFSSolid, vbDiagonalCross, st_.fillStyle); }
void Surface::DrawWidth(int w) { setInRange("DrawWidth", w, 1, 32767, st_.drawWidth); }
void Surface::DrawStyle(int s) { setInRange("DrawStyle", s, vbSolid, vbInsideSolid, st_.drawStyle); }
void Surface::DrawMode(int m) { setInRange("DrawMode", m, 1, 16, st_.drawMode); }

void Surface::FontTransparent(bool on) { rec("FontTransparent", {double(on)}); st_.fontTransparent = on; }

// --- font --------------------------------------------------------------------

bool Surface::acceptsFace(const QString &name) const
{
    if (name.trimmed().isEmpty())
        return false;
    const auto &fams = knownFamilies();
    if (fams.isEmpty())
        return true;
    // The faces the program's layouts were made with are always there, in
    // their twin or in the face the font system puts in their place.
    return fams.contains(ResolveFace(name).toLower()) || twinFaces().contains(name.trimmed().toLower());
}

double Surface::realizedSize(double points) const
{
    // Fonts come in whole device pixels; the size read back is the one drawn.
    const double dpi = dpiY();
    double pixels = std::floor(points * dpi / 72.0 + 0.5);
    if (pixels < 1)
        pixels = 1;
    return std::nearbyint(pixels * 72.0 / dpi * 10000.0) / 10000.0;
}

bool Surface::TrySetFontName(const QString &name)
{
    rec("FontName", {}, name);
    if (!acceptsFace(name))
        return false;
    const QString face = name.trimmed();
    if (face != st_.fontName) {
        st_.fontName = face;
        fontChanged();
    }
    return true;
}

void Surface::FontName(const QString &name)
{
    if (!TrySetFontName(name))
        badValue();
}

void Surface::FontSize(double points)
{
    rec("FontSize", {points});
    if (!(points > 0) || points > 2160)
        badValue();
    const double size = realizedSize(points);
    if (size != st_.fontSize) {
        st_.fontSize = size;
        fontChanged();
    }
}

// Setting a style to the value it has leaves the font (and what was measured
// with it) as it is.
void Surface::setFontStyle(const char *op, bool SurfaceState::*style, bool on)
{
    rec(op, {double(on)});
    if (st_.*style == on)
        return;
    st_.*style = on;
    fontChanged();
}

void Surface::FontBold(bool on) { setFontStyle("FontBold", &SurfaceState::fontBold, on); }
void Surface::FontItalic(bool on) { setFontStyle("FontItalic", &SurfaceState::fontItalic, on); }
void Surface::FontUnderline(bool on) { setFontStyle("FontUnderline", &SurfaceState::fontUnderline, on); }
void Surface::FontStrikethru(bool on) { setFontStyle("FontStrikethru", &SurfaceState::fontStrikethru, on); }

// --- drawing -----------------------------------------------------------------

void Surface::applyMode(QPainter &p) const
{
    switch (st_.drawMode) {
    case vbMergePenNot: p.setCompositionMode(QPainter::RasterOp_SourceOrNotDestination); break;
    case 6: p.setCompositionMode(QPainter::RasterOp_NotDestination); break;
    case 7: p.setCompositionMode(QPainter::RasterOp_SourceXorDestination); break;
    case 4: p.setCompositionMode(QPainter::RasterOp_NotSource); break;
    case 9: p.setCompositionMode(QPainter::RasterOp_SourceAndDestination); break;
    case 15: p.setCompositionMode(QPainter::RasterOp_SourceOrDestination); break;
    case 10: p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination); break;
    default: p.setCompositionMode(QPainter::CompositionMode_SourceOver); break;
    }
}

void Surface::preparePen(QPainter &p, Color color) const
{
    const int w = st_.drawWidth;
    // The same pen as the last one is handed over as the same object: the
    // painter then sees at once that nothing changed.
    if (penKey_.valid && penKey_.color == color && penKey_.width == w && penKey_.style == st_.drawStyle) {
        p.setPen(pen_);
        applyMode(p);
        return;
    }
    QPen pen(toQColor(color));
    pen.setWidth(w);
    Qt::PenStyle style = Qt::SolidLine;
    if (st_.drawStyle == vbInvisible) {
        style = Qt::NoPen;
    } else if (w == 1) {
        switch (st_.drawStyle) {
        case vbDash: style = Qt::DashLine; break;
        case vbDot: style = Qt::DotLine; break;
        case vbDashDot: style = Qt::DashDotLine; break;
        case vbDashDotDot: style = Qt::DashDotDotLine; break;
        default: break;
        }
    }
    pen.setStyle(style);
    pen.setCapStyle(w > 1 ? Qt::RoundCap : Qt::FlatCap);
    pen.setJoinStyle(w > 1 ? Qt::RoundJoin : Qt::MiterJoin);
    pen_ = pen;
    penKey_ = {true, color, w, st_.drawStyle};
    p.setPen(pen_);
    applyMode(p);
}

void Surface::prepareBrush(QPainter &p, bool fill, Color solid) const
{
    if (!fill) {
        p.setBrush(Qt::NoBrush);
        return;
    }
    // As with the pen: an unchanged brush is the same object.
    const Color color = solid >= 0 ? solid : st_.fillColor;
    const int style = solid >= 0 ? vbFSSolid : st_.fillStyle;
    if (brushKey_.valid && brushKey_.color == color && brushKey_.style == style) {
        p.setBrush(brush_);
        return;
    }
    brushKey_ = {true, color, 0, style};
    if (solid >= 0) {
        brush_ = QBrush(toQColor(solid));
        p.setBrush(brush_);
        return;
    }
    Qt::BrushStyle bs = Qt::NoBrush;
    switch (st_.fillStyle) {
    case vbFSSolid: bs = Qt::SolidPattern; break;
    case vbHorizontalLine: bs = Qt::HorPattern; break;
    case vbVerticalLine: bs = Qt::VerPattern; break;
    case vbUpwardDiagonal: bs = Qt::BDiagPattern; break;
    case vbDownwardDiagonal: bs = Qt::FDiagPattern; break;
    case vbCross: bs = Qt::CrossPattern; break;
    case vbDiagonalCross: bs = Qt::DiagCrossPattern; break;
    default: bs = Qt::NoBrush; break;
    }
    brush_ = QBrush(toQColor(st_.fillColor), bs);
    p.setBrush(brush_);
}

QRect Surface::spanRect(QPoint a, QPoint b, int pad)
{
    return QRect(QPoint(std::min(a.x(), b.x()) - pad, std::min(a.y(), b.y()) - pad),
                 QPoint(std::max(a.x(), b.x()) + pad, std::max(a.y(), b.y()) + pad));
}

QRect Surface::penReach(const QRect &r) const
{
    const int by = st_.drawWidth + 1;
    return r.adjusted(-by, -by, by, by);
}

// A call with its points as x, y pairs.
template <class Point>
static SurfaceCall pointsCall(const char *op, const QVector<Point> &points, const SurfaceState &state)
{
    SurfaceCall c;
    c.op = QString::fromLatin1(op);
    for (const Point &pt : points)
        c.args << pt.x() << pt.y();
    c.state = state;
    return c;
}

void Surface::drawLinePx(QPointF a, QPointF b, Color color)
{
    QPainter *p = painter();
    if (!p)
        return;
    const QPoint pa = px(a), pb = px(b);
    if (fastLine(pa, pb, color))
        return;
    flushColumns();
    preparePen(*p, color);
    if (pa == pb)
        p->drawPoint(pa);
    else
        p->drawLine(pa, pb);
    touched(spanRect(pa, pb, st_.drawWidth + 1));
}

void Surface::drawBoxPx(QPointF a, QPointF b, Color color, LineKind kind)
{
    QPainter *p = painter();
    if (!p)
        return;
    const QPoint pa = px(a), pb = px(b);
    const QRect r(QPoint(std::min(pa.x(), pb.x()), std::min(pa.y(), pb.y())),
                  QPoint(std::max(pa.x(), pb.x()), std::max(pa.y(), pb.y())));
    flushColumns();
    if (kind == LineKind::BoxFilled) {
        preparePen(*p, color);
        p->setPen(Qt::NoPen);
        p->setBrush(toQColor(color));
        p->drawRect(QRect(r.topLeft(), QSize(r.width(), r.height())));
    } else {
        preparePen(*p, color);
        prepareBrush(*p, st_.fillStyle != vbFSTransparent, -1);
        p->drawRect(QRect(r.left(), r.top(), r.width() - 1, r.height() - 1));
    }
    touched(penReach(r));
}

void Surface::Line(double x1, double y1, double x2, double y2)
{
    rec("Line", {x1, y1, x2, y2});
    drawLinePx(toPixels(x1, y1), toPixels(x2, y2), st_.foreColor);
    st_.currentX = x2;
    st_.currentY = y2;
}

void Surface::Line(double x1, double y1, double x2, double y2, Color color, LineKind kind)
{
    rec(kind == LineKind::Line ? "Line" : kind == LineKind::Box ? "LineB" : "LineBF",
        {x1, y1, x2, y2, double(color)});
    if (kind == LineKind::Line)
        drawLinePx(toPixels(x1, y1), toPixels(x2, y2), color);
    else
        drawBoxPx(toPixels(x1, y1), toPixels(x2, y2), color, kind);
    st_.currentX = x2;
    st_.currentY = y2;
}

void Surface::Line(double x1, double y1, double x2, double y2, LineKind kind)
{
    Line(x1, y1, x2, y2, st_.foreColor, kind);
}

void Surface::Lines(const QVector<QLineF> &lines)
{
    if (recording_) {
        SurfaceCall c;
        c.op = QStringLiteral("Lines");
        for (const QLineF &l : lines)
            c.args << l.x1() << l.y1() << l.x2() << l.y2();
        c.state = st_;
        record(std::move(c));
    }
    if (lines.isEmpty())
        return;
    QPainter *p = painter();
    if (p) {
        QVector<QLine> pts;
        pts.reserve(lines.size());
        // Raster surfaces keep their per-pixel fast path line by line.
        bool together = !rasterTarget();
        for (const QLineF &l : lines) {
            pts << QLine(px(toPixels(l.x1(), l.y1())), px(toPixels(l.x2(), l.y2())));
            // A line of no length is a dot, as drawLinePx draws it.
            together = together && pts.back().p1() != pts.back().p2();
        }
        if (together) {
            flushColumns();
            preparePen(*p, st_.foreColor);
            p->drawLines(pts.constData(), int(pts.size()));
            QRect r;
            for (const QLine &l : pts)
                r |= spanRect(l.p1(), l.p2(), st_.drawWidth + 1);
            touched(r);
        } else {
            for (const QLineF &l : lines)
                drawLinePx(toPixels(l.x1(), l.y1()), toPixels(l.x2(), l.y2()), st_.foreColor);
        }
    }
    st_.currentX = lines.back().x2();
    st_.currentY = lines.back().y2();
}

void Surface::LineTo(double x2, double y2) { Line(st_.currentX, st_.currentY, x2, y2); }
void Surface::LineTo(double x2, double y2, Color color) { Line(st_.currentX, st_.currentY, x2, y2, color); }

void Surface::Circle(double x, double y, double radius)
{
    Circle(x, y, radius, st_.foreColor);
}

void Surface::Circle(double x, double y, double radius, Color color)
{
    rec("Circle", {x, y, radius, double(color)});
    st_.currentX = x;
    st_.currentY = y;
    QPainter *p = painter();
    if (!p)
        return;
    const QPoint c = px(toPixels(x, y));
    const double r = std::abs(radius * unitTwipsX(scaleMode_) / TwipsPerPixelX());
    flushColumns();
    preparePen(*p, color);
    prepareBrush(*p, st_.fillStyle != vbFSTransparent, -1);
    p->drawEllipse(QPointF(c), r, r);
    const int ri = int(std::ceil(r)) + st_.drawWidth + 1;
    touched(QRect(c.x() - ri, c.y() - ri, 2 * ri + 1, 2 * ri + 1));
}

void Surface::PSet(double x, double y)
{
    PSet(x, y, st_.foreColor);
}

void Surface::PSet(double x, double y, Color color)
{
    rec("PSet", {x, y, double(color)});
    st_.currentX = x;
    st_.currentY = y;
    QPainter *p = painter();
    if (!p)
        return;
    const QPoint c = px(toPixels(x, y));
    const int w = st_.drawWidth;
    flushColumns();
    applyMode(*p);
    p->setPen(Qt::NoPen);
    p->setBrush(toQColor(color));
    if (w <= 1) {
        QPen pen(toQColor(color));
        pen.setWidth(1);
        p->setPen(pen);
        p->drawPoint(c);
    } else {
        p->drawEllipse(QRect(c.x() - w / 2, c.y() - w / 2, w, w));
    }
    touched(QRect(c.x() - w, c.y() - w, 2 * w + 1, 2 * w + 1));
}

void Surface::paintPolygon(QPainter &p, const QVector<QPoint> &points)
{
    flushColumns();
    preparePen(p, st_.foreColor);
    prepareBrush(p, st_.fillStyle != vbFSTransparent, -1);
    p.drawPolygon(points.constData(), int(points.size()));
    touched(penReach(QPolygon(points).boundingRect()));
}

void Surface::Polygon(const QVector<QPointF> &points)
{
    if (recording_)
        record(pointsCall("Polygon", points, st_));
    QVector<QPoint> pts;
    pts.reserve(points.size());
    for (const QPointF &pt : points)
        pts << px(toPixels(pt.x(), pt.y()));
    QPainter *p = painter();
    if (!p || pts.isEmpty())
        return;
    paintPolygon(*p, pts);
}

void Surface::PolygonPx(const QVector<QPoint> &points)
{
    if (recording_)
        record(pointsCall("PolygonPx", points, st_));
    QPainter *p = painter();
    if (!p || points.isEmpty())
        return;
    if (fastTrapezoid(points) || stampPolygon(points))
        return;
    paintPolygon(*p, points);
}

void Surface::FillRectPx(const QRect &rect, Color color)
{
    rec("FillRectPx", {double(rect.x()), double(rect.y()), double(rect.width()), double(rect.height()),
                       double(color)});
    if (fillsWhole(rect, color))
        return;
    QPainter *p = painter();
    if (!p)
        return;
    flushColumns();
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    p->fillRect(rect, toQColor(color));
    touched(rect);
}

void Surface::PaintPicture(const QImage &picture, double x, double y, double w, double h, double srcX,
                           double srcY, double srcW, double srcH)
{
    rec("PaintPicture", {x, y, w, h, srcX, srcY, srcW, srcH, double(picture.width()), double(picture.height())});
    QPainter *p = painter();
    if (!p || picture.isNull())
        return;
    flushColumns();
    const QPointF tl = toPixels(x, y);
    const double wpx = w < 0 ? picture.width() : w * unitTwipsX(scaleMode_) / TwipsPerPixelX();
    const double hpx = h < 0 ? picture.height() : h * unitTwipsY(scaleMode_) / TwipsPerPixelY();
    const double sw = srcW < 0 ? picture.width() - srcX : srcW;
    const double sh = srcH < 0 ? picture.height() - srcY : srcH;
    QRectF target(tl, QSizeF(wpx, hpx));
    target = target.normalized();
    p->save();
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    p->setRenderHint(QPainter::SmoothPixmapTransform, true);
    p->drawImage(target, picture, QRectF(srcX, srcY, sw, sh));
    p->restore();
    touched(target.toAlignedRect().adjusted(-1, -1, 1, 1));
}

void Surface::Cls()
{
    rec("Cls", {});
    flushColumns();
    clearDevice();
    st_.currentX = scaleLeft_;
    st_.currentY = scaleTop_;
}

} // namespace gdi

/*
 * Holds the scale, drawing state and font choice of a surface, and turns scale coordinates into
 * device pixels. Points pass through pixelsPerUnit(), which caches the factors until scale,
 * density or, in a user scale, client size changes. The drawing state setters record the call
 * first, then check the value, then store it, so a refused call is recorded but changes nothing;
 * refusals are thrown as vb::Error. Changes of face, size or style go through fontChanged(), which
 * drops the current font and metrics. The free functions resolve face names and cache the primary
 * screen's density.
 */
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

// Halves go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
// Placement::whole has to round the same way, or place() and toPixel() would part by a pixel.
int whole(double v)
{
    return int(std::nearbyint(v));
}

QPoint px(QPointF p)
{
    return QPoint(whole(p.x()), whole(p.y()));
}

// Lower-case names of the installed families, read once. Before a QGuiApplication exists the set
// is returned empty and not marked done, so a later call still fills it; acceptsFace takes an
// empty set as no knowledge and refuses nothing.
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

// An installed face wins over its twin, and the twin is given only when it is installed itself.
// Without Tahoma but with Liberation Sans, "Tahoma" gives "Liberation Sans"; with neither, the
// trimmed name comes back for the font system to replace.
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

// The values are twips per pixel, not dpi, and 0 means not read yet. They are atomic because
// screenTwips reads them from any thread. The QPointer turns null when the application dies, so a
// new one is noticed even at the same address.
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

// A former primary screen stays connected; a change on it only costs one more reading.
void watchScreen(QScreen *s)
{
    if (s)
        QObject::connect(s, &QScreen::logicalDotsPerInchChanged, qApp, forgetScreenDensity);
}

// The twips per pixel of the primary screen, along X and along Y.
double screenTwips(bool alongY)
{
    ScreenDensity &d = screenDensity();
    // Relaxed order is enough, since each value stands alone and guards no other data.
    if (const double known = alongY ? d.y.load(std::memory_order_relaxed) : d.x.load(std::memory_order_relaxed))
        return known;
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    // Off the application's thread the screen is asked directly and nothing is connected or
    // stored. Without an application the answer is 15.
    if (!app || QThread::currentThread() != app->thread()) {
        QScreen *s = app ? QGuiApplication::primaryScreen() : nullptr;
        return twipsPerPixelAt(s ? (alongY ? s->logicalDotsPerInchY() : s->logicalDotsPerInchX()) : 0.0);
    }
    // The signals are connected once for each application; without this test every forgotten
    // density would add another set of connections.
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
        // With no primary screen, 15 is stored as well, and stays until a change of primary screen
        // clears it.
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
    // Written straight into the state: the derived device is not built yet, so its acceptsFace and
    // realizedSize could not be reached from here. The size therefore stands at 8, unrounded,
    // until FontSize is set.
    st_.fontName = QStringLiteral("Arial");
    st_.fontSize = 8;
}

// Defined here because the batch's unique_ptr needs the complete ColumnBatch, which the header
// only declares.
Surface::~Surface() = default;

// Has to be called before the state changes, since it copies the state as it stands.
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
    // Twips take the default branch, as does any mode not listed.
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

// A user unit is the client width shared out over userWidth_: 640 pixels of 15 twips over 100
// units make 96 twips each. A negative user width or height gives a negative unit, which is what
// turns the axis round. The divisor is never 0, because the scale setters refuse it or put 1 in
// its place.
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
    // Stamped even when the value was kept, so that the next calls in this batch take the short
    // way above.
    c.batch = batchSerial_;
    return c.value;
}

void Surface::Scale(double x1, double y1, double x2, double y2)
{
    rec("Scale", {x1, y1, x2, y2});
    // The differences are tested, not the corners, so an infinite or NaN corner and a width that
    // overflows are all caught before the scale is touched.
    if (x2 == x1 || y2 == y1 || !std::isfinite(x2 - x1) || !std::isfinite(y2 - y1))
        fail(vb::errInvalidProcedureCall, QStringLiteral("Chiamata di routine o argomento non validi"));
    scaleMode_ = vbUser;
    scaleLeft_ = x1;
    scaleTop_ = y1;
    // The signs are kept: Scale(0, 100, 200, 0) stores a height of -100.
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
    // Entering the user scale keeps the present measure: a client area 9600 twips wide gets a user
    // width of 9600. Both sizes must be read before scaleMode_ changes, because ScaleWidth()
    // returns userWidth_ once the mode is vbUser. An empty client area would give 0, and 1
    // replaces it as a later divisor.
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
    // The switch has to come first: ScaleMode fills in the user width and height and would
    // overwrite a value stored before it.
    if (scaleMode_ != vbUser)
        ScaleMode(vbUser);
    member = v;
}

void Surface::ScaleLeft(double v) { setUserScale(scaleLeft_, v); }
void Surface::ScaleTop(double v) { setUserScale(scaleTop_, v); }

void Surface::ScaleWidth(double v)
{
    // Refused before the switch to a user scale, so a zero leaves the mode alone as well.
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
    // Goes through twips: 2 inches at 15 twips per pixel are 2 x 1440 / 15 = 192 pixels. This
    // converts a length, so the scale's origin has no part in it.
    return value * unitTwipsX(fromMode) / unitTwipsX(toMode);
}

double Surface::ScaleY(double value, int fromMode, int toMode) const
{
    return value * unitTwipsY(fromMode) / unitTwipsY(toMode);
}

QPointF Surface::toPixels(double x, double y) const
{
    const QPointF u = pixelsPerUnit();
    // With Scale(0, 100, 200, 0) on 480 rows, one unit is -4.8 pixels down, so y = 100 lands on
    // row 0 and y = 75 on row 120.
    return QPointF((x - scaleLeft_) * u.x(), (y - scaleTop_) * u.y());
}

QPoint Surface::toPixel(double x, double y) const
{
    return px(toPixels(x, y));
}

Surface::Placement Surface::PixelPlacement() const
{
    // A snapshot: it does not follow later changes of scale or size.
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
    // 8 points at 96 dpi are 10.67 pixels, drawn as 11 and read back as 8.25; 10 points become 13
    // pixels and 9.75.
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
    // The name is kept as the program gave it, only trimmed; the twin is not stored, so FontName()
    // reads back the requested face.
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
    // Written as a negation so that NaN is refused too.
    if (!(points > 0) || points > 2160)
        badValue();
    const double size = realizedSize(points);
    // The realized sizes are compared: at 96 dpi, 8 and then 8.25 both come to 8.25, and the
    // second call keeps the font and its metrics.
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

// The text is the name the call is recorded under and has to match the member beside it.
void Surface::FontBold(bool on) { setFontStyle("FontBold", &SurfaceState::fontBold, on); }
void Surface::FontItalic(bool on) { setFontStyle("FontItalic", &SurfaceState::fontItalic, on); }
void Surface::FontUnderline(bool on) { setFontStyle("FontUnderline", &SurfaceState::fontUnderline, on); }
void Surface::FontStrikethru(bool on) { setFontStyle("FontStrikethru", &SurfaceState::fontStrikethru, on); }

} // namespace gdi

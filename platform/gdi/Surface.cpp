#include "platform/gdi/Surface.h"

#include "platform/gdi/FastText.h"
#include "platform/vb/vb.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QSaveFile>
#include <QScreen>
#include <QPointer>
#include <QSet>
#include <QTextLayout>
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

bool IsBadFileName(const QString &path)
{
    static const QString badChars = QStringLiteral("<>|\"*?");
    for (QChar ch : path) {
        if (ch.unicode() < 32 || badChars.contains(ch))
            return true;
    }
    return false;
}

QImage LoadPicture(const QString &path)
{
    if (path.isEmpty())
        return QImage();
    if (IsBadFileName(path))
        fail(errBadFileName, QStringLiteral("Nome o numero di file non valido"));
    QFileInfo fi(path);
    if (!fi.exists() || !fi.isFile())
        fail(errFileNotFound, QStringLiteral("Impossibile trovare il file"));
    const QString ext = fi.suffix().toLower();
    // Metafiles have no reader here: they take the bad-picture road.
    if (ext == QLatin1String("wmf") || ext == QLatin1String("emf"))
        fail(errInvalidPicture, QStringLiteral("Immagine non valida"));
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    QImage img = reader.read();
    if (img.isNull())
        fail(errInvalidPicture, QStringLiteral("Immagine non valida"));
    return img;
}

void SavePicture(const QImage &picture, const QString &path)
{
    if (picture.isNull())
        fail(errInvalidPicture, QStringLiteral("Immagine non valida"));
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        fail(75, QStringLiteral("Errore di accesso al percorso/file: ") + out.errorString());
    // No alpha channel, so the bitmap is written with 24 bits per pixel.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    if (!rgb.save(&out, "BMP") || !out.commit())
        fail(75, QStringLiteral("Errore di accesso al percorso/file: ") + out.errorString());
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

QFont Surface::Font() const
{
    if (fontDirty_) {
        QFont f(ResolveFace(st_.fontName));
        f.setPointSizeF(st_.fontSize);
        f.setBold(st_.fontBold);
        f.setItalic(st_.fontItalic);
        f.setUnderline(st_.fontUnderline);
        f.setStrikeOut(st_.fontStrikethru);
        font_ = f;
        fontDirty_ = false;
    }
    return font_;
}

Surface::Metrics &Surface::metrics() const
{
    if (metrics_)
        return *metrics_;
    QPaintDevice *dev = metricsDevice();
    const QFont f = Font();
    const QString key = f.key() + QLatin1Char('@') + QString::number(dev ? dev->logicalDpiX() : 0) +
                        QLatin1Char('x') + QString::number(dev ? dev->logicalDpiY() : 0);
    std::shared_ptr<Metrics> &m = metricsByFont_[key];
    if (!m) {
        m = std::make_shared<Metrics>();
        m->fm = std::make_unique<QFontMetricsF>(dev ? QFontMetricsF(f, dev) : QFontMetricsF(f));
        m->height = m->fm->height();
        m->ascent = m->fm->ascent();
        if (dev && quickText()) {
            auto quick = std::make_unique<FastText>(f, std::nearbyint(st_.fontSize * dpiY() / 72.0), *m->fm);
            if (quick->usable())
                m->quick = std::move(quick);
        }
    }
    metrics_ = m.get();
    return *m;
}

QSizeF Surface::measurePx(const QString &text) const
{
    Metrics &m = metrics();
    // A plain text costs less measured afresh than looked up.
    double quickWidth = 0;
    if (m.quick && m.quick->width(text, quickWidth))
        return QSizeF(quickWidth, m.height);
    if (auto it = m.sizes.constFind(text); it != m.sizes.constEnd())
        return it.value();
    // Small on purpose: the texts that repeat (dates, names, numbers) stay
    // found, a long run of unique ones is measured afresh rather than kept,
    // and a small table is quicker to search than a big one.
    if (m.sizes.size() >= 4096)
        m.sizes.clear();
    double w = 0;
    qsizetype lines = 1;
    if (!text.contains(QLatin1Char('\n'))) {
        w = m.fm->horizontalAdvance(text);
    } else {
        const QStringList parts =
            QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n'));
        for (const QString &l : parts)
            w = std::max(w, m.fm->horizontalAdvance(l));
        lines = parts.size();
    }
    const QSizeF size(w, m.fm->height() * lines);
    m.sizes.insert(text, size);
    return size;
}

double Surface::TextWidth(const QString &text) const
{
    const double pxW = measurePx(text).width();
    return std::abs(pxW * TwipsPerPixelX() / unitTwipsX(scaleMode_));
}

double Surface::heightPx(const QString &text) const
{
    // A height needs no shaping of the text: the font's line height times the
    // lines. A surface without a device of its own measures in its own way.
    QPaintDevice *dev = metricsDevice();
    if (!dev)
        return measurePx(text).height();
    const qsizetype lines = text.count(QLatin1Char('\n')) + 1;
    return metrics().height * double(lines);
}

Surface::Metrics::~Metrics() = default;

// A line laid out as the painter draws it: no tabs (a layout puts them on tab
// stops, the painter does not), no control characters or separators, nothing
// a layout treats as an object or a break.
static bool plainLine(const QString &line)
{
    for (QChar c : line) {
        const ushort u = c.unicode();
        if (u < 0x20 || u == 0x7F || u == 0xAD || u == 0x2028 || u == 0x2029 || u == 0xFFFC)
            return false;
    }
    return true;
}

const QList<QGlyphRun> &Surface::shapedLine(const QString &line) const
{
    Metrics &m = metrics();
    if (auto it = m.shaped.constFind(line); it != m.shaped.constEnd())
        return it.value();
    if (m.shaped.size() >= 4096)
        m.shaped.clear();
    // Laid out as the painter lays out a text it draws: one line, left to right.
    QTextLayout layout(line, Font(), metricsDevice());
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine tl = layout.createLine();
    layout.endLayout();
    QList<QGlyphRun> runs = layout.glyphRuns();
    // Positions from the baseline, as the painter places a text's glyphs.
    const QPointF up(0, tl.isValid() ? tl.ascent() : 0);
    for (QGlyphRun &run : runs) {
        QList<QPointF> pos = run.positions();
        for (QPointF &pt : pos)
            pt -= up;
        run.setPositions(pos);
    }
    return *m.shaped.insert(line, runs);
}

double Surface::FontAscentPx() const
{
    return metrics().ascent;
}

const FastText *Surface::QuickText() const
{
    return metrics().quick.get();
}

double Surface::TextHeight(const QString &text) const
{
    const double pxH = heightPx(text);
    return std::abs(pxH * TwipsPerPixelY() / unitTwipsY(scaleMode_));
}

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

static QRect spanRect(QPoint a, QPoint b, int pad)
{
    return QRect(QPoint(std::min(a.x(), b.x()) - pad, std::min(a.y(), b.y()) - pad),
                 QPoint(std::max(a.x(), b.x()) + pad, std::max(a.y(), b.y()) + pad));
}

QRect Surface::penReach(const QRect &r) const
{
    const int by = st_.drawWidth + 1;
    return r.adjusted(-by, -by, by, by);
}

// A colour as the opaque pixel value of a 32-bit image.
static QRgb opaquePixel(Color c)
{
    return 0xFF000000u | (uint(RedOf(c)) << 16) | (uint(GreenOf(c)) << 8) | uint(BlueOf(c));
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

// Plain copy-pen lines along a pixel row or column, one pixel wide, in the
// same dash patterns as the painter's (dot 1 on 2 off, dash 4 on 2 off...).
bool Surface::fastLine(QPoint a, QPoint b, Color color)
{
    // One-pixel lines in copy mode are plotted here, the dash patterns counted
    // along the longer axis: far cheaper than the painter's dashed stroking
    // when a chart draws thousands of dotted lines.
    if (st_.drawMode != vbCopyPen || st_.drawWidth != 1)
        return false;
    QImage *img = rasterTarget();
    if (!img)
        return false;
    const int style = st_.drawStyle;
    if (style == vbInvisible)
        return true;
    const int adx = std::abs(b.x() - a.x()), ady = std::abs(b.y() - a.y());
    const int n = std::max(adx, ady);
    const int sx = b.x() > a.x() ? 1 : b.x() < a.x() ? -1 : 0;
    const int sy = b.y() > a.y() ? 1 : b.y() < a.y() ? -1 : 0;
    const QRgb value = opaquePixel(color);
    const int w = img->width(), h = img->height();
    const qsizetype stride = img->bytesPerLine() / 4;
    QRgb *bits = reinterpret_cast<QRgb *>(img->bits());
    // The pattern as the steps that are on within one period.
    unsigned period = 1, on = 1;
    switch (style) {
    case vbDash: period = 6; on = 0b001111; break;
    case vbDot: period = 3; on = 0b001; break;
    case vbDashDot: period = 9; on = 0b001001111; break;
    case vbDashDotDot: period = 12; on = 0b001001001111; break;
    default: break;
    }
    if (adx == 0 || ady == 0) {
        // Along a row or a column only the steps that land inside the image
        // are walked: guide lines run the whole height, often past the edge.
        const bool vertical = adx == 0;
        const int fixed = vertical ? a.x() : a.y(), fixedEnd = vertical ? w : h;
        const int m0 = vertical ? a.y() : a.x(), s = vertical ? sy : sx, limit = vertical ? h : w;
        int kLo = 0, kHi = n;
        if (s > 0) {
            kLo = std::max(kLo, -m0);
            kHi = std::min(kHi, limit - 1 - m0);
        } else if (s < 0) {
            kLo = std::max(kLo, m0 - (limit - 1));
            kHi = std::min(kHi, m0);
        } else if (m0 < 0 || m0 >= limit) {
            kHi = -1;
        }
        if (fixed >= 0 && fixed < fixedEnd && kLo <= kHi && batching(img)) {
            if (vertical) {
                const int ya = m0 + kLo * s, yb = m0 + kHi * s;
                batchSpan(fixed, std::min(ya, yb), std::max(ya, yb), value, m0, s, period, on);
            } else {
                for (int k = kLo; k <= kHi; ++k)
                    if ((on >> (unsigned(k) % period)) & 1)
                        batchSpan(m0 + k * s, fixed, fixed, value);
            }
        } else if (fixed >= 0 && fixed < fixedEnd && kLo <= kHi) {
            const qsizetype step = vertical ? s * stride : s;
            const int x0 = vertical ? fixed : m0 + kLo * s, y0 = vertical ? m0 + kLo * s : fixed;
            QRgb *p = bits + qsizetype(y0) * stride + x0;
            unsigned phase = unsigned(kLo) % period;
            for (int k = kLo; k <= kHi; ++k, p += step) {
                if ((on >> phase) & 1)
                    *p = value;
                if (++phase == period)
                    phase = 0;
            }
        }
        touched(spanRect(a, b, 1));
        return true;
    }
    int x = a.x(), y = a.y();
    int err = (adx > ady ? adx : -ady) / 2;
    unsigned phase = 0;
    const bool batched = batching(img);
    for (int k = 0; k <= n; ++k) {
        if (((on >> phase) & 1) && x >= 0 && y >= 0 && x < w && y < h) {
            if (batched)
                batchSpan(x, y, y, value);
            else
                bits[qsizetype(y) * stride + x] = value;
        }
        if (++phase == period)
            phase = 0;
        const int e = err;
        if (e > -adx) {
            err -= ady;
            x += sx;
        }
        if (e < ady) {
            err += adx;
            y += sy;
        }
    }
    touched(spanRect(a, b, 1));
    return true;
}

// A solid area between a segment and a baseline (vertical sides, outline in
// the fill colour) is one pixel span per column: much cheaper than a general
// polygon when thousands of them are a fraction of a pixel wide.
bool Surface::fastTrapezoid(const QVector<QPoint> &pt)
{
    if (st_.drawMode != vbCopyPen || st_.drawWidth != 1 || st_.fillStyle != vbFSSolid ||
        st_.foreColor != st_.fillColor || (st_.drawStyle != vbSolid && st_.drawStyle != vbInsideSolid))
        return false;
    if (pt.size() < 4 || pt.size() > 5 || (pt.size() == 5 && pt[4] != pt[0]))
        return false;
    // (a, base) (a, t0) (c, t1) (c, base)
    if (pt[0].x() != pt[1].x() || pt[2].x() != pt[3].x() || pt[0].y() != pt[3].y())
        return false;
    QImage *img = rasterTarget();
    if (!img)
        return false;
    const int a = pt[0].x(), c = pt[2].x(), base = pt[0].y();
    const double t0 = pt[1].y(), t1 = pt[2].y();
    const int lo = std::min(a, c), hi = std::max(a, c);
    auto topAt = [&](double x) { return c == a ? std::min(t0, t1) : t0 + (t1 - t0) * (x - a) / (c - a); };
    const QRgb value = opaquePixel(st_.fillColor);
    const int w = img->width(), h = img->height();
    const qsizetype stride = img->bytesPerLine() / 4;
    QRgb *bits = reinterpret_cast<QRgb *>(img->bits());
    int minY = base, maxY = base;
    const bool batched = batching(img);
    for (int x = std::max(lo, 0); x <= std::min(hi, w - 1); ++x) {
        // The segment's pixels in this column run from its height at the left
        // edge of the column to the one at the right edge.
        const double yl = topAt(std::max(x - 0.5, double(lo))), yr = topAt(std::min(x + 0.5, double(hi)));
        int y0 = int(std::nearbyint(std::min(yl, yr))), y1 = int(std::nearbyint(std::max(yl, yr)));
        if (c == a) {
            y0 = int(std::min(t0, t1));
            y1 = int(std::max(t0, t1));
        }
        const int from = std::max(0, std::min(y0, base)), to = std::min(h - 1, std::max(y1, base));
        if (batched && from <= to)
            batchSpan(x, from, to, value);
        else
            for (int y = from; y <= to; ++y)
                bits[qsizetype(y) * stride + x] = value;
        minY = std::min(minY, from);
        maxY = std::max(maxY, to);
    }
    touched(QRect(QPoint(lo - 1, minY - 1), QPoint(hi + 1, maxY + 1)));
    return true;
}

// --- column batch ------------------------------------------------------------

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
    };
    // A dash pattern as 64-pixel masks, for each phase at a word's first
    // pixel: `up` for steps growing with y, `down` for steps shrinking.
    struct Pattern
    {
        unsigned period = 1, on = 1;
        quint64 up[16] = {}, down[16] = {};
    };
    QImage *target = nullptr;
    std::vector<Op> ops;
    std::vector<Pattern> patterns = std::vector<Pattern>(1);
    std::vector<quint32> start;
    std::vector<Op> sorted;
    std::vector<quint64> cover;

    int patternOf(unsigned period, unsigned on)
    {
        for (size_t i = 1; i < patterns.size(); ++i)
            if (patterns[i].period == period && patterns[i].on == on)
                return int(i);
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
        return int(patterns.size() - 1);
    }
};

void Surface::BeginColumnBatch()
{
    if (batchDepth_++ == 0)
        ++batchSerial_;
}

void Surface::EndColumnBatch()
{
    if (batchDepth_ > 0 && --batchDepth_ == 0)
        flushColumns();
}

bool Surface::batching(QImage *img)
{
    if (batchDepth_ == 0)
        return false;
    if (!batch_)
        batch_ = std::make_unique<ColumnBatch>();
    if (batch_->target != img) {
        flushColumns();
        batch_->target = img;
    }
    return true;
}

void Surface::batchSpan(int x, int y0, int y1, QRgb value, int m0, int s, unsigned period, unsigned on)
{
    ColumnBatch &b = *batch_;
    const bool solid = period <= 1 || s == 0;
    if (solid && !b.ops.empty()) {
        // Pixels of one colour that touch the last run of the same column join it.
        ColumnBatch::Op &last = b.ops.back();
        if (last.pattern == 0 && last.x == x && last.value == value && y0 <= last.y1 + 1 && y1 >= last.y0 - 1) {
            last.y0 = std::min(last.y0, y0);
            last.y1 = std::max(last.y1, y1);
            return;
        }
    }
    b.ops.push_back({x, y0, y1, value, m0, s, solid ? 0 : b.patternOf(period, on)});
}

void Surface::flushColumns() const
{
    // Whatever made the batch write out (a resize among others) may have
    // changed the size: the pixel conversion is made again.
    ++batchSerial_;
    if (!batch_ || batch_->ops.empty())
        return;
    ColumnBatch &b = *batch_;
    QImage *img = b.target;
    const int w = img->width(), h = img->height();
    const qsizetype stride = img->bytesPerLine() / 4;
    QRgb *bits = reinterpret_cast<QRgb *>(img->bits());
    // The runs of each column together, in the order they were drawn.
    b.start.assign(size_t(w) + 1, 0);
    for (const ColumnBatch::Op &op : b.ops)
        if (op.x >= 0 && op.x < w)
            ++b.start[size_t(op.x) + 1];
    for (int x = 0; x < w; ++x)
        b.start[size_t(x) + 1] += b.start[size_t(x)];
    // Copied column by column, so that each column reads its runs in a row.
    b.sorted.resize(b.start[size_t(w)]);
    {
        std::vector<quint32> at(b.start.begin(), b.start.end() - 1);
        for (const ColumnBatch::Op &op : b.ops)
            if (op.x >= 0 && op.x < w)
                b.sorted[at[size_t(op.x)]++] = op;
    }
    // Each column from the last run back: a pixel takes the first colour that
    // reaches it, which is the last one drawn over it.
    const int words = (h + 63) / 64;
    b.cover.resize(size_t(words));
    for (int x = 0; x < w; ++x) {
        const quint32 from = b.start[size_t(x)], to = b.start[size_t(x) + 1];
        if (from == to)
            continue;
        std::fill(b.cover.begin(), b.cover.end(), 0);
        QRgb *column = bits + x;
        for (quint32 i = to; i-- > from;) {
            const ColumnBatch::Op &op = b.sorted[i];
            const int y0 = std::max(op.y0, 0), y1 = std::min(op.y1, h - 1);
            if (y0 > y1)
                continue;
            const ColumnBatch::Pattern &pat = b.patterns[size_t(op.pattern)];
            for (int wd = y0 >> 6; wd <= y1 >> 6; ++wd) {
                const int lo = wd == y0 >> 6 ? y0 & 63 : 0, hi = wd == y1 >> 6 ? y1 & 63 : 63;
                quint64 m = (~quint64(0) >> (63 - hi)) & (~quint64(0) << lo) & ~b.cover[size_t(wd)];
                if (!m)
                    continue;
                if (op.pattern) {
                    const int p = int(pat.period);
                    const int rel = op.s > 0 ? (wd * 64 - op.m0) % p : (op.m0 - wd * 64) % p;
                    const int ph = rel < 0 ? rel + p : rel;
                    m &= op.s > 0 ? pat.up[ph] : pat.down[ph];
                    if (!m)
                        continue;
                }
                b.cover[size_t(wd)] |= m;
                QRgb *row = column + qsizetype(wd) * 64 * stride;
                do {
                    row[qsizetype(__builtin_ctzll(m)) * stride] = op.value;
                    m &= m - 1;
                } while (m);
            }
        }
    }
    b.ops.clear();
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
    if (fastTrapezoid(points))
        return;
    paintPolygon(*p, points);
}

void Surface::FillRectPx(const QRect &rect, Color color)
{
    rec("FillRectPx", {double(rect.x()), double(rect.y()), double(rect.width()), double(rect.height()),
                       double(color)});
    QPainter *p = painter();
    if (!p)
        return;
    flushColumns();
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    p->fillRect(rect, toQColor(color));
    touched(rect);
}

void Surface::PrintTo(const QString &text, PrintEnd end,
                      const std::function<void(const QString &line, QPoint topLeft, double widthPx)> &draw)
{
    rec("Print", {double(end == PrintEnd::NewLine)}, text);
    // A label of one line (nearly every text) needs no splitting.
    const QStringList lines = text.contains(QLatin1Char('\n'))
                                  ? QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n'))
                                  : QStringList{text};
    const double lineHpx = heightPx(QStringLiteral("Z"));
    const double toScaleY = TwipsPerPixelY() / unitTwipsY(scaleMode_);   // signed
    const double toScaleX = TwipsPerPixelX() / unitTwipsX(scaleMode_);
    const double startX = st_.currentX;
    double y = st_.currentY;
    double lastW = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const QString &l = lines.at(i);
        lastW = measurePx(l).width();
        if (!l.isEmpty())
            draw(l, toPixel(startX, y), lastW);
        if (i + 1 < lines.size())
            y += lineHpx * toScaleY;
    }
    if (end == PrintEnd::NewLine) {
        st_.currentX = scaleLeft_;
        st_.currentY = y + lineHpx * toScaleY;
    } else {
        st_.currentX = startX + lastW * toScaleX;
        st_.currentY = y;
    }
}

void Surface::Print(const QString &text, PrintEnd end)
{
    QPainter *p = painter();
    flushColumns();
    PrintTo(text, end, [&](const QString &l, QPoint tl, double widthPx) {
        if (!p)
            return;
        const QFont f = Font();
        if (!(f == painterFontWanted_ && p->font() == painterFontSet_)) {
            p->setFont(f);
            painterFontWanted_ = f;
            painterFontSet_ = p->font();
        }
        const QFontMetricsF &fm = metricsDevice() ? *metrics().fm : QFontMetricsF(f, p->device());
        applyMode(*p);
        const QRect box(tl, QSize(int(std::ceil(widthPx)), int(std::ceil(fm.height()))));
        if (!st_.fontTransparent)
            p->fillRect(box, toQColor(st_.backColor));
        // Text takes only the pen's colour: a pen of that colour stays as
        // it is (a printer would otherwise restate the pen around every text).
        const QColor ink = toQColor(st_.foreColor);
        if (p->pen().style() == Qt::NoPen || p->pen().color() != ink || p->pen().brush().style() != Qt::SolidPattern)
            p->setPen(ink);
        const QPointF baseline = QPointF(tl) + QPointF(0, fm.ascent());
        // On an image the same glyphs at the same places come from the
        // shaping of the first time (a chart prints the same labels at every
        // drawing); a printer keeps drawing text as text.
        if (rasterTarget() && metricsDevice() && !f.underline() && !f.strikeOut() && plainLine(l)) {
            for (const QGlyphRun &run : shapedLine(l))
                p->drawGlyphRun(baseline, run);
        } else {
            p->drawText(baseline, l);
        }
        touched(box.adjusted(-2, -2, 2, 2));
    });
}

void Surface::PrintRotated(double angleDegrees, const QString &text)
{
    rec("PrintRotated", {angleDegrees}, text);
    const QSizeF sz = measurePx(text);
    const double a = angleDegrees * M_PI / 180.0;
    QPainter *p = painter();
    const QPointF start = toPixels(st_.currentX, st_.currentY);
    flushColumns();
    if (p && !text.isEmpty()) {
        const QFont f = Font();
        QFontMetricsF fm(f, metricsDevice() ? metricsDevice() : p->device());
        p->save();
        applyMode(*p);
        p->setFont(f);
        p->setPen(toQColor(st_.foreColor));
        p->translate(QPointF(px(start)));
        p->rotate(-angleDegrees);
        if (!st_.fontTransparent)
            p->fillRect(QRectF(0, 0, sz.width(), fm.height()), toQColor(st_.backColor));
        p->drawText(QPointF(0, fm.ascent()), text);
        p->restore();
        const int ext = int(std::ceil(sz.width() + fm.height())) + 2;
        touched(QRect(px(start).x() - ext, px(start).y() - ext, 2 * ext + 1, 2 * ext + 1));
    }
    const QPointF endPx = start + QPointF(sz.width() * std::cos(a), -sz.width() * std::sin(a));
    const QPointF endScale = fromPixels(endPx.x(), endPx.y());
    st_.currentX = endScale.x();
    st_.currentY = endScale.y();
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

void Surface::ClearMeasurements()
{
    metricsByFont_.clear();
    metrics_ = nullptr;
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

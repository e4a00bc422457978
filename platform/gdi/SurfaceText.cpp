// The surface's texts: the font, text sizes (measured once per font and text),
// and printing lines of text at the current position.
#include "platform/gdi/Surface.h"

#include "platform/gdi/FastText.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QStringList>
#include <QTextLayout>
#include <cmath>

namespace gdi {

namespace {

QPoint px(QPointF p)
{
    return QPoint(int(std::nearbyint(p.x())), int(std::nearbyint(p.y())));
}

} // namespace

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

void Surface::ClearMeasurements()
{
    metricsByFont_.clear();
    metrics_ = nullptr;
}

} // namespace gdi

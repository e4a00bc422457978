#include "platform/forms/BoundGridPaint.h"
#include "platform/forms/BoundGrid.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QTextLayout>
#include <memory>
#include <unordered_map>

namespace forms {

namespace {

// A laid-out text with what its layout depends on.
struct Laid
{
    // Made with the font of the cell that first shows the text: a font made
    // empty would first copy the application's font, under a lock.
    explicit Laid(const QFont &f) : font(f) {}
    QFont font;
    int width = 0;
    Qt::Alignment alignment;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    bool wrap = false;
    std::unique_ptr<QTextLayout> layout;
    bool fits = false;      // one line no wider than the room
    int top = 0;            // offset of the text's top in a cell of height `cellHeight`
    int cellHeight = -1;
};

// The shown texts of the grids, kept while they are likely to be shown again
// (a row scrolled back, a column sorted the other way, the next athlete's
// climbs, the dates and routes that many athletes share). Two generations in
// one table: a text shown again joins the newer one, and when the newer is
// full the older is dropped and the newer takes its place, so a text still
// being shown survives and only half the texts go at once. One table, with
// each text's hash kept beside it, finds a text with one hash and compares
// only texts of the same hash.
constexpr size_t kKeptPerGeneration = 1024;
struct TextHash
{
    // Not declared noexcept: the table then keeps each key's hash.
    size_t operator()(const QString &s) const { return qHash(s); }
};
struct Kept
{
    struct Entry
    {
        explicit Entry(const QFont &font) : laid(font) {}
        Laid laid;
        unsigned generation = 0;
    };
    std::unordered_map<QString, Entry, TextHash> texts;
    unsigned generation = 1;
    size_t newer = 0;   // texts of the current generation
    Laid &find(const QString &text, const QFont &font);
};
Kept &kept()
{
    static Kept k;
    static const bool dropAtExit = [] {
        // The layouts hold the application's fonts: they go before the application does.
        qAddPostRoutine([] {
            kept().texts.clear();
            kept().newer = 0;
        });
        return true;
    }();
    Q_UNUSED(dropAtExit);
    return k;
}

Laid &Kept::find(const QString &text, const QFont &font)
{
    auto [it, added] = texts.try_emplace(text, font);
    Entry &e = it->second;
    if (added)
        e.laid.width = -1;
    if (e.generation == generation)
        return e.laid;
    if (newer >= kKeptPerGeneration) {
        // The older generation goes; the newer becomes the older.
        for (auto i = texts.begin(); i != texts.end();) {
            if (i != it && i->second.generation != generation)
                i = texts.erase(i);
            else
                ++i;
        }
        ++generation;
        newer = 0;
    }
    e.generation = generation;
    ++newer;
    return e.laid;
}

bool isFusion(const QStyle *style)
{
    return style && qstrcmp(style->metaObject()->className(), "QFusionStyle") == 0;
}

// Fusion, less one call per cell: the table asks the style for each cell's row
// panel, which a row neither selected nor alternate leaves blank, yet Fusion
// works out its frame colours before finding there is nothing to draw.
class GridStyle : public QProxyStyle
{
public:
    explicit GridStyle(QStyle *fusion) : QProxyStyle(fusion) {}

    void drawPrimitive(PrimitiveElement pe, const QStyleOption *opt, QPainter *p, const QWidget *w) const override
    {
        if (pe == PE_PanelItemViewRow)
            if (const auto *v = qstyleoption_cast<const QStyleOptionViewItem *>(opt))
                if (!(v->state & State_Selected) && !(v->features & QStyleOptionViewItem::Alternate))
                    return;
        QProxyStyle::drawPrimitive(pe, opt, p, w);
    }
};

bool styleIsFusion(const QStyle *style)
{
    // A style sheet wraps the style in another class: its cells go to the style.
    if (const auto *grid = dynamic_cast<const GridStyle *>(style))
        style = grid->baseStyle();
    return isFusion(style);
}

// The text laid out as the style lays out an item's text: the line width of
// the room, lines stacked from the top.
void layOut(Laid &l, const QString &text, int roomWidth)
{
    l.layout = std::make_unique<QTextLayout>(text, l.font);
    // Kept shaped: a layout without its glyphs would shape its text again at every draw.
    l.layout->setCacheEnabled(true);
    QTextOption option;
    option.setWrapMode(l.wrap ? QTextOption::WordWrap : QTextOption::ManualWrap);
    option.setTextDirection(l.direction);
    option.setAlignment(QStyle::visualAlignment(l.direction, l.alignment));
    l.layout->setTextOption(option);
    qreal height = 0;
    int lines = 0;
    l.layout->beginLayout();
    for (;;) {
        QTextLine line = l.layout->createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(roomWidth);
        line.setPosition(QPointF(0, height));
        height += line.height();
        ++lines;
    }
    l.layout->endLayout();
    l.fits = lines == 1 && l.layout->lineAt(0).naturalTextWidth() <= roomWidth;
    l.cellHeight = -1;
}

} // namespace

QStyle *GridStyleFor(const QWidget *grid)
{
    // Only where the grid would be drawn by the application's own Fusion: a
    // style set on it or a style sheet above it stays as it is.
    if (!grid || !qApp || grid->style() != QApplication::style() || !isFusion(grid->style()))
        return nullptr;
    // One for every grid, gone with the application (the grids go before it).
    static QPointer<QStyle> shared;
    if (!shared) {
        QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion"));
        if (!fusion)
            return nullptr;
        shared = new GridStyle(fusion);
        shared->setParent(qApp);
    }
    return shared;
}

bool PaintPlainCell(QPainter *p, const QStyleOptionViewItem &opt)
{
    const QWidget *widget = opt.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    if (!styleIsFusion(style) || !opt.showDecorationSelected
        || (opt.features & (QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration))
        || (opt.state & (QStyle::State_HasFocus | QStyle::State_Editing))
        || opt.text.contains(QChar::LineSeparator) || opt.text.contains(QLatin1Char('\n')))
        return false;

    // Without a decoration or a check box the text has the whole cell, less
    // the margins of the focus frame.
    const int textMargin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = opt.rect.adjusted(textMargin, 0, -textMargin, 0);
    Laid *laid = nullptr;
    if (!opt.text.isEmpty()) {
        const bool wrap = opt.features & QStyleOptionViewItem::WrapText;
        laid = &kept().find(opt.text, opt.font);
        if (laid->width != textRect.width() || laid->alignment != opt.displayAlignment
            || laid->direction != opt.direction || laid->wrap != wrap || !(laid->font == opt.font)
            || laid->font.resolveMask() != opt.font.resolveMask()) {
            laid->font = opt.font;
            laid->width = textRect.width();
            laid->alignment = opt.displayAlignment;
            laid->direction = opt.direction;
            laid->wrap = wrap;
            layOut(*laid, opt.text, textRect.width());
        }
        if (!laid->fits)
            return false;   // cut short with an ellipsis, or on several lines: the style's own way
        if (laid->cellHeight != textRect.height()) {
            // Only the height of the text's box counts here, so its place is
            // found in a box at the origin.
            const QRect box = QStyle::alignedRect(Qt::LeftToRight, opt.displayAlignment,
                                                  laid->layout->boundingRect().size().toSize(),
                                                  QRect(0, 0, textRect.width(), textRect.height()));
            laid->top = box.top();
            laid->cellHeight = textRect.height();
        }
    }

    // The item panel of a cell neither selected nor given a background is
    // left blank by the style: the call, which works out the style's frame
    // colours every time, is spared.
    const bool panel = (opt.state & QStyle::State_Selected) || opt.backgroundBrush.style() != Qt::NoBrush;
    if (!panel && !laid)
        return true;

    // The painter of a view comes unclipped: the clip and the pen are put back
    // by hand, cheaper than a saved state for every cell. A clipped painter
    // (a region, or a path a region would only approximate) is saved whole.
    const bool clipped = p->hasClipping();
    const QPen pen = p->pen();
    if (clipped) {
        p->save();
        p->setClipRegion(p->clipRegion() & opt.rect);
    } else {
        p->setClipRect(opt.rect);
    }
    if (panel)
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, p, widget);
    if (laid) {
        QPalette::ColorGroup cg = (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
        if (cg == QPalette::Normal && !(opt.state & QStyle::State_Active))
            cg = QPalette::Inactive;
        // The pen of the last colour is kept: setting a colour makes a new pen each time.
        static QPen textPen(Qt::black);
        const QColor &color = opt.palette.color(cg, (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText
                                                                                        : QPalette::Text);
        if (textPen.color() != color)
            textPen = QPen(color.isValid() ? color : QColor(Qt::black));
        p->setPen(textPen);
        laid->layout->draw(p, QPointF(textRect.x(), textRect.y() + laid->top));
    }
    if (clipped) {
        p->restore();
    } else {
        p->setPen(pen);
        p->setClipping(false);
    }
    return true;
}

// ---- The grid's lines ----------------------------------------------------------------------

void BoundGrid::paintEvent(QPaintEvent *e)
{
    // A grid style set from outside is the view's to draw. The lines take no
    // pixel of a cell, so the first cell painted draws them with the view's
    // painter; a paint with no cell of the grid's delegate draws them after.
    const bool lines = showGrid() && gridStyle() == Qt::NoPen;
    linesPending_ = lines ? e->region() : QRegion();
    QTableView::paintEvent(e);
    if (!linesPending_.isEmpty()) {
        QPainter painter(viewport());
        paintGridLines(linesPending_, painter);
    }
    linesPending_ = QRegion();
}

bool BoundGrid::paintPendingLines(QPainter *painter)
{
    if (linesPending_.isEmpty())
        return true;
    // A clipped painter (the view clips around spans) or one set otherwise
    // than a fresh painter is left alone: the lines are drawn afterwards.
    if (painter->hasClipping() || painter->device() != viewport()
        || (painter->worldMatrixEnabled() && !painter->worldTransform().isIdentity())
        || painter->compositionMode() != QPainter::CompositionMode_SourceOver || painter->opacity() != 1.0)
        return false;
    const QRegion region = linesPending_;
    linesPending_ = QRegion();
    const QPen pen = painter->pen();
    paintGridLines(region, *painter);
    painter->setPen(pen);
    return true;
}

void BoundGrid::paintGridLines(const QRegion &region, QPainter &painter)
{
    const QHeaderView *vh = verticalHeader();
    const QHeaderView *hh = horizontalHeader();
    if (hh->count() == 0 || vh->count() == 0 || !itemDelegate())
        return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QColor color = QColor::fromRgba(static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
    const bool rightToLeft = isRightToLeft();
    const bool drawWhenHidden = style()->styleHint(QStyle::SH_Table_AlwaysDrawLeftTopGridLines, &option, this);
    // An opaque line is the same pixels filled; any other is stroked as the view strokes it.
    const bool fill = color.alpha() == 255;
    if (!fill)
        painter.setPen(QPen(color, 1, Qt::SolidLine));
    const auto line = [&](int x1, int y1, int x2, int y2) {
        if (fill)
            painter.fillRect(QRect(QPoint(x1, y1), QPoint(x2, y2)), color);
        else
            painter.drawLine(QLineF(x1, y1, x2, y2).translated(0.5, 0.5));
    };
    const int x = hh->length() - hh->offset() - (rightToLeft ? 0 : 1);
    const int y = vh->length() - vh->offset() - 1;
    for (QRect dirty : region) {
        dirty.setBottom(qMin(dirty.bottom(), y));
        if (rightToLeft)
            dirty.setLeft(qMax(dirty.left(), viewport()->width() - x));
        else
            dirty.setRight(qMin(dirty.right(), x));
        if (!dirty.isValid())
            continue;
        int left = hh->visualIndexAt(dirty.left());
        int right = hh->visualIndexAt(dirty.right());
        if (rightToLeft)
            qSwap(left, right);
        if (left == -1)
            left = 0;
        if (right == -1)
            right = hh->count() - 1;
        int bottom = vh->visualIndexAt(dirty.bottom());
        if (bottom == -1)
            bottom = vh->count() - 1;
        const int top = vh->visualIndexAt(dirty.top());
        if (top == -1 || top > bottom)
            continue;
        while (bottom > top && vh->isSectionHidden(vh->logicalIndex(bottom)))
            --bottom;
        for (int v = top; v <= bottom; ++v) {
            const int row = vh->logicalIndex(v);
            if (vh->isSectionHidden(row))
                continue;
            const int rowY = rowViewportPosition(row) + rowHeight(row) - 1;
            line(dirty.left(), rowY, dirty.right(), rowY);
        }
        for (int h = left; h <= right; ++h) {
            const int col = hh->logicalIndex(h);
            if (hh->isSectionHidden(col))
                continue;
            int colp = columnViewportPosition(col);
            if (!rightToLeft)
                colp += columnWidth(col) - 1;
            line(colp, dirty.top(), colp, dirty.bottom());
        }
        if (drawWhenHidden && hh->isHidden()) {
            const int rowY = rowViewportPosition(vh->logicalIndex(top)) - 1;
            line(dirty.left(), rowY, dirty.right(), rowY);
        }
        if (drawWhenHidden && vh->isHidden()) {
            const int colp = columnViewportPosition(hh->logicalIndex(left)) - 1;
            line(colp, dirty.top(), colp, dirty.bottom());
        }
    }
}

} // namespace forms

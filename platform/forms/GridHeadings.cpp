#include "platform/forms/GridHeadings.h"

#include <QItemSelectionModel>
#include <QPaintEvent>
#include <utility>

namespace forms {

GridHeadings::GridHeadings(Qt::Orientation orientation, QWidget *parent) : QHeaderView(orientation, parent) {}

void GridHeadings::reset()
{
    // Column headings that are the same keep their sections (and their widths).
    if (orientation() == Qt::Horizontal) {
        QStringList now;
        if (QAbstractItemModel *m = model()) {
            const int n = m->columnCount(rootIndex());
            now.reserve(n);
            for (int i = 0; i < n; ++i)
                now << m->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
        }
        if (!now.isEmpty() && count() == now.size() && now == headings_)
            return;
        headings_ = now;
    }
    QHeaderView::reset();
}

void GridHeadings::doItemsLayout()
{
    // As the stock layout (sections, then geometry, then the whole view
    // repainted), less the repaint when every section in view looks as shown.
    if (!isVisible() || shown_.empty()) {
        QHeaderView::doItemsLayout();
        return;
    }
    initializeSections();
    updateGeometries();
    if (!viewShownAsIs())
        viewport()->update();
}

void GridHeadings::paintEvent(QPaintEvent *e)
{
    // A paint of the whole view replaces every section shown before.
    if (e->rect().contains(viewport()->rect()))
        shown_.clear();
    QHeaderView::paintEvent(e);
}

void GridHeadings::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    QHeaderView::paintSection(painter, rect, logicalIndex);
    if (rect.isValid())
        shown_.insert_or_assign(logicalIndex, lookOf(logicalIndex, rect));
}

bool GridHeadings::Look::operator==(const Look &o) const
{
    const QStyleOptionHeaderV2 &a = option, &b = o.option;
    return a.rect == b.rect && a.state == b.state && a.direction == b.direction && a.palette == b.palette
           && a.palette.resolveMask() == b.palette.resolveMask() && a.fontMetrics == b.fontMetrics
           && a.section == b.section && a.text == b.text && a.textAlignment == b.textAlignment
           && a.icon.cacheKey() == b.icon.cacheKey() && a.iconAlignment == b.iconAlignment
           && a.position == b.position && a.selectedPosition == b.selectedPosition
           && a.sortIndicator == b.sortIndicator && a.orientation == b.orientation
           && a.textElideMode == b.textElideMode && a.isSectionDragTarget == b.isSectionDragTarget
           && font == o.font && selected[0] == o.selected[0] && selected[1] == o.selected[1]
           && selected[2] == o.selected[2];
}

// The option the stock section painting builds, and the font the stock view
// paint sets for the section.
GridHeadings::Look GridHeadings::lookOf(int logicalIndex, const QRect &rect) const
{
    Look l;
    initStyleOption(&l.option);
    initStyleOptionForIndex(&l.option, logicalIndex);
    l.option.rect = rect;
    if (QAbstractItemModel *m = model())
        l.font = m->headerData(logicalIndex, orientation(), Qt::FontRole);
    const int v = visualIndex(logicalIndex);
    for (int i = 0; i < 3; ++i)
        l.selected[i] = sectionSelected(this->logicalIndex(v - 1 + i));
    return l;
}

bool GridHeadings::sectionSelected(int logicalIndex) const
{
    const QItemSelectionModel *s = selectionModel();
    if (!s || logicalIndex < 0)
        return false;
    return orientation() == Qt::Horizontal ? s->isColumnSelected(logicalIndex, rootIndex())
                                           : s->isRowSelected(logicalIndex, rootIndex());
}

QRect GridHeadings::sectionRect(int logicalIndex) const
{
    const int pos = sectionViewportPosition(logicalIndex);
    const int size = sectionSize(logicalIndex);
    return orientation() == Qt::Horizontal ? QRect(pos, 0, size, viewport()->height())
                                           : QRect(0, pos, viewport()->width(), size);
}

bool GridHeadings::shownAsIs(int logicalIndex) const
{
    const auto it = shown_.find(logicalIndex);
    return it != shown_.end() && logicalIndex >= 0 && logicalIndex < count() && !isSectionHidden(logicalIndex)
           && it->second == lookOf(logicalIndex, sectionRect(logicalIndex));
}

// The visual sections from the one at position `from` to the one at `to`;
// past either end, the first or the last section.
std::pair<int, int> GridHeadings::visualRange(int from, int to) const
{
    int first = visualIndexAt(from);
    int last = visualIndexAt(to);
    if (first < 0)
        first = 0;
    if (last < 0)
        last = count() - 1;
    if (first > last)
        std::swap(first, last);
    return {first, last};
}

bool GridHeadings::viewShownAsIs() const
{
    const QRect view = viewport()->rect();
    const bool horizontal = orientation() == Qt::Horizontal;
    const auto [first, last] = visualRange(0, (horizontal ? view.width() : view.height()) - 1);
    int seen = 0;
    for (int v = first; v <= last; ++v) {
        const int logical = logicalIndex(v);
        if (isSectionHidden(logical) || !sectionRect(logical).intersects(view))
            continue;
        if (!shownAsIs(logical))
            return false;
        ++seen;
    }
    // No section shown before stands where there is none now.
    int before = 0;
    for (const auto &s : shown_)
        if (s.second.option.rect.intersects(view))
            ++before;
    return before == seen;
}

void GridHeadings::updateSection(int logicalIndex)
{
    if (!shownAsIs(logicalIndex))
        viewport()->update(sectionRect(logicalIndex));
}

void GridHeadings::currentChanged(const QModelIndex &current, const QModelIndex &old)
{
    // The sections of the old and the new current cell, as the stock heading repaints them.
    const bool horizontal = orientation() == Qt::Horizontal;
    const int was = horizontal ? old.column() : old.row();
    const int now = horizontal ? current.column() : current.row();
    if (was == now)
        return;
    if (old.isValid() && old.parent() == rootIndex())
        updateSection(was);
    if (current.isValid() && current.parent() == rootIndex())
        updateSection(now);
}

void GridHeadings::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    if (!isVisible() || !updatesEnabled())
        return;
    // The stock view repaints the sections the changed selection touches.
    QRegion region = visualRegionForSelection(deselected) | visualRegionForSelection(selected);
    if (region.isEmpty())
        return;
    const bool horizontal = orientation() == Qt::Horizontal;
    const QRect bounds = region.boundingRect();
    const auto [first, last] = visualRange(horizontal ? bounds.left() : bounds.top(),
                                           horizontal ? bounds.right() : bounds.bottom());
    for (int v = first; v <= last; ++v) {
        const int logical = logicalIndex(v);
        if (shownAsIs(logical))
            region -= sectionRect(logical);
    }
    if (!region.isEmpty())
        viewport()->update(region);
}

} // namespace forms

#pragma once
// Painting a grid cell that holds one line of plain text, the common case of
// a bound grid, with one text layout kept per shown text instead of the
// several that the style's general item painting builds for every cell on
// every paint. The pixels are the style's own; any other cell (a check box,
// an icon, the focus frame, an editor, a text that wraps or is cut short,
// another style than the one this follows) is left to the style.
#include <QStyleOptionViewItem>

class QPainter;
class QStyle;
class QWidget;

namespace forms {

// Paints the cell as the style's CE_ItemViewItem would and answers true, or
// answers false without painting anything when the cell is not such a cell.
bool PaintPlainCell(QPainter *p, const QStyleOptionViewItem &opt);

// The style a grid drawn by the application's Fusion takes instead: the same
// pixels, without the style's calls for the row panels that draw nothing.
// Null where the grid is drawn by another style.
QStyle *GridStyleFor(const QWidget *grid);

} // namespace forms

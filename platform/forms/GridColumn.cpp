// The columns of a BoundGrid: their field, caption, width and format, and the
// value of their cell in the current row.
#include "platform/forms/BoundGrid.h"
#include "platform/forms/GridModel.h"
#include "platform/forms/Screen.h"

namespace forms {

GridColumn::GridColumn(BoundGrid *grid, int index) : QObject(grid), grid_(grid), index_(index) {}

void GridColumn::setDataField(const QString &f)
{
    dataField_ = f;
    // The field is looked up by the name just stored, so this has to follow the assignment.
    grid_->model_->readTypes();
    // Cached rows hold one value per column, read through the former field mapping; kept, they
    // would go on showing the old field's values.
    grid_->model_->cache.clear();
    grid_->viewport()->update();
}

void GridColumn::setCaption(const QString &c)
{
    caption_ = c;
    emit grid_->model_->headerDataChanged(Qt::Horizontal, index_, index_);
}

double GridColumn::Width() const
{
    return PixelsToTwipsX(grid_->columnWidth(index_));
}

void GridColumn::setWidth(double twips)
{
    grid_->setColumnWidth(index_, TwipsToPixelsX(twips));
}

bool GridColumn::Visible() const
{
    return !grid_->isColumnHidden(index_);
}

void GridColumn::setVisible(bool on)
{
    grid_->setColumnHidden(index_, !on);
}

void GridColumn::setAlignment(int a)
{
    alignment_ = a;
    grid_->viewport()->update();
}

void GridColumn::setNumberFormat(const QString &f)
{
    numberFormat_ = f;
    grid_->viewport()->update();
}

QVariant GridColumn::Value() const
{
    GridModel *m = grid_->model_;
    // During BeforeColUpdate focusRow names the row being checked, and it wins over the grid's
    // current cell.
    const int row = m->focusRow >= 0 ? m->focusRow : grid_->currentIndex().row();
    return m->cellValue(row, index_);
}

void GridColumn::setValue(const QVariant &v)
{
    GridModel *m = grid_->model_;
    const int row = m->focusRow >= 0 ? m->focusRow : grid_->currentIndex().row();
    if (row < 0)
        return;
    if (m->editRow == row) {
        // Inside the cell's own check the value is replaced, not edited again.
        m->buf[index_] = v;
        m->dirty[index_] = true;
        emit m->dataChanged(m->index(row, index_), m->index(row, index_));
        return;
    }
    // A row not yet in edit takes the full path: its edit is opened first and the grid's handlers
    // may refuse the value. The result is dropped here, so a caller learns of a refusal by reading
    // Value() again.
    m->editCell(row, index_, v);
}

QString GridColumn::Text() const
{
    GridModel *m = grid_->model_;
    const int row = m->focusRow >= 0 ? m->focusRow : grid_->currentIndex().row();
    // Passing true applies NumberFormat, so this text can differ from the plain value that Value()
    // returns.
    return m->cellText(row, index_, true);
}

} // namespace forms

/*
 * Serves a grid's cells from a clone of the recordset, so reading rows leaves the recordset's own
 * position alone, and lays the one row in edit over them. attach() takes a recordset, counts its
 * rows and maps columns to fields; after that data() goes through cellText() and cellValue() to
 * the edit buffer, or to stored() and its row cache. Changes enter by setData() or editCell(),
 * which opens the row and lets the grid's handlers refuse the value before it stays in buf. Row
 * numbers run through the stored rows, then a new record being typed, then the add row.
 */
#pragma once
// The table model behind a BoundGrid: rows of the data control's recordset read
// through a clone, and the row being edited held apart until it is written.
// Private to the grid (BoundGrid.cpp and its friends).
#include "platform/forms/BoundGrid.h"
#include "platform/vb/vb.h"

#include <QAbstractTableModel>
#include <QHash>

namespace forms {

namespace gridmodel {

// Null becomes an empty text. A Single that arrives as a number is narrowed with CSng first, so
// that its text is made from a Single and not from a wider type. A value CStr rejects falls back
// to Qt's own conversion, so painting a cell does not throw for it.
inline QString plainText(const QVariant &v, int fieldType)
{
    if (vb::IsNull(v))
        return QString();
    try {
        if (fieldType == dao::dbSingle && v.typeId() != QMetaType::QString)
            return vb::CStr(vb::CSng(v));
        return vb::CStr(v);
    } catch (const std::exception &) {
        return v.toString();
    }
}

} // namespace gridmodel

// ---- Model ------------------------------------------------------------------------------

class GridModel : public QAbstractTableModel
{
public:
    explicit GridModel(BoundGrid *g) : QAbstractTableModel(g), grid(g) {}
    using QAbstractTableModel::beginInsertRows;
    using QAbstractTableModel::beginRemoveRows;
    using QAbstractTableModel::beginResetModel;
    using QAbstractTableModel::endInsertRows;
    using QAbstractTableModel::endRemoveRows;
    using QAbstractTableModel::endResetModel;
    // The listener captures this model, so it must be gone before the model is, as others may
    // still hold the recordset.
    ~GridModel() override { detach(); }

    BoundGrid *grid;
    std::shared_ptr<dao::Recordset> rs;
    std::unique_ptr<dao::Recordset> reader;
    int listener = -1;
    // Stored records only: neither the new record being typed nor the add row is counted.
    int rows = 0;
    QList<int> types;                       // field type per column
    QList<int> fieldIndex;                  // the column's field in the recordset, -1 when none
    // Row number to the values of all columns, in column order; filled by stored() on first use.
    mutable QHash<int, QVariantList> cache;
    int editRow = -1;
    bool editNew = false;
    // One slot per column, meaningful only where dirty is true; the other cells of the row still
    // come from stored().
    QVariantList buf;
    QList<bool> dirty;
    int focusRow = -1;                      // the row Columns(i) speak of during an event
    int refusals = 0;                       // cell changes refused so far

    bool live() const { return rs && rs->IsOpen(); }
    // The empty row for new records; while a new record is typed it sits
    // under that record's row, so Tab from its last cell has a row to go to.
    int addRow() const
    {
        // With 5 stored rows the add row is row 5; while a new record is typed in row 5 it is row
        // 6. It is -1 when records cannot be added.
        return grid->allowAddNew_ && live() && rs->Updatable() ? rows + (editNew ? 1 : 0) : -1;
    }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        if (parent.isValid() || !live())
            return 0;
        // Continuing that example, 5 stored rows give 6 rows when idle and 7 while a new record is
        // typed.
        return rows + (editNew ? 1 : 0) + (addRow() >= 0 ? 1 : 0);
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(grid->columns_.size());
    }

    void detach()
    {
        if (rs && listener >= 0 && rs->IsOpen())
            rs->RemoveListener(listener);
        listener = -1;
    }

    void attach(std::shared_ptr<dao::Recordset> r)
    {
        beginResetModel();
        // Has to run while rs is still the old recordset, since the listener number belongs to
        // that one.
        detach();
        rs = std::move(r);
        reader.reset();
        rows = 0;
        cache.clear();
        editRow = -1;
        editNew = false;
        if (live()) {
            listener = rs->AddListener([this](dao::Recordset::Event ev) {
                using E = dao::Recordset::Event;
                // Changes made while the grid's guard_ is set are passed over; other writes and
                // deletions lead to a recount.
                if (grid->guard_ || !(ev == E::RecordWritten || ev == E::RecordDeleted))
                    return;
                recount();
            });
            try {
                reader = rs->Clone();
                // The last record's zero-based position gives the count: position 4 means 5 rows.
                // An empty recordset skips the move, as it has no last record to go to.
                if (!(reader->EOF() && reader->BOF()) || rs->RecordCount() > 0) {
                    reader->MoveLast();
                    rows = reader->AbsolutePosition() + 1;
                }
            } catch (const std::exception &) {
                // A recordset that cannot be cloned or counted shows no stored rows; the failure
                // is not passed on.
                rows = 0;
            }
        }
        if (grid->autoColumns_ || grid->columns_.isEmpty()) {
            // No columns set up: one per field, replaced with the next recordset.
            grid->autoColumns_ = true;
            qDeleteAll(grid->columns_);
            grid->columns_.clear();
            if (live())
                for (int i = 0; i < rs->FieldCount(); ++i) {
                    auto *c = new GridColumn(grid, i);
                    c->dataField_ = c->caption_ = rs->Fields(i).Name();
                    grid->columns_ << c;
                }
        }
        // Needs the final columns, and must be done before the reset ends, when views begin to
        // read cells again.
        readTypes();
        endResetModel();
    }

    void readTypes()
    {
        types.clear();
        fieldIndex.clear();
        for (GridColumn *c : grid->columns_) {
            // A column whose field is not found keeps these defaults: its cells read as null and
            // count as text. Both lists get an entry for it, so they stay in step with the
            // columns.
            int t = dao::dbText;
            int i = -1;
            if (live())
                if (dao::Field *f = rs->Fields().find(c->DataField())) {
                    t = f->Type();
                    for (int k = 0; k < rs->FieldCount(); ++k)
                        if (&rs->Fields(k) == f)
                            i = k;
                }
            types << t;
            fieldIndex << i;
        }
    }

    // Rows added or removed behind the grid's back: count again.
    void recount()
    {
        auto keep = rs;
        // The reset inside attach() clears the view's current cell, so its place is noted first
        // and restored only if that row still exists. A row edit that is open is given up on the
        // way.
        const int row = grid->currentIndex().row();
        const int col = grid->currentIndex().column();
        attach(keep);
        if (row >= 0 && row < rowCount())
            grid->setCurrentIndex(index(row, qMax(0, col)));
    }

    QVariant stored(int row, int col) const
    {
        if (!reader || row < 0 || row >= rows || col < 0 || col >= grid->columns_.size())
            return QVariant();
        auto it = cache.find(row);
        if (it == cache.end()) {
            QVariantList values;
            try {
                // Moving the clone is done once per row: all columns are read together, and later
                // cells of the row come from the cache.
                reader->setAbsolutePosition(row);
                values.reserve(grid->columns_.size());
                for (int i = 0; i < grid->columns_.size(); ++i) {
                    // Each column's field is found once per recordset, not once per cell.
                    const int k = fieldIndex.value(i, -1);
                    values << (k >= 0 ? reader->Fields(k).Value() : QVariant());
                }
            } catch (const std::exception &) {
                // The partly filled list is thrown away and the row is cached as all nulls, so a
                // failing row is not read again until the cache is cleared.
                values = QVariantList();
                for (int i = 0; i < grid->columns_.size(); ++i)
                    values << QVariant();
            }
            it = cache.insert(row, values);
        }
        return it->value(col);
    }

    QVariant cellValue(int row, int col) const
    {
        // A typed value comes before the stored one. Untouched cells of a new record fall through
        // to stored(), which answers null because that row lies past the stored rows.
        if (row == editRow && col >= 0 && col < dirty.size() && dirty[col])
            return buf[col];
        if (row == addRow())
            return QVariant();
        return stored(row, col);
    }

    QString cellText(int row, int col, bool forDisplay) const
    {
        const QVariant v = cellValue(row, col);
        GridColumn *c = grid->columns_.value(col);
        if (forDisplay && c && !c->NumberFormat().isEmpty() && !vb::IsNull(v)) {
            try {
                // A format that cannot be applied to the value leaves the plain text below to be
                // shown.
                return vb::Format(v, c->NumberFormat());
            } catch (const std::exception &) {
            }
        }
        return gridmodel::plainText(v, types.value(col, dao::dbText));
    }

    // The alignment of a column's texts: as set, or texts left and numbers right.
    int alignment(int col) const
    {
        GridColumn *c = grid->columns_.value(col);
        int a = c ? c->Alignment() : dbgGeneral;
        if (a == dbgGeneral) {
            const int t = types.value(col, dao::dbText);
            a = (t == dao::dbText || t == dao::dbMemo) ? dbgLeft : dbgRight;
        }
        const Qt::Alignment h = a == dbgRight ? Qt::AlignRight : a == dbgCenter ? Qt::AlignHCenter : Qt::AlignLeft;
        return int(h | Qt::AlignVCenter);
    }

    QVariant data(const QModelIndex &idx, int role) const override
    {
        if (!idx.isValid())
            return QVariant();
        switch (role) {
        case Qt::DisplayRole: return cellText(idx.row(), idx.column(), true);
        // The editor gets the text without NumberFormat, the same text setData() compares with to
        // tell whether anything was typed.
        case Qt::EditRole: return cellText(idx.row(), idx.column(), false);
        case Qt::TextAlignmentRole: return alignment(idx.column());
        default: return QVariant();
        }
    }

    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (role != Qt::DisplayRole)
            return QVariant();
        if (o == Qt::Horizontal) {
            GridColumn *c = grid->columns_.value(section);
            return c ? c->Caption() : QVariant();
        }
        if (section == editRow)
            return QStringLiteral("✎");
        if (section == addRow())
            return QStringLiteral("*");
        return QString();
    }

    Qt::ItemFlags flags(const QModelIndex &idx) const override
    {
        Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
        GridColumn *c = grid->columns_.value(idx.column());
        if (!c || c->Locked() || !live() || !rs->Updatable())
            return f;
        // The add row and a new record in edit follow allowAddNew_, stored rows follow
        // allowUpdate_; a grid may thus accept new records while its existing ones stay read-only.
        const bool adding = idx.row() == addRow() || (editNew && idx.row() == editRow);
        if (adding ? grid->allowAddNew_ : grid->allowUpdate_)
            f |= Qt::ItemIsEditable;
        return f;
    }

    bool setData(const QModelIndex &idx, const QVariant &value, int role) override
    {
        if (role != Qt::EditRole || !idx.isValid())
            return false;
        const int row = idx.row();
        const int col = idx.column();
        const QString text = value.toString();
        // Also a cell reopened over a value typed before: nothing is typed now,
        // so there is nothing to check (a refusal would hold the cursor there).
        if (text == cellText(row, col, false))
            return false;   // left without a change
        // A cell that was emptied is kept as null, not as an empty string.
        return editCell(row, col, text.isEmpty() ? QVariant() : QVariant(text));
    }

    bool editCell(int row, int col, const QVariant &v)
    {
        // Read before the buffer changes, since BeforeColUpdate is given the value the cell had
        // until now.
        const QVariant old = cellValue(row, col);
        if (editRow != row) {
            // Only one row is in edit at a time: going to another row first has the grid update
            // the open one, and if that fails the new change is refused too.
            if (editRow >= 0 && !grid->UpdateRow()) {
                ++refusals;
                return false;
            }
            const bool isNew = row == addRow();
            if (isNew) {
                int cancel = 0;
                try {
                    // Asked before any edit state changes, so a cancelled insert leaves the rows
                    // as they were. A handler that throws counts as a cancel.
                    emit grid->BeforeInsert(&cancel);
                } catch (const std::exception &e) {
                    cancel = 1;
                    grid->raiseError(e);
                }
                if (cancel) {
                    ++refusals;
                    return false;
                }
            }
            if (isNew) {
                // The add row turns into the new record under the same number, and a fresh add row
                // appears below it: typing in row 5 inserts row 6. The edit fields change between
                // begin and end because rowCount() depends on them.
                beginInsertRows(QModelIndex(), row + 1, row + 1);
                editRow = row;
                editNew = true;
                endInsertRows();
            } else {
                editRow = row;
                editNew = false;
            }
            buf = QVariantList();
            dirty.clear();
            for (int i = 0; i < grid->columns_.size(); ++i) {
                buf << QVariant();
                dirty << false;
            }
        }
        // Kept so that a refusal brings back what was there, be it an earlier typed value or the
        // stored one.
        const QVariant prevBuf = buf[col];
        const bool prevDirty = dirty[col];
        buf[col] = v;
        dirty[col] = true;
        int cancel = 0;
        // Lets Columns(i) speak of this row inside the handler, where Value() already gives the
        // new value and setValue() can replace it.
        focusRow = row;
        try {
            emit grid->BeforeColUpdate(col, old, &cancel);
        } catch (const std::exception &e) {
            // A handler that fails refuses the value.
            cancel = 1;
            grid->raiseError(e);
        }
        focusRow = -1;
        if (cancel) {
            ++refusals;
            buf[col] = prevBuf;
            dirty[col] = prevDirty;
            // When the refused value was the row's only change, the edit closes, and a new record
            // loses its extra row. With another column already typed, the row stays in edit.
            if (!dirty.contains(true))
                endEdit();
        }
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        emit headerDataChanged(Qt::Vertical, row, row);
        if (cancel)
            return false;
        emit grid->AfterColUpdate(col);
        return true;
    }

    // Leaves the row edit; a new record not written takes its extra row away.
    void endEdit()
    {
        if (editNew) {
            // The reverse of the insert in editCell(): with 5 stored rows, row 6 goes and row 5 is
            // the add row again.
            beginRemoveRows(QModelIndex(), rows + 1, rows + 1);
            editRow = -1;
            editNew = false;
            endRemoveRows();
        } else {
            editRow = -1;
        }
    }

    // A new record just written becomes a stored row; the add row stays under it.
    void keepNew()
    {
        editRow = -1;
        editNew = false;
        // The row count does not change, so no insert is signalled: 5 stored, one typed and the
        // add row make 7, as do 6 stored and the add row. The add row keeps its number, 6.
        ++rows;
        emit dataChanged(index(rows - 1, 0), index(rows, columnCount() - 1));
        emit headerDataChanged(Qt::Vertical, rows - 1, rows);
    }

    void dropEdit()
    {
        // Noted first because endEdit() resets editRow. Once the edit is closed the typed values
        // are no longer consulted, and the repaint shows the stored ones.
        const int row = editRow;
        endEdit();
        if (row >= 0 && row < rowCount()) {
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
            emit headerDataChanged(Qt::Vertical, row, row);
        }
    }
};

} // namespace forms

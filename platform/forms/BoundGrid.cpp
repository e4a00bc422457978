#include "platform/forms/BoundGrid.h"

#include "platform/forms/Dialogs.h"
#include "platform/forms/Keys.h"
#include "platform/forms/Screen.h"
#include "platform/vb/vb.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>

namespace forms {

namespace {

struct Counter
{
    explicit Counter(int &n) : n_(n) { ++n_; }
    ~Counter() { --n_; }
    int &n_;
};

QString plainText(const QVariant &v, int fieldType)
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

} // namespace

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
    ~GridModel() override { detach(); }

    BoundGrid *grid;
    std::shared_ptr<dao::Recordset> rs;
    std::unique_ptr<dao::Recordset> reader;
    int listener = -1;
    int rows = 0;
    QList<int> types;                       // field type per column
    mutable QHash<int, QVariantList> cache;
    int editRow = -1;
    bool editNew = false;
    QVariantList buf;
    QList<bool> dirty;
    int focusRow = -1;                      // the row Columns(i) speak of during an event

    bool live() const { return rs && rs->IsOpen(); }
    // The empty row for new records; while a new record is typed it sits
    // under that record's row, so Tab from its last cell has a row to go to.
    int addRow() const
    {
        return grid->allowAddNew_ && live() && rs->Updatable() ? rows + (editNew ? 1 : 0) : -1;
    }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        if (parent.isValid() || !live())
            return 0;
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
                if (grid->guard_ || !(ev == E::RecordWritten || ev == E::RecordDeleted))
                    return;
                recount();
            });
            try {
                reader = rs->Clone();
                if (!(reader->EOF() && reader->BOF()) || rs->RecordCount() > 0) {
                    reader->MoveLast();
                    rows = reader->AbsolutePosition() + 1;
                }
            } catch (const std::exception &) {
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
        readTypes();
        endResetModel();
    }

    void readTypes()
    {
        types.clear();
        for (GridColumn *c : grid->columns_) {
            int t = dao::dbText;
            if (live())
                if (dao::Field *f = rs->Fields().find(c->DataField()))
                    t = f->Type();
            types << t;
        }
    }

    // Rows added or removed behind the grid's back: count again.
    void recount()
    {
        auto keep = rs;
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
                reader->setAbsolutePosition(row);
                for (GridColumn *c : grid->columns_) {
                    dao::Field *f = reader->Fields().find(c->DataField());
                    values << (f ? f->Value() : QVariant());
                }
            } catch (const std::exception &) {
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
                return vb::Format(v, c->NumberFormat());
            } catch (const std::exception &) {
            }
        }
        return plainText(v, types.value(col, dao::dbText));
    }

    QVariant data(const QModelIndex &idx, int role) const override
    {
        if (!idx.isValid())
            return QVariant();
        switch (role) {
        case Qt::DisplayRole: return cellText(idx.row(), idx.column(), true);
        case Qt::EditRole: return cellText(idx.row(), idx.column(), false);
        case Qt::TextAlignmentRole: {
            GridColumn *c = grid->columns_.value(idx.column());
            int a = c ? c->Alignment() : dbgGeneral;
            if (a == dbgGeneral) {
                const int t = types.value(idx.column(), dao::dbText);
                a = (t == dao::dbText || t == dao::dbMemo) ? dbgLeft : dbgRight;
            }
            const Qt::Alignment h = a == dbgRight ? Qt::AlignRight : a == dbgCenter ? Qt::AlignHCenter : Qt::AlignLeft;
            return int(h | Qt::AlignVCenter);
        }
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
        if (text == cellText(row, col, false) && (row != editRow || !dirty.value(col)))
            return false;   // left without a change
        return editCell(row, col, text.isEmpty() ? QVariant() : QVariant(text));
    }

    bool editCell(int row, int col, const QVariant &v)
    {
        const QVariant old = cellValue(row, col);
        if (editRow != row) {
            if (editRow >= 0 && !grid->UpdateRow())
                return false;
            const bool isNew = row == addRow();
            if (isNew) {
                int cancel = 0;
                try {
                    emit grid->BeforeInsert(&cancel);
                } catch (const std::exception &e) {
                    cancel = 1;
                    grid->raiseError(e);
                }
                if (cancel)
                    return false;
            }
            if (isNew) {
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
        const QVariant prevBuf = buf[col];
        const bool prevDirty = dirty[col];
        buf[col] = v;
        dirty[col] = true;
        int cancel = 0;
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
            buf[col] = prevBuf;
            dirty[col] = prevDirty;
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
        ++rows;
        emit dataChanged(index(rows - 1, 0), index(rows, columnCount() - 1));
        emit headerDataChanged(Qt::Vertical, rows - 1, rows);
    }

    void dropEdit()
    {
        const int row = editRow;
        endEdit();
        if (row >= 0 && row < rowCount()) {
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
            emit headerDataChanged(Qt::Vertical, row, row);
        }
    }
};

// ---- Delegate: the cell editor's keys go through the grid's key events first --------

class GridDelegate : public QStyledItemDelegate
{
public:
    explicit GridDelegate(BoundGrid *g) : QStyledItemDelegate(g), grid(g) {}
    BoundGrid *grid;

    bool eventFilter(QObject *obj, QEvent *ev) override
    {
        if (ev->type() == QEvent::KeyPress || ev->type() == QEvent::KeyRelease)
            if (ControlEvents::of(grid)->eventFilter(obj, ev))
                return true;
        if (ev->type() == QEvent::KeyPress) {
            // Enter that reaches a cell moves on as Tab does, like a spreadsheet.
            auto *ke = static_cast<QKeyEvent *>(ev);
            if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) && ke->modifiers() == Qt::NoModifier) {
                QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
                return QStyledItemDelegate::eventFilter(obj, &tab);
            }
        }
        const bool handled = QStyledItemDelegate::eventFilter(obj, ev);
        if (ev->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent *>(ev)->reason();
            QWidget *now = QApplication::focusWidget();
            if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || !now
                || now == grid || grid->isAncestorOf(now))
                return handled;
            // The Tab key itself never leaves a cell (it moves to the next
            // one), so a Tab-move out of a cell comes from code sending a Tab
            // for Enter: it moves to the next cell as the key does.
            if (reason == Qt::TabFocusReason && grid->tabOnward())
                return handled;
            // The focus left the grid from inside a cell: the cell is committed
            // by now, and the row is written as when the grid itself loses it.
            grid->UpdateRow();
        }
        return handled;
    }
};

// ---- Columns ----------------------------------------------------------------------------

GridColumn::GridColumn(BoundGrid *grid, int index) : QObject(grid), grid_(grid), index_(index) {}

void GridColumn::setDataField(const QString &f)
{
    dataField_ = f;
    grid_->model_->readTypes();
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
    m->editCell(row, index_, v);
}

QString GridColumn::Text() const
{
    GridModel *m = grid_->model_;
    const int row = m->focusRow >= 0 ? m->focusRow : grid_->currentIndex().row();
    return m->cellText(row, index_, true);
}

// ---- Grid -------------------------------------------------------------------------------

BoundGrid::BoundGrid(QWidget *parent) : QTableView(parent)
{
    model_ = new GridModel(this);
    setModel(model_);
    setItemDelegate(new GridDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // Rows can be selected whole through their record selectors (to delete them).
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setTabKeyNavigation(true);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked
                    | QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    setSortingEnabled(false);
    caption_ = new QLabel(this);
    caption_->setObjectName(QStringLiteral("GridCaption"));
    caption_->setAlignment(Qt::AlignCenter);
    caption_->setTextFormat(Qt::PlainText);
    caption_->setFrameStyle(QFrame::Panel | QFrame::Raised);
    caption_->hide();
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { emit HeadClick(section); });
    // Clicking a record selector selects the row (for deleting it).
    connect(verticalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        selectRow(section);
    });
    viewport()->installEventFilter(this);
    horizontalHeader()->viewport()->installEventFilter(this);
    verticalHeader()->viewport()->installEventFilter(this);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
}

BoundGrid::~BoundGrid()
{
    model_->detach();
}

void BoundGrid::setDataSource(DataControl *dc)
{
    for (const auto &c : dcConnections_)
        disconnect(c);
    dcConnections_.clear();
    dc_ = dc;
    if (dc_) {
        dcConnections_ << connect(dc_, &DataControl::RecordsetChanged, this, &BoundGrid::rebuild);
        dcConnections_ << connect(dc_, &DataControl::Reposition, this, &BoundGrid::followRecordset);
    }
    rebuild();
}

void BoundGrid::rebuild()
{
    const int col = qMax(0, currentIndex().column());
    model_->attach(dc_ ? dc_->Recordset() : nullptr);
    if (model_->live() && model_->rowCount() > 0) {
        Counter g(guard_);
        int row = 0;
        if (model_->rs->EditMode() == dao::dbEditNone && !model_->rs->EOF() && !model_->rs->BOF())
            row = model_->rs->AbsolutePosition();
        setCurrentIndex(model_->index(row, qMin(col, qMax(0, model_->columnCount() - 1))));
    }
}

void BoundGrid::followRecordset()
{
    if (guard_ || !model_->live())
        return;
    auto &rs = *model_->rs;
    if (rs.EditMode() != dao::dbEditNone || rs.EOF() || rs.BOF())
        return;
    const int row = rs.AbsolutePosition();
    if (row == currentIndex().row())
        return;
    Counter g(guard_);
    if (model_->editRow >= 0)
        UpdateRow();
    setCurrentIndex(model_->index(row, qMax(0, currentIndex().column())));
}

GridColumn *BoundGrid::addColumn(const QString &dataField, const QString &caption)
{
    if (autoColumns_) {
        qDeleteAll(columns_);
        columns_.clear();
        autoColumns_ = false;
    }
    model_->beginResetModel();
    auto *c = new GridColumn(this, int(columns_.size()));
    c->dataField_ = dataField;
    c->caption_ = caption.isEmpty() ? dataField : caption;
    columns_ << c;
    model_->cache.clear();
    model_->readTypes();
    model_->endResetModel();
    return c;
}

void BoundGrid::clearColumns()
{
    model_->beginResetModel();
    qDeleteAll(columns_);
    columns_.clear();
    autoColumns_ = false;
    model_->cache.clear();
    model_->types.clear();
    model_->endResetModel();
}

GridColumn *BoundGrid::Columns(int index) const
{
    return columns_.value(index);
}

GridColumn *BoundGrid::Columns(const QString &dataField) const
{
    for (GridColumn *c : columns_)
        if (c->DataField().compare(dataField, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

int BoundGrid::Col() const
{
    return currentIndex().isValid() ? currentIndex().column() : -1;
}

void BoundGrid::setCol(int col)
{
    setCurrentIndex(model_->index(qMax(0, currentIndex().row()), col));
}

int BoundGrid::Row() const
{
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

void BoundGrid::setRow(int row)
{
    setCurrentIndex(model_->index(row, qMax(0, currentIndex().column())));
}

QString BoundGrid::Text() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? model_->cellText(i.row(), i.column(), true) : QString();
}

void BoundGrid::setText(const QString &t)
{
    const QModelIndex i = currentIndex();
    if (i.isValid() && (model_->flags(i) & Qt::ItemIsEditable))
        model_->editCell(i.row(), i.column(), t.isEmpty() ? QVariant() : QVariant(t));
}

void BoundGrid::setAllowAddNew(bool on)
{
    model_->beginResetModel();
    allowAddNew_ = on;
    model_->endResetModel();
}

void BoundGrid::setAllowUpdate(bool on)
{
    allowUpdate_ = on;
}

bool BoundGrid::RecordSelectors() const
{
    return !verticalHeader()->isHidden();
}

void BoundGrid::setRecordSelectors(bool on)
{
    verticalHeader()->setVisible(on);
}

QString BoundGrid::Caption() const
{
    return caption_->text();
}

void BoundGrid::setCaption(const QString &c)
{
    caption_->setText(c);
    caption_->setVisible(!c.isEmpty());
    updateGeometries();
}

int BoundGrid::RecordRows() const
{
    return model_->rows;
}

bool BoundGrid::DataChanged() const
{
    return model_->editRow >= 0;
}

void BoundGrid::raiseError(const std::exception &e)
{
    ReportDataError(e, [this](int number, int *response) { emit Error(number, response); });
}

bool BoundGrid::UpdateRow()
{
    GridModel &m = *model_;
    if (m.editRow < 0 || !m.live())
        return true;
    dao::Recordset &rs = *m.rs;
    Counter g(guard_);
    const int row = m.editRow;
    const bool isNew = m.editNew;
    // The data control does not see the grid's own moves and writes.
    int dummy = 0;
    int &dcInternal = dc_ ? dc_->internal_ : dummy;
    Counter dci(dcInternal);
    m.focusRow = row;
    auto giveUp = [&] {
        try {
            if (rs.IsOpen() && rs.EditMode() != dao::dbEditNone)
                rs.CancelUpdate();
        } catch (const std::exception &) {
        }
        m.focusRow = -1;
    };
    try {
        if (isNew) {
            rs.AddNew();
        } else {
            rs.setAbsolutePosition(row);
            rs.Edit();
        }
        for (int i = 0; i < columns_.size(); ++i)
            if (m.dirty.value(i) && !columns_[i]->DataField().isEmpty())
                rs[columns_[i]->DataField()] = m.buf[i];
    } catch (const std::exception &e) {
        giveUp();
        raiseError(e);
        return false;
    }
    int cancel = 0;
    try {
        emit BeforeUpdate(&cancel);
    } catch (const std::exception &e) {
        cancel = 1;
        raiseError(e);
    }
    if (cancel) {
        giveUp();
        return false;
    }
    try {
        rs.Update();
    } catch (const std::exception &e) {
        giveUp();
        raiseError(e);
        return false;
    }
    m.focusRow = -1;
    m.cache.remove(row);
    if (isNew) {
        m.keepNew();
        emit AfterUpdate();
        emit AfterInsert();
    } else {
        m.dropEdit();
        emit AfterUpdate();
    }
    return true;
}

void BoundGrid::FinishEdit()
{
    if (state() == QAbstractItemView::EditingState) {
        if (QWidget *editor = indexWidget(currentIndex())) {
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }
    if (model_->editRow >= 0 && !UpdateRow())
        model_->dropEdit();
}

bool BoundGrid::DeleteRow()
{
    GridModel &m = *model_;
    const int row = currentIndex().row();
    if (!allowDelete_ || !m.live() || row < 0 || row >= m.rows)
        return false;
    // Another row's pending changes are settled before the rows shift.
    if (m.editRow >= 0 && m.editRow != row && !UpdateRow())
        return false;
    int cancel = 0;
    try {
        emit BeforeDelete(&cancel);
    } catch (const std::exception &e) {
        cancel = 1;
        raiseError(e);
    }
    if (cancel)
        return false;
    {
        Counter g(guard_);
        int dummy = 0;
        Counter dci(dc_ ? dc_->internal_ : dummy);
        try {
            if (m.editRow == row)
                m.dropEdit();
            m.rs->setAbsolutePosition(row);
            m.rs->Delete();
        } catch (const std::exception &e) {
            raiseError(e);
            return false;
        }
        m.beginRemoveRows(QModelIndex(), row, row);
        --m.rows;
        m.cache.clear();
        m.endRemoveRows();
    }
    emit AfterDelete();
    // The row that takes the deleted one's place becomes the current record.
    const int now = currentIndex().row();
    if (now >= 0 && now < m.rows) {
        try {
            m.rs->setAbsolutePosition(now);
        } catch (const std::exception &) {
        }
    }
    return true;
}

void BoundGrid::ReBind()
{
    rebuild();
}

void BoundGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // The base class commits an open cell editor first.
    QTableView::currentChanged(current, previous);
    if (restoring_)
        return;
    GridModel &m = *model_;
    if (m.editRow >= 0 && current.row() != m.editRow) {
        if (!UpdateRow()) {
            // The row stays in edit: back to it.
            restoring_ = true;
            setCurrentIndex(m.index(m.editRow, qMax(0, current.column())));
            restoring_ = false;
            return;
        }
    }
    if (!guard_ && current.isValid() && current.row() != previous.row() && current.row() < m.rows
        && m.live()) {
        Counter g(guard_);
        try {
            // A click on another row moves the recordset; the data control repositions.
            m.rs->setAbsolutePosition(current.row());
        } catch (const std::exception &e) {
            raiseError(e);
        }
    }
    emit RowColChange(previous.row(), previous.column());
}

void BoundGrid::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Delete && state() != QAbstractItemView::EditingState && allowDelete_
        && selectionModel()->isRowSelected(currentIndex().row(), QModelIndex())) {
        DeleteRow();
        return;
    }
    if (e->key() == Qt::Key_Escape && model_->editRow >= 0 && state() != QAbstractItemView::EditingState) {
        // Escape drops the row's changes.
        model_->dropEdit();
        return;
    }
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier
        && state() != QAbstractItemView::EditingState) {
        // Enter moves on as Tab does, also from a cell that is not being edited.
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
        QTableView::keyPressEvent(&tab);
        e->setAccepted(tab.isAccepted());
        return;
    }
    QTableView::keyPressEvent(e);
}

QModelIndex BoundGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex cur = currentIndex();
    const QModelIndex next = QTableView::moveCursor(action, modifiers);
    if (!cur.isValid() || !next.isValid())
        return next;
    // Tab never wraps round to the other end: from the last cell it leaves the grid.
    const bool back = next.row() < cur.row() || (next.row() == cur.row() && next.column() < cur.column());
    if ((action == MoveNext && (back || next == cur)) || (action == MovePrevious && !back))
        return cur;
    return next;
}

void BoundGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    const bool next = hint == QAbstractItemDelegate::EditNextItem;
    if ((next || hint == QAbstractItemDelegate::EditPreviousItem)
        && moveCursor(next ? MoveNext : MovePrevious, Qt::NoModifier) == currentIndex()) {
        // Tab from the grid's last cell (Shift+Tab from its first) leaves the grid.
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        QAbstractScrollArea::focusNextPrevChild(next);
        return;
    }
    QTableView::closeEditor(editor, hint);
}

bool BoundGrid::tabOnward()
{
    const QModelIndex next = moveCursor(QAbstractItemView::MoveNext, Qt::NoModifier);
    if (!next.isValid() || next == currentIndex())
        return false;   // the last cell: a Tab leaves the grid
    setFocus(Qt::TabFocusReason);
    setCurrentIndex(next);
    return true;
}

void BoundGrid::focusOutEvent(QFocusEvent *e)
{
    QTableView::focusOutEvent(e);
    const auto reason = e->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return;
    QWidget *now = QApplication::focusWidget();
    if (now && (now == this || isAncestorOf(now)))
        return;
    // A Tab sent by code moves from cell to cell like the Tab key (which the
    // grid handles itself, leaving only from its last cell).
    if (reason == Qt::TabFocusReason && tabOnward())
        return;
    if (model_->editRow >= 0)
        UpdateRow();
}

bool BoundGrid::eventFilter(QObject *obj, QEvent *ev)
{
    if ((ev->type() == QEvent::MouseButtonPress || ev->type() == QEvent::MouseButtonRelease)
        && (obj == viewport() || obj == horizontalHeader()->viewport()
            || obj == verticalHeader()->viewport())) {
        auto *me = static_cast<QMouseEvent *>(ev);
        const QPoint p = mapFromGlobal(me->globalPosition().toPoint());
        const float x = float(PixelsToTwipsX(p.x()));
        const float y = float(PixelsToTwipsY(p.y()));
        const int button = ButtonOf(me->button());
        const int shift = ShiftOf(me->modifiers());
        if (ev->type() == QEvent::MouseButtonPress)
            emit MouseDown(button, shift, x, y);
        else
            emit MouseUp(button, shift, x, y);
    }
    return QTableView::eventFilter(obj, ev);
}

void BoundGrid::resizeEvent(QResizeEvent *e)
{
    QTableView::resizeEvent(e);
    updateGeometries();
}

void BoundGrid::updateGeometries()
{
    QTableView::updateGeometries();
    if (!caption_ || caption_->isHidden())
        return;
    // The caption bar sits above the column headings.
    const int h = caption_->sizeHint().height();
    const QMargins m = viewportMargins();
    if (m.top() < horizontalHeader()->height() + h)
        setViewportMargins(m.left(), horizontalHeader()->height() + h, m.right(), m.bottom());
    const QRect vg = viewport()->geometry();
    caption_->setGeometry(frameWidth(), frameWidth(), width() - 2 * frameWidth(), h);
    horizontalHeader()->setGeometry(vg.left(), vg.top() - horizontalHeader()->height(), vg.width(),
                                    horizontalHeader()->height());
    verticalHeader()->setGeometry(vg.left() - verticalHeader()->width(), vg.top(),
                                  verticalHeader()->width(), vg.height());
}

} // namespace forms

#include "platform/forms/BoundGrid.h"
#include "platform/forms/Accessible.h"
#include "platform/forms/BoundGridPaint.h"

#include "platform/forms/Dialogs.h"
#include "platform/forms/GridHeadings.h"
#include "platform/forms/GridModel.h"
#include "platform/forms/Keys.h"
#include "platform/forms/Screen.h"
#include "platform/forms/SwallowClick.h"
#include "platform/vb/vb.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMetaProperty>
#include <QMenu>
#include <QMenuBar>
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

} // namespace

// ---- Delegate: the cell editor's keys go through the grid's key events first --------

class GridDelegate : public QStyledItemDelegate
{
public:
    explicit GridDelegate(BoundGrid *g) : QStyledItemDelegate(g), grid(g) {}
    BoundGrid *grid;

    // The grid's model answers two of the roles the stock reading asks for, one
    // call each: the text and its alignment. The option comes out as that
    // reading leaves it (no font, colour, check box, icon or background of the
    // cell's own).
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        if (index.model() != grid->model_ || !index.isValid()) {
            QStyledItemDelegate::initStyleOption(option, index);
            return;
        }
        const GridModel &m = *grid->model_;
        option->index = index;
        option->displayAlignment = Qt::Alignment(m.alignment(index.column()));
        option->features |= QStyleOptionViewItem::HasDisplay;
        option->text = displayText(m.cellText(index.row(), index.column(), true), option->locale);
        option->backgroundBrush = QBrush();
        option->styleObject = nullptr;
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        grid->paintPendingLines(p);
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        if (PaintPlainCell(p, opt))
            return;
        QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, p, opt.widget);
    }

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
        if (ev->type() == QEvent::FocusOut) {
            auto *editor = qobject_cast<QWidget *>(obj);
            const auto reason = static_cast<QFocusEvent *>(ev)->reason();
            QWidget *now = QApplication::focusWidget();
            if (editor && (reason == Qt::MenuBarFocusReason || reason == Qt::PopupFocusReason)) {
                // A menu (Alt+F opens one from inside Qt's shortcut dispatch)
                // holds the focus only while it is worked and gives it back:
                // the cell stays open with what was typed, nothing is checked
                // now, and no box can run inside the menu's own event.
                grid->watchMenuBar(editor);
                return false;
            }
            const bool inGrid = now && (now == grid || grid->isAncestorOf(now));
            if (editor && inGrid && reason == Qt::MouseFocusReason) {
                // A click inside the grid: the move it makes commits the cell
                // (mousePressEvent), where a refusal keeps the cursor. A click
                // that moves nothing gives the open cell its focus back.
                QPointer<QWidget> ed(editor);
                AfterEvent(ed, [ed, g = grid] {
                    if (ed && ed->isVisible() && QApplication::focusWidget() == g)
                        ed->setFocus(Qt::OtherFocusReason);
                });
                return false;
            }
            if (!editor || reason == Qt::ActiveWindowFocusReason || !now || inGrid)
                return QStyledItemDelegate::eventFilter(obj, ev);
            // Whatever the checks report waits until the focus change has returned.
            DeferBoxes defer(grid);
            // The Tab key itself never leaves a cell (it moves to the next
            // one), so a Tab-move out of a cell comes from code sending a Tab
            // for Enter: it moves to the next cell as the key does.
            if (reason == Qt::TabFocusReason) {
                const int refused = grid->model_->refusals;
                const bool handled = QStyledItemDelegate::eventFilter(obj, ev);
                if (grid->model_->refusals != refused)
                    grid->setFocus(Qt::TabFocusReason);   // a refused cell keeps the cursor
                else if (!grid->tabOnward())
                    grid->UpdateRow();
                return handled;
            }
            // A refused cell keeps the focus: the control clicked does not act.
            if (leaveCell(editor) && reason == Qt::MouseFocusReason)
                SwallowClick();
            return false;
        }
        return QStyledItemDelegate::eventFilter(obj, ev);
    }

    // The focus left the grid from inside a cell: the cell is committed, and
    // the row written as when the grid itself loses the focus. A refused cell
    // stays open with what was typed and takes the focus back once its
    // message has been seen, so no edit is lost on the way out. True when
    // the cell was refused and stays open.
    bool leaveCell(QWidget *editor)
    {
        GridModel &m = *grid->model_;
        const int before = m.refusals;
        QPointer<QWidget> ed(editor);
        const QMetaProperty typed = editor->metaObject()->userProperty();
        const QVariant text = typed.read(editor);
        emit commitData(editor);
        if (!ed)
            return false;
        if (m.refusals != before) {
            // The refusal showed the cell's old value again, also in the editor.
            typed.write(ed, text);
            AfterEvent(ed, [ed] {
                if (ed && ed->isVisible())
                    ed->setFocus(Qt::OtherFocusReason);
            });
            return true;
        }
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
        grid->UpdateRow();
        return false;
    }
};

// ---- Grid -------------------------------------------------------------------------------

BoundGrid::BoundGrid(QWidget *parent) : QTableView(parent)
{
    // As the table's own headings are set up.
    for (const Qt::Orientation o : {Qt::Horizontal, Qt::Vertical}) {
        auto *headings = new GridHeadings(o, this);
        headings->setSectionsClickable(true);
        headings->setHighlightSections(true);
        if (o == Qt::Horizontal)
            setHorizontalHeader(headings);
        else
            setVerticalHeader(headings);
    }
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
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        keepRefusedCell();
        emit HeadClick(section);
    });
    // Clicking a record selector selects the row (for deleting it).
    connect(verticalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (!keepRefusedCell())
            selectRow(section);
    });
    viewport()->installEventFilter(this);
    horizontalHeader()->viewport()->installEventFilter(this);
    verticalHeader()->viewport()->installEventFilter(this);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // The view strokes each grid line pixel by pixel, a good part of a whole
    // paint of the rows; the grid fills the same pixels itself (paintGridLines).
    // The cells keep the room the lines take: that follows showGrid, not the pen.
    setGridStyle(Qt::NoPen);
    if (QStyle *own = GridStyleFor(this))
        setStyle(own);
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
    model_->fieldIndex.clear();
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
    GridModel &m = *model_;
    const int refused = m.refusals;
    // The base class commits an open cell editor first.
    QTableView::currentChanged(current, previous);
    if (restoring_)
        return;
    const bool refusedByKey = refusalsAtKey_ >= 0 && m.refusals != refusalsAtKey_;
    if ((m.refusals != refused || refusedByKey) && previous.isValid()) {
        // A refused cell keeps the cursor (with its previous value), so
        // what is typed next lands where the user means it, not a cell on.
        restoring_ = true;
        setCurrentIndex(previous);
        restoring_ = false;
        return;
    }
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
    // An arrow key over an open cell commits it when the focus comes back to
    // the grid, before the move: a refusal there cancels the move.
    const int outer = refusalsAtKey_;
    refusalsAtKey_ = model_->refusals;
    QTableView::keyPressEvent(e);
    refusalsAtKey_ = outer;
}

void BoundGrid::mousePressEvent(QMouseEvent *e)
{
    // A click on another cell commits the open one as it moves there (a
    // refusal keeps the cursor: currentChanged).
    QTableView::mousePressEvent(e);
    keepRefusedCell();
}

bool BoundGrid::keepRefusedCell()
{
    if (refusalsAtPress_ < 0 || model_->refusals == refusalsAtPress_)
        return false;
    // The press that could not leave a refused cell selects nothing else.
    if (currentIndex().isValid())
        selectionModel()->select(currentIndex(), QItemSelectionModel::ClearAndSelect);
    // The cell's editor closed while the warning held the window, and the
    // focus went on to the card's next control, where the window system gives
    // it back: the keys typed after the warning belong to the refused cell.
    QPointer<BoundGrid> g(this);
    AfterEvent(this, [g] {
        if (g && g->isVisible() && !g->hasFocus() && !g->isAncestorOf(QApplication::focusWidget()))
            g->setFocus(Qt::OtherFocusReason);
    });
    return true;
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

void BoundGrid::commitData(QWidget *editor)
{
    const int before = model_->refusals;
    refusedEditor_ = nullptr;
    QTableView::commitData(editor);
    if (model_->refusals != before)
        refusedEditor_ = editor;
}

void BoundGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (editor && editor == refusedEditor_) {
        // Tab or Enter over a refused cell does not move on: the cursor stays
        // in it, showing its previous value. The warning's box took the focus
        // from the editor, so the grid claims it for when the box is gone.
        refusedEditor_ = nullptr;
        if (hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem) {
            QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
            setFocus(Qt::OtherFocusReason);
            return;
        }
    }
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
    if (reason == Qt::MenuBarFocusReason) {
        watchMenuBar(nullptr);
        return;
    }
    DeferBoxes defer(this);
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

void BoundGrid::leaveCell(QWidget *editor)
{
    static_cast<GridDelegate *>(itemDelegate())->leaveCell(editor);
}

void BoundGrid::watchMenuBar(QWidget *editor)
{
    menuEditor_ = editor;
    menuBarHolds_ = true;
    if (menuWatch_)
        return;
    menuWatch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (!menuBarHolds_)
            return;
        const FocusAfterMenu where = focusAfterMenu(this, now);
        if (where == FocusAfterMenu::Back)
            menuBarHolds_ = false;   // back where it was: no leaving
        if (where != FocusAfterMenu::OnToAnother)
            return;
        // From the menu bar on to another control: the grid is left now.
        menuBarHolds_ = false;
        DeferBoxes defer(this);
        if (menuEditor_ && indexWidget(currentIndex()) == menuEditor_)
            leaveCell(menuEditor_);
        else if (model_->editRow >= 0)
            UpdateRow();
    });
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
        if (ev->type() == QEvent::MouseButtonPress) {
            refusalsAtPress_ = model_->refusals;
            emit MouseDown(button, shift, x, y);
        } else {
            emit MouseUp(button, shift, x, y);
        }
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

// A menu that closes gives the focus back with no word to a screen reader,
// still on the menu that is gone: the current cell is told again.
void BoundGrid::focusInEvent(QFocusEvent *e)
{
    QTableView::focusInEvent(e);
    if (e->reason() == Qt::PopupFocusReason)
        TellCurrentCell(this);
}

} // namespace forms

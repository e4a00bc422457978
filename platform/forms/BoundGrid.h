#pragma once
// The data-bound grid: a table over the recordset of a DataControl.
//
// Each row is a record of the recordset (read through a clone, so painting
// never moves it); the current row of the grid is the recordset's current
// record: clicking another row moves the recordset (and the data control
// raises Reposition), and a move made by code moves the grid. With
// AllowAddNew an empty row at the end takes new records.
//
// Editing: a cell's change is checked when the cell is left
// (BeforeColUpdate with the previous value and a cancel flag; during it
// Columns(i).Value is the new value and may be replaced); the row is written
// when it is left or the grid loses the focus (BeforeUpdate with a cancel
// flag: during it the recordset is already in Edit/AddNew with the row's
// values, so the handler may set further fields on it; a cancelled write
// keeps the row in edit). Insert and delete raise Before/After events. A
// database error raises Error, then a message box unless the handler answers
// vbDataErrContinue. Key events of the grid and of its cell editor come
// through ControlEvents::of(grid); Tab (also a Tab-move made by code, as key
// filters send for Enter) goes from cell to cell and row to row.
#include "platform/forms/DataControl.h"

#include <QList>
#include <QPointer>
#include <QRegion>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVariant>
#include <memory>

class QLabel;
class QPainter;

namespace forms {

class BoundGrid;
class GridModel;

enum AlignmentConstants : int { dbgLeft = 0, dbgRight = 1, dbgCenter = 2, dbgGeneral = 3 };

class GridColumn : public QObject
{
    Q_OBJECT
public:
    GridColumn(BoundGrid *grid, int index);

    int ColIndex() const { return index_; }
    QString DataField() const { return dataField_; }
    void setDataField(const QString &f);
    QString Caption() const { return caption_; }
    void setCaption(const QString &c);
    double Width() const;                 // twips
    void setWidth(double twips);
    bool Locked() const { return locked_; }
    void setLocked(bool on) { locked_ = on; }
    bool Visible() const;
    void setVisible(bool on);
    int Alignment() const { return alignment_; }
    void setAlignment(int a);
    QString NumberFormat() const { return numberFormat_; }
    void setNumberFormat(const QString &f);

    // The cell of the current row: the value being edited, or the stored one.
    QVariant Value() const;
    void setValue(const QVariant &v);
    QString Text() const;
    void setText(const QString &t) { setValue(t); }

private:
    friend class BoundGrid;
    friend class GridModel;
    BoundGrid *grid_;
    int index_;
    QString dataField_;
    QString caption_;
    QString numberFormat_;
    bool locked_ = false;
    int alignment_ = dbgGeneral;
};

class BoundGrid : public QTableView
{
    Q_OBJECT
    Q_PROPERTY(int Col READ Col WRITE setCol)
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
public:
    explicit BoundGrid(QWidget *parent = nullptr);
    ~BoundGrid() override;

    void setDataSource(DataControl *dc);
    DataControl *DataSource() const { return dc_; }

    // Columns, set up before data arrive; with none, one column per field.
    GridColumn *addColumn(const QString &dataField, const QString &caption = QString());
    void clearColumns();
    GridColumn *Columns(int index) const;              // 0-based; nullptr when out of range
    GridColumn *Columns(const QString &dataField) const;
    int ColumnCount() const { return int(columns_.size()); }

    int Col() const;               // current column, -1 with none
    void setCol(int col);
    int Row() const;               // current row (0-based, the add row last), -1 with none
    void setRow(int row);
    QString Text() const;          // the current cell's text
    void setText(const QString &t);

    bool AllowAddNew() const { return allowAddNew_; }
    void setAllowAddNew(bool on);
    bool AllowDelete() const { return allowDelete_; }
    void setAllowDelete(bool on) { allowDelete_ = on; }
    bool AllowUpdate() const { return allowUpdate_; }
    void setAllowUpdate(bool on);
    bool RecordSelectors() const;
    void setRecordSelectors(bool on);
    QString Caption() const;
    void setCaption(const QString &c);

    // Rows of the recordset (the add row not counted).
    int RecordRows() const;
    // Whether the current row holds changes not yet written.
    bool DataChanged() const;
    // Writes the row in edit now (as leaving it would); false when refused.
    bool UpdateRow();
    // Commits a cell still being typed and writes the row in edit, with the
    // grid's events, as leaving the grid does; a row refused is dropped.
    // For the owner to call while it closes and can still answer the events.
    void FinishEdit();
    // Deletes the current record (as the Delete key on a selected row does).
    bool DeleteRow();
    // Reads the recordset again (after changes made by code).
    void ReBind();

signals:
    void HeadClick(int ColIndex);
    void BeforeColUpdate(int ColIndex, QVariant OldValue, int *Cancel);
    void AfterColUpdate(int ColIndex);
    void BeforeUpdate(int *Cancel);
    void AfterUpdate();
    void BeforeInsert(int *Cancel);
    void AfterInsert();
    void BeforeDelete(int *Cancel);
    void AfterDelete();
    void MouseDown(int Button, int Shift, float X, float Y);
    void MouseUp(int Button, int Shift, float X, float Y);
    void RowColChange(int LastRow, int LastCol);
    void Error(int DataError, int *Response);

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    bool eventFilter(QObject *obj, QEvent *ev) override;
    void updateGeometries() override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void commitData(QWidget *editor) override;
    void focusInEvent(QFocusEvent *e) override;

private:
    friend class GridColumn;
    friend class GridModel;
    friend class GridDelegate;
    void rebuild();
    // The grid lines, where the view would stroke them, as filled rows of pixels.
    void paintGridLines(const QRegion &region, QPainter &painter);
    // Paints the lines of the paint under way with the view's own painter
    // (the first cell's), sparing a painter of their own; false when that
    // painter is not as a fresh one would be.
    bool paintPendingLines(QPainter *painter);
    bool tabOnward();
    // After a mouse press: whether it was refused leaving the open cell (the
    // cursor stayed); if so only that cell is selected.
    bool keepRefusedCell();
    void followRecordset();
    void raiseError(const std::exception &e);
    // Leaves the cell being typed for a control outside the grid.
    void leaveCell(QWidget *editor);
    // The menu bar took the focus (from `editor`, or from the grid itself):
    // the grid is left only if the focus goes on from there to another control.
    void watchMenuBar(QWidget *editor);

    QRegion linesPending_;        // the grid lines still to paint in this paint
    QPointer<DataControl> dc_;
    QList<GridColumn *> columns_;
    bool autoColumns_ = false;
    GridModel *model_ = nullptr;
    QLabel *caption_ = nullptr;
    bool allowAddNew_ = false;
    bool allowDelete_ = false;
    bool allowUpdate_ = true;
    int guard_ = 0;               // the grid moves the recordset itself
    bool restoring_ = false;
    QPointer<QWidget> refusedEditor_;   // its last commit was refused
    int refusalsAtKey_ = -1;            // refusals when the key being handled came
    int refusalsAtPress_ = -1;          // refusals when the last mouse press came
    bool menuBarHolds_ = false;
    QPointer<QWidget> menuEditor_;
    QMetaObject::Connection menuWatch_;
    QList<QMetaObject::Connection> dcConnections_;
};

} // namespace forms

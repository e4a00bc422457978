#pragma once
// The data control: a record navigator (first, previous, caption, next, last)
// over a dao::Recordset, with bound controls that show the fields of the
// current row and write their changes back.
//
// The recordset comes either from RecordSource (a table name or SELECT text)
// opened on Database when Refresh runs, or is assigned by code (setRecordset),
// e.g. a shared recordset that the window's opener left open. Code may move the
// recordset directly (Recordset()->MoveNext(), setBookmark...): every change
// of the current row is seen, the controls follow and Reposition is raised.
//
// Leaving a row whose bound controls were changed raises Validate(action,
// save) and, while save stays true, writes the changed controls into the row
// being left. A write the database refuses raises Error (then a message box
// unless the handler answers vbDataErrContinue), and the move is undone so the
// typed values stay on screen. UpdateRecord writes every bound control into
// the current row (or the row being added) without Validate.
//
// Bound controls: QLineEdit, QTextEdit, QPlainTextEdit, QComboBox, QCheckBox
// (written back) and QLabel (shown only). Each keeps its DataField and its
// DataChanged flag as the widget's properties "DataField" and "DataChanged".
#include "platform/dao/dao.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QToolButton;

namespace forms {

// Actions reported to Validate.
enum DataActionConstants : int {
    vbDataActionCancel = 0,
    vbDataActionMoveFirst = 1,
    vbDataActionMovePrevious = 2,
    vbDataActionMoveNext = 3,
    vbDataActionMoveLast = 4,
    vbDataActionAddNew = 5,
    vbDataActionUpdate = 6,
    vbDataActionDelete = 7,
    vbDataActionFind = 8,
    vbDataActionBookmark = 9,
    vbDataActionClose = 10,
    vbDataActionUnload = 11,
};

// Answers of the Error event.
enum DataErrorConstants : int { vbDataErrContinue = 0, vbDataErrDisplay = 1 };

// Offers a failure to a control's Error event (number and a response that
// starts as vbDataErrDisplay) and shows it unless the handler answers otherwise.
void ReportDataError(const std::exception &e, const std::function<void(int, int *)> &raiseEvent);

enum EOFActionConstants : int { vbEOFActionMoveLast = 0, vbEOFActionEOF = 1, vbEOFActionAddNew = 2 };
enum BOFActionConstants : int { vbBOFActionMoveFirst = 0, vbBOFActionBOF = 1 };
enum RecordsetTypeConstants : int { vbRSTypeTable = 0, vbRSTypeDynaset = 1, vbRSTypeSnapShot = 2 };

class DataControl : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(QString RecordSource READ RecordSource WRITE setRecordSource)
    Q_PROPERTY(QString DatabaseName READ DatabaseName WRITE setDatabaseName)
public:
    explicit DataControl(QWidget *parent = nullptr);
    ~DataControl() override;

    // ---- Properties ------------------------------------------------------------------
    QString Caption() const;
    void setCaption(const QString &caption);

    // The database the record source is opened on. Setting a name alone opens
    // that file anew at the next Refresh (which fails while the program holds it
    // exclusively); pass the program's open database with setDatabase instead.
    QString DatabaseName() const;
    void setDatabaseName(const QString &path);
    std::shared_ptr<dao::Database> Database() const { return db_; }
    void setDatabase(std::shared_ptr<dao::Database> db);

    QString RecordSource() const { return recordSource_; }
    void setRecordSource(const QString &source) { recordSource_ = source; }
    int RecordsetType() const { return recordsetType_; }
    void setRecordsetType(int type) { recordsetType_ = type; }
    bool ReadOnly() const { return readOnly_; }
    void setReadOnly(bool on) { readOnly_ = on; }
    bool Exclusive() const { return exclusive_; }
    void setExclusive(bool on) { exclusive_ = on; }
    QString Connect() const { return connect_; }
    void setConnect(const QString &c) { connect_ = c; }
    int EOFAction() const { return eofAction_; }
    void setEOFAction(int a) { eofAction_ = a; }
    int BOFAction() const { return bofAction_; }
    void setBOFAction(int a) { bofAction_ = a; }

    // The recordset shown (nullptr before the first Refresh or assignment).
    std::shared_ptr<dao::Recordset> Recordset() const { return rs_; }
    // Shows another recordset (its current row, or its first when it has none).
    void setRecordset(std::shared_ptr<dao::Recordset> rs);

    // ---- Methods -----------------------------------------------------------------------
    // Opens the record source again (or runs an assigned recordset's query
    // again) and shows the first row. A row being added is dropped, and
    // changes typed into the controls are not written.
    void Refresh();
    // Writes every bound control into the current row, or into the row being
    // added, without raising Validate. Errors are raised to the caller.
    void UpdateRecord();
    // Shows the current row again, dropping what was typed.
    void UpdateControls();

    // The navigator buttons, as the user presses them.
    void MoveFirst();
    void MovePrevious();
    void MoveNext();
    void MoveLast();

    // ---- Bound controls -----------------------------------------------------------------
    void bind(QWidget *control, const QString &dataField);
    void unbind(QWidget *control);
    QList<QWidget *> boundControls() const;
    static QString DataField(const QWidget *control);
    static bool DataChanged(const QWidget *control);
    static void setDataChanged(QWidget *control, bool changed);
    static DataControl *DataSource(const QWidget *control);

    // The form that owns this control is unloading: the current row's changes
    // are validated and written (vbDataActionUnload); a row being added is
    // dropped. Forms::unload calls it before Form_Unload; a refused write is
    // reported once and not tried again.
    void formUnloading();
    // Lets go of the recordset and the database (the form is gone): an
    // unloaded form pending deletion keeps no database file in use.
    void release();

signals:
    // The current row changed (also when its bookmark is set to itself).
    void Reposition();
    // Before the current row is left with changed controls. Action 0 cancels
    // the action; Save false leaves the changes unwritten.
    void Validate(int *Action, int *Save);
    // A database error met by the control itself; Response vbDataErrDisplay
    // (the default) shows it in a message box.
    void Error(int DataErr, int *Response);
    // Another recordset is shown, or the same one was queried again (for grids).
    void RecordsetChanged();

private:
    friend class BoundGrid;
    struct Bound
    {
        QPointer<QWidget> control;
        QString field;
        QList<QMetaObject::Connection> connections;
    };

    void attach(std::shared_ptr<dao::Recordset> rs);
    void detach();
    void onRecordsetEvent(dao::Recordset::Event ev);
    void handleEvent(dao::Recordset::Event ev);
    // Validates and writes the displayed row's changes before `action`;
    // false when the action is to be cancelled or the write failed.
    bool leaveRow(int action, bool afterMove);
    bool writeChanged(bool all, const dao::Bookmark &row);
    void showCurrent();
    void clearControls();
    void setControlValue(QWidget *w, const QVariant &v, int fieldType);
    QVariant controlValue(QWidget *w) const;
    bool anyChanged() const;
    void clearChanged();
    void raiseError(const std::exception &e);
    int inferAction() const;
    void buttonMove(int action);

    std::shared_ptr<dao::Database> db_;
    QString databaseName_;
    QString recordSource_;
    QString connect_;
    int recordsetType_ = vbRSTypeDynaset;
    bool readOnly_ = false;
    bool exclusive_ = false;
    int eofAction_ = vbEOFActionMoveLast;
    int bofAction_ = vbBOFActionMoveFirst;

    std::shared_ptr<dao::Recordset> rs_;
    int listener_ = -1;
    QList<Bound> bound_;
    dao::Bookmark shown_;      // the row the controls show (empty: none or a new row)
    int shownPosition_ = -1;
    bool shownAdd_ = false;
    int internal_ = 0;         // >0 while the control moves or writes the recordset itself
    bool loading_ = false;     // the controls are being filled: no DataChanged

    QToolButton *btnFirst_ = nullptr;
    QToolButton *btnPrev_ = nullptr;
    QToolButton *btnNext_ = nullptr;
    QToolButton *btnLast_ = nullptr;
    QLabel *caption_ = nullptr;
};

} // namespace forms

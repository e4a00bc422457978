#include "platform/forms/DataControl.h"

#include "platform/forms/Accessible.h"
#include "platform/forms/Dialogs.h"
#include "platform/vb/vb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolButton>

namespace forms {

namespace {

// Holds the control's own moves and writes out of its recordset listener.
struct Internal
{
    explicit Internal(int &n) : n_(n) { ++n_; }
    ~Internal() { --n_; }
    int &n_;
};

QString plainName(QString s)
{
    s = s.trimmed();
    if (s.startsWith(QLatin1Char('[')) && s.endsWith(QLatin1Char(']')))
        s = s.mid(1, s.size() - 2);
    return s;
}

bool hasCurrent(const dao::Recordset &rs)
{
    return rs.IsOpen() && rs.EditMode() != dao::dbEditAdd && !rs.EOF() && !rs.BOF();
}

QString textOf(const QVariant &v, int fieldType)
{
    if (vb::IsNull(v))
        return QString();
    try {
        if (fieldType == dao::dbSingle)
            return vb::CStr(vb::CSng(v));
        return vb::CStr(v);
    } catch (const std::exception &) {
        return v.toString();
    }
}

} // namespace

DataControl::DataControl(QWidget *parent) : QWidget(parent)
{
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    auto makeButton = [this, lay](const QString &name, const QString &text, const QString &tip) {
        auto *b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(text);
        b->setToolTip(tip);
        b->setAutoRaise(false);
        // Reached by Tab (Space or Enter presses it); a click leaves the focus
        // in the field being edited.
        b->setFocusPolicy(Qt::TabFocus);
        lay->addWidget(b);
        return b;
    };
    btnFirst_ = makeButton(QStringLiteral("btnFirst"), QStringLiteral("|◀"), QStringLiteral("Primo"));
    btnPrev_ = makeButton(QStringLiteral("btnPrevious"), QStringLiteral("◀"), QStringLiteral("Precedente"));
    caption_ = new QLabel(this);
    caption_->setObjectName(QStringLiteral("Caption"));
    caption_->setAlignment(Qt::AlignCenter);
    caption_->setTextFormat(Qt::PlainText);
    caption_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    NameReadout(caption_, QStringLiteral("Record corrente"));
    lay->addWidget(caption_, 1);
    btnNext_ = makeButton(QStringLiteral("btnNext"), QStringLiteral("▶"), QStringLiteral("Successivo"));
    btnLast_ = makeButton(QStringLiteral("btnLast"), QStringLiteral("▶|"), QStringLiteral("Ultimo"));
    // The buttons show glyphs: a screen reader hears what each one does instead.
    btnFirst_->setAccessibleName(QStringLiteral("Primo record"));
    btnPrev_->setAccessibleName(QStringLiteral("Record precedente"));
    btnNext_->setAccessibleName(QStringLiteral("Record successivo"));
    btnLast_->setAccessibleName(QStringLiteral("Ultimo record"));
    connect(btnFirst_, &QToolButton::clicked, this, &DataControl::MoveFirst);
    connect(btnPrev_, &QToolButton::clicked, this, &DataControl::MovePrevious);
    connect(btnNext_, &QToolButton::clicked, this, &DataControl::MoveNext);
    connect(btnLast_, &QToolButton::clicked, this, &DataControl::MoveLast);
}

DataControl::~DataControl()
{
    detach();
    // Controls that outlive the navigator must not point at it.
    for (const Bound &b : bound_)
        if (b.control)
            b.control->setProperty("DataSourceObject", QVariant());
}

QString DataControl::Caption() const
{
    return caption_->text();
}

void DataControl::setCaption(const QString &caption)
{
    caption_->setText(caption);
}

QString DataControl::DatabaseName() const
{
    if (db_ && db_->IsOpen())
        return db_->Name();
    return databaseName_;
}

void DataControl::setDatabaseName(const QString &path)
{
    databaseName_ = path;
    if (db_ && db_->IsOpen() && db_->Name() != path)
        db_.reset();
}

void DataControl::setDatabase(std::shared_ptr<dao::Database> db)
{
    db_ = std::move(db);
    if (db_)
        databaseName_ = db_->Name();
}

// ---- Recordset --------------------------------------------------------------------------

void DataControl::attach(std::shared_ptr<dao::Recordset> rs)
{
    detach();
    rs_ = std::move(rs);
    if (rs_ && rs_->IsOpen())
        listener_ = rs_->AddListener([this](dao::Recordset::Event ev) { onRecordsetEvent(ev); });
}

void DataControl::detach()
{
    if (rs_ && listener_ >= 0 && rs_->IsOpen())
        rs_->RemoveListener(listener_);
    listener_ = -1;
}

void DataControl::setRecordset(std::shared_ptr<dao::Recordset> rs)
{
    clearChanged();
    attach(std::move(rs));
    if (rs_ && rs_->IsOpen() && !db_ && rs_->Parent())
        db_ = rs_->Parent()->shared_from_this();
    if (rs_ && rs_->IsOpen() && rs_->EditMode() == dao::dbEditNone && (rs_->EOF() || rs_->BOF())
        && !(rs_->EOF() && rs_->BOF())) {
        Internal in(internal_);
        try {
            rs_->MoveFirst();
        } catch (const std::exception &) {
            // An empty recordset shows no row.
        }
    }
    showCurrent();
    emit RecordsetChanged();
    emit Reposition();
}

void DataControl::Refresh()
{
    {
        Internal in(internal_);
        if (rs_ && rs_->IsOpen() && rs_->EditMode() != dao::dbEditNone)
            rs_->CancelUpdate();
        clearChanged();
        const bool reuse = rs_ && rs_->IsOpen()
                           && (recordSource_.isEmpty()
                               || plainName(rs_->Name()).compare(plainName(recordSource_),
                                                                 Qt::CaseInsensitive) == 0);
        if (reuse) {
            rs_->Requery();
        } else {
            if (recordSource_.isEmpty())
                throw dao::Error(dao::errInvalidArgument, QStringLiteral("RecordSource"));
            if (!db_ || !db_->IsOpen()) {
                if (rs_ && rs_->IsOpen() && rs_->Parent())
                    db_ = rs_->Parent()->shared_from_this();
                else
                    db_ = dao::OpenDatabase(databaseName_, exclusive_, readOnly_, connect_);
            }
            int type = dao::dbOpenDynaset;
            if (recordsetType_ == vbRSTypeTable)
                type = dao::dbOpenTable;
            else if (recordsetType_ == vbRSTypeSnapShot || readOnly_)
                type = dao::dbOpenSnapshot;
            std::shared_ptr<dao::Recordset> fresh(db_->OpenRecordset(recordSource_, type));
            attach(std::move(fresh));
        }
        if (!(rs_->EOF() && rs_->BOF()))
            rs_->MoveFirst();
    }
    showCurrent();
    emit RecordsetChanged();
    emit Reposition();
}

void DataControl::UpdateRecord()
{
    if (!rs_ || !rs_->IsOpen())
        throw dao::Error(dao::errObjectClosed);
    {
        Internal in(internal_);
        const bool adding = rs_->EditMode() == dao::dbEditAdd;
        if (!adding && !hasCurrent(*rs_))
            throw dao::Error(dao::errNoCurrentRecord);
        if (!adding && rs_->EditMode() == dao::dbEditNone)
            rs_->Edit();
        try {
            for (const Bound &b : bound_) {
                if (!b.control || qobject_cast<QLabel *>(b.control))
                    continue;
                (*rs_)[b.field] = controlValue(b.control);
            }
            rs_->Update();
        } catch (...) {
            // A refused addition stays in progress so it can be corrected; a
            // refused change leaves the row as it was (the typed text stays).
            if (!adding && rs_->IsOpen() && rs_->EditMode() != dao::dbEditNone)
                rs_->CancelUpdate();
            throw;
        }
    }
    clearChanged();
    showCurrent();
}

void DataControl::UpdateControls()
{
    showCurrent();
}

// ---- Moving -----------------------------------------------------------------------------

void DataControl::MoveFirst() { buttonMove(vbDataActionMoveFirst); }
void DataControl::MovePrevious() { buttonMove(vbDataActionMovePrevious); }
void DataControl::MoveNext() { buttonMove(vbDataActionMoveNext); }
void DataControl::MoveLast() { buttonMove(vbDataActionMoveLast); }

void DataControl::buttonMove(int action)
{
    if (!rs_ || !rs_->IsOpen())
        return;
    if (!leaveRow(action, false))
        return;
    {
        Internal in(internal_);
        try {
            if (rs_->EditMode() != dao::dbEditNone)
                rs_->CancelUpdate();
            const bool empty = rs_->EOF() && rs_->BOF();
            switch (action) {
            case vbDataActionMoveFirst:
                if (!empty)
                    rs_->MoveFirst();
                break;
            case vbDataActionMoveLast:
                if (!empty)
                    rs_->MoveLast();
                break;
            case vbDataActionMoveNext:
                if (!rs_->EOF())
                    rs_->MoveNext();
                if (rs_->EOF()) {
                    if (eofAction_ == vbEOFActionMoveLast && !empty)
                        rs_->MoveLast();
                    else if (eofAction_ == vbEOFActionAddNew)
                        rs_->AddNew();
                }
                break;
            case vbDataActionMovePrevious:
                if (!rs_->BOF())
                    rs_->MovePrevious();
                if (rs_->BOF() && bofAction_ == vbBOFActionMoveFirst && !empty)
                    rs_->MoveFirst();
                break;
            default:
                break;
            }
        } catch (const std::exception &e) {
            raiseError(e);
        }
    }
    showCurrent();
    emit Reposition();
}

int DataControl::inferAction() const
{
    if (rs_->EditMode() == dao::dbEditAdd)
        return vbDataActionAddNew;
    if (rs_->EOF())
        return vbDataActionMoveNext;
    if (rs_->BOF())
        return vbDataActionMovePrevious;
    const int pos = rs_->AbsolutePosition();
    if (shownPosition_ >= 0 && pos == shownPosition_)
        return vbDataActionBookmark;
    if (shownPosition_ >= 0 && pos == shownPosition_ + 1)
        return vbDataActionMoveNext;
    if (shownPosition_ >= 0 && pos == shownPosition_ - 1)
        return vbDataActionMovePrevious;
    if (pos == 0)
        return vbDataActionMoveFirst;
    if (pos == rs_->RecordCount() - 1)
        return vbDataActionMoveLast;
    return vbDataActionBookmark;
}

void DataControl::onRecordsetEvent(dao::Recordset::Event ev)
{
    if (internal_)
        return;
    // Called from inside the recordset's own operation: nothing may escape into it.
    try {
        handleEvent(ev);
    } catch (const std::exception &e) {
        raiseError(e);
    }
}

void DataControl::handleEvent(dao::Recordset::Event ev)
{
    using E = dao::Recordset::Event;
    switch (ev) {
    case E::Reposition: {
        if (anyChanged() && !leaveRow(inferAction(), true)) {
            // The row left could not be written: go back to it with the typed values.
            Internal in(internal_);
            try {
                if (rs_->EditMode() != dao::dbEditNone)
                    rs_->CancelUpdate();
                if (!shown_.isEmpty())
                    rs_->setBookmark(shown_);
            } catch (const std::exception &) {
                // The row is gone: nothing to go back to.
            }
            return;
        }
        showCurrent();
        emit Reposition();
        break;
    }
    case E::RecordWritten:
        // An addition written by code: the recordset is back on a stored row.
        if (shownAdd_ && rs_->EditMode() == dao::dbEditNone)
            showCurrent();
        break;
    case E::RecordDeleted:
        // The row shown is gone; what was typed into it has nowhere to go.
        clearChanged();
        shown_.clear();
        shownPosition_ = -1;
        break;
    case E::Requeried:
        // The move to the first row follows as its own event.
        clearChanged();
        shown_.clear();
        shownPosition_ = -1;
        emit RecordsetChanged();
        break;
    case E::Closed:
        listener_ = -1;
        clearChanged();
        clearControls();
        shown_.clear();
        shownAdd_ = false;
        emit RecordsetChanged();
        break;
    }
}

bool DataControl::leaveRow(int action, bool afterMove)
{
    if (!anyChanged())
        return true;
    // A row being added is written only by UpdateRecord (or by the navigator's
    // own buttons, below); a move made by code has already dropped it.
    if (shownAdd_ && afterMove) {
        clearChanged();
        return true;
    }
    if (!shownAdd_ && shown_.isEmpty()) {
        clearChanged();
        return true;
    }
    int a = action;
    int save = 1;
    try {
        emit Validate(&a, &save);
    } catch (const std::exception &e) {
        // A handler that fails stops the action; the changes stay on screen.
        raiseError(e);
        return false;
    }
    if (a == vbDataActionCancel)
        return false;
    if (!save) {
        clearChanged();
        return true;
    }
    if (!anyChanged())
        return true;
    return writeChanged(false, shown_);
}

bool DataControl::writeChanged(bool all, const dao::Bookmark &row)
{
    Internal in(internal_);
    std::unique_ptr<dao::Recordset> clone;
    dao::Recordset *target = rs_.get();
    try {
        if (!shownAdd_) {
            const bool same = hasCurrent(*rs_) && rs_->Bookmark() == row;
            if (!same) {
                clone = rs_->Clone();
                clone->setBookmark(row);
                target = clone.get();
            }
            target->Edit();
        } else if (rs_->EditMode() != dao::dbEditAdd) {
            clearChanged();
            return true;
        }
        for (const Bound &b : bound_) {
            if (!b.control || qobject_cast<QLabel *>(b.control))
                continue;
            if (all || DataChanged(b.control))
                (*target)[b.field] = controlValue(b.control);
        }
        target->Update();
    } catch (const std::exception &e) {
        try {
            if (target->IsOpen() && target->EditMode() == dao::dbEditInProgress)
                target->CancelUpdate();
        } catch (const std::exception &) {
        }
        raiseError(e);
        return false;
    }
    clearChanged();
    return true;
}

void ReportDataError(const std::exception &e, const std::function<void(int, int *)> &raiseEvent)
{
    int number = 0;
    QString text = QString::fromLocal8Bit(e.what());
    if (auto *ve = dynamic_cast<const vb::Error *>(&e)) {
        number = ve->Number();
        text = ve->Description();
    }
    int response = vbDataErrDisplay;
    raiseEvent(number, &response);
    if (response == vbDataErrDisplay)
        MsgBox(text, vbCritical);
}

void DataControl::raiseError(const std::exception &e)
{
    ReportDataError(e, [this](int number, int *response) { emit Error(number, response); });
}

void DataControl::formUnloading()
{
    if (!rs_ || !rs_->IsOpen())
        return;
    if (shownAdd_) {
        // An addition is stored only when it is confirmed.
        Internal in(internal_);
        if (rs_->EditMode() == dao::dbEditAdd)
            rs_->CancelUpdate();
        clearChanged();
        return;
    }
    // Tried once and reported once: a row the database refuses is not offered
    // again by a second call while the form goes.
    if (!leaveRow(vbDataActionUnload, false))
        clearChanged();
}

void DataControl::release()
{
    detach();
    rs_.reset();
    db_.reset();
    shown_.clear();
    shownAdd_ = false;
    emit RecordsetChanged();
}

// ---- Bound controls -----------------------------------------------------------------------

void DataControl::bind(QWidget *control, const QString &dataField)
{
    unbind(control);
    Bound b{control, dataField, {}};
    control->setProperty("DataField", dataField);
    control->setProperty("DataChanged", false);
    control->setProperty("DataSourceObject", QVariant::fromValue<QObject *>(this));
    auto mark = [this, control] {
        if (!loading_ && !control->property("vxFilling").toBool())
            setDataChanged(control, true);
    };
    if (auto *e = qobject_cast<QLineEdit *>(control))
        b.connections << connect(e, &QLineEdit::textChanged, this, mark);
    else if (auto *t = qobject_cast<QTextEdit *>(control))
        b.connections << connect(t, &QTextEdit::textChanged, this, mark);
    else if (auto *p = qobject_cast<QPlainTextEdit *>(control))
        b.connections << connect(p, &QPlainTextEdit::textChanged, this, mark);
    else if (auto *c = qobject_cast<QComboBox *>(control)) {
        b.connections << connect(c, &QComboBox::editTextChanged, this, mark);
        b.connections << connect(c, &QComboBox::currentIndexChanged, this, mark);
        // Filling the list of an empty combo selects its first item; the box
        // keeps showing the field's value instead, unchanged.
        b.connections << connect(c->model(), &QAbstractItemModel::rowsAboutToBeInserted, this,
                                 [c] { c->setProperty("vxFilling", true); });
        b.connections << connect(c->model(), &QAbstractItemModel::rowsInserted, this, [this, c] {
            c->setProperty("vxFilling", false);
            const QString shown = c->property("vxShown").toString();
            if (!DataChanged(c) && c->isEditable() && c->currentText() != shown) {
                loading_ = true;
                c->setEditText(shown);
                loading_ = false;
            }
        });
    } else if (auto *k = qobject_cast<QCheckBox *>(control)) {
        b.connections << connect(k, &QCheckBox::stateChanged, this, mark);
    } else if (auto *l = qobject_cast<QLabel *>(control)) {
        l->setTextFormat(Qt::PlainText);   // stored text shows as stored, never as markup
    }
    bound_ << b;
    if (rs_ && rs_->IsOpen())
        showCurrent();
}

void DataControl::unbind(QWidget *control)
{
    for (int i = 0; i < bound_.size(); ++i) {
        if (bound_.at(i).control != control)
            continue;
        for (const auto &c : bound_.at(i).connections)
            disconnect(c);
        bound_.removeAt(i);
        control->setProperty("DataSourceObject", QVariant());
        return;
    }
}

QList<QWidget *> DataControl::boundControls() const
{
    QList<QWidget *> out;
    for (const Bound &b : bound_)
        if (b.control)
            out << b.control;
    return out;
}

QString DataControl::DataField(const QWidget *control)
{
    return control ? control->property("DataField").toString() : QString();
}

bool DataControl::DataChanged(const QWidget *control)
{
    return control && control->property("DataChanged").toBool();
}

void DataControl::setDataChanged(QWidget *control, bool changed)
{
    if (control)
        control->setProperty("DataChanged", changed);
}

DataControl *DataControl::DataSource(const QWidget *control)
{
    if (!control)
        return nullptr;
    return qobject_cast<DataControl *>(control->property("DataSourceObject").value<QObject *>());
}

bool DataControl::anyChanged() const
{
    for (const Bound &b : bound_)
        if (b.control && DataChanged(b.control))
            return true;
    return false;
}

void DataControl::clearChanged()
{
    for (const Bound &b : bound_)
        if (b.control)
            setDataChanged(b.control, false);
}

void DataControl::showCurrent()
{
    shown_.clear();
    shownPosition_ = -1;
    shownAdd_ = false;
    if (!rs_ || !rs_->IsOpen()) {
        clearControls();
        return;
    }
    if (rs_->EditMode() == dao::dbEditAdd) {
        shownAdd_ = true;
        clearControls();
        return;
    }
    if (rs_->EOF() || rs_->BOF()) {
        clearControls();
        return;
    }
    shown_ = rs_->Bookmark();
    shownPosition_ = rs_->AbsolutePosition();
    loading_ = true;
    for (const Bound &b : bound_) {
        if (!b.control)
            continue;
        dao::Field *f = rs_->Fields().find(b.field);
        if (!f) {
            setControlValue(b.control, QVariant(), dao::dbText);
            continue;
        }
        QVariant v;
        int type = dao::dbText;
        try {
            v = f->Value();
            type = f->Type();
        } catch (const std::exception &) {
        }
        setControlValue(b.control, v, type);
    }
    loading_ = false;
    clearChanged();
}

void DataControl::clearControls()
{
    loading_ = true;
    for (const Bound &b : bound_)
        if (b.control)
            setControlValue(b.control, QVariant(), dao::dbText);
    loading_ = false;
    clearChanged();
}

void DataControl::setControlValue(QWidget *w, const QVariant &v, int fieldType)
{
    const QString text = textOf(v, fieldType);
    if (auto *e = qobject_cast<QLineEdit *>(w)) {
        e->setText(text);
        e->setCursorPosition(0);
    } else if (auto *t = qobject_cast<QTextEdit *>(w)) {
        t->setPlainText(text);
    } else if (auto *p = qobject_cast<QPlainTextEdit *>(w)) {
        p->setPlainText(text);
    } else if (auto *c = qobject_cast<QComboBox *>(w)) {
        c->setProperty("vxShown", text);
        if (c->isEditable()) {
            c->setEditText(text);
        } else {
            c->setCurrentIndex(c->findText(text));
        }
    } else if (auto *k = qobject_cast<QCheckBox *>(w)) {
        bool on = false;
        try {
            on = !vb::IsNull(v) && vb::CBool(v);
        } catch (const std::exception &) {
        }
        k->setChecked(on);
    } else if (auto *l = qobject_cast<QLabel *>(w)) {
        l->setText(text);
    }
}

QVariant DataControl::controlValue(QWidget *w) const
{
    QString text;
    if (auto *e = qobject_cast<QLineEdit *>(w))
        text = e->text();
    else if (auto *t = qobject_cast<QTextEdit *>(w))
        text = t->toPlainText();
    else if (auto *p = qobject_cast<QPlainTextEdit *>(w))
        text = p->toPlainText();
    else if (auto *c = qobject_cast<QComboBox *>(w))
        text = c->currentText();
    else if (auto *k = qobject_cast<QCheckBox *>(w))
        return k->isChecked();
    else if (auto *l = qobject_cast<QLabel *>(w))
        text = l->text();
    // An emptied box stores no value.
    if (text.isEmpty())
        return QVariant();
    return text;
}

} // namespace forms

/*
 * Runs a card that browses, adds, changes and deletes the records of one table through a data
 * control. The card must call makeNavigator before Form_Load, which binds the control to the
 * shared recordset and counts its rows. From then on the buttons and the control's events work on
 * the same current row, with AddMode telling an unsaved new row from a stored one and RecCount
 * holding the number of stored rows. Saving by button and moving away both pass through
 * SaveAllowed, so the same checks guard both ways of writing a row; closing uses a silent variant
 * that drops a bad row instead.
 */
#include "main/cards/RecordCard.h"
#include "platform/forms/Accessible.h"

#include "main/shell/DataWindows.h"
#include "main/shell/MDIfrmBike.h"
#include "main/shell/bikeroutine.h"
#include "platform/forms/Dialogs.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>

using namespace bikeroutine;

RecordCard::RecordCard(const Setup &setup, QWidget *parent) : forms::Form(parent), setup_(setup)
{
    setObjectName(setup.name);
    setCaption(setup.caption);
    forms::setMDIChild(this);
    auto button = [this](const QString &name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        // The spoken name loses the access key mark, and line breaks or double spaces in a caption
        // become single spaces.
        b->setAccessibleName(QString(caption).remove(QLatin1Char('&')).simplified());
        return b;
    };
    // No access key of a card is the letter of a main menu (Alt+F, Alt+S, Alt+R):
    // those keep opening "File", "Strumenti" and "Record" while a card is open.
    cmdAdd = button(QStringLiteral("cmdAdd"), setup.addCaption);
    cmdUpdate = button(QStringLiteral("cmdUpdate"), QStringLiteral("C&onferma Dati"));
    // A card without this button leaves cmdModify unset, so each later use tests it first.
    if (setup.hasModify)
        cmdModify = button(QStringLiteral("cmdModify"), QStringLiteral("Conferma &Modifiche"));
    cmdDelete = button(QStringLiteral("cmdDelete"), setup.deleteCaption);
    cmdRefresh = button(QStringLiteral("cmdRefresh"), QStringLiteral("R&efresh"));
    cmdClose = button(QStringLiteral("cmdClose"), QStringLiteral("&Chiudi"));
    connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAdd_Click(); });
    connect(cmdUpdate, &QPushButton::clicked, this, [this] { cmdUpdate_Click(); });
    if (cmdModify)
        connect(cmdModify, &QPushButton::clicked, this, [this] { cmdModify_Click(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
    connect(cmdRefresh, &QPushButton::clicked, this, [this] { cmdRefresh_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });

    lblFooter = new QLabel(setup.footer, this);
    lblFooter->setObjectName(QStringLiteral("lblFooter"));
    lblDi = new QLabel(QStringLiteral("di"), this);
    lblDi->setObjectName(QStringLiteral("lblDi"));
    lblNumero = new QLabel(QStringLiteral("0"), this);
    lblNumero->setObjectName(QStringLiteral("lblNumero"));
    forms::NameReadout(lblNumero, QStringLiteral("Numero di schede"));
}

RecordCard::~RecordCard() = default;

forms::DataControl *RecordCard::makeNavigator(QWidget *parent)
{
    nav_ = new forms::DataControl(parent);
    nav_->setObjectName(setup_.navigator);
    connect(nav_, &forms::DataControl::Reposition, this, [this] { Navigator_Reposition(); });
    // Action and Save come as pointers because the handler answers through them: it can cancel the
    // move or give up the save.
    connect(nav_, &forms::DataControl::Validate, this,
            [this](int *Action, int *Save) { Navigator_Validate(Action, Save); });
    connect(nav_, &forms::DataControl::Error, this,
            [this](int DataErr, int *Response) { Navigator_Error(DataErr, Response); });
    return nav_;
}

void RecordCard::GrowToFit()
{
    if (QWidget *frame = parentWidget(); frame && qobject_cast<QMdiSubWindow *>(frame)) {
        frame->updateGeometry();
        // expandedTo takes the larger of the two sizes in each direction, so the window can grow
        // here but never shrink below what the user has set.
        frame->resize(frame->size().expandedTo(frame->minimumSizeHint()));
    } else if (isWindow()) {
        resize(size().expandedTo(minimumSizeHint()));
    }
}

// ---- Load and unload ------------------------------------------------------------------------

void RecordCard::Form_Load()
{
    CenterForm(this);
    try {
        // The shared recordset must be open once this returns, since its name becomes the
        // navigator's record source just below.
        LoadPrepare();
        nav_->setDatabase(DbBike);
        nav_->setRecordSource((*setup_.shared)->Name());
        nav_->Refresh();
        // Counted once here; later a saved addition adds one and a deletion takes one away.
        RecCount = GetRecordCount(*nav_->Recordset());
    } catch (...) {
        // A card that cannot show its table is not opened: nothing stays
        // open behind it, and the opener reports the error.
        for (auto *rs : OwnedRecordsets())
            CloseRecordset(*rs);
        throw;
    }
    // Reached only when the table could be shown, so a failed load leaves the commands as they
    // were.
    datawindows::EnableCommands(objectName(), true);
    AddMode = false;
    cmdUpdate->setEnabled(false);
    if (setup_.lockKeyField && txtFields.contains(0))
        txtFields(0)->setReadOnly(true);
    ShowFooter();
    LoadFinish();
}

void RecordCard::Form_Unload(bool &cancel)
{
    Q_UNUSED(cancel);
    // A failing step must not keep the card open.
    step([this] { UnloadWindows(); });
    // The steps run apart, so a failure while closing recordsets does not keep the commands or the
    // main picture from being restored.
    step([this] {
        for (auto *rs : OwnedRecordsets())
            CloseRecordset(*rs);
    });
    step([this] { datawindows::EnableCommands(objectName(), false); });
    step([] {
        if (MDIfrmBike *mdi = MDIfrmBike::instance())
            mdi->pctMain->show();
    });
    step([this] { UnloadFinish(); });
}

QList<std::shared_ptr<dao::Recordset> *> RecordCard::OwnedRecordsets() const
{
    // The address of the shared pointer is handed out, not a copy, so that closing acts on the
    // pointer the rest of the program uses.
    return {setup_.shared};
}

// ---- Footer and state ------------------------------------------------------------------------

bool RecordCard::AtEnd() const
{
    // A missing recordset counts as the end, which lets callers treat "nothing loaded" and "no
    // current row" alike.
    auto rs = nav_->Recordset();
    return !rs || rs->EOF();
}

int RecordCard::ShownCount() const
{
    // Read back from the footer, so it includes a row being added: with 12 stored records it gives
    // 13 until the addition is saved or given up.
    return vb::CLng(QVariant(lblNumero->text()));
}

QString RecordCard::StoredKey() const
{
    // While AddNew is running the recordset may already stand on the new row, so the key
    // remembered by cmdAdd_Click answers instead.
    if (startingAdd_)
        return leavingKey_;
    // The time cards have no key of their own.
    if (setup_.keyColumn.isEmpty())
        return QString();
    auto rs = nav_->Recordset();
    if (!rs || rs->EOF() || rs->BOF() || rs->EditMode() == dao::dbEditAdd)
        return QString();
    // A null key is returned as an empty text, the same answer as for no current record.
    const QVariant v = rs->Fields(setup_.keyColumn).Value();
    return v.isNull() ? QString() : vb::CStr(v);
}

void RecordCard::ShowFooter()
{
    // The count and the position are written in separate attempts, so the count still appears when
    // there is no current record to number.
    try {
        lblNumero->setText(QString::number(RecCount));
    } catch (...) {
    }
    try {
        nav_->setCaption(QString::number(GetRecordNumber(*nav_->Recordset(), RecCount)));
    } catch (...) {
        // No current record: the caption keeps what it showed.
    }
}

void RecordCard::setButtonsBrowsing()
{
    AddMode = false;
    cmdAdd->setEnabled(true);
    // Deleting needs a current record; on an empty table the button stays off.
    cmdDelete->setEnabled(!AtEnd());
    cmdUpdate->setEnabled(false);
    if (cmdModify)
        cmdModify->setEnabled(true);
    if (setup_.lockKeyField && txtFields.contains(0))
        txtFields(0)->setReadOnly(true);
}

void RecordCard::Navigator_Reposition()
{
    // Any move ends the adding state, so this comes before the test below; cmdAdd_Click sets
    // AddMode again once AddNew has succeeded.
    setButtonsBrowsing();
    // A new row shows as a move on some recordsets: the addition sets its own
    // state right after, and an empty row has nothing to compute.
    if (startingAdd_)
        return;
    ShowFooter();
    try {
        RepositionExtras();
    } catch (...) {
    }
}

// ---- Checks ------------------------------------------------------------------------------------

bool RecordCard::Complete() const
{
    // Stops at the first empty control, so the user gets one message at a time. A combo still
    // showing its prompt entry counts as empty, and a control that is neither a line edit nor a
    // combo counts as filled.
    for (QWidget *w : RequiredControls()) {
        bool empty = false;
        if (auto *e = qobject_cast<QLineEdit *>(w))
            empty = e->text().isEmpty();
        else if (auto *c = qobject_cast<QComboBox *>(w))
            empty = c->currentText().isEmpty() || c->currentText() == kSelezionare;
        if (empty) {
            forms::MsgBox(setup_.incompleteMessage, forms::vbInformation);
            return false;
        }
    }
    return true;
}

bool RecordCard::ChecksPass(const QList<CheckedBox> &boxes, bool refuse)
{
    // With refuse, each bad box goes to its Validate routine, which may speak to the user, and the
    // result is true whatever was found. Without it nothing is handed on and one bad box makes the
    // result false, which is what a closing card needs. Empty boxes pass in both cases: whether a
    // value is required is for Complete to say.
    bool ok = true;
    for (const CheckedBox &c : boxes) {
        const QString t = c.box->text();
        if (t.isEmpty())
            continue;
        bool good = false;
        try {
            switch (c.kind) {
            // The length limits the characters typed, not the value: with a maxLen of 4, "1500"
            // passes and "15000" does not.
            case Check::Integer: good = vb::IsNumeric(QVariant(t)) && t.size() <= c.maxLen; break;
            case Check::Single:
                // Beyond the single range is refused like any other text.
                static_cast<void>(vb::CSng(QVariant(t)));
                good = vb::IsNumeric(QVariant(t));
                break;
            case Check::Date:
            case Check::Time: good = vb::IsDate(QVariant(t)); break;
            }
        } catch (...) {
            good = false;
        }
        if (good)
            continue;
        ok = false;
        if (!refuse)
            continue;
        switch (c.kind) {
        case Check::Integer: ValidateInteger(c.box, c.maxLen); break;
        case Check::Single: ValidateSingle(c.box); break;
        case Check::Date: ValidateDate(c.box); break;
        case Check::Time: ValidateTime(c.box); break;
        }
    }
    return ok || refuse;
}

bool RecordCard::KeyTaken(const QString &name, bool adding)
{
    // A card without a duplicate warning has no unique name to guard, and an empty name is left to
    // the completeness check.
    if (setup_.duplicateWarning.isEmpty() || name.isEmpty())
        return false;
    if (!adding) {
        // Browsing: only a changed name can collide; the record's own name,
        // also in another case, is its own.
        const QString stored = StoredKey();
        // With "Stelvio" stored, leaving the box as "stelvio" is no collision and ends here;
        // "Gavia" goes on to the searches below.
        if (name.compare(stored, Qt::CaseInsensitive) == 0)
            return false;
    }
    // The open recordset is searched first; only when it has no match is the table itself queried.
    if (setup_.shared && *setup_.shared && FieldValueExists(**setup_.shared, setup_.keyColumn, name))
        return true;
    // Keys compare without regard to case in the database, so "stelvio" next
    // to "Stelvio" would share its samples and times: refused as well.
    auto rs = DbBike->OpenRecordset(QStringLiteral("SELECT Count(*) AS [N] FROM [%1] WHERE [%2] = ?")
                                        .arg(setup_.keyTable, setup_.keyColumn),
                                    dao::dbOpenSnapshot, {name});
    // The name was passed as a parameter, so an apostrophe in it cannot break the query; only the
    // table and column names from the setup are put into the text.
    const bool taken = vb::CLng(rs->Fields(0).Value()) > 0;
    rs->Close();
    return taken;
}

void RecordCard::refuseKey()
{
    // Emptied before the message opens: if the box then loses focus, KeyField_LostFocus finds an
    // empty name and does not warn a second time.
    txtFields(0)->setText(QString());
    forms::MsgBox(setup_.duplicateWarning, forms::vbExclamation);
}

bool RecordCard::SaveAllowed(bool adding)
{
    // The name is checked last, so no search for it is made for a row that is refused anyway.
    if (!ValuesAccepted(true))
        return false;
    if (!Complete())
        return false;
    if (txtFields.contains(0) && KeyTaken(txtFields(0)->text(), adding)) {
        refuseKey();
        return false;
    }
    return true;
}

// The try covers the whole body because this runs from a focus event, and an exception must not
// escape into Qt's event loop.
void RecordCard::KeyField_LostFocus()
try {
    if (setup_.duplicateWarning.isEmpty())
        return;
    if (AddMode) {
        if (KeyTaken(txtFields(0)->text(), true))
            refuseKey();
    } else if (!AtEnd() && KeyTaken(txtFields(0)->text(), false)) {
        // A rename onto another record's name is refused like an addition.
        refuseKey();
    }
} catch (...) {
    ShowError();
}

// ---- Record buttons ------------------------------------------------------------------------

void RecordCard::AfterAdd()
{
    // Cards without a key field have nothing to unlock or focus.
    if (!txtFields.contains(0))
        return;
    txtFields(0)->setFocus();
    if (setup_.lockKeyField)
        txtFields(0)->setReadOnly(false);
}

void RecordCard::cmdAdd_Click()
{
    try {
        // Runs before the new row exists, while the recordset still stands on the row being left.
        BeforeAdd();
        // The edits of the row shown are checked as it is left, against its own name.
        leavingKey_ = StoredKey();
        // Set only after leavingKey_ is filled, because StoredKey returns leavingKey_ itself while
        // this flag is on. The flag also keeps Navigator_Reposition from computing figures for the
        // empty row.
        startingAdd_ = true;
        try {
            nav_->Recordset()->AddNew();
        } catch (...) {
            // Cleared before the error goes on; left set, every later move would skip the footer
            // and StoredKey would keep answering with the old name.
            startingAdd_ = false;
            throw;
        }
        startingAdd_ = false;
        // The current row's edits could not be written: the addition did not start.
        if (nav_->Recordset()->EditMode() != dao::dbEditAdd) {
            Navigator_Reposition();
            return;
        }
        AddMode = true;
        AfterAdd();
        cmdUpdate->setEnabled(true);
        cmdDelete->setEnabled(false);
        if (cmdModify)
            cmdModify->setEnabled(false);
        cmdAdd->setEnabled(false);
        // The navigator is locked so that the user cannot move off the unsaved row with it.
        nav_->setEnabled(false);
        // Only the display counts the new row: with 12 records both texts show 13 while RecCount
        // stays 12 until the save succeeds.
        nav_->setCaption(QString::number(RecCount + 1));
        lblNumero->setText(QString::number(RecCount + 1));
    } catch (...) {
        ShowError();
        try {
            // The failure may have come after the navigator was locked, so it is unlocked before
            // the table is read again.
            nav_->setEnabled(true);
            nav_->Refresh();
        } catch (...) {
        }
    }
}

void RecordCard::cmdUpdate_Click()
{
    if (!AddMode)
        return;
    try {
        // A refusal returns with AddMode still on, so the user can correct the row and confirm
        // again.
        if (!SaveAllowed(true))
            return;
        nav_->UpdateRecord();
    } catch (...) {
        // Refused by the database: still adding, the typed values kept.
        ShowError();
        return;
    }
    // Reached only once the row is written, so the count never includes a refused addition.
    RecCount += 1;
    // Cleared before the bookmark move below: if that move reaches Navigator_Validate with AddMode
    // still set, the record just saved would find its own name taken.
    AddMode = false;
    cmdUpdate->setEnabled(false);
    try {
        auto rs = nav_->Recordset();
        // After an update DAO returns to the row that was current before AddNew; the bookmark
        // brings the card to the new one.
        rs->setBookmark(rs->LastModified());
    } catch (...) {
        ShowError();
    }
    nav_->setEnabled(true);
    if (setup_.lockKeyField && txtFields.contains(0))
        txtFields(0)->setReadOnly(true);
    cmdDelete->setEnabled(!AtEnd());
    if (cmdModify)
        cmdModify->setEnabled(true);
    cmdAdd->setEnabled(true);
    ShowFooter();
}

void RecordCard::cmdModify_Click()
{
    try {
        if (AtEnd())
            return;
        // Checked as a change, not an addition, so the record may keep its own name.
        if (!SaveAllowed(false))
            return;
        nav_->UpdateRecord();
        auto rs = nav_->Recordset();
        rs->setBookmark(rs->LastModified());
    } catch (...) {
        ShowError();
    }
}

void RecordCard::cmdDelete_Click()
{
    if (AtEnd()) {
        cmdDelete->setEnabled(false);
        return;
    }
    // Cancel is the default button, so pressing Enter by reflex deletes nothing.
    const int answer = forms::MsgBox(DeletePrompt(), forms::vbOKCancel | forms::vbQuestion | forms::vbDefaultButton2);
    if (answer != forms::vbOK)
        return;
    try {
        // The database takes the record's samples and times with it.
        nav_->Recordset()->Delete();
    } catch (...) {
        ShowError();
        return;
    }
    // Lowered only after the deletion succeeded; a refused one has already returned.
    RecCount -= 1;
    lblNumero->setText(QString::number(RecCount));
    try {
        auto rs = nav_->Recordset();
        // A deleted row stays current in DAO until the position moves, so this steps off it. If
        // records remain the card then shows the last one; on an empty table MoveLast would raise
        // an error.
        rs->MoveNext();
        if (rs->RecordCount() > 0)
            rs->MoveLast();
    } catch (...) {
        ShowError();
    }
    cmdDelete->setEnabled(!AtEnd());
}

void RecordCard::cmdRefresh_Click()
{
    try {
        // An addition leaves the navigator locked, so it is unlocked first; refreshing is also the
        // way out of an unwanted new row.
        nav_->setEnabled(true);
        nav_->Refresh();
    } catch (...) {
        ShowError();
    }
}

void RecordCard::cmdClose_Click()
{
    forms::Forms::unload(this);
}

// ---- Navigator -----------------------------------------------------------------------------

void RecordCard::Navigator_Validate(int *Action, int *Save)
{
    BeforeNavigatorAction();
    // With nothing to save the move goes ahead unchecked.
    if (!Save || !*Save)
        return;
    // Unloading the card and closing the recordset are told apart from ordinary moves, because the
    // two cases answer a bad row differently.
    const bool leaving = *Action == forms::vbDataActionUnload || *Action == forms::vbDataActionClose;
    try {
        if (leaving) {
            // Closing cannot be refused: a row that may not be written is dropped.
            bool complete = ValuesAccepted(false);
            // Complete is not called here because it opens a message box, and closing has to stay
            // silent.
            for (QWidget *w : RequiredControls())
                if (auto *e = qobject_cast<QLineEdit *>(w); e && e->text().isEmpty())
                    complete = false;
            // Clearing Save drops the row's edits, while Action is left alone so the closing goes
            // on.
            if (!complete || (txtFields.contains(0) && KeyTaken(txtFields(0)->text(), AddMode)))
                *Save = 0;
            return;
        }
        // The same checks as the save buttons: an incomplete row or a taken
        // name is never written by moving away; the move waits.
        if (!SaveAllowed(AddMode))
            *Action = forms::vbDataActionCancel;
    } catch (...) {
        ShowError();
        *Action = forms::vbDataActionCancel;
    }
}

void RecordCard::Navigator_Error(int DataErr, int *Response)
{
    // When the event is raised from inside a catch block the exception itself can be reported;
    // otherwise only the error number is known and its text is looked up.
    if (std::current_exception()) {
        ShowError();
    } else {
        forms::MsgBox(dao::ErrorText(DataErr), forms::vbExclamation);
    }
    // Tells the data control that the error has been shown, so it does not add a message of its
    // own.
    if (Response)
        *Response = forms::vbDataErrContinue;
}

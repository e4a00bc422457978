/*
 * Run holds the transaction, the page's controls and the outcome together while the caller's body
 * works through the rows. The body reports through BeginPhase, Done and EndPhase; Done serves the
 * event loop, where a click can reach RequestCancel. That sets a flag which the body polls and Run
 * tests once the body has returned. An exception is kept in error_, and ErrorNumber and
 * ShowFailure rethrow it to learn its type.
 */
#include "main/tools/LongJob.h"
#include "platform/dao/commit_check.h"

#include "main/shell/bikeroutine_routines.h"
#include "platform/dao/dao.h"
#include "platform/forms/Dialogs.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

namespace tools {

const QString LongJob::kCancelled = QStringLiteral("Operazione annullata dall'utente.");
const QString LongJob::kSucceeded = QStringLiteral("Operazione terminata con successo.");
const QString LongJob::kFailed = QStringLiteral("Attenzione. Operazione fallita!!!");

namespace {
// Pending events run at least this often while a job works (milliseconds):
// "&Annulla" answers at once, and a job of a million rows is not slowed by a
// trip through the event loop after every one of them.
constexpr int kPumpEvery = 15;
}

LongJob::LongJob(dao::Workspace &workspace, const Page &page, QObject *parent)
    : QObject(parent), ws_(workspace), page_(page), window_(page.window)
{
    if (window_)
        window_->installEventFilter(this);
}

LongJob::~LongJob()
{
    if (window_)
        window_->removeEventFilter(this);
}

bool LongJob::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true stops the close before the window sees it; once running_ is false, closes
    // pass as usual.
    if (running_ && watched == window_ && event->type() == QEvent::Close) {
        forms::Beep();
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void LongJob::setControls(bool running)
{
    if (page_.start)
        page_.start->setEnabled(!running);
    if (page_.exit)
        page_.exit->setEnabled(!running);
    if (page_.cancel)
        page_.cancel->setEnabled(running);
}

void LongJob::endBar()
{
    page_.bar->hide();
    page_.bar->setValue(page_.bar->minimum());
}

void LongJob::clearResults()
{
    for (QListWidget *l : page_.results)
        if (l)
            l->clear();
}

LongJob::Outcome LongJob::Run(const std::function<void(LongJob &)> &body, const CommitCheck &check)
{
    error_ = nullptr;
    committedDespiteError_ = false;
    file_ = check.file;
    QVariant began, reached;
    setControls(true);
    if (page_.options)
        page_.options->setEnabled(false);
    userCancel_ = false;
    running_ = true;
    // An invalid timer makes the first Pump of this run serve events at once, whatever the last
    // run left in it.
    pumpTimer_.invalidate();
    bool inTransaction = false;
    try {
        ws_.BeginTrans();
        inTransaction = true;
        page_.bar->setMinimum(0);
        page_.bar->setValue(page_.bar->minimum());
        page_.bar->show();
        // Read after BeginTrans but before the body writes, as the starting point for the
        // comparison after a failed commit.
        if (check.state)
            began = check.state();
        body(*this);
        endBar();
        if (userCancel_) {
            // Cleared before the call, so a Rollback that throws is not tried a second time after
            // the catch.
            inTransaction = false;
            ws_.Rollback();
            running_ = false;
            clearResults();
            setControls(false);
            if (page_.options)
                page_.options->setEnabled(true);
            forms::MsgBox(kCancelled, forms::vbExclamation);
            return Outcome::Cancelled;
        }
        if (check.state)
            reached = check.state();
        ws_.CommitTrans();
        inTransaction = false;
        running_ = false;
        setControls(false);
        return Outcome::Committed;
    } catch (...) {
        error_ = std::current_exception();
    }
    // Already true when BeginTrans or the cancel's own Rollback threw. Otherwise it becomes true
    // only if the Rollback below succeeds, and without that the file's state is not read back.
    bool rolledBack = !inTransaction;
    if (inTransaction) {
        try {
            ws_.Rollback();
            rolledBack = true;
        } catch (...) {
            // The failure told to the user is the one that stopped the job.
        }
    }
    // A commit whose disk error came after SQLite's commit point: the rows are
    // in the file. Only a state read back out of any transaction, equal to
    // the one the job reached and unlike the one it began from, says so.
    if (rolledBack && dao::CommittedAfterAll(ws_, began, reached, check.state)) {
        committedDespiteError_ = true;
        running_ = false;
        setControls(false);
        return Outcome::Committed;
    }
    running_ = false;
    endBar();
    if (page_.status)
        page_.status->setText(kFailed);
    clearResults();
    setControls(false);
    if (page_.options)
        page_.options->setEnabled(true);
    return Outcome::Failed;
}

void LongJob::BeginPhase(const QString &subject, int items)
{
    if (page_.status) {
        page_.status->setText(QStringLiteral("...elaborazione ") + subject);
        page_.status->repaint();
    }
    // Keeping the maximum at or above the minimum gives Done a valid range for std::clamp even
    // when items is 0 or negative.
    page_.bar->setMaximum(std::max(items, page_.bar->minimum()));
    page_.bar->setValue(page_.bar->minimum());
}

void LongJob::Done(int done)
{
    // QProgressBar ignores a value outside its range; clamped, 12 of 10 shows as 10 instead of
    // leaving the bar where it was.
    page_.bar->setValue(std::clamp(done, page_.bar->minimum(), page_.bar->maximum()));
    Pump();
}

void LongJob::Pump()
{
    if (!pumpTimer_.isValid() || pumpTimer_.elapsed() >= kPumpEvery)
        pumpNow();
}

// The timer restarts after the events are served, so their own time does not count. If a pump ends
// at 0 ms, a Done at 9 ms returns at once and one at 16 ms pumps again.
void LongJob::pumpNow()
{
    QCoreApplication::processEvents();
    pumpTimer_.start();
}

void LongJob::EndPhase()
{
    if (page_.status)
        page_.status->clear();
}

int LongJob::ErrorNumber() const
{
    if (!error_)
        return 0;
    try {
        std::rethrow_exception(error_);
    } catch (const vb::Error &e) {
        return e.Number();
    } catch (...) {
    }
    // 0 covers both no error and an exception that is not a vb::Error, so it is no proof of
    // success.
    return 0;
}

void LongJob::ShowFailure() const
{
    if (!error_)
        return;
    try {
        std::rethrow_exception(error_);
    } catch (const std::exception &e) {
        bikeroutine::ShowError(e);
    } catch (...) {
        bikeroutine::ShowError();
    }
}

void LongJob::ShowSuccess()
{
    forms::MsgBox(kSucceeded, forms::vbInformation);
}

void LongJob::ShowCommitted() const
{
    if (!committedDespiteError_) {
        ShowSuccess();
        return;
    }
    forms::MsgBox(dao::CommittedDespiteDiskErrorText(file_), forms::vbExclamation);
}

} // namespace tools

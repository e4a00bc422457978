#pragma once
// How the import and conversion wizards run a long job: the whole job in one
// transaction of the wizard's workspace, a cancel request tested after every
// row, the event loop served while the job runs (so "&Annulla" answers), a
// progress bar, and the same ending for every job: a cancel or a failure rolls
// everything back and leaves the target as it was, a success commits.
//
//   LongJob job(*ws, {cmdStep2Import, cmdStep2Exit, cmdAnnulla, Label1, ProgressBar1,
//                     {List1[0], List1[1]}, mnuOption, this});
//   // "&Annulla": job.RequestCancel();
//   switch (job.Run([&](LongJob &j) {
//       j.BeginPhase("Dati Salite", n);
//       for (int i = 1; i <= n && !j.Cancelled(); ++i) { ...; j.Done(i); }
//       j.EndPhase();
//   })) {
//   case LongJob::Outcome::Committed: /* close the databases */ job.ShowCommitted(); break;
//   case LongJob::Outcome::Cancelled: break;        // already told
//   case LongJob::Outcome::Failed: job.ShowFailure(); break;
//   }
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <exception>
#include <functional>

class QAction;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QWidget;

namespace dao { class Workspace; }

namespace tools {

class LongJob : public QObject
{
    Q_OBJECT
public:
    // The controls of the job's page that the run drives. Any may be null
    // except the bar.
    struct Page
    {
        QPushButton *start = nullptr;       // the start button ("Im&porta"...)
        QPushButton *exit = nullptr;        // the job page's "&Esci"
        QPushButton *cancel = nullptr;      // "&Annulla"
        QLabel *status = nullptr;           // the status label
        QProgressBar *bar = nullptr;        // ProgressBar1
        QList<QListWidget *> results;       // emptied when the job does not succeed
        QAction *options = nullptr;         // disabled while running, enabled after a cancel or failure
        QWidget *window = nullptr;          // refuses to close, with a beep, while the job runs
    };

    enum class Outcome { Committed, Cancelled, Failed };

    // How a job tells, when the commit reports a disk error, whether its rows
    // reached the file all the same (the disk may fail after SQLite's commit
    // point). state reads, through the job's own connection, something every
    // run of the job changes (the rows of the tables it writes); file is the
    // database it writes, named to the user.
    struct CommitCheck
    {
        std::function<QVariant()> state;
        QString file;
    };

    LongJob(dao::Workspace &workspace, const Page &page, QObject *parent = nullptr);
    ~LongJob() override;

    // Runs body inside one transaction of the workspace. The start button and
    // "&Esci" are disabled and "&Annulla" enabled while it runs; the bar is
    // shown at its minimum. At the end the bar is hidden, "&Annulla" disabled,
    // the start button and "&Esci" enabled again, and:
    //   - cancel requested: Rollback, results emptied, "Operazione annullata
    //     dall'utente." (exclamation) -> Cancelled;
    //   - body (or the commit) threw: Rollback, status "Attenzione. Operazione
    //     fallita!!!", results emptied -> Failed; the error box is the caller's
    //     (ShowFailure), so a job may look at Error() first;
    //   - otherwise: CommitTrans -> Committed; closing the databases and the
    //     message (ShowCommitted) are the caller's.
    //   - a commit that fails is a failed job, unless check finds after it
    //     the state the job reached and not the one it began from: then the
    //     rows are in the file -> Committed, and ShowCommitted names the
    //     disk error. When check cannot tell, the job stays failed.
    // Never throws.
    Outcome Run(const std::function<void(LongJob &)> &body, const CommitCheck &check = {});

    // ---- For the body --------------------------------------------------------------
    // The user's cancel request ("&Annulla"); tested by the body after each row.
    bool Cancelled() const { return userCancel_; }
    void RequestCancel() { userCancel_ = true; }
    bool Running() const { return running_; }

    // A phase walks `items` things: status "...elaborazione " + subject (painted
    // at once), bar Max = items, Value = its minimum.
    void BeginPhase(const QString &subject, int items);
    // `done` items of the phase are finished: the bar follows, pending events run.
    void Done(int done);
    // Lets pending events run (after a row that is not an item of the bar).
    void Pump();
    // The status label is emptied.
    void EndPhase();

    // ---- After the run -------------------------------------------------------------
    // What made the last run fail (null after a success or cancel), or the
    // disk error of a commit that reached the file all the same.
    std::exception_ptr Error() const { return error_; }
    // The engine or run-time error number of Error(), 0 when it has none.
    int ErrorNumber() const;
    // The common error box for Error().
    void ShowFailure() const;
    // "Operazione terminata con successo." (information icon).
    static void ShowSuccess();
    // After a Committed run: ShowSuccess, or, when the disk reported an error
    // at the end of the commit though the rows are in the file, a warning
    // that says so and names the file.
    void ShowCommitted() const;
    bool CommittedDespiteError() const { return committedDespiteError_; }

    static const QString kCancelled;    // "Operazione annullata dall'utente."
    static const QString kSucceeded;    // "Operazione terminata con successo."
    static const QString kFailed;       // "Attenzione. Operazione fallita!!!"

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setControls(bool running);
    void endBar();
    void clearResults();
    void pumpNow();

    dao::Workspace &ws_;
    Page page_;
    QPointer<QWidget> window_;
    bool userCancel_ = false;
    bool running_ = false;
    std::exception_ptr error_;
    bool committedDespiteError_ = false;
    QString file_;
    QElapsedTimer pumpTimer_;
};

} // namespace tools

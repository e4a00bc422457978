// The long-job protocol on a real database: the transaction, the cancel, a
// failure in the middle, the bar and the window that will not close.
#include "main/tools/LongJob.h"
#include "platform/forms/ScriptedDialogs.h"
#include "support/SampleDb.h"

#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using tools::LongJob;

namespace {

// Each test gets a fresh window with the controls a job drives and a database, target, opened
// through the workspace ws that the job receives too. That sharing matters: the job's transaction
// belongs to the workspace, so it covers the rows addClimbs writes through target.
class LongJobTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A box that no test scripted fails the test here, so a message the job shows out of turn
        // cannot pass unseen.
        dialogs.setOnUnexpected([](const QString &w) { ADD_FAILURE() << w.toStdString(); });
        db.close();
        target = ws.OpenDatabase(db.path(), true, false, testenv::SampleDb::connect());
        start = new QPushButton("Im&porta", &window);
        exit = new QPushButton("&Esci", &window);
        cancel = new QPushButton("&Annulla", &window);
        cancel->setEnabled(false);
        status = new QLabel("Pronto.", &window);
        bar = new QProgressBar(&window);
        bar->hide();
        list = new QListWidget(&window);
        // This row is there before any job. A cancelled or failed job must bring the list to 0, so
        // it has to go as well, not just the rows the job added.
        list->addItem("rimasto da prima");
        // The lambda reads job when the click comes, so it can be connected before the next line
        // creates the job.
        QObject::connect(cancel, &QPushButton::clicked, &window, [this] { job->RequestCancel(); });
        job = std::make_unique<LongJob>(ws, LongJob::Page{start, exit, cancel, status, bar, {list}, nullptr, &window});
        // A child of a hidden window reports isVisible() false whatever its own state, so the
        // checks on the bar need the window on screen.
        window.show();
    }

    int climbs() const
    {
        auto rs = target->OpenRecordset("SELECT Count(*) AS [N] FROM [Dati Salite]", dao::dbOpenSnapshot);
        return rs->Fields("N").Value().toInt();
    }

    // Adds `n` climbs, one item each; `after` runs after item i.
    void addClimbs(LongJob &j, int n, const std::function<void(int)> &after = {})
    {
        j.BeginPhase("Dati Salite", n);
        auto rs = target->OpenRecordset("Dati Salite", dao::dbOpenDynaset);
        // Cancelled is asked before each item, so a cancel stops the loop between two climbs and
        // leaves none half written. The loop turns no events itself: a posted click has to get in
        // through the calls on j.
        for (int i = 1; i <= n && !j.Cancelled(); ++i) {
            rs->AddNew();
            rs->Fields("IDPercorso").setValue(QString("Nuova %1").arg(i));
            rs->Update();
            list->addItem(QString("Nuova %1").arg(i));
            if (after)
                after(i);
            // Done follows the callback, which is why the callback for item i still finds the bar
            // at i - 1.
            j.Done(i);
        }
        // Reached after a cancel too, since the loop then simply ends.
        j.EndPhase();
    }

    forms::ScriptedDialogs dialogs;
    testenv::SampleDb db;
    dao::Workspace ws{"ImportSpace"};
    std::shared_ptr<dao::Database> target;
    QDialog window;
    QPushButton *start, *exit, *cancel;
    QLabel *status;
    QProgressBar *bar;
    QListWidget *list;
    // Declared last and so destroyed first, before the controls and the workspace it was given.
    std::unique_ptr<LongJob> job;
};

TEST_F(LongJobTest, CommitsTheWholeJobAndPutsTheControlsBack)
{
    const int before = climbs();
    int maxSeen = 0;
    QString phaseText;
    bool controlsWhileRunning = false;
    const auto outcome = job->Run([&](LongJob &j) {
        // Taken inside the job, because Run has put the controls back by the time it returns.
        controlsWhileRunning = !start->isEnabled() && !exit->isEnabled() && cancel->isEnabled() && bar->isVisible();
        addClimbs(j, 5, [&](int i) {
            phaseText = status->text();
            maxSeen = std::max(maxSeen, bar->maximum());
            EXPECT_EQ(bar->value(), i - 1);   // the bar moves one item at a time
        });
    });
    EXPECT_EQ(outcome, LongJob::Outcome::Committed);
    EXPECT_TRUE(controlsWhileRunning);
    EXPECT_EQ(phaseText, "...elaborazione Dati Salite");
    EXPECT_EQ(maxSeen, 5);
    EXPECT_EQ(status->text(), "");
    EXPECT_EQ(climbs(), before + 5);
    EXPECT_EQ(ws.TransactionLevel(), 0);
    EXPECT_TRUE(start->isEnabled());
    EXPECT_TRUE(exit->isEnabled());
    EXPECT_FALSE(cancel->isEnabled());
    EXPECT_FALSE(bar->isVisible());
    // Five rows from addClimbs and the one from SetUp make 6.
    EXPECT_EQ(list->count(), 6);   // the results stay for the result page
    EXPECT_TRUE(dialogs.prompts().isEmpty());   // the success message is the caller's
}

TEST_F(LongJobTest, AnnullaDuringTheJobRollsEverythingBack)
{
    const int before = climbs();
    // Scripted before Run, because the box comes up before Run returns.
    dialogs.msgBox(forms::vbOK, "Operazione annullata dall'utente.");
    int done = 0;
    // The click arrives through the event loop, as the user's does.
    const auto outcome = job->Run([&](LongJob &j) {
        QTimer::singleShot(0, cancel, [this] { cancel->click(); });
        addClimbs(j, 1000, [&](int i) { done = i; });
    });
    EXPECT_EQ(outcome, LongJob::Outcome::Cancelled);
    // At least one climb was written, so the rollback had something to undo; fewer than 1000 shows
    // that the loop stopped early.
    EXPECT_GE(done, 1);
    EXPECT_LT(done, 1000);
    EXPECT_EQ(climbs(), before);
    EXPECT_EQ(list->count(), 0);
    // The mask keeps the icon bits of the style and drops those of the buttons.
    EXPECT_EQ(dialogs.shown().at(0).style & 0x70, forms::vbExclamation);
    EXPECT_TRUE(start->isEnabled());
    EXPECT_FALSE(cancel->isEnabled());
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(ws.TransactionLevel(), 0);
}

TEST_F(LongJobTest, AFailureInTheMiddleLeavesTheTargetAsItWas)
{
    const int before = climbs();
    const auto outcome = job->Run([&](LongJob &j) {
        addClimbs(j, 10, [&](int i) {
            if (i == 4) {
                // A second climb of a name already written: the engine refuses it.
                auto rs = target->OpenRecordset("Dati Salite", dao::dbOpenDynaset);
                rs->AddNew();
                // Differs from "Nuova 2" in case alone, so the refusal also shows that the key
                // ignores case. Items 1 to 4 are already written at this point.
                rs->Fields("IDPercorso").setValue("NUOVA 2");
                rs->Update();
            }
        });
    });
    EXPECT_EQ(outcome, LongJob::Outcome::Failed);
    EXPECT_EQ(job->ErrorNumber(), dao::errDuplicateKey);
    EXPECT_EQ(climbs(), before);
    EXPECT_EQ(status->text(), "Attenzione. Operazione fallita!!!");
    EXPECT_EQ(list->count(), 0);
    EXPECT_TRUE(start->isEnabled());
    EXPECT_TRUE(exit->isEnabled());
    EXPECT_FALSE(cancel->isEnabled());
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(ws.TransactionLevel(), 0);
    // The error box is the caller's, with the engine's own text.
    dialogs.msgBox(forms::vbOK, "duplicati");
    job->ShowFailure();
    // The job can run again at once.
    EXPECT_EQ(job->Run([&](LongJob &j) { addClimbs(j, 2); }), LongJob::Outcome::Committed);
    // The second run writes "Nuova 1" and "Nuova 2" again. Had the rollback left them behind, they
    // would be refused as duplicates.
    EXPECT_EQ(climbs(), before + 2);
}

TEST_F(LongJobTest, TheWindowRefusesToCloseWhileTheJobRuns)
{
    // Starts as true, so the test also fails if the timer never fires during the job.
    bool closedWhileRunning = true;
    job->Run([&](LongJob &j) {
        QTimer::singleShot(0, &window, [&] { closedWhileRunning = window.close(); });
        addClimbs(j, 200);
    });
    EXPECT_FALSE(closedWhileRunning);
    EXPECT_EQ(dialogs.beeps(), 1);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.close());   // afterwards it closes
}

} // namespace

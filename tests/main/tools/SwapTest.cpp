// The swap of compaction and conversion: the old file stays locked from the
// job's first read until the new file has its name, every failed sync fails
// the job with the original in place, and a job killed at any of its steps
// leaves the data whole and nothing that the next run does not clear.
#include "maint_fixture.h"

#include "main/shell/bikeroutine_files.h"
#include "main/tools/Maintenance.h"
#include "main/tools/frmCompact.h"
#include "main/tools/frmConvert.h"
#include "platform/vb/Files.h"
#include "support/FailingSync.h"
#include "support/OtherProcess.h"
#include "support/DamagedDb.h"
#include "support/V10Db.h"

#include <QProcess>
#include <QPushButton>
#include <sqlite3.h>
#include <unistd.h>

using forms::ScriptedDialogs;
using testenv::SampleDb;

namespace {

enum class Job { Compact, Convert };

const char *nameOf(Job job)
{
    return job == Job::Compact ? "compaction" : "conversion";
}

// The file a job starts from: a current database, or one of version 1.0.
void make(Job job, const QString &path)
{
    if (job == Job::Convert)
        testenv::MakeV10Database(path, testenv::V10Rows());
    else
        bikeroutine::OpenDbFileData(path)->Close();
}

// The athletes of a file of either layout, read as any SQLite program reads them.
int athletes(const QString &path) { return testenv::CountRows(path, "Dati Personali"); }

} // namespace

class SwapTest : public MaintTest
{
protected:
    // Runs the job on path through its dialog as the user does, every box
    // answered by the script set up beforehand.
    void run(Job job, const QString &path)
    {
        choose(path);
        if (job == Job::Compact) {
            forms::Forms::get<frmCompact>()->Command1_Click();
            return;
        }
        auto *f = forms::Forms::get<frmConvert>();
        f->cmd1Ffw->click();
        if (f->Picture1[1]->isVisibleTo(f))
            f->cmd2Converti->click();
        forms::Forms::unload(f);
    }
};

TEST_F(SwapTest, AnotherProgramSavingWhileTheJobRunsIsRefusedUntilTheNewFileHasTheName)
{
    testenv::OtherProcess other;   // before this process opens anything
    for (Job job : {Job::Compact, Job::Convert}) {
        SCOPED_TRACE(nameOf(job));
        testenv::Scratch d;
        const QString path = d.file("Veloxdb1.mdb");
        make(job, path);
        const int before = athletes(path);
        const QString original = d.file("originale");
        ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(original).constData()), 0);

        // At every step that reaches the disk, the other program saves a record.
        int refused = 0, saved = 0;
        vb::SetSyncCheck([&](const QString &) {
            const int rc = other.insert(path);
            if (vb::SameFile(path, original))
                EXPECT_EQ(rc, SQLITE_BUSY) << "saved into the file the job is about to put aside";
            (rc == SQLITE_OK ? saved : refused)++;
            return true;
        });
        dialogs.msgBox(forms::vbYes, "Desideri mantenere una copia di backup del file?");
        run(job, path);
        vb::SetSyncCheck({});

        EXPECT_GE(refused, 3);
        // What was saved is in the file that has the name; the old one got nothing.
        EXPECT_EQ(athletes(path), before + saved);
        EXPECT_EQ(athletes(d.file("Veloxdb1.bak")), before);
        EXPECT_EQ(athletes(original), before);
    }
}

TEST_F(SwapTest, EveryFailedSyncFailsTheJobAndLeavesTheOriginalInPlace)
{
    for (Job job : {Job::Compact, Job::Convert}) {
        SCOPED_TRACE(nameOf(job));
        int syncs = 0;
        {
            testenv::Scratch d;
            make(job, d.file("Veloxdb1.mdb"));
            testenv::FailingSync all;
            dialogs.msgBox(forms::vbNo, "Desideri mantenere");
            run(job, d.file("Veloxdb1.mdb"));
            syncs = all.count();
            EXPECT_EQ(filesIn(d.path()), QStringList({"Veloxdb1.mdb"}));
        }
        // The new file, its folder, the backup's folder, the new file again
        // before its rename and the folder after it, at least.
        ASSERT_GE(syncs, 5);
        // That sync alone, or every sync from it on as on a disk gone bad; the
        // original is in place either way, and no message says a backup keeps it.
        for (int k = 1; k <= 2 * syncs; ++k) {
            const bool onward = k > syncs;
            SCOPED_TRACE(onward ? "from sync " + std::to_string(k - syncs) + " on" : "sync " + std::to_string(k));
            testenv::Scratch d;
            const QString path = d.file("Veloxdb1.mdb");
            make(job, path);
            const QByteArray before = bytes(path);
            QString told;
            dialogs.msgBox([&](const ScriptedDialogs::Shown &b) {
                told = b.prompt;
                return int(forms::vbOK);
            });
            {
                testenv::FailingSync failing(onward ? k - syncs : k, onward);
                run(job, path);
            }
            EXPECT_FALSE(told.contains("successo")) << told.toStdString();
            EXPECT_TRUE(told.contains("errore di lettura o scrittura del disco")) << told.toStdString();
            EXPECT_FALSE(told.contains("conservato come")) << told.toStdString();
            EXPECT_EQ(bytes(path), before);
            EXPECT_EQ(filesIn(d.path()), QStringList({"Veloxdb1.mdb"}));
            EXPECT_EQ(forms::Forms::names(), QStringList());
        }
    }
}

TEST_F(SwapTest, ABackupLeftAsASecondNameOfTheFileIsNoBackupAndLeavesNothingBehind)
{
    // What a swap killed between its two renames leaves: X.bak is X.mdb itself.
    for (Job job : {Job::Compact, Job::Convert}) {
        SCOPED_TRACE(nameOf(job));
        testenv::Scratch d;
        const QString path = d.file("Veloxdb1.mdb"), backup = d.file("Veloxdb1.bak");
        make(job, path);
        const QByteArray before = bytes(path);
        ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(backup).constData()), 0);
        dialogs.msgBox(forms::vbYes, "Desideri mantenere");
        run(job, path);
        EXPECT_EQ(filesIn(d.path()), QStringList({"Veloxdb1.bak", "Veloxdb1.mdb"}));
        EXPECT_EQ(bytes(backup), before);
        EXPECT_FALSE(vb::SameFile(path, backup));
    }
}

TEST_F(SwapTest, ABackupThatAnotherProgramWroteIntoAfterTheCopyIsKeptOnNoAndTheUserIsTold)
{
    // A program that had the file open before the job goes on writing into the
    // file it opened, which is the backup once the new file has the name. With
    // a journal on disk SQLite sees that the file has moved and refuses the
    // save; without one the save lands in the backup.
    const struct { const char *mode; bool lands; } cases[] = {{"MEMORY", true}, {"OFF", true}, {"DELETE", false}};
    testenv::OtherProcess other;   // before this process opens anything
    for (Job job : {Job::Compact, Job::Convert}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(nameOf(job)) + " " + c.mode);
            testenv::Scratch d;
            const QString path = d.file("Veloxdb1.mdb"), backup = d.file("Veloxdb1.bak");
            make(job, path);
            const int before = athletes(path);
            ASSERT_EQ(other.hold(path, QString::fromLatin1(c.mode)), SQLITE_OK);
            // Its save starts while the job holds the file, and waits for the lock.
            bool started = false;
            vb::SetSyncCheck([&](const QString &) {
                if (!started)
                    other.startInsert();
                started = true;
                return true;
            });
            int saved = -1;
            dialogs.msgBox([&](const ScriptedDialogs::Shown &b) {
                EXPECT_TRUE(b.prompt.contains("Desideri mantenere")) << b.prompt.toStdString();
                // The job has let the old file go: the save is through by now.
                saved = other.insertResult();
                return int(forms::vbNo);
            });
            QString told;
            if (c.lands)
                dialogs.msgBox([&](const ScriptedDialogs::Shown &b) {
                    told = b.prompt;
                    return int(forms::vbOK);
                });
            run(job, path);
            vb::SetSyncCheck({});

            EXPECT_EQ(athletes(path), before);
            if (!c.lands) {
                EXPECT_EQ(saved, SQLITE_READONLY);
                EXPECT_FALSE(QFileInfo::exists(backup));
                continue;
            }
            ASSERT_EQ(saved, SQLITE_OK) << "the other program was told its record is saved";
            EXPECT_EQ(athletes(backup), before + 1);
            EXPECT_TRUE(told.contains(QDir::toNativeSeparators(backup))) << told.toStdString();
            EXPECT_TRUE(told.contains("modificato")) << told.toStdString();
        }
    }
}

// A job killed at any step that reaches the disk: the next open of the file
// through the main window finds the data whole and clears what the job left
// beside it (its temporaries, a backup that is only a second name of the
// file, a file set aside), keeping a backup that the swap had finished.
#include "maint_fixture.h"

#include "main/shell/bikeroutine_files.h"
#include "main/tools/frmCompact.h"
#include "main/tools/frmConvert.h"
#include "main/tools/frmRepair.h"
#include "platform/vb/Files.h"
#include "support/DamagedDb.h"
#include "support/V10Db.h"

#include <QProcess>
#include <QPushButton>

#include <csignal>

using testenv::SampleDb;

// Run only as the child of the next test: runs the job VX_CHILD_JOB on the
// file VX_CHILD_FILE as the user does, and dies by SIGKILL just before the
// VX_KILL_AT_SYNC-th sync it asks of the disk.
TEST_F(MaintTest, DISABLED_JobKilledAtASync)
{
    const QString path = qEnvironmentVariable("VX_CHILD_FILE");
    const QString job = qEnvironmentVariable("VX_CHILD_JOB");
    int left = qEnvironmentVariableIntValue("VX_KILL_AT_SYNC");
    dialogs.setOnUnexpected([](const QString &) {});
    vb::SetSyncCheck([&left](const QString &) {
        if (--left == 0)
            ::raise(SIGKILL);
        return true;
    });
    choose(path);
    if (job == "compact") {
        dialogs.msgBox(forms::vbNo, "Desideri mantenere");
        forms::Forms::get<frmCompact>()->Command1_Click();
    } else if (job == "repair") {
        dialogs.msgBox(forms::vbOK);
        forms::Forms::get<frmRepair>()->Command1_Click();
    } else if (job == "convert") {
        dialogs.msgBox(forms::vbNo, "Desideri mantenere");
        auto *f = forms::Forms::get<frmConvert>();
        f->cmd1Ffw->click();
        f->cmd2Converti->click();
        forms::Forms::unload(f);
    } else {
        dialogs.save(path);
        w->mnuFileItem_Click(0);
        w->CloseDatabase();
    }
    vb::SetSyncCheck({});
}

TEST_F(MaintTest, WhatAJobKilledAtAnyStepLeftIsClearedWhenTheFileIsNextOpened)
{
    int leftSomething = 0;
    for (const char *job : {"compact", "repair", "convert", "new"}) {
        const bool convert = QByteArray(job) == "convert";
        int killed = 0;
        for (int k = 1;; ++k) {
            SCOPED_TRACE(std::string(job) + " killed at sync " + std::to_string(k));
            ASSERT_LT(k, 60) << "the job never ends";
            testenv::Scratch d;
            const QString path = d.file("Veloxdb1.mdb"), backup = d.file("Veloxdb1.bak");
            if (convert) {
                testenv::MakeV10Database(path, testenv::V10Rows());
            } else {
                SampleDb s;
                s.close();
                ASSERT_TRUE(QFile::copy(s.path(), path));
            }
            const QByteArray before = bytes(path);
            const int athletes = testenv::CountRows(path, "Dati Personali");
            const QList<int> counts = convert ? QList<int>() : tableCounts(path);

            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("VX_CHILD_FILE", path);
            env.insert("VX_CHILD_JOB", job);
            env.insert("VX_KILL_AT_SYNC", QString::number(k));
            env.insert("QT_QPA_PLATFORM", "offscreen");
            child.setProcessEnvironment(env);
            child.start(QCoreApplication::applicationFilePath(),
                        {"--gtest_filter=MaintTest.DISABLED_JobKilledAtASync", "--gtest_also_run_disabled_tests"});
            ASSERT_TRUE(child.waitForStarted());
            ASSERT_TRUE(child.waitForFinished(120000));
            if (child.exitStatus() == QProcess::NormalExit)
                break;   // the job ended before its k-th sync: every step has been tried
            ++killed;
            if (filesIn(d.path()) != QStringList({"Veloxdb1.mdb"}))
                ++leftSomething;

            // A conversion killed before its swap leaves the old format, which the open refuses.
            const bool oldFormat = convert && testenv::CountRows(path, "CampioniSalite") < 0;
            if (oldFormat)
                dialogs.msgBox(forms::vbOK, "non supportato");
            EXPECT_EQ(bikeroutine::OpenDbFile(path), oldFormat ? 0 : 1);
            w->CloseDatabase();

            // A swap that had put the new file in place left a whole backup,
            // which the user was not asked about: it stays.
            QStringList expected{"Veloxdb1.mdb"};
            if (QFileInfo::exists(backup)) {
                EXPECT_FALSE(vb::SameFile(path, backup));
                EXPECT_EQ(bytes(backup), before);
                expected.prepend("Veloxdb1.bak");
            }
            EXPECT_EQ(filesIn(d.path()).join(' ').toStdString(), expected.join(' ').toStdString());
            EXPECT_EQ(testenv::CountRows(path, "Dati Personali"), athletes);
            if (oldFormat)
                EXPECT_EQ(bytes(path), before);
            else if (!convert)
                EXPECT_EQ(tableCounts(path), counts);
        }
        EXPECT_GE(killed, 2) << job;
    }
    EXPECT_GT(leftSomething, 0);
}

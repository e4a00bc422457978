// Writing a user's file beside it: every failed step leaves the old file as
// it was and nothing else behind; what a killed write left goes at the next.
#include "platform/vb/Files.h"

#include "support/FailingSync.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

TEST(Files, AFailedSyncOfAWriteLeavesTheOldFileAndNothingBesideIt)
{
    testenv::Scratch d;
    const QString path = d.file("veloxia.ini");
    testenv::PutFile(path, "[Settings]\nA=1\n");
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    int syncs = 0;
    {
        testenv::FailingSync all;
        EXPECT_EQ(vb::ReplaceFileWith(path, "[Settings]\nA=2\n"), QString());
        syncs = all.count();
        // The new file, then its folder after the rename.
        EXPECT_EQ(all.synced().value(1), d.path());
    }
    EXPECT_EQ(syncs, 2);
    EXPECT_EQ(testenv::FileBytes(path), "[Settings]\nA=2\n");
    EXPECT_EQ(QFileInfo(path).permissions(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);

    // The sync of the new file: the old one stays. The folder's, after the
    // rename: the job is failed all the same, and the user told.
    for (int k = 1; k <= syncs; ++k) {
        SCOPED_TRACE(k);
        testenv::FailingSync failing(k);
        const QString why = vb::ReplaceFileWith(path, "[Settings]\nA=3\n");
        EXPECT_TRUE(why.contains("errore di lettura o scrittura del disco")) << why.toStdString();
        if (k == 1)
            EXPECT_EQ(testenv::FileBytes(path), "[Settings]\nA=2\n");
        EXPECT_EQ(testenv::FilesIn(d.path()), QStringList({"veloxia.ini"}));
    }
}

TEST(Files, ANewFileNeverTakesTheNameOfOneThatExists)
{
    testenv::Scratch d;
    const QString path = d.file("Nuovo.mdb");
    testenv::PutFile(path, "mine");
    const QString temp = vb::TempPathBeside(path);
    testenv::PutFile(temp, "new");
    EXPECT_FALSE(vb::CommitNewBeside(temp, path).isEmpty());
    EXPECT_EQ(testenv::FileBytes(path), "mine");
    EXPECT_EQ(testenv::FilesIn(d.path()), QStringList({"Nuovo.mdb"}));

    QFile::remove(path);
    testenv::PutFile(temp, "new");
    {
        testenv::FailingSync failing(2);   // the folder, after the new name is made
        EXPECT_FALSE(vb::CommitNewBeside(temp, path).isEmpty());
    }
    EXPECT_EQ(testenv::FilesIn(d.path()), QStringList());
    testenv::PutFile(temp, "new");
    EXPECT_EQ(vb::CommitNewBeside(temp, path), QString());
    EXPECT_EQ(testenv::FileBytes(path), "new");
}

TEST(Files, AFileSetAsideIsLeftOnlyByProcessesThatAreGone)
{
    testenv::Scratch d;
    const QString path = d.file("Veloxdb1.mdb");
    testenv::PutFile(path, "x");
    const QString mine = vb::AsidePathBeside(path);
    testenv::PutFile(mine, "old");
    EXPECT_EQ(vb::LeftAside(path), QString());
    const QString dead = d.file(QStringLiteral(".Veloxdb1.mdb.%1.0123abcd.vxold").arg(testenv::kDeadPid));
    testenv::PutFile(dead, "old");
    EXPECT_EQ(vb::LeftAside(path), dead);
    // A file set aside is no temporary.
    vb::RemoveStaleTemps(path);
    EXPECT_TRUE(QFileInfo::exists(dead));
}

TEST(Files, WhatAWriteKilledOnItsWayLeftGoesWithTheNextWriteOfTheFile)
{
    testenv::Scratch d;
    const QString path = d.file("Stelvio.txt");
    testenv::PutFile(path, "old");
    const pid_t pid = ::fork();
    if (pid == 0) {
        vb::SetSyncCheck([](const QString &) {
            ::raise(SIGKILL);
            return true;
        });
        vb::ReplaceFileWith(path, "half");
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(testenv::FilesIn(d.path()).size(), 2);
    // A running process's temporary is not ours to remove.
    const QString live = QStringLiteral(".Stelvio.txt.1.89abcdef.vxtmp");
    testenv::PutFile(d.file(live), "writing");

    EXPECT_EQ(vb::ReplaceFileWith(path, "new"), QString());
    EXPECT_EQ(testenv::FileBytes(path), "new");
    EXPECT_EQ(testenv::FilesIn(d.path()), QStringList({live, "Stelvio.txt"}));
}

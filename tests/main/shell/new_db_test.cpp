// "Nuova" over an existing file: the file keeps its name, whole, until the new
// database stands in its place; a failed step gives it back and says why, and
// what a killed run set aside is put back when the file is next opened.
#include "shell_fixture.h"

#include "main/shell/DbFile.h"
#include "platform/vb/Files.h"
#include "support/FailingSync.h"

#include <QFileInfo>
#include <unistd.h>

using namespace bikeroutine;

namespace {

const QString kNoDb = QStringLiteral("Veloxia ");

int athletes(const QString &path)
{
    auto db = dao::OpenDatabase(path, true, false, DatabaseConnect());
    const int n = db->OpenRecordset("SELECT count(*) FROM [Dati Personali]", dao::dbOpenSnapshot)->Fields(0).Value().toInt();
    db->Close();
    return n;
}

void addAthlete(const QString &path)
{
    auto db = dao::OpenDatabase(path, true, false, DatabaseConnect());
    db->Execute("INSERT INTO [Dati Personali] ([IDPersonale], [Cognome]) VALUES ('ROSSI', 'Rossi')");
    db->Close();
}

} // namespace

class NewDbTest : public ShellTest
{
protected:
    QStringList databases() const
    {
        return QDir(folder.path()).entryList({"*Veloxdb3*"}, QDir::Files | QDir::Hidden, QDir::Name);
    }
};

TEST_F(NewDbTest, AFailedSyncOfNewOverAFileGivesTheFileBackAndSaysWhy)
{
    loadWindow();
    const QString path = folder.file("Veloxdb3.mdb");
    QStringList synced;
    {
        makeDatabase("Veloxdb3.mdb");
        testenv::FailingSync all;
        dialogs->save(path);
        fire(action("mnuFileItem(0)"));
        synced = all.synced();
        EXPECT_EQ(w->Caption(), "Veloxia Veloxdb3");
        fire(action("mnuFileItem(2)"));
    }
    EXPECT_EQ(databases(), QStringList({"Veloxdb3.mdb"}));
    // Those of the database's folder; the recent-file list has its own.
    int failing = 0;
    for (int k = 1; k <= synced.size(); ++k) {
        if (!synced.at(k - 1).startsWith(folder.path()))
            continue;
        ++failing;
        SCOPED_TRACE(k);
        QFile::remove(path);
        makeDatabase("Veloxdb3.mdb");
        addAthlete(path);
        const QByteArray before = testenv::FileBytes(path);
        dialogs->save(path).msgBox([](const forms::ScriptedDialogs::Shown &b) {
            EXPECT_TRUE(b.prompt.contains("errore di lettura o scrittura del disco")) << b.prompt.toStdString();
            return int(forms::vbOK);
        });
        {
            testenv::FailingSync failingSync(k);
            fire(action("mnuFileItem(0)"));
        }
        EXPECT_EQ(w->Caption(), kNoDb);
        EXPECT_EQ(testenv::FileBytes(path), before);
        EXPECT_EQ(databases(), QStringList({"Veloxdb3.mdb"}));
    }
    // The file set aside; the new copy made, then put over the file: each
    // synced, and its folder after its rename.
    EXPECT_EQ(failing, 5);
}

TEST_F(NewDbTest, WhatAKilledNewSetAsideIsPutBackWhenTheFileIsNextOpened)
{
    const QString path = folder.file("Veloxdb3.mdb");
    const QString aside = folder.file(QStringLiteral(".Veloxdb3.mdb.%1.0123abcd.vxold").arg(testenv::kDeadPid));
    for (bool newInPlace : {true, false}) {
        SCOPED_TRACE(newInPlace ? "killed after the new file took the name" : "killed before");
        QFile::remove(path);
        makeDatabase("Veloxdb3.mdb");
        addAthlete(path);
        if (newInPlace) {
            ASSERT_TRUE(QFile::rename(path, aside));
            makeDatabase("Veloxdb3.mdb");
        } else {
            ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()), 0);
        }
        OpenDbFileData(path)->Close();
        EXPECT_EQ(athletes(path), 1);
        EXPECT_EQ(databases(), QStringList({"Veloxdb3.mdb"}));
    }
}

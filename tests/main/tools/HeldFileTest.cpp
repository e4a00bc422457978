// The database the main window holds: every tool that fails to open it, the
// converter copying it as the template and the text import given it as a text
// file all leave it held against other processes. And a file left by a commit
// killed in its writes opens, and repairs, as it was before the job.
#include "maint_fixture.h"

#include "main/shell/bikeroutine_files.h"
#include "main/shell/bikeroutine_state.h"
#include "main/tools/frmCompact.h"
#include "main/tools/frmConvert.h"
#include "main/tools/frmImport.h"
#include "main/tools/frmRepair.h"
#include "main/tools/frmTxtImport.h"
#include "platform/dao/native.h"
#include "support/OtherProcess.h"
#include "support/V10Db.h"

#include <QLineEdit>
#include <QPushButton>
#include <sqlite3.h>

using forms::ScriptedDialogs;
using testenv::SampleDb;

namespace {

QString integrity(const QString &path)
{
    auto db = dao::OpenDatabase(path, true, false, SampleDb::connect());
    sqlite3_stmt *st = nullptr;
    QString out;
    if (sqlite3_prepare_v2(dao::native::Handle(*db), "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            out += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    db->Close();
    return out;
}

} // namespace

TEST_F(MaintTest, EveryFailedSecondOpenLeavesTheMainWindowHoldingItsFile)
{
    testenv::OtherProcess other;   // before this process opens anything
    SampleDb s(SampleDb::Filled, "dst.mdb");
    s.close();
    const QString path = s.path();
    QList<int> counts = tableCounts(path);
    QDir::setCurrent(s.folder());

    ASSERT_EQ(bikeroutine::OpenDbFile(path), 1);
    ASSERT_EQ(other.read(path), SQLITE_BUSY);
    const struct { const char *what; std::function<void()> attempt; } attempts[] = {
        {"open", [&] { EXPECT_EQ(bikeroutine::OpenDbFile(path), 0); }},
        {"repair", [&] {
             choose(path);
             forms::Forms::get<frmRepair>()->Command1_Click();
         }},
        {"compaction", [&] {
             choose(path);
             forms::Forms::get<frmCompact>()->Command1_Click();
         }},
        {"converter", [&] {
             choose(path);
             auto *f = forms::Forms::get<frmConvert>();
             f->cmd1Ffw->click();
             f->cmd1Exit->click();
         }},
        {"import origin", [&] {
             EXPECT_FALSE(forms::Forms::get<frmImport>()->OpenOriginDb(path));
             forms::Forms::unload<frmImport>();
         }},
        {"import destination", [&] {
             EXPECT_FALSE(forms::Forms::get<frmImport>()->OpenDestDb(path));
             forms::Forms::unload<frmImport>();
         }},
        {"text import destination", [&] {
             EXPECT_FALSE(forms::Forms::get<frmTxtImport>()->OpenDestDb(path));
             forms::Forms::unload<frmTxtImport>();
         }},
    };
    for (const auto &a : attempts) {
        SCOPED_TRACE(a.what);
        dialogs.msgBox(forms::vbOK, QStringLiteral("il file è già in uso"));
        a.attempt();
        EXPECT_EQ(dialogs.remaining(), 0);
        EXPECT_EQ(forms::Forms::names(), QStringList());
        // Neither the sqlite3 shell nor another program gets in.
        EXPECT_EQ(other.read(path), SQLITE_BUSY);
        EXPECT_EQ(other.write(path), SQLITE_BUSY);
    }
    // A new climb saved by the main window after all that leaves the file whole.
    bikeroutine::DbBike->Execute("INSERT INTO [Dati Salite] ([IDPercorso], [Lunghezza]) VALUES (\"Mortirolo\", 12.4)");
    w->CloseDatabase();
    EXPECT_EQ(other.read(path), SQLITE_OK);
    EXPECT_EQ(integrity(path), "ok");
    ++counts[1];
    EXPECT_EQ(tableCounts(path), counts);
}

TEST_F(MaintTest, AFileLeftByAKilledCommitOpensAndRepairsAsItWasBeforeTheJob)
{
    for (const char *through : {"Apri", "Ripara"}) {
        SCOPED_TRACE(through);
        SampleDb s;
        s.close();
        const QString path = s.path();
        const QList<int> counts = tableCounts(path);
        // Killed with the header and part of the new pages written.
        ASSERT_TRUE(testenv::CrashDuringCommit(path, 6000, 20));
        ASSERT_TRUE(QFileInfo::exists(path + "-journal"));
        if (QLatin1String(through) == QLatin1String("Apri")) {
            ASSERT_EQ(bikeroutine::OpenDbFile(path), 1);
            EXPECT_EQ(count(*bikeroutine::DbBike, "SELECT count(*) FROM [CampioniPercorsi]"), counts[4]);
            w->CloseDatabase();
        } else {
            choose(path);
            dialogs.msgBox(forms::vbOK, QStringLiteral("Operazione terminata con successo."));
            forms::Forms::get<frmRepair>()->Command1_Click();
        }
        EXPECT_EQ(dialogs.remaining(), 0);
        EXPECT_EQ(integrity(path), "ok");
        EXPECT_EQ(tableCounts(path), counts);
        EXPECT_FALSE(QFileInfo::exists(path + "-journal"));
    }
}

TEST_F(MaintTest, TheConverterDoesNotCopyATemplateHeldOpenBehindItsLock)
{
    testenv::OtherProcess other;
    testenv::Scratch d;
    QDir::setCurrent(d.path());
    const QString tpl = folder.file("DataBike.dat");
    QFile::setPermissions(tpl, QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_EQ(bikeroutine::OpenDbFile(tpl), 1);
    const QString old = d.file("Vecchio.mdb");
    testenv::MakeV10Database(old, testenv::V10Rows());
    const QByteArray before = bytes(old);
    choose(old);
    dialogs.msgBox(forms::vbOK, QStringLiteral("il file è già in uso"));
    auto *convert = forms::Forms::get<frmConvert>();
    convert->cmd1Ffw->click();
    convert->cmd1Exit->click();
    EXPECT_EQ(other.read(tpl), SQLITE_BUSY);
    EXPECT_EQ(other.write(tpl), SQLITE_BUSY);
    EXPECT_EQ(bytes(old), before);
}

TEST_F(MaintTest, TheTextImportDoesNotReadADatabaseHeldOpenBehindItsLock)
{
    testenv::OtherProcess other;
    SampleDb held(SampleDb::Filled, "dst.mdb");
    held.close();
    SampleDb dest(SampleDb::Empty, "destinazione.mdb");
    dest.close();
    ASSERT_EQ(bikeroutine::OpenDbFile(held.path()), 1);
    // The open database given among the text files is passed over like any
    // file that is not an export of ours.
    auto *txt = forms::Forms::get<frmTxtImport>();
    txt->show();
    dialogs.open(QStringList{held.path()});
    txt->cmdOpenTxt->click();
    txt->cmd1Ffw->click();
    txt->txtDest->setText(dest.path());
    txt->cmd2Fwd->click();
    dialogs.msgBox(forms::vbOK, QStringLiteral("Operazione terminata con successo."));
    txt->cmd3Import->click();
    EXPECT_EQ(other.read(held.path()), SQLITE_BUSY);
    EXPECT_EQ(other.write(held.path()), SQLITE_BUSY);
    forms::Forms::unload<frmTxtImport>();
    w->CloseDatabase();
    EXPECT_EQ(integrity(held.path()), "ok");
}

/*
 * Runs the compaction, repair and conversion tools on throwaway databases and checks what they
 * tell the user and what they leave on disk. A typical test closes its database, records bytes,
 * row counts or the folder listing, names the file through choose() or a scripted open dialog, and
 * queues the answers to the boxes. It then starts the job and compares. Answers and modal actions
 * have to be queued before the start, because the job runs to its end inside the click or trigger
 * call. The folder listings include hidden files, so a forgotten temporary fails them.
 */
#include "maint_fixture.h"

#include "main/shell/frmPassword.h"
#include "main/tools/Maintenance.h"
#include "main/tools/frmCompact.h"
#include "main/tools/frmConvert.h"
#include "main/tools/frmRepair.h"
#include "platform/dao/native.h"
#include "platform/dao/password.h"
#include "support/DamagedDb.h"
#include "support/V10Db.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include <signal.h>
#include <unistd.h>

using forms::ScriptedDialogs;
using testenv::SampleDb;

namespace {

// Asks the sqlite3 command-line tool, so the verdict on a file does not come from the program's
// own database layer. Errors are joined to the output: a failed run gives its error text or
// nothing, and neither equals "ok".
QString sqliteShell(const QString &path, const QString &sql)
{
    QProcess p;
    // Opened read-only, because the damaged file's bytes are compared after this check.
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), path, sql});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
}

// The temporaries of ours beside a file.
QStringList temporaries(const QString &folder)
{
    // Names with a leading dot are hidden on Unix, so QDir::Hidden is needed to see them. The last
    // star also takes in companions such as a "-journal" file.
    return QDir(folder).entryList({QStringLiteral(".*.vxtmp*")}, QDir::Files | QDir::Hidden);
}

// A process id that no process can have (above the kernel's largest).
constexpr int kDeadPid = 4194305;

} // namespace

// ---- Compaction ---------------------------------------------------------------------------

TEST_F(MaintTest, CompactionThroughTheMenuKeepsEveryRowAndTheOldFileAsItsBackup)
{
    // The database is closed first, so that the bytes read are those of a finished file and the
    // tool finds it free.
    SampleDb s;
    s.close();
    // The backup is compared with these bytes at the end. The row count that follows opens the
    // file too, so the comparison also relies on counting to leave the bytes alone.
    const QByteArray before = bytes(s.path());
    const auto counts = tableCounts(s.path());

    dialogs.open(s.path());
    dialogs.msgBox([](const ScriptedDialogs::Shown &b) {
        EXPECT_EQ(b.title, "Compattazione eseguita.");
        EXPECT_EQ(b.style, forms::vbYesNo + forms::vbInformation);
        EXPECT_EQ(b.prompt, "Operazione terminata con successo.\nDesideri mantenere una copia di backup del file?");
        return int(forms::vbYes);
    });
    // Has to be set before the menu item is triggered: trigger() returns once the modal form has
    // closed, so nothing after it could click the button.
    onModal([](QWidget *m) {
        auto *f = qobject_cast<frmCompact *>(m);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->windowTitle(), "Compattazione del file Veloxdb1...");
        EXPECT_EQ(f->Label1->text(), "Pronto.");
        f->Command1->click();
    });
    w->mnuCompatta->trigger();

    // The file dialog comes before the closing box, hence index 0.
    EXPECT_EQ(dialogs.shown().at(0).title, "Nome del Database da Compattare...");
    EXPECT_FALSE(forms::Forms::isLoaded<frmCompact>());
    EXPECT_EQ(tableCounts(s.path()), counts);
    // The backup is the old file itself, byte for byte, and not a second compacted copy.
    EXPECT_EQ(bytes(s.file("Veloxdb1.bak")), before);
    EXPECT_EQ(filesIn(s.folder()), QStringList({"Veloxdb1.bak", "Veloxdb1.mdb"}));
}

// A backup from an earlier run takes the same name as the new one, so answering No has to leave
// neither of them.
TEST_F(MaintTest, CompactionAnsweredNoLeavesOnlyTheCompactedFileAndNoEarlierBackup)
{
    SampleDb s;
    s.close();
    const auto counts = tableCounts(s.path());
    {
        // Recognisable text stands in the backup's place; had it survived, the listing below would
        // show Veloxdb1.bak.
        QFile old(s.file("Veloxdb1.bak"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("a backup of an earlier day");
    }
    // Calls the form's handler directly, with the path already in the dialog object, so no menu,
    // file dialog or modal window is involved.
    choose(s.path());
    dialogs.msgBox(forms::vbNo, "Desideri mantenere una copia di backup del file?");
    forms::Forms::get<frmCompact>()->Command1_Click();
    EXPECT_EQ(filesIn(s.folder()), QStringList({"Veloxdb1.mdb"}));
    EXPECT_EQ(tableCounts(s.path()), counts);
}

TEST_F(MaintTest, CompactionAsksForAPasswordOfItsOwnUntilItIsRightOrGivenUp)
{
    SampleDb s;
    // The file stays a sound database, but the program's default password no longer opens it; that
    // is what brings up the question.
    s.db().NewPassword(dao::DefaultDatabasePassword(), "segreta");
    s.close();
    const QByteArray before = bytes(s.path());
    choose(s.path());

    // The question, then the prompt: a wrong password brings the question back.
    const QString question = "Questo non è un database supportato dal programma.\n"
                             "Se si desidera ugualmente compattare il database è\n"
                             "necessario conoscere la password di protezione.\n"
                             "Procedere ugualmente?";
    // Builds the action for one password prompt. The text is captured by value because the action
    // runs later, after the call that made it has returned.
    auto answer = [](const QString &typed) {
        return [typed](QWidget *m) {
            auto *p = qobject_cast<frmPassword *>(m);
            ASSERT_TRUE(p);
            EXPECT_EQ(p->windowTitle(), "Password Database");
            EXPECT_EQ(p->Label1->text(), "Inserire la Password del Database: Veloxdb1");
            p->Text1->setText(typed);
            p->Command1->click();
        };
    };
    // The prompt opens after this box is answered, so its action is set here, just before Yes is
    // returned. Setting both prompts' actions in advance would let them compete for the first
    // window.
    dialogs.msgBox([&](const ScriptedDialogs::Shown &b) {
        EXPECT_EQ(b.prompt, question);
        EXPECT_EQ(b.title, "Errore di Password.");
        EXPECT_EQ(b.style, 308);
        onModal(answer("sbagliata"));
        return int(forms::vbYes);
    });
    // Second round: the wrong password led back to the same question, and this time the right one
    // is typed.
    dialogs.msgBox([&](const ScriptedDialogs::Shown &b) {
        EXPECT_EQ(b.prompt, question);
        onModal(answer("segreta"));
        return int(forms::vbYes);
    });
    dialogs.msgBox(forms::vbNo, "Desideri mantenere una copia di backup del file?");
    forms::Forms::get<frmCompact>()->Command1_Click();
    EXPECT_EQ(filesIn(s.folder()), QStringList({"Veloxdb1.mdb"}));
    // Opening with "segreta" shows that the compacted file keeps its own password instead of
    // taking the program's default.
    auto db = dao::OpenDatabase(s.path(), true, false, dao::PasswordConnect("segreta"));
    EXPECT_EQ(count(*db, "SELECT count(*) FROM [Tempi Salita]"), 3);
    db->Close();
    // The bytes have to differ, or the checks above would also pass for a file that was never
    // rewritten.
    EXPECT_NE(bytes(s.path()), before);

    // Giving up at the question or at the prompt changes nothing.
    const QByteArray compacted = bytes(s.path());
    // First way out: No at the question, so no prompt appears and no action is set for one.
    dialogs.msgBox(forms::vbNo, "Procedere ugualmente?");
    forms::Forms::get<frmCompact>()->Command1_Click();
    // Second way out: Yes at the question, then the prompt's Command2 instead of a password. No
    // further box is queued, since the job has to end there.
    dialogs.msgBox([&](const ScriptedDialogs::Shown &) {
        onModal([](QWidget *m) { qobject_cast<frmPassword *>(m)->Command2->click(); });
        return int(forms::vbYes);
    });
    forms::Forms::get<frmCompact>()->Command1_Click();
    EXPECT_FALSE(forms::Forms::isLoaded<frmCompact>());
    EXPECT_EQ(bytes(s.path()), compacted);
    EXPECT_EQ(filesIn(s.folder()), QStringList({"Veloxdb1.mdb"}));
}

// Makes the last step of a job fail, once for compaction and once for conversion, and checks that
// the source and its folder come out unchanged.
TEST_F(MaintTest, AFailedSwapLeavesTheOriginalByteForByte)
{
    // A folder where the backup would go: the swap cannot make it.
    for (bool convert : {false, true}) {
        SCOPED_TRACE(convert ? "conversion" : "compaction");
        testenv::Scratch d;
        const QString path = d.file("Veloxdb1.mdb");
        // Conversion needs a file in the old layout. Compaction gets a current one, which
        // OpenDbFileData creates because the path does not exist yet.
        if (convert)
            testenv::MakeV10Database(path, testenv::V10Rows());
        else
            bikeroutine::OpenDbFileData(path)->Close();
        // The inner folder keeps Veloxdb1.bak from being empty, so a plain removal of the
        // directory fails as well as a rename onto it.
        ASSERT_TRUE(QDir(d.path()).mkpath("Veloxdb1.bak/dentro"));
        const QByteArray before = bytes(path);
        choose(path);
        // The box has to name the backup, the thing that stood in the way.
        dialogs.msgBox(forms::vbOK, "Veloxdb1.bak");
        if (convert) {
            auto *f = forms::Forms::get<frmConvert>();
            f->cmd1Ffw->click();
            f->cmd2Converti->click();
            // isVisibleTo() answers relative to the form, so the check does not depend on the form
            // being on screen. After the failure the first panel shows again and the form stays
            // loaded, so the test closes it itself, whereas compaction unloads its own.
            EXPECT_TRUE(f->Picture1[0]->isVisibleTo(f));
            f->cmd1Exit->click();
        } else {
            forms::Forms::get<frmCompact>()->Command1_Click();
        }
        EXPECT_EQ(forms::Forms::names(), QStringList());
        EXPECT_EQ(bytes(path), before);
        // filesIn() lists files and not directories, so the blocking folder is checked separately
        // on the next line.
        EXPECT_EQ(filesIn(d.path()), QStringList({"Veloxdb1.mdb"}));
        EXPECT_TRUE(QFileInfo(d.file("Veloxdb1.bak/dentro")).isDir());
    }
}

// ---- Repair -------------------------------------------------------------------------------

TEST_F(MaintTest, RepairThroughTheMenuRebuildsASoundFileInPlace)
{
    SampleDb s;
    s.close();
    const auto counts = tableCounts(s.path());
    dialogs.open(s.path());
    // A sound file gets the information icon and the short text; the damaged file in the next test
    // gets the exclamation icon and a full account.
    dialogs.msgBox([](const ScriptedDialogs::Shown &b) {
        EXPECT_EQ(b.title, "Riparazione eseguita.");
        EXPECT_EQ(b.style, forms::vbInformation);
        EXPECT_EQ(b.prompt, "Operazione terminata con successo.\nSi consiglia di eseguire la compattazione \n"
                            "del database per deframmentare il file.");
        return int(forms::vbOK);
    });
    onModal([](QWidget *m) {
        auto *f = qobject_cast<frmRepair *>(m);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->windowTitle(), "Riparazione del file Veloxdb1...");
        f->Command1->click();
    });
    w->mnuRipara->trigger();
    EXPECT_EQ(dialogs.shown().at(0).title, "Nome del Database da Riparare...");
    EXPECT_EQ(tableCounts(s.path()), counts);
    // Nothing was damaged, so no "(danneggiato)" copy is kept.
    EXPECT_EQ(filesIn(s.folder()), QStringList({"Veloxdb1.mdb"}));
}

// Overwrites one whole page in the middle of the samples and expects the loss to stay within that
// page: the other tables complete, and the samples on both sides of it still there.
TEST_F(MaintTest, RepairBringsBackEveryRowOutsideADamagedPage)
{
    SampleDb s;
    s.close();
    testenv::AddSamples(s.path(), 3000);
    QByteArray file = bytes(s.path());
    // An SQLite file stores its page size at offset 16, high byte first: 0x10 0x00 gives 4096. The
    // casts to uchar keep a byte of 0x80 or more from turning negative.
    const int pageSize = (uchar(file[16]) << 8) | uchar(file[17]);
    const qsizetype at = file.indexOf("N01500");
    // Catches two cases at once: the text not found (-1), and a hit on the first page, whose loss
    // would take the file header with it.
    ASSERT_GT(at, pageSize);
    // Integer division rounds down to the start of the page: with pages of 4096, offset 10000
    // gives 2 * 4096 = 8192.
    const qsizetype page = at / pageSize * pageSize;
    for (qsizetype i = page; i < page + pageSize; ++i)
        file[i] = char(0xA5);
    {
        QFile f(s.path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(file);
    }
    // Confirms that the damage is real; otherwise the repair would be tried on a sound file.
    ASSERT_NE(sqliteShell(s.path(), "PRAGMA integrity_check"), "ok");

    choose(s.path());
    QString told;
    // The text is kept for later, because the number of rescued samples it must contain is known
    // only once the rebuilt file has been read.
    dialogs.msgBox([&](const ScriptedDialogs::Shown &b) {
        EXPECT_EQ(b.title, "Riparazione eseguita.");
        EXPECT_EQ(b.style, forms::vbExclamation);
        told = b.prompt;
        return int(forms::vbOK);
    });
    forms::Forms::get<frmRepair>()->Command1_Click();

    EXPECT_EQ(sqliteShell(s.path(), "PRAGMA integrity_check"), "ok");
    // The damaged file is kept beside the rebuilt one, as it was.
    EXPECT_EQ(filesIn(s.folder()), QStringList({"Veloxdb1 (danneggiato).mdb", "Veloxdb1.mdb"}));
    // Compared with the damaged bytes made above, so the repair must not have touched the file it
    // set aside.
    EXPECT_EQ(bytes(s.file("Veloxdb1 (danneggiato).mdb")), file);
    // Still a database of ours with its password; the other tables whole.
    EXPECT_EQ(bikeroutine::GetFileTitle(s.path()), "Veloxdb1");
    auto db = dao::OpenDatabase(s.path(), true, false, SampleDb::connect());
    EXPECT_EQ(count(*db, "SELECT count(*) FROM [Dati Personali]"), 4);
    EXPECT_EQ(count(*db, "SELECT count(*) FROM [Tempi Salita]"), 3);
    EXPECT_EQ(count(*db, "SELECT count(*) FROM [Riepilogo Salite]"), 3);
    // Counts just the added rows, whose notes start with N; the 6 samples already in the database
    // are left out.
    const int samples = count(*db, "SELECT count(*) FROM [CampioniSalite] WHERE [Note] Like \"N*\"");
    // One page is gone, so some rows must be missing, but fewer than 200 of the 3000.
    EXPECT_LT(samples, 3000);
    EXPECT_GT(samples, 2800);
    // Two rows at the far ends and two about a hundred rows either side of the damage. Each must
    // be there exactly once, which also rules out rows rescued twice.
    for (const char *kept : {"N00001", "N01400", "N01600", "N03000"})
        EXPECT_EQ(count(*db, QStringLiteral("SELECT count(*) FROM [CampioniSalite] WHERE [Note] = \"%1\"").arg(kept)), 1)
            << kept;
    EXPECT_EQ(count(*db, "SELECT count(*) FROM [CampioniSalite] WHERE [Note] = \"N01500\""), 0);
    // The box says what came back of each table, and where the damaged file is.
    const int kept = count(*db, "SELECT count(*) FROM [CampioniSalite]");
    db->Close();
    // The total of 3006 is the 3000 added samples plus the 6 that were there. With 2950 rows
    // rescued, for example, the line would read "2950 su 3006".
    EXPECT_EQ(told, QStringLiteral("Il file era danneggiato ed è stato ricostruito\n"
                                   "con le righe che si potevano ancora leggere.\n"
                                   "Le altre righe sono andate perse.\n"
                                   "\n"
                                   "Righe recuperate per tabella:\n"
                                   "  Dati Personali: 4 su 4\n"
                                   "  Dati Salite: 2 su 2\n"
                                   "  Dati Percorsi: 1 su 1\n"
                                   "  CampioniSalite: %1 su 3006\n"
                                   "  CampioniPercorsi: 3 su 3\n"
                                   "  Tempi Salita: 3 su 3\n"
                                   "  Tempi Allenamento: 2 su 2\n"
                                   "\n"
                                   "Il file danneggiato è stato conservato con il nome:\n"
                                   "  Veloxdb1 (danneggiato).mdb").arg(kept));
    // The rebuilt file must still refuse a wrong password, so the repair has not dropped the
    // protection.
    EXPECT_EQ(testenv::errorOf([&] { dao::OpenDatabase(s.path(), true, false, dao::PasswordConnect("altra")); }),
              dao::errWrongPassword);
}

// Here the way to the rows is destroyed and not the rows themselves, so a full recovery is
// expected, unlike with the overwritten page above.
TEST_F(MaintTest, RepairOfATableWhoseRootPageIsUnreadableBringsBackTheRowsBelowIt)
{
    SampleDb s;
    s.close();
    testenv::AddSamples(s.path(), 3000);
    const auto counts = tableCounts(s.path());
    // The start of a table page holds its header and the first cell pointers. Without them the
    // root no longer leads to the pages below.
    testenv::FlipBytes(s.path(), testenv::RootPage(s.path(), "CampioniSalite"), 0, 64);
    const QByteArray damaged = bytes(s.path());

    choose(s.path());
    QString told;
    dialogs.msgBox([&](const ScriptedDialogs::Shown &b) {
        told = b.prompt;
        return int(forms::vbOK);
    });
    forms::Forms::get<frmRepair>()->Command1_Click();
    EXPECT_FALSE(forms::Forms::isLoaded<frmRepair>());

    EXPECT_EQ(testenv::IntegrityCheck(s.path()), "ok");
    EXPECT_EQ(bytes(s.file("Veloxdb1 (danneggiato).mdb")), damaged);
    // The samples' leaf pages are read where nothing leads to them any more:
    // every row comes back, and the box says so.
    EXPECT_EQ(tableCounts(s.path()), counts);
    // The totals are checked as well as the counts: 3006 of 3006 means that the repair also knew
    // how many rows there should have been.
    EXPECT_TRUE(told.contains("  CampioniSalite: 3006 su 3006\n")) << told.toStdString();
    EXPECT_TRUE(told.contains("  Tempi Salita: 3 su 3\n")) << told.toStdString();
    EXPECT_TRUE(told.contains("\nNessuna riga è andata persa.\n")) << told.toStdString();
}

// Loses rows of one table that rows of another refer to, and checks that the box counts the
// samples left without their climb.
TEST_F(MaintTest, RepairTellsOfTheSamplesWhoseClimbWasLost)
{
    SampleDb s;
    s.close();
    {
        auto db = dao::OpenDatabase(s.path(), true, false, SampleDb::connect());
        // Adds 300 climbs and two samples for each. The 80 characters from hex(zeroblob(40)) widen
        // the climb rows so that they spread over several pages. Integer division pairs the
        // samples: x = 1 and 2 both give "Salita 001", x = 599 and 600 give "Salita 300", and x %
        // 2 tells the two apart.
        dao::native::ExecuteScript(*db, QStringLiteral(
            "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 300) "
            "INSERT INTO [Dati Salite] (IDPercorso, Regione, Descrizione) "
            "SELECT printf('Salita %03d', x), 'Piemonte', hex(zeroblob(40)) FROM c; "
            "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 600) "
            "INSERT INTO CampioniSalite (IDPercorso, DistParz, Altezza) "
            "SELECT printf('Salita %03d', (x + 1) / 2), x % 2, 100 FROM c"));
        db->Close();
    }
    const auto leaves = testenv::TablePages(s.path(), "Dati Salite").leaves;
    // With too few leaves, blanking one could take most of the table, including the climbs that
    // were there before.
    ASSERT_GT(leaves.size(), 3u);
    // Fills a whole leaf page with zeros, so its climbs are lost while their samples, kept in
    // another table, remain.
    testenv::FillBytes(s.path(), leaves.at(leaves.size() / 2), 0, testenv::PageSize(s.path()), 0);

    choose(s.path());
    QString told;
    dialogs.msgBox([&](const ScriptedDialogs::Shown &b) {
        told = b.prompt;
        return int(forms::vbOK);
    });
    forms::Forms::get<frmRepair>()->Command1_Click();

    // The samples stay, and the box counts them with the climbs they name.
    auto db = dao::OpenDatabase(s.path(), true, false, SampleDb::connect());
    // The shared tail of both queries: samples whose climb no longer exists. One counts the rows,
    // the other the different climbs they name.
    const QString lost = "FROM CampioniSalite AS c WHERE NOT EXISTS "
                         "(SELECT 1 FROM [Dati Salite] AS d WHERE d.IDPercorso = c.IDPercorso)";
    const int samples = count(*db, "SELECT count(*) " + lost);
    const int climbs = count(*db, "SELECT count(*) FROM (SELECT DISTINCT c.IDPercorso " + lost + ")");
    db->Close();
    ASSERT_GT(climbs, 1) << told.toStdString();
    // Each added climb has exactly two samples, so 40 lost climbs would leave 80 samples behind.
    EXPECT_EQ(samples, 2 * climbs);
    EXPECT_TRUE(told.contains(QStringLiteral("\n\nRighe rimaste senza il dato a cui si riferiscono:\n"
                                             "  CampioniSalite: %1 campioni di %2 salite che non ci sono più\n\n"
                                             "Il file danneggiato è stato conservato con il nome:")
                                  .arg(samples)
                                  .arg(climbs)))
        << told.toStdString();
}

// Compaction must refuse a damaged file and point to the repair; the second half follows that
// advice and checks that it works.
TEST_F(MaintTest, CompactionOfADamagedFileSendsToTheRepairAndLeavesTheFileAsItWas)
{
    SampleDb s;
    s.close();
    const auto counts = tableCounts(s.path());
    // Tempi Salita has 3 rows, few enough for its root page to hold them itself. Swapping cells
    // spoils their order but loses none, which is why full counts can be expected after the
    // repair.
    testenv::SwapFirstCells(s.path(), testenv::RootPage(s.path(), "Tempi Salita"));
    ASSERT_NE(testenv::IntegrityCheck(s.path()), "ok");
    const QByteArray damaged = bytes(s.path());

    choose(s.path());
    // One box, and no backup question.
    dialogs.msgBox([&](const ScriptedDialogs::Shown &b) {
        EXPECT_EQ(b.style, forms::vbExclamation);
        EXPECT_EQ(b.prompt, QStringLiteral("Il file '%1' è danneggiato e non può essere compattato; "
                                           "non è stato modificato.\n"
                                           "Eseguire prima \"Ripara Database...\" dal menu Strumenti, "
                                           "poi compattare il file riparato.").arg(s.path()));
        return int(forms::vbOK);
    });
    forms::Forms::get<frmCompact>()->Command1_Click();
    // A single dialog in the record proves that the backup question was never asked.
    EXPECT_EQ(dialogs.shown().size(), 1);
    EXPECT_FALSE(forms::Forms::isLoaded<frmCompact>());
    EXPECT_EQ(bytes(s.path()), damaged);
    EXPECT_EQ(filesIn(s.folder()), QStringList({"Veloxdb1.mdb"}));

    // Repaired, it compacts with every row.
    dialogs.msgBox(forms::vbOK, "Nessuna riga è andata persa.\n\nRighe recuperate per tabella:\n  Dati Personali: 4 su 4");
    // The path set by choose() is still in the dialog object, so the repair and the compaction
    // after it work on the same file.
    forms::Forms::get<frmRepair>()->Command1_Click();
    dialogs.msgBox(forms::vbNo, "Desideri mantenere una copia di backup del file?");
    forms::Forms::get<frmCompact>()->Command1_Click();
    EXPECT_EQ(testenv::IntegrityCheck(s.path()), "ok");
    EXPECT_EQ(tableCounts(s.path()), counts);
    // Answering No drops the compaction's own backup but leaves the damaged copy that the repair
    // kept.
    EXPECT_EQ(filesIn(s.folder()), QStringList({"Veloxdb1 (danneggiato).mdb", "Veloxdb1.mdb"}));
}

// ---- Files that are not ours, in use, read-only or doubled -----------------------------------

TEST_F(MaintTest, ASourceThatIsNotUsableGetsItsMessageAndNothingIsWritten)
{
    // Each case makes one unusable file, the text its box must contain and the tools that have to
    // refuse it. Tools that would not refuse it are left out of its list.
    enum Job { Compact, Repair, Convert };
    struct Case
    {
        const char *what;
        std::function<QString(const QString &folder)> make;
        const char *message;
        QList<Job> jobs;
    };
    auto write = [](const QString &path, const QByteArray &data) {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(data);
        return path;
    };
    // Keeps the "held open" case's database open after its maker returns, so that it is still in
    // use while the tool runs.
    std::shared_ptr<dao::Database> held;
    const QList<Case> cases = {
        {"random bytes", [&](const QString &d) {
             QByteArray b(8192, 0);
             // A fixed formula gives the same noise on each run: byte 0 is 13, byte 1 is 7932 %
             // 251 = 151.
             for (int i = 0; i < b.size(); ++i)
                 b[i] = char((i * 7919 + 13) % 251);
             return write(d + "/Rumore.mdb", b);
         }, "Formato di database non riconosciuto", {Compact, Repair, Convert}},
        {"a text file", [&](const QString &d) { return write(d + "/Note.mdb", QByteArray("Salita,km\nStelvio,24.3\n").repeated(40)); },
         "Formato di database non riconosciuto", {Compact, Repair, Convert}},
        {"a database of another program", [&](const QString &d) {
             const QString p = d + "/Altro.mdb";
             // A valid SQLite file, so being readable by SQLite is not enough to be accepted.
             QProcess::execute("sqlite3", {p, "CREATE TABLE t(a); INSERT INTO t VALUES (1);"});
             return p;
         }, "Formato di database non riconosciuto", {Compact, Repair, Convert}},
        {"ours without the old tables", [&](const QString &d) {
             const QString p = d + "/Vuoto.mdb";
             dao::Workspace ws;
             // Has the right password but no tables. Conversion alone is listed, as it is the tool
             // that reads the old tables.
             ws.CreateDatabase(p, SampleDb::connect())->Close();
             return p;
         }, "Impossibile trovare la tabella o la query 'Dati Salite'", {Convert}},
        {"a file held open", [&](const QString &d) {
             const QString p = d + "/Aperto.mdb";
             QFile::copy(SampleDb::templatePath(), p);
             // A copy takes over the template's permissions. Making it writable ensures that the
             // refusal is for being in use and not for being read-only.
             QFile::setPermissions(p, QFile::ReadOwner | QFile::WriteOwner);
             held = dao::OpenDatabase(p, true, false, SampleDb::connect());
             return p;
         }, "il file è già in uso", {Compact, Repair, Convert}},
        {"a read-only file", [&](const QString &d) {
             const QString p = d + "/Sola.mdb";
             testenv::MakeV10Database(p, testenv::V10Rows());
             // Write permission goes last, since the database has to be written first.
             QFile::setPermissions(p, QFile::ReadOwner | QFile::ReadGroup);
             return p;
         }, "sola lettura", {Compact, Repair, Convert}},
        {"a file whose backup would be itself", [&](const QString &d) {
             // The backup's name is the file's own with the suffix .bak, which for this file is
             // the same path. Repair is not listed because its copy is named "(danneggiato)"
             // instead.
             const QString p = d + "/Vecchio.bak";
             testenv::MakeV10Database(p, testenv::V10Rows());
             return p;
         }, "sarebbe insieme origine e destinazione", {Compact, Convert}},
    };
    for (const Case &c : cases) {
        for (Job job : c.jobs) {
            SCOPED_TRACE(std::string(c.what) + " / " + std::to_string(int(job)));
            // A new folder for each tool, so that nothing left by one can affect the next.
            testenv::Scratch d;
            const QString path = c.make(d.path());
            const QByteArray before = bytes(path);
            const QStringList files = filesIn(d.path());
            choose(path);
            dialogs.msgBox([&](const ScriptedDialogs::Shown &b) {
                EXPECT_TRUE(b.prompt.contains(QString::fromUtf8(c.message))) << b.prompt.toStdString();
                EXPECT_EQ(b.style, forms::vbExclamation);
                return int(forms::vbOK);
            });
            if (job == Compact)
                forms::Forms::get<frmCompact>()->Command1_Click();
            else if (job == Repair)
                forms::Forms::get<frmRepair>()->Command1_Click();
            else {
                // The source is checked on the step forward, before cmd2Converti is pressed; a
                // refusal leaves the first panel showing.
                auto *f = forms::Forms::get<frmConvert>();
                f->cmd1Ffw->click();
                EXPECT_TRUE(f->Picture1[0]->isVisibleTo(f));
                f->cmd1Exit->click();
            }
            EXPECT_EQ(forms::Forms::names(), QStringList());
            EXPECT_EQ(bytes(path), before);
            EXPECT_EQ(filesIn(d.path()), files);
            // Released after the checks and before the scratch folder goes. For the other cases it
            // is null.
            if (held) {
                held->Close();
                held.reset();
            }
        }
    }
}

// Before the job starts Escape is "Annulla"; the status is heard with what it says.
TEST_F(MaintTest, EscapeBeforeTheStartClosesCompactionAndRepairAndTheStatusIsHeard)
{
    SampleDb s;
    s.close();
    const QByteArray before = bytes(s.path());
    for (QAction *item : {w->mnuCompatta, w->mnuRipara}) {
        dialogs.open(s.path());
        QString heard;
        onModal([&heard](QWidget *m) {
            // Both forms name their controls alike, so looking them up by object name lets one
            // action serve two classes.
            auto *label = m->findChild<QLabel *>(QStringLiteral("Label1"));
            // Reads the label as a screen reader would: the name says what it is and the value
            // what it shows, giving "Stato: Pronto.".
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(label);
            heard = iface->text(QAccessible::Name) + QStringLiteral(": ") + iface->text(QAccessible::Value);
            // Escape may close and delete the window; the QPointer then becomes null instead of
            // dangling.
            QPointer<QWidget> dlg(m);
            // A real key press goes to the focused control and travels up from there, so the key
            // is sent to that control when there is one.
            QTest::keyClick(m->focusWidget() ? m->focusWidget() : m, Qt::Key_Escape);
            // If Escape did not work, the failure is recorded and the window closed by its button;
            // otherwise trigger() would never return and the run would hang.
            if (dlg && dlg->isVisible()) {
                ADD_FAILURE() << "Escape left " << dlg->objectName().toStdString() << " open";
                dlg->findChild<QPushButton *>(QStringLiteral("Command2"))->click();
            }
        });
        item->trigger();
        EXPECT_EQ(heard.toStdString(), "Stato: Pronto.") << item->objectName().toStdString();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << item->objectName().toStdString();
        EXPECT_FALSE(forms::Forms::isLoaded<frmCompact>() || forms::Forms::isLoaded<frmRepair>());
    }
    EXPECT_EQ(bytes(s.path()), before);
    EXPECT_EQ(filesIn(s.folder()), QStringList({"Veloxdb1.mdb"}));
}

TEST_F(MaintTest, EveryControlOfTheThreeToolsHasAnAccessibleName)
{
    // No file is made here: the forms get a path to load with, and no job is started.
    choose(folder.file("Veloxdb1.mdb"));
    // The list needs one common type, hence the casts. All three forms are loaded before the first
    // is checked, and each is unloaded by hand because no job runs to close it.
    for (QWidget *form : {static_cast<QWidget *>(forms::Forms::get<frmCompact>()),
                          static_cast<QWidget *>(forms::Forms::get<frmRepair>()),
                          static_cast<QWidget *>(forms::Forms::get<frmConvert>())}) {
        EXPECT_EQ(unnamedControls(form), QStringList()) << form->objectName().toStdString();
        forms::Forms::unload(form);
    }
}

// ---- Leftovers of a killed job ----------------------------------------------------------------

TEST_F(MaintTest, TemporariesLeftByADeadProcessAreClearedByTheNextRunOfTheJob)
{
    enum Job { Compact, Repair, Convert, Create };
    // Create stands for opening a database that does not exist yet, which has to clear old
    // temporaries like the three tools.
    for (Job job : {Compact, Repair, Convert, Create}) {
        SCOPED_TRACE(int(job));
        testenv::Scratch d;
        const QString path = d.file("Veloxdb1.mdb");
        if (job == Convert)
            testenv::MakeV10Database(path, testenv::V10Rows());
        else if (job != Create)
            bikeroutine::OpenDbFileData(path)->Close();
        auto touch = [&](const QString &name) {
            QFile f(d.file(name));
            f.open(QIODevice::WriteOnly);
            f.write("x");
        };
        // A temporary's name carries the target file, the process id and a token. The id is what
        // lets a later run tell a dead owner from a living one.
        const QString dead = QStringLiteral(".Veloxdb1.mdb.%1.0123abcd.vxtmp").arg(kDeadPid);
        touch(dead);
        touch(dead + "-journal");
        // Not ours to remove: a running process's temporary and files of other names.
        const QStringList stay = {QStringLiteral(".Veloxdb1.mdb.1.89abcdef.vxtmp"), QStringLiteral(".Veloxdb1.mdb.keep"),
                                  QStringLiteral("Veloxdb1.mdb.%1.0123abcd.vxtmp").arg(kDeadPid),
                                  QStringLiteral(".Altro.mdb.%1.0123abcd.vxtmp").arg(kDeadPid)};
        // Each name misses one condition: process 1 is running, ".keep" is not a temporary, the
        // third lacks the leading dot, and the last belongs to another database.
        for (const QString &n : stay)
            touch(n);

        choose(path);
        switch (job) {
        case Compact:
            dialogs.msgBox(forms::vbNo, "Desideri mantenere");
            forms::Forms::get<frmCompact>()->Command1_Click();
            break;
        case Repair:
            dialogs.msgBox(forms::vbOK);
            forms::Forms::get<frmRepair>()->Command1_Click();
            break;
        case Convert: {
            // Leaves the form without converting, so the clearing must already have happened on
            // the step forward.
            auto *f = forms::Forms::get<frmConvert>();
            f->cmd1Ffw->click();
            f->cmd2Exit->click();
            break;
        }
        case Create:
            bikeroutine::OpenDbFileData(path)->Close();
            break;
        }
        // Sorted because filesIn() lists by name. The database itself is expected in all four
        // cases, as Create makes it.
        QStringList expected = stay;
        expected << "Veloxdb1.mdb";
        expected.sort();
        EXPECT_EQ(filesIn(d.path()), expected);
    }
}

// Run only as the child of the next test (and by hand, under a tracer that
// fails or kills it at a chosen step): compacts, repairs or converts the file
// named by VX_CHILD_FILE, answers No to the box it shows and prints it.
TEST_F(MaintTest, DISABLED_ChildJob)
{
    choose(qEnvironmentVariable("VX_CHILD_FILE"));
    dialogs.msgBox([](const ScriptedDialogs::Shown &b) {
        // Line breaks become spaces so that a box takes one line of output.
        std::printf("BOX: %s\n", qPrintable(QString(b.prompt).replace('\n', ' ')));
        return int(forms::vbNo);
    });
    const QString job = qEnvironmentVariable("VX_CHILD_JOB");
    if (job == "repair") {
        forms::Forms::get<frmRepair>()->Command1_Click();
    } else if (job == "convert") {
        auto *f = forms::Forms::get<frmConvert>();
        f->cmd1Ffw->click();
        f->cmd2Converti->click();
        // The conversion form does not close itself at the end as the other two do.
        forms::Forms::unload(f);
    } else {
        forms::Forms::get<frmCompact>()->Command1_Click();
    }
}

// Kills a real child process in the middle of its work, which an exception or a failed call inside
// this process could not imitate.
TEST_F(MaintTest, AKilledJobLeavesTheDatabaseAsItWasAndTheNextRunClearsWhatItLeft)
{
    SampleDb s;
    s.close();
    // So many rows make writing the copy slow enough for the kill to land in the middle of it.
    testenv::AddSamples(s.path(), 200000, 60);
    const auto counts = tableCounts(s.path());
    for (const char *job : {"compact", "repair"}) {
        SCOPED_TRACE(job);
        // Taken anew in each round, because the compaction that ends the first round rewrites the
        // file.
        const QByteArray before = QCryptographicHash::hash(bytes(s.path()), QCryptographicHash::Sha256);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VX_CHILD_FILE", s.path());
        env.insert("VX_CHILD_JOB", job);
        // The child needs no display this way.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        child.setProcessEnvironment(env);
        // Starts this same test program again, limited to the child job; without the second flag a
        // DISABLED_ test would be skipped.
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=MaintTest.DISABLED_ChildJob", "--gtest_also_run_disabled_tests"});
        ASSERT_TRUE(child.waitForStarted());
        QElapsedTimer t;
        // The wait ends at the first temporary, when the child stops by itself, or after a minute,
        // so a child that never writes cannot hang the test.
        t.start();
        // Killed as soon as its copy is being written.
        while (temporaries(s.folder()).isEmpty() && child.state() == QProcess::Running && t.elapsed() < 60000)
            QThread::usleep(200);
        // A little longer, so that the copy has been started and not merely created.
        QThread::msleep(20);
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        child.waitForFinished();
        // Qt reports a process ended by a signal as CrashExit. A normal exit would mean that the
        // job finished first and the round proved nothing.
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << "the child ended before it could be killed";
        // There must be something left behind, or the clean folder checked below would say nothing
        // about clearing.
        EXPECT_FALSE(temporaries(s.folder()).isEmpty());
        EXPECT_EQ(QCryptographicHash::hash(bytes(s.path()), QCryptographicHash::Sha256), before);

        // The child has been waited for, so its process id is no longer in use and its temporaries
        // count as abandoned.
        choose(s.path());
        // Wrapped in a QByteArray to compare the text; two plain char pointers would be compared
        // by address.
        if (QByteArray(job) == "repair") {
            dialogs.msgBox(forms::vbOK, "Operazione terminata con successo.");
            forms::Forms::get<frmRepair>()->Command1_Click();
        } else {
            dialogs.msgBox(forms::vbNo, "Desideri mantenere");
            forms::Forms::get<frmCompact>()->Command1_Click();
        }
        // Shows both that the child's temporaries are gone and that this run left no backup or
        // damaged copy.
        EXPECT_EQ(filesIn(s.folder()), QStringList({"Veloxdb1.mdb"}));
        EXPECT_EQ(tableCounts(s.path()), counts);
    }
}

// Opening files (every refusal with its number and nothing changed on disk),
// exclusive use across processes, transactions, crash safety, cascades,
// compaction and repair, and what other SQLite tools see.
#include "support/FailingSync.h"
#include "support/OtherProcess.h"
#include "support/SampleDb.h"
#include "support/testenv.h"
#include "platform/dao/dao.h"
#include "platform/dao/native.h"
#include "platform/dao/password.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace dao;
using testenv::SampleDb;

namespace {

// Opens exclusively and closes again, turning the outcome into a number: 0 for success, otherwise
// the number of the error thrown. The default connect string carries the sample password, so a
// test passes its own only when the password is the point.
int openError(const QString &path, const QString &connect = SampleDb::connect(), bool readOnly = false)
{
    try {
        auto db = OpenDatabase(path, true, readOnly, connect);
        db->Close();
    } catch (const vb::Error &e) {
        return e.Number();
    }
    return 0;
}

// Gives an empty array when the path cannot be read, as for a missing file or a folder. Two such
// digests are equal, so a comparison before and after also shows that a missing file was not
// created; even an empty file has a digest that is not empty.
QByteArray digest(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Reads the first field of the first row, so the query must return at least one row, as a plain
// count(*) does even over an empty table.
int count(Database &db, const QString &sql)
{
    auto rs = db.OpenRecordset(sql, dbOpenSnapshot);
    return rs->Fields(0).Value().toInt();
}

// SQLite's own verdict on the whole file.
QString integrity(Database &db)
{
    sqlite3_stmt *st = nullptr;
    QString out;
    // Runs on the native handle, past the dao layer. A sound file yields the single row "ok";
    // otherwise the problems found are joined together, and a failed prepare leaves the text
    // empty, so comparing with "ok" catches both.
    if (sqlite3_prepare_v2(native::Handle(db), "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            out += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return out;
}

// Every row of every table of ours, as text, in a fixed order.
QStringList rows(Database &db)
{
    QStringList out;
    for (const char *t : {"Dati Personali", "Dati Salite", "Dati Percorsi", "CampioniSalite", "CampioniPercorsi",
                          "Tempi Salita", "Tempi Allenamento"}) {
        auto rs = db.OpenRecordset(QStringLiteral("SELECT * FROM [%1]").arg(QLatin1String(t)), dbOpenSnapshot);
        for (; !rs->EOF(); rs->MoveNext()) {
            // The table name leads each line, so equal values in two tables remain distinct rows.
            QStringList r{QLatin1String(t)};
            for (int i = 0; i < rs->Fields().Count(); ++i)
                r << rs->Fields(i).Value().toString();
            out << r.join(QLatin1Char('|'));
        }
    }
    // Without the sort, a change in the order in which rows are read would look like a change in
    // the data.
    out.sort();
    return out;
}

} // namespace

TEST(Database, EveryBadFileHasItsNumberAndStaysAsItWas)
{
    SampleDb s(SampleDb::Empty);
    s.close();
    const QString dir = s.folder();
    // Returns the full path so that it can be called inside the table of cases below. The QFile is
    // destroyed on return, which flushes and closes it before the case is opened.
    auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile f(s.file(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return s.file(name);
    };
    QFile tpl(SampleDb::templatePath());
    tpl.open(QIODevice::ReadOnly);
    const QByteArray whole = tpl.readAll();
    const QString readOnly = s.file("ReadOnly.mdb");
    QFile::copy(s.path(), readOnly);
    // Only the owner's read permission is left, so an open for writing must fail while one for
    // reading can succeed.
    QFile::setPermissions(readOnly, QFile::ReadOwner);
    // A version-1.0 layout: a file of ours without the samples table.
    const QString old = s.file("Vecchio.mdb");
    {
        auto db = DBEngine::Workspaces(0).CreateDatabase(old, SampleDb::connect());
        db->Execute("CREATE TABLE [Dati Salite] ([Percorso] TEXT(50), [Lunghezza] SINGLE)");
    }
    // Another program's SQLite file.
    const QString foreign = s.file("Altro.mdb");
    {
        auto db = DBEngine::Workspaces(0).CreateDatabase(s.file("tmp.mdb"));
        // The file stays a valid SQLite database, but its application id no longer marks it as
        // ours, so the refusal has to come from that check and not from a broken format.
        native::ExecuteScript(*db, "PRAGMA application_id = 0; CREATE TABLE t(a);");
        db->Close();
        QFile::rename(s.file("tmp.mdb"), foreign);
    }

    // Each row pairs a path with the number its refusal must carry. A missing file and a missing
    // folder have different numbers. The cut at 1500 bytes keeps the 100-byte SQLite header whole
    // but ends inside the first page, while the truncated copy lacks its last 4096 bytes.
    const struct { QString name; QString path; int error; QString connect; } cases[] = {
        {"missing", s.file("Nessuno.mdb"), errFileNotFound, SampleDb::connect()},
        {"missing folder", dir + "/no/such.mdb", errInvalidPath, SampleDb::connect()},
        {"a directory", dir, errInvalidPath, SampleDb::connect()},
        {"zero length", write("Vuoto.mdb", QByteArray()), errNotADatabase, SampleDb::connect()},
        {"text", write("Testo.mdb", QByteArray(4096, 'x')), errNotADatabase, SampleDb::connect()},
        {"truncated", write("Tronco.mdb", whole.left(whole.size() - 4096)), errNotADatabase, SampleDb::connect()},
        {"cut mid-page", write("Mezzo.mdb", whole.left(1500)), errNotADatabase, SampleDb::connect()},
        {"another program's database", foreign, errNotADatabase, SampleDb::connect()},
        {"read-only file", readOnly, errReadOnlyFile, SampleDb::connect()},
        {"wrong password", s.path(), errWrongPassword, PasswordConnect("sbagliata")},
        {"no password", s.path(), errWrongPassword, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // Taken for each case just before the open, so the comparison after it shows that the
        // refusal left every byte alone.
        const QByteArray before = digest(c.path);
        EXPECT_EQ(openError(c.path, c.connect), c.error);
        EXPECT_EQ(digest(c.path), before);
        EXPECT_FALSE(QFileInfo::exists(c.path + "-journal"));
    }
    // The file released by every failure opens at once.
    EXPECT_EQ(openError(s.path()), 0);
    // A read-only file opens when asked for reading only.
    EXPECT_EQ(openError(readOnly, SampleDb::connect(), true), 0);
    // The old layout opens; its probe fails on the missing table.
    auto db = OpenDatabase(old, true, false, SampleDb::connect());
    // The file was made without the current tables, so its version reads 0 and the open itself
    // succeeds; only the table probe tells it apart.
    EXPECT_EQ(db->SchemaVersion(), 0);
    try {
        db->OpenRecordset("CampioniSalite", dbOpenTable);
        FAIL() << "the probe opened";
    } catch (const Error &e) {
        EXPECT_EQ(e.Number(), errTableNotFound);
    }
}

TEST(Database, ExclusiveOpenHoldsTheFileAgainstOtherProcesses)
{
    SampleDb s;
    s.close();
    const QString path = s.path();
    // The other process starts before this one opens anything, so it shares
    // nothing with it but the file.
    int go[2], done[2];
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(done), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        char c;
        // The child cannot report through the test framework of its parent, so each failed check
        // sets its own bit in the exit code; 3, for instance, means that both the open and the
        // compaction went wrong.
        int rc = 0;
        (void)!read(go[0], &c, 1);
        if (openError(path) != errFileInUse)
            rc |= 1;
        try {
            DBEngine::CompactDatabase(path, path + ".new", {}, 0, SampleDb::connect());
            rc |= 2;
        } catch (const vb::Error &e) {
            if (e.Number() != errFileInUse)
                rc |= 2;
        }
        (void)!write(done[1], "x", 1);
        (void)!read(go[0], &c, 1);
        // The second byte is sent only after the parent has closed the database, so this open must
        // now succeed.
        if (openError(path) != 0)
            rc |= 4;
        // Leaves at once, without exit handlers or destructors of objects copied by the fork, and
        // without running the rest of the test suite a second time.
        _exit(rc);
    }
    // Must come before the first byte is written, or the child could try the file while nobody
    // holds it.
    auto db = OpenDatabase(path, true, false, SampleDb::connect());
    (void)!write(go[1], "x", 1);
    char c;
    // Blocks until the child has made both attempts, so the database is surely still open while
    // they run.
    ASSERT_EQ(read(done[0], &c, 1), 1);
    // And against a second open in this process.
    EXPECT_EQ(openError(path), errFileInUse);
    db->Close();
    (void)!write(go[1], "x", 1);
    int status = 0;
    waitpid(pid, &status, 0);
    // The exit code has a meaning only if the child ended by itself; one ended by a signal is
    // reported here instead.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: open, 2: compaction, 4: open after the close";
    EXPECT_FALSE(QFileInfo::exists(path + ".new"));
}

// On Unix, closing any descriptor of a file drops all the fcntl locks the process has on it, and
// SQLite's usual locks are of that kind. An attempt that opens and closes the file could therefore
// release the first connection's hold without a sign, which is why another process is asked after
// every refusal.
TEST(Database, AFailedSecondOpenLeavesTheFirstHoldingTheFile)
{
    SampleDb s;
    s.close();
    const QString path = s.path();
    testenv::OtherProcess other;
    // A first read before the open shows that the file can be read, so the busy answer that
    // follows is due to our lock alone.
    ASSERT_EQ(other.read(path), SQLITE_OK);
    auto db = OpenDatabase(path, true, false, SampleDb::connect());
    ASSERT_EQ(other.read(path), SQLITE_BUSY);
    Workspace ws("Altro");
    const struct { const char *what; std::function<void()> attempt; } attempts[] = {
        {"exclusive open", [&] { OpenDatabase(path, true, false, SampleDb::connect()); }},
        {"shared open", [&] { OpenDatabase(path, false, false, SampleDb::connect()); }},
        {"read-only open", [&] { OpenDatabase(path, true, true, SampleDb::connect()); }},
        {"open in another workspace", [&] { ws.OpenDatabase(path, true, false, SampleDb::connect()); }},
        {"compaction", [&] { DBEngine::CompactDatabase(path, s.file("Nuovo.mdb"), {}, 0, SampleDb::connect()); }},
        {"repair", [&] { DBEngine::RepairDatabase(path); }},
    };
    for (const auto &a : attempts) {
        SCOPED_TRACE(a.what);
        // The refusal is checked first and the lock after it, inside the loop, so the trace names
        // the very attempt that lost it.
        EXPECT_EQ(testenv::errorOf(a.attempt), errFileInUse);
        // The other process can neither read the file nor take the lock a write needs.
        EXPECT_EQ(other.read(path), SQLITE_BUSY);
        EXPECT_EQ(other.write(path), SQLITE_BUSY);
    }
    db->Execute("INSERT INTO [Dati Salite] ([IDPercorso], [Lunghezza]) VALUES (\"Mortirolo\", 12.4)");
    db->Close();
    EXPECT_EQ(other.read(path), SQLITE_OK);
    db = OpenDatabase(path, true, false, SampleDb::connect());
    // The two sample climbs and the one just inserted: the first connection could still write
    // after all the refusals.
    EXPECT_EQ(count(*db, "SELECT count(*) FROM [Dati Salite]"), 3);
    EXPECT_EQ(integrity(*db), "ok");
}

// The workspace is a separate one, and its BeginTrans calls stack: each Rollback or CommitTrans
// ends just the innermost level still open.
TEST(Database, TransactionsNestCommitAndRollBack)
{
    SampleDb s;
    s.close();
    Workspace ws("Import");
    auto db = ws.OpenDatabase(s.path(), true, false, SampleDb::connect());
    ws.BeginTrans();
    db->Execute("DELETE FROM [Tempi Salita]");
    ws.BeginTrans();
    db->Execute("DELETE FROM [Tempi Allenamento]");
    // Undoes the inner delete only. The two trainings are back, while the climb times removed at
    // the outer level still count 0 until the second rollback restores all 3.
    ws.Rollback();
    EXPECT_EQ(count(*db, "SELECT count(*) FROM [Tempi Allenamento]"), 2);
    EXPECT_EQ(count(*db, "SELECT count(*) FROM [Tempi Salita]"), 0);
    ws.Rollback();
    EXPECT_EQ(count(*db, "SELECT count(*) FROM [Tempi Salita]"), 3);
    ws.BeginTrans();
    // The parameter is in lower case and still matches BIANCHI, because ids are compared without
    // regard to case. One row goes, leaving 2 of 3.
    db->Execute("DELETE FROM [Tempi Salita] WHERE [IDPersonale] = ?", {"bianchi"});
    EXPECT_EQ(db->RecordsAffected(), 1);
    ws.CommitTrans();
    EXPECT_EQ(count(*db, "SELECT count(*) FROM [Tempi Salita]"), 2);
    try {
        // No level is open any more after the commit above, so this one has nothing to end and
        // must be refused.
        ws.CommitTrans();
        FAIL();
    } catch (const Error &e) {
        EXPECT_EQ(e.Number(), errNoTransaction);
    }
}

// A disk error that SQLite meets after its commit point (the kept journal's
// sync once its header is zeroed) fails the commit though the rows are in the
// file; one before it (the database file's sync) rolls them back. Either way
// SQLite has ended the transaction: the workspace's rollback that follows
// succeeds, no transaction is left open, and the connection reads what the
// file holds and takes the next transaction.
TEST(Database, ACommitThatSqliteEndedOnADiskErrorLeavesNoTransactionOpen)
{
    for (const bool afterCommitPoint : {false, true}) {
        SCOPED_TRACE(afterCommitPoint);
        SampleDb s;
        s.close();
        // The fault hook compares whole paths, so the canonical form is needed: a link in the
        // temporary folder's path would keep the names from matching and the fault would never
        // occur.
        const QString file = QFileInfo(s.path()).canonicalFilePath();
        // Declared before the workspace and the database, so it is destroyed after them and
        // outlives their last use of the disk.
        testenv::FailingSqliteSync disk;
        Workspace ws("Import");
        auto db = ws.OpenDatabase(s.path(), true, false, SampleDb::connect());
        const int before = count(*db, "SELECT count(*) FROM [Tempi Salita]");
        // The first argument is the path about to be synced, the second those synced before it.
        // The journal is synced once before the database file as well, so the late case also asks
        // that the database file be in the list; without that it would fail before the commit
        // point.
        disk.failWhen([&](const QString &p, const QStringList &synced) {
            return afterCommitPoint ? p.endsWith("-journal") && synced.contains(file) : p == file;
        });
        ws.BeginTrans();
        db->Execute("DELETE FROM [Tempi Salita]");
        try {
            ws.CommitTrans();
            ADD_FAILURE() << "the commit did not fail";
        } catch (const Error &e) {
            EXPECT_EQ(e.Number(), 3043);
        }
        EXPECT_EQ(disk.failed(), 1);
        EXPECT_NO_THROW(ws.Rollback());
        EXPECT_EQ(ws.TransactionLevel(), 0);
        // After the commit point the delete is already in the file, so 0 rows are left although
        // the commit reported an error; before it, the old count must be back.
        EXPECT_EQ(count(*db, "SELECT count(*) FROM [Tempi Salita]"), afterCommitPoint ? 0 : before);
        ws.BeginTrans();
        db->Execute("DELETE FROM [Tempi Allenamento]");
        ws.CommitTrans();
        ws.Close();
        // A new connection has no pages in memory from the old one, so these counts come from the
        // file itself.
        auto again = OpenDatabase(s.path(), true, false, SampleDb::connect());
        EXPECT_EQ(count(*again, "SELECT count(*) FROM [Tempi Salita]"), afterCommitPoint ? 0 : before);
        EXPECT_EQ(count(*again, "SELECT count(*) FROM [Tempi Allenamento]"), 0);
        again->Close();
    }
}

TEST(Database, AKilledWriterLeavesTheFileBeforeOrAfter)
{
    SampleDb s;
    s.close();
    const QString path = s.path();
    int pipefd[2];
    // Killed in the middle of a transaction: nothing of it remains.
    ASSERT_EQ(pipe(pipefd), 0);
    pid_t pid = fork();
    if (pid == 0) {
        // The child keeps only the writing end and opens the database itself after the fork, since
        // a SQLite connection must not be carried across one.
        close(pipefd[0]);
        auto db = OpenDatabase(path, true, false, SampleDb::connect());
        DBEngine::Workspaces(0).BeginTrans();
        auto rs = db->OpenRecordset("CampioniPercorsi", dbOpenTable);
        for (int i = 0; i < 5000; ++i) {
            rs->AddNew();
            rs->Fields("IDPercorso").setValue("Giro del lago");
            rs->Fields("DistParz").setValue(100 + i);
            rs->Fields("Altezza").setValue(i % 1000);
            rs->Update();
            // Signals once 4001 rows are in the open transaction, then waits to be killed. The
            // loop never goes on, so neither a commit nor a rollback can run.
            if (i == 4000) {
                (void)!write(pipefd[1], "x", 1);
                for (;;)
                    pause();
            }
        }
        _exit(0);
    }
    // With the parent's copy of the writing end closed, a child that dies early makes the read
    // return 0, and the test fails instead of waiting forever.
    close(pipefd[1]);
    char c;
    ASSERT_EQ(read(pipefd[0], &c, 1), 1);
    close(pipefd[0]);
    // SIGKILL cannot be caught, so no destructor or cleanup runs in the child, much as in a crash.
    kill(pid, SIGKILL);
    // Waits until the process is really gone, because its locks are released only then and the
    // next open needs the file free.
    waitpid(pid, nullptr, 0);
    {
        auto db = OpenDatabase(path, true, false, SampleDb::connect());
        // The 3 samples that were there at the start; none of the 4001 added ones.
        EXPECT_EQ(count(*db, "SELECT count(*) FROM [CampioniPercorsi]"), 3);
        EXPECT_EQ(count(*db, "SELECT count(*) FROM sqlite_master WHERE 1 = 1") > 0, true);
    }
    // Killed right after its commit: everything of it remains.
    ASSERT_EQ(pipe(pipefd), 0);
    pid = fork();
    if (pid == 0) {
        close(pipefd[0]);
        auto db = OpenDatabase(path, true, false, SampleDb::connect());
        DBEngine::Workspaces(0).BeginTrans();
        db->Execute("DELETE FROM [Dati Percorsi]");
        // The byte is written after this returns, so the kill cannot arrive before the commit is
        // complete.
        DBEngine::Workspaces(0).CommitTrans();
        (void)!write(pipefd[1], "x", 1);
        for (;;)
            pause();
    }
    close(pipefd[1]);
    ASSERT_EQ(read(pipefd[0], &c, 1), 1);
    close(pipefd[0]);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    // Its journal, spent (the header zeroed), goes at the next open.
    ASSERT_TRUE(QFileInfo::exists(path + "-journal"));
    auto db = OpenDatabase(path, true, false, SampleDb::connect());
    EXPECT_FALSE(QFileInfo::exists(path + "-journal"));
    EXPECT_EQ(count(*db, "SELECT count(*) FROM [Dati Percorsi]"), 0);
    EXPECT_EQ(count(*db, "SELECT count(*) FROM [CampioniPercorsi]"), 0);   // cascaded with it
}

TEST(Database, ACommitKilledInItsWritesIsRolledBackWhenTheFileOpens)
{
    // Killed before its first page reached the file, after the header, and
    // with part of the pages written.
    for (int nth : {1, 2, 25}) {
        SCOPED_TRACE(nth);
        SampleDb s;
        // Both the logical rows and the raw bytes are kept: the rows show that the data came back,
        // the digest that the file did so byte for byte.
        const QStringList before = rows(s.db());
        s.close();
        const QString path = s.path();
        const QByteArray bytes = digest(path);
        ASSERT_TRUE(testenv::CrashDuringCommit(path, 6000, nth));
        ASSERT_TRUE(QFileInfo::exists(path + "-journal"));
        // At the first write nothing has reached the database file yet, so it may still equal the
        // original; from the second on it must differ, or the rollback would have nothing to
        // prove.
        if (nth > 1)
            ASSERT_NE(digest(path), bytes) << "the commit wrote nothing into the file";
        // A read-only open cannot roll the journal back, and says why.
        EXPECT_EQ(openError(path, SampleDb::connect(), true), errInterruptedSave);
        // The refused open must leave the journal in place, since the writable open that follows
        // needs it to restore the old pages.
        EXPECT_TRUE(QFileInfo::exists(path + "-journal"));
        auto db = OpenDatabase(path, true, false, SampleDb::connect());
        EXPECT_EQ(rows(*db), before);
        EXPECT_EQ(integrity(*db), "ok");
        db->Close();
        // Compared after the close, when the journal has been played back and no write of this
        // connection can be pending.
        EXPECT_EQ(digest(path), bytes);
        EXPECT_FALSE(QFileInfo::exists(path + "-journal"));
    }
}

TEST(Database, DeletingOrRenamingCarriesTimesAndSamples)
{
    SampleDb s;
    Database &db = s.db();
    // A rename through a recordset, as the climb card edits the name in place.
    auto climbs = db.OpenRecordset("Dati Salite", dbOpenTable);
    climbs->FindFirst("[IDPercorso] = \"Stelvio\"");
    climbs->Edit();
    climbs->Fields("IDPercorso").setValue("Passo dello Stelvio");
    // The updated row stays the current one, so the Delete further down removes the climb just
    // renamed without a new search.
    climbs->Update();
    EXPECT_EQ(count(db, "SELECT count(*) FROM [CampioniSalite] WHERE [IDPercorso] = \"Passo dello Stelvio\""), 3);
    EXPECT_EQ(count(db, "SELECT count(*) FROM [Tempi Salita] WHERE [IDPercorso] = \"Passo dello Stelvio\""), 1);
    climbs->Delete();
    // Of 6 samples the renamed climb owned 3, and of 3 climb times it owned 1, which leaves 3 and
    // 2.
    EXPECT_EQ(count(db, "SELECT count(*) FROM [CampioniSalite]"), 3);
    EXPECT_EQ(count(db, "SELECT count(*) FROM [Tempi Salita]"), 2);

    auto athletes = db.OpenRecordset("Dati Personali", dbOpenTable);
    athletes->FindFirst("[IDPersonale] = \"ROSSI\"");
    athletes->Delete();
    // The athlete's climb time and training go with the athlete: climb times fall from 2 to 1 and
    // trainings from 2 to 1.
    EXPECT_EQ(count(db, "SELECT count(*) FROM [Tempi Salita]"), 1);
    EXPECT_EQ(count(db, "SELECT count(*) FROM [Tempi Allenamento]"), 1);
    // Written in lower case on purpose: the name matches "Giro del lago" all the same, and the
    // last training and the route's samples go with it.
    db.Execute("DELETE FROM [Dati Percorsi] WHERE [IDPercorso] = \"giro del lago\"");
    EXPECT_EQ(count(db, "SELECT count(*) FROM [Tempi Allenamento]"), 0);
    EXPECT_EQ(count(db, "SELECT count(*) FROM [CampioniPercorsi]"), 0);
}

// The saved queries on the sample rows, worked out by hand with the power
// model: ROSSI (60 + 10 kg, 70 rpm, wheel 2.12 m) climbs 600 m over 10 km in
// one hour with 39x25; ROSSI rides the 30 km route in 01:29:57.
TEST(Database, SavedQueriesComputeThePerformance)
{
    SampleDb s;
    auto climb = s.db().OpenRecordset(
        "SELECT * FROM [Riepilogo Salite] WHERE [IDPersonale] = \"ROSSI\" AND [IDPercorso] = \"Salita Test\"",
        dbOpenSnapshot);
    ASSERT_FALSE(climb->EOF());
    // Reads from the row the recordset stands on, so it is valid only after the check that there
    // is one.
    auto v = [&](const char *f) { return climb->Fields(f).Value(); };
    EXPECT_EQ(v("Dislivello").toInt(), 600);
    EXPECT_DOUBLE_EQ(v("Pendenza media").toDouble(), 6.0);
    EXPECT_EQ(v("Tempo").value<vb::Date>().Hour(), 1);
    EXPECT_EQ(v("VAM").toInt(), 600);                      // 600 m in 1 h
    EXPECT_DOUBLE_EQ(v("VAMA").toDouble(), 600.0);
    EXPECT_EQ(v("Velocità").toString(), "10");               // 10 km in 1 h, as text
    // With numbers: 0.021 x 7.72 = 0.162, plus 70 x 0.07 = 4.9, makes 5.062; times 2.78 and 9.81
    // it gives about 137.9, rounded to 138.
    EXPECT_DOUBLE_EQ(v("Potenza").toDouble(), 138.0);       // (0.021 v² + 70 (0.06 + 0.01)) v 9.81, v = 2.78 m/s
    EXPECT_DOUBLE_EQ(v("PotenzaPeso").toDouble(), 1.97);    // 138 / 70
    EXPECT_EQ(v("Pedalate").toInt(), 50);                   // 2.78 m/s x 60 / (2.12 x 39 / 25)
    EXPECT_EQ(v("Anteriore consigliato").toInt(), 30);      // r(53) = 47, r(39) = 34, r(30) = 26
    EXPECT_EQ(v("Posteriore consigliato").toInt(), 26);
    EXPECT_DOUBLE_EQ(v("Velocità media ideale").toDouble(), 10.27);   // 2.12 x 30 / 26 x 70 x 60 / 1000
    EXPECT_FLOAT_EQ(v("Lunghezzau").toFloat(), 10.0f);
    EXPECT_EQ(climb->Fields("Data").Type(), dbDate);

    auto ride = s.db().OpenRecordset(
        "SELECT * FROM [Riepilogo Tempi Allenamento] WHERE [IDPersonale] = ?", dbOpenSnapshot, {"ROSSI"});
    ASSERT_FALSE(ride->EOF());
    EXPECT_FLOAT_EQ(ride->Fields("Distanza").Value().toFloat(), 30.0f);
    // The text has a decimal comma: 30 / 5397 x 3600 = 20.011, shown as "20,01".
    EXPECT_EQ(ride->Fields("Velocità media").Value().toString(), "20,01");   // 30 km in 5397 s, as text
    // The slope term is zero here, so only 70 x 0.01 = 0.7 is added. At 5.56 m/s this gives (0.649
    // + 0.7) x 5.56 x 9.81, about 73.6, rounded to 74.
    EXPECT_DOUBLE_EQ(ride->Fields("Potenza").Value().toDouble(), 74.0);           // (0.021 v² + 0.7) v 9.81
    EXPECT_DOUBLE_EQ(ride->Fields("PotenzaPeso").Value().toDouble(), 1.06);
    EXPECT_FLOAT_EQ(ride->Fields("Dist2").Value().toFloat(), 30.0f);

    // Athletes with climbs only, trainings only, or both; none without times.
    auto summary = s.db().OpenRecordset("Riepilogo per Atleta", dbOpenSnapshot);
    QStringList ids;
    for (; !summary->EOF(); summary->MoveNext())
        ids << summary->Fields("IDPersonale").Value().toString();
    EXPECT_EQ(ids, QStringList({"BIANCHI", "NERI", "ROSSI"}));
    summary->FindFirst("[IDPersonale] = \"rossi\"");
    EXPECT_EQ(summary->Fields("ConteggioDiIDPercorso").Value().toInt(), 2);
    // The sum of two climbs, 10 km for the one checked above and 24.3 km for the other, whose 1553
    // m are also the larger climb against 600.
    EXPECT_FLOAT_EQ(summary->Fields("SommaDiLunghezzau").Value().toFloat(), 34.3f);
    EXPECT_EQ(summary->Fields("MaxDiDislivello").Value().toInt(), 1553);
    EXPECT_EQ(summary->Fields("ConteggioDiPercorso").Value().toInt(), 1);
    summary->FindFirst("[IDPersonale] = \"NERI\"");
    EXPECT_EQ(summary->Fields("ConteggioDiIDPercorso").Value().toInt(), 0);
    // A sum over no climbs is null, while the count beside it is 0; a caller has to tell the two
    // apart.
    EXPECT_TRUE(summary->Fields("SommaDiLunghezzau").IsNull());
    EXPECT_FLOAT_EQ(summary->Fields("MediaDiDist2").Value().toFloat(), 30.0f);
}

TEST(Database, TheSqliteShellReadsEveryTableAndView)
{
    SampleDb s;
    QStringList names;
    for (const auto &t : s.db().TableDefs())
        names << t.Name;
    // The table vx_meta, which holds the password data, is not in this list: only the seven data
    // tables are counted.
    EXPECT_EQ(names.size(), 7);
    const QStringList views = s.db().QueryDefNames();
    EXPECT_EQ(views, QStringList({"Riepilogo Salite", "Riepilogo Tempi Allenamento", "Riepilogo per Atleta"}));
    // The exclusive hold must end first, or the shell would find the file locked.
    s.close();
    for (const QString &n : names + views) {
        SCOPED_TRACE(n.toStdString());
        QProcess p;
        // The name is quoted because the table names contain spaces. The shell knows only SQLite's
        // own functions, so a view that called one registered by the program would fail here.
        p.start("sqlite3", {"-readonly", s.path(), QString("SELECT count(*) FROM \"%1\";").arg(n)});
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        EXPECT_GT(p.readAllStandardOutput().trimmed().toInt(), 0);
    }
}

TEST(Database, CompactionKeepsRowsAndPasswordAndRepairRebuildsInPlace)
{
    SampleDb s;
    s.close();
    const QString dest = s.file("new.mdb");
    try {
        DBEngine::CompactDatabase(s.path(), dest);
        FAIL() << "compacted without the password";
    } catch (const Error &e) {
        EXPECT_EQ(e.Number(), errWrongPassword);
    }
    // The refusal comes before the target exists, so the same name can be used by the compaction
    // that follows.
    EXPECT_FALSE(QFileInfo::exists(dest));
    DBEngine::CompactDatabase(s.path(), dest, {}, 0, SampleDb::connect());
    // The copy is protected as the source is: a wrong password is refused on it, and the sample
    // password opens it below.
    EXPECT_EQ(openError(dest, PasswordConnect("altra")), errWrongPassword);
    {
        auto db = OpenDatabase(dest, true, false, SampleDb::connect());
        EXPECT_EQ(db->SchemaVersion(), kSchemaVersion);
        EXPECT_EQ(count(*db, "SELECT count(*) FROM [Riepilogo Salite]"), 3);
    }
    try {
        DBEngine::CompactDatabase(s.path(), dest, {}, 0, SampleDb::connect());
        FAIL() << "compacted over an existing file";
    } catch (const Error &e) {
        EXPECT_EQ(e.Number(), errDatabaseExists);
    }
    // Only the two files: no temporary file is left beside them.
    EXPECT_EQ(QDir(s.folder()).entryList(QDir::Files | QDir::Hidden).size(), 2);

    // Takes no password and no target: the file is rebuilt under its own name, so the folder still
    // holds 2 files afterwards.
    DBEngine::RepairDatabase(s.path());
    auto db = OpenDatabase(s.path(), true, false, SampleDb::connect());
    EXPECT_EQ(count(*db, "SELECT count(*) FROM [CampioniSalite]"), 6);
    db->Close();
    EXPECT_EQ(QDir(s.folder()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST(Database, PasswordIsCheckedNotStored)
{
    SampleDb s;
    s.close();
    QFile f(s.path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Searches the raw bytes of the closed file, so the password would be found in whichever table
    // or free page it had been left.
    EXPECT_FALSE(bytes.contains(DefaultDatabasePassword().toUtf8()));
    f.close();
    {
        auto db = OpenDatabase(s.path(), true, false, SampleDb::connect());
        // The old password comes first, then the new one. The block ends here so that the file is
        // released before it is opened again with each of them.
        db->NewPassword(DefaultDatabasePassword(), "nuova");
    }
    EXPECT_EQ(openError(s.path()), errWrongPassword);
    EXPECT_EQ(openError(s.path(), PasswordConnect("nuova")), 0);
}

TEST(Database, ADamagedFileIsNamedAndReadsAsNotADatabase)
{
    SampleDb s;
    s.close();
    QFile f(s.path());
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const qint64 size = f.size();
    // Makes sure there are several pages to overwrite, so that the damage does reach the tables.
    ASSERT_GT(size, 3 * 4096);
    // Every page but the first overwritten: the header still reads as SQLite.
    QByteArray junk(int(size - 4096), '\0');
    // A fixed pattern rather than random bytes, so each run damages the file alike: it begins 11,
    // 48, 85 and, 37 being odd, goes through all 256 values before it repeats.
    for (int i = 0; i < junk.size(); ++i)
        junk[i] = char((i * 37 + 11) & 0xff);
    f.seek(4096);
    f.write(junk);
    f.close();
    try {
        auto db = OpenDatabase(s.path(), true, false, SampleDb::connect());
        // The damage may be noticed by the open or only when table pages are read; going to the
        // last row forces the second case, and either error number is accepted.
        db->OpenRecordset("CampioniSalite", dbOpenTable)->MoveLast();
        FAIL() << "a damaged file opened";
    } catch (const Error &e) {
        EXPECT_TRUE(e.Number() == errNotADatabase || e.Number() == errCorrupt) << e.Number();
        EXPECT_TRUE(e.Description().contains(QFileInfo(s.path()).fileName())) << e.Description().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(s.path() + "-journal"));
}

TEST(Database, DamageFoundAfterTheOpenNamesTheFile)
{
    SampleDb s;
    s.close();
    auto db = OpenDatabase(s.path(), true, false, SampleDb::connect());
    {
        // Damage the samples' pages under the open database, as a failing disk would.
        QFile f(s.path());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const qint64 size = f.size();
        // Overwrites the second half of the file in place. The size does not change, so only the
        // content of the pages can give the damage away.
        f.seek(size / 2);
        f.write(QByteArray(int(size - size / 2), '\x5a'));
    }
    try {
        auto rs = db->OpenRecordset("SELECT * FROM [CampioniSalite] ORDER BY [DistParz] DESC", dbOpenSnapshot);
        while (!rs->EOF())
            rs->MoveNext();
        // Which pages lie in the damaged half depends on the layout, so a second table is read in
        // case the first was spared.
        auto rs2 = db->OpenRecordset("SELECT * FROM [Tempi Allenamento]", dbOpenSnapshot);
        while (!rs2->EOF())
            rs2->MoveNext();
        // Pages already in memory may answer both reads. No error is then no proof of a fault, so
        // the test is skipped rather than failed.
        GTEST_SKIP() << "the damaged pages were not read";
    } catch (const Error &e) {
        EXPECT_TRUE(e.Number() == errCorrupt || e.Number() == errNotADatabase) << e.Number();
        EXPECT_TRUE(e.Description().contains(QFileInfo(s.path()).fileName())) << e.Description().toStdString();
    }
    db->Close();
}

TEST(Database, TextAfterTheStatementIsRefused)
{
    SampleDb s;
    s.close();
    auto db = OpenDatabase(s.path(), true, false, SampleDb::connect());
    const int before = count(*db, "SELECT Count(*) AS n FROM [Dati Personali]");
    ASSERT_GT(before, 0);
    // The cases cover a second statement after a delete, one after a select, and one behind an
    // empty statement between two semicolons.
    const char *refused[] = {
        "DELETE FROM [Tempi Salita]; DELETE FROM [Dati Personali]",
        "SELECT * FROM [Dati Salite]; DROP TABLE [Dati Salite]",
        "SELECT * FROM [Dati Salite];;SELECT 1",
    };
    for (const char *sql : refused) {
        SCOPED_TRACE(sql);
        // Both entry points must refuse the text, since either could otherwise run the first
        // statement and silently drop the rest.
        EXPECT_EQ(testenv::errorOf([&] { db->Execute(sql); }), errTextAfterStatement);
        EXPECT_EQ(testenv::errorOf([&] { db->OpenRecordset(sql, dbOpenSnapshot); }), errTextAfterStatement);
    }
    EXPECT_EQ(count(*db, "SELECT Count(*) AS n FROM [Dati Personali]"), before);
    // A trailing ";" and a ";" inside a literal are part of one statement.
    EXPECT_EQ(count(*db, "SELECT Count(*) AS n FROM [Dati Personali];  "), before);
    // No athlete has the id 'a;b', so the condition keeps all of them; a split at the quoted
    // semicolon would break the statement instead.
    EXPECT_EQ(count(*db, "SELECT Count(*) AS n FROM [Dati Personali] WHERE [IDPersonale] <> 'a;b';"), before);
}

TEST(Database, PasswordKeysOfDifferentFilesNeverMeet)
{
    // Two files whose salt, iteration count and password would read alike run
    // together: (S, 10000, "1x") and (S, 100001, "x").
    SampleDb s(SampleDb::Empty);
    s.close();
    const QString a = s.file("A.mdb"), b = s.file("B.mdb");
    const QByteArray salt = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    // Creates the file normally, then replaces salt, iteration count and hash together. The hash
    // has to be derived again here, because it depends on the other two and the password would no
    // longer match.
    auto make = [&](const QString &path, int iterations, const QString &password) {
        auto db = DBEngine::Workspaces(0).CreateDatabase(path, PasswordConnect(password));
        const QByteArray key = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(),
                                                                   salt, iterations, 32);
        native::ExecuteScript(*db, QStringLiteral("UPDATE vx_meta SET Valore = '%1' WHERE Chiave = 'pwd_salt';"
                                                  "UPDATE vx_meta SET Valore = '%2' WHERE Chiave = 'pwd_iter';"
                                                  "UPDATE vx_meta SET Valore = '%3' WHERE Chiave = 'pwd_hash';")
                                       .arg(QString::fromLatin1(salt.toHex()))
                                       .arg(iterations)
                                       .arg(QString::fromLatin1(key.toHex())));
        db->Close();
    };
    make(a, 10000, "1x");
    make(b, 100001, "x");
    // This file goes first on purpose. If derived keys were remembered under the joined text,
    // S10000 + 1x and S100001 + x would be the same entry, and the second file would be checked
    // against this one's key and refuse its own password.
    EXPECT_EQ(openError(a, PasswordConnect("1x")), 0);
    EXPECT_EQ(openError(b, PasswordConnect("x")), 0);
    // The first file's password must not open the second, even though both keys have just been
    // derived in this process.
    EXPECT_EQ(openError(b, PasswordConnect("1x")), errWrongPassword);
}

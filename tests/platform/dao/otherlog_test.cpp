// A database that another SQLite program switched to write-ahead logging and
// left without a checkpoint: its last commits are only in the "-wal" file
// beside it. Each job takes them in, keeps them in the copy it keeps, and
// leaves no log of the old file beside the new one, where the next open would
// replay it into a file it does not belong to.
#include "support/DamagedDb.h"
#include "support/OtherProcess.h"
#include "support/SampleDb.h"
#include "support/testenv.h"
#include "platform/dao/dao.h"
#include "platform/dao/swap.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>

using namespace dao;
using testenv::SampleDb;

namespace {

const QStringList kTables = {"Dati Personali", "Dati Salite", "Dati Percorsi", "CampioniSalite", "CampioniPercorsi",
                             "Tempi Salita", "Tempi Allenamento"};

// The commits another program leaves in the log: samples changed, removed and
// added over many pages, and an athlete.
const QString kLogged = QStringLiteral(
    "UPDATE CampioniSalite SET Note = 'Registro ' || rowid WHERE rowid % 5 = 0;"
    "DELETE FROM CampioniSalite WHERE rowid % 13 = 0;"
    "INSERT INTO CampioniSalite (IDPercorso, DistParz, Altezza, Note) "
    "  SELECT 'Stelvio', 5000 + rowid * 0.001, 7, 'Nuovo' FROM CampioniSalite WHERE rowid < 700;"
    "INSERT INTO \"Dati Personali\" (\"IDPersonale\") VALUES ('DAL REGISTRO');");

// Every row of each table by row id, as SQLite reads the file (and the log
// beside it, if any).
std::map<QString, std::map<long long, QByteArray>> contentOf(const QString &path)
{
    std::map<QString, std::map<long long, QByteArray>> out;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        for (const QString &t : kTables) {
            sqlite3_stmt *st = nullptr;
            if (sqlite3_prepare_v2(db, QStringLiteral("SELECT rowid, * FROM \"%1\"").arg(t).toUtf8().constData(), -1,
                                   &st, nullptr) != SQLITE_OK)
                continue;
            auto &rows = out[t];
            while (sqlite3_step(st) == SQLITE_ROW) {
                QByteArray row;
                for (int i = 1; i < sqlite3_column_count(st); ++i)
                    row += QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(st, i))) + '|';
                rows[sqlite3_column_int64(st, 0)] = row;
            }
            sqlite3_finalize(st);
        }
    }
    sqlite3_close_v2(db);
    return out;
}

// What the file and its log hold together, read from a copy of both.
std::map<QString, std::map<long long, QByteArray>> committed(const QString &path)
{
    testenv::Scratch copy;
    for (const char *tail : {"", "-wal"})
        EXPECT_TRUE(QFile::copy(path + QLatin1String(tail), copy.file(QStringLiteral("x.mdb") + QLatin1String(tail))));
    return contentOf(copy.file(QStringLiteral("x.mdb")));
}

// The sample database with 3000 more samples, the log of kLogged beside it,
// and the file damaged to order.
// The damage comes before the log, or after it (afterLog).
void leaveLog(const QString &path, const std::function<void(const QString &)> &damage, bool afterLog)
{
    testenv::AddSamples(path, 3000);
    if (damage && !afterLog)
        damage(path);
    ASSERT_TRUE(testenv::LeaveInLog(path, kLogged));
    if (damage && afterLog) {
        damage(path);
        // Damaged in the file alone, whole with its log.
        testenv::Scratch alone;
        ASSERT_TRUE(QFile::copy(path, alone.file("x.mdb")));
        ASSERT_NE(testenv::IntegrityCheck(alone.file("x.mdb")), "ok");
    }
}

} // namespace

TEST(OtherProgramsLog, EveryJobTakesInWhatTheLogCommittedAndLeavesNoLogBesideTheNewFile)
{
    struct Case
    {
        const char *what;
        std::function<void(const QString &)> damage;
        bool afterLog;
        // Runs the job; returns the copy of the old file it kept, if any.
        std::function<QString(const SampleDb &)> job;
        QStringList files;
    };
    const auto repair = [](const SampleDb &s) { return DBEngine::RepairDatabase(s.path()).damagedCopy; };
    const Case cases[] = {
        {"repair of a sound file", {}, false, repair, {"Veloxdb1.mdb"}},
        {"repair of a file damaged outside the log",
         [](const QString &p) { testenv::SwapFirstCells(p, testenv::RootPage(p, "Tempi Salita")); }, false, repair,
         {"Veloxdb1 (danneggiato).mdb", "Veloxdb1.mdb"}},
        // The log holds every page of the samples anew: it makes the file whole.
        {"repair of a file whose damaged pages the log holds whole",
         [](const QString &p) {
             for (const int page : testenv::TablePages(p, "CampioniSalite").leaves)
                 testenv::FlipBytes(p, page, 0, 64);
         },
         true, repair, {"Veloxdb1.mdb"}},
        {"compaction",
         {},
         false,
         [](const SampleDb &s) {
             const QString compacted = TempPathBeside(s.path());
             auto held = DBEngine::CompactDatabaseHeld(s.path(), compacted, SampleDb::connect());
             DBEngine::SwapIn(*held, compacted, s.file("Veloxdb1.bak"));
             held->Close();
             return s.file("Veloxdb1.bak");
         },
         {"Veloxdb1.bak", "Veloxdb1.mdb"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SampleDb s;
        s.close();
        leaveLog(s.path(), c.damage, c.afterLog);
        const auto expected = committed(s.path());
        ASSERT_EQ(expected.at("Dati Personali").size(), 5u);

        QString kept;
        ASSERT_EQ(testenv::errorOf([&] { kept = c.job(s); }), 0);

        EXPECT_EQ(testenv::FilesIn(s.folder()), c.files);
        EXPECT_EQ(testenv::IntegrityCheck(s.path()), "ok");
        EXPECT_TRUE(contentOf(s.path()) == expected);
        // Opened by the program and read again: nothing is replayed into it.
        EXPECT_EQ(testenv::errorOf([&] { OpenDatabase(s.path(), true, false, SampleDb::connect())->Close(); }), 0);
        EXPECT_EQ(testenv::IntegrityCheck(s.path()), "ok");
        EXPECT_TRUE(contentOf(s.path()) == expected);
        // The copy kept of the old file holds the log's commits on its own.
        if (kept.isEmpty())
            continue;
        EXPECT_TRUE(contentOf(kept).at("CampioniSalite") == expected.at("CampioniSalite"));
        EXPECT_TRUE(contentOf(kept).at("Dati Personali") == expected.at("Dati Personali"));
    }
}

// Compaction and repair of damaged files, damaged to order: a table's root
// page unreadable, two cells out of row id order, the file's tail cut off.
// Every job ends; a damaged file is refused by the compaction and left as it
// is, and rebuilt by the repair with every readable row while the damaged
// file itself is kept beside it.
#include "support/DamagedDb.h"
#include "support/FailingSync.h"
#include "support/SampleDb.h"
#include "support/testenv.h"
#include "platform/dao/dao.h"
#include "platform/dao/native.h"
#include "platform/dao/password.h"
#include "platform/dao/swap.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <map>

using namespace dao;
using testenv::SampleDb;

namespace {

const QStringList kTables = {"Dati Personali", "Dati Salite", "Dati Percorsi", "CampioniSalite", "CampioniPercorsi",
                             "Tempi Salita", "Tempi Allenamento"};

std::map<QString, int> rowCounts(const QString &path)
{
    auto db = OpenDatabase(path, true, false, SampleDb::connect());
    std::map<QString, int> out;
    for (const QString &t : kTables)
        out[t] = db->OpenRecordset(QStringLiteral("SELECT count(*) FROM [%1]").arg(t), dbOpenSnapshot)
                     ->Fields(0).Value().toInt();
    db->Close();
    return out;
}

// Runs a job that must end; a job still running after two minutes fails the
// whole program at once rather than leave it spinning.
template <typename F>
auto mustEnd(F job)
{
    auto f = std::async(std::launch::async, job);
    if (f.wait_for(std::chrono::minutes(2)) != std::future_status::ready) {
        ADD_FAILURE() << "the job did not end";
        std::fprintf(stderr, "the job did not end\n");
        std::_Exit(1);
    }
    return f.get();
}

} // namespace

TEST(Maintenance, RepairEndsOnAnyDamageAndKeepsTheDamagedFileBesideTheRebuiltOne)
{
    struct Case
    {
        const char *what;
        std::function<void(const QString &path)> damage;
        QStringList partly;   // tables that may come back short
    };
    const Case cases[] = {
        {"the root page of CampioniSalite unreadable",
         [](const QString &p) { testenv::FlipBytes(p, testenv::RootPage(p, "CampioniSalite"), 0, 64); },
         {"CampioniSalite"}},
        {"two rows of Tempi Salita out of order",
         [](const QString &p) { testenv::SwapFirstCells(p, testenv::RootPage(p, "Tempi Salita")); },
         {}},
        {"the last 1,000 bytes cut off, every row still readable",
         [](const QString &p) {
             // The last pages are free ones, as a dropped table leaves them.
             auto db = OpenDatabase(p, true, false, SampleDb::connect());
             native::ExecuteScript(*db, "CREATE TABLE scarto (x); INSERT INTO scarto VALUES (zeroblob(20000)); "
                                        "DROP TABLE scarto;");
             db->Close();
             testenv::CutTail(p, 1000);
         },
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SampleDb s;
        s.close();
        testenv::AddSamples(s.path(), 3000);
        const auto before = rowCounts(s.path());
        c.damage(s.path());
        ASSERT_TRUE(testenv::IntegrityCheck(s.path()) != "ok" || QFileInfo(s.path()).size() % 4096 != 0);
        const QByteArray damaged = testenv::FileBytes(s.path());

        const auto report = mustEnd([&] { return DBEngine::RepairDatabase(s.path()); });

        EXPECT_TRUE(report.damaged);
        EXPECT_EQ(testenv::IntegrityCheck(s.path()), "ok");
        // The damaged file stays, byte for byte, beside the rebuilt one.
        EXPECT_EQ(report.damagedCopy, QDir(s.folder()).filePath("Veloxdb1 (danneggiato).mdb"));
        EXPECT_EQ(testenv::FileBytes(report.damagedCopy), damaged);
        EXPECT_EQ(testenv::FilesIn(s.folder()), QStringList({"Veloxdb1 (danneggiato).mdb", "Veloxdb1.mdb"}));

        const auto after = rowCounts(s.path());
        QStringList reported;
        for (const auto &t : report.tables) {
            reported << t.name;
            EXPECT_EQ(t.rows, after.at(t.name)) << t.name.toStdString();
            if (c.partly.contains(t.name)) {
                EXPECT_LE(t.rows, before.at(t.name));
                EXPECT_FALSE(t.whole);
            } else {
                EXPECT_EQ(t.rows, before.at(t.name)) << t.name.toStdString();
                EXPECT_TRUE(t.whole) << t.name.toStdString();
            }
        }
        reported.sort();
        QStringList tables = kTables;
        tables.sort();
        EXPECT_EQ(reported, tables);
        // Still a database of ours, with its password.
        EXPECT_EQ(testenv::errorOf([&] { OpenDatabase(s.path(), true, false, PasswordConnect("altra")); }),
                  errWrongPassword);

        // A second repair of another damaged file keeps the first copy too.
        c.damage(s.path());
        const auto again = mustEnd([&] { return DBEngine::RepairDatabase(s.path()); });
        EXPECT_EQ(again.damagedCopy, QDir(s.folder()).filePath("Veloxdb1 (danneggiato 2).mdb"));
        EXPECT_EQ(testenv::FileBytes(report.damagedCopy), damaged);
    }
}

TEST(Maintenance, ASoundFileIsRepairedWholeWithNoCopyBesideIt)
{
    SampleDb s;
    s.close();
    const auto before = rowCounts(s.path());
    const auto report = DBEngine::RepairDatabase(s.path());
    EXPECT_FALSE(report.damaged);
    EXPECT_TRUE(report.damagedCopy.isEmpty());
    EXPECT_EQ(rowCounts(s.path()), before);
    for (const auto &t : report.tables) {
        EXPECT_TRUE(t.whole);
        EXPECT_EQ(t.rows, before.at(t.name));
        EXPECT_EQ(t.before, t.rows);
    }
    EXPECT_EQ(testenv::FilesIn(s.folder()), QStringList({"Veloxdb1.mdb"}));
}

TEST(Maintenance, CompactionRefusesADamagedFileAndWritesNothing)
{
    SampleDb s;
    s.close();
    testenv::SwapFirstCells(s.path(), testenv::RootPage(s.path(), "Tempi Salita"));
    ASSERT_NE(testenv::IntegrityCheck(s.path()), "ok");
    const QByteArray damaged = testenv::FileBytes(s.path());
    const QString dest = s.file("new.mdb");
    EXPECT_EQ(testenv::errorOf([&] { DBEngine::CompactDatabase(s.path(), dest, {}, 0, SampleDb::connect()); }),
              errCorrupt);
    EXPECT_EQ(testenv::FileBytes(s.path()), damaged);
    EXPECT_EQ(testenv::FilesIn(s.folder()), QStringList({"Veloxdb1.mdb"}));
}

TEST(Maintenance, EveryFailedSyncFailsTheJobAndLeavesTheRowsWhereTheyWere)
{
    for (const bool repair : {false, true}) {
        SCOPED_TRACE(repair ? "repair" : "compaction");
        // What the repair's report says of its folder after the rename.
        auto run = [&](const SampleDb &s) {
            if (repair)
                return DBEngine::RepairDatabase(s.path()).unsynced;
            DBEngine::CompactDatabase(s.path(), s.file("Compattato.mdb"), {}, 0, SampleDb::connect());
            return QString();
        };
        int syncs = 0;
        {
            SampleDb s;
            s.close();
            testenv::FailingSync all;
            run(s);
            syncs = all.count();
        }
        // The copy, and the folder after its rename.
        ASSERT_GE(syncs, 2);
        for (int k = 1; k <= syncs; ++k) {
            SCOPED_TRACE(k);
            SampleDb s;
            s.close();
            const auto counts = rowCounts(s.path());
            const QByteArray before = testenv::FileBytes(s.path());
            {
                testenv::FailingSync failing(k);
                try {
                    const QString unsynced = run(s);
                    // The repair's last sync comes after its rename: the file
                    // is replaced, and the report says why its folder is not
                    // on disk.
                    if (repair && k == syncs)
                        EXPECT_TRUE(unsynced.contains("errore di lettura o scrittura del disco")) << unsynced.toStdString();
                    else
                        ADD_FAILURE() << "a failed sync was reported as success";
                } catch (const Error &e) {
                    EXPECT_EQ(e.Number(), errDiskIo);
                    EXPECT_TRUE(e.Description().contains("errore di lettura o scrittura del disco"))
                        << e.Description().toStdString();
                }
            }
            EXPECT_EQ(testenv::FilesIn(s.folder()), QStringList({"Veloxdb1.mdb"}));
            EXPECT_EQ(rowCounts(s.path()), counts);
            if (!repair)
                EXPECT_EQ(testenv::FileBytes(s.path()), before);
        }
    }
}

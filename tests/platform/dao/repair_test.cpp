// The repair of damaged files, measured against what SQLite itself can still
// read of them one row at a time: every such row comes back, rows under a
// damaged interior page come back too, the same damaged file always gives the
// same rebuilt file, and the damaged file is kept exactly as it was.
#include "support/DamagedDb.h"
#include "support/SampleDb.h"
#include "support/testenv.h"
#include "platform/dao/dao.h"
#include "platform/dao/native.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <map>

using namespace dao;
using testenv::SampleDb;

namespace {

using testenv::ReadFile;
using testenv::WriteFile;

// The sample database with 300 more climbs and 12,000 samples of theirs, each
// about 200 bytes: the samples' tree has interior pages below its root, and
// the climbs fill several leaves.
void fill(const QString &path)
{
    auto db = OpenDatabase(path, true, false, SampleDb::connect());
    native::ExecuteScript(*db, QStringLiteral(
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 300) "
        "INSERT INTO [Dati Salite] (IDPercorso, Lunghezza, Quotainiziale, Quotafinale, Regione) "
        "SELECT printf('Salita %03d', x), 10, 100, 900, 'Piemonte' FROM c; "
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 12000) "
        "INSERT INTO CampioniSalite (IDPercorso, DistParz, Altezza, Note) "
        "SELECT printf('Salita %03d', 1 + x % 300), x * 0.01, x % 3000, printf('N%05d', x) || hex(zeroblob(90)) FROM c"));
    db->Close();
}

// Rows of a table that SQLite reads one by one by row id, up to maxId.
int readableOneByOne(const QString &path, const QString &table, int maxId)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, QStringLiteral("SELECT * FROM [%1] WHERE rowid = ?").arg(table).toUtf8().constData(), -1, &st,
                       nullptr);
    int n = 0;
    for (int id = 1; st && id <= maxId; ++id) {
        sqlite3_bind_int(st, 1, id);
        n += sqlite3_step(st) == SQLITE_ROW;
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_close_v2(db);
    return n;
}

long long rowsOf(const DBEngine::RepairReport &r, const QString &table)
{
    for (const auto &t : r.tables)
        if (t.name == table)
            return t.rows;
    return -1;
}

} // namespace

TEST(Repair, BringsBackEveryRowSQLiteCanStillReadTheSameOnEveryRun)
{
    using Pages = testenv::TreePages;
    struct Case
    {
        const char *what;
        const char *table;
        int rows;                                              // before the damage
        std::function<void(const QString &, const Pages &)> damage;
        bool all;                                              // every row comes back
    };
    const Case cases[] = {
        {"every other leaf of the samples zeroed", "CampioniSalite", 12006,
         [](const QString &p, const Pages &t) {
             for (size_t i = 0; i < t.leaves.size(); i += 2)
                 testenv::FillBytes(p, t.leaves[i], 0, testenv::PageSize(p), 0);
         },
         false},
        {"an interior page below the samples' root damaged", "CampioniSalite", 12006,
         [](const QString &p, const Pages &t) { testenv::FlipBytes(p, t.inner.at(0), 0, 64); }, true},
        {"0xFF over the cell pointers of a samples leaf", "CampioniSalite", 12006,
         [](const QString &p, const Pages &t) {
             testenv::FillBytes(p, t.leaves.at(t.leaves.size() / 2), 8, 40, char(0xFF));
         },
         false},
        {"300 data bytes of a climbs leaf flipped", "Dati Salite", 302,
         [](const QString &p, const Pages &t) {
             testenv::FlipBytes(p, t.leaves.at(t.leaves.size() / 2), testenv::PageSize(p) - 400, 300);
         },
         false},
    };
    SampleDb base;
    base.close();
    fill(base.path());
    const QByteArray sound = ReadFile(base.path());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(base.path(), sound);
        const Pages pages = testenv::TablePages(base.path(), c.table);
        ASSERT_GT(pages.leaves.size(), 2u);
        c.damage(base.path(), pages);
        const QByteArray damaged = ReadFile(base.path());
        const int readable = readableOneByOne(base.path(), c.table, c.rows);
        ASSERT_LT(readable, c.rows);

        QByteArray first;
        for (int run = 0; run < 3; ++run) {
            SampleDb s;
            s.close();
            WriteFile(s.path(), damaged);
            const auto report = DBEngine::RepairDatabase(s.path());
            EXPECT_TRUE(report.damaged);
            EXPECT_EQ(ReadFile(report.damagedCopy), damaged);
            EXPECT_EQ(testenv::IntegrityCheck(s.path()), "ok");
            const long long back = rowsOf(report, c.table);
            EXPECT_GE(back, readable);
            if (c.all)
                EXPECT_EQ(back, c.rows);
            for (const auto &t : report.tables)
                if (t.name != QLatin1String(c.table))
                    EXPECT_TRUE(t.whole && t.rows == t.before) << t.name.toStdString();
            // The same damaged file gives the same rebuilt file.
            if (run == 0)
                first = ReadFile(s.path());
            else
                EXPECT_EQ(ReadFile(s.path()) == first, true) << "run " << run;
        }
    }
}

TEST(Repair, KeepsACutOffFileExactlyAsItWas)
{
    SampleDb s;
    s.close();
    fill(s.path());
    // A few pages past the samples' last rows are gone, and a piece of one more.
    testenv::CutTail(s.path(), 3 * testenv::PageSize(s.path()) + 1000);
    const QByteArray cut = ReadFile(s.path());

    const auto report = DBEngine::RepairDatabase(s.path());

    EXPECT_TRUE(report.damaged);
    // The header still says what it said: its page count, change counter and
    // the counter its page count is valid for are not rewritten.
    const QByteArray kept = ReadFile(report.damagedCopy);
    EXPECT_EQ(kept.mid(24, 8).toHex(), cut.mid(24, 8).toHex());
    EXPECT_EQ(kept.mid(92, 4).toHex(), cut.mid(92, 4).toHex());
    EXPECT_TRUE(kept == cut);
    EXPECT_EQ(testenv::IntegrityCheck(s.path()), "ok");
    EXPECT_EQ(rowsOf(report, "Dati Salite"), 302);
    EXPECT_EQ(rowsOf(report, "Tempi Salita"), 3);
}

TEST(Repair, EndsOnPagesOfRandomBytes)
{
    SampleDb base;
    base.close();
    fill(base.path());
    const QByteArray sound = ReadFile(base.path());
    const int pageSize = testenv::PageSize(base.path());
    const int pages = int(sound.size() / pageSize);
    int repaired = 0;
    for (quint32 seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        // Random bytes over whole pages and over pieces of others; the first
        // page (the header) stays as it was.
        QRandomGenerator random(seed);
        QByteArray damaged = sound;
        for (int i = 0; i < 40; ++i) {
            const int page = 2 + int(random.bounded(pages - 1));
            const int from = i % 2 ? 0 : int(random.bounded(pageSize));
            for (int at = from; at < pageSize; ++at)
                damaged[qsizetype(page - 1) * pageSize + at] = char(random.bounded(256));
        }
        SampleDb s;
        s.close();
        WriteFile(s.path(), damaged);
        try {
            const auto report = DBEngine::RepairDatabase(s.path());
            ++repaired;
            EXPECT_TRUE(report.damaged);
            EXPECT_EQ(testenv::IntegrityCheck(s.path()), "ok");
            EXPECT_TRUE(ReadFile(report.damagedCopy) == damaged);
        } catch (const Error &e) {
            // A table list that cannot be read refuses the file, as it was.
            EXPECT_TRUE(e.Number() == errNotADatabase || e.Number() == errCorrupt) << e.Number();
            EXPECT_TRUE(ReadFile(s.path()) == damaged);
        }
    }
    EXPECT_GE(repaired, 3);
}

namespace {

// Every row of a table with its row id, as SQLite reads the file; empty when
// it cannot read the table.
QByteArray tableText(const QString &path, const QString &table)
{
    sqlite3 *db = nullptr;
    QByteArray out;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        const QByteArray sql = QStringLiteral("SELECT rowid, * FROM \"%1\" ORDER BY rowid").arg(table).toUtf8();
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW) {
                for (int i = 0; i < sqlite3_column_count(st); ++i)
                    out += QByteArray::number(sqlite3_column_type(st, i)) + ':'
                           + reinterpret_cast<const char *>(sqlite3_column_text(st, i) ? sqlite3_column_text(st, i) : (const uchar *)"") + '|';
                out += '\n';
            }
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(db);
    return out;
}

const QStringList kTables = {"Dati Personali", "Dati Salite", "Dati Percorsi", "CampioniSalite",
                             "CampioniPercorsi", "Tempi Salita", "Tempi Allenamento"};
const QStringList kQueries = {"Riepilogo Salite", "Riepilogo Tempi Allenamento", "Riepilogo per Atleta"};

} // namespace

// A few bytes of a stored definition stop the file from opening; the repair
// rebuilds it on the program's own layout with every row.
TEST(Repair, RebuildsOnTheTemplateWhereTheStoredTextOfAQueryIndexOrTableIsDamaged)
{
    const std::vector<QStringList> cases = {
        {"Riepilogo Salite"},
        {"Riepilogo Tempi Allenamento", "Riepilogo per Atleta", "CampioniSalite_Percorso"},
        {"CampioniSalite", "Riepilogo per Atleta"},
        {"Dati Personali", "Tempi Salita"},
    };
    SampleDb base;
    base.close();
    fill(base.path());
    const QByteArray sound = ReadFile(base.path());
    std::map<QString, QByteArray> rows;
    for (const QString &t : kTables)
        rows[t] = tableText(base.path(), t);
    std::map<QString, int> queried;
    {
        auto db = OpenDatabase(base.path(), true, false, SampleDb::connect());
        for (const QString &q : kQueries)
            queried[q] = db->OpenRecordset(QStringLiteral("SELECT count(*) FROM [%1]").arg(q), dbOpenSnapshot)->Fields(0).Value().toInt();
        db->Close();
    }
    ASSERT_GT(queried["Riepilogo Salite"], 0);

    for (const QStringList &garbled : cases) {
        SCOPED_TRACE(garbled.join(", ").toStdString());
        SampleDb s;
        s.close();
        WriteFile(s.path(), sound);
        testenv::GarbleSchemaText(s.path(), garbled);
        const QByteArray damaged = ReadFile(s.path());
        EXPECT_EQ(testenv::errorOf([&] { OpenDatabase(s.path(), true, false, SampleDb::connect()); }), errNotADatabase);

        // Without the template the stored text is all there is: the file is
        // refused as it is, and the error names it, not a copy of it.
        try {
            DBEngine::RepairDatabase(s.path());
            ADD_FAILURE() << "repaired without the layout";
        } catch (const Error &e) {
            EXPECT_EQ(e.Number(), errCorrupt);
            EXPECT_FALSE(e.Description().contains(".vxtmp")) << e.Description().toStdString();
        }
        EXPECT_TRUE(ReadFile(s.path()) == damaged);
        EXPECT_TRUE(DBEngine::Repairable(s.path()));

        const auto report = DBEngine::RepairDatabase(s.path(), QString(), SampleDb::templatePath());
        EXPECT_TRUE(report.damaged);
        EXPECT_TRUE(ReadFile(report.damagedCopy) == damaged);
        EXPECT_EQ(testenv::IntegrityCheck(s.path()), "ok");
        for (const QString &t : kTables) {
            EXPECT_TRUE(tableText(s.path(), t) == rows[t]) << t.toStdString();
            EXPECT_EQ(rowsOf(report, t), rows[t].count('\n')) << t.toStdString();
        }
        for (const auto &t : report.tables)
            EXPECT_TRUE(t.whole) << t.name.toStdString();
        // The saved queries are the template's, and they read what they read before.
        for (const QString &q : kQueries)
            EXPECT_EQ(testenv::SchemaText(s.path(), q), testenv::SchemaText(SampleDb::templatePath(), q)) << q.toStdString();
        auto db = OpenDatabase(s.path(), true, false, SampleDb::connect());
        for (const QString &q : kQueries) {
            EXPECT_EQ(db->OpenRecordset(QStringLiteral("SELECT count(*) FROM [%1]").arg(q), dbOpenSnapshot)->Fields(0).Value().toInt(),
                      queried[q]) << q.toStdString();
        }
        db->Close();
    }
}

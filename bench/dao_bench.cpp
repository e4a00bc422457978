// The database layer against its targets: 100,000 samples added through a
// recordset within 2x of SQLite's own prepared insert, a climb summary of one
// athlete in under 20 ms, FindFirst over 20,000 rows in under 5 ms, and an
// open with the format probe in under 10 ms; a 100,000-row snapshot walked
// forward reading every field, beside SQLite stepping one prepared SELECT.
#include "BenchSupport.h"
#include "platform/dao/dao.h"
#include "platform/dao/native.h"
#include "support/SampleDb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace dao;
using testenv::SampleDb;

namespace {

constexpr int kSamples = 100000;

// Times the recordset path in milliseconds. Opening the file and adding the parent climb stay
// outside the timer; opening the recordset, the transaction and its commit are inside.
double addNewUpdate(const QString &path)
{
    auto db = OpenDatabase(path, true, false, SampleDb::connect());
    db->Execute("INSERT INTO [Dati Salite] ([IDPercorso], [Lunghezza]) VALUES (\"Lunga\", 100)");
    QElapsedTimer t;
    t.start();
    Workspace &ws = DBEngine::Workspaces(0);
    ws.BeginTrans();
    auto rs = db->OpenRecordset("CampioniSalite", dbOpenTable);
    // The fields are looked up by name once and reused for every new row, so the loop measures
    // AddNew, setValue and Update rather than 300,000 name lookups. The references are used only
    // while rs is alive.
    Field &id = rs->Fields("IDPercorso");
    Field &dist = rs->Fields("DistParz");
    Field &h = rs->Fields("Altezza");
    for (int i = 0; i < kSamples; ++i) {
        rs->AddNew();
        id.setValue(QStringLiteral("Lunga"));
        // The last distance is about 99.999, just inside the climb's length of 100.
        dist.setValue(i * 0.001f);
        h.setValue(i % 3000);
        rs->Update();
    }
    ws.CommitTrans();
    return t.nsecsElapsed() / 1e6;
}

double plainSqlite(const QString &path)
{
    auto db = OpenDatabase(path, true, false, SampleDb::connect());
    db->Execute("INSERT INTO [Dati Salite] ([IDPercorso], [Lunghezza]) VALUES (\"Lunga\", 100)");
    // The raw handle comes from a database opened just as in addNewUpdate, so both sides write
    // through the same kind of connection. It is not closed here, as db still uses it.
    sqlite3 *h = native::Handle(*db);
    QElapsedTimer t;
    t.start();
    // One transaction for all rows, as on the recordset side; otherwise each insert would commit
    // by itself and the ratio would mean nothing.
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(h, "INSERT INTO CampioniSalite (IDPercorso, DistParz, Altezza) VALUES (?1, ?2, ?3)", -1, &st,
                       nullptr);
    for (int i = 0; i < kSamples; ++i) {
        // SQLITE_STATIC tells SQLite not to copy the text, which is right for a literal that
        // outlives the statement.
        sqlite3_bind_text(st, 1, "Lunga", -1, SQLITE_STATIC);
        sqlite3_bind_double(st, 2, i * 0.001);
        sqlite3_bind_int(st, 3, i % 3000);
        sqlite3_step(st);
        // A statement must be reset before it can be bound and stepped again.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    return t.nsecsElapsed() / 1e6;
}

void BM_AddNew100kVsSqlite(benchmark::State &state)
{
    double daoMs = 0, rawMs = 0;
    for (auto _ : state) {
        SampleDb a(SampleDb::Empty, "a.mdb"), b(SampleDb::Empty, "b.mdb");
        // The two timed functions reopen these files by path for exclusive use, so the handles
        // held here are closed first.
        a.close();
        b.close();
        // The plain run first, so neither gains from the other's warm caches.
        rawMs = plainSqlite(b.path());
        daoMs = addNewUpdate(a.path());
    }
    state.counters["dao_ms"] = daoMs;
    state.counters["sqlite_ms"] = rawMs;
    // The target is at most 2: 300 ms against 200 ms gives 1.5.
    state.counters["ratio"] = daoMs / rawMs;
}
BENCHMARK(BM_AddNew100kVsSqlite)->Iterations(1)->Unit(benchmark::kMillisecond);

// 200 athletes, 500 climbs, 20,000 climb times.
SampleDb &bigDb()
{
    // Built on the first call and kept for the rest of the process, so the benchmarks that use it
    // share one file. It is handed out closed, because they open it exclusively by path.
    static SampleDb *s = [] {
        auto *db = new SampleDb(SampleDb::Empty, "Grande.mdb");
        sqlite3 *h = native::Handle(db->db());
        sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
        for (int i = 0; i < 200; ++i)
            sqlite3_exec(h, QStringLiteral("INSERT INTO \"Dati Personali\" (IDPersonale, Cognome, Nome, Peso, Pesobici, "
                                           "Fqped, Circonfruota) VALUES ('ATL%1', 'Cognome%1', 'Nome', 70, 9, 80, 2.1)")
                                .arg(i).toUtf8().constData(), nullptr, nullptr, nullptr);
        for (int i = 0; i < 500; ++i)
            sqlite3_exec(h, QStringLiteral("INSERT INTO \"Dati Salite\" (IDPercorso, Lunghezza, Quotainiziale, Quotafinale) "
                                           "VALUES ('Salita %1', %2, 300, %3)")
                                .arg(i).arg(5 + i % 20).arg(800 + i).toUtf8().constData(), nullptr, nullptr, nullptr);
        // The athlete and climb numbers both follow from i, and the pairs repeat after 1,000 rows.
        // BM_FindFirstOver20000 uses the same two formulas, so keep them in step.
        for (int i = 0; i < 20000; ++i)
            sqlite3_exec(h, QStringLiteral("INSERT INTO \"Tempi Salita\" (IDPersonale, IDPercorso, Data, Tempo, Anteriore, "
                                           "Posteriore) VALUES ('ATL%1', 'Salita %2', %3, %4, 39, 23)")
                                .arg(i % 200).arg((i * 7) % 500).arg(40000 + i % 3000).arg(0.03 + (i % 100) * 0.0005)
                                .toUtf8().constData(), nullptr, nullptr, nullptr);
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        db->close();
        return db;
    }();
    return *s;
}

void BM_ClimbSummaryOfOneAthlete(benchmark::State &state)
{
    // Opened once outside the loop, so only the query and the walk over its rows are timed.
    auto db = OpenDatabase(bigDb().path(), true, false, SampleDb::connect());
    int i = 0;
    for (auto _ : state) {
        auto rs = db->OpenRecordset(QStringLiteral("SELECT * FROM [Riepilogo Salite] WHERE [IDPersonale] = \"ATL%1\"")
                                        .arg(i++ % 200),
                                    dbOpenSnapshot);
        double sum = 0;
        // Reading a field of every row makes the summary deliver its values, and the sum is kept
        // alive below so the compiler cannot drop the work.
        for (; !rs->EOF(); rs->MoveNext())
            sum += rs->Fields("Potenza").Value().toDouble();
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ClimbSummaryOfOneAthlete)->Unit(benchmark::kMillisecond);

void BM_FindFirstOver20000(benchmark::State &state)
{
    auto db = OpenDatabase(bigDb().path(), true, false, SampleDb::connect());
    auto rs = db->OpenRecordset("SELECT * FROM [Tempi Salita] ORDER BY Data", dbOpenDynaset);
    // Going to the end before the loop keeps the first pass over the rows out of the timed
    // searches.
    rs->MoveLast();
    int i = 0;
    for (auto _ : state) {
        // Each criteria names a pair that bigDb has written: i = 250 asks for ATL50 and "Salita
        // 250", since 1750 % 500 is 250.
        rs->FindFirst(QStringLiteral("[IDPersonale] = \"ATL%1\" AND [IDPercorso] = \"Salita %2\"")
                          .arg(i % 200).arg((i * 7) % 500));
        benchmark::DoNotOptimize(rs->NoMatch());
        ++i;
    }
}
BENCHMARK(BM_FindFirstOver20000)->Unit(benchmark::kMillisecond);

void BM_OpenAndProbe(benchmark::State &state)
{
    // Asking for the path here builds the database, if need be, before timing starts.
    const QString path = bigDb().path();
    for (auto _ : state) {
        auto db = OpenDatabase(path, true, false, SampleDb::connect());
        // Opening a table as well makes the measured time cover a first real use of the database,
        // not just the open call.
        db->OpenRecordset("CampioniSalite", dbOpenTable)->Close();
        db->Close();
    }
}
BENCHMARK(BM_OpenAndProbe)->Unit(benchmark::kMillisecond);

// 100,000 climb samples, each with a text, a single and a short.
SampleDb &samplesDb()
{
    static SampleDb *s = [] {
        auto *db = new SampleDb(SampleDb::Empty, "Campioni.mdb");
        sqlite3 *h = native::Handle(db->db());
        bench::SqliteExec(h, "BEGIN");
        bench::SqliteExec(h, "INSERT INTO \"Dati Salite\" (IDPercorso, Lunghezza) VALUES ('Lunga', 100)");
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(h, "INSERT INTO CampioniSalite (IDPercorso, DistParz, Altezza, Note) VALUES ('Lunga', ?1, ?2, ?3)",
                           -1, &st, nullptr);
        for (int i = 0; i < kSamples; ++i) {
            sqlite3_bind_double(st, 1, i * 0.001);
            sqlite3_bind_int(st, 2, i % 3000);
            const QByteArray note = QByteArray("campione ") + QByteArray::number(i);
            // SQLITE_TRANSIENT makes SQLite take its own copy: note is destroyed at the end of
            // each pass, while the binding stays on the statement.
            sqlite3_bind_text(st, 3, note.constData(), static_cast<int>(note.size()), SQLITE_TRANSIENT);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        bench::SqliteExec(h, "COMMIT");
        db->close();
        return db;
    }();
    return *s;
}

// Opened as the table printer opens its source: shared and read-only, the
// count asked first (as a second pass over the rows would find them all known).
double walkSnapshot(const QString &path, long long &rows)
{
    // The timer starts before the open, as in walkSqlite, so both figures include opening the file
    // and preparing the query.
    QElapsedTimer t;
    t.start();
    auto db = OpenDatabase(path, false, true, SampleDb::connect());
    auto rs = db->OpenRecordset("SELECT * FROM [CampioniSalite]", dbOpenSnapshot);
    benchmark::DoNotOptimize(rs->RecordCount());
    const int n = rs->FieldCount();
    double sum = 0;
    rows = 0;
    for (; !rs->EOF(); rs->MoveNext()) {
        for (int c = 0; c < n; ++c) {
            const QVariant v = rs->Fields(c).Value();
            // Texts add their length and numbers their value, while a Null converts to 0. Every
            // field is therefore really read and converted.
            sum += v.typeId() == QMetaType::QString ? v.toString().size() : v.toDouble();
        }
        ++rows;
    }
    benchmark::DoNotOptimize(sum);
    return t.nsecsElapsed() / 1e6;
}

double walkSqlite(const QString &path, long long &rows)
{
    QElapsedTimer t;
    t.start();
    sqlite3 *h = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(h, "SELECT * FROM CampioniSalite", -1, &st, nullptr);
    // The column count is known once the statement is prepared, before any row is stepped.
    const int n = sqlite3_column_count(st);
    double sum = 0;
    rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < n; ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER: sum += static_cast<double>(sqlite3_column_int64(st, c)); break;
            case SQLITE_FLOAT: sum += sqlite3_column_double(st, c); break;
            // The text is turned into a QString although only its length is used, so that this
            // side pays for the same conversion as the recordset. Nulls fall to the default case
            // and add nothing.
            case SQLITE_TEXT: sum += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c)),
                                                       sqlite3_column_bytes(st, c)).size(); break;
            default: break;
            }
        }
        ++rows;
    }
    // The statement must go before the connection: sqlite3_close refuses to close while one is
    // still open.
    sqlite3_finalize(st);
    sqlite3_close(h);
    benchmark::DoNotOptimize(sum);
    return t.nsecsElapsed() / 1e6;
}

void BM_SnapshotWalk100kVsSqlite(benchmark::State &state)
{
    const QString path = samplesDb().path();
    std::vector<double> dao, raw;
    long long daoRows = 0, rawRows = 0;
    for (auto _ : state) {
        // Alternating, so neither side has the file's pages warmer than the other.
        for (int run = 0; run < 3; ++run) {
            raw.push_back(walkSqlite(path, rawRows));
            dao.push_back(walkSnapshot(path, daoRows));
        }
    }
    // Each walk overwrites its count, so this checks the last run of each side, both against the
    // other and against the 100,000 rows written.
    if (daoRows != rawRows || daoRows != kSamples)
        state.SkipWithError("the two walks read different rows");
    // With three runs per side the median ignores a single slow one: 90, 95 and 200 give 95. The
    // ratio is taken between the medians, not run by run.
    state.counters["dao_ms"] = bench::Median(dao);
    state.counters["sqlite_ms"] = bench::Median(raw);
    state.counters["ratio"] = bench::Median(dao) / bench::Median(raw);
}
// One iteration is enough because the body repeats the walks itself. The time the library reports
// covers all six, so the counters are the figures to read.
BENCHMARK(BM_SnapshotWalk100kVsSqlite)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);   // the program folder, where the template is
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The longest ride a recording may hold (32,767 rows: about 9 hours at one
// sample a second) read and written with no filter into a database that
// already holds 5,000 climbs, against inserting the same rows through SQLite's
// C API directly. Both check the destination's integrity before they write
// into it, as the importer must.
#include "bench/BenchSupport.h"
#include "pulsefetch/HrmReader.h"
#include "pulsefetch/HrmWriter.h"

#include "platform/dao/maintenance.h"
#include "platform/dao/password.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sqlite3.h>
#include <vector>

using pulsefetch::HrmReader;
using pulsefetch::HrmWriter;

namespace {

// The Length written in the recording's header depends on this count: 32,766 seconds from first to
// last row is 09:06:06. Change both together.
constexpr int kRows = 32767;
constexpr int kClimbs = 5000;

// State shared by the file preparation, the two benchmarks and main. The seeded database is only a
// source for copies once it is filled; the work file is replaced before every iteration.
struct Env
{
    QTemporaryDir dir;
    QString hrm;
    QString seeded;
    QString work;
    // One entry per completed iteration, in milliseconds; main takes the medians from these lists.
    std::vector<double> oursMs;
    std::vector<double> directMs;
};

Env &env()
{
    // Built on the first call, which main makes after creating the application object, and kept
    // until the process ends, so the folder outlasts the benchmarks.
    static Env e;
    return e;
}

bool prepareFiles()
{
    Env &e = env();
    e.hrm = e.dir.filePath("nine-hours.hrm");
    e.seeded = e.dir.filePath("seeded.mdb");
    e.work = e.dir.filePath("work.mdb");
    {
        // The enclosing block closes the file, which flushes the text to disk before a reader
        // opens it.
        QFile f(e.hrm);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        QByteArray t = "[Params]\r\nVersion=106\r\nMode=110\r\nDate=20240615\r\nLength=09:06:06.0\r\n"
                       "Interval=1\r\n\r\n[Note]\r\nGranfondo\r\n\r\n[Summary-TH]\r\n1\t2\r\n3\t4\r\n0\t"
                       + QByteArray::number(kRows - 1) + "\r\n\r\n[HRData]\r\n";
        // The altitude rises from 300 to 1300 in 1,000 rows and falls back in the next 1,000: row
        // 1500 gives 300 + (1000 - 500) = 800.
        for (int i = 0; i < kRows; ++i) {
            // Moving all the time, the road rising and falling so every sample counts.
            const int alt = 300 + (i % 2000 < 1000 ? i % 1000 : 1000 - i % 1000);
            t += QByteArray::number(110 + i % 50) + '\t' + QByteArray::number(250 + i % 100) + '\t'
                 + QByteArray::number(alt) + "\r\n";
        }
        f.write(t);
    }
    // The template beside the executable brings the tables, so only rows have to be added here.
    const QString tmpl = QDir(QCoreApplication::applicationDirPath()).filePath("DataBike.dat");
    if (!QFile::copy(tmpl, e.seeded)) {
        std::fprintf(stderr, "template not found: %s\n", qPrintable(tmpl));
        return false;
    }
    // QFile::copy carries the permissions over, so a read-only template would give a copy that
    // cannot be written.
    QFile::setPermissions(e.seeded, QFile::ReadOwner | QFile::WriteOwner);
    sqlite3 *db = nullptr;
    if (sqlite3_open(e.seeded.toUtf8().constData(), &db) != SQLITE_OK)
        return false;
    // The 5,000 climbs and their 100,000 samples go in as one transaction, which spares a disk
    // commit for each row.
    bench::SqliteExec(db, "BEGIN");
    sqlite3_stmt *h = nullptr, *s = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO [Dati Salite] (IDPercorso, Lunghezza, Quotainiziale, Quotafinale) "
                           "VALUES (?, 10.5, 100, 900)", -1, &h, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO CampioniSalite (IDPercorso, DistParz, Altezza) VALUES (?, ?, ?)", -1,
                       &s, nullptr);
    // A climb's row goes in before its samples, which refer to it by name. The samples run from
    // distance 0 at altitude 100 to 9.5 at 860.
    for (int c = 0; c < kClimbs; ++c) {
        const QByteArray name = "Salita " + QByteArray::number(c);
        // SQLITE_TRANSIENT makes SQLite take its own copy, so the binding does not depend on the
        // life of this local name.
        sqlite3_bind_text(h, 1, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(h);
        // A stepped statement must be reset before it accepts new bindings; the prepared statement
        // itself is reused.
        sqlite3_reset(h);
        for (int k = 0; k < 20; ++k) {
            sqlite3_bind_text(s, 1, name.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(s, 2, k * 0.5);
            sqlite3_bind_int(s, 3, 100 + k * 40);
            sqlite3_step(s);
            sqlite3_reset(s);
        }
    }
    // sqlite3_close refuses to close a connection that still has unfinalized statements, so they
    // go first.
    sqlite3_finalize(h);
    sqlite3_finalize(s);
    const bool ok = bench::SqliteExec(db, "COMMIT");
    sqlite3_close(db);
    return ok;
}

void BM_PulsefetchReadAndWrite(benchmark::State &state)
{
    Env &e = env();
    for (auto _ : state) {
        state.PauseTiming();
        // The import adds the ride to the database, so every iteration needs a copy that does not
        // hold it yet.
        bench::FreshCopy(env().seeded, env().work);
        state.ResumeTiming();
        // A separate clock from the library's, because main needs the single times for its ratio.
        // It covers reading the recording, opening the database and importing.
        QElapsedTimer t;
        t.start();
        HrmReader reader;
        if (!reader.Load(e.hrm).ok()) {
            state.SkipWithError("the recording did not load");
            return;
        }
        HrmWriter writer;
        HrmWriter::Message msg;
        if (!writer.OpenVeloxDbFile(e.work, dao::DefaultDatabasePassword(), &msg)) {
            state.SkipWithError(qPrintable(msg.text));
            return;
        }
        // The tables are chosen before the name lookup and the import, which both run on this
        // writer.
        writer.SetTables(HrmWriter::Climb);
        HrmWriter::ImportInput in;
        in.TripName = reader.TripName;
        // The start altitude is passed as text, taken from the first sample; the recording's first
        // row holds 300.
        in.startAltitudeCaption = QString::number(reader.samples[0].Altitude);
        in.filterIndex = 0;
        // The name must be free first: a nonzero code stops the test there and Import is not
        // called.
        if (writer.FindDbCode(in.TripName) != 0 || writer.Import(reader, in) != HrmWriter::ImportResult::Committed) {
            state.SkipWithError("the import did not commit");
            return;
        }
        // Read before the reader and writer are destroyed, so this figure leaves out their
        // clean-up, which the library's own timing still counts.
        e.oursMs.push_back(t.nsecsElapsed() / 1e6);
    }
}
BENCHMARK(BM_PulsefetchReadAndWrite)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SqliteDirectInsert(benchmark::State &state)
{
    Env &e = env();
    // The rows the importer stores for this ride, worked out beforehand.
    HrmReader reader;
    // Loading happens once and outside the clock, so this side measures database work alone while
    // the other side also reads the file.
    reader.Load(e.hrm);
    for (auto _ : state) {
        state.PauseTiming();
        bench::FreshCopy(env().seeded, env().work);
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        sqlite3 *db = nullptr;
        sqlite3_open(e.work.toUtf8().constData(), &db);
        // The database's own rules hold for every writer: its samples refer to
        // their climb, and a commit reaches the disk.
        bench::SqliteExec(db, "PRAGMA foreign_keys = ON");
        bench::SqliteExec(db, "PRAGMA synchronous = FULL");
        // SQLite then keeps its file locks until the connection closes instead of releasing them
        // after each transaction.
        bench::SqliteExec(db, "PRAGMA locking_mode = EXCLUSIVE");
        // A damaged destination is refused before anything is written into it.
        if (!dao::DBEngine::maint::soundConnection(db)) {
            sqlite3_close(db);
            state.SkipWithError("the destination failed its integrity check");
            return;
        }
        bench::SqliteExec(db, "BEGIN");
        sqlite3_stmt *h = nullptr, *s = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO [Dati Salite] (IDPercorso, Lunghezza, Quotainiziale, Quotafinale) "
                               "VALUES (?, ?, ?, ?)", -1, &h, nullptr);
        // SQLITE_STATIC avoids a copy: the literal lives as long as the program.
        sqlite3_bind_text(h, 1, "Granfondo", -1, SQLITE_STATIC);
        sqlite3_bind_double(h, 2, reader.TripLength);
        sqlite3_bind_int(h, 3, reader.StartAltitude);
        sqlite3_bind_int(h, 4, reader.EndAltitude);
        sqlite3_step(h);
        sqlite3_finalize(h);
        sqlite3_prepare_v2(db, "INSERT INTO CampioniSalite (IDPercorso, DistParz, Altezza) VALUES (?, ?, ?)", -1,
                           &s, nullptr);
        float cum = 0;
        for (qint32 i = 0; i < reader.HrmSampleCount; ++i) {
            // A row stores the distance covered so far, its own sample included. The sum is
            // rounded back to float at each step.
            cum = static_cast<float>(cum + pulsefetch::SampleDistance(reader.samples[i].Speed, 1));
            sqlite3_bind_text(s, 1, "Granfondo", -1, SQLITE_STATIC);
            sqlite3_bind_double(s, 2, cum);
            sqlite3_bind_int(s, 3, reader.samples[i].Altitude);
            sqlite3_step(s);
            sqlite3_reset(s);
        }
        sqlite3_finalize(s);
        bench::SqliteExec(db, "COMMIT");
        // Opening and closing the connection are both inside the measured time.
        sqlite3_close(db);
        e.directMs.push_back(t.nsecsElapsed() / 1e6);
    }
}
BENCHMARK(BM_SqliteDirectInsert)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Needs the application object above, since the template is looked up through
    // applicationDirPath().
    if (!prepareFiles()) {
        std::fprintf(stderr, "could not prepare the benchmark files\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double ours = bench::Median(env().oursMs);
    const double direct = bench::Median(env().directMs);
    // Both medians must be positive, which also keeps the ratio from dividing by zero.
    if (ours > 0 && direct > 0)
        std::printf("Pulsefetch read+write: %.1f ms   SQLite C API insert: %.1f ms   ratio: %.2fx "
                    "(limits: 500 ms, 3x; both checking the destination first, with the database's foreign keys)\n",
                    ours, direct, ours / direct);
    return 0;
}

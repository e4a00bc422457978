// Compaction of a database of about 100 MB against SQLite doing the same work
// on the same file, both in this process: the compaction (open with the lock
// and the password check, the integrity check of the source, the copy beside
// the file made durable and checked in its turn, and the swap that keeps the
// old file as the backup) within 1.5x of the integrity check of the source,
// VACUUM INTO, a sync of the copy and the integrity check of the copy through
// SQLite's own API. The sqlite3 shell running the same checks around its
// VACUUM INTO as a whole process (without the sync) is shown beside them.
#include "main/tools/Maintenance.h"
#include "platform/dao/dao.h"
#include "platform/dao/maintenance.h"
#include "platform/dao/native.h"
#include "platform/dao/swap.h"
#include "support/SampleDb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

using testenv::SampleDb;

namespace {

constexpr int kRuns = 3;

// About 100 MB: the sample rows carry notes of 120 characters.
void grow(const QString &path)
{
    auto db = dao::OpenDatabase(path, true, false, SampleDb::connect());
    dao::native::ExecuteScript(*db, QStringLiteral(
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 600000) "
        "INSERT INTO CampioniSalite (IDPercorso, DistParz, Altezza, Note) "
        "SELECT 'Salita Test', 100 + x * 0.001, x % 3000, hex(randomblob(60)) FROM c"));
    db->Close();
}

double compactionMs(const QString &path)
{
    const QString out = dao::TempPathBeside(path);
    QElapsedTimer t;
    t.start();
    auto source = dao::DBEngine::CompactDatabaseHeld(path, out, SampleDb::connect());
    tools::SwapInNew(*source, out);
    source->Close();
    const double ms = t.nsecsElapsed() / 1e6;
    QFile::remove(tools::BackupPath(path));
    return ms;
}

double vacuumIntoMs(const QString &path)
{
    const QString out = path + QStringLiteral(".vacuum");
    const QByteArray outName = QFile::encodeName(out);
    QElapsedTimer t;
    t.start();
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    bool ok = dao::DBEngine::maint::soundConnection(db);
    const QByteArray sql = "VACUUM INTO '" + outName + "'";
    ok = ok && sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close_v2(db);
    if (ok) {
        const int fd = ::open(outName.constData(), O_RDONLY | O_CLOEXEC);
        ok = fd >= 0 && ::fsync(fd) == 0;
        if (fd >= 0)
            ::close(fd);
    }
    if (ok) {
        sqlite3 *copy = nullptr;
        sqlite3_open_v2(outName.constData(), &copy, SQLITE_OPEN_READONLY, nullptr);
        ok = dao::DBEngine::maint::soundConnection(copy);
        sqlite3_close_v2(copy);
    }
    const double ms = t.nsecsElapsed() / 1e6;
    QFile::remove(out);
    return ok ? ms : -1;
}

double shellMs(const QString &path)
{
    const QString out = path + QStringLiteral(".shell");
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start(QStringLiteral("sqlite3"),
            {path, QStringLiteral("PRAGMA integrity_check(1)"), QStringLiteral("VACUUM INTO '%1'").arg(out),
             QStringLiteral(".open --readonly '%1'").arg(out), QStringLiteral("PRAGMA integrity_check(1)")});
    const bool finished = p.waitForFinished(120000) && p.exitCode() == 0;
    const double ms = t.nsecsElapsed() / 1e6;
    const bool ok = finished && p.readAllStandardOutput() == "ok\nok\n";
    QFile::remove(out);
    return ok ? ms : -1;
}

void BM_Compact100MbVsVacuumInto(benchmark::State &state)
{
    SampleDb s;
    s.close();
    grow(s.path());
    const double mb = QFileInfo(s.path()).size() / 1e6;
    double ours = 1e18, sqlite = 1e18, shell = 1e18;
    for (auto _ : state) {
        // Alternated, best of each: the page cache treats both alike.
        for (int i = 0; i < kRuns; ++i) {
            sqlite = std::min(sqlite, vacuumIntoMs(s.path()));
            ours = std::min(ours, compactionMs(s.path()));
            shell = std::min(shell, shellMs(s.path()));
        }
    }
    state.counters["file_MB"] = mb;
    state.counters["compaction_ms"] = ours;
    state.counters["checks_vacuum_into_ms"] = sqlite;
    state.counters["checks_sqlite3_shell_ms"] = shell;
    state.counters["ratio"] = ours / sqlite;
    if (sqlite <= 0)
        state.SkipWithError("the reference did not complete its checks and copy");
    else if (ours > 1.5 * sqlite)
        state.SkipWithError("compaction slower than 1.5x the same checks around VACUUM INTO");
}
BENCHMARK(BM_Compact100MbVsVacuumInto)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);   // the program folder, where the template is
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

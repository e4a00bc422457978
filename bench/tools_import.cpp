// Importing 5,000 climbs with 200 samples each (1,000,000 samples) from one
// database file into an empty one through the import wizard's job, against the
// same copy made by SQLite's C API in one INSERT INTO ... SELECT per table
// across an ATTACHed file, on fresh copies of the same two files.
#include "bench/BenchSupport.h"
#include "main/shell/bikeroutine.h"
#include "main/tools/frmImport.h"
#include "platform/forms/Forms.h"
#include "platform/forms/ScriptedDialogs.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <vector>

namespace {

// The wizard benchmark compares its final count with kClimbs, so the origin file must hold exactly
// this many climbs.
constexpr int kClimbs = 5000;
constexpr int kSamples = 200;

// Paths and timings shared by the preparation, the three benchmarks and main. The benchmarks read
// origin, copy empty, and write only to work.
struct Env
{
    QTemporaryDir dir;
    QString origin, empty, work;
    std::vector<double> oursMs, directMs, rowMs;
};

Env &env()
{
    // Created on the first call and kept until the process ends, so the temporary folder outlasts
    // all the benchmarks.
    static Env e;
    return e;
}

// Puts a writable copy of the template at the given path. The old file is removed first because
// QFile::copy does not overwrite, and the permissions are set because the copy inherits those of
// the template.
bool copyTemplate(const QString &to)
{
    const QString tmpl = QDir(QCoreApplication::applicationDirPath()).filePath("DataBike.dat");
    QFile::remove(to);
    if (!QFile::copy(tmpl, to))
        return false;
    return QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
}

// Makes both databases from the same template, so their tables have the same columns in the same
// order, and then fills only the origin. A false result stops the program before any benchmark
// runs.
bool prepareFiles()
{
    Env &e = env();
    e.origin = e.dir.filePath("origine.mdb");
    e.empty = e.dir.filePath("vuoto.mdb");
    e.work = e.dir.filePath("destinazione.mdb");
    if (!copyTemplate(e.origin) || !copyTemplate(e.empty))
        return false;
    sqlite3 *db = nullptr;
    if (sqlite3_open(e.origin.toUtf8().constData(), &db) != SQLITE_OK)
        return false;
    // One transaction for the million samples and their climbs; committing row by row would make
    // the preparation far slower.
    bench::SqliteExec(db, "BEGIN");
    sqlite3_stmt *h = nullptr, *s = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO \"Dati Salite\" (IDPercorso, Lunghezza, Quotainiziale, Quotafinale, Regione) "
                           "VALUES (?, 10.5, 100, 900, 'Lombardia')", -1, &h, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO CampioniSalite (IDPercorso, DistParz, Altezza, Note) VALUES (?, ?, ?, ?)", -1,
                       &s, nullptr);
    for (int c = 0; c < kClimbs; ++c) {
        const QByteArray name = "Salita " + QByteArray::number(c);
        sqlite3_bind_text(h, 1, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(h);
        sqlite3_reset(h);
        // Sample k lies at k * 0.05 with altitude 100 + 4k, so a climb runs from 0 at 100 to 9.95
        // at 896.
        for (int k = 0; k < kSamples; ++k) {
            sqlite3_bind_text(s, 1, name.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(s, 2, k * 0.05);
            sqlite3_bind_int(s, 3, 100 + k * 4);
            // Samples 0, 50, 100 and 150 carry a note. The others need an explicit null, because a
            // reset keeps the old bindings and the last note would otherwise be repeated.
            if (k % 50 == 0)
                sqlite3_bind_text(s, 4, "Tornante", -1, SQLITE_STATIC);
            else
                sqlite3_bind_null(s, 4);
            sqlite3_step(s);
            sqlite3_reset(s);
        }
    }
    // Statements are finalized before the close, which SQLite refuses while any are left.
    sqlite3_finalize(h);
    sqlite3_finalize(s);
    const bool ok = bench::SqliteExec(db, "COMMIT");
    sqlite3_close(db);
    return ok;
}

void BM_ImportWizardJob(benchmark::State &state)
{
    Env &e = env();
    // Lives across all iterations and answers the wizard's message boxes from a script, so that no
    // user is needed.
    forms::ScriptedDialogs dialogs;
    for (auto _ : state) {
        state.PauseTiming();
        // The copy and the first wizard steps are preparation and stay outside both clocks.
        bench::FreshCopy(env().empty, env().work);
        auto *w = forms::Forms::get<frmImport>();
        // The wizard is walked in its own order: the origin and its forward button, then the
        // destination and its forward button, and only then the import.
        w->txtOrigin->setText(e.origin);
        w->cmdStep0Fwd->click();
        w->txtDest->setText(e.work);
        w->cmdStep1Fwd->click();
        // The answer to the closing message is registered before the import starts, since that box
        // appears while the click below is still running.
        dialogs.msgBox(forms::vbOK, "Operazione terminata con successo.");
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        // click() calls the button's directly connected handlers before it returns, so the time
        // read next covers the job they run.
        w->cmdStep2Import->click();
        const double ms = t.nsecsElapsed() / 1e6;
        state.PauseTiming();
        // The job is accepted only if the label reports 5000 climbs. Otherwise the error quotes
        // the label and the prompts shown, which tell where the wizard stopped.
        if (w->Label2->text() != QStringLiteral("Salite importate: %1").arg(kClimbs)) {
            state.SkipWithError(qPrintable("the import did not finish: " + w->Label2->text() + " "
                                           + dialogs.prompts().join(" / ")));
            return;
        }
        e.oursMs.push_back(ms);
        // The window is unloaded and pending events are handled while the clock is stopped, so the
        // next iteration starts with a new wizard.
        forms::Forms::unload<frmImport>();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImportWizardJob)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SqliteAttachInsertSelect(benchmark::State &state)
{
    Env &e = env();
    for (auto _ : state) {
        state.PauseTiming();
        bench::FreshCopy(env().empty, env().work);
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        sqlite3 *db = nullptr;
        sqlite3_open(e.work.toUtf8().constData(), &db);
        // The rules the program's own connection keeps: samples refer to their
        // climb, a commit reaches the disk, the files are held exclusively.
        bench::SqliteExec(db, "PRAGMA foreign_keys = ON");
        bench::SqliteExec(db, "PRAGMA synchronous = FULL");
        // Given without a database name, the mode also applies to files attached later, so it
        // covers the origin too.
        bench::SqliteExec(db, "PRAGMA locking_mode = EXCLUSIVE");
        // Attaching the origin as o lets a single statement read from one file and write into the
        // other.
        const QByteArray attach = "ATTACH DATABASE '" + e.origin.toUtf8() + "' AS o";
        bench::SqliteExec(db, attach.constData());
        bench::SqliteExec(db, "BEGIN");
        // Climbs go first because the samples refer to them. SELECT * matches columns by position,
        // which works as both files come from one template; the NOT IN test would pass over climbs
        // the destination already has.
        bench::SqliteExec(db, "INSERT INTO main.\"Dati Salite\" SELECT * FROM o.\"Dati Salite\" "
                 "WHERE IDPercorso NOT IN (SELECT IDPercorso FROM main.\"Dati Salite\")");
        bench::SqliteExec(db, "INSERT INTO main.CampioniSalite (IDPercorso, DistParz, Altezza, Note) "
                 "SELECT IDPercorso, DistParz, Altezza, Note FROM o.CampioniSalite");
        bench::SqliteExec(db, "COMMIT");
        // Closing is timed as well, and it also detaches the origin.
        sqlite3_close(db);
        e.directMs.push_back(t.nsecsElapsed() / 1e6);
    }
}
BENCHMARK(BM_SqliteAttachInsertSelect)->Unit(benchmark::kMillisecond)->Iterations(3);

// The floor of any row-by-row copy: the same walk as the job (each climb, then
// its samples one at a time) through SQLite's C API on two connections, with
// no conversions, no cancel test and no event loop.
void BM_SqliteRowByRow(benchmark::State &state)
{
    Env &e = env();
    for (auto _ : state) {
        state.PauseTiming();
        bench::FreshCopy(env().empty, env().work);
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        sqlite3 *from = nullptr, *to = nullptr;
        // The origin is opened read-only, so this walk cannot alter the file that the other
        // benchmarks copy from.
        sqlite3_open_v2(e.origin.toUtf8().constData(), &from, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_open(e.work.toUtf8().constData(), &to);
        // The settings come before BEGIN because SQLite ignores a change of foreign_keys while a
        // transaction is open.
        bench::SqliteExec(to, "PRAGMA foreign_keys = ON");
        bench::SqliteExec(to, "PRAGMA synchronous = FULL");
        bench::SqliteExec(to, "PRAGMA locking_mode = EXCLUSIVE");
        bench::SqliteExec(to, "BEGIN");
        sqlite3_stmt *heads = nullptr, *samples = nullptr, *insHead = nullptr, *insSample = nullptr;
        sqlite3_prepare_v2(from, "SELECT IDPercorso, Lunghezza, Quotainiziale, Quotafinale, Regione, \"Località\", "
                                 "Provincia, \"E-mail\", Url, Telefono, Fax, Descrizione FROM \"Dati Salite\"",
                           -1, &heads, nullptr);
        // Run once per climb with its name as the parameter, so 5,000 climbs mean 5,000 separate
        // queries.
        sqlite3_prepare_v2(from, "SELECT IDPercorso, DistParz, Altezza, Note FROM CampioniSalite WHERE IDPercorso = ?",
                           -1, &samples, nullptr);
        sqlite3_prepare_v2(to, "INSERT INTO \"Dati Salite\" (IDPercorso, Lunghezza, Quotainiziale, Quotafinale, "
                               "Regione, \"Località\", Provincia, \"E-mail\", Url, Telefono, Fax, Descrizione) "
                               "VALUES (?,?,?,?,?,?,?,?,?,?,?,?)",
                           -1, &insHead, nullptr);
        sqlite3_prepare_v2(to, "INSERT INTO CampioniSalite (IDPercorso, DistParz, Altezza, Note) VALUES (?,?,?,?)", -1,
                           &insSample, nullptr);
        while (sqlite3_step(heads) == SQLITE_ROW) {
            // Columns count from 0 and parameters from 1, hence the c + 1. The SELECT and INSERT
            // lists must keep the same order; the values keep their type, and nulls stay null.
            for (int c = 0; c < 12; ++c)
                sqlite3_bind_value(insHead, c + 1, sqlite3_column_value(heads, c));
            sqlite3_step(insHead);
            sqlite3_reset(insHead);
            // Column 0 is the climb's name. It is taken while heads still stands on this row,
            // before the next step moves on.
            sqlite3_bind_value(samples, 1, sqlite3_column_value(heads, 0));
            while (sqlite3_step(samples) == SQLITE_ROW) {
                for (int c = 0; c < 4; ++c)
                    sqlite3_bind_value(insSample, c + 1, sqlite3_column_value(samples, c));
                sqlite3_step(insSample);
                sqlite3_reset(insSample);
            }
            // Without the reset, SQLite would refuse to bind the next climb's name to this
            // statement.
            sqlite3_reset(samples);
        }
        for (sqlite3_stmt *st : {heads, samples, insHead, insSample})
            sqlite3_finalize(st);
        bench::SqliteExec(to, "COMMIT");
        sqlite3_close(to);
        sqlite3_close(from);
        e.rowMs.push_back(t.nsecsElapsed() / 1e6);
    }
}
BENCHMARK(BM_SqliteRowByRow)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    // Must come before the QApplication, which chooses its platform plugin as it is constructed.
    bench::OffscreenUnlessToldOtherwise();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // The settings file is placed in a temporary folder before a window is made, so the run stays
    // apart from the user's own settings. The folder lasts until main returns.
    QTemporaryDir settings;
    bikeroutine::IniFile = QDir(settings.path()).filePath("veloxia.ini");
    if (!prepareFiles()) {
        std::fprintf(stderr, "could not prepare the benchmark files\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double ours = bench::Median(env().oursMs);
    const double direct = bench::Median(env().directMs);
    const double rows = bench::Median(env().rowMs);
    // The row-by-row time is not required here: without a positive value its ratio is printed as
    // 0.0 instead of dividing by zero.
    if (ours > 0 && direct > 0)
        std::printf("Import of %d climbs x %d samples: wizard job %.0f ms   SQLite C API ATTACH + INSERT ... SELECT "
                    "%.0f ms (ratio %.1fx)   SQLite C API row by row %.0f ms (ratio %.1fx)   "
                    "(limit: 3000 ms for the wizard job)\n",
                    kClimbs, kSamples, ours, direct, ours / direct, rows, rows > 0 ? ours / rows : 0.0);
    return 0;
}

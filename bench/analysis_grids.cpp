// The performance grids on a large database: 200 athletes, 500 climbs, 100
// routes, 20,000 climb times and 50,000 trainings (about 100 climbs and 250
// trainings per athlete). A navigator move runs the athlete's grid query,
// shows the grid and computes the status-bar statistics; a sort re-runs the
// grid query with its ORDER BY. The budget is 30 ms for each.
//
// Each figure has a twin ending in "_sqlite3capi": the same statements (as
// our layer hands them to SQLite, with the same functions registered) run on
// the same file through the sqlite3 C API directly, every row stepped and
// every column read, with no windows.
#include "bench/AnalysisDb.h"
#include "bench/BenchSupport.h"
#include <cstdio>
#undef EOF
#include "main/analysis/frmAngolo.h"
#include "main/analysis/frmPrestAll.h"
#include "main/shell/DbFile.h"
#include "main/shell/MDIfrmBike.h"
#include "main/shell/bikeroutine.h"
#include "platform/dao/dialect.h"
#include "platform/forms/BoundGrid.h"
#include "platform/forms/DataControl.h"
#include "platform/forms/Forms.h"
#include "platform/vb/vb.h"
#include "support/AnalysisSampleDb.h"
#include "support/SampleDb.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

QTemporaryDir *scratch = nullptr;
QString dbPath;
MDIfrmBike *mainWindow = nullptr;
const QString kSortAthlete = testenv::AnalysisSampleDb::athlete(42);

void prepare()
{
    if (scratch)
        return;
    scratch = new QTemporaryDir;
    dbPath = bench::AnalysisProgramFolder(scratch->path(), {200, 500, 100, 20000, 50000}, mainWindow);
}

template <class F>
F *openGrid()
{
    prepare();
    bikeroutine::DbBike = dao::OpenDatabase(dbPath, true, false, testenv::SampleDb::connect());
    F *f = forms::Forms::get<F>();
    forms::Show(f);
    QApplication::processEvents();
    return f;
}

void closeGrid(QWidget *f)
{
    forms::Forms::unload(f);
    QApplication::processEvents();
    bikeroutine::DbBike->Close();
    bikeroutine::DbBike.reset();
}

template <class F>
void moveAthlete(benchmark::State &state)
{
    F *f = openGrid<F>();
    for (auto _ : state) {
        f->dataAtleta->MoveNext();
        if (f->dataAtleta->Recordset()->EOF())
            f->dataAtleta->MoveFirst();
        QApplication::processEvents();   // the grid paints its rows
    }
    if (f->Grid->model()->rowCount() == 0)
        state.SkipWithError("the grid shows no rows");
    closeGrid(f);
}

template <class F>
void sortGrid(benchmark::State &state, int column)
{
    F *f = openGrid<F>();
    while (f->txtfields(0)->text() != kSortAthlete)
        f->dataAtleta->MoveNext();
    bool desc = false;
    for (auto _ : state) {
        f->ShiftMask = desc ? 1 : 0;
        f->Grid_HeadClick(column);
        QApplication::processEvents();
        desc = !desc;
    }
    if (!f->data2->RecordSource().contains(QLatin1String("ORDER BY")))
        state.SkipWithError("the grid was not sorted");
    closeGrid(f);
}

// ---- The same statements through the sqlite3 C API ----------------------------------------

struct Raw
{
    // path: the file to read; a byte copy of the sample file while the
    // program holds that one exclusively (then the copy is held the same way).
    explicit Raw(const QString &path = QString())
    {
        prepare();
        const QString file = path.isEmpty() ? dbPath : path;
        sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        dao::dialect::RegisterFunctions(db);
        if (!path.isEmpty())
            bench::SqliteExec(db, "PRAGMA locking_mode = EXCLUSIVE");
    }
    ~Raw() { sqlite3_close(db); }

    // Runs a statement of the program's SQL to its end, reading every column.
    int run(const QString &jet)
    {
        const QByteArray sql = dao::dialect::Translate(jet).toUtf8();
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
            return -1;
        int rows = 0;
        const int n = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < n; ++c)
                benchmark::DoNotOptimize(sqlite3_column_text(st, c));
            ++rows;
        }
        sqlite3_finalize(st);
        return rows;
    }
    sqlite3 *db = nullptr;
};

QString athleteSQL(const QString &view, const QString &code)
{
    return QStringLiteral("SELECT * FROM [%1] WHERE [IDPersonale] = \"%2\"").arg(view, code);
}

void rawMove(benchmark::State &state, const QString &view, const QString &statSelect)
{
    Raw raw;
    int a = 0;
    int rows = 0;
    for (auto _ : state) {
        const QString sql = athleteSQL(view, testenv::AnalysisSampleDb::athlete(a % 200 + 1));
        rows += raw.run(sql);
        raw.run(statSelect + sql.mid(9));
        ++a;
    }
    if (rows <= 0)
        state.SkipWithError("no rows");
}

void rawSort(benchmark::State &state, const QString &view, const QString &field)
{
    Raw raw;
    bool desc = false;
    for (auto _ : state) {
        raw.run(athleteSQL(view, kSortAthlete) + QStringLiteral(" ORDER BY [%1] %2").arg(field, desc ? "DESC" : "ASC"));
        desc = !desc;
    }
}

const QString kClimbStats = QString::fromUtf8(
    "SELECT count(*) AS [NumeroSal], sum([Lunghezzau]) AS [Kmtot], "
    "avg((3600*hour([Tempo]))+(60*minute([Tempo]))+second([Tempo])) AS [Secondi], "
    "avg([VAMA]) AS [MedVam], avg(cdbl([Velocità])) AS [kmh] ");
const QString kTrainingStats = QString::fromUtf8(
    "SELECT count(*) AS [NumeroAll], sum([Dist2]) AS [Kmtot], "
    "avg((3600*hour([Tempo]))+(60*minute([Tempo]))+second([Tempo])) AS [Secondi], "
    "avg(cdbl([Velocità media])) AS [kmh] ");

void BM_ClimbGridMove(benchmark::State &state) { moveAthlete<frmAngolo>(state); }
void BM_ClimbGridMove_sqlite3capi(benchmark::State &state)
{
    rawMove(state, QStringLiteral("Riepilogo Salite"), kClimbStats);
}
void BM_TrainingGridMove(benchmark::State &state) { moveAthlete<frmPrestAll>(state); }
void BM_TrainingGridMove_sqlite3capi(benchmark::State &state)
{
    rawMove(state, QStringLiteral("Riepilogo Tempi Allenamento"), kTrainingStats);
}
void BM_ClimbGridSortTempo(benchmark::State &state) { sortGrid<frmAngolo>(state, 7); }
void BM_ClimbGridSortTempo_sqlite3capi(benchmark::State &state)
{
    rawSort(state, QStringLiteral("Riepilogo Salite"), QStringLiteral("Tempo"));
}
void BM_TrainingGridSortTempo(benchmark::State &state) { sortGrid<frmPrestAll>(state, 3); }
void BM_TrainingGridSortTempo_sqlite3capi(benchmark::State &state)
{
    rawSort(state, QStringLiteral("Riepilogo Tempi Allenamento"), QStringLiteral("Tempo"));
}

// ---- Side by side ----------------------------------------------------------------------------
//
// One move and one sort of ours against the raw C API in alternating rounds,
// on the same athlete's rows. Ours: the navigator's move (its athlete row, the
// grid query read to its last row, every column of every row, for the row
// count and the scroll range; the statistics query; the status bar; the rows
// the grid paints) or the header click (the sorted query read to its last row,
// the grid painted). The reference runs each of those statements on its own
// connection, stepped to its end with every column of every row read as text,
// and paints nothing. It compiles every statement each time, as the sqlite3
// shell does; ours keeps its compiled statements between moves and sorts.

// The program holds its file exclusively, so the reference reads a byte copy
// of it, in the same locking mode.
QString rawCopy()
{
    prepare();
    const QString copy = QDir(scratch->path()).filePath(QStringLiteral("Veloxdb1-raw.mdb"));
    if (!QFile::exists(copy))
        QFile::copy(dbPath, copy);
    return copy;
}

void expectRows(int rows, const char *name)
{
    if (rows <= 0)
        std::fprintf(stderr, "%s: the reference read no rows\n", name);
}

template <class F>
void compareMove(const char *name, const QString &view, const QString &statSelect)
{
    Raw raw(rawCopy());
    F *f = openGrid<F>();
    bench::Compare(
        name, 60,
        [&] {
            f->dataAtleta->MoveNext();
            if (f->dataAtleta->Recordset()->EOF())
                f->dataAtleta->MoveFirst();
            QApplication::processEvents();
        },
        [&] {
            const QString code = f->txtfields(0)->text();
            raw.run(QStringLiteral("SELECT * FROM [Dati Personali] WHERE [IDPersonale] = ") + bikeroutine::TextLiteral(code));
            const QString sql = athleteSQL(view, code);
            expectRows(raw.run(sql), name);
            raw.run(statSelect + sql.mid(9));
        });
    closeGrid(f);
}

template <class F>
void compareSort(const char *name, const QString &view, int column, const QString &field)
{
    Raw raw(rawCopy());
    F *f = openGrid<F>();
    while (f->txtfields(0)->text() != kSortAthlete)
        f->dataAtleta->MoveNext();
    bool desc = false, rawDesc = false;
    bench::Compare(
        name, 60,
        [&] {
            f->ShiftMask = desc ? 1 : 0;
            f->Grid_HeadClick(column);
            QApplication::processEvents();
            desc = !desc;
        },
        [&] {
            expectRows(raw.run(athleteSQL(view, kSortAthlete)
                               + QStringLiteral(" ORDER BY [%1] %2").arg(field, rawDesc ? "DESC" : "ASC")),
                       name);
            rawDesc = !rawDesc;
        });
    closeGrid(f);
}

void BM_Compare(benchmark::State &state)
{
    for (auto _ : state) {
        compareMove<frmAngolo>("grid_move_climbs", QStringLiteral("Riepilogo Salite"), kClimbStats);
        compareMove<frmPrestAll>("grid_move_trainings", QStringLiteral("Riepilogo Tempi Allenamento"), kTrainingStats);
        compareSort<frmAngolo>("sort_climbs", QStringLiteral("Riepilogo Salite"), 7, QStringLiteral("Tempo"));
        compareSort<frmPrestAll>("sort_trainings", QStringLiteral("Riepilogo Tempi Allenamento"), 3, QStringLiteral("Tempo"));
    }
}

} // namespace

BENCHMARK(BM_ClimbGridMove)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClimbGridMove_sqlite3capi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrainingGridMove)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrainingGridMove_sqlite3capi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClimbGridSortTempo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClimbGridSortTempo_sqlite3capi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrainingGridSortTempo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrainingGridSortTempo_sqlite3capi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compare)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return bench::RunWidgetBenchmarks(argc, argv, [] {
        if (mainWindow) {
            mainWindow->MDIForm_Unload();
            delete mainWindow;
        }
        delete scratch;
    });
}

// Analyses timings: the performance chart of 2,000 efforts drawn once into
// its retained image (target: under 16 ms, one display frame, also for one step
// of its zoom and of its pan), and the best-climber ranking of a
// climb with 5,000 times (target: under 30 ms) opened and read to the end
// through the data layer, beside the same query, as the layer translates it,
// run on the same file by the SQLite C API directly.
#include "bench/BenchSupport.h"
#include "main/analysis/frmGrafico.h"
#include "main/analysis/frmHitGrimpeur.h"
#include "main/shell/bikeroutine_state.h"
#include "platform/dao/dialect.h"
#include "platform/forms/Forms.h"
#include "platform/vb/vb.h"
#include "support/ChartSampleDb.h"
#include "support/SampleDb.h"

#include <QApplication>
#include <QScrollBar>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <cmath>
#include <memory>

using namespace bikeroutine;

namespace {

void manyEfforts(int count)
{
    GraphTitle = QStringLiteral("Prestazioni in Salita di Verdi Anna");
    GraphKind = QStringLiteral("SALITE");
    GraphCount = count;
    GraphData.assign(size_t(count), GraphPoint{});
    for (int i = 0; i < count; ++i) {
        GraphPoint &p = GraphData[size_t(i)];
        p.ID = QStringLiteral("Salita %1").arg(i);
        p.Velocita = float(15 + 10 * std::sin(i / 40.0) + 3 * std::sin(i / 3.0));
        p.Potenza = float(250 + 80 * std::sin(i / 25.0));
        p.Vam = int16_t(900 + 400 * std::sin(i / 60.0));
    }
}

// Arguments: the surface's width and height in pixels (the window's first
// size gives a viewport of about 742 x 210; 1600 x 800 is a maximised window).
void BM_ChartOf2000Efforts(benchmark::State &state)
{
    static QTemporaryDir dir;
    IniFile = dir.filePath(QStringLiteral("veloxia.ini"));
    manyEfforts(2000);
    frmGrafico *f = forms::Forms::get<frmGrafico>();
    f->Picture1->SetSize(int(state.range(0)), int(state.range(1)));
    for (auto _ : state)
        f->Picture1_Resize();
    state.counters["px"] = double(f->Picture1->PixelWidth()) * f->Picture1->PixelHeight();
    forms::Forms::unload<frmGrafico>();
}
BENCHMARK(BM_ChartOf2000Efforts)->Args({742, 210})->Args({1600, 800})->Unit(benchmark::kMillisecond);

// One database of 5,000 times on the climb "Grande" by 100 athletes.
testenv::SampleDb &rankingDb()
{
    static std::unique_ptr<testenv::SampleDb> db = [] {
        auto d = std::make_unique<testenv::SampleDb>(testenv::SampleDb::Empty);
        chartsample::FillMany(d->db(), 5000, 100);
        return d;
    }();
    return *db;
}

void BM_RankingOf5000Times(benchmark::State &state)
{
    dao::Database &db = rankingDb().db();
    const QString sql = frmHitGrimpeur::RankingSQL(QStringLiteral("Grande"));
    int rows = 0;
    for (auto _ : state) {
        auto rs = db.OpenRecordset(sql, dao::dbOpenSnapshot);
        rows = 0;
        while (!rs->EOF()) {
            benchmark::DoNotOptimize(rs->Fields(QStringLiteral("Tempo")).Value());
            ++rows;
            rs->MoveNext();
        }
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_RankingOf5000Times)->Unit(benchmark::kMillisecond);

void BM_RankingOf5000Times_SqliteCApi(benchmark::State &state)
{
    testenv::SampleDb &s = rankingDb();
    s.close();   // the data layer holds the file exclusively
    sqlite3 *h = nullptr;
    if (sqlite3_open_v2(s.path().toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        state.SkipWithError("cannot open the database");
        return;
    }
    const QByteArray sql =
        dao::dialect::Translate(frmHitGrimpeur::RankingSQL(QStringLiteral("Grande"))).toUtf8();
    int rows = 0;
    for (auto _ : state) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(h));
            break;
        }
        rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_double(st, 3));
            ++rows;
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(h);
    state.counters["rows"] = rows;
}
BENCHMARK(BM_RankingOf5000Times_SqliteCApi)->Unit(benchmark::kMillisecond);

// The chart beside a display frame of 16 ms: one whole drawing as the window
// makes it on a resize, at the window's first size and maximised, and one step
// of the zoom bar (the surface grows or shrinks and is drawn again) and of the
// pan bar (the surface moves under the viewport and the screen is repainted).
void compareChartWithFrame()
{
    constexpr double frameMs = 16.0;
    static QTemporaryDir dir;
    IniFile = dir.filePath(QStringLiteral("veloxia.ini"));
    manyEfforts(2000);
    frmGrafico *f = forms::Forms::get<frmGrafico>();
    f->show();
    for (const auto &[w, h, name] : {std::tuple{742, 210, "chart_742x210"}, std::tuple{1600, 800, "chart_1600x800"}}) {
        f->Picture1->SetSize(w, h);
        bench::CompareWithFixed(name, 30, [f] { f->Picture1_Resize(); }, frameMs);
    }

    // Zoom: x1 up to x10 and back down again, one level per round, on the
    // viewport of the window's first size.
    f->Picture2->SetSize(742, 210);
    QApplication::processEvents();
    int level = 1, dir1 = 1;
    bench::CompareWithFixed("chart_zoom", 36, [&] {
        if (level + dir1 > f->HScroll2->maximum() || level + dir1 < f->HScroll2->minimum())
            dir1 = -dir1;
        level += dir1;
        f->HScroll2->setValue(level);
        QApplication::processEvents();
    }, frameMs);

    // Pan: across the chart zoomed x5 and back, one step of the bar per round.
    f->HScroll2->setValue(5);
    QApplication::processEvents();
    int at = 0, dir2 = 1;
    const int step = f->HScroll1->pageStep();
    bench::CompareWithFixed("chart_pan", 40, [&] {
        if (at + dir2 * step > f->HScroll1->maximum() || at + dir2 * step < f->HScroll1->minimum())
            dir2 = -dir2;
        at += dir2 * step;
        f->HScroll1->setValue(at);
        QApplication::processEvents();
    }, frameMs);
    forms::Forms::unload<frmGrafico>();
}

} // namespace

int main(int argc, char **argv)
{
    // The comparisons run once the benchmarks are done, while the application lives.
    return bench::RunWidgetBenchmarks(argc, argv, compareChartWithFrame);
}

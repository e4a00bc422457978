// Moving record to record on the climb and route cards of a large database
// (5,000 climbs and 5,000 routes with 200 samples each), with the samples panel
// open: each move runs the reposition, the indicators, the simulator and the
// samples reload. The budget is 15 ms per move.
#include "bench/BenchSupport.h"
#include <cstdio>
#undef EOF
#include "main/cards/frmDatiPerc.h"
#include "main/cards/frmDatiSal.h"
#include "main/shell/DbFile.h"
#include "main/shell/bikeroutine.h"
#include "platform/forms/Forms.h"
#include "platform/vb/vb.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kRecords = 5000;
constexpr int kSamples = 200;

QTemporaryDir *scratch = nullptr;

// Fills one header table and its samples table in a single transaction. With 200 samples for each
// of 5,000 records that is 1,000,000 sample rows per call, far too many to commit one by one.
void fill(dao::Database &db, const QString &table, const QString &samples, bool heights)
{
    auto &ws = dao::DBEngine::Workspaces(0);
    ws.BeginTrans();
    // Table names cannot be bound as parameters, so they are spliced in while the values are
    // bound. The column list chosen here must match the value list chosen by the same flag in the
    // loop.
    const QString header = heights
        ? QStringLiteral("INSERT INTO [%1] ([IDPercorso],[Lunghezza],[Quotainiziale],[Quotafinale]) VALUES (?,?,?,?)").arg(table)
        : QStringLiteral("INSERT INTO [%1] ([IDPercorso],[Lunghezza]) VALUES (?,?)").arg(table);
    const QString sample = QStringLiteral("INSERT INTO [%1] ([IDPercorso],[DistParz],[Altezza]) VALUES (?,?,?)").arg(samples);
    for (int i = 0; i < kRecords; ++i) {
        // Padding to five digits makes text order equal to numeric order: 7 becomes "Percorso
        // 00007".
        const QString name = QStringLiteral("Percorso %1").arg(i, 5, 10, QLatin1Char('0'));
        const float length = 5.0f + float(i % 20);
        if (heights)
            db.Execute(header, {name, length, 200 + i % 300, 900 + i % 700});
        else
            db.Execute(header, {name, length});
        // Distances stay one step short of the length: at length 5 the last sample lies at 4.975.
        // Heights climb by 7 and wrap, so sample 99 is at 893 and sample 100 back at 200.
        for (int s = 0; s < kSamples; ++s)
            db.Execute(sample, {name, length * float(s) / kSamples, 200 + (s * 7) % 700});
    }
    ws.CommitTrans();
}

void prepare()
{
    // The global database doubles as the "already prepared" mark, so the second benchmark reuses
    // the first one's data.
    if (bikeroutine::DbBike)
        return;
    scratch = new QTemporaryDir;
    bikeroutine::IniFile = QDir(scratch->path()).filePath(QStringLiteral("veloxia.ini"));
    const QString path = QDir(scratch->path()).filePath(QStringLiteral("Veloxdb1.mdb"));
    bikeroutine::DbBike = bikeroutine::OpenDbFileData(path);
    fill(*bikeroutine::DbBike, QStringLiteral("Dati Salite"), QStringLiteral("CampioniSalite"), true);
    fill(*bikeroutine::DbBike, QStringLiteral("Dati Percorsi"), QStringLiteral("CampioniPercorsi"), false);
}

template <class Card>
void moveRecords(benchmark::State &state)
{
    prepare();
    Card *card = forms::Forms::get<Card>();
    forms::Show(card);
    card->template findChild<QPushButton *>(QStringLiteral("cmdAltim"))->click();
    auto rs = card->Navigator()->Recordset();
    for (auto _ : state) {
        card->Navigator()->MoveNext();
        // Stepping past the last record leaves no current one, so the walk wraps round.
        if (rs->EOF())
            card->Navigator()->MoveFirst();
    }
    // Every record has the same number of samples, so this holds wherever the walk stopped.
    if (card->SampleCount != kSamples)
        state.SkipWithError("the samples panel did not follow the moves");
    forms::Forms::unload(card);
    state.SetItemsProcessed(state.iterations());
}

void BM_ClimbCardMove(benchmark::State &state) { moveRecords<frmDatiSal>(state); }
void BM_RouteCardMove(benchmark::State &state) { moveRecords<frmDatiPerc>(state); }

BENCHMARK(BM_ClimbCardMove)->Unit(benchmark::kMillisecond)->Iterations(500);
BENCHMARK(BM_RouteCardMove)->Unit(benchmark::kMillisecond)->Iterations(500);

} // namespace

int main(int argc, char **argv)
{
    return bench::RunWidgetBenchmarks(argc, argv, [] {
        // The database is released before its folder is deleted.
        bikeroutine::DbBike.reset();
        delete scratch;
    });
}

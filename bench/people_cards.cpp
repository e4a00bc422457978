// The athlete card and the time cards on a large database (200 athletes,
// 5,000 climbs, 500 routes, 20,000 climb times and 20,000 trainings). Moving
// the athlete card runs the reposition with the gear calculator's full redraw
// (budget 15 ms a move); opening a time card runs its opener's three queries,
// the card's load with its record count and both lists (budget 150 ms).
#include "bench/BenchSupport.h"
#include <cstdio>
#undef EOF
#include "main/cards/frmDatiPers.h"
#include "main/cards/frmTempiAll.h"
#include "main/cards/frmTempiSal.h"
#include "main/shell/DataWindows.h"
#include "main/shell/DbFile.h"
#include "main/shell/bikeroutine.h"
#include "platform/forms/Forms.h"
#include "platform/vb/vb.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// The loops in prepare() use these counts as moduli, so the 20,000 times give an athlete 100 climb
// times and 100 trainings, a climb 4 times and a route 40 trainings.
constexpr int kAthletes = 200;
constexpr int kClimbs = 5000;
constexpr int kRoutes = 500;
constexpr int kTimes = 20000;

// Owns the folder that holds the database file. It stays null until prepare() runs, and deleting a
// null pointer at the end does nothing.
QTemporaryDir *scratch = nullptr;

// Pads the number to three digits, so 7 gives ATL007. The athletes and their times both take the
// key from here, which keeps the two equal.
QString athlete(int i) { return QStringLiteral("ATL%1").arg(i, 3, 10, QLatin1Char('0')); }

void prepare()
{
    // The benchmarks share one filled database. An open DbBike marks it as ready, so later calls
    // return at once.
    if (bikeroutine::DbBike)
        return;
    scratch = new QTemporaryDir;
    const QString path = QDir(scratch->path()).filePath(QStringLiteral("Veloxdb1.mdb"));
    bikeroutine::DbBike = bikeroutine::OpenDbFileData(path);
    dao::Database &db = *bikeroutine::DbBike;
    // One transaction holds all 45,700 inserts, so they are committed together instead of one by
    // one.
    auto &ws = dao::DBEngine::Workspaces(0);
    ws.BeginTrans();
    // Values are spread by remainders, with days kept to 1-28 so that they exist in every month:
    // athlete 59 is born on 4 December 1979 and weighs 79.
    for (int i = 0; i < kAthletes; ++i)
        db.Execute(QStringLiteral("INSERT INTO [Dati Personali] ([IDPersonale],[Cognome],[Nome],[Datanascita],[Peso],"
                                  "[Fqped],[Fcmax],[Pesobici],[Circonfruota],[Kmparziali]) VALUES (?,?,?,?,?,?,?,?,?,?)"),
                   {athlete(i), QStringLiteral("Cognome%1").arg(i), QStringLiteral("Nome"),
                    QVariant::fromValue(vb::Date::fromYmd(1960 + i % 40, 1 + i % 12, 1 + i % 28)), 60 + i % 20,
                    70 + i % 30, 170 + i % 30, 8 + i % 4, 2.05 + (i % 10) * 0.01, i * 10});
    // Start altitudes run from 200 to 499 and end altitudes from 900 to 1599, so a climb always
    // ends higher than it starts.
    for (int i = 0; i < kClimbs; ++i)
        db.Execute(QStringLiteral("INSERT INTO [Dati Salite] ([IDPercorso],[Lunghezza],[Quotainiziale],[Quotafinale]) "
                                  "VALUES (?,?,?,?)"),
                   {QStringLiteral("Salita %1").arg(i, 5, 10, QLatin1Char('0')), 5 + i % 20, 200 + i % 300, 900 + i % 700});
    for (int i = 0; i < kRoutes; ++i)
        db.Execute(QStringLiteral("INSERT INTO [Dati Percorsi] ([IDPercorso],[Lunghezza]) VALUES (?,?)"),
                   {QStringLiteral("Percorso %1").arg(i, 4, 10, QLatin1Char('0')), 20 + i % 80});
    // Each pass adds one climb time and one training. Pass 4321 belongs to ATL121, on Salita 04321
    // and Percorso 0321, dated 10 February 2001; the padding widths must match those used for the
    // climbs and routes above.
    for (int i = 0; i < kTimes; ++i) {
        const QVariant day = QVariant::fromValue(vb::Date::fromYmd(2000 + i % 20, 1 + i % 12, 1 + i % 28));
        // Runs from 0:00:00 to 2:59:59; pass 4321 gives 1:01:01.
        const QVariant tempo = QVariant::fromValue(vb::TimeSerial(i % 3, i % 60, i % 60));
        db.Execute(QStringLiteral("INSERT INTO [Tempi Salita] ([IDPersonale],[IDPercorso],[Data],[Tempo],[Anteriore],"
                                  "[Posteriore]) VALUES (?,?,?,?,?,?)"),
                   {athlete(i % kAthletes), QStringLiteral("Salita %1").arg(i % kClimbs, 5, 10, QLatin1Char('0')), day,
                    tempo, 39, 21});
        db.Execute(QStringLiteral("INSERT INTO [Tempi Allenamento] ([IDPersonale],[IDPercorso],[Data],[Tempo]) "
                                  "VALUES (?,?,?,?)"),
                   {athlete(i % kAthletes), QStringLiteral("Percorso %1").arg(i % kRoutes, 4, 10, QLatin1Char('0')),
                    day, tempo});
    }
    ws.CommitTrans();
}

void BM_AthleteCardMove(benchmark::State &state)
{
    prepare();
    datawindows::OpenDataWindow(QStringLiteral("frmDatiPers"));
    auto *card = forms::Forms::find<frmDatiPers>();
    if (!card) {
        state.SkipWithError("the athlete card did not open");
        return;
    }
    // This is the navigator's own recordset, so its EOF tells when the card has moved past the
    // last athlete.
    auto rs = card->Navigator()->Recordset();
    QString before;
    int changed = 0;
    for (auto _ : state) {
        // The 400 iterations outnumber the athletes, so the walk wraps to the first one. A
        // wrapping iteration makes two moves, and both are timed.
        card->Navigator()->MoveNext();
        if (rs->EOF())
            card->Navigator()->MoveFirst();
        // Reading the label after the move shows whether the calculator's text changed with the
        // athlete; a run without a single change is reported as an error.
        if (card->Label6->text() != before)
            ++changed;
        before = card->Label6->text();
    }
    if (changed == 0)
        state.SkipWithError("the calculator did not follow the moves");
    forms::Forms::unload(card);
    state.SetItemsProcessed(state.iterations());
}

// Card finds the window that name opens, so the two must stand for the same form.
template <class Card>
void openTimeCard(benchmark::State &state, const QString &name)
{
    prepare();
    for (auto _ : state) {
        datawindows::OpenDataWindow(name);
        Card *card = forms::Forms::find<Card>();
        // Both time tables receive kTimes rows, so one test serves both cards and rejects a card
        // that opened on only part of them.
        if (!card || card->RecCount != kTimes) {
            state.SkipWithError("the time card did not open on every time");
            return;
        }
        // Only the opening is measured. The card is unloaded with the clock stopped, so that the
        // next iteration opens it anew.
        state.PauseTiming();
        forms::Forms::unload(card);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_OpenClimbTimeCard(benchmark::State &state) { openTimeCard<frmTempiSal>(state, QStringLiteral("frmTempiSal")); }
void BM_OpenTrainingCard(benchmark::State &state) { openTimeCard<frmTempiAll>(state, QStringLiteral("frmTempiAll")); }

BENCHMARK(BM_AthleteCardMove)->Unit(benchmark::kMillisecond)->Iterations(400);
BENCHMARK(BM_OpenClimbTimeCard)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_OpenTrainingCard)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    return bench::RunWidgetBenchmarks(argc, argv, [] {
        // The database is closed before its folder is deleted, because the open file lies inside
        // it.
        bikeroutine::DbBike.reset();
        delete scratch;
    });
}

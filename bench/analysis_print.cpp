// "Stampa" of the performance analyses against the plain table print, per
// printed cell, on a realistic database: 20 athletes, 400 climbs with 32,338
// samples, 100 routes, 6,000 climb times and 4,000 trainings.
//
// Both sides take the same road a rider's click takes: the caller fills the
// print dialog (the analysis window's MyPrint, or the climb card's MyPrint
// for the table "Dati Salite"), the dialog's print button runs the control,
// which opens the query, sizes the columns, lays out and records every page
// and shows the preview; the clock stops once the preview has drawn its first
// page, and the preview is closed. The two alternate round by round in one
// run, and each time is divided by the cells printed (rows x columns).
//
// Prints: compare=analysis_print (the training analysis, 7 columns: the
// smaller job, so the one whose share of the fixed cost per job is largest)
// and compare=analysis_print_climbs (17 columns), both against the table
// print, in microseconds per cell, and the cells and pages of each side. The
// climb analysis is wider than the sheet: its layout warning is answered at
// once, as OK answers it, and counted.
#include "bench/AnalysisDb.h"
#include "bench/BenchSupport.h"
#undef EOF
#include "main/analysis/frmAngolo.h"
#include "main/analysis/frmPrestAll.h"
#include "main/analysis/frmPrint.h"
#include "main/cards/TablePrint.h"
#include "main/shell/DbFile.h"
#include "main/shell/MDIfrmBike.h"
#include "main/shell/bikeroutine.h"
#include "platform/forms/Forms.h"
#include "platform/forms/ScriptedDialogs.h"
#include "support/AnalysisSampleDb.h"
#include "support/SampleDb.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <benchmark/benchmark.h>

namespace {

QTemporaryDir *scratch = nullptr;
MDIfrmBike *mainWindow = nullptr;

void prepare()
{
    if (scratch)
        return;
    scratch = new QTemporaryDir;
    testenv::AnalysisSampleDb::Size size;
    size.athletes = 20;
    size.climbs = 400;
    size.routes = 100;
    size.climbTimes = 6000;
    size.trainings = 4000;
    size.climbSamples = 32338;
    size.places = true;
    const QString path = bench::AnalysisProgramFolder(scratch->path(), size, mainWindow);
    bikeroutine::DbBike = dao::OpenDatabase(path, true, false, testenv::SampleDb::connect());
}

// Closes the preview once it has drawn its first page, and remembers when.
class Anteprima : public QObject
{
public:
    std::chrono::steady_clock::time_point mostrata;
    QString pagine;   // the preview's page label, " Pagina : 1/N"

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show && o->objectName() == QStringLiteral("picFoglio")) {
            QWidget *preview = static_cast<QWidget *>(o)->window();
            // Posted: the page is drawn in the same pass that shows the sheet.
            QTimer::singleShot(0, preview, [this, preview] {
                mostrata = std::chrono::steady_clock::now();
                if (auto *l = preview->findChild<QLabel *>(QStringLiteral("panPagina")))
                    pagine = l->text();
                preview->findChild<QPushButton *>(QStringLiteral("cmdChiudi"))->click();
            });
        }
        return false;
    }
};

void PremiStampa()
{
    forms::Forms::get<frmPrint>()->findChild<QPushButton *>(QStringLiteral("cmdPrint"))->click();
}

// Presses the print dialog's button; the time from the press to the first page.
[[gnu::noinline]] double Stampa(Anteprima &anteprima)
{
    anteprima.mostrata = {};
    const auto t0 = std::chrono::steady_clock::now();
    PremiStampa();
    if (anteprima.mostrata == std::chrono::steady_clock::time_point{}) {
        std::fprintf(stderr, "the preview did not open\n");
        return 0;
    }
    return std::chrono::duration<double, std::milli>(anteprima.mostrata - t0).count();
}

// Rows and columns that a query prints.
double Celle(const QString &sql)
{
    auto rs = bikeroutine::DbBike->OpenRecordset(sql, dao::dbOpenSnapshot);
    int righe = 0;
    for (; !rs->EOF(); rs->MoveNext())
        ++righe;
    const double celle = double(righe) * rs->FieldCount();
    rs->Close();
    return celle;
}

template <class F>
void Confronta(const char *nome)
{
    prepare();
    forms::ScriptedDialogs risposte;
    int avvisi = 0;
    risposte.setOnUnexpected([&avvisi](const QString &) { ++avvisi; });
    Anteprima anteprima;
    qApp->installEventFilter(&anteprima);
    F *f = forms::Forms::get<F>();
    forms::Show(f);
    QApplication::processEvents();
    frmPrint *dlg = nullptr;
    auto analisi = [&] {
        f->MyPrint();
        dlg = forms::Forms::get<frmPrint>();
    };
    auto tabella = [&] {
        TablePrint::MyPrintSalite(QStringLiteral("  Dati Salite"));
        dlg = forms::Forms::get<frmPrint>();
    };
    analisi();
    const double celleAnalisi = Celle(dlg->PrintSQL);
    tabella();
    const double celleTabella = Celle(dlg->PrintSQL);
    // Microseconds per printed cell.
    bench::CompareFigures(
        nome, 21,
        [&] {
            analisi();
            return 1000 * Stampa(anteprima) / celleAnalisi;
        },
        [&] {
            tabella();
            return 1000 * Stampa(anteprima) / celleTabella;
        });
    analisi();
    Stampa(anteprima);
    const QString pagineAnalisi = anteprima.pagine.section(QLatin1Char('/'), 1);
    tabella();
    Stampa(anteprima);
    std::printf("%s: cells analysis=%.0f (%s pages) table=%.0f (%s pages), messages answered=%d\n", nome,
                celleAnalisi, qPrintable(pagineAnalisi), celleTabella,
                qPrintable(anteprima.pagine.section(QLatin1Char('/'), 1)), avvisi);
    qApp->removeEventFilter(&anteprima);
    forms::Forms::unload(f);
    QApplication::processEvents();
}

// One side alone, for a profile: "Stampa" of an analysis or of the table.
template <class F>
void BM_Analysis(benchmark::State &state)
{
    prepare();
    forms::ScriptedDialogs risposte;
    risposte.setOnUnexpected([](const QString &) {});
    Anteprima anteprima;
    qApp->installEventFilter(&anteprima);
    F *f = forms::Forms::get<F>();
    forms::Show(f);
    QApplication::processEvents();
    // Warm, as the comparison's sides are: the library loaded, the dialog made.
    f->MyPrint();
    PremiStampa();
    for (auto _ : state) {
        f->MyPrint();
        state.SetIterationTime(Stampa(anteprima) / 1000);
    }
    qApp->removeEventFilter(&anteprima);
    forms::Forms::unload(f);
    QApplication::processEvents();
}

void BM_Table(benchmark::State &state)
{
    prepare();
    Anteprima anteprima;
    qApp->installEventFilter(&anteprima);
    TablePrint::MyPrintSalite(QStringLiteral("  Dati Salite"));
    PremiStampa();
    for (auto _ : state) {
        TablePrint::MyPrintSalite(QStringLiteral("  Dati Salite"));
        state.SetIterationTime(Stampa(anteprima) / 1000);
    }
    qApp->removeEventFilter(&anteprima);
}

void BM_Compare(benchmark::State &state)
{
    for (auto _ : state) {
        Confronta<frmPrestAll>("analysis_print");
        Confronta<frmAngolo>("analysis_print_climbs");
    }
}

} // namespace

BENCHMARK(BM_Analysis<frmAngolo>)->Name("BM_ClimbAnalysisPrint")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Analysis<frmPrestAll>)->Name("BM_TrainingAnalysisPrint")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Table)->Name("BM_ClimbTablePrint")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compare)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return bench::RunWidgetBenchmarks(argc, argv, [] {
        forms::Forms::unload<frmPrint>();
        if (mainWindow) {
            mainWindow->MDIForm_Unload();
            delete mainWindow;
        }
        if (bikeroutine::DbBike)
            bikeroutine::DbBike->Close();
        bikeroutine::DbBike.reset();
        delete scratch;
    });
}

// The record tools of the climb card on a large database (5,000 climbs): find
// first through the find window, which also moves the card to the climb found,
// and the text export of a climb of 2,000 samples, dialog answers scripted.
// The budget is 20 ms for each.
#include "bench/BenchSupport.h"
#include <cstdio>
#undef EOF
#include "main/cards/frmDatiSal.h"
#include "main/shell/DbFile.h"
#include "main/shell/bikeroutine.h"
#include "main/shell/frmFind.h"
#include "platform/forms/Forms.h"
#include "platform/forms/ScriptedDialogs.h"
#include "platform/vb/vb.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kClimbs = 5000;
constexpr int kSamples = 2000;
// BM_ExportClimb relies on MoveFirst landing on this climb, and checks the name after its loop;
// the prefix puts it ahead of the "Salita" names in text order.
const QString kBig = QStringLiteral("AAA Salita lunga");

QTemporaryDir *scratch = nullptr;
frmDatiSal *card = nullptr;

void prepare()
{
    // Both benchmarks share one card, which stays open until the cleanup in main, so the card
    // itself marks the setup as done.
    if (card)
        return;
    scratch = new QTemporaryDir;
    bikeroutine::IniFile = QDir(scratch->path()).filePath(QStringLiteral("veloxia.ini"));
    const QString path = QDir(scratch->path()).filePath(QStringLiteral("Veloxdb1.mdb"));
    bikeroutine::DbBike = bikeroutine::OpenDbFileData(path);
    dao::Database &db = *bikeroutine::DbBike;
    auto &ws = dao::DBEngine::Workspaces(0);
    ws.BeginTrans();
    const QString header = QStringLiteral(
        "INSERT INTO [Dati Salite] ([IDPercorso],[Lunghezza],[Quotainiziale],[Quotafinale],[Regione]) VALUES (?,?,?,?,?)");
    db.Execute(header, {kBig, 40.0f, 200, 2200, QStringLiteral("Lombardia")});
    // The long climb is already in, so one fewer is added to reach 5,000: "Salita 00000" to
    // "Salita 04998".
    for (int i = 0; i < kClimbs - 1; ++i)
        db.Execute(header, {QStringLiteral("Salita %1").arg(i, 5, 10, QLatin1Char('0')), 5.0f + float(i % 20),
                            200 + i % 300, 900 + i % 700, QStringLiteral("Piemonte")});
    const QString sample =
        QStringLiteral("INSERT INTO [CampioniSalite] ([IDPercorso],[DistParz],[Altezza],[Note]) VALUES (?,?,?,?)");
    // Only the long climb gets samples, 0.02 apart from 0 to 39.98. Every hundredth carries a
    // note, 20 in all, and the others bind an invalid QVariant, which stands for Null.
    for (int s = 0; s < kSamples; ++s)
        db.Execute(sample, {kBig, 40.0f * float(s) / kSamples, 200 + s, s % 100 == 0 ? QVariant(QStringLiteral("Tornante")) : QVariant()});
    ws.CommitTrans();
    card = forms::Forms::get<frmDatiSal>();
    bikeroutine::ActiveDataForm = QStringLiteral("frmDatiSal");
}

void BM_FindFirst(benchmark::State &state)
{
    prepare();
    frmFind *f = forms::Forms::get<frmFind>();
    f->Combo2->setCurrentIndex(1);   // "Parte del campo"
    // Bare numbers are only part of a name such as "Salita 04990", hence the partial match chosen
    // above. Alternating two targets means no search after the first finds the card already in
    // place.
    const QString targets[] = {QStringLiteral("04990"), QStringLiteral("02500")};
    int n = 0;
    for (auto _ : state) {
        f->Text1->setText(targets[n++ % 2]);
        f->Command1->click();
    }
    // n has moved on by one since the last search: after 200 passes it is 200, and 199 % 2 picks
    // "02500".
    if (!card->txtFields(0)->text().endsWith(targets[(n - 1) % 2]))
        state.SkipWithError("the card did not move to the climb found");
    forms::Forms::unload(f);
    state.SetItemsProcessed(state.iterations());
}

void BM_ExportClimb(benchmark::State &state)
{
    prepare();
    // The find benchmark leaves the shared card on another climb.
    card->Navigator()->MoveFirst();
    forms::ScriptedDialogs dialogs;
    const QString file = QDir(scratch->path()).filePath(QStringLiteral("salita.txt"));
    for (auto _ : state) {
        // The answer has to be in place before Export is called.
        dialogs.save(file);
        card->Export();
    }
    // At least 8 bytes per sample are expected, 16,000 in all. A file that does not exist has size
    // 0 and fails too.
    if (card->txtFields(0)->text() != kBig || QFileInfo(file).size() < kSamples * 8)
        state.SkipWithError("the export did not write the long climb");
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_FindFirst)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_ExportClimb)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace

int main(int argc, char **argv)
{
    return bench::RunWidgetBenchmarks(argc, argv, [] {
        // Order matters: the card goes first, then the database it shows, then the folder holding
        // the file. The card is null when a filter ran neither benchmark.
        if (card)
            forms::Forms::unload(card);
        bikeroutine::DbBike.reset();
        delete scratch;
    });
}

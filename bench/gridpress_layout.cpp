// Table printing: layout and recording of large queries, page turns of the
// preview at every zoom, and a whole job to PDF against LibreOffice's
// conversion of the same rows.
#include "gridpress/Superficie.h"
#include "gridpress/clsImpaginatore.h"
#include "gridpress/clsSQLTab.h"
#include "gridpress/frmPreView.h"
#include "platform/gdi/PictureBox.h"
#include "platform/gdi/Printer.h"
#include "platform/vb/vb.h"

#ifdef EOF
#undef EOF
#endif
#include "platform/dao/dao.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

using namespace gridpress;

namespace {
QTemporaryDir *cartella = nullptr;

// A table of `righe` rows and 7 columns of the usual kinds.
std::shared_ptr<dao::Database> Tabella(int righe)
{
    static std::map<int, std::shared_ptr<dao::Database>> fatte;
    if (auto it = fatte.find(righe); it != fatte.end())
        return it->second;
    auto db = dao::DBEngine::Workspaces(0).CreateDatabase(cartella->filePath(QStringLiteral("t%1.mdb").arg(righe)));
    db->Execute(QStringLiteral("CREATE TABLE [Tempi] ([Atleta] TEXT(50), [Salita] TEXT(100), [Data] DATETIME, "
                               "[Tempo] LONG, [Lunghezza] DOUBLE, [Pendenza] SINGLE, [Note] TEXT(100))"));
    auto &ws = dao::DBEngine::Workspaces(0);
    ws.BeginTrans();
    for (int i = 0; i < righe; ++i)
        db->Execute(QStringLiteral("INSERT INTO [Tempi] VALUES (?, ?, ?, ?, ?, ?, ?)"),
                    {QStringLiteral("ATLETA%1").arg(i % 97), QStringLiteral("Salita numero %1").arg(i),
                     QVariant::fromValue(vb::Date(40000.0 + i % 3000)), 1800 + i % 5000, 3.5 + (i % 400) * 0.25,
                     4.0f + (i % 90) * 0.1f, i % 7 == 0 ? QStringLiteral("con vento") : QString()});
    ws.CommitTrans();
    fatte[righe] = db;
    return db;
}

struct Esito
{
    bool ok = false;
    int pagine = 0;
    std::int32_t comandi = 0;
};

// Layout and recording as the control does them, on the current printer.
Esito Impagina(dao::Database &db, std::unique_ptr<clsImpaginatore> &ip)
{
    auto rs = db.OpenRecordset(QStringLiteral("SELECT * FROM [Tempi]"), dao::dbOpenSnapshot);
    ip = std::make_unique<clsImpaginatore>(StampanteCorrente());
    ip->ImpostaFont(QStringLiteral("Times New Roman"), 10, false, false, false);
    ip->Stampante->OpenPrintProcedure();
    ip->Stampante->PrintMarginiImposta(15, 15, 15, 15);
    clsSQLTab tab;
    Esito e;
    e.ok = tab.AttuatoreStampa_SQL(*ip, *rs, QString(), QStringLiteral("Tempi di salita|Tutti"), 0);
    std::vector<std::int32_t> pos;
    e.pagine = ip->Stampante->GetNrPagine(pos);
    e.comandi = ip->Stampante->GetNrCmds();
    rs->Close();
    return e;
}

long RssKb(const char *campo)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &riga : f.readAll().split('\n'))
        if (riga.startsWith(campo))
            return riga.mid(int(qstrlen(campo))).trimmed().split(' ').value(0).toLong();
    return 0;
}

void BM_LayoutRecord(benchmark::State &state)
{
    auto db = Tabella(static_cast<int>(state.range(0)));
    const long prima = RssKb("VmRSS:");
    Esito e;
    long picco = 0;
    for (auto _ : state) {
        std::unique_ptr<clsImpaginatore> ip;
        e = Impagina(*db, ip);
        picco = std::max(picco, RssKb("VmRSS:"));
        benchmark::DoNotOptimize(e.comandi);
    }
    state.counters["pages"] = e.pagine;
    state.counters["commands"] = e.comandi;
    state.counters["rss_growth_MB"] = (picco - prima) / 1024.0;
    state.counters["peak_rss_MB"] = RssKb("VmHWM:") / 1024.0;
    if (!e.ok)
        state.SkipWithError("layout did not complete");
}
BENCHMARK(BM_LayoutRecord)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LayoutRecord)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

// One page turn of the preview (clear and replay one page) at each zoom, in a
// viewport of 1200 x 800 pixels.
void BM_PageTurn(benchmark::State &state)
{
    static std::unique_ptr<clsImpaginatore> ip;
    static std::vector<std::int32_t> pagine;
    if (!ip) {
        Impagina(*Tabella(10000), ip);
        ip->Stampante->GetNrPagine(pagine);
    }
    const int zoom = static_cast<int>(state.range(0));
    const double viewportH = 800 * 15.0, viewportW = 1200 * 15.0;
    const double r = double(ip->Stampante->RealWidth()) / ip->Stampante->RealHeight();
    const double h = r > 1 ? viewportW * frmPreView::Zoom[zoom] / r : viewportH * frmPreView::Zoom[zoom];
    const double w = r > 1 ? viewportW * frmPreView::Zoom[zoom] : r * h;
    gdi::PictureBox foglio;
    foglio.resize(int(w / 15), int(h / 15));
    foglio.AutoRedraw(false);
    foglio.Scale(0, 0, ip->Stampante->RealWidth(), ip->Stampante->RealHeight());
    SuperficieGdi superficie(foglio);
    size_t pagina = 0;
    for (auto _ : state) {
        foglio.Cls();
        ip->Stampante->AttuaStampaPicture(superficie, pagine[pagina]);
        pagina = (pagina + 1) % pagine.size();
    }
    state.counters["sheet_px_h"] = foglio.height();
}
BENCHMARK(BM_PageTurn)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// The whole job to a PDF file: layout, recording and the printer replay.
double LavoroPdf(dao::Database &db, const QString &pdf)
{
    QElapsedTimer t;
    t.start();
    gdi::CurrentPrinter().SetOutputFileName(pdf);
    std::unique_ptr<clsImpaginatore> ip;
    Impagina(db, ip);
    ip->Stampante->AttuaStampaStampante();
    gdi::CurrentPrinter().SetOutputFileName(QString());
    return t.elapsed() / 1000.0;
}

void BM_JobToPdf(benchmark::State &state)
{
    auto db = Tabella(10000);
    for (auto _ : state)
        LavoroPdf(*db, cartella->filePath(QStringLiteral("gridpress.pdf")));
    state.counters["pdf_KB"] = QFileInfo(cartella->filePath(QStringLiteral("gridpress.pdf"))).size() / 1024.0;
}
BENCHMARK(BM_JobToPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

// The peer: the same 10,000 rows as CSV, converted to PDF by LibreOffice.
void ConfrontoLibreOffice()
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) {
        std::printf("peer: LibreOffice (soffice) is not installed; the comparison is skipped\n");
        return;
    }
    auto db = Tabella(10000);
    const QString csv = cartella->filePath(QStringLiteral("tempi.csv"));
    {
        QFile f(csv);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        QTextStream out(&f);
        auto rs = db->OpenRecordset(QStringLiteral("SELECT * FROM [Tempi]"), dao::dbOpenSnapshot);
        QStringList nomi;
        for (int i = 0; i < rs->FieldCount(); ++i)
            nomi << rs->Fields(i).Name();
        out << nomi.join(QLatin1Char(',')) << '\n';
        for (; !rs->EOF(); rs->MoveNext()) {
            QStringList valori;
            for (int i = 0; i < rs->FieldCount(); ++i) {
                const QVariant v = rs->Fields(i).Value();
                valori << (v.isNull() ? QString() : vb::CStr(v)).replace(QLatin1Char(','), QLatin1Char(';'));
            }
            out << valori.join(QLatin1Char(',')) << '\n';
        }
    }
    const double nostro = LavoroPdf(*db, cartella->filePath(QStringLiteral("gridpress.pdf")));
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start(soffice, {QStringLiteral("-env:UserInstallation=file://") + cartella->filePath(QStringLiteral("lo")),
                      QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                      QStringLiteral("--outdir"), cartella->path(), csv});
    if (!p.waitForFinished(600000) || p.exitCode() != 0
        || !QFile::exists(cartella->filePath(QStringLiteral("tempi.pdf")))) {
        std::printf("peer: LibreOffice did not convert the CSV (%s); the comparison is skipped\n",
                    p.readAllStandardError().constData());
        return;
    }
    const double loro = t.elapsed() / 1000.0;
    std::printf("peer: 10000 rows x 7 columns to PDF: Gridpress %.3f s, LibreOffice %.3f s, ratio %.2f "
                "(LibreOffice / Gridpress)\n",
                nostro, loro, loro / nostro);
}
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    cartella = &dir;
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ConfrontoLibreOffice();
    return 0;
}

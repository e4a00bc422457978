// Table printing: layout and recording of large queries, page turns of the
// preview at every zoom, and the whole job to PDF against LibreOffice's
// conversion of the same rows.
//
// The comparison is fair by construction: both sides are cold processes on the
// same rows (this program run as `--job <database> <pdf>` does what the
// control and the preview's print button do: open the snapshot, lay out,
// record, replay to a PDF file; LibreOffice converts a CSV of the rows), the
// runs alternate between the two, and each side's median wall time and peak
// memory (GNU time's figure for the process and its children) are reported.
#include "BenchSupport.h"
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
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

extern char **environ;

using namespace gridpress;

namespace {
QTemporaryDir *cartella = nullptr;
const QString kSql = QStringLiteral("SELECT * FROM [Tempi]");

// A table of `righe` rows and 7 columns of the usual kinds, in a file of its
// own that is closed again. `nome` tells the copies apart: the job process
// opens its copy exclusively while the in-process benchmarks hold theirs.
QString CreaTabella(int righe, const QString &nome = QStringLiteral("t"))
{
    const QString path = cartella->filePath(QStringLiteral("%1%2.mdb").arg(nome).arg(righe));
    if (QFileInfo::exists(path))
        return path;
    // GRIDPRESS_BENCH_LONG_SALITA=<n> makes the first climb's name n characters
    // long: a column wider than any sheet, which the layout warns about.
    const int lunga = qEnvironmentVariableIntValue("GRIDPRESS_BENCH_LONG_SALITA");
    auto db = dao::DBEngine::Workspaces(0).CreateDatabase(path);
    db->Execute(QStringLiteral("CREATE TABLE [Tempi] ([Atleta] TEXT(50), [Salita] %1, [Data] DATETIME, "
                               "[Tempo] LONG, [Lunghezza] DOUBLE, [Pendenza] SINGLE, [Note] TEXT(100))")
                    .arg(lunga > 100 ? QStringLiteral("MEMO") : QStringLiteral("TEXT(100)")));
    auto &ws = dao::DBEngine::Workspaces(0);
    ws.BeginTrans();
    for (int i = 0; i < righe; ++i)
        db->Execute(QStringLiteral("INSERT INTO [Tempi] VALUES (?, ?, ?, ?, ?, ?, ?)"),
                    {QStringLiteral("ATLETA%1").arg(i % 97),
                     i == 0 && lunga > 0 ? QString(lunga, QLatin1Char('S')) : QStringLiteral("Salita numero %1").arg(i),
                     QVariant::fromValue(vb::Date(40000.0 + i % 3000)), 1800 + i % 5000, 3.5 + (i % 400) * 0.25,
                     4.0f + (i % 90) * 0.1f, i % 7 == 0 ? QStringLiteral("con vento") : QString()});
    ws.CommitTrans();
    db->Close();
    return path;
}

std::shared_ptr<dao::Database> Tabella(int righe)
{
    static std::map<int, std::shared_ptr<dao::Database>> aperte;
    if (auto it = aperte.find(righe); it != aperte.end())
        return it->second;
    auto db = dao::OpenDatabase(CreaTabella(righe), false, true);
    aperte[righe] = db;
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
    auto rs = db.OpenRecordset(kSql, dao::dbOpenSnapshot);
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

long RssKb(const char *campo);

// The whole job to a PDF file: layout, recording and the printer replay.
bool LavoroPdf(dao::Database &db, const QString &pdf)
{
    gdi::CurrentPrinter().SetOutputFileName(pdf);
    std::unique_ptr<clsImpaginatore> ip;
    Esito e;
    const double tL = bench::TimeMs([&] { e = Impagina(db, ip); });
    bool stampato = false;
    const double tR = bench::TimeMs([&] { stampato = e.ok && ip->Stampante->AttuaStampaStampante(); });
    if (qEnvironmentVariableIsSet("GRIDPRESS_BENCH_TEMPI"))
        std::fprintf(stderr, "layout_ms=%.0f replay_ms=%.0f rss_MB=%.1f\n", tL, tR, RssKb("VmHWM:") / 1024.0);
    gdi::CurrentPrinter().SetOutputFileName(QString());
    return stampato;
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

// ---------------------------------------------------------------- the peer

// The rows as CSV for LibreOffice: numbers written with a decimal point and
// never a thousands separator, dates as ISO dates, texts quoted, so every
// field stays one field and every number a number.
void ScriviCsv(const QString &db, const QString &csv)
{
    auto d = dao::OpenDatabase(db, false, true);
    auto rs = d->OpenRecordset(kSql, dao::dbOpenSnapshot);
    QFile f(csv);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    QTextStream out(&f);
    auto testo = [](QString s) { return QLatin1Char('"') + s.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"'); };
    QStringList nomi;
    for (int i = 0; i < rs->FieldCount(); ++i)
        nomi << testo(rs->Fields(i).Name());
    out << nomi.join(QLatin1Char(',')) << '\n';
    for (; !rs->EOF(); rs->MoveNext()) {
        QStringList valori;
        for (int i = 0; i < rs->FieldCount(); ++i) {
            const QVariant v = rs->Fields(i).Value();
            if (v.isNull()) {
                valori << QString();
                continue;
            }
            switch (rs->Fields(i).Type()) {
            case dao::dbDate:
                valori << v.value<vb::Date>().toQDate().toString(Qt::ISODate);
                break;
            case dao::dbSingle:
                valori << QString::number(v.toFloat(), 'g', 7);
                break;
            case dao::dbDouble:
                valori << QString::number(v.toDouble(), 'g', 15);
                break;
            case dao::dbText:
            case dao::dbMemo:
                valori << testo(v.toString());
                break;
            default:
                valori << v.toString();
                break;
            }
        }
        out << valori.join(QLatin1Char(',')) << '\n';
    }
    rs->Close();
    d->Close();
}

struct Corsa
{
    bool ok = false;
    double secondi = 0;
    double piccoMb = 0;
    QString esito;   // how the process ended, when it failed
};

// Runs a program to its end as a fresh process, its output discarded: wall
// time, and the peak resident memory of it and the processes it waited for.
// The peak comes from GNU time, which starts the program from its own small
// process: a process started from this one carries this one's peak into its
// own figure (the kernel keeps the larger peak across exec), so getrusage is
// only the fallback, and then an upper bound.
Corsa Esegui(const QStringList &programma)
{
    static const QString time = QStringLiteral("/usr/bin/time");
    const QString picco = cartella->filePath(QStringLiteral("picco.txt"));
    const bool conTime = QFileInfo(time).isExecutable();
    QStringList comando = programma;
    if (conTime) {
        QFile::remove(picco);
        comando = QStringList{time, QStringLiteral("-f"), QStringLiteral("%M"), QStringLiteral("-o"), picco} + programma;
    }
    std::vector<QByteArray> argomenti;
    for (const QString &a : comando)
        argomenti.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &a : argomenti)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t azioni;
    posix_spawn_file_actions_init(&azioni);
    posix_spawn_file_actions_addopen(&azioni, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&azioni, 2, "/dev/null", O_WRONLY, 0);
    Corsa c;
    timespec t0{}, t1{};
    clock_gettime(CLOCK_MONOTONIC, &t0);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &azioni, nullptr, argv.data(), environ) != 0) {
        posix_spawn_file_actions_destroy(&azioni);
        return c;
    }
    posix_spawn_file_actions_destroy(&azioni);
    int stato = 0;
    rusage uso{};
    if (wait4(pid, &stato, 0, &uso) != pid)
        return c;
    clock_gettime(CLOCK_MONOTONIC, &t1);
    c.secondi = double(t1.tv_sec - t0.tv_sec) + double(t1.tv_nsec - t0.tv_nsec) / 1e9;
    c.piccoMb = uso.ru_maxrss / 1024.0;
    if (conTime) {
        QFile f(picco);
        if (f.open(QIODevice::ReadOnly)) {
            // On a failure GNU time writes a line about the exit status first.
            const QList<QByteArray> righe = f.readAll().trimmed().split('\n');
            c.piccoMb = righe.last().trimmed().toLong() / 1024.0;
        }
    }
    c.ok = WIFEXITED(stato) && WEXITSTATUS(stato) == 0;
    if (WIFEXITED(stato))
        c.esito = QStringLiteral("exit %1").arg(WEXITSTATUS(stato));
    else if (WIFSIGNALED(stato))
        c.esito = QStringLiteral("signal %1").arg(WTERMSIG(stato));
    return c;
}

int PaginePdf(const QString &pdf)
{
    QFile f(pdf);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    static const QRegularExpression pagina(QStringLiteral("/Type\\s*/Page[^s]"));
    return int(QString::fromLatin1(f.readAll()).count(pagina));
}

double Mediana(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

void ConfrontoLibreOffice(const std::vector<int> &misure, int corse)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) {
        std::printf("peer: LibreOffice (soffice) is not installed; the comparison is skipped\n");
        return;
    }
    std::printf("peer: cold processes on both sides (a fresh process per run, after one untimed warm-up "
                "run each); runs alternate in pairs, %d per side; medians of wall time; spread = half the "
                "interquartile range over the median; load = the one-minute load average, mean over the pairs; "
                "peak = largest resident memory of the process and its children (%s)\n",
                corse, QFileInfo(QStringLiteral("/usr/bin/time")).isExecutable() ? "GNU time"
                                                                                 : "getrusage, an upper bound");
    std::fflush(stdout);
    const QString profilo = QStringLiteral("-env:UserInstallation=file://") + cartella->filePath(QStringLiteral("lo"));
    for (int righe : misure) {
        const QString db = CreaTabella(righe, QStringLiteral("lavoro"));
        const QString csv = cartella->filePath(QStringLiteral("tempi%1.csv").arg(righe));
        ScriviCsv(db, csv);
        const QString nostroPdf = cartella->filePath(QStringLiteral("gridpress%1.pdf").arg(righe));
        const QString loroPdf = cartella->filePath(QStringLiteral("tempi%1.pdf").arg(righe));
        const QStringList nostro = {QCoreApplication::applicationFilePath(), QStringLiteral("--job"), db, nostroPdf};
        // Comma-separated, double-quoted texts, UTF-8, from line 1, English
        // number recognition (the CSV's decimal point).
        const QStringList loro = {soffice,
                                  profilo,
                                  QStringLiteral("--headless"),
                                  QStringLiteral("--infilter=CSV:44,34,76,1,,1033"),
                                  QStringLiteral("--convert-to"),
                                  QStringLiteral("pdf"),
                                  QStringLiteral("--outdir"),
                                  cartella->path(),
                                  csv};
        std::vector<double> tNostro, tLoro, carico;
        double mNostro = 0, mLoro = 0;
        bool ok = true;
        // Pairs in turn (ours, LibreOffice, ours, LibreOffice...), so that both
        // sides meet the same load; the load is read before each pair.
        for (int i = 0; i <= corse && ok; ++i) {
            if (i > 0)
                carico.push_back(bench::LoadAverage());
            QFile::remove(nostroPdf);
            const Corsa a = Esegui(nostro);
            QFile::remove(loroPdf);
            const Corsa b = Esegui(loro);
            ok = a.ok && b.ok && QFileInfo(nostroPdf).size() > 0 && QFileInfo(loroPdf).size() > 0;
            if (!ok) {
                std::printf("rows=%d failed: gridpress %s, libreoffice %s\n", righe, qPrintable(a.esito),
                            qPrintable(b.esito));
                break;
            }
            if (i == 0)
                continue;   // warm-up: LibreOffice builds its profile, both fill the file cache
            tNostro.push_back(a.secondi);
            tLoro.push_back(b.secondi);
            mNostro = std::max(mNostro, a.piccoMb);
            mLoro = std::max(mLoro, b.piccoMb);
        }
        if (!ok)
            continue;
        const double n = Mediana(tNostro), l = Mediana(tLoro);
        // Sizes too: the file is read, mailed and kept, not only printed.
        const qint64 kbNostro = QFileInfo(nostroPdf).size() / 1024, kbLoro = QFileInfo(loroPdf).size() / 1024;
        double caricoMedio = 0;
        for (double c : carico)
            caricoMedio += c / double(carico.size());
        std::printf("rows=%d gridpress_s=%.3f libreoffice_s=%.3f speedup=%.2f gridpress_peak_MB=%.1f "
                    "libreoffice_peak_MB=%.1f gridpress_pages=%d libreoffice_pages=%d gridpress_pdf_KB=%lld "
                    "libreoffice_pdf_KB=%lld size_ratio=%.2f spread_gridpress=%.0f%% spread_libreoffice=%.0f%% "
                    "runs=%d load=%.2f\n",
                    righe, n, l, n > 0 ? l / n : 0.0, mNostro, mLoro, PaginePdf(nostroPdf), PaginePdf(loroPdf),
                    static_cast<long long>(kbNostro), static_cast<long long>(kbLoro),
                    kbLoro > 0 ? double(kbNostro) / double(kbLoro) : 0.0, 100 * bench::Spread(tNostro),
                    100 * bench::Spread(tLoro), static_cast<int>(tNostro.size()), caricoMedio);
        std::fflush(stdout);
    }
}

// `--job <database> <pdf>`: one whole print job in this process, as the
// control and the preview's print button run it.
int Lavoro(const QString &db, const QString &pdf)
{
    auto d = dao::OpenDatabase(db, true, false);
    bool ok = false;
    try {
        ok = LavoroPdf(*d, pdf);
    } catch (const vb::Error &e) {
        // A refused or failed job says why, as the preview's message would.
        gdi::CurrentPrinter().SetOutputFileName(QString());
        std::fprintf(stderr, "%s\n", qPrintable(e.Description()));
    }
    d->Close();
    return ok ? 0 : 1;
}
} // namespace

int main(int argc, char **argv)
{
    bench::OffscreenUnlessToldOtherwise();
    const bool lavoro = argc == 4 && std::strcmp(argv[1], "--job") == 0;
    // `--table <rows> <folder>`: the benchmark's database of that many rows,
    // left in the folder for profiling the job by hand.
    const bool tabella = argc == 4 && std::strcmp(argv[1], "--table") == 0;
    QTemporaryDir dir;
    if (!lavoro)
        qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
    QApplication app(argc, argv);
    const auto dialogs = bench::NoUserDialogs();
    if (lavoro)
        return Lavoro(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (tabella) {
        QTemporaryDir fuori(QString::fromLocal8Bit(argv[3]) + QStringLiteral("/tabellaXXXXXX"));
        fuori.setAutoRemove(false);
        cartella = &fuori;
        std::printf("%s\n", qPrintable(CreaTabella(std::atoi(argv[2]), QStringLiteral("lavoro"))));
        return 0;
    }
    cartella = &dir;

    // GRIDPRESS_BENCH=compare runs only the comparison; GRIDPRESS_BENCH_RUNS
    // and GRIDPRESS_BENCH_ROWS (comma-separated) change its runs and sizes.
    if (qEnvironmentVariable("GRIDPRESS_BENCH") != QLatin1String("compare")) {
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    int corse = qEnvironmentVariableIntValue("GRIDPRESS_BENCH_RUNS");
    if (corse <= 0)
        corse = 5;
    std::vector<int> misure;
    for (const QString &s : qEnvironmentVariable("GRIDPRESS_BENCH_ROWS", QStringLiteral("10000,100000,300000")).split(QLatin1Char(',')))
        if (s.toInt() > 0)
            misure.push_back(s.toInt());
    ConfrontoLibreOffice(misure, corse);
    return 0;
}

// Start-up of the program as the user meets it: a whole fresh process of
// build/bin/veloxia opening a sample database, timed from the moment it is
// started until its main window has first been painted (offscreen). The
// program reports that moment itself (VELOXIA_REPORT_SHOWN) on the monotonic
// clock and closes; the median of several runs is quoted.
#include "bench/BenchSupport.h"
#include "support/SampleDb.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <ctime>

namespace {

constexpr int kRuns = 11;

long long monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

// Milliseconds from start to the main window shown, or -1 when the program
// did not report it.
double startupMs(const QString &database, const QProcessEnvironment &env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    const long long t0 = monotonicNs();
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/veloxia"), {database});
    double ms = -1;
    QByteArray out;
    while (p.waitForReadyRead(30000)) {
        out += p.readAllStandardOutput();
        const qsizetype at = out.indexOf("shown ");
        const qsizetype end = at < 0 ? -1 : out.indexOf('\n', at);
        if (end > at) {
            ms = double(out.mid(at + 6, end - at - 6).toLongLong() - t0) / 1e6;
            break;
        }
    }
    if (!p.waitForFinished(30000))
        p.kill();
    return ms;
}

void BM_StartupToMainWindow(benchmark::State &state)
{
    testenv::SampleDb db;
    db.close();
    // The program's per-user settings go to a folder of this run.
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VELOXIA_REPORT_SHOWN"), QStringLiteral("1"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    std::vector<double> runs;
    for (auto _ : state) {
        startupMs(db.path(), env);   // the first run fills the page cache
        for (int i = 0; i < kRuns; ++i) {
            const double ms = startupMs(db.path(), env);
            if (ms < 0) {
                state.SkipWithError("the program did not report its main window");
                return;
            }
            runs.push_back(ms);
        }
        state.SetIterationTime(bench::Median(runs) / 1000.0);
    }
    std::sort(runs.begin(), runs.end());
    state.counters["median_ms"] = bench::Median(runs);
    state.counters["min_ms"] = runs.front();
    state.counters["max_ms"] = runs.back();
    state.counters["runs"] = double(runs.size());
}
BENCHMARK(BM_StartupToMainWindow)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::RunWidgetBenchmarks(argc, argv);
}

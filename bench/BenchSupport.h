#pragma once
// What every benchmark program shares: the widget application it runs in, the
// medians it quotes, and the raw SQLite helpers of the comparisons.
#include "platform/forms/ScriptedDialogs.h"
#include "platform/vb/vb.h"

#include <QApplication>
#include <QFile>
#include <QString>
#include <chrono>
#include <cmath>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#undef EOF   // the C library's macro would hide Recordset::EOF
#include <functional>
#include <memory>
#include <sqlite3.h>
#include <vector>

namespace bench {

// A benchmark or a job has no user to answer a question: for as long as it
// lives, every dialog is written to the error output and answered as Escape
// (or the last button) answers it, never waited on.
inline std::unique_ptr<forms::ScriptedDialogs> NoUserDialogs()
{
    auto dialogs = std::make_unique<forms::ScriptedDialogs>();
    dialogs->setOnUnexpected([](const QString &what) {
        std::fprintf(stderr, "dialog with no user to answer it: %s\n", qPrintable(what));
    });
    return dialogs;
}

// Benchmarks draw offscreen unless told otherwise, so they run without a display.
// Called before the application object is made.
inline void OffscreenUnlessToldOtherwise()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Runs the registered benchmarks in a headless widget application with the
// Italian locale; `cleanup` lets go of what they left open before Qt ends.
inline int RunWidgetBenchmarks(int argc, char **argv, const std::function<void()> &cleanup = {})
{
    OffscreenUnlessToldOtherwise();
    QApplication app(argc, argv);
    vb::setCurrentLocale(vb::Locale::italian());
    const auto dialogs = NoUserDialogs();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (cleanup)
        cleanup();
    return 0;
}

inline double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// SQL run as it is; a failure is printed and answered false.
inline bool SqliteExec(sqlite3 *db, const char *sql)
{
    char *err = nullptr;
    const bool ok = sqlite3_exec(db, sql, nullptr, nullptr, &err) == SQLITE_OK;
    if (!ok)
        std::fprintf(stderr, "%s: %s\n", sql, err ? err : "?");
    sqlite3_free(err);
    return ok;
}

// A fresh working copy of a prepared file, writable by its owner only.
inline void FreshCopy(const QString &from, const QString &to)
{
    QFile::remove(to);
    QFile::copy(from, to);
    QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
}


// The machine's one-minute load, printed beside every comparison so that a
// ratio taken on a busy machine can be told from one taken on an idle one.
inline double LoadAverage()
{
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

// Times one call of `f` in milliseconds.
template <class F>
double TimeMs(F &&f)
{
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Half the distance between the upper and lower quartile, as a share of the
// median: how much one figure moved between rounds.
inline double Spread(std::vector<double> v)
{
    if (v.size() < 4)
        return 0;
    std::sort(v.begin(), v.end());
    const double med = v[v.size() / 2];
    const double q1 = v[v.size() / 4], q3 = v[(v.size() * 3) / 4];
    return med > 0 ? (q3 - q1) / 2 / med : 0;
}

// One line of the comparisons `make bench` prints: both sides timed in the same
// run, in alternating rounds (ours, reference, ours, reference...), after one
// warm-up call of each, so that both are equally warm and share the machine's
// load. Either side may be a fixed figure (a frame's 16 ms) by passing `refFixedMs`.
// Prints: compare=NAME ours=X reference=Y ratio=R spread_ours=.. spread_ref=.. rounds=N load=L
struct Comparison
{
    double ours = 0, reference = 0, ratio = 0;
};

// The same line for figures that each side measures itself (a time to a
// moment inside the call, or a time per printed cell): each call returns its
// figure, and the warm-up calls' figures are dropped.
template <class Ours, class Ref>
Comparison CompareFigures(const char *name, int rounds, Ours &&ours, Ref &&reference)
{
    ours();
    reference();
    std::vector<double> a, b;
    for (int i = 0; i < rounds; ++i) {
        a.push_back(ours());
        b.push_back(reference());
    }
    Comparison c{Median(a), Median(b), 0};
    c.ratio = c.reference > 0 ? c.ours / c.reference : 0;
    std::printf("compare=%s ours=%.3f reference=%.3f ratio=%.2f spread_ours=%.0f%% spread_ref=%.0f%% rounds=%d load=%.2f\n",
                name, c.ours, c.reference, c.ratio, 100 * Spread(a), 100 * Spread(b), rounds, LoadAverage());
    std::fflush(stdout);
    return c;
}

template <class Ours, class Ref>
Comparison Compare(const char *name, int rounds, Ours &&ours, Ref &&reference)
{
    return CompareFigures(
        name, rounds, [&] { return TimeMs(ours); }, [&] { return TimeMs(reference); });
}

// The same line against a fixed reference (a display frame of 16 ms).
template <class Ours>
Comparison CompareWithFixed(const char *name, int rounds, Ours &&ours, double refFixedMs)
{
    ours();
    std::vector<double> a;
    for (int i = 0; i < rounds; ++i)
        a.push_back(TimeMs(ours));
    Comparison c{Median(a), refFixedMs, 0};
    c.ratio = c.ours / c.reference;
    std::printf("compare=%s ours=%.3f reference=%.3f ratio=%.2f spread_ours=%.0f%% rounds=%d load=%.2f\n",
                name, c.ours, c.reference, c.ratio, 100 * Spread(a), rounds, LoadAverage());
    std::fflush(stdout);
    return c;
}

} // namespace bench

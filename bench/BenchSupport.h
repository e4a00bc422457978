#pragma once
// What every benchmark program shares: the widget application it runs in, the
// medians it quotes, and the raw SQLite helpers of the comparisons.
#include "platform/forms/ScriptedDialogs.h"
#include "platform/vb/vb.h"

#include <QApplication>
#include <QFile>
#include <QString>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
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

// Runs the registered benchmarks in a headless widget application with the
// Italian locale; `cleanup` lets go of what they left open before Qt ends.
inline int RunWidgetBenchmarks(int argc, char **argv, const std::function<void()> &cleanup = {})
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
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

} // namespace bench

/*
 * Finds the program and source folders, with environment variables taking precedence over the
 * built-in places, and gives tests small helpers for files and run-time errors.
 */
#include "testenv.h"

#include "platform/vb/vb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace testenv {

QString binDir()
{
    const QString env = qEnvironmentVariable("VX_BIN_DIR");
    return env.isEmpty() ? QCoreApplication::applicationDirPath() : env;
}

QString sourceDir()
{
    const QString env = qEnvironmentVariable("VX_SOURCE_DIR");
    return env.isEmpty() ? QStringLiteral(VX_SOURCE_DIR_DEFAULT) : env;
}

// Only vb::Error is turned into a number; another exception passes through to the caller.
int errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const vb::Error &e) {
        return e.Number();
    }
    return 0;
}

Scratch::Scratch() = default;

QString Scratch::file(const QString &name) const
{
    return QDir(dir_.path()).filePath(name);
}

QByteArray FileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed assertion leaves only this function, so the caller still runs on.
void PutFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size()) << path.toStdString();
}

QStringList FilesIn(const QString &folder)
{
    // Sorted by name, so results can be compared with a fixed list; subfolders are left out.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace testenv

/*
 * Names temporary files beside a target file and clears them away. The name carries the process id
 * of its maker, which lets RemoveStaleTemps delete what ended processes left behind and spare the
 * files of running ones. RemoveTemp deletes one temporary together with SQLite's companion files.
 */
#include "platform/dao/dao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <signal.h>
#include <unistd.h>

namespace dao {

namespace {

// Both patterns below spell this suffix out again, so a change here has to be made there too.
const QString kSuffix = QStringLiteral(".vxtmp");

// ".<name>.<pid>.<8 hex>.vxtmp", with SQLite's companion files after it.
QRegularExpression tempPattern(const QString &name)
{
    return QRegularExpression(QStringLiteral("^\\.%1\\.(\\d+)\\.[0-9a-f]{8}\\.vxtmp(-journal|-wal|-shm)?$")
                                  .arg(QRegularExpression::escape(name)));
}

// The user's file a temporary of ours is named after (the name itself otherwise).
QString rootName(const QString &name)
{
    // A temporary of a temporary keeps the first name: ".a.db.12.0123abcd.vxtmp" gives "a.db", so
    // names do not grow.
    static const QRegularExpression ours(QStringLiteral("^\\.(.+)\\.\\d+\\.[0-9a-f]{8}\\.vxtmp$"));
    const auto m = ours.match(name);
    return m.hasMatch() ? m.captured(1) : name;
}

bool processRuns(qint64 pid)
{
    // kill takes 0 and negative numbers for process groups, so they must not reach it. A number
    // too long for toLongLong arrives as 0.
    if (pid <= 0 || pid > 0x7fffffff)
        return false;
    if (pid == ::getpid())
        return true;
    // Signal 0 only tests for the process; EPERM means that it exists under another user.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

} // namespace

QString TempPathBeside(const QString &target)
{
    const QFileInfo fi(target);
    const QString root = rootName(fi.fileName());
    for (;;) {
        const QString n = fi.absoluteDir().filePath(
            QStringLiteral(".%1.%2.%3").arg(root).arg(::getpid())
                .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'))
            + kSuffix);
        // exists() follows links and is false for a dangling one, hence the second test. Nothing
        // is created here: the name is free only at this moment.
        if (!QFileInfo::exists(n) && !QFileInfo(n).isSymLink())
            return n;
    }
}

void RemoveStaleTemps(const QString &target)
{
    const QFileInfo fi(target);
    const QDir dir = fi.absoluteDir();
    const QString root = rootName(fi.fileName());
    const QRegularExpression re = tempPattern(root);
    // The wildcard only narrows the list; the pattern decides. Names with a leading dot need the
    // Hidden flag.
    const QStringList names = dir.entryList({QStringLiteral(".") + root + QStringLiteral(".*")},
                                            QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    for (const QString &n : names) {
        const auto m = re.match(n);
        if (m.hasMatch() && !processRuns(m.captured(1).toLongLong()))
            QFile::remove(dir.filePath(n));
    }
}

void RemoveTemp(const QString &temp)
{
    for (const char *tail : {"", "-journal", "-wal", "-shm"})
        QFile::remove(temp + QLatin1String(tail));
}

} // namespace dao

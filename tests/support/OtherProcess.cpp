/*
 * Runs SQLite in forked children, to hold or try a file's lock from outside or to die with a file
 * half written. OtherProcess talks to its child over two pipes: a request is one operation byte, a
 * length and a payload, and the reply is one int. The child answers requests in order, so each
 * reply must be fetched before the next request is sent. The two crash functions fork a child for
 * one job and judge by its exit status whether SIGKILL ended it.
 */
#include "OtherProcess.h"

#include "SampleDb.h"
#include "platform/dao/dao.h"
#include "platform/dao/native.h"

#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

#include <csignal>
#include <cstdint>
#include <sys/wait.h>
#include <unistd.h>

namespace testenv {

namespace {

// A pipe may deliver fewer bytes than asked, hence the loop. False means an error or that the
// other end has closed.
bool readAll(int fd, void *buf, size_t n)
{
    auto *p = static_cast<char *>(buf);
    while (n > 0) {
        const ssize_t r = ::read(fd, p, n);
        if (r <= 0)
            return false;
        p += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

bool writeAll(int fd, const void *buf, size_t n)
{
    const auto *p = static_cast<const char *>(buf);
    while (n > 0) {
        const ssize_t r = ::write(fd, p, n);
        if (r <= 0)
            return false;
        p += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

int tryFile(char op, const char *path)
{
    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) {
        // With no waiting, a locked file answers SQLITE_BUSY at once.
        sqlite3_busy_timeout(db, 0);
        if (op == 'r') {
            rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        } else if (op == 'i') {
            // The counter lives in the child and gives ALTRO1, ALTRO2 and so on, so one child does
            // not repeat a code.
            static int n = 0;
            const QByteArray sql = "INSERT INTO \"Dati Personali\" (\"IDPersonale\") VALUES ('ALTRO"
                                   + QByteArray::number(++n) + "')";
            rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
        } else {
            // BEGIN IMMEDIATE takes the write lock without changing anything, and the rollback
            // gives it back.
            rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            if (rc == SQLITE_OK)
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
    sqlite3_close_v2(db);
    // Keeps the primary result code: an extended busy code such as 261 becomes 5, SQLITE_BUSY.
    return rc & 0xff;
}

sqlite3 *held = nullptr;

// Opens "<journal mode>|<path>" and keeps it open.
int holdFile(const QByteArray &modeAndPath)
{
    // The first bar divides the two, so the path may contain bars itself.
    const qsizetype bar = modeAndPath.indexOf('|');
    sqlite3_close_v2(held);
    held = nullptr;
    int rc = sqlite3_open_v2(modeAndPath.mid(bar + 1).constData(), &held, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(held, ("PRAGMA journal_mode = " + modeAndPath.left(bar)).constData(), nullptr, nullptr, nullptr);
    return rc & 0xff;
}

// Needs a connection opened by holdFile. It waits up to 60 seconds for the lock, and the child
// serves nothing else meanwhile.
int insertHeld()
{
    static int n = 0;
    sqlite3_busy_timeout(held, 60000);
    const QByteArray sql = "INSERT INTO \"Dati Personali\" (\"IDPersonale\") VALUES ('TENUTO" + QByteArray::number(++n) + "')";
    return sqlite3_exec(held, sql.constData(), nullptr, nullptr, nullptr) & 0xff;
}

[[noreturn]] void serve(int in, int out)
{
    for (;;) {
        char op = 0;
        uint32_t n = 0;
        // 'q' comes without a length, so it is tested before the length is read. A closed pipe
        // ends the child too. _exit skips the exit handlers and buffers copied from the test
        // process.
        if (!readAll(in, &op, 1) || op == 'q' || !readAll(in, &n, sizeof n))
            _exit(0);
        QByteArray path(static_cast<qsizetype>(n), '\0');
        if (!readAll(in, path.data(), n))
            _exit(1);
        const int rc = op == 'h' ? holdFile(path) : op == 'j' ? insertHeld() : tryFile(op, path.constData());
        if (!writeAll(out, &rc, sizeof rc))
            _exit(1);
    }
}

// The write routine of the database file in the crashing child.
int (*realWrite)(sqlite3_file *, const void *, int, sqlite3_int64) = nullptr;
int writesLeft = -1;   // armed when >= 0

int dyingWrite(sqlite3_file *f, const void *buf, int amount, sqlite3_int64 offset)
{
    // Dies before the write it stops at. Armed with 2, it lets two writes through and kills the
    // process at the third.
    if (writesLeft >= 0 && writesLeft-- == 0)
        ::raise(SIGKILL);
    return realWrite(f, buf, amount, offset);
}

} // namespace

OtherProcess::OtherProcess()
{
    int to[2], from[2];
    if (::pipe(to) != 0 || ::pipe(from) != 0)
        return;
    // Each side closes the pipe ends it does not use; a spare write end left open would hide the
    // end of the pipe from the reader. If a pipe or the fork fails, pid_ is not positive and
    // requests return -1.
    pid_ = ::fork();
    if (pid_ == 0) {
        ::close(to[1]);
        ::close(from[0]);
        serve(to[0], from[1]);
    }
    ::close(to[0]);
    ::close(from[1]);
    to_ = to[1];
    from_ = from[0];
}

// Waits for the child to end, which includes an insert still waiting for its lock.
OtherProcess::~OtherProcess()
{
    if (pid_ <= 0)
        return;
    writeAll(to_, "q", 1);
    ::close(to_);
    ::close(from_);
    ::waitpid(pid_, nullptr, 0);
}

bool OtherProcess::send(char op, const QByteArray &payload)
{
    const uint32_t n = static_cast<uint32_t>(payload.size());
    return pid_ > 0 && writeAll(to_, &op, 1) && writeAll(to_, &n, sizeof n) && writeAll(to_, payload.constData(), n);
}

int OtherProcess::receive()
{
    int rc = -1;
    return pid_ > 0 && readAll(from_, &rc, sizeof rc) ? rc : -1;
}

int OtherProcess::ask(char op, const QString &path)
{
    return send(op, QFile::encodeName(path)) ? receive() : -1;
}

int OtherProcess::hold(const QString &path, const QString &journalMode)
{
    return send('h', journalMode.toLatin1() + '|' + QFile::encodeName(path)) ? receive() : -1;
}

// The reply stays in the pipe until insertResult() takes it; any other request made before that
// would read this reply as its own.
void OtherProcess::startInsert()
{
    send('j', QByteArray());
}

int OtherProcess::insertResult()
{
    return receive();
}

int OtherProcess::read(const QString &path)
{
    return ask('r', path);
}

int OtherProcess::write(const QString &path)
{
    // tryFile has no case for 'w': it is what remains after 'r' and 'i'.
    return ask('w', path);
}

int OtherProcess::insert(const QString &path)
{
    return ask('i', path);
}

bool CrashDuringCommit(const QString &path, int rows, int nthWrite)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        // A workspace of its own: the copies of this process's connections
        // that came with the fork are never touched.
        dao::Workspace ws(QStringLiteral("Crash"));
        auto db = ws.OpenDatabase(path, true, false, SampleDb::connect());
        sqlite3_file *f = nullptr;
        sqlite3_file_control(dao::native::Handle(*db), "main", SQLITE_FCNTL_FILE_POINTER, &f);
        static sqlite3_io_methods methods;
        // SQLite's method table is const and may serve other files, so a copy is changed and given
        // to the database file alone. Journal writes are therefore not counted.
        methods = *f->pMethods;
        realWrite = methods.xWrite;
        methods.xWrite = dyingWrite;
        f->pMethods = &methods;
        ws.BeginTrans();
        dao::native::ExecuteScript(*db, QStringLiteral(
            "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) "
            "INSERT INTO CampioniPercorsi (IDPercorso, DistParz, Altezza, Note) "
            "SELECT 'Giro del lago', 1000 + x * 0.01, x % 3000, printf('Nota %05d', x) FROM c").arg(rows));
        // Armed after the insert, so pages written early to free the cache do not count. For
        // nthWrite 3 this is 2.
        writesLeft = nthWrite - 1;
        ws.CommitTrans();
        _exit(0);   // the commit ended before the write it was meant to die at
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
        return false;
    // A commit with fewer writes than nthWrite ends in a normal exit, and so gives false.
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

bool LeaveInLog(const QString &path, const QString &sql)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Automatic checkpoints are off so that the rows stay in the log. The child is killed with
        // its connection open, because closing the last one would checkpoint the log and delete
        // it.
        sqlite3 *db = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK
            || sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0", nullptr, nullptr, nullptr)
                   != SQLITE_OK
            || sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            _exit(1);
        ::raise(SIGKILL);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
        return false;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL && QFileInfo(path + QStringLiteral("-wal")).size() > 0;
}

} // namespace testenv

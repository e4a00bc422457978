#pragma once
// Processes for the tests of the file lock and of crash recovery.
#include <QString>

#include <sys/types.h>

namespace testenv {

// Another process that tries a database file with SQLite itself, as the
// sqlite3 shell or a second program would. It is forked when made, so make it
// before the test opens any database: it then shares nothing with this
// process but the files.
class OtherProcess
{
public:
    OtherProcess();
    ~OtherProcess();
    OtherProcess(const OtherProcess &) = delete;
    OtherProcess &operator=(const OtherProcess &) = delete;

    // SQLite's result code for reading the file's schema, and for taking the
    // lock that a write needs (nothing is written): SQLITE_BUSY while the file
    // is held, SQLITE_OK when it is free.
    int read(const QString &path);
    int write(const QString &path);
    // Adds one athlete with a code of its own to [Dati Personali] and commits,
    // as another program saving a record would: SQLITE_OK when it is saved.
    int insert(const QString &path);

    // Opens path and keeps it open, with SQLite's journal_mode set to
    // journalMode, as a program that keeps its file open between saves does:
    // SQLITE_OK when it is open. Its file stays the one it opened, whatever
    // takes the name later.
    int hold(const QString &path, const QString &journalMode);
    // Starts adding an athlete through that connection, waiting as long as a
    // minute for the file's lock, without waiting for the answer;
    // insertResult() gives SQLite's result once the insert was committed or refused.
    void startInsert();
    int insertResult();

private:
    int ask(char op, const QString &path);
    bool send(char op, const QByteArray &payload);
    int receive();
    pid_t pid_ = -1;
    int to_ = -1, from_ = -1;
};

// Leaves a database as a process killed in the middle of a commit's writes
// leaves it: a child opens `path` through the program's layer, adds `rows`
// samples to [CampioniPercorsi] in one transaction, and kills itself with
// SIGKILL at the `nthWrite`-th write into the database file during the commit
// (the journal is whole on disk by then). True when the child died that way.
bool CrashDuringCommit(const QString &path, int rows, int nthWrite);

// Leaves a database as another SQLite program leaves it that switched it to
// write-ahead logging and ended without a checkpoint: a child opens `path`
// with SQLite itself, sets journal_mode WAL, runs `sql` (committed, so only
// the "-wal" file beside `path` holds it) and is killed with SIGKILL. True
// when the child died that way and the log is there.
bool LeaveInLog(const QString &path, const QString &sql);

} // namespace testenv

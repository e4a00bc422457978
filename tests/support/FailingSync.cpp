/*
 * Makes chosen disk syncs fail, both in the program's file routines and inside SQLite. FailingSync
 * installs a check that records each path and answers whether that sync succeeds.
 * FailingSqliteSync registers a default SQLite VFS that passes calls on to the real one and asks
 * the test's rule at each sync. Its record, rule and failure count are shared by the whole
 * process, so use one such object at a time.
 */
#include "FailingSync.h"

#include "platform/vb/Files.h"

namespace testenv {

FailingSync::FailingSync(int nth, bool onward) : nth_(nth), onward_(onward)
{
    vb::SetSyncCheck([this](const QString &path) {
        // Recorded before it is judged, so count() includes this sync. With nth 2 the answers are
        // true, false, true; with onward they are true, false, false.
        synced_ << path;
        return nth_ == 0 || (onward_ ? count() < nth_ : count() != nth_);
    });
}

FailingSync::~FailingSync()
{
    // The check holds a pointer to this object and must not outlive it.
    vb::SetSyncCheck({});
}

} // namespace testenv

#include <sqlite3.h>

#include <cstring>

namespace testenv {

namespace {

// A file of the shim: its methods, then the real file of the default VFS.
struct ShimFile
{
    // Has to come first: SQLite's sqlite3_file pointer is cast to ShimFile and back.
    sqlite3_file base;
    const char *path;
    sqlite3_file *real() { return reinterpret_cast<sqlite3_file *>(this + 1); }
};

sqlite3_vfs *realVfs = nullptr;
sqlite3_vfs shimVfs;
bool active = false;
FailingSqliteSync::Rule rule;
QStringList syncs;
int failures = 0;

sqlite3_file *inner(sqlite3_file *f) { return reinterpret_cast<ShimFile *>(f)->real(); }

int shimSync(sqlite3_file *f, int flags)
{
    const QString path = QString::fromUtf8(reinterpret_cast<ShimFile *>(f)->path);
    // Copied before the path is added, so the rule sees the earlier syncs without this one.
    const QStringList before = syncs;
    syncs << path;
    // Once a sync has failed the rule is not asked again, until failWhen or a new object resets
    // the count. The failing sync never reaches the real file.
    if (active && rule && failures == 0 && rule(path, before)) {
        ++failures;
        return SQLITE_IOERR_FSYNC;
    }
    return inner(f)->pMethods->xSync(inner(f), flags);
}

int shimClose(sqlite3_file *f)
{
    const int rc = inner(f)->pMethods->xClose(inner(f));
    f->pMethods = nullptr;
    return rc;
}

const sqlite3_io_methods &shimMethods()
{
    // Version 3 of the interface includes the shared-memory calls, which write-ahead logging uses,
    // and xFetch and xUnfetch.
    static const sqlite3_io_methods m = {
        3,
        shimClose,
        [](sqlite3_file *f, void *b, int n, sqlite3_int64 o) { return inner(f)->pMethods->xRead(inner(f), b, n, o); },
        [](sqlite3_file *f, const void *b, int n, sqlite3_int64 o) { return inner(f)->pMethods->xWrite(inner(f), b, n, o); },
        [](sqlite3_file *f, sqlite3_int64 s) { return inner(f)->pMethods->xTruncate(inner(f), s); },
        shimSync,
        [](sqlite3_file *f, sqlite3_int64 *s) { return inner(f)->pMethods->xFileSize(inner(f), s); },
        [](sqlite3_file *f, int l) { return inner(f)->pMethods->xLock(inner(f), l); },
        [](sqlite3_file *f, int l) { return inner(f)->pMethods->xUnlock(inner(f), l); },
        [](sqlite3_file *f, int *r) { return inner(f)->pMethods->xCheckReservedLock(inner(f), r); },
        [](sqlite3_file *f, int op, void *a) { return inner(f)->pMethods->xFileControl(inner(f), op, a); },
        [](sqlite3_file *f) { return inner(f)->pMethods->xSectorSize(inner(f)); },
        [](sqlite3_file *f) { return inner(f)->pMethods->xDeviceCharacteristics(inner(f)); },
        [](sqlite3_file *f, int p, int s, int e, void volatile **o) {
            return inner(f)->pMethods->xShmMap(inner(f), p, s, e, o);
        },
        [](sqlite3_file *f, int o, int n, int fl) { return inner(f)->pMethods->xShmLock(inner(f), o, n, fl); },
        [](sqlite3_file *f) { inner(f)->pMethods->xShmBarrier(inner(f)); },
        [](sqlite3_file *f, int d) { return inner(f)->pMethods->xShmUnmap(inner(f), d); },
        [](sqlite3_file *f, sqlite3_int64 o, int n, void **p) { return inner(f)->pMethods->xFetch(inner(f), o, n, p); },
        [](sqlite3_file *f, sqlite3_int64 o, void *p) { return inner(f)->pMethods->xUnfetch(inner(f), o, p); },
    };
    return m;
}

int shimOpen(sqlite3_vfs *, const char *name, sqlite3_file *f, int flags, int *outFlags)
{
    auto *s = reinterpret_cast<ShimFile *>(f);
    s->path = name;
    const int rc = realVfs->xOpen(realVfs, name, s->real(), flags, outFlags);
    // SQLite calls xClose when pMethods is set, even after a failed open, so it stays null if the
    // real VFS left it null.
    f->pMethods = s->real()->pMethods ? &shimMethods() : nullptr;
    return rc;
}

} // namespace

FailingSqliteSync::FailingSqliteSync(Rule fails)
{
    // Looked up once: while the shim is the default, the same call would return the shim, whose
    // xOpen would then call itself.
    if (!realVfs) {
        realVfs = sqlite3_vfs_find(nullptr);
        shimVfs = *realVfs;
        shimVfs.zName = "vx-failing-sync";
        // SQLite allocates this many bytes for each file, which must hold the ShimFile and the
        // real file behind it.
        shimVfs.szOsFile = static_cast<int>(sizeof(ShimFile)) + realVfs->szOsFile;
        shimVfs.xOpen = shimOpen;
    }
    sqlite3_vfs_register(&shimVfs, 1);
    active = true;
    syncs.clear();
    failures = 0;
    rule = std::move(fails);
}

FailingSqliteSync::~FailingSqliteSync()
{
    // Files opened through it may still be open: it stays registered, passing every sync on.
    active = false;
    rule = {};
    sqlite3_vfs_register(realVfs, 1);
}

// Starts afresh with files already open: the record empties and one more sync can fail.
void FailingSqliteSync::failWhen(Rule fails)
{
    syncs.clear();
    failures = 0;
    rule = std::move(fails);
}

const QStringList &FailingSqliteSync::synced() const
{
    return syncs;
}

int FailingSqliteSync::failed() const
{
    return failures;
}

} // namespace testenv

/*
 * Builds a complete file in the target's folder and swaps it in by rename, and judges beforehand
 * whether the target may be overwritten. Temporary names embed the user's file name and the
 * process id, so a later cleanup can match leftovers by pattern and ask whether their owner still
 * runs. Failures travel as Italian text: the sync helpers fill a why argument and the commit
 * functions return it, empty meaning success. The open-database check, the sync check and the
 * question asker are process-wide callbacks that stay in force until set again.
 */
#include "platform/vb/Files.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vb {

namespace {

const QString kSuffix = QStringLiteral(".vxtmp");
// Must differ from kSuffix: leftBy selects by suffix, and what it finds under kSuffix is deleted,
// while a file set aside is the user's own data.
const QString kAsideSuffix = QStringLiteral(".vxold");

// ".<name>.<pid>.<8 hex><suffix>", with SQLite's companion files after it.
QRegularExpression tempPattern(const QString &name, const QString &suffix = kSuffix)
{
    // Escaping makes a name such as "a+b.txt" match literally. Group 1 is the process id that
    // leftBy reads. Both values go in with one arg call, so a "%2" inside the file name is not
    // substituted.
    return QRegularExpression(QStringLiteral("^\\.%1\\.(\\d+)\\.[0-9a-f]{8}%2(-journal|-wal|-shm)?$")
                                  .arg(QRegularExpression::escape(name), QRegularExpression::escape(suffix)));
}

// The user's file a temporary of ours is named after (the name itself otherwise).
QString rootName(const QString &name)
{
    // ".report.pdf.123.0a1b2c3d.vxtmp" gives back "report.pdf", so temporaries of temporaries
    // don't grow longer names and are found by the same cleanup.
    static const QRegularExpression ours(QStringLiteral("^\\.(.+)\\.\\d+\\.[0-9a-f]{8}\\.vxtmp$"));
    const auto m = ours.match(name);
    return m.hasMatch() ? m.captured(1) : name;
}

// Signal 0 delivers nothing and only tests for existence; EPERM means the process exists but may
// not be signalled. A process id the system has since reused counts as running, so the file then
// stays.
bool processRuns(qint64 pid)
{
    // Keeps the cast to pid_t from producing zero or a negative number, which kill takes as a
    // process group.
    if (pid <= 0 || pid > 0x7fffffff)
        return false;
    if (pid == ::getpid())
        return true;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

} // namespace

namespace {

QString pathBeside(const QString &target, const QString &suffix)
{
    const QFileInfo fi(target);
    const QString root = rootName(fi.fileName());
    // Draws random names until one is free. Nothing is reserved by this, so whoever creates the
    // file must still open it exclusively, as ReplaceFileWith does. The number is padded to 8 hex
    // digits (1f2 becomes 000001f2) because tempPattern demands exactly 8.
    for (;;) {
        const QString n = fi.absoluteDir().filePath(
            QStringLiteral(".%1.%2.%3").arg(root).arg(::getpid())
                .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'))
            + suffix);
        // exists() follows links and denies a dangling one, so links are tested for separately.
        if (!QFileInfo::exists(n) && !QFileInfo(n).isSymLink())
            return n;
    }
}

// The files beside target of that suffix that processes no longer running left.
QStringList leftBy(const QString &target, const QString &suffix)
{
    const QFileInfo fi(target);
    const QDir dir = fi.absoluteDir();
    const QString root = rootName(fi.fileName());
    const QRegularExpression re = tempPattern(root, suffix);
    // Hidden is needed because the names begin with a dot. The wildcard only narrows the listing;
    // the regular expression decides. Sorting by name gives callers a stable order.
    const QStringList names = dir.entryList({QStringLiteral(".") + root + QStringLiteral(".*")},
                                            QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    QStringList out;
    for (const QString &n : names) {
        const auto m = re.match(n);
        if (m.hasMatch() && !processRuns(m.captured(1).toLongLong()))
            out << dir.filePath(n);
    }
    return out;
}

} // namespace

QString TempPathBeside(const QString &target)
{
    return pathBeside(target, kSuffix);
}

void RemoveStaleTemps(const QString &target)
{
    for (const QString &f : leftBy(target, kSuffix))
        QFile::remove(f);
}

QString AsidePathBeside(const QString &target)
{
    return pathBeside(target, kAsideSuffix);
}

QString LeftAside(const QString &target)
{
    // Companion files are skipped because the caller wants the set-aside file itself; with several
    // left, the first by name is returned.
    for (const QString &f : leftBy(target, kAsideSuffix))
        if (!f.endsWith(QLatin1String("-journal")) && !f.endsWith(QLatin1String("-wal")) && !f.endsWith(QLatin1String("-shm")))
            return f;
    return QString();
}

bool SameFile(const QString &a, const QString &b)
{
    // stat follows symbolic links, so a link and its target count as one file. A path that cannot
    // be examined makes the answer false.
    struct stat x, y;
    return ::stat(QFile::encodeName(a).constData(), &x) == 0 && ::stat(QFile::encodeName(b).constData(), &y) == 0
           && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

void RemoveTemp(const QString &temp)
{
    // The empty tail is the temporary itself. Companions that don't exist are simply not removed,
    // so this suits any kind of temporary.
    for (const char *tail : {"", "-journal", "-wal", "-shm"})
        QFile::remove(temp + QLatin1String(tail));
}

namespace {

bool (*g_openHere)(const QString &) = nullptr;
std::function<bool(const QString &)> g_syncCheck;

// The reason for a failed step, in the user's words.
QString reasonOf(int err)
{
    switch (err) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("il disco è pieno");
    case EROFS:
        return QStringLiteral("il disco è di sola lettura");
    case EACCES:
    case EPERM:
        return QStringLiteral("accesso negato");
    case EIO:
        return QStringLiteral("errore di lettura o scrittura del disco");
    default:
        return QStringLiteral("errore di sistema %1 (%2)").arg(err).arg(QString::fromLocal8Bit(std::strerror(err)));
    }
}

// Always returns false, so a caller can report and leave in one statement. The error number is
// passed in because errno may change before the text is built.
bool fail(QString *why, const QString &path, int err)
{
    if (why)
        *why = QStringLiteral("Impossibile scrivere il file '%1' su disco: %2.")
                   .arg(QDir::toNativeSeparators(path), reasonOf(err));
    return false;
}

// name is what gets opened and synced, shown is what the message names: for a folder sync that is
// the file the user knows, not the folder.
bool syncFd(const QByteArray &name, int flags, const QString &shown, QString *why)
{
    const int fd = ::open(name.constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return fail(why, shown, errno);
    int rc;
    // A refusal by the check skips fsync and poses as an I/O error, so the rest of the path runs
    // as for a real failure.
    if (g_syncCheck && !g_syncCheck(QFile::decodeName(name))) {
        rc = -1;
        errno = EIO;
    } else {
        do
            rc = ::fsync(fd);
        while (rc != 0 && errno == EINTR);
    }
    // Saved before close, which may overwrite errno. A close failure is reported only when the
    // sync worked; otherwise the earlier error is the one told.
    const int err = errno;
    if (::close(fd) != 0 && rc == 0)
        return fail(why, shown, errno);
    if (rc != 0)
        return fail(why, shown, err);
    return true;
}

} // namespace

bool SyncFile(const QString &path, QString *why)
{
    return syncFd(QFile::encodeName(path), O_RDONLY, path, why);
}

bool SyncFolderOf(const QString &path, QString *why)
{
    const QString dir = QFileInfo(path).absolutePath();
    return syncFd(QFile::encodeName(dir), O_RDONLY | O_DIRECTORY, path, why);
}

QString CommitBeside(const QString &temp, const QString &target)
{
    QString why;
    // The data must reach the disk before the rename; otherwise a crash could leave the target's
    // name on incomplete content. The message from SyncFile names the temporary, so its path is
    // swapped for the target's.
    if (!SyncFile(temp, &why)) {
        RemoveTemp(temp);
        return why.replace(QDir::toNativeSeparators(temp), QDir::toNativeSeparators(target))
               + QStringLiteral(" Il file precedente non è stato modificato.");
    }
    if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) != 0) {
        fail(&why, target, errno);
        RemoveTemp(temp);
        return why + QStringLiteral(" Il file precedente non è stato modificato.");
    }
    // The new name is only on disk once its folder is.
    if (!SyncFolderOf(target, &why))
        return why;
    return QString();
}

QString CommitNewBeside(const QString &temp, const QString &target)
{
    QString why;
    if (!SyncFile(temp, &why)) {
        RemoveTemp(temp);
        return why.replace(QDir::toNativeSeparators(temp), QDir::toNativeSeparators(target));
    }
    const QByteArray t = QFile::encodeName(temp), n = QFile::encodeName(target);
    // The kernel tests for an existing target and renames in one step, so a file created by
    // another process in the meantime is not overwritten.
    int rc = ::renameat2(AT_FDCWD, t.constData(), AT_FDCWD, n.constData(), RENAME_NOREPLACE);
    // Where the file system cannot rename so: a second name made and the first
    // dropped, as link() never replaces a file either.
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS) && (rc = ::link(t.constData(), n.constData())) == 0)
        ::unlink(t.constData());
    if (rc != 0) {
        // Saved before RemoveTemp, whose own calls may change errno.
        const int err = errno;
        RemoveTemp(temp);
        if (err == EEXIST)
            return QStringLiteral("Il file '%1' esiste già.").arg(QDir::toNativeSeparators(target));
        fail(&why, target, err);
        return why;
    }
    if (!SyncFolderOf(target, &why)) {
        ::unlink(n.constData());
        return why;
    }
    return QString();
}

void SetSyncCheck(std::function<bool(const QString &)> check)
{
    g_syncCheck = std::move(check);
}

void SetOpenDatabaseCheck(bool (*check)(const QString &))
{
    g_openHere = check;
}

bool IsDatabaseFile(const QString &path)
{
    if (g_openHere && g_openHere(path))
        return true;
    const QFileInfo fi(path);
    if (!fi.exists() || !fi.isFile())
        return false;
    const int fd = ::open(QFile::encodeName(fi.absoluteFilePath()).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    char head[16] = {};
    const ssize_t n = ::read(fd, head, sizeof head);
    ::close(fd);
    // The 16 bytes compared are the 15 letters and the literal's closing NUL. A shorter file
    // cannot match.
    return n == static_cast<ssize_t>(sizeof head) && std::memcmp(head, "SQLite format 3", 16) == 0;
}

QString DatabaseTargetRefusal(const QString &path)
{
    return QStringLiteral("Il file '%1' è un database: non può essere sovrascritto. Scegliere un altro nome.")
        .arg(QDir::toNativeSeparators(path));
}

QString FollowLinks(const QString &path)
{
    QString file = path;
    // The limit of 40 ends a ring of links, which would otherwise be followed forever.
    // symLinkTarget gives an absolute path, so a relative link resolves from its own folder.
    for (int hops = 0; hops < 40 && QFileInfo(file).isSymLink(); ++hops)
        file = QFileInfo(file).symLinkTarget();
    return file;
}

namespace {
std::function<bool(const QString &)> &replaceAsker()
{
    // Created at first use, so it is ready even for a caller that runs during static
    // initialisation.
    static std::function<bool(const QString &)> ask;
    return ask;
}
} // namespace

bool IsFileOfKind(const QString &path, FileKind kind)
{
    const QFileInfo fi(path);
    // Nothing is lost when nothing is there, so true here means "no need to ask".
    if (!fi.exists())
        return true;
    if (IsDatabaseFile(path))
        return false;
    if (!fi.isFile())
        return true;   // a folder or a device is never replaced: the write itself says why
    QFile f(path);
    // A file that cannot be read cannot be told apart: it is asked about.
    if (!f.open(QIODevice::ReadOnly))
        return false;
    if (f.size() == 0)
        return true;
    switch (kind) {
    case FileKind::Pdf: return f.read(5) == "%PDF-";
    case FileKind::Bmp: return f.read(2) == "BM";
    case FileKind::Jpeg: return f.read(3) == QByteArray("\xFF\xD8\xFF", 3);
    case FileKind::Text:
        // Reads 64 KiB at a time and stops at the first NUL. An empty chunk before the end means a
        // failed read, which counts as not being text, so the user is asked.
        while (!f.atEnd()) {
            const QByteArray chunk = f.read(1 << 16);
            if (chunk.isEmpty() || chunk.contains('\0'))
                return false;
        }
        return true;
    }
    return false;
}

QString ReplaceQuestion(const QString &path, FileKind kind)
{
    QString what;
    switch (kind) {
    case FileKind::Pdf: what = QStringLiteral("un documento PDF"); break;
    case FileKind::Bmp: what = QStringLiteral("un'immagine BMP"); break;
    case FileKind::Jpeg: what = QStringLiteral("un'immagine JPEG"); break;
    case FileKind::Text: what = QStringLiteral("un file di testo"); break;
    }
    return QStringLiteral("Il file '%1' esiste già e non è %2: sostituendolo, il suo contenuto andrà perso.\n"
                          "Sostituire il file?")
        .arg(QDir::toNativeSeparators(path), what);
}

bool MayReplaceWith(const QString &path, FileKind kind)
{
    if (IsFileOfKind(path, kind))
        return true;
    const auto &ask = replaceAsker();
    return ask && ask(ReplaceQuestion(path, kind));
}

std::function<bool(const QString &)> SetReplaceAsker(std::function<bool(const QString &)> ask)
{
    // The old function is moved out before the slot is refilled, which lets a caller restore it by
    // passing it back in.
    std::function<bool(const QString &)> before = std::move(replaceAsker());
    replaceAsker() = std::move(ask);
    return before;
}

QString ReplaceFileWith(const QString &target, const QByteArray &bytes,
                        const std::function<void(const QString &temp)> &prepare)
{
    const auto failed = [&target](const QString &why) {
        return QStringLiteral("Impossibile scrivere il file '%1': %2. Il file precedente non è stato modificato.")
            .arg(QDir::toNativeSeparators(target), why);
    };
    // A link stays a link: the file it names is the one replaced.
    const QString file = FollowLinks(target);
    // What an earlier write killed on its way left goes with this one.
    RemoveStaleTemps(file);
    const QString temp = TempPathBeside(file);
    QFile out(temp);
    // NewOnly: a name that appeared since it was chosen is never written through.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return failed(out.errorString());
    // flush brings buffered write errors out while the temporary can still be dropped. A short
    // write counts as a failure too.
    if (out.write(bytes) != bytes.size() || !out.flush()) {
        // Taken before close, which clears the device's error text.
        const QString why = out.errorString();
        out.close();
        RemoveTemp(temp);
        return failed(why);
    }
    out.close();
    // The file replaced keeps who may read it: a private file does not become readable to all.
    if (const QFileInfo old(file); old.isFile())
        QFile::setPermissions(temp, old.permissions());
    // Runs after the close and before the commit, so whatever it changes in the file is synced and
    // appears under the target's name together with the bytes.
    if (prepare)
        prepare(temp);
    return CommitBeside(temp, file);
}

} // namespace vb

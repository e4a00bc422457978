/*
 * Damages closed SQLite files at chosen bytes and reads back what SQLite and the raw file then
 * say. Page size, root pages and stored schema texts come from queries through queryValue; each
 * change then reads the whole file into memory, alters the bytes and writes it all back. No
 * connection may be open on the file meanwhile, since SQLite would not notice the change. Take
 * page numbers and schema texts before damaging the header or schema, because the queries need
 * both readable.
 */
#include "support/DamagedDb.h"
#include "support/SampleDb.h"
#include "platform/dao/native.h"

#include <QByteArray>
#include <QFile>
#include <sqlite3.h>
#include <functional>
#include <stdexcept>

namespace testenv {

namespace {

// One value of a query on the file, opened read-only for just this query.
QString queryValue(const QString &path, const QString &sql, const QString &bind = QString())
{
    sqlite3 *db = nullptr;
    QString out;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK) {
            const QByteArray b = bind.toUtf8();
            // A null bind means the query has no ?1; an empty but non-null string is still bound.
            if (!bind.isNull())
                sqlite3_bind_text(st, 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            // A row gives its first column as text and no row leaves the result null. An SQL error
            // gives SQLite's message in place of a value, so a caller using toInt() gets 0 from
            // it.
            const int rc = sqlite3_step(st);
            if (rc == SQLITE_ROW)
                out = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
            else if (rc != SQLITE_DONE)
                out = QString::fromUtf8(sqlite3_errmsg(db));
        } else {
            out = QString::fromUtf8(sqlite3_errmsg(db));
        }
        sqlite3_finalize(st);
    }
    // Runs after a failed open too, as SQLite usually hands out a handle even then.
    sqlite3_close_v2(db);
    return out;
}

} // namespace

// Row x lies at 100 + x * 0.001, so x = 5 is at 100.005 with the note N00005; heights start again
// from 0 at every multiple of 3000.
void AddSamples(const QString &path, int n, int width)
{
    auto db = dao::OpenDatabase(path, true, false, SampleDb::connect());
    dao::native::ExecuteScript(*db, QStringLiteral(
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) "
        "INSERT INTO CampioniSalite (IDPercorso, DistParz, Altezza, Note) "
        "SELECT 'Salita Test', 100 + x * 0.001, x % 3000, printf('N%05d', x) %2 FROM c")
        .arg(n).arg(width > 0 ? QStringLiteral("|| hex(randomblob(%1))").arg(width) : QString()));
    // The connection ends here because the other routines work on the file's bytes.
    db->Close();
}

QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return f.readAll();
}

// Truncating matters when the new data is shorter, as after CutTail: the old tail would otherwise
// stay in the file. A short write throws.
void WriteFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

int PageSize(const QString &path)
{
    return queryValue(path, QStringLiteral("PRAGMA page_size")).toInt();
}

// SQLite numbers pages from 1, so 0 means that no such name was found or the query failed.
int RootPage(const QString &path, const QString &name)
{
    return queryValue(path, QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = ?1"), name).toInt();
}

// The offset counts from the page's start: page 3, offset 8 with 4096-byte pages is byte 2 * 4096
// + 8 = 8200. The same call made twice restores the bytes as long as the page size can still be
// read.
void FlipBytes(const QString &path, int page, int offset, int count)
{
    QByteArray data = ReadFile(path);
    const qsizetype at = qsizetype(page - 1) * PageSize(path) + offset;
    // Checked before anything is written, so a range beyond the end leaves the file as it was.
    if (page < 1 || at + count > data.size())
        throw std::runtime_error("no such page");
    for (qsizetype i = at; i < at + count; ++i)
        data[i] = char(~uchar(data[i]));
    WriteFile(path, data);
}

QString SchemaText(const QString &path, const QString &name)
{
    return queryValue(path, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = ?1"), name);
}

void GarbleSchemaText(const QString &path, const QStringList &names)
{
    // Every text is read before any is changed: a damaged one stops SQLite
    // from reading the schema at all.
    std::vector<QByteArray> heads;
    for (const QString &name : names) {
        const QString sql = SchemaText(path, name);
        const QString quoted = QLatin1Char('"') + name + QLatin1Char('"');
        // The head runs from CREATE to the end of the first quoted name, so the name has to stand
        // in double quotes in the stored text.
        const qsizetype end = sql.indexOf(quoted);
        if (!sql.startsWith(QLatin1String("CREATE")) || end < 0)
            throw std::runtime_error("no stored text for " + name.toStdString());
        heads.push_back(sql.left(end + quoted.size()).toUtf8());
    }
    QByteArray data = ReadFile(path);
    for (const QByteArray &head : heads) {
        // A second match would leave it open which copy the schema uses, and no match can mean
        // that the text is split between pages. Both throw before the file is written.
        const qsizetype at = data.indexOf(head);
        if (at < 0 || data.indexOf(head, at + 1) >= 0)
            throw std::runtime_error("a stored text is not in the file once in one piece: " + head.toStdString());
        // Three bytes replace three, so lengths and offsets in the page still hold.
        data.replace(at + head.size(), 3, "@#!");
    }
    WriteFile(path, data);
}

// Walks the b-tree from the root by SQLite's file format, in which numbers are big-endian: the
// bytes 2 and 5 make 2 * 256 + 5 = 517.
TreePages TablePages(const QString &path, const QString &table)
{
    const QByteArray data = ReadFile(path);
    const int size = PageSize(path);
    const auto byte = [&](qsizetype at) { return uchar(data.at(at)); };
    const auto be16 = [&](qsizetype at) { return (byte(at) << 8) | byte(at + 1); };
    const auto be32 = [&](qsizetype at) { return int((uint(be16(at)) << 16) | uint(be16(at + 2))); };
    TreePages out;
    const std::function<void(int, bool)> walk = [&](int page, bool root) {
        const qsizetype base = qsizetype(page - 1) * size;
        // Page 1 starts with the 100-byte file header, and its page header follows that.
        const qsizetype head = base + (page == 1 ? 100 : 0);
        // 0x0d marks a table leaf and 0x05 a table interior page. Any other type, such as an index
        // page, throws.
        if (byte(head) == 0x0d) {
            out.leaves.push_back(page);
            return;
        }
        if (byte(head) != 0x05)
            throw std::runtime_error("not a table b-tree page");
        if (!root)
            out.inner.push_back(page);
        // The cell pointers follow the 12-byte interior header, and each cell begins with its left
        // child's page number. Pointers count from the page's start, hence base and not head. The
        // rightmost child is in the header and is walked last, which keeps the leaves in row id
        // order.
        for (int i = 0; i < be16(head + 3); ++i)
            walk(be32(base + be16(head + 12 + 2 * i)), false);
        walk(be32(head + 8), false);
    };
    walk(RootPage(path, table), true);
    return out;
}

void FillBytes(const QString &path, int page, int offset, int count, char value)
{
    QByteArray data = ReadFile(path);
    const qsizetype at = qsizetype(page - 1) * PageSize(path) + offset;
    if (page < 1 || at + count > data.size())
        throw std::runtime_error("no such page");
    for (qsizetype i = at; i < at + count; ++i)
        data[i] = value;
    WriteFile(path, data);
}

QByteArray HeaderDamagedDb(const QString &path)
{
    // QFile::copy does not overwrite, so an older file has to go first. The copy also takes over
    // the template's permissions, so write access is set before the bytes are changed.
    QFile::remove(path);
    if (!QFile::copy(SampleDb::templatePath(), path) || !QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner))
        throw std::runtime_error("template not copied");
    FlipBytes(path, 1, 0, 16);
    return ReadFile(path);
}

void SwapFirstCells(const QString &path, int page)
{
    QByteArray data = ReadFile(path);
    const int size = PageSize(path);
    // Page 1 carries the file header before its own page header.
    const qsizetype head = qsizetype(page - 1) * size + (page == 1 ? 100 : 0);
    if (uchar(data[head]) != 0x0d)
        throw std::runtime_error("not a table leaf page");
    // Bytes 3 and 4 of the page header hold the cell count, and the two-byte pointers start after
    // the 8 bytes of a leaf header. Swapping two pointers changes the reading order while the
    // cells stay in place.
    const int cells = (uchar(data[head + 3]) << 8) | uchar(data[head + 4]);
    if (cells < 2)
        throw std::runtime_error("fewer than two cells");
    const qsizetype ptr = head + 8;
    std::swap(data[ptr], data[ptr + 2]);
    std::swap(data[ptr + 1], data[ptr + 3]);
    WriteFile(path, data);
}

void CutTail(const QString &path, qint64 bytes)
{
    const QByteArray data = ReadFile(path);
    WriteFile(path, data.left(data.size() - bytes));
}

// The argument 1 stops the check at its first problem. When the check cannot run at all, the text
// is SQLite's error message.
QString IntegrityCheck(const QString &path)
{
    return queryValue(path, QStringLiteral("PRAGMA integrity_check(1)"));
}

// Has its own query because queryValue would turn an error into 0, the count of an empty table. A
// table name cannot be bound, so it is put into the SQL in quotes.
int CountRows(const QString &path, const char *table)
{
    sqlite3 *db = nullptr;
    int n = -1;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, QByteArray("SELECT count(*) FROM \"") + table + "\"", -1, &st, nullptr) == SQLITE_OK
            && sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(db);
    return n;
}

} // namespace testenv

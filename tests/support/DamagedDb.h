#pragma once
// Damage made to order in a closed database file, as a failing disk or an
// interrupted copy leaves it: the pages are found through SQLite (page size,
// a table's root page), the bytes changed in the file itself.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace testenv {

// Adds n samples to the climb "Salita Test" of a sample database (closed), so
// that the samples table spans many pages under an interior root page: notes
// "N00001", "N00002"..., each followed by about `width` more bytes.
void AddSamples(const QString &path, int n, int width = 0);

// The rows of a table, read as any SQLite program reads the file (read-only,
// without the program's layer); -1 when the file or the table cannot be read.
int CountRows(const QString &path, const char *table);

// A file's bytes, read or written whole.
QByteArray ReadFile(const QString &path);
void WriteFile(const QString &path, const QByteArray &data);

// The page size of a database file and the root page (1-based) of one of its
// tables or indexes.
int PageSize(const QString &path);
int RootPage(const QString &path, const QString &name);

// The pages of a table's b-tree, read from the file as it stands: its leaf
// pages in row id order, and its interior pages below the root.
struct TreePages
{
    std::vector<int> leaves;
    std::vector<int> inner;
};
TreePages TablePages(const QString &path, const QString &table);

// Writes `count` bytes of `value` at `offset` into page `page`.
void FillBytes(const QString &path, int page, int offset, int count, char value);

// Inverts every bit of `count` bytes at `offset` into page `page`.
void FlipBytes(const QString &path, int page, int offset, int count);

// Swaps the first two cell pointers of a table's leaf page, so its rows read
// out of row id order ("Rowid ... out of order").
void SwapFirstCells(const QString &path, int page);

// The stored text that creates the table, index or view `name`.
QString SchemaText(const QString &path, const QString &name);

// Changes three bytes of the stored text that creates each table, index or
// view named, right after its name, so that the text no longer parses; the
// names and root pages that the schema lists stay as they were.
void GarbleSchemaText(const QString &path, const QStringList &names);

// A copy of the template at path whose first 16 bytes (SQLite's mark) are
// inverted: its rows are still there, but nothing takes it for a database.
// Returns its bytes.
QByteArray HeaderDamagedDb(const QString &path);

// Cuts the last `bytes` bytes off the file.
void CutTail(const QString &path, qint64 bytes);

// The first line of SQLite's integrity check ("ok" for a sound file), read
// without taking the file for longer than the check.
QString IntegrityCheck(const QString &path);

} // namespace testenv

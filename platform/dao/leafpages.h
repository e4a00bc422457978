#pragma once
// The rows of a damaged database read from its table leaf pages, for the
// rows that SQLite's own walk cannot reach: those under a damaged interior or
// root page, or past a page whose damage misleads its searches. The file is
// read through the open connection's own handle (never a descriptor of ours,
// whose closing would drop the connection's locks), and every byte of it is
// taken as hostile: page numbers stay within the file, chains never loop,
// sizes stay within their page.
#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_file;

namespace dao::detail {

// One value of a row as the record stores it.
struct PageValue
{
    int type = 5;          // SQLite's storage class (SQLITE_NULL)
    long long i = 0;
    double d = 0;
    QByteArray bytes;      // a text in the file's encoding, or a blob
};

// The raw bytes of the file an open connection reads, through its own handle.
class FileBytes
{
public:
    explicit FileBytes(sqlite3 *db);
    bool ok() const { return f_ != nullptr; }
    long long size() const { return size_; }
    // Bytes past the end of the file read as zeros, as SQLite reads them.
    bool read(void *to, int count, long long offset) const;

private:
    sqlite3_file *f_ = nullptr;
    long long size_ = 0;
};

class LeafPages
{
public:
    struct Table
    {
        QString name;
        unsigned root = 0;
        // Per declared column: 'T' a column that keeps numbers as text, 'N'
        // one that may hold anything.
        QByteArray affinity;
    };

    explicit LeafPages(sqlite3 *db);
    ~LeafPages();
    LeafPages(const LeafPages &) = delete;
    LeafPages &operator=(const LeafPages &) = delete;

    // False when the header gives no page size to read by.
    bool usable() const;
    // SQLITE_UTF8, SQLITE_UTF16LE or SQLITE_UTF16BE: how the texts are stored.
    int textEncoding() const;

    // Gives every table leaf page of the file to its table: by the trees that
    // lead to it from the tables' root pages, otherwise, where damage broke
    // the way, by the shape of its rows and the key ranges the damage left
    // open. A page that fits more than one table is left out.
    void map(const std::vector<Table> &tables);

    // The rows of table t, each once per cell: first those lying where the
    // tree puts their row id, then the rest. True when the table met no damage
    // (no broken tree, no cell that could not be read).
    using Row = std::function<void(long long rowid, const std::vector<PageValue> &values)>;
    bool rows(size_t t, const Row &row);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace dao::detail

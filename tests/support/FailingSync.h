#pragma once
// The disk of the file routines failing at one sync: while it lives, the nth
// sync from its making fails as a failing disk makes it fail (0: none does),
// and with onward every sync after it too, as a disk that has gone bad; every
// sync asked is counted and named.
#include <QString>
#include <QStringList>

#include <functional>

namespace testenv {

class FailingSync
{
public:
    explicit FailingSync(int nth = 0, bool onward = false);
    ~FailingSync();
    FailingSync(const FailingSync &) = delete;
    FailingSync &operator=(const FailingSync &) = delete;

    int count() const { return static_cast<int>(synced_.size()); }
    // The paths synced, in order: files, and the folders they sit in.
    const QStringList &synced() const { return synced_; }

private:
    int nth_;
    bool onward_;
    QStringList synced_;
};

} // namespace testenv

namespace testenv {

// The same for SQLite's own syncs (the database file and its journal), which
// do not go through the file routines. While it lives, every SQLite file
// opened syncs through it: each sync is named in synced(), and the first one
// the test's rule picks fails with an I/O error, as a failing disk makes
// fdatasync fail (the syncs after it pass). Make it before the database is
// opened.
class FailingSqliteSync
{
public:
    // path: the file being synced; before: the files synced before it.
    using Rule = std::function<bool(const QString &path, const QStringList &before)>;

    explicit FailingSqliteSync(Rule fails = {});
    ~FailingSqliteSync();
    FailingSqliteSync(const FailingSqliteSync &) = delete;
    FailingSqliteSync &operator=(const FailingSqliteSync &) = delete;

    void failWhen(Rule fails);
    const QStringList &synced() const;
    int failed() const;
};

} // namespace testenv

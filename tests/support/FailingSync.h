#pragma once
// The disk of the file routines failing at one sync: while it lives, the nth
// sync from its making fails as a failing disk makes it fail (0: none does),
// and with onward every sync after it too, as a disk that has gone bad; every
// sync asked is counted and named.
#include <QString>
#include <QStringList>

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

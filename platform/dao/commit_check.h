#pragma once
// A commit that SQLite reported failed after its commit point: the rows are in
// the file all the same. What a job wrote is told apart by a state of its
// tables read through its own connection, before and after.
#include "platform/dao/dao.h"

#include <QStringList>
#include <QVariant>

#include <functional>
#include <utility>

namespace dao {

// For each table: its rows, the sum of their row ids and the sums of the
// columns named. Any insert or delete, and any change of those columns,
// changes it.
QVariant TablesState(Database &db, const QList<std::pair<QString, QStringList>> &tables);

// After a failed commit and a rollback: true when no transaction of ws is
// left and state, read now, is the one the job reached (and not the one it
// began from), so its rows are in the file. False when state cannot be read.
bool CommittedAfterAll(Workspace &ws, const QVariant &began, const QVariant &reached,
                       const std::function<QVariant()> &state);

// The warning for such a commit, naming the file.
QString CommittedDespiteDiskErrorText(const QString &file);

} // namespace dao

/*
 * Decides whether a job's rows reached the file although the commit reported an error, by
 * comparing table summaries. Summaries are comparable only when taken with the same tables and
 * columns in the same order.
 */
#include "platform/dao/commit_check.h"

#include <QDir>

namespace dao {

QVariant TablesState(Database &db, const QList<std::pair<QString, QStringList>> &tables)
{
    QVariantList state;
    for (const auto &[table, columns] : tables) {
        // For columns A and B this yields four values: the count, the row id sum and two column
        // sums. An empty table gives 0 and nulls.
        QString sql = QStringLiteral("SELECT Count(*), Sum(rowid)");
        for (const QString &column : columns)
            sql += QStringLiteral(", Sum([") + column + QStringLiteral("])");
        auto rs = db.OpenRecordset(sql + QStringLiteral(" FROM [") + table + QStringLiteral("]"), dbOpenSnapshot);
        for (int i = 0; i < rs->FieldCount(); ++i)
            state << rs->Fields(i).Value();
        rs->Close();
    }
    return state;
}

bool CommittedAfterAll(Workspace &ws, const QVariant &began, const QVariant &reached,
                       const std::function<QVariant()> &state)
{
    // Equal began and reached states could not tell a kept commit from a lost one. Inside an open
    // transaction the connection would see its own uncommitted rows.
    if (!state || !reached.isValid() || reached == began || ws.TransactionLevel() != 0)
        return false;
    try {
        return state() == reached;
    } catch (...) {
        return false;
    }
}

QString CommittedDespiteDiskErrorText(const QString &file)
{
    return QStringLiteral("Il disco ha segnalato un errore alla fine della scrittura del file '%1'.\n"
                          "I dati risultano comunque salvati nel file: è bene controllarlo.")
        .arg(QDir::toNativeSeparators(file));
}

} // namespace dao

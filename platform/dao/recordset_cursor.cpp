/*
 * Keeps a recordset's position, loads its rows and runs its searches. In a keyed recordset the
 * position is an index into a list of rowids that clones share, so sync must follow their changes
 * before the index is used. settle then turns a target index into an existing row, through
 * rowExists and, for snapshots, a window of rows read in one batch. Loaded rows and windows count
 * as current while the database's data version is unchanged. A lazy recordset takes its rows from
 * the shared cache and needs none of these checks.
 */
#include "platform/dao/core.h"
#include "platform/dao/dialect.h"
#include "platform/dao/values.h"

#include <QtEndian>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>

namespace dao {

using detail::ColInfo;
using detail::DbCore;
using detail::Keyset;
using detail::RowCache;
using detail::RsCore;
using detail::Shared;
using detail::Stmt;

namespace detail {

namespace {

// Null stays null whatever the type, so an unset field of a new row reads as null and not as 0 or
// False.
QVariant typed(const QVariant &stored, int type)
{
    // An edit-buffer value (stored form) as the field's reader expects it.
    if (stored.isNull() || !stored.isValid())
        return QVariant();
    switch (type) {
    case dbDate: return QVariant::fromValue(vb::Date(stored.toDouble()));
    case dbSingle: return QVariant(stored.toFloat());
    case dbBoolean: return QVariant(stored.toDouble() != 0);
    case dbByte:
    case dbInteger:
    case dbLong: return QVariant(stored.toInt());
    case dbDouble:
    case dbCurrency: return QVariant(stored.toDouble());
    default: return stored;
    }
}

} // namespace

void RsCore::requireOpen() const
{
    if (!open || !db || !db->isOpen())
        throw Error(errObjectClosed);
}

void RsCore::notify(Recordset::Event e)
{
    if (listeners.empty())
        return;
    // A listener may add or remove listeners while it runs, which would upset a loop over the map
    // itself.
    const auto copy = listeners;
    for (const auto &[id, l] : copy)
        if (l)
            l(e);
}

// Follows changes of the shared keyset made by a clone.
void RsCore::sync()
{
    if (sh->kind != Shared::Keyed || ksVersion == sh->keyset->version)
        return;
    ksVersion = sh->keyset->version;
    // With ids 10, 20, 30 and the cursor on 30 at index 2, a clone deleting 10 moves it to index
    // 1. If the clone deletes 30 itself, the state becomes Deleted and the index stays 2, now one
    // past the end, so MoveNext reaches the end.
    if (pos == Pos::Row) {
        const long long i = sh->keyset->indexOf(rowid);
        if (i >= 0)
            idx = i;
        else {
            pos = Pos::Deleted;
            idx = std::min<long long>(idx, static_cast<long long>(sh->keyset->known()));
        }
    } else if (pos == Pos::Deleted) {
        idx = std::min<long long>(idx, static_cast<long long>(sh->keyset->known()));
    }
}

// Without all this reports what has been read so far and reads nothing more.
size_t RsCore::count(bool all)
{
    if (sh->kind == Shared::Keyed) {
        if (all)
            sh->keyset->drain();
        return sh->keyset->known();
    }
    if (all)
        sh->cache->drain();
    return sh->cache->rowCount();
}

// A write changes the data version and Requery changes the generation; either one makes the window
// stale.
bool RsCore::windowCurrent() const
{
    return !window.slot.empty() && window.dataVersion == db->dataVersion
           && window.generation == sh->keyset->generation;
}

// Reads the batch of rows around index (from it on when moving forward, up to
// it when moving back) unless the window already holds that row. A row id
// that the batch does not return is a row deleted since the keyset was read.
void RsCore::fillWindow(long long index, int dir)
{
    Keyset &ks = *sh->keyset;
    const auto held = [&](long long i) {
        return i >= 0 && i < static_cast<long long>(ks.known()) && window.slot.count(ks.ids[static_cast<size_t>(i)]);
    };
    // The caller's direction is a first guess. Setting absolute positions one by one passes +1
    // even when scrolling up, so the neighbour that the window holds decides instead.
    bool back = dir < 0;
    if (windowCurrent()) {
        if (held(index))
            return;
        // Stepping from the window's edge (as a grid scrolling up by absolute
        // positions does) goes on past it in the same direction.
        if (held(index + 1))
            back = true;
        else if (held(index - 1))
            back = false;
    }
    const long long span = RowWindow::kRows;
    long long first = index, last = index;
    if (back) {
        // If kRows were 100, index 250 would load 151 to 250 going back and 250 to 349 going
        // forward. Near either end of the keyset the batch is shorter.
        first = std::max<long long>(0, index - span + 1);
    } else {
        ks.ensure(static_cast<size_t>(index + span - 1));
        last = std::min<long long>(index + span, static_cast<long long>(ks.known())) - 1;
    }
    window.slot.clear();
    // The window does not count as current until the whole batch has been read.
    window.dataVersion = 0;
    // Parameters left unbound are NULL and match no row.
    sqlite3_stmt *st = db->cached(sh->batchSql);
    for (long long k = first; k <= last; ++k) {
        const long long id = ks.ids[static_cast<size_t>(k)];
        sqlite3_bind_int64(st, static_cast<int>(k - first) + 1, id);
        // Each id asked for starts at -1. Those the query returns get an index into window.rows,
        // and a remaining -1 tells rowExists that the row is gone, without another query.
        window.slot.emplace(id, -1);
    }
    const size_t n = sh->cols.size();
    int used = 0;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        auto it = window.slot.find(sqlite3_column_int64(st, 0));
        if (it == window.slot.end())
            continue;
        // Row buffers from earlier batches are reused, and the vector grows when a batch needs
        // more.
        if (static_cast<size_t>(used) == window.rows.size())
            window.rows.emplace_back();
        auto &r = window.rows[static_cast<size_t>(used)];
        r.resize(n);
        // Column 0 of the batch is the rowid, so the fields start at 1.
        for (size_t c = 0; c < n; ++c)
            r[c] = values::FromColumn(st, static_cast<int>(c) + 1, sh->cols[c].type);
        it->second = used++;
    }
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) {
        window.slot.clear();
        db->fail(rc);
    }
    window.dataVersion = db->dataVersion;
    window.generation = ks.generation;
}

// Answers whether the row exists and, if so, loads it into row, noting its id and data version for
// loadRow. The window is asked first, then the table.
bool RsCore::rowExists(long long id)
{
    if (windowCurrent()) {
        const auto it = window.slot.find(id);
        if (it != window.slot.end()) {
            if (it->second < 0)
                return false;
            row = window.rows[static_cast<size_t>(it->second)];
            rowValid = true;
            rowFor = id;
            rowVersion = db->dataVersion;
            return true;
        }
    }
    sqlite3_stmt *st = db->cached(sh->fetchSql);
    sqlite3_bind_int64(st, 1, id);
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        // A table that gained a column since the recordset was opened gives a
        // re-prepared "*" more columns than the recordset has fields.
        const int n = std::min(sqlite3_column_count(st), static_cast<int>(sh->cols.size()));
        row.assign(static_cast<size_t>(n), QVariant());
        for (int c = 0; c < n; ++c)
            row[static_cast<size_t>(c)] = values::FromColumn(st, c, sh->cols[static_cast<size_t>(c)].type);
        rowValid = true;
        rowFor = id;
        rowVersion = db->dataVersion;
    }
    sqlite3_reset(st);
    // SQLITE_DONE means that no row has this id, which is an answer and not an error.
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        db->fail(rc);
    return rc == SQLITE_ROW;
}

// Moves to the first existing row from target in direction dir (+1/-1);
// rows deleted behind the recordset's back leave the keyset on the way.
void RsCore::settle(long long target, int dir)
{
    cancelEdit();
    if (sh->kind == Shared::Keyed) {
        sync();
        Keyset &ks = *sh->keyset;
        // Each round either ends at a row or at one side, or takes a missing row out of the
        // keyset. The loop therefore ends even when many rows have been deleted.
        for (;;) {
            if (target < 0) {
                goBof();
                return;
            }
            if (!ks.ensure(static_cast<size_t>(target))) {
                goEof();
                return;
            }
            if (!sh->batchSql.isEmpty())
                fillWindow(target, dir);
            const long long id = ks.ids[static_cast<size_t>(target)];
            if (rowExists(id)) {
                pos = Pos::Row;
                idx = target;
                rowid = id;
                return;
            }
            // Removal moves later ids down, so going forward the same target now names the next
            // row. With 10, 20, 30 and 20 gone, target 1 becomes 30; going back, it has to drop to
            // 0 for 10.
            ks.remove(static_cast<size_t>(target));
            ksVersion = ks.version;
            if (dir < 0)
                --target;
        }
    }
    // Rows in the cache are not looked up in the tables again, so none can turn out missing here.
    RowCache &c = *sh->cache;
    if (target < 0) {
        goBof();
        return;
    }
    if (!c.ensure(static_cast<size_t>(target))) {
        goEof();
        return;
    }
    pos = Pos::Row;
    idx = target;
}

void RsCore::goBof()
{
    pos = Pos::Bof;
    idx = -1;
}

// The index becomes the number of rows known, one past the last. Nothing more is read for it.
void RsCore::goEof()
{
    pos = Pos::Eof;
    idx = static_cast<long long>(count(false));
}

bool RsCore::isCurrent()
{
    sync();
    return pos == Pos::Row;
}

void RsCore::requireCurrent()
{
    requireOpen();
    sync();
    if (pos == Pos::Deleted)
        throw Error(errRecordDeleted);
    if (pos != Pos::Row)
        throw Error(errNoCurrentRecord);
}

// The held row is used again while it has the same rowid and nothing was written since. Otherwise
// it is fetched anew, and a row deleted meanwhile throws.
void RsCore::loadRow()
{
    if (sh->kind == Shared::Keyed) {
        if (rowValid && rowFor == rowid && rowVersion == db->dataVersion)
            return;
        if (!rowExists(rowid))
            throw Error(errRecordDeleted);
        return;
    }
    row = sh->cache->row(static_cast<size_t>(idx));
}

// A K bookmark names the row itself and still fits after Requery. An L bookmark is a place in the
// cache, which may hold another row after Requery.
QByteArray RsCore::bookmarkOf(long long index) const
{
    QByteArray b(9, '\0');
    if (sh->kind == Shared::Keyed) {
        b[0] = 'K';
        qToBigEndian<qint64>(sh->keyset->ids[static_cast<size_t>(index)], b.data() + 1);
    } else {
        b[0] = 'L';
        qToBigEndian<qint64>(index, b.data() + 1);
    }
    return b;
}

QVariant RsCore::value(int col)
{
    requireOpen();
    const ColInfo &ci = sh->cols[static_cast<size_t>(col)];
    // During an edit fields come from the buffer, before any check for a current row, because
    // AddNew works on an empty recordset too.
    if (editMode != dbEditNone)
        return typed(buf[static_cast<size_t>(col)], ci.type);
    requireCurrent();
    if (sh->kind == Shared::Keyed) {
        loadRow();
        return row[static_cast<size_t>(col)];
    }
    return sh->cache->value(static_cast<size_t>(idx), static_cast<size_t>(col));
}

void RsCore::setValue(int col, const QVariant &v)
{
    requireOpen();
    const ColInfo &ci = sh->cols[static_cast<size_t>(col)];
    if (editMode == dbEditNone)
        throw Error(errUpdateWithoutEdit);
    if (!ci.updatable)
        throw Error(errFieldNotUpdatable, ci.name);
    buf[static_cast<size_t>(col)] = values::ToColumn(v, ci.type, ci.size, ci.name);
    // Set even when the new value equals the old one, so Update writes every column that was
    // assigned.
    dirty[static_cast<size_t>(col)] = true;
}

bool RsCore::matches(const QString &criteria, long long index)
{
    // Lazy recordsets: the criteria evaluated over the row's values, named as the fields.
    if (!sh->lazyStmt || sh->lazyCriteria != criteria) {
        QString cols;
        for (size_t c = 0; c < sh->cols.size(); ++c) {
            if (c)
                cols += QLatin1String(", ");
            cols += QStringLiteral("?%1 COLLATE NOCASE AS %2").arg(c + 1).arg(dialect::QuoteIdent(sh->cols[c].name));
        }
        // For fields a and b the criteria a > 5 are tested over (SELECT ?1 COLLATE NOCASE AS "a",
        // ?2 COLLATE NOCASE AS "b"). Text compares without regard to case, and criteria that come
        // out null count as no match.
        const QString sql = QStringLiteral("SELECT CASE WHEN (%1) THEN 1 ELSE 0 END FROM (SELECT %2)")
                                .arg(dialect::Translate(criteria), cols);
        sh->lazyStmt = std::make_unique<Stmt>(db->prepareOwned(sql));
        sh->lazyCriteria = criteria;
    }
    sqlite3_stmt *st = sh->lazyStmt->st;
    // SQLite refuses to bind values to a statement that has been stepped and not reset.
    sqlite3_reset(st);
    const std::vector<QVariant> r = sh->cache->row(static_cast<size_t>(index));
    for (size_t c = 0; c < r.size(); ++c)
        values::Bind(st, static_cast<int>(c) + 1, r[c]);
    const int rc = sqlite3_step(st);
    const bool hit = rc == SQLITE_ROW && sqlite3_column_int(st, 0) == 1;
    sqlite3_reset(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        db->fail(rc, criteria);
    return hit;
}

void RsCore::find(const QString &criteria, bool forward, bool fromEnd)
{
    requireOpen();
    sync();
    cancelEdit();
    long long start;
    const long long n = static_cast<long long>(count(true));
    // The search starts beside the current row, not on it. After a deletion the index already
    // names the next row, so a forward search starts right there. Searching forward from the end
    // or back from the beginning gives a start outside the rows, and finds nothing.
    if (fromEnd)
        start = forward ? 0 : n - 1;
    else if (pos == Pos::Row)
        start = forward ? idx + 1 : idx - 1;
    else if (pos == Pos::Deleted)
        start = forward ? idx : idx - 1;
    else if (pos == Pos::None || pos == Pos::Bof)
        start = forward ? 0 : -1;
    else
        start = forward ? n : n - 1;

    long long found = -1;
    if (sh->kind == Shared::Keyed) {
        // The criteria run once over the whole table and the matching rowids are kept, so repeated
        // FindNext calls merely walk the keyset. The set may hold rows outside the recordset; they
        // do no harm, since only ids from the keyset are looked up in it. New criteria or a write
        // make it run again.
        if (sh->findCriteria != criteria || sh->findVersion != db->dataVersion) {
            sh->findSet.clear();
            const QString sql = QStringLiteral("SELECT %1.rowid FROM %2 WHERE (%3)")
                                    .arg(sh->tableRef, sh->fromTable, dialect::Translate(criteria));
            sqlite3_stmt *st = db->cached(sql);
            int rc;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW)
                sh->findSet.insert(sqlite3_column_int64(st, 0));
            sqlite3_reset(st);
            if (rc != SQLITE_DONE) {
                // Without this a set filled halfway could pass for a complete answer on the next
                // search.
                sh->findCriteria.clear();
                db->fail(rc, criteria);
            }
            sh->findCriteria = criteria;
            sh->findVersion = db->dataVersion;
        }
        const auto &ids = sh->keyset->ids;
        if (!sh->findSet.empty())
            for (long long i = start; i >= 0 && i < n; i += forward ? 1 : -1)
                if (sh->findSet.count(ids[static_cast<size_t>(i)])) {
                    found = i;
                    break;
                }
    } else {
        for (long long i = start; i >= 0 && i < n; i += forward ? 1 : -1)
            if (matches(criteria, i)) {
                found = i;
                break;
            }
    }
    // When nothing is found the position stays and no event is sent, though an edit in progress
    // has already been dropped.
    noMatch = found < 0;
    if (found >= 0) {
        settle(found, forward ? 1 : -1);
        notify(Recordset::Event::Reposition);
    }
}

void RsCore::buildFields(Recordset *rs)
{
    fields.clear();
    for (size_t i = 0; i < sh->cols.size(); ++i)
        fields.emplace_back(new Field(rs, static_cast<int>(i)));
}

// Clones may go on using the shared state after this. The criteria statement is released in any
// case, as matches prepares it again when needed.
void RsCore::closeCore()
{
    if (!open)
        return;
    open = false;
    cancelEdit();
    if (db)
        db->recordsets.erase(this);
    // The last holder of the shared state releases its statements with it.
    sh->lazyStmt.reset();
    // This core still holds one reference, so a count of 1 means that no clone is left. Statements
    // still reading are ended now instead of when the recordset object is destroyed, which may be
    // much later.
    if (sh.use_count() == 1) {
        if (sh->keyset)
            sh->keyset->pending.reset();
        if (sh->cache)
            sh->cache->finish();
    }
}

} // namespace detail

} // namespace dao

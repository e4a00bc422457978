/*
 * Runs recordsets over SQLite in two ways, chosen in OpenRecordset. A table or a simple select is
 * keyed: a list of rowids is read and rows are fetched by rowid, so they can be edited. A view or
 * a more complex select is lazy: its rows are read forward into a cache and cannot be updated.
 * Clones share the SQL, columns and keyset or cache through Shared, while position, edit buffer
 * and listeners belong to each recordset's own core. AddNew or Edit must come before Update, which
 * writes the columns assigned in between; moving away drops the edit.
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

// ---- Opening -------------------------------------------------------------------------------

namespace {

// Prepares and binds the rowid query but steps no row; ids are read later, as positions are asked
// for. The keyset is also listed with the database as one that may still be reading.
void startKeyset(DbCore &db, Shared &sh)
{
    auto ks = std::make_shared<Keyset>();
    ks->db = &db;
    // This statement stays part-read between calls, so the keyset holds its own rather than one
    // from db.cached, which another call could reset.
    ks->pending = std::make_unique<Stmt>(db.prepareOwned(sh.keysetSql));
    // SQLite numbers parameters from 1, the list from 0.
    for (int i = 0; i < sh.params.size(); ++i)
        values::Bind(ks->pending->st, i + 1, sh.params[i]);
    sh.keyset = ks;
    db.pendingKeysets.push_back(ks);
}

// st: the statement of sh.sql when the caller already holds one.
void startCache(DbCore &db, Shared &sh, sqlite3_stmt *st = nullptr)
{
    auto c = std::make_shared<RowCache>();
    c->db = &db;
    c->pending = std::make_unique<Stmt>(st ? st : db.takeSpare(sh.sql));
    c->sql = sh.sql;
    for (int i = 0; i < sh.params.size(); ++i)
        values::Bind(c->pending->st, i + 1, sh.params[i]);
    // A column without a declared type passes 0 here instead of the provisional dbText that
    // describe gave it. On Requery this still holds, because typeFromValue stays set after the
    // first row has decided the field's type.
    for (const auto &ci : sh.cols)
        c->types.push_back(ci.typeFromValue ? 0 : ci.type);
    sh.cache = c;
    // Caches read to their end or gone need no settling before a write.
    if (db.pendingCaches.size() >= 64)
        db.pendingCaches.erase(std::remove_if(db.pendingCaches.begin(), db.pendingCaches.end(),
                                              [](const std::weak_ptr<RowCache> &w) {
                                                  // The list holds weak pointers, so a cache that is
                                                  // gone locks to null and its entry is dropped. The
                                                  // sweep waits for 64 entries, which spares short
                                                  // lists the walk.
                                                  const auto k = w.lock();
                                                  return !k || k->done();
                                              }),
                               db.pendingCaches.end());
    db.pendingCaches.push_back(c);
}

// SQLite gives null for a name that does not exist, such as the table of a computed column. That
// becomes an empty string, which the isEmpty tests in describe rely on.
QString colText(const char *p)
{
    return p ? QString::fromUtf8(p) : QString();
}

// Fills the columns and the name index from a prepared statement without stepping it. For a keyed
// recordset sh.table and sh.updatable must already be set, since both decide which columns may be
// written.
void describe(DbCore &db, Shared &sh, sqlite3_stmt *st, bool keyed)
{
    const int n = sqlite3_column_count(st);
    sh.cols.clear();
    sh.byName.clear();
    for (int c = 0; c < n; ++c) {
        ColInfo ci;
        ci.name = colText(sqlite3_column_name(st, c));
        ci.table = colText(sqlite3_column_table_name(st, c));
        ci.origin = colText(sqlite3_column_origin_name(st, c));
        const QString decl = colText(sqlite3_column_decltype(st, c));
        if (!decl.isEmpty()) {
            int size = 0;
            ci.type = values::DaoTypeFromDecl(decl, &size);
            ci.size = values::DaoTypeSize(ci.type, size);
        } else {
            // An expression such as a count has no declared type. It starts as text of 255 and is
            // flagged, so that OpenRecordset can settle a lazy column's type from the first row.
            ci.type = dbText;
            ci.size = 255;
            ci.typeFromValue = true;
        }
        // A column can be written when it comes straight from the recordset's own table. In
        // "SELECT id, a+b FROM t" id qualifies, while a+b has no origin and stays read-only.
        if (keyed && sh.updatable && !ci.origin.isEmpty() && ci.table.compare(sh.table, Qt::CaseInsensitive) == 0) {
            ci.updatable = true;
            for (const auto &tc : db.columns(sh.table))
                if (tc.name.compare(ci.origin, Qt::CaseInsensitive) == 0)
                    ci.required = tc.notNull;
        }
        // With two columns of the same name the first keeps the entry, so a lookup by name finds
        // the leftmost one. Keys are in lower case, so lookups must lower the name too.
        if (!sh.byName.contains(ci.name.toLower()))
            sh.byName.insert(ci.name.toLower(), c);
        sh.cols.push_back(ci);
    }
}

} // namespace

// Works in two stages: first the source is sorted into keyed or lazy and its SQL is built, then
// the columns are described, reading starts and the cursor goes to row 0, or to the end when there
// is none. The recordset is registered with the database near the end, after the steps that may
// throw.
std::unique_ptr<Recordset> Database::OpenRecordset(const QString &source, int type, const QVariantList &params)
{
    d->requireOpen();
    auto sh = std::make_shared<Shared>();
    sh->source = source;
    sh->type = type;
    sh->params = params;
    const QString name = dialect::SourceName(source);
    std::vector<dialect::Token> tokens;
    dialect::SelectShape shape;
    if (!name.isEmpty()) {
        const QString stored = d->objectName(name);
        if (stored.isEmpty())
            throw Error(errTableNotFound, name);
        // A view has no rowid to build a keyset from, so it is read through the cache. Opening one
        // as a table is refused.
        if (d->isView(stored)) {
            if (type == dbOpenTable)
                throw Error(errInvalidOperation);
            sh->kind = Shared::Lazy;
            sh->sql = QStringLiteral("SELECT * FROM %1").arg(dialect::QuoteIdent(stored));
        } else {
            // A bare table name gets the shape of "SELECT * FROM" that table, so both forms share
            // the keyed path below.
            shape.simple = true;
            shape.table = stored;
            shape.tableRef = dialect::QuoteIdent(stored);
            shape.projection = QStringLiteral("*");
            shape.fromClause = QStringLiteral("FROM ") + dialect::QuoteIdent(stored);
        }
    } else {
        if (type == dbOpenTable)
            throw Error(errInvalidOperation);
        tokens = dialect::TranslateTokens(source);
        shape = dialect::AnalyzeSelect(tokens);
        if (!shape.isSelect)
            throw Error(errSyntax, source);
        if (shape.simple && !d->isTable(shape.table))
            shape.simple = false;   // a view, or a missing table (reported by the prepare below)
        // Literals are lifted when the caller passed no parameters of its own, so the two kinds of
        // value do not mix in sh.params.
        if (!shape.simple) {
            sh->kind = Shared::Lazy;
            // The next athlete's or route's rows are the same statement with
            // another value: it is compiled once and kept (see takeSpare).
            if (params.isEmpty())
                for (const QString &v : dialect::LiftComparedLiterals(tokens))
                    sh->params << v;
        }
        // The text is joined after the lifting. Two lazy queries that differ in a lifted value
        // alone therefore have the same text, and takeSpare can find the kept statement by it.
        sh->sql = dialect::Join(tokens);
    }

    std::unique_ptr<Recordset> rs(new Recordset(std::make_unique<RsCore>()));
    RsCore &c = *rs->d;
    c.db = d;
    c.owner = rs.get();
    c.sh = sh;
    if (sh->kind == Shared::Keyed) {
        sh->table = shape.table;
        sh->tableRef = shape.tableRef;
        sh->fromTable = dialect::QuoteIdent(shape.table);
        // Once a table has an alias, SQLite accepts the alias and no longer the table name as a
        // qualifier. For Orders with the alias o the source is "Orders" AS o, and the rowid is
        // asked for as o.rowid.
        if (shape.tableRef != dialect::QuoteIdent(shape.table))
            sh->fromTable += QStringLiteral(" AS ") + shape.tableRef;
        sh->projection = shape.projection;
        const QString rest = shape.whereAndAfter.isEmpty() ? QString() : QLatin1Char(' ') + shape.whereAndAfter;
        // The keyset query keeps the source's condition and order, while the fetch by rowid below
        // drops them. A row edited so that it no longer meets the condition thus stays in the
        // recordset, at its place, until Requery.
        sh->keysetSql = QStringLiteral("SELECT %1.rowid FROM %2%3").arg(sh->tableRef, sh->fromTable, rest);
        sh->fetchSql = QStringLiteral("SELECT %1 FROM %2 WHERE %3.rowid = ?1").arg(sh->projection, sh->fromTable, sh->tableRef);
        // Snapshots and forward-only recordsets of a table are keyed too, but cannot be written.
        sh->updatable = type != dbOpenSnapshot && type != dbOpenForwardOnly && !d->readOnly;
        // A dynaset reads each row as it moves, to show its own and others' edits at once.
        if (type == dbOpenSnapshot || type == dbOpenForwardOnly) {
            // The number of marks is fixed at kRows, so one statement text serves batches of
            // different length. The rowid comes first in the result because SQLite need not return
            // the rows in keyset order; fillWindow matches them by it.
            QStringList marks;
            for (int i = 1; i <= detail::RowWindow::kRows; ++i)
                marks << QStringLiteral("?%1").arg(i);
            sh->batchSql = QStringLiteral("SELECT %1.rowid, %2 FROM %3 WHERE %1.rowid IN (%4)")
                               .arg(sh->tableRef, sh->projection, sh->fromTable, marks.join(QLatin1Char(',')));
        }
        // Describing the fetch statement gives the columns in the order in which rowExists later
        // reads them.
        sqlite3_stmt *fetch = d->cached(sh->fetchSql);
        describe(*d, *sh, fetch, true);
        startKeyset(*d, *sh);
    } else {
        sh->updatable = false;
        // One statement describes the columns and then reads the rows; a kept
        // one comes with its columns already described.
        std::shared_ptr<const detail::Description> described;
        // Stays null when no kept statement comes with a description; the columns are then
        // described here and saved for the next use.
        size_t expected = 0;
        auto probe = std::make_unique<Stmt>(d->takeSpare(sh->sql, &described, &expected));
        if (described) {
            sh->cols = described->cols;
            sh->byName = described->byName;
        } else {
            describe(*d, *sh, probe->st, false);
            described = std::make_shared<const detail::Description>(detail::Description{sh->cols, sh->byName});
        }
        startCache(*d, *sh, probe->st);
        // The cache owns the statement from here on. Without this line probe would release it as
        // well when it goes out of scope.
        probe->st = nullptr;
        sh->cache->described = std::move(described);
        sh->cache->expected = expected;
        // Computed columns take their type from the first row's values.
        if (sh->cache->ensure(0)) {
            // A count of 12 in the first row makes its column dbLong of size 4, and a real number
            // makes it dbDouble of size 8. A null or a text leaves dbText of size 255, even if
            // later rows hold numbers.
            const std::vector<QVariant> r0 = sh->cache->row(0);
            for (size_t i = 0; i < sh->cols.size() && i < r0.size(); ++i)
                if (sh->cols[i].typeFromValue && !r0[i].isNull()) {
                    switch (r0[i].typeId()) {
                    case QMetaType::Int:
                    case QMetaType::LongLong: sh->cols[i].type = dbLong; sh->cols[i].size = 4; break;
                    case QMetaType::Double: sh->cols[i].type = dbDouble; sh->cols[i].size = 8; break;
                    default: break;
                    }
                }
        }
    }
    // The fields refer to columns by index, so the column list must be complete before they are
    // built.
    c.buildFields(rs.get());
    d->recordsets.insert(&c);
    c.settle(0, 1);
    return rs;
}

// ---- Recordset ------------------------------------------------------------------------------

Recordset::Recordset(std::unique_ptr<RsCore> core) : d(std::move(core)) {}

// Listeners hear Closed once: after an explicit Close the core is no longer open and this does
// nothing.
Recordset::~Recordset()
{
    if (d && d->open) {
        d->closeCore();
        d->notify(Event::Closed);
    }
}

// A table opened by name reports the spelling stored in the database, a view the name as given,
// and a query its whole SQL text.
QString Recordset::Name() const
{
    const QString n = dialect::SourceName(d->sh->source);
    return n.isEmpty() ? d->sh->source : (d->sh->kind == Shared::Keyed ? d->sh->table : n);
}

int Recordset::Type() const
{
    return d->sh->type;
}

bool Recordset::Updatable() const
{
    return d->open && d->sh->updatable;
}

// Before the first row, or with no position yet, the answer depends on whether row 0 exists. An
// empty recordset is therefore at both ends at once, while a fresh clone of a filled one is at
// neither.
bool Recordset::EOF() const
{
    d->requireOpen();
    d->sync();
    switch (d->pos) {
    case RsCore::Pos::Eof: return true;
    case RsCore::Pos::Bof:
    case RsCore::Pos::None: return d->sh->keyset ? !d->sh->keyset->ensure(0) : !d->sh->cache->ensure(0);
    default: return false;
    }
}

// The mirror of EOF: a position at the end counts as the beginning too when there is no row 0.
// Opening an empty recordset leaves it at the end, and this test makes BOF true as well.
bool Recordset::BOF() const
{
    d->requireOpen();
    d->sync();
    switch (d->pos) {
    case RsCore::Pos::Bof: return true;
    case RsCore::Pos::Eof:
    case RsCore::Pos::None: return d->sh->keyset ? !d->sh->keyset->ensure(0) : !d->sh->cache->ensure(0);
    default: return false;
    }
}

// Like the other moves, this goes through settle, which first drops an edit in progress. Listeners
// are told after the position is known to be good.
void Recordset::MoveFirst()
{
    d->requireOpen();
    d->settle(0, 1);
    if (d->pos != RsCore::Pos::Row)
        throw Error(errNoCurrentRecord);
    d->notify(Event::Reposition);
}

// Reads the recordset to its end to learn the last index. When it is empty the target is -1, which
// settles before the first row and throws.
void Recordset::MoveLast()
{
    d->requireOpen();
    const long long n = static_cast<long long>(d->count(true));
    d->settle(n - 1, -1);
    if (d->pos != RsCore::Pos::Row)
        throw Error(errNoCurrentRecord);
    d->notify(Event::Reposition);
}

// After a deletion the index already names the next row. With ids 10, 20, 30, deleting 20 at index
// 1 moves 30 to index 1, so the target is idx and not idx + 1. Stepping off the last row is
// allowed; a further step throws.
void Recordset::MoveNext()
{
    d->requireOpen();
    d->sync();
    switch (d->pos) {
    case RsCore::Pos::Eof: throw Error(errNoCurrentRecord);
    case RsCore::Pos::Row: d->settle(d->idx + 1, 1); break;
    case RsCore::Pos::Deleted: d->settle(d->idx, 1); break;
    case RsCore::Pos::Bof:
    case RsCore::Pos::None: d->settle(0, 1); break;
    }
    d->notify(Event::Reposition);
}

// After a deletion the row before is still at idx - 1, so both cases share one target. From the
// end it goes to the last row, which means reading the whole recordset.
void Recordset::MovePrevious()
{
    d->requireOpen();
    d->sync();
    switch (d->pos) {
    case RsCore::Pos::Bof: throw Error(errNoCurrentRecord);
    case RsCore::Pos::Row:
    case RsCore::Pos::Deleted: d->settle(d->idx - 1, -1); break;
    case RsCore::Pos::Eof:
    case RsCore::Pos::None: d->settle(static_cast<long long>(d->count(true)) - 1, -1); break;
    }
    d->notify(Event::Reposition);
}

// Counts from start when one is given, otherwise from the current row, which must exist. Going too
// far is no error: from index 2, a move by -5 gives -3 and stops before the first row.
void Recordset::Move(int rows, const dao::Bookmark &start)
{
    d->requireOpen();
    if (!start.isEmpty())
        setBookmark(start);
    else
        d->requireCurrent();
    const long long target = d->idx + rows;
    // A move by 0 still drops an edit, and on a keyed recordset it checks again that the row
    // exists.
    if (rows == 0) {
        d->settle(d->idx, 1);
    } else if (target < 0) {
        d->cancelEdit();
        d->goBof();
    } else {
        d->settle(target, rows > 0 ? 1 : -1);
    }
    d->notify(Event::Reposition);
}

// For a lazy recordset this grows as rows are read, so the full number is known after MoveLast.
int Recordset::RecordCount() const
{
    d->requireOpen();
    // Keyed recordsets know their rows; the others count what was reached.
    return static_cast<int>(d->count(d->sh->kind == Shared::Keyed));
}

int Recordset::AbsolutePosition() const
{
    d->requireOpen();
    d->sync();
    return d->pos == RsCore::Pos::Row ? static_cast<int>(d->idx) : -1;
}

// Positions run from 0 to n - 1. The whole recordset is read first, as the upper bound is not
// known before that.
void Recordset::setAbsolutePosition(int p)
{
    d->requireOpen();
    const long long n = static_cast<long long>(d->count(true));
    if (p < 0 || p >= n)
        throw Error(errInvalidArgument);
    d->settle(p, 1);
    d->notify(Event::Reposition);
}

// The last of 4 rows has index 3 and gives 75, so a current row does not reach 100. On a lazy
// recordset the share is of the rows read so far.
float Recordset::PercentPosition() const
{
    d->requireOpen();
    d->sync();
    const long long n = static_cast<long long>(d->count(d->sh->kind == Shared::Keyed));
    if (d->pos != RsCore::Pos::Row || n == 0)
        return 0.0f;
    return static_cast<float>(static_cast<double>(d->idx) / static_cast<double>(n) * 100.0);
}

void Recordset::setPercentPosition(float percent)
{
    d->requireOpen();
    const long long n = static_cast<long long>(d->count(true));
    if (percent < 0 || percent > 100)
        throw Error(errInvalidArgument);
    if (n == 0)
        return;
    // With 4 rows, 50 percent gives index 2. 100 percent gives 4, which the clamp brings back to
    // 3, the last row.
    long long target = static_cast<long long>(std::floor(percent / 100.0 * static_cast<double>(n)));
    target = std::clamp<long long>(target, 0, n - 1);
    d->settle(target, 1);
    d->notify(Event::Reposition);
}

dao::Bookmark Recordset::Bookmark() const
{
    d->requireCurrent();
    return d->bookmarkOf(d->idx);
}

// A bookmark is 9 bytes: a letter for the kind of recordset, then a 64-bit big-endian number,
// which is the rowid for K and the cache index for L. One of the other kind is refused.
void Recordset::setBookmark(const dao::Bookmark &bm)
{
    d->requireOpen();
    if (bm.size() != 9)
        throw Error(errInvalidBookmark);
    const qint64 v = qFromBigEndian<qint64>(bm.constData() + 1);
    // The edit is dropped before the bookmark is looked up, so it is lost even when the lookup
    // then fails.
    d->cancelEdit();
    if (d->sh->kind == Shared::Keyed) {
        if (bm[0] != 'K')
            throw Error(errInvalidBookmark);
        d->sync();
        // The id may lie in the part of the keyset not read yet, so the search needs the whole
        // list.
        d->sh->keyset->drain();
        const long long i = d->sh->keyset->indexOf(v);
        if (i < 0)
            throw Error(errInvalidBookmark);
        if (!d->sh->batchSql.isEmpty())
            d->fillWindow(i, 1);
        // This also loads the row, so reading fields next needs no second fetch. An id still in
        // the keyset whose row is gone reports a deleted record and leaves the position as it was.
        if (!d->rowExists(v))
            throw Error(errRecordDeleted);
        d->pos = RsCore::Pos::Row;
        d->idx = i;
        d->rowid = v;
    } else {
        if (bm[0] != 'L' || v < 0 || !d->sh->cache->ensure(static_cast<size_t>(v)))
            throw Error(errInvalidBookmark);
        d->pos = RsCore::Pos::Row;
        d->idx = v;
    }
    d->notify(Event::Reposition);
}

// Update on a new row does not move to it. Passing this value to setBookmark makes that row
// current.
dao::Bookmark Recordset::LastModified() const
{
    d->requireOpen();
    if (d->lastModified.isEmpty())
        throw Error(errNoCurrentRecord);
    return d->lastModified;
}

void Recordset::FindFirst(const QString &criteria) { d->find(criteria, true, true); }
void Recordset::FindLast(const QString &criteria) { d->find(criteria, false, true); }
void Recordset::FindNext(const QString &criteria) { d->find(criteria, true, false); }
void Recordset::FindPrevious(const QString &criteria) { d->find(criteria, false, false); }

bool Recordset::NoMatch() const
{
    return d->noMatch;
}

// The position stays where it was. Columns left unassigned stay out of the INSERT, so the table's
// own defaults apply to them.
void Recordset::AddNew()
{
    d->requireOpen();
    if (!d->sh->updatable)
        throw Error(errNotUpdatable);
    d->editMode = dbEditAdd;
    d->buf.assign(d->sh->cols.size(), QVariant());
    d->dirty.assign(d->sh->cols.size(), false);
    // Bound controls show the new, empty row.
    d->notify(Event::Reposition);
}

void Recordset::Edit()
{
    d->requireOpen();
    if (!d->sh->updatable)
        throw Error(errNotUpdatable);
    d->requireCurrent();
    d->loadRow();
    const size_t n = d->sh->cols.size();
    d->buf.assign(n, QVariant());
    // True goes in as -1 and a date as its serial number. typed() in the cursor code turns them
    // back when a field is read during the edit.
    for (size_t i = 0; i < n; ++i) {
        const QVariant &v = d->row[i];
        // The buffer holds stored forms.
        if (v.userType() == qMetaTypeId<vb::Date>())
            d->buf[i] = v.value<vb::Date>().serial();
        else if (v.typeId() == QMetaType::Float)
            d->buf[i] = values::SingleAsDouble(v.toFloat());
        else if (v.typeId() == QMetaType::Bool)
            d->buf[i] = qlonglong(v.toBool() ? -1 : 0);
        else
            d->buf[i] = v;
    }
    // Nothing counts as changed yet, so an Update straight after Edit runs no statement.
    d->dirty.assign(n, false);
    d->editMode = dbEditInProgress;
}

// Builds an INSERT or UPDATE from the assigned columns and keeps its text under the set of columns
// written. The edit ends at the bottom, after success; when a statement fails, the buffer and edit
// mode stay, so the caller can correct a value and try again.
void Recordset::Update()
{
    d->requireOpen();
    auto &sh = *d->sh;
    if (d->editMode == dbEditNone)
        throw Error(errUpdateWithoutEdit);
    DbCore &db = *d->db;
    // The columns written, as a key for the statement text of that set.
    QByteArray mask(static_cast<int>(sh.cols.size()), '0');
    // These point into the edit buffer, which must not change until the values are bound.
    std::vector<const QVariant *> vals;
    vals.reserve(sh.cols.size());
    for (size_t i = 0; i < sh.cols.size(); ++i)
        if (d->dirty[i] && sh.cols[i].updatable) {
            // With three columns of which the first and third are assigned, the mask is 101.
            mask[static_cast<int>(i)] = '1';
            vals.push_back(&d->buf[i]);
        }
    auto names = [&] {
        QStringList n;
        for (size_t i = 0; i < sh.cols.size(); ++i)
            if (mask[static_cast<int>(i)] == '1')
                n << dialect::QuoteIdent(sh.cols[i].origin);
        return n;
    };
    // Keysets and caches still being read on this connection must be settled before the table
    // changes under them.
    db.settlePending();
    if (d->editMode == dbEditAdd) {
        QString &sql = sh.insertSql[mask];
        if (sql.isEmpty()) {
            const QStringList n = names();
            // SQLite has no INSERT with an empty column list, so a new row without any assignment
            // needs this form.
            if (n.isEmpty())
                sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(dialect::QuoteIdent(sh.table));
            else {
                QStringList marks;
                for (int i = 0; i < n.size(); ++i)
                    marks << QStringLiteral("?%1").arg(i + 1);
                sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(dialect::QuoteIdent(sh.table), n.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
            }
        }
        sqlite3_stmt *st = db.cached(sql);
        for (size_t i = 0; i < vals.size(); ++i)
            values::Bind(st, static_cast<int>(i) + 1, *vals[i]);
        const int rc = sqlite3_step(st);
        // The reset comes before the check of the result, so the cached statement is ready for its
        // next user even when the step failed.
        sqlite3_reset(st);
        if (rc != SQLITE_DONE)
            db.fail(rc);
        db.wrote();
        const long long id = sqlite3_last_insert_rowid(db.db);
        // Changes made by clones must be taken in before the append. The version is taken over
        // right after it, and a deletion by a clone not followed by then would go unnoticed.
        d->sync();
        // The new row stands at the end of the keyset whatever the query's order or condition,
        // until Requery.
        sh.keyset->append(id);
        d->ksVersion = sh.keyset->version;
        QByteArray b(9, '\0');
        b[0] = 'K';
        qToBigEndian<qint64>(id, b.data() + 1);
        d->lastModified = b;
    } else {
        d->requireCurrent();
        // With nothing assigned no statement runs and the data version is left alone, but
        // LastModified is still set and listeners still hear RecordWritten.
        if (!vals.empty()) {
            QString &sql = sh.updateSql[mask];
            if (sql.isEmpty()) {
                const QStringList n = names();
                QStringList sets;
                for (int i = 0; i < n.size(); ++i)
                    sets << QStringLiteral("%1 = ?%2").arg(n[i]).arg(i + 1);
                // For columns a and c this gives SET "a" = ?1, "c" = ?2 WHERE rowid = ?3. The
                // rowid takes the number after the last value.
                sql = QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?%3")
                          .arg(dialect::QuoteIdent(sh.table), sets.join(QLatin1String(", ")))
                          .arg(n.size() + 1);
            }
            sqlite3_stmt *st = db.cached(sql);
            for (size_t i = 0; i < vals.size(); ++i)
                values::Bind(st, static_cast<int>(i) + 1, *vals[i]);
            sqlite3_bind_int64(st, static_cast<int>(vals.size()) + 1, d->rowid);
            const int rc = sqlite3_step(st);
            sqlite3_reset(st);
            if (rc != SQLITE_DONE)
                db.fail(rc);
            db.wrote();
        }
        d->lastModified = d->bookmarkOf(d->idx);
    }
    d->cancelEdit();
    d->notify(Event::RecordWritten);
}

void Recordset::CancelUpdate()
{
    d->requireOpen();
    // Must be read before cancelEdit, which ends the edit mode.
    const bool adding = d->editMode == dbEditAdd;
    d->cancelEdit();
    // Dropping an addition makes the row before it current again.
    if (adding)
        d->notify(Event::Reposition);
}

void Recordset::Delete()
{
    d->requireOpen();
    if (!d->sh->updatable)
        throw Error(errNotUpdatable);
    d->requireCurrent();
    d->cancelEdit();
    DbCore &db = *d->db;
    db.settlePending();
    sqlite3_stmt *st = db.cached(QStringLiteral("DELETE FROM %1 WHERE rowid = ?1").arg(dialect::QuoteIdent(d->sh->table)));
    sqlite3_bind_int64(st, 1, d->rowid);
    const int rc = sqlite3_step(st);
    sqlite3_reset(st);
    if (rc != SQLITE_DONE)
        db.fail(rc);
    db.wrote();
    // requireCurrent has synced the index, so it names the right entry. Removing it moves later
    // rows down by one, and the new version is taken over so that sync does not treat this as a
    // clone's change.
    d->sh->keyset->remove(static_cast<size_t>(d->idx));
    d->ksVersion = d->sh->keyset->version;
    // The index is kept: MoveNext finds the following row there and MovePrevious the one before
    // it.
    d->pos = RsCore::Pos::Deleted;
    d->rowValid = false;
    d->notify(Event::RecordDeleted);
}

int Recordset::EditMode() const
{
    return d->editMode;
}

int Recordset::FieldCount() const
{
    return static_cast<int>(d->sh->cols.size());
}

// The clone shares rows and columns but has its own position, edit and listeners. It starts
// without a current row and needs a move before fields can be read.
std::unique_ptr<Recordset> Recordset::Clone() const
{
    d->requireOpen();
    std::unique_ptr<Recordset> rs(new Recordset(std::make_unique<RsCore>()));
    RsCore &c = *rs->d;
    c.db = d->db;
    c.sh = d->sh;
    c.owner = rs.get();
    c.pos = RsCore::Pos::None;
    // Starting at the present version leaves the first sync nothing to follow.
    c.ksVersion = d->sh->keyset ? d->sh->keyset->version : 0;
    c.buildFields(rs.get());
    d->db->recordsets.insert(&c);
    return rs;
}

void Recordset::Requery()
{
    d->requireOpen();
    d->cancelEdit();
    DbCore &db = *d->db;
    auto &sh = *d->sh;
    if (sh.kind == Shared::Keyed) {
        // Clones keep the keyset object and see the new rows through it.
        auto fresh = std::make_unique<Stmt>(db.prepareOwned(sh.keysetSql));
        for (int i = 0; i < sh.params.size(); ++i)
            values::Bind(fresh->st, i + 1, sh.params[i]);
        // The new statement is prepared and bound before the old ids go, so a failure there leaves
        // the recordset with its rows. The version tells clones to find their place again, and the
        // generation makes row windows read earlier stale.
        sh.keyset->ids.clear();
        sh.keyset->pending = std::move(fresh);
        ++sh.keyset->version;
        ++sh.keyset->generation;
        db.pendingKeysets.push_back(sh.keyset);
    } else {
        // The new cache goes into the shared state, so clones read from it too. The columns are
        // not described again.
        startCache(db, sh);
    }
    // Forces the next search to run its criteria afresh.
    sh.findCriteria.clear();
    d->rowValid = false;
    d->settle(0, 1);
    d->notify(Event::Requeried);
    d->notify(Event::Reposition);
}

void Recordset::Close()
{
    if (!d->open)
        return;
    d->closeCore();
    d->notify(Event::Closed);
}

bool Recordset::IsOpen() const
{
    return d->open && d->db && d->db->isOpen();
}

Database *Recordset::Parent() const
{
    return d->db ? d->db->owner : nullptr;
}

// Ids count up and are not reused, so a stale id cannot remove someone else's listener.
int Recordset::AddListener(Listener l)
{
    const int id = d->nextListener++;
    d->listeners.emplace(id, std::move(l));
    return id;
}

// A listener removed while an event is being sent is still called for that event, because notify
// works through a copy.
void Recordset::RemoveListener(int id)
{
    d->listeners.erase(id);
}

} // namespace dao

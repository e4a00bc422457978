/*
 * Works out the schema that a damaged database is rebuilt on. ReadSchema lists the objects of a
 * file, TemplateLayout does the same for a template whose id and version match, and RebuildPlan
 * merges the two lists by name into one ordered plan. The merge asks the source connection, table
 * by table, whether it can still compile a read, so that connection must be open while the plan is
 * made. ReadsTable and SchemaParsed test how SQLite itself took a definition, not what its text
 * looks like.
 */
#include "platform/dao/repair_layout.h"

#include "platform/dao/core.h"
#include "platform/dao/dialect.h"
#include "platform/dao/maintenance.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>

namespace dao::detail {

namespace {

QString textAt(sqlite3_stmt *st, int i)
{
    // A NULL column comes as a null pointer, which fromUtf8 turns into an empty string.
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i)));
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The pointer leads into the vector itself, so it holds only until that vector grows or goes away.
const SchemaObject *find(const std::vector<SchemaObject> &list, const QString &name)
{
    const auto it = std::find_if(list.begin(), list.end(), [&](const SchemaObject &o) { return sameName(o.name, name); });
    return it == list.end() ? nullptr : &*it;
}

// At least one row of a statement on one name.
bool anyRow(sqlite3 *db, const char *sql, const QString &name)
{
    Stmt st;
    if (sqlite3_prepare_v2(db, sql, -1, &st.st, nullptr) != SQLITE_OK)
        return false;
    const QByteArray n = name.toUtf8();
    sqlite3_bind_text(st.st, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
    return sqlite3_step(st.st) == SQLITE_ROW;
}

int pragmaOf(sqlite3 *db, const char *sql)
{
    Stmt st;
    if (sqlite3_prepare_v2(db, sql, -1, &st.st, nullptr) != SQLITE_OK || sqlite3_step(st.st) != SQLITE_ROW)
        return -1;
    return sqlite3_column_int(st.st, 0);
}

} // namespace

bool ReadSchema(sqlite3 *db, std::vector<SchemaObject> &objects)
{
    objects.clear();
    Stmt st;
    // The underscore is escaped because LIKE takes a bare one for any character: a user's table
    // named sqliteXdata would be left out too. Automatic indexes have no sql and drop out by the
    // first condition.
    int rc = sqlite3_prepare_v2(db,
                                "SELECT type, name, sql, rootpage FROM sqlite_master WHERE sql IS NOT NULL "
                                "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'",
                                -1, &st.st, nullptr);
    // rc goes back to SQLITE_OK after each row to keep the loop going, so it ends as SQLITE_DONE
    // only after a whole read. On an error the rows read so far stay in objects.
    while (rc == SQLITE_OK && (rc = sqlite3_step(st.st)) == SQLITE_ROW) {
        // A damaged row can hold any number as its page: -5 becomes 0 here instead of wrapping to
        // a huge unsigned page.
        objects.push_back({textAt(st.st, 0), textAt(st.st, 1), textAt(st.st, 2),
                           unsigned(std::clamp<long long>(sqlite3_column_int64(st.st, 3), 0, UINT_MAX))});
        rc = SQLITE_OK;
    }
    return rc == SQLITE_DONE;
}

bool ReadsTable(sqlite3 *db, const QString &name)
{
    Stmt st;
    // The statement is prepared but not stepped: compiling it already needs the table's columns,
    // and no row is read.
    const QByteArray sql = QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(dialect::QuoteIdent(name)).toUtf8();
    return sqlite3_prepare_v2(db, sql.constData(), -1, &st.st, nullptr) == SQLITE_OK;
}

bool SchemaParsed(sqlite3 *db, const std::vector<SchemaObject> &objects)
{
    for (const SchemaObject &o : objects) {
        if (o.type == QLatin1String("table") || o.type == QLatin1String("view")) {
            // A table or view that was read has at least one column, so no row means that its
            // definition was not.
            if (!anyRow(db, "SELECT 1 FROM pragma_table_info(?1)", o.name))
                return false;
        } else if (o.type == QLatin1String("index")) {
            if (!anyRow(db, "SELECT 1 FROM pragma_index_info(?1)", o.name))
                return false;
        }
    }
    return true;
}

std::vector<SchemaObject> TemplateLayout(const QString &path)
{
    std::vector<SchemaObject> layout;
    if (path.isEmpty())
        return layout;
    DBEngine::maint::Conn c(path, SQLITE_OPEN_READONLY);
    // ReadSchema can fail with the list half filled; clearing it keeps a partial template from
    // passing for a whole one.
    if (!c.db || pragmaOf(c.db, "PRAGMA application_id") != kApplicationId
        || pragmaOf(c.db, "PRAGMA user_version") != kSchemaVersion || !ReadSchema(c.db, layout))
        layout.clear();
    return layout;
}

std::vector<SchemaObject> RebuildPlan(sqlite3 *source, const std::vector<SchemaObject> &own,
                                      const std::vector<SchemaObject> &layout, const QString &path)
{
    const auto isTable = [](const SchemaObject &o) { return o.type == QLatin1String("table"); };
    std::vector<SchemaObject> plan;
    for (const SchemaObject &o : own) {
        if (!isTable(o))
            continue;
        if (ReadsTable(source, o.name)) {
            plan.push_back(o);
            continue;
        }
        const SchemaObject *mine = find(layout, o.name);
        if (!mine || !isTable(*mine))
            throw Error(errCorrupt, path);
        // Only the definition is the template's. The root page stays the file's, since that is
        // where this table's rows are.
        plan.push_back({mine->type, mine->name, mine->sql, o.root});
    }
    for (const SchemaObject &l : layout)
        if (isTable(l) && !find(plan, l.name))
            plan.push_back({l.type, l.name, l.sql, 0});
    for (const SchemaObject &l : layout)
        if (!isTable(l))
            plan.push_back(l);
    for (const SchemaObject &o : own)
        if (!isTable(o) && !find(layout, o.name))
            plan.push_back(o);
    return plan;
}

} // namespace dao::detail

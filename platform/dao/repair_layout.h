#pragma once
// The schema a damaged database is rebuilt on. A file of the program's own
// layout is rebuilt on the layout it was made from, the template: its indexes
// and saved queries are always the template's (they hold no rows, and a few
// damaged bytes in their text would stop the file from opening), and a table
// whose stored definition SQLite cannot read takes the template's columns.
#include <QString>

#include <vector>

struct sqlite3;

namespace dao::detail {

struct SchemaObject
{
    QString type, name, sql;
    unsigned root = 0;   // the root page of a table or an index; 0 when the file has none
};

// The objects of a database's schema that someone created (SQLite's own left
// out), in the order the schema lists them; false when the list cannot be
// read whole.
bool ReadSchema(sqlite3 *db, std::vector<SchemaObject> &objects);

// True when the connection read the definition of the table name.
bool ReadsTable(sqlite3 *db, const QString &name);

// True when the connection read the definition of every table, view and
// index that the schema lists: a text that does not parse is damage too.
bool SchemaParsed(sqlite3 *db, const std::vector<SchemaObject> &objects);

// The schema of the template at path when it is a database of the current
// layout; empty when there is none to read there.
std::vector<SchemaObject> TemplateLayout(const QString &path);

// What a damaged file whose schema lists own is rebuilt on, tables first:
// each table of the file under its own definition while source reads it,
// otherwise under the layout's; the layout's tables that the file no longer
// lists (with no root page); the layout's indexes and views; then the file's
// other indexes, views and triggers. A table of neither whose definition
// cannot be read is damage the rebuild cannot get past: 3049 naming path.
std::vector<SchemaObject> RebuildPlan(sqlite3 *source, const std::vector<SchemaObject> &own,
                                      const std::vector<SchemaObject> &layout, const QString &path);

} // namespace dao::detail

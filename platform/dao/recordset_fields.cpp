/*
 * Gives access to a recordset's columns by position or by name. A Field keeps only an index:
 * column descriptions come from the shared cols list, while values are read and written through
 * the recordset's own state. Fields checks positions and names before handing out a Field, whose
 * accessors then use their index unchecked.
 */
#include "platform/dao/core.h"

namespace dao {

// ---- Field and Fields -------------------------------------------------------------------------

QString Field::Name() const { return rs_->d->sh->cols[static_cast<size_t>(index_)].name; }
int Field::Type() const { return rs_->d->sh->cols[static_cast<size_t>(index_)].type; }
int Field::Size() const { return rs_->d->sh->cols[static_cast<size_t>(index_)].size; }
QVariant Field::Value() const { return rs_->d->value(index_); }
void Field::setValue(const QVariant &v) { rs_->d->setValue(index_, v); }
bool Field::DataUpdatable() const
{
    // Both the recordset as a whole and this column must allow updates.
    return rs_->d->sh->updatable && rs_->d->sh->cols[static_cast<size_t>(index_)].updatable;
}
QString Field::SourceTable() const { return rs_->d->sh->cols[static_cast<size_t>(index_)].table; }
QString Field::SourceField() const { return rs_->d->sh->cols[static_cast<size_t>(index_)].origin; }
bool Field::Required() const { return rs_->d->sh->cols[static_cast<size_t>(index_)].required; }
bool Field::AllowZeroLength() const { return true; }

int Fields::Count() const
{
    return static_cast<int>(rs_->d->sh->cols.size());
}

Field &Fields::operator[](int index)
{
    rs_->d->requireOpen();
    if (index < 0 || index >= Count())
        throw Error(errItemNotFound, QString::number(index));
    return *rs_->d->fields[static_cast<size_t>(index)];
}

Field *Fields::find(const QString &name)
{
    QString n = name;
    // Brackets come off only as a pair: "[Id]" has 4 characters, so mid(1, 2) leaves "Id".
    if (n.startsWith(QLatin1Char('[')) && n.endsWith(QLatin1Char(']')))
        n = n.mid(1, n.size() - 2);
    // Lookup ignores case only as long as the keys of byName are stored in lower case.
    auto it = rs_->d->sh->byName.constFind(n.toLower());
    if (it == rs_->d->sh->byName.constEnd())
        return nullptr;
    // The pointer is borrowed; the fields list keeps ownership.
    return rs_->d->fields[static_cast<size_t>(it.value())].get();
}

Field &Fields::operator[](const QString &name)
{
    rs_->d->requireOpen();
    Field *f = find(name);
    if (!f)
        throw Error(errItemNotFound, name);
    return *f;
}

bool Fields::contains(const QString &name) const
{
    return const_cast<Fields *>(this)->find(name) != nullptr;
}

} // namespace dao

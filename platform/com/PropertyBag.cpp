/*
 * Keeps named values in write order and leaves out those equal to their default, so a reader
 * passing the same default gets an equal value back. Names are matched by linear search, ignoring
 * case. ReadProperty also logs each name asked for, found or not; contains and value leave that
 * log alone.
 */
#include "platform/com/PropertyBag.h"

namespace com {

namespace {
bool Uguali(const QVariant &a, const QVariant &b)
{
    if (a.isNull() != b.isNull())
        return false;
    // Numbers compare by value whatever their width (a Single 15 against the integer 15).
    bool okA = false, okB = false;
    const double da = a.toDouble(&okA), db = b.toDouble(&okB);
    if (okA && okB && a.typeId() != QMetaType::QString && b.typeId() != QMetaType::QString)
        return da == db;
    return a == b;
}
} // namespace

QVariant PropertyBag::ReadProperty(const QString &name, const QVariant &def)
{
    reads_.append(name);
    for (const auto &it : items_)
        if (it.first.compare(name, Qt::CaseInsensitive) == 0)
            return it.second;
    return def;
}

void PropertyBag::WriteProperty(const QString &name, const QVariant &value, const QVariant &def)
{
    for (int i = 0; i < items_.size(); ++i) {
        // Dropping the old entry first keeps one entry per name and moves a rewritten name to the
        // end. Without it, writing the default would leave the old value readable.
        if (items_[i].first.compare(name, Qt::CaseInsensitive) == 0) {
            items_.removeAt(i);
            break;
        }
    }
    if (!Uguali(value, def))
        items_.append({name, value});
}

QStringList PropertyBag::keys() const
{
    QStringList k;
    for (const auto &it : items_)
        k.append(it.first);
    return k;
}

bool PropertyBag::contains(const QString &name) const
{
    for (const auto &it : items_)
        if (it.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QVariant PropertyBag::value(const QString &name) const
{
    for (const auto &it : items_)
        if (it.first.compare(name, Qt::CaseInsensitive) == 0)
            return it.second;
    return QVariant();
}

void PropertyBag::clear()
{
    items_.clear();
    reads_.clear();
}

} // namespace com

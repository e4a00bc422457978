#pragma once
// A control's saved properties in its host (the property bag of a designer
// form): one value per key, kept in the order they were written. A value equal
// to its default is not stored.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace com {

class PropertyBag
{
public:
    // The stored value, or def when the key is absent. Every read is logged.
    QVariant ReadProperty(const QString &name, const QVariant &def = QVariant());
    // Stores the value unless it equals def (an older value of the key is dropped then).
    void WriteProperty(const QString &name, const QVariant &value, const QVariant &def = QVariant());

    QStringList keys() const;
    bool contains(const QString &name) const;
    QVariant value(const QString &name) const;
    // Keys in the order ReadProperty asked for them.
    const QStringList &reads() const { return reads_; }
    void clear();

private:
    QList<QPair<QString, QVariant>> items_;
    QStringList reads_;
};

} // namespace com

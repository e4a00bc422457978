#include "platform/dao/password.h"

namespace dao {

namespace {
// The password that every database file of the system carries by default.
// Kept in this one place; callers receive it only to pass it on to the engine.
const char16_t kDefaultDatabasePassword[] = u"T%h4903Q\u00A7!!B";
}

QString DefaultDatabasePassword()
{
    return QString::fromUtf16(kDefaultDatabasePassword);
}

QString PasswordConnect(const QString &password)
{
    return QStringLiteral(";PWD=") + password;
}

} // namespace dao

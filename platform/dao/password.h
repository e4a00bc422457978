#pragma once
// The database password every file of the system carries unless the user's
// settings name another. The value lives in one constant in password.cpp; it
// is never printed or logged. Settings readers use it as their default:
// the main program's key DatabasePassword of section "Settings", the
// importer's of its section "Default".
#include <QString>

namespace dao {
QString DefaultDatabasePassword();
// ";PWD=" followed by the password: the connect string of OpenDatabase.
QString PasswordConnect(const QString &password);
}

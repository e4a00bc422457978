#pragma once
// Direct SQLite access for the template maker and for tests that look under
// the layer. The program itself goes through the Jet dialect only.
#include "platform/dao/dao.h"

struct sqlite3;

namespace dao::native {
// Runs SQLite SQL as it is (several statements), no translation.
void ExecuteScript(Database &db, const QString &sql);
// The connection of an open database.
sqlite3 *Handle(Database &db);
}

#pragma once
// Types that cross a late-bound call between a host and a control library:
// declared for the meta-object system on both sides of the call.
#include <QMetaType>

namespace dao {
class Database;
class Recordset;
}

Q_DECLARE_OPAQUE_POINTER(dao::Database *)
Q_DECLARE_METATYPE(dao::Database *)
Q_DECLARE_OPAQUE_POINTER(dao::Recordset *)
Q_DECLARE_METATYPE(dao::Recordset *)

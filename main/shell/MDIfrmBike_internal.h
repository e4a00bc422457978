#pragma once
// Texts the main window's construction and its menu handlers both use.
#include <QString>

namespace mdifrmbike_internal {

const QString kNoDb = QStringLiteral("Veloxia ");
const QString kDbFilter = QStringLiteral("Veloxdb file (*.mdb)|*.mdb|");

} // namespace mdifrmbike_internal

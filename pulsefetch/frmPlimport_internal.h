#pragma once
// What the importer window's layout and its wizard steps both use.
#include "pulsefetch/frmPlimport.h"
#include "platform/registry/registry.h"

#include <QString>

namespace pulsefetch::plimport_internal {

inline const char *const kMakerUrl = "https://www.polar.com/";

inline QString setting(const QString &key, const QString &def)
{
    return registry::GetSetting(frmPlimport::kApp, frmPlimport::kSection, key, def);
}

} // namespace pulsefetch::plimport_internal

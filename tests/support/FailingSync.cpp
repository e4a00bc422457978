#include "FailingSync.h"

#include "platform/vb/Files.h"

namespace testenv {

FailingSync::FailingSync(int nth, bool onward) : nth_(nth), onward_(onward)
{
    vb::SetSyncCheck([this](const QString &path) {
        synced_ << path;
        return nth_ == 0 || (onward_ ? count() < nth_ : count() != nth_);
    });
}

FailingSync::~FailingSync()
{
    vb::SetSyncCheck({});
}

} // namespace testenv

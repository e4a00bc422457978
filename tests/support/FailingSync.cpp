#include "FailingSync.h"

#include "platform/vb/Files.h"

namespace testenv {

FailingSync::FailingSync(int nth) : nth_(nth)
{
    vb::SetSyncCheck([this](const QString &path) {
        synced_ << path;
        return count() != nth_;
    });
}

FailingSync::~FailingSync()
{
    vb::SetSyncCheck({});
}

} // namespace testenv

#pragma once
// A file the program makes whole from bytes in memory (a picture, an export)
// and puts in place of the user's file only once it is complete.
#include <QByteArray>
#include <QString>
#include <functional>

namespace vb {

// Writes bytes to a new file beside target and commits it over target
// (CommitBeside); a target that is a link is followed, so the link stays and
// the file it names is replaced, and a replaced file's permissions stay. prepare, when given, runs on the complete new file before it
// takes target's place. Returns an empty text on success; otherwise why (for
// the user), with nothing left beside target and target as it was unless the
// failure came after the rename.
QString ReplaceFileWith(const QString &target, const QByteArray &bytes,
                        const std::function<void(const QString &temp)> &prepare = {});

} // namespace vb

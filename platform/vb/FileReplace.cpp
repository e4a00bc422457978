#include "platform/vb/FileReplace.h"

#include "platform/vb/Files.h"

#include <QDir>
#include <QFile>

namespace vb {

QString ReplaceFileWith(const QString &target, const QByteArray &bytes,
                        const std::function<void(const QString &temp)> &prepare)
{
    const auto failed = [&target](const QString &why) {
        return QStringLiteral("Impossibile scrivere il file '%1': %2. Il file precedente non è stato modificato.")
            .arg(QDir::toNativeSeparators(target), why);
    };
    const QString temp = TempPathBeside(target);
    QFile out(temp);
    // NewOnly: a name that appeared since it was chosen is never written through.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return failed(out.errorString());
    if (out.write(bytes) != bytes.size() || !out.flush()) {
        const QString why = out.errorString();
        out.close();
        RemoveTemp(temp);
        return failed(why);
    }
    out.close();
    if (prepare)
        prepare(temp);
    return CommitBeside(temp, target);
}

} // namespace vb

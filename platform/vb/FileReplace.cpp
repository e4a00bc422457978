#include "platform/vb/FileReplace.h"

#include "platform/vb/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vb {

QString ReplaceFileWith(const QString &target, const QByteArray &bytes,
                        const std::function<void(const QString &temp)> &prepare)
{
    const auto failed = [&target](const QString &why) {
        return QStringLiteral("Impossibile scrivere il file '%1': %2. Il file precedente non è stato modificato.")
            .arg(QDir::toNativeSeparators(target), why);
    };
    // A link stays a link: the file it names is the one replaced.
    QString file = target;
    for (int hops = 0; hops < 40 && QFileInfo(file).isSymLink(); ++hops)
        file = QFileInfo(file).symLinkTarget();
    const QString temp = TempPathBeside(file);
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
    // The file replaced keeps who may read it: a private file does not become readable to all.
    if (const QFileInfo old(file); old.isFile())
        QFile::setPermissions(temp, old.permissions());
    if (prepare)
        prepare(temp);
    return CommitBeside(temp, file);
}

} // namespace vb

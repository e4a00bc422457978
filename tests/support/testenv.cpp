#include "testenv.h"

#include "platform/vb/vb.h"

#include <QCoreApplication>
#include <QDir>

namespace testenv {

QString binDir()
{
    const QString env = qEnvironmentVariable("VX_BIN_DIR");
    return env.isEmpty() ? QCoreApplication::applicationDirPath() : env;
}

QString sourceDir()
{
    const QString env = qEnvironmentVariable("VX_SOURCE_DIR");
    return env.isEmpty() ? QStringLiteral(VX_SOURCE_DIR_DEFAULT) : env;
}

int errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const vb::Error &e) {
        return e.Number();
    }
    return 0;
}

Scratch::Scratch() = default;

QString Scratch::file(const QString &name) const
{
    return QDir(dir_.path()).filePath(name);
}

} // namespace testenv

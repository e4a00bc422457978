#pragma once
// Where a test finds the built program folder and the source tree, and a
// private scratch folder that lives as long as the test.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

namespace testenv {
QString binDir();      // build/bin: template, libgridpress.so, pulsefetch
QString sourceDir();   // the source tree's root

// A file's bytes, empty when it cannot be read.
QByteArray FileBytes(const QString &path);
// Writes a file whole; a failure fails the test.
void PutFile(const QString &path, const QByteArray &bytes);
// The files of a folder by name, hidden ones included.
QStringList FilesIn(const QString &folder);

// A process id that no process can have (above the kernel's largest).
inline constexpr int kDeadPid = 4194305;

// The run-time error number that f raises, or 0 when it raises none.
int errorOf(const std::function<void()> &f);

class Scratch
{
public:
    Scratch();
    QString path() const { return dir_.path(); }
    QString file(const QString &name) const;

private:
    QTemporaryDir dir_;
};
} // namespace testenv

#pragma once
// Where a test finds the built program folder and the source tree, and a
// private scratch folder that lives as long as the test.
#include <QString>
#include <QTemporaryDir>

#include <functional>

namespace testenv {
QString binDir();      // build/bin: template, libgridpress.so, pulsefetch
QString sourceDir();   // the source tree's root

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

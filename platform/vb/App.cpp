/*
 * Tells a program its own path and name, taken from QCoreApplication, and its version and
 * descriptive texts, taken from constants.
 */
#include "platform/vb/vb.h"

#include <QCoreApplication>
#include <QFileInfo>

// The version information of every program of the system, in one place.
namespace {
const int kMajor = 2;
const int kMinor = 0;
const int kRevision = 0;
const char kCompany[] = "Veloxia";
const char kProduct[] = "Veloxia";
const char kCopyright[] = "Copyright \xC2\xA9 Veloxia";
const char kDescription[] = "Veloxia - diario di allenamento per ciclisti";
} // namespace

namespace App {

QString Path()
{
    return QCoreApplication::applicationDirPath();
}

QString EXEName()
{
    // Only the last suffix is cut off: "tool.v2.exe" gives "tool.v2".
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

int Major() { return kMajor; }
int Minor() { return kMinor; }
int Revision() { return kRevision; }
QString CompanyName() { return QString::fromUtf8(kCompany); }
QString LegalCopyright() { return QString::fromUtf8(kCopyright); }
QString ProductName() { return QString::fromUtf8(kProduct); }
QString FileDescription() { return QString::fromUtf8(kDescription); }

QString Title()
{
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? EXEName() : name;
}

} // namespace App

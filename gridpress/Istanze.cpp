#include "gridpress/Istanze.h"

#include <QFile>
#include <atomic>

static void initRisorse()
{
    // The resources sit in a static library: tests link it without the loader's whole-archive.
    Q_INIT_RESOURCE(gridpress);
}

namespace gridpress {

namespace {
std::atomic<int> vive{0};
}

IstanzaViva::IstanzaViva()
{
    ++vive;
}

IstanzaViva::~IstanzaViva()
{
    --vive;
}

int IstanzeVive()
{
    return vive.load();
}

QImage RisorsaBitmap(int id)
{
    initRisorse();
    const QString path = QStringLiteral(":/gridpress/%1").arg(id);
    if (!QFile::exists(path))
        return QImage();
    return QImage(path, "BMP");
}

} // namespace gridpress

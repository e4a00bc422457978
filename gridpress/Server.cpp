// The library's entry points: class objects for the control and its property
// page, self-registration, and whether the library may be unloaded.
#include "gridpress/Istanze.h"
#include "gridpress/ppMain.h"
#include "gridpress/tykTPrt.h"
#include "platform/com/com.h"
#include "platform/vb/vb.h"

#include <cstring>


namespace {

const char *const kClsidControl = "{70DA4F60-C741-46A3-9C8A-3CFC80B797D3}";
const char *const kClsidPagina = "{FD783274-E42C-4CCD-952A-F9CD36E2AF0A}";

class FabbricaControllo : public com::ClassFactory
{
public:
    QObject *CreateInstance(QWidget *parent) override { return new tykTPrt(parent); }
};

class FabbricaPagina : public com::ClassFactory
{
public:
    QObject *CreateInstance(QWidget *parent) override { return new ppMain(parent); }
};

// Registration and removal both take their class list from here, so the two describe the same
// classes. The path goes into the toolbox bitmap text and nowhere else.
QList<com::ServerClass> Classi(const QString &percorso)
{
    com::ServerClass controllo;
    controllo.clsid = QString::fromLatin1(kClsidControl);
    controllo.progId = QStringLiteral("Gridpress.tykTPrt");
    controllo.name = QStringLiteral("tykTPrt");
    controllo.control = true;
    controllo.miscStatus = 0x24591;
    // Module path, comma, resource number: a library at /opt/gp.so gives "/opt/gp.so,30000".
    controllo.toolboxBitmap = percorso + QStringLiteral(",30000");
    controllo.typeLib = QStringLiteral("{09934FFB-CC8B-4BB3-BC2D-800435FF2954}");
    controllo.version = QStringLiteral("1.1");
    // Ties the control to its page by the same id that DllGetClassObject matches.
    controllo.propertyPages = {QString::fromLatin1(kClsidPagina)};
    com::ServerClass pagina;
    pagina.clsid = QString::fromLatin1(kClsidPagina);
    pagina.name = QStringLiteral("ppMain");
    pagina.typeLib = controllo.typeLib;
    return {controllo, pagina};
}

com::TypeLibInfo Libreria()
{
    // The same library id as in Classi; the two literals have to change together, or the classes
    // would name a type library other than this one.
    return {QStringLiteral("{09934FFB-CC8B-4BB3-BC2D-800435FF2954}"), QStringLiteral("3.1"),
            QStringLiteral("Gridpress, recordsets and tables printer")};
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int DllGetClassObject(const char *clsid, com::ClassFactory **factory)
{
    // Built on the first call and handed out by address: the caller must not delete a factory.
    static FabbricaControllo controllo;
    static FabbricaPagina pagina;
    if (!factory)
        return com::E_FAIL;
    *factory = nullptr;
    // The out pointer is already null here, so each failure below leaves the caller without a
    // factory.
    if (!clsid)
        return com::CLASS_E_CLASSNOTAVAILABLE;
    // Letter case does not matter, but the braces do: an id without them matches neither class.
    if (qstricmp(clsid, kClsidControl) == 0)
        *factory = &controllo;
    else if (qstricmp(clsid, kClsidPagina) == 0)
        *factory = &pagina;
    else
        return com::CLASS_E_CLASSNOTAVAILABLE;
    return com::S_OK;
}

__attribute__((visibility("default"))) int DllCanUnloadNow()
{
    // The factories are static and are not in this count.
    return gridpress::IstanzeVive() == 0 ? com::S_OK : com::S_FALSE;
}

__attribute__((visibility("default"))) int DllRegisterServer()
{
    // An address inside this library makes the lookup find the library's own path, not that of the
    // host program.
    const QString percorso = com::ModulePath(reinterpret_cast<const void *>(&DllRegisterServer));
    try {
        com::RegisterServer(percorso, Classi(percorso), Libreria());
    } catch (const vb::Error &) {
        // A vb::Error becomes a status code here, so it does not cross the C entry point.
        return com::SELFREG_E_CLASS;
    }
    return com::S_OK;
}

__attribute__((visibility("default"))) int DllUnregisterServer()
{
    try {
        com::UnregisterServer(Classi(QString()), Libreria());
    } catch (const vb::Error &) {
        return com::SELFREG_E_CLASS;
    }
    return com::S_OK;
}

} // extern "C"

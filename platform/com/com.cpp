/*
 * Stores class registrations as registry settings and creates objects from them at run time. Each
 * CLSID, ProgID and LIBID has its own section, and a ProgID's section holds the CLSID that leads
 * on to the library path. CreateObject follows that chain, loads the library and asks its exported
 * entry point for a factory, so the class must be registered before the call. Loaded libraries are
 * shared by creation and by the self-registration calls through one table that lasts as long as
 * the process.
 */
#include "platform/com/com.h"

#include "platform/registry/registry.h"
#include "platform/vb/vb.h"

#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <dlfcn.h>
#include <memory>
#include <unordered_map>

namespace com {

namespace {
// The per-user class registrations live under this program name of the registry.
const QString kClasses = QStringLiteral("Classes");

void Scrivi(const QString &section, const QString &key, const QString &value)
{
    registry::SaveSetting(kClasses, section, key, value);
}

// The section is deleted only when it holds some setting, so unregistering the same class twice
// does nothing the second time.
void Cancella(const QString &section)
{
    if (!registry::GetAllSettings(kClasses, section).isEmpty())
        registry::DeleteSetting(kClasses, section);
}

QLibrary *Carica(const QString &path)
{
    // A library stays loaded once an object of it exists in the process; the
    // handles are owned here (destroying a QLibrary does not unload it).
    static std::unordered_map<QString, std::unique_ptr<QLibrary>> caricate;
    // The canonical path resolves symbolic links, so two routes to one file share one entry. It is
    // empty when the file does not exist.
    const QString chiave = QFileInfo(path).canonicalFilePath();
    if (chiave.isEmpty())
        return nullptr;
    if (auto it = caricate.find(chiave); it != caricate.end())
        return it->second.get();
    auto lib = std::make_unique<QLibrary>(chiave);
    // A failed load is not kept in the table, so a later call tries again.
    if (!lib->load())
        return nullptr;
    return caricate.emplace(chiave, std::move(lib)).first->second.get();
}

// Callers rely on this not returning: after it they use the pointer they have just tested.
[[noreturn]] void NonCreabile(const QString &progId, const QString &motivo)
{
    vb::Raise(errCannotCreateObject,
              QStringLiteral("Impossibile creare l'oggetto \"%1\": %2.").arg(progId, motivo));
}
} // namespace

ClassFactory::~ClassFactory() = default;

void RegisterServer(const QString &libraryPath, const QList<ServerClass> &classes, const TypeLibInfo &typeLib)
{
    for (const ServerClass &c : classes) {
        Scrivi(c.clsid, QStringLiteral("Name"), c.name);
        Scrivi(c.clsid, QStringLiteral("InprocServer32"), libraryPath);
        Scrivi(c.clsid, QStringLiteral("ThreadingModel"), QStringLiteral("Apartment"));
        // The link is stored both ways, but creation needs only the one from ProgID to CLSID. A
        // class without a ProgID cannot be reached through CreateObject.
        if (!c.progId.isEmpty()) {
            Scrivi(c.clsid, QStringLiteral("ProgID"), c.progId);
            Scrivi(c.progId, QStringLiteral("CLSID"), c.clsid);
        }
        if (c.control) {
            Scrivi(c.clsid, QStringLiteral("Control"), QStringLiteral("1"));
            Scrivi(c.clsid, QStringLiteral("MiscStatus"), QString::number(c.miscStatus));
            if (!c.toolboxBitmap.isEmpty())
                Scrivi(c.clsid, QStringLiteral("ToolboxBitmap32"), c.toolboxBitmap);
            // The order of the pages survives in the joined text: pages {A} and {B} are stored as
            // "{A},{B}".
            if (!c.propertyPages.isEmpty())
                Scrivi(c.clsid, QStringLiteral("PropertyPages"), c.propertyPages.join(QLatin1Char(',')));
        }
        if (!c.typeLib.isEmpty())
            Scrivi(c.clsid, QStringLiteral("TypeLib"), c.typeLib);
        if (!c.version.isEmpty())
            Scrivi(c.clsid, QStringLiteral("Version"), c.version);
    }
    if (!typeLib.libid.isEmpty()) {
        Scrivi(typeLib.libid, QStringLiteral("Version"), typeLib.version);
        Scrivi(typeLib.libid, QStringLiteral("HelpString"), typeLib.helpString);
        Scrivi(typeLib.libid, QStringLiteral("Path"), libraryPath);
    }
}

void UnregisterServer(const QList<ServerClass> &classes, const TypeLibInfo &typeLib)
{
    for (const ServerClass &c : classes) {
        // The whole section goes, whatever values it holds, so only the ids in the lists matter
        // here.
        Cancella(c.clsid);
        if (!c.progId.isEmpty())
            Cancella(c.progId);
    }
    if (!typeLib.libid.isEmpty())
        Cancella(typeLib.libid);
}

QString ClsidFromProgID(const QString &progId)
{
    return registry::GetSetting(kClasses, progId, QStringLiteral("CLSID"));
}

QString InprocServer(const QString &clsid)
{
    return registry::GetSetting(kClasses, clsid, QStringLiteral("InprocServer32"));
}

QString ClassValue(const QString &clsid, const QString &key)
{
    return registry::GetSetting(kClasses, clsid, key);
}

bool IsRegistered(const QString &progId)
{
    const QString clsid = ClsidFromProgID(progId);
    if (clsid.isEmpty())
        return false;
    const QString path = InprocServer(clsid);
    // Only the file's existence is tested. The library is not loaded, so CreateObject can still
    // fail after a true result.
    return !path.isEmpty() && QFileInfo::exists(path);
}

bool RegisterLibrary(const QString &path)
{
    QLibrary *lib = Carica(path);
    if (!lib)
        return false;
    auto fn = reinterpret_cast<DllRegisterServerFn>(lib->resolve("DllRegisterServer"));
    // A missing entry point and any result other than S_OK, such as SELFREG_E_CLASS, both give
    // false.
    return fn && fn() == S_OK;
}

bool UnregisterLibrary(const QString &path)
{
    QLibrary *lib = Carica(path);
    if (!lib)
        return false;
    auto fn = reinterpret_cast<DllUnregisterServerFn>(lib->resolve("DllUnregisterServer"));
    return fn && fn() == S_OK;
}

QObject *CreateObject(const QString &progId, QWidget *parent)
{
    const QString clsid = ClsidFromProgID(progId);
    if (clsid.isEmpty())
        NonCreabile(progId, QStringLiteral("la classe non è registrata"));
    const QString path = InprocServer(clsid);
    QLibrary *lib = path.isEmpty() ? nullptr : Carica(path);
    if (!lib)
        NonCreabile(progId, QStringLiteral("impossibile caricare la libreria %1").arg(path));
    auto fn = reinterpret_cast<DllGetClassObjectFn>(lib->resolve("DllGetClassObject"));
    ClassFactory *factory = nullptr;
    // The tests run in this order so that a missing entry point is never called, and a null
    // factory is refused even with S_OK. The CLSID text is a temporary that lives only until the
    // call ends, so a library that needs it later must copy it.
    if (!fn || fn(clsid.toUtf8().constData(), &factory) != S_OK || !factory)
        NonCreabile(progId, QStringLiteral("la libreria non fornisce la classe"));
    QObject *obj = factory->CreateInstance(parent);
    if (!obj)
        NonCreabile(progId, QStringLiteral("la libreria non ha creato l'oggetto"));
    return obj;
}

QString ModulePath(const void *address)
{
    Dl_info info{};
    // dladdr returns 0 when no loaded module holds the address. The name it gives may be relative,
    // so it is made absolute against the current directory.
    if (dladdr(address, &info) == 0 || !info.dli_fname)
        return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteFilePath();
}

} // namespace com

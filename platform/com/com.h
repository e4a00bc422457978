#pragma once
// Control libraries: registration of their classes in the per-user registry,
// and late binding of a class by its ProgID (the library is loaded at run time
// and asked for an object through its exported entry points).
//
// A control library exports, as extern "C":
//   int DllGetClassObject(const char *clsid, com::ClassFactory **factory);
//   int DllCanUnloadNow();      // S_OK when no object of it is alive
//   int DllRegisterServer();    // S_OK, or SELFREG_E_CLASS
//   int DllUnregisterServer();
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QWidget;

namespace com {

enum HResult : int {
    S_OK = 0,
    S_FALSE = 1,
    E_FAIL = int(0x80004005),
    CLASS_E_CLASSNOTAVAILABLE = int(0x80040111),
    SELFREG_E_CLASS = int(0x80040201),
};

// Error number of CreateObject when the class cannot be created.
constexpr int errCannotCreateObject = 429;

// Makes objects of one class of a library.
class ClassFactory
{
public:
    virtual ~ClassFactory();
    virtual QObject *CreateInstance(QWidget *parent) = 0;
};

using DllGetClassObjectFn = int (*)(const char *clsid, ClassFactory **factory);
using DllCanUnloadNowFn = int (*)();
using DllRegisterServerFn = int (*)();
using DllUnregisterServerFn = int (*)();

// One class of a library as it is registered.
struct ServerClass
{
    QString clsid;              // "{...}"
    QString progId;             // empty for a class without one (a property page)
    QString name;
    bool control = false;
    int miscStatus = 0;
    QString toolboxBitmap;      // "<library path>,<resource id>"
    QString typeLib;            // LIBID
    QString version;            // "1.1"
    QStringList propertyPages;  // CLSIDs of the control's property pages, in order
};

struct TypeLibInfo
{
    QString libid;
    QString version;            // "3.1"
    QString helpString;
};

// Records the classes and type library of the library at libraryPath as
// in-process servers with apartment threading; raises vb::Error 75 when the
// store cannot be written.
void RegisterServer(const QString &libraryPath, const QList<ServerClass> &classes, const TypeLibInfo &typeLib);
// Removes the same entries (missing ones are passed over).
void UnregisterServer(const QList<ServerClass> &classes, const TypeLibInfo &typeLib);

// The CLSID registered for a ProgID, empty when none.
QString ClsidFromProgID(const QString &progId);
// The library registered for a CLSID, empty when none.
QString InprocServer(const QString &clsid);
// A value of a registered class ("ThreadingModel", "MiscStatus", ...).
QString ClassValue(const QString &clsid, const QString &key);

// Whether the ProgID is registered and its library file exists.
bool IsRegistered(const QString &progId);
// Loads the library at path and runs its DllRegisterServer; false on failure.
bool RegisterLibrary(const QString &path);
bool UnregisterLibrary(const QString &path);

// Resolves the ProgID, loads its library (once per process) and returns a new
// object of the class, parented to `parent`. Raises vb::Error 429 when the
// ProgID is not registered, the library cannot be loaded or refuses the class.
QObject *CreateObject(const QString &progId, QWidget *parent = nullptr);

// Path of the shared library (or program) that holds the given address.
QString ModulePath(const void *address);

} // namespace com

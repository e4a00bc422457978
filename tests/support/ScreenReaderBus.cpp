/*
 * Starts a private D-Bus daemon and an AT-SPI registry as child processes, joins this process's Qt
 * accessibility bridge to them, and registers a listener so that the bridge begins to hold key
 * events. The four steps run in order, each using what the one before set up, and the first to
 * fail leaves its reason in Parts::failure. From then on an application event filter counts keys
 * arriving and keys posted back, and held() is the difference. The destructor takes the parts down
 * from the listener back to the bus.
 */
#include "support/ScreenReaderBus.h"

#include "support/testenv.h"

#include <QtCore/private/qobject_p.h>
#include <QtGui/private/qspiaccessiblebridge_p.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QEvent>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace testenv {

namespace {

const QString kRegistry = QStringLiteral("org.a11y.atspi.Registry");
const QString kReader = QStringLiteral("veloxia-test-screen-reader");
// The bridge's own name for its connection to the accessibility bus.
const QString kBridgeConnection = QStringLiteral("a11y");

// Counts what the bridge holds: each key event that comes to a window from
// the system, and each copy that the bridge posts back to it. Installed after
// the bridge's own filter, it sees the events before the bridge takes them.
class KeyCount : public QObject
{
public:
    // Events from the window system are spontaneous and posted copies are not, which tells the two
    // counts apart. Looking at windows only keeps a key from being counted again when it is passed
    // on to a widget. Press and release count separately: one keystroke brings seen to 2, and
    // held() returns to 0 when back reaches 2. Returning false lets the event go on.
    bool eventFilter(QObject *obj, QEvent *ev) override
    {
        if ((ev->type() == QEvent::KeyPress || ev->type() == QEvent::KeyRelease) && obj->isWindowType())
            ++(ev->spontaneous() ? seen : back);
        return false;
    }
    int seen = 0;
    int back = 0;
};

// Qt has no public way to list event filters, so this reads the application's private data. That
// data is allocated on demand, and null means that no filter was installed.
bool appFiltersHold(const QObject *filter)
{
    const QObjectPrivate *app = QObjectPrivate::get(QCoreApplication::instance());
    if (!app->extraData)
        return false;
    for (const QPointer<QObject> &f : app->extraData->eventFilters)
        if (f == filter)
            return true;
    return false;
}

// qWaitFor runs the event loop between checks. The bridge lives in this process and needs that
// loop to hear from the bus, so a plain sleep would not do. It returns as soon as the condition
// holds, or false after 20 seconds.
bool waitFor(const std::function<bool()> &condition)
{
    return QTest::qWaitFor(condition, 20000);
}

// Asks the process to end before killing it. Each wait is limited to 10 seconds, so teardown
// cannot hang on a stuck child.
void stop(QProcess &p)
{
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate();
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(10000);
    }
}

} // namespace

// Members are destroyed in reverse order, so the folder with the bus's socket and configuration
// goes last, after both processes. The bridge is deleted by hand in ~ScreenReaderBus, and
// keyAdaptor points to one of its children and is not owned.
struct ScreenReaderBus::Parts
{
    Scratch folder;
    QProcess bus;
    QProcess registry;
    QString address;
    QSpiAccessibleBridge *bridge = nullptr;
    QObject *keyAdaptor = nullptr;
    KeyCount count;
    QString failure;
    QByteArray oldAddress;
    bool hadAddress = false;

    bool startBus();
    bool startRegistry();
    bool startBridge();
    bool listen();
};

bool ScreenReaderBus::Parts::startBus()
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty()) {
        failure = QStringLiteral("dbus-daemon is not installed");
        return false;
    }
    const QString config = folder.file(QStringLiteral("bus.conf"));
    PutFile(config, QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                                   " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                   "<busconfig>\n"
                                   "  <type>accessibility</type>\n"
                                   "  <listen>unix:dir=%1</listen>\n"
                                   "  <auth>EXTERNAL</auth>\n"
                                   "  <policy context=\"default\">\n"
                                   "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                                   "    <allow eavesdrop=\"true\"/>\n"
                                   "    <allow own=\"*\"/>\n"
                                   "  </policy>\n"
                                   "</busconfig>\n")
                                .arg(folder.path())
                                .toUtf8());
    bus.setProcessChannelMode(QProcess::SeparateChannels);
    // Without forking the daemon stays this object's child, so stop() can end it. The address it
    // prints is the only way to learn the socket's name, which it picks itself inside the folder.
    bus.start(daemon, {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                       QStringLiteral("--print-address")});
    if (!bus.waitForStarted(10000)) {
        failure = QStringLiteral("dbus-daemon did not start: ") + bus.errorString();
        return false;
    }
    QByteArray out;
    // The output may come in pieces, so it is gathered until a newline shows the address is whole.
    // A daemon that exits early ends the wait at once.
    waitFor([&] {
        out += bus.readAllStandardOutput();
        return out.contains('\n') || bus.state() == QProcess::NotRunning;
    });
    address = QString::fromUtf8(out).trimmed();
    if (address.isEmpty()) {
        failure = QStringLiteral("dbus-daemon gave no address: ") + QString::fromUtf8(bus.readAllStandardError());
        return false;
    }
    return true;
}

bool ScreenReaderBus::Parts::startRegistry()
{
    const QString registryd = QStringLiteral("/usr/libexec/at-spi2-registryd");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("AT_SPI_BUS_ADDRESS"), address);
    // The registry then needs no X display, and talks to no session of the desktop.
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("veloxia-test-none"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    registry.setProcessEnvironment(env);
    registry.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    registry.setStandardOutputFile(QProcess::nullDevice());
    registry.start(registryd, {});
    if (!registry.waitForStarted(10000)) {
        failure = QStringLiteral("at-spi2-registryd did not start: ") + registry.errorString();
        return false;
    }
    // Qt keeps the connection under its name after this variable is gone. listen() gets the same
    // one back, and the destructor closes it by that name.
    QDBusConnection reader = QDBusConnection::connectToBus(address, kReader);
    if (!reader.isConnected()) {
        failure = QStringLiteral("cannot reach the accessibility bus: ") + reader.lastError().message();
        return false;
    }
    // The wait also ends when the registry exits, so the state is checked once more to tell that
    // from success.
    if (!waitFor([&] {
            return registry.state() == QProcess::NotRunning || reader.interface()->isServiceRegistered(kRegistry);
        })
        || registry.state() == QProcess::NotRunning) {
        failure = QStringLiteral("the AT-SPI registry did not come up");
        return false;
    }
    return true;
}

bool ScreenReaderBus::Parts::startBridge()
{
    // qgetenv gives an empty value for both an unset and an empty variable; this flag tells them
    // apart when the value is put back.
    hadAddress = qEnvironmentVariableIsSet("AT_SPI_BUS_ADDRESS");
    oldAddress = qgetenv("AT_SPI_BUS_ADDRESS");
    qputenv("AT_SPI_BUS_ADDRESS", address.toUtf8());
    bridge = new QSpiAccessibleBridge();
    // The bridge joins the bus that the variable names while it is being made,
    // before it listens for its own news of that: it is told again, as the
    // desktop's accessibility switch would tell it.
    QCoreApplication::processEvents();
    if (!bridge->isActive())
        bridge->enabledChanged(true);
    // The adaptor's class is internal to Qt, so it is found by name among the bridge's children.
    const auto adaptor = [this]() -> QObject * {
        for (QObject *o : bridge->findChildren<QObject *>())
            if (qstrcmp(o->metaObject()->className(), "QSpiApplicationAdaptor") == 0)
                return o;
        return nullptr;
    };
    if (!waitFor([&] { return bridge->isActive() && adaptor(); })) {
        failure = QStringLiteral("the AT-SPI bridge did not join the bus");
        return false;
    }
    keyAdaptor = adaptor();
    return true;
}

bool ScreenReaderBus::Parts::listen()
{
    QDBusConnection reader = QDBusConnection::connectToBus(address, kReader);
    for (const QString &event : {QStringLiteral("focus:"), QStringLiteral("window:")}) {
        QDBusMessage m = QDBusMessage::createMethodCall(kRegistry, QStringLiteral("/org/a11y/atspi/registry"),
                                                        kRegistry, QStringLiteral("RegisterEvent"));
        m << event << QStringList() << QString();
        const QDBusMessage reply = reader.call(m, QDBus::Block, 10000);
        if (reply.type() == QDBusMessage::ErrorMessage) {
            failure = QStringLiteral("RegisterEvent failed: ") + reply.errorMessage();
            return false;
        }
    }
    // The bridge hears of the listener from the registry and only then holds keys.
    if (!waitFor([&] { return appFiltersHold(keyAdaptor); })) {
        failure = QStringLiteral("the bridge did not start holding keys");
        return false;
    }
    // Qt calls the filter installed last first, so this must come after the wait above.
    QCoreApplication::instance()->installEventFilter(&count);
    return true;
}

// A failed step skips the rest without throwing, so a caller has to look at failure() before
// relying on held keys. The result of listen() is not needed, as it records its own failure.
ScreenReaderBus::ScreenReaderBus() : d(std::make_unique<Parts>())
{
    if (d->startBus() && d->startRegistry() && d->startBridge())
        d->listen();
}

// Also runs after a partial start: a null bridge or adaptor and a process that never started are
// passed over.
ScreenReaderBus::~ScreenReaderBus()
{
    QCoreApplication::instance()->removeEventFilter(&d->count);
    QDBusConnection::disconnectFromBus(kReader);
    // The reader gone, the registry tells the bridge, after the answers about
    // every key it asked of it: once it stops holding keys it holds none, and
    // deleting it loses no key it still had to give back.
    if (d->keyAdaptor)
        waitFor([this] { return !appFiltersHold(d->keyAdaptor); });
    QCoreApplication::processEvents();
    delete d->bridge;
    // A named connection outlives the bridge. Left in place, it would be handed to the next bridge
    // in this process although its bus is gone.
    QDBusConnection::disconnectFromBus(kBridgeConnection);
    if (d->hadAddress)
        qputenv("AT_SPI_BUS_ADDRESS", d->oldAddress);
    else
        qunsetenv("AT_SPI_BUS_ADDRESS");
    stop(d->registry);
    stop(d->bus);
}

QString ScreenReaderBus::failure() const
{
    return d->failure;
}

// Can fall below zero when something other than the bridge sends a window a key event that is not
// spontaneous, hence the <= in waitUntilGivenBack().
int ScreenReaderBus::held() const
{
    return d->count.seen - d->count.back;
}

bool ScreenReaderBus::waitUntilGivenBack()
{
    return waitFor([this] { return held() <= 0; });
}

} // namespace testenv

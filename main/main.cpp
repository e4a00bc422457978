#include "main/shell/MDIfrmBike.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/QtDialogs.h"
#include "platform/gdi/Printer.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QStringList>
#include <QTranslator>
#include <cstdio>
#include <memory>
#include <ctime>

namespace {

// With VELOXIA_REPORT_SHOWN set, the program prints the monotonic clock (in
// nanoseconds) once its main window has first been painted, and closes: the
// start-up benchmark times whole runs of the program with it.
class ShownReporter : public QObject
{
public:
    explicit ShownReporter(QWidget *window) : window_(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint) {
            window_->removeEventFilter(this);
            // Queued, so the paint that shows the window is over first.
            QMetaObject::invokeMethod(
                window_,
                [w = window_] {
                    timespec ts{};
                    clock_gettime(CLOCK_MONOTONIC, &ts);
                    std::printf("shown %lld\n", (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec);
                    std::fflush(stdout);
                    w->close();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    QWidget *window_;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Veloxia"));
    QApplication::setOrganizationName(QStringLiteral("Veloxia"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/shell/pictures/veloxia.svg")));

    // The standard dialogs speak Italian like the rest of the program.
    QTranslator qtbase;
    if (qtbase.load(QLocale(QLocale::Italian, QLocale::Italy), QStringLiteral("qtbase"), QStringLiteral("_"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtbase);

    static forms::QtDialogs dialogs;
    forms::setDialogHandler(&dialogs);

    // With no printer a page becomes a PDF file the user did not name, and a
    // second page for a file that was named goes beside it: say where.
    gdi::Printer::SetPdfNotice([](const QString &file, const QString &requested) {
        if (requested.isEmpty())
            forms::MsgBox(QString::fromUtf8("Nessuna stampante disponibile: la stampa è stata salvata nel file\n")
                              + QDir::toNativeSeparators(file),
                          forms::vbInformation);
        else
            forms::MsgBox(QStringLiteral("Il file ") + QDir::toNativeSeparators(requested)
                              + QString::fromUtf8(" esiste già: la stampa è stata salvata nel file\n")
                              + QDir::toNativeSeparators(file),
                          forms::vbInformation);
    });

    // The whole command line after the program's name is one database path.
    const QStringList args = QApplication::arguments().mid(1);
    QString commandLine = args.join(QLatin1Char(' '));
    // Start-up moves the current folder to the program folder before it opens
    // the path, so a relative path is taken from where the user started us.
    if (!commandLine.isEmpty())
        commandLine = QDir::current().absoluteFilePath(commandLine);

    MDIfrmBike w;
    w.MDIForm_Load(commandLine);
    std::unique_ptr<ShownReporter> reporter;
    if (qEnvironmentVariableIsSet("VELOXIA_REPORT_SHOWN"))
        reporter = std::make_unique<ShownReporter>(&w);
    w.show();
    return app.exec();
}

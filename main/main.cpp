#include "main/shell/MDIfrmBike.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/QtDialogs.h"
#include "platform/gdi/Printer.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QStringList>
#include <QTranslator>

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

    // With no printer a page becomes a PDF file the user did not name: say where.
    gdi::Printer::SetPdfNotice([](const QString &file) {
        forms::MsgBox(QString::fromUtf8("Nessuna stampante disponibile: la stampa è stata salvata nel file\n")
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
    w.show();
    return app.exec();
}

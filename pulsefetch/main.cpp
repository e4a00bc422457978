#include "pulsefetch/frmPlimport.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pulsefetch"));
    // The standard buttons and file dialogs speak Italian like the rest.
    QTranslator qtItalian;
    if (qtItalian.load(QStringLiteral("qtbase_it"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtItalian);

    pulsefetch::frmPlimport wizard;
    wizard.show();
    // Closing the window ends the program.
    QObject::connect(&wizard, &QDialog::finished, &app, &QApplication::quit);
    return app.exec();
}

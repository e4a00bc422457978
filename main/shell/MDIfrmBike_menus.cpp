/*
 * Carries out the main window's File, tools and help menu commands and passes toolbar clicks on.
 * Creating, opening and reopening a database follow one path: CloseDatabase empties the window, a
 * path comes from the shared dialog or a recent item, and OpenDbFile takes it from there. The
 * maintenance commands first store a path in that dialog and then show a modal window. Exceptions
 * stop at the handlers that catch them: some end the command silently, so that a cancelled dialog
 * shows nothing, and others call ShowError.
 */
#include <cstdio>
#undef EOF   // the C library's macro would hide Recordset::EOF

#include "main/shell/MDIfrmBike.h"
#include "main/shell/MDIfrmBike_internal.h"
#include "platform/forms/Accessible.h"

#include "main/shell/ChildKeys.h"
#include "main/shell/DataWindows.h"
#include "main/shell/DbFile.h"
#include "main/shell/NewDatabase.h"
#include "main/shell/bikeroutine_files.h"
#include "main/shell/bikeroutine_routines.h"
#include "main/shell/bikeroutine_state.h"
#include "main/shell/frmAbout.h"
#include "main/tools/frmCompact.h"
#include "main/tools/frmConvert.h"
#include "main/tools/frmImport.h"
#include "main/tools/frmRepair.h"
#include "main/tools/frmTxtImport.h"
#include "platform/desktop/HelpWindow.h"
#include "platform/desktop/desktop.h"
#include "platform/forms/CommonDialog.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Keys.h"
#include "platform/vb/vb.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWhatsThis>

#include <functional>

using namespace bikeroutine;
using namespace mdifrmbike_internal;

// ---- File menu ------------------------------------------------------------------------------

void MDIfrmBike::CloseDatabase()
{
    // Runs even when no database is open, since data windows are unloaded regardless of the
    // caption. They go before DbBike is closed so that none outlives the connection.
    datawindows::UnloadDataForms();
    if (DatabaseOpen()) {
        if (DbBike) {
            DbBike->Close();
            DbBike.reset();
        }
        pctMain->hide();
        // The caption is the state DatabaseOpen reads, so resetting it makes a second
        // CloseDatabase skip this block. The trailing space in kNoDb is part of the value that
        // means no database.
        setCaption(kNoDb);
    }
}

void MDIfrmBike::mnuFileItem_Click(int16_t Index)
try {
    // The dialog is every window's: its title and filter go back after this use.
    forms::DialogUse use(*cmDlg1);
    switch (Index) {
    case 0: {
        // Must come before SetAside, which refuses a path still open in this process. It also runs
        // before the dialog, so a cancel leaves the window with no database.
        CloseDatabase();
        cmDlg1->DialogTitle = QStringLiteral("Nome della nuova tabella...");
        cmDlg1->DefaultExt = QStringLiteral("mdb");
        cmDlg1->InitDir = ProgramFolder();
        cmDlg1->FileName = GetNewDbName(ProgramFolder());
        cmDlg1->Flags = forms::cdlOFNOverwritePrompt | forms::cdlOFNHideReadOnly;
        cmDlg1->Filter = kDbFilter;
        cmDlg1->FilterIndex = 1;
        cmDlg1->CancelError = true;   // a cancel must end here, whoever used the dialog last
        cmDlg1->ShowSave();
        const QString path = cmDlg1->FileName;
        // A free name has no earlier file to protect, so it skips the set-aside steps.
        if (!QFileInfo::exists(path)) {
            OpenDbFile(path);
            break;
        }
        // The file the user agreed to overwrite is set aside, not deleted, until
        // the new database stands in its place: a failing creation gives it back.
        QString aside;
        try {
            // If SetAside throws, aside is still empty and the handler below has nothing to put
            // back. If CopyTemplateOver throws, aside is filled and PutBack runs: it drops the
            // second name when both names are still one file, and otherwise renames aside over
            // path.
            aside = SetAside(path);
            CopyTemplateOver(path);
        } catch (const std::exception &e) {
            if (!aside.isEmpty())
                PutBack(aside, path);
            ShowError(e);
            break;
        }
        // Only a result of 1 gives up the old file. With any other result the new database already
        // holds the name, and PutBack replaces it with the file set aside.
        if (OpenDbFile(path) == 1)
            QFile::remove(aside);
        else
            PutBack(aside, path);
        break;
    }
    case 1:
        CloseDatabase();
        cmDlg1->DialogTitle = QStringLiteral("Apri la tabella desiderata...");
        cmDlg1->DefaultExt = QStringLiteral("mdb");
        cmDlg1->InitDir = ProgramFolder();
        cmDlg1->FileName = QString();
        cmDlg1->Flags = forms::cdlOFNCreatePrompt | forms::cdlOFNHideReadOnly;
        cmDlg1->Filter = kDbFilter;
        cmDlg1->FilterIndex = 1;
        cmDlg1->CancelError = true;
        cmDlg1->ShowOpen();
        // Reached only after a choice, because with CancelError on a cancel leaves ShowOpen as an
        // exception.
        OpenDbFile(cmDlg1->FileName);
        break;
    case 2:
        CloseDatabase();
        break;
    default:
        break;
    }
} catch (...) {
    // A cancelled dialog or any other failure ends the command silently.
}

void MDIfrmBike::mnuRecent_Click(int16_t Index)
try {
    // Item 0 is the separator, so only 1 to 4 carry a path.
    if (Index < 1 || Index > 4)
        return;
    // The path is read from the item's data, not its text, where ampersands are doubled.
    const QString path = mnuRecent[Index]->data().toString();
    if (!DbPathIsText(path))
        return;
    if (!QFileInfo(path).isFile()) {
        forms::MsgBox(QString::fromUtf8("La tabella selezionata è inesistente."), forms::vbExclamation);
        return;
    }
    // Closing waits until the path has passed both checks, so a missing file leaves the current
    // database open.
    CloseDatabase();
    OpenDbFile(path);
} catch (...) {
}

void MDIfrmBike::RefreshRecentMenu(const QStringList &paths)
{
    mnuRecent[0]->setVisible(!paths.isEmpty());
    for (int i = 1; i <= 4; ++i) {
        // With two paths, items 1 and 2 take paths 0 and 1, while 3 and 4 are emptied and hidden.
        // Paths beyond the fourth are ignored.
        const bool used = i <= paths.size();
        const QString path = used ? paths.at(i - 1) : QString();
        QString caption = path;
        // A single ampersand in a menu text marks a shortcut letter, so "A&B" must be stored as
        // "A&&B" to show as written.
        mnuRecent[i]->setText(caption.replace(QLatin1Char('&'), QLatin1String("&&")));
        mnuRecent[i]->setData(path);
        mnuRecent[i]->setToolTip(path);
        mnuRecent[i]->setVisible(used);
    }
}

void MDIfrmBike::mnuBar_Click(int16_t Index)
{
    // Triggers the action as a user's click would. Connecting that action's triggered signal back
    // to this handler would therefore recurse.
    if (Index == 1)
        mnuBar[1]->trigger();
}

void MDIfrmBike::mnuExit_Click(int16_t Index)
{
    // Goes through closeEvent, so leaving by the menu runs the same shutdown as closing the
    // window.
    if (Index == 1)
        close();
}

void MDIfrmBike::mnuSetPrint_Click()
try {
    forms::DialogUse use(*cmDlg1);
    cmDlg1->Flags = forms::cdlPDPrintSetup;
    cmDlg1->PrinterDefault = true;
    cmDlg1->ShowPrinter();
} catch (...) {
}

// ---- Strumenti --------------------------------------------------------------------------------

void MDIfrmBike::chooseToolFile(const QString &title, bool setDefaultExt)
{
    // This use ends on return, before the maintenance window loads, so FileName has to outlast it.
    forms::DialogUse use(*cmDlg1);
    cmDlg1->DialogTitle = title;
    if (setDefaultExt)
        cmDlg1->DefaultExt = QStringLiteral("mdb");
    cmDlg1->InitDir = ProgramFolder();
    cmDlg1->FileName = QString();
    cmDlg1->Flags = forms::cdlOFNFileMustExist | forms::cdlOFNHideReadOnly;
    cmDlg1->Filter = kDbFilter;
    cmDlg1->FilterIndex = 1;
    cmDlg1->ShowOpen();
}

// The maintenance dialogs read the chosen path from cmDlg1.FileName when they load.
void MDIfrmBike::mnuRipara_Click()
try {
    chooseToolFile(QStringLiteral("Nome del Database da Riparare..."), false);
    // A cancelled choice leaves chooseToolFile as an exception, so the repair window never appears
    // without a chosen file.
    forms::Show(forms::Forms::get<frmRepair>(), forms::vbModal);
} catch (...) {
}

void MDIfrmBike::mnuCompatta_Click()
try {
    chooseToolFile(QStringLiteral("Nome del Database da Compattare..."), true);
    forms::Show(forms::Forms::get<frmCompact>(), forms::vbModal);
} catch (...) {
}

void MDIfrmBike::mnuConverti_Click()
try {
    chooseToolFile(QStringLiteral("Nome del Database da Convertire..."), true);
    forms::Show(forms::Forms::get<frmConvert>(), forms::vbModal);
} catch (...) {
}

void MDIfrmBike::mnuImportDB_Click()
try {
    auto *dlg = forms::Forms::get<frmImport>();
    // A wizard whose load failed has already told why and is gone.
    if (forms::Forms::isLoaded<frmImport>())
        forms::Show(dlg, forms::vbModal, this);
} catch (...) {
    // No file dialog comes first here, so an exception is a real failure and is shown, unlike in
    // the three commands above.
    ShowError();
}

void MDIfrmBike::mnuTxtImport_Click()
try {
    auto *dlg = forms::Forms::get<frmTxtImport>();
    if (forms::Forms::isLoaded<frmTxtImport>())
        forms::Show(dlg, forms::vbModal, this);
} catch (...) {
    ShowError();
}

void MDIfrmBike::mnuImport_Click()
try {
    const QString folder = ProgramFolder();
    QString path = folder;
    // A root folder already ends in a slash; others need one before the program name.
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    path += QStringLiteral("pulsefetch");
    if (!QFileInfo(path).isFile()) {
        forms::MsgBox(QStringLiteral("Il programma per l'importazione dei dati deve trovarsi in:\n") + folder
                          + QStringLiteral(". Impossibile eseguire l'utility."),
                      forms::vbCritical);
        return;
    }
    // Raising sends a failed start to the handler below, which reports it like other errors.
    if (!desktop::StartProcess(path, {}, folder))
        vb::Raise(vb::errFileNotFound);
} catch (...) {
    ShowError();
}

// ---- ? menu -----------------------------------------------------------------------------------

void MDIfrmBike::mnuGuida_Click(int16_t Index)
try {
    cmDlg1->InitDir = ProgramFolder();
    switch (Index) {
    case 0:
        cmDlg1->HelpCommand = forms::cdlHelpContents;
        cmDlg1->ShowHelp();
        break;
    case 1:
        cmDlg1->HelpCommand = forms::cdlHelpPartialKey;
        cmDlg1->HelpKey = QString();
        cmDlg1->ShowHelp();
        break;
    case 2:
        QWhatsThis::enterWhatsThisMode();
        break;
    default:
        break;
    }
} catch (...) {
}

void MDIfrmBike::mnuMail_Click()
{
    OpenShellLink(this, QStringLiteral("mailto: ") + ContactMailAddress() + QStringLiteral("?subject=Veloxia Info"));
}

void MDIfrmBike::mnuHomePage_Click()
{
    OpenShellLink(this, HomePageUrl());
}

void MDIfrmBike::mnuHelp_Click(int16_t Index)
try {
    if (Index != 1)
        return;
    frmAbout about(this);
    about.exec();
} catch (...) {
    ShowError();
}

void MDIfrmBike::Toolbar1_ButtonClick(const QString &key)
try {
    // New and Open reuse the File menu handlers, which catch their own exceptions. The handler
    // below therefore serves ToolbarCommand, which receives every other key.
    if (key == QLatin1String("New"))
        mnuFileItem_Click(0);
    else if (key == QLatin1String("Open"))
        mnuFileItem_Click(1);
    else
        datawindows::ToolbarCommand(key);
} catch (...) {
    // Toolbar commands end silently on failure.
}

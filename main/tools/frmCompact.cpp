#include <cstdio>
#undef EOF   // the C library's macro would hide Recordset::EOF

#include "main/tools/frmCompact.h"

#include "main/shell/bikeroutine.h"
#include "main/shell/frmPassword.h"
#include "main/tools/Maintenance.h"
#include "platform/dao/dao.h"
#include "platform/dao/password.h"
#include "platform/dao/swap.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Forms.h"
#include "platform/vb/Files.h"

#include <QDir>
#include <QLabel>

using namespace bikeroutine;

frmCompact::frmCompact(QWidget *parent)
    : MaintenanceDialog(QStringLiteral("Compattazione database..."), QStringLiteral("&Compatta"),
                        QStringLiteral("Compattazione del file "), QStringLiteral("l_vimo"), parent)
{
    setObjectName(QStringLiteral("frmCompact"));
}

bool frmCompact::AskPassword(const QString &path, QString &password)
{
    forms::Screen::setMousePointer(forms::vbDefault);
    const int answer = forms::MsgBox(QStringLiteral("Questo non è un database supportato dal programma.\n"
                                                    "Se si desidera ugualmente compattare il database è\n"
                                                    "necessario conoscere la password di protezione.\n"
                                                    "Procedere ugualmente?"),
                                     forms::vbYesNo + forms::vbExclamation + forms::vbDefaultButton2,
                                     QStringLiteral("Errore di Password."));
    forms::Screen::setMousePointer(forms::vbDefault);
    if (answer != forms::vbYes)
        return false;
    {
        frmPassword prompt(this);
        prompt.setWindowTitle(QStringLiteral("Password Database"));
        prompt.Label1->setText(QStringLiteral("Inserire la Password del Database: ") + GetFileTitle(path));
        prompt.exec();
    }
    repaint();
    forms::Screen::setMousePointer(forms::vbHourglass);
    if (UserPassword.isEmpty()) {
        forms::Screen::setMousePointer(forms::vbDefault);
        return false;
    }
    password = dao::PasswordConnect(UserPassword);
    return true;
}

void frmCompact::Command1_Click()
try {
    SetBusy(true);
    const QString path = tools::ChosenPath();
    // The compacted copy is written under a name of its own beside the file,
    // never over a file the user might own; what a killed run left goes first.
    tools::ClearLeftovers(path);
    const QString compacted = dao::TempPathBeside(vb::FollowLinks(path));
    tools::CheckDistinctPaths({path, compacted, tools::BackupPath(path)});
    QString password;
    int failures = 0;
    // The file stays locked from the compaction's first read until the copy
    // has taken its place: nothing written meanwhile can be put aside.
    std::shared_ptr<dao::Database> source;
    for (;;) {
        try {
            source = dao::DBEngine::CompactDatabaseHeld(path, compacted, password);
            break;
        } catch (const dao::Error &e) {
            if (e.Number() != dao::errWrongPassword)
                throw;
            if (++failures == 1) {
                password = DatabaseConnect();
                continue;
            }
            if (!AskPassword(path, password)) {
                Unload();
                return;
            }
        }
    }
    quint32 copied = 0;
    try {
        copied = tools::SwapInNew(*source, compacted);
    } catch (...) {
        source->Close();
        dao::RemoveTemp(compacted);
        throw;
    }
    source->Close();
    SetBusy(false);
    tools::AskKeepBackup(path, copied);
    Unload();
} catch (const dao::Error &e) {
    forms::Screen::setMousePointer(forms::vbDefault);
    // A damaged file is left as it is: the repair, not a copy, is its way back.
    // (A copy that fails its check names the copy, and gets the plain error box.)
    // A file that the open refuses outright (cut short, or a saved query whose
    // text no longer reads) is sent there too whenever the repair takes it on.
    const QString path = tools::ChosenPath();
    if ((e.Number() == dao::errCorrupt && e.Description() == dao::ErrorText(dao::errCorrupt, path))
        || (e.Number() == dao::errNotADatabase && dao::DBEngine::Repairable(path)))
        forms::MsgBox(QStringLiteral("Il file '%1' è danneggiato e non può essere compattato; non è stato modificato.\n"
                                     "Eseguire prima \"Ripara Database...\" dal menu Strumenti, "
                                     "poi compattare il file riparato.")
                          .arg(QDir::toNativeSeparators(path)),
                      forms::vbExclamation);
    else
        ShowError(e);
    Unload();
} catch (...) {
    forms::Screen::setMousePointer(forms::vbDefault);
    ShowError();
    Unload();
}

#include <cstdio>
#undef EOF   // the C library's macro would hide Recordset::EOF

#include "main/tools/frmRepair.h"

#include "main/shell/bikeroutine.h"
#include "main/tools/Maintenance.h"
#include "platform/dao/dao.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Forms.h"

using namespace bikeroutine;

frmRepair::frmRepair(QWidget *parent)
    : MaintenanceDialog(QStringLiteral("Riparazione database"), QStringLiteral("&Ripara"),
                        QStringLiteral("Riparazione del file "), QStringLiteral("b_vimo"), parent)
{
    setObjectName(QStringLiteral("frmRepair"));
}

void frmRepair::Command1_Click()
try {
    SetBusy(true);
    dao::DBEngine::RepairDatabase(tools::ChosenPath());
    SetBusy(false);
    forms::MsgBox(QStringLiteral("Operazione terminata con successo.\n"
                                 "Si consiglia di eseguire la compattazione \n"
                                 "del database per deframmentare il file."),
                  forms::vbInformation, QStringLiteral("Riparazione eseguita."));
    Unload();
} catch (...) {
    forms::Screen::setMousePointer(forms::vbDefault);
    ShowError();
    Unload();
}

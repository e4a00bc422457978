#include <cstdio>
#undef EOF   // the C library's macro would hide Recordset::EOF

#include "main/tools/frmRepair.h"

#include "main/shell/bikeroutine.h"
#include "main/tools/Maintenance.h"
#include "platform/dao/dao.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Forms.h"

#include <QFileInfo>
#include <QStringList>

using namespace bikeroutine;

frmRepair::frmRepair(QWidget *parent)
    : MaintenanceDialog(QStringLiteral("Riparazione database"), QStringLiteral("&Ripara"),
                        QStringLiteral("Riparazione del file "), QStringLiteral("b_vimo"), parent)
{
    setObjectName(QStringLiteral("frmRepair"));
}

QString frmRepair::DamagedText(const dao::DBEngine::RepairReport &report)
{
    // A table lost rows when it counted more than came back, or, where it could
    // not count them, when some of its pages could not be read.
    bool lost = false;
    for (const auto &t : report.tables)
        lost = lost || (t.before >= 0 ? t.rows < t.before : !t.whole);
    QStringList lines;
    lines << QStringLiteral("Il file era danneggiato ed è stato ricostruito")
          << QStringLiteral("con le righe che si potevano ancora leggere.")
          << (lost ? QStringLiteral("Le altre righe sono andate perse.") : QStringLiteral("Nessuna riga è andata persa."))
          << QString()
          << QStringLiteral("Righe recuperate per tabella:");
    for (const auto &t : report.tables) {
        QString line = QStringLiteral("  %1: %2").arg(t.name).arg(t.rows);
        if (t.before >= 0)
            line += QStringLiteral(" su %1").arg(t.before);
        else if (!t.whole)
            line += QStringLiteral(" (le altre non erano leggibili)");
        lines << line;
    }
    lines << QString()
          << QStringLiteral("Il file danneggiato è stato conservato con il nome:")
          << QStringLiteral("  ") + QFileInfo(report.damagedCopy).fileName();
    return lines.join(QLatin1Char('\n'));
}

void frmRepair::Command1_Click()
try {
    SetBusy(true);
    const auto report = dao::DBEngine::RepairDatabase(tools::ChosenPath());
    SetBusy(false);
    // A damaged file came back with what could be read: the box tells how much.
    if (report.damaged)
        forms::MsgBox(DamagedText(report), forms::vbExclamation, QStringLiteral("Riparazione eseguita."));
    else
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

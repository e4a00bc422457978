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

#include <map>

using namespace bikeroutine;

frmRepair::frmRepair(QWidget *parent)
    : MaintenanceDialog(QStringLiteral("Riparazione database"), QStringLiteral("&Ripara"),
                        QStringLiteral("Riparazione del file "), QStringLiteral("b_vimo"), parent)
{
    setObjectName(QStringLiteral("frmRepair"));
}

namespace {

// "8784 campioni di 12 salite che non ci sono più": the rows of a table that
// refer to rows of another that did not come back.
QString orphanLine(const dao::DBEngine::RepairReport::Orphans &o)
{
    struct Noun { const char *one, *many; };
    static const std::map<QString, Noun> rows = {
        {QStringLiteral("CampioniSalite"), {"campione", "campioni"}},
        {QStringLiteral("CampioniPercorsi"), {"campione", "campioni"}},
        {QStringLiteral("Tempi Salita"), {"tempo", "tempi"}},
        {QStringLiteral("Tempi Allenamento"), {"tempo", "tempi"}},
    };
    static const std::map<QString, Noun> parents = {
        {QStringLiteral("Dati Salite"), {"salita", "salite"}},
        {QStringLiteral("Dati Percorsi"), {"percorso", "percorsi"}},
        {QStringLiteral("Dati Personali"), {"atleta", "atleti"}},
    };
    const auto r = rows.find(o.table);
    const auto p = parents.find(o.parent);
    const QString what = r != rows.end() ? QString::fromUtf8(o.rows == 1 ? r->second.one : r->second.many)
                                         : QString::fromUtf8(o.rows == 1 ? "riga" : "righe");
    const QString whose = p != parents.end()
                              ? QString::fromUtf8(o.keys == 1 ? p->second.one : p->second.many)
                              : (o.keys == 1 ? QStringLiteral("voce di %1") : QStringLiteral("voci di %1")).arg(o.parent);
    return QStringLiteral("  %1: %2 %3 di %4 %5 %6")
        .arg(o.table).arg(o.rows).arg(what).arg(o.keys).arg(whose,
             o.keys == 1 ? QStringLiteral("che non c'è più") : QStringLiteral("che non ci sono più"));
}

} // namespace

QString frmRepair::DamagedText(const dao::DBEngine::RepairReport &report)
{
    // A table lost rows when it counted more than came back; where it could
    // not count them, rows may be lost when some of its pages could not be read.
    bool lost = false, unsure = false;
    for (const auto &t : report.tables) {
        if (t.before >= 0)
            lost = lost || t.rows < t.before;
        else
            unsure = unsure || !t.whole;
    }
    QStringList lines;
    lines << QStringLiteral("Il file era danneggiato ed è stato ricostruito")
          << QStringLiteral("con le righe che si potevano ancora leggere.")
          << (lost     ? QStringLiteral("Le altre righe sono andate perse.")
              : unsure ? QStringLiteral("Alcune righe potrebbero essere andate perse.")
                       : QStringLiteral("Nessuna riga è andata persa."))
          << QString()
          << QStringLiteral("Righe recuperate per tabella:");
    for (const auto &t : report.tables) {
        QString line = QStringLiteral("  %1: %2").arg(t.name).arg(t.rows);
        if (t.before >= 0)
            line += QStringLiteral(" su %1").arg(t.before);
        else if (!t.whole)
            line += QStringLiteral(" (il file danneggiato non le poteva contare)");
        lines << line;
    }
    // Such rows stay: they are the user's data, and the windows show what
    // they can of them.
    if (!report.orphans.empty()) {
        lines << QString() << QStringLiteral("Righe rimaste senza il dato a cui si riferiscono:");
        for (const auto &o : report.orphans)
            lines << orphanLine(o);
    }
    lines << QString()
          << QStringLiteral("Il file danneggiato è stato conservato con il nome:")
          << QStringLiteral("  ") + QFileInfo(report.damagedCopy).fileName();
    return lines.join(QLatin1Char('\n'));
}

QString frmRepair::UnsyncedText(const dao::DBEngine::RepairReport &report)
{
    QStringList lines;
    lines << (report.damaged ? QStringLiteral("Il file è stato ricostruito e ha già preso il posto di quello danneggiato,")
                             : QStringLiteral("Il file è stato ricostruito e ha già preso il posto di quello di prima,"))
          << QStringLiteral("ma non è stato possibile registrare sul disco la cartella che lo contiene:")
          << report.unsynced;
    // The rest as after any repair of a damaged file, where it was kept included.
    if (report.damaged)
        lines << QString() << DamagedText(report);
    return lines.join(QLatin1Char('\n'));
}

void frmRepair::Command1_Click()
try {
    SetBusy(true);
    const auto report = dao::DBEngine::RepairDatabase(tools::ChosenPath(), QString(), TemplatePath());
    SetBusy(false);
    if (!report.unsynced.isEmpty())
        forms::MsgBox(UnsyncedText(report), forms::vbExclamation, QStringLiteral("Riparazione eseguita."));
    // A damaged file came back with what could be read: the box tells how much.
    else if (report.damaged)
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

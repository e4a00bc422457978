#pragma once
// Repair in place of the database file chosen in the main window's dialog.
#include "main/tools/MaintenanceDialog.h"
#include "platform/dao/dao.h"

class frmRepair : public MaintenanceDialog
{
    Q_OBJECT
public:
    explicit frmRepair(QWidget *parent = nullptr);
    void Command1_Click() override;

    // The end box after a damaged file was rebuilt: the rows of each table that
    // came back and the name under which the damaged file was kept.
    static QString DamagedText(const dao::DBEngine::RepairReport &report);
    // The end box when the rebuilt file took the name but its folder could
    // not be synced: the file was replaced, and where the damaged one is.
    static QString UnsyncedText(const dao::DBEngine::RepairReport &report);
};

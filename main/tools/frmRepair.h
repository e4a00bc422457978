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
};

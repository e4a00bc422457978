#pragma once
// Repair in place of the database file chosen in the main window's dialog.
#include "main/tools/MaintenanceDialog.h"

class frmRepair : public MaintenanceDialog
{
    Q_OBJECT
public:
    explicit frmRepair(QWidget *parent = nullptr);
    void Command1_Click() override;
};

#pragma once
// Compaction of the database file chosen in the main window's dialog, with the
// password chain and the backup question.
#include "main/tools/MaintenanceDialog.h"

class frmCompact : public MaintenanceDialog
{
    Q_OBJECT
public:
    explicit frmCompact(QWidget *parent = nullptr);
    void Command1_Click() override;

private:
    // The password prompt: false when the user gives up.
    bool AskPassword(const QString &path, QString &password);
};

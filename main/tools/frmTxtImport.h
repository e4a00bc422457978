#pragma once
// The wizard that reads one or more text altimetry files (the export of a
// climb or route) and writes each as a climb or route with its samples into a
// database of ours, all in one long job (LongJob).
#include "main/tools/LongJob.h"
#include "platform/dao/dao.h"

#include <QDialog>
#include <QStringList>
#include <array>
#include <cstdint>
#include <map>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace forms { class ProgressBar; }
namespace tools { struct ImportKind; }

class frmTxtImport : public QDialog
{
    Q_OBJECT
public:
    explicit frmTxtImport(QWidget *parent = nullptr);
    ~frmTxtImport() override;

    void Form_Load();
    void Form_Unload(bool &Cancel);

    // Opens the destination in the wizard's workspace: true when it is a
    // database of ours the import can write.
    bool OpenDestDb(const QString &DestDbName);

    // ---- Event procedures ---------------------------------------------------------------
    void cmdOpenTxt_Click();
    void cmd1Ffw_Click();
    void cmdDest_Click();
    void cmd2Fwd_Click();
    void txtDest_KeyPress(int16_t &KeyAscii);
    void cmd3Import_Click();
    void cmdAnnulla_Click();
    void cmd1Exit_Click();
    void cmd2Exit_Click();
    void cmd3Exit_Click();
    void cmd4Exit_Click();

    // ---- Controls ---------------------------------------------------------------------------
    std::array<QWidget *, 4> Picture1{};
    QListWidget *List1 = nullptr;
    QPushButton *cmdOpenTxt = nullptr, *cmd1Ffw = nullptr, *cmd1Exit = nullptr;
    QLineEdit *txtDest = nullptr;
    QPushButton *cmdDest = nullptr, *cmd2Fwd = nullptr, *cmd2Exit = nullptr;
    QCheckBox *Check1 = nullptr;
    QLabel *Label1 = nullptr;
    forms::ProgressBar *ProgressBar1 = nullptr;
    QPushButton *cmd3Exit = nullptr, *cmdAnnulla = nullptr, *cmd3Import = nullptr;
    QLabel *Label2 = nullptr, *Label3 = nullptr;
    std::array<QListWidget *, 2> List2{};
    QPushButton *cmd4Exit = nullptr;

    // ---- Form variables ---------------------------------------------------------------------
    std::shared_ptr<dao::Workspace> ImportSpace;
    std::shared_ptr<dao::Database> DestDb;
    QStringList TxtFiles;          // full paths, in the dialog's order
    int16_t TxtCount = 0;
    bool LoadFailed = false;
    bool UserCancel() const { return job_ && job_->Cancelled(); }

protected:
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // One file: its climb or route and samples into the destination.
    // `where` tells, while a failure can happen, which part of the file is read.
    void importFile(tools::LongJob &job, const QString &file, int16_t &climbs, int16_t &routes, QString &where);
    // A failure names the line of the file it came from in `where`.
    void readSamples(tools::LongJob &job, const QString &file, const tools::ImportKind &kind, const QString &name,
                     int16_t n, QString &where);

    std::unique_ptr<tools::LongJob> job_;
    // Sample tables written by the running job, each opened once for it.
    std::map<QString, std::unique_ptr<dao::Recordset>> samples_;
};

#pragma once
// The wizard that brings climbs and routes, with their altimetry samples, from
// one database file of ours (the origin) into another (the destination): the
// origin page, the destination page, the import page with its options page,
// and the result page. The import runs as one long job (LongJob).
#include "main/tools/LongJob.h"
#include "platform/dao/dao.h"

#include <QDialog>
#include <array>
#include <cstdint>
#include <memory>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QMenuBar;
class QPushButton;
class QRadioButton;

namespace forms { class ProgressBar; }
namespace tools { struct ImportKind; }

class frmImport : public QDialog
{
    Q_OBJECT
public:
    explicit frmImport(QWidget *parent = nullptr);
    ~frmImport() override;

    void Form_Load();
    void Form_Unload(bool &Cancel);

    // Open the origin and the destination in the wizard's workspace: true when
    // the file is a database of ours that the import can use.
    bool OpenOriginDb(const QString &OriginDbName);
    bool OpenDestDb(const QString &DestDbName);

    // ---- Event procedures ---------------------------------------------------------------
    void cmdOrigin_Click();
    void cmdDest_Click();
    void cmdStep0Fwd_Click();
    void cmdStep1Fwd_Click();
    void txtOrigin_KeyPress(int16_t &KeyAscii);
    void txtDest_KeyPress(int16_t &KeyAscii);
    void mnuOption_Click();
    void Command1_Click();
    void cmdAnnulla_Click();
    void cmdStep0Exit_Click();
    void cmdStep1Exit_Click();
    void cmdStep2Exit_Click();
    void cmdStep3Exit_Click();
    void cmdStep2Import_Click();

    // ---- Controls ---------------------------------------------------------------------------
    QMenuBar *MenuBar = nullptr;
    QMenu *mnuStrumenti = nullptr;
    QAction *mnuOption = nullptr;
    std::array<QWidget *, 5> Picture1{};
    QLineEdit *txtOrigin = nullptr;
    QPushButton *cmdOrigin = nullptr, *cmdStep0Fwd = nullptr, *cmdStep0Exit = nullptr;
    QLineEdit *txtDest = nullptr;
    QPushButton *cmdDest = nullptr, *cmdStep1Fwd = nullptr, *cmdStep1Exit = nullptr;
    QLabel *Label1 = nullptr;
    forms::ProgressBar *ProgressBar1 = nullptr;
    QPushButton *cmdStep2Exit = nullptr, *cmdAnnulla = nullptr, *cmdStep2Import = nullptr;
    QLabel *Label2 = nullptr, *Label3 = nullptr;
    std::array<QListWidget *, 2> List1{};
    QPushButton *cmdStep3Exit = nullptr;
    std::array<QCheckBox *, 2> Check1{};
    std::array<QRadioButton *, 3> Option1{};
    QPushButton *Command1 = nullptr;

    // ---- Form variables ---------------------------------------------------------------------
    std::shared_ptr<dao::Workspace> ImportSpace;
    std::shared_ptr<dao::Database> OriginDb;
    std::shared_ptr<dao::Database> DestDb;
    bool LoadFailed = false;
    bool UserCancel() const { return job_ && job_->Cancelled(); }

protected:
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void chooseFile(QLineEdit *box, const QString &key, const QString &title);
    void showPage(int hide, int show);
    // One phase of the job: the climbs or the routes.
    int16_t importKind(tools::LongJob &job, const tools::ImportKind &kind, const QString &subject,
                       const QString &question, QListWidget *list);
    // A failing sample sets where to its place before the error goes on.
    void copySamples(tools::LongJob &job, const tools::ImportKind &kind, dao::Recordset &dest,
                     const QString &name, int16_t count, QString &where);

    std::unique_ptr<tools::LongJob> job_;
};

/*
 * Holds one reader and one writer for the life of the window, so what the file step loads is still
 * at hand when the import step writes it. The navigation handlers hide one page, show the next and
 * move the focus. Their order matters: later steps read what earlier ones left in the reader, the
 * writer, the option buttons and the check box, and most choices stay in the controls themselves.
 */
#pragma once
// The importer's one window: a wizard that loads a heart-rate-monitor file,
// lets the user name and classify the ride, and writes it into a database.
#include "pulsefetch/HrmReader.h"
#include "pulsefetch/HrmWriter.h"

#include <QDialog>
#include <QElapsedTimer>
#include <array>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QWidget;

namespace forms { class CommonDialog; }

namespace pulsefetch {

class frmPlimport : public QDialog
{
    Q_OBJECT
public:
    explicit frmPlimport(QWidget *parent = nullptr);
    ~frmPlimport() override;

    void Form_Load();
    void Form_Unload(bool &cancel);

    // The program's settings section and the link addresses' settings.
    static constexpr const char *kApp = "Pulsefetch";
    static constexpr const char *kSection = "Default";

    HrmReader &reader() { return reader_; }
    HrmWriter &writer() { return writer_; }
    // Both gears are filled from txtAnt and txtPost when the extra page is left with Frame9 in
    // use. They are 0 until then and keep their last value afterwards.
    qint16 FrontGear = 0;
    qint16 RearGear = 0;

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Navigation
    void cmdStep1Ffw_Click();
    void cmdStep2Rew_Click();
    void cmdStep2Ffw_Click();
    void cmdStep3Rew_Click();
    void cmdStep3Ffw_Click();
    void cmdExtraRew_Click();
    void cmdExtraFwd_Click();
    void cmdStep4Rew_Click();
    void cmdStep4Ffw_Click();
    void cmdStep5Rew_Click();
    void cmdStep5Import_Click();
    void cmdExit_Click();
    // Inputs
    void Option1_Click(int index);
    void txtAnt_LostFocus();
    void txtPost_LostFocus();
    void cmdAdjP_Click();
    void cmdAdjM_Click();
    // Dialogs
    void cmdStep2ShowDlg_Click();
    void cmdStep4ShowDlg_Click();
    // Links
    void Label8_Click();
    void Label9_Click();

    void ShowErrMsg(const QString &description);
    void showPage(QWidget *hide, QWidget *show);
    void enterStep4();
    void prepareStep5();
    // Shared check for both gear boxes: a value from 1 to max is written back as a whole number,
    // anything else empties the box.
    void gearLostFocus(QLineEdit *box, int max);
    void openLink(const QString &address);
    void setBusy(bool busy);

    QWidget *makePage(const QString &name, const QString &caption, QGroupBox **frame);
    QPushButton *makeButton(QWidget *page, const QString &name, const QString &caption, int xTwips);

    HrmReader reader_;
    HrmWriter writer_;
    // Average gradient in percent, computed when a file loads. Option1_Click compares it with 2
    // each time the ride type changes.
    float slope_ = 0;
    bool busy_ = false;
    // Time since the import last let pending events run; invalid at the start of an import, so the
    // first progress call runs them at once.
    QElapsedTimer pumpTimer_;

public:
    // Pages and controls, named as the window's controls.
    std::array<QWidget *, 6> Picture1{};
    // Sits between steps 3 and 4 and is shown when Check1 is ticked. It stays out of Picture1,
    // where index n is step n + 1.
    QWidget *pctExtraData = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *lblLegal = nullptr;
    QLabel *lblVersion = nullptr;
    QLabel *Label8 = nullptr;
    QPushButton *cmdStep1Exit = nullptr, *cmdStep1Ffw = nullptr;
    QLineEdit *txtStep2FileName = nullptr;
    QPushButton *cmdStep2ShowDlg = nullptr;
    QPushButton *cmdStep2Exit = nullptr, *cmdStep2Rew = nullptr, *cmdStep2Ffw = nullptr;
    QLineEdit *txtStep3Name = nullptr;
    QLabel *lblStep3Lunghezza = nullptr, *lblStep3Time = nullptr;
    QLabel *lblStep3LegQini = nullptr, *lblStep3Qini = nullptr;
    QLabel *lblStep3LegQfin = nullptr, *lblStep3Qfin = nullptr;
    std::array<QRadioButton *, 2> Option1{};
    QCheckBox *Check1 = nullptr;
    QPushButton *cmdStep3Exit = nullptr, *cmdStep3Rew = nullptr, *cmdStep3Ffw = nullptr;
    QLabel *lblExtraName = nullptr, *lblExtraLung = nullptr, *lblExtraDate = nullptr;
    QLabel *lblExtraTime = nullptr, *lblExtraVel = nullptr;
    QGroupBox *Frame9 = nullptr;
    QLineEdit *txtAnt = nullptr, *txtPost = nullptr;
    QPushButton *cmdExtraExit = nullptr, *cmdExtraRew = nullptr, *cmdExtraFwd = nullptr;
    QLineEdit *txtStep4FileName = nullptr;
    QPushButton *cmdStep4ShowDlg = nullptr;
    QPushButton *cmdStep4Exit = nullptr, *cmdStep4Rew = nullptr, *cmdStep4Ffw = nullptr;
    QLabel *lblAdj = nullptr;
    QPushButton *cmdAdjP = nullptr, *cmdAdjM = nullptr;
    QComboBox *cmbFilter = nullptr;
    QLabel *lblIdPers = nullptr;
    QListWidget *List1 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QPushButton *cmdStep5Exit = nullptr, *cmdStep5Rew = nullptr, *cmdStep5Import = nullptr;
    QLabel *Label1 = nullptr, *Label5 = nullptr, *Label9 = nullptr;
    QPushButton *cmdFineExit = nullptr;
    // One dialog object serves both file pickers, so properties set by one are still there for the
    // other.
    forms::CommonDialog *CommonDialog1 = nullptr;
};

} // namespace pulsefetch

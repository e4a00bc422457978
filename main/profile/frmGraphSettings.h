#pragma once
// "Impostazioni Grafico": the modal dialog that edits the drawing settings of
// the profile window. It loads from the window's public settings each time it
// opens; its controls hold the pending values; "&Applica" (and "&OK") copy them
// back and redraw the profile. It never touches the settings file.
#include "main/profile/AltiSettings.h"
#include "platform/forms/Forms.h"

#include <QMap>
#include <array>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTabBar;
class frmAltimetria;

class frmGraphSettings : public forms::Form
{
    Q_OBJECT
public:
    explicit frmGraphSettings(QWidget *parent = nullptr);
    ~frmGraphSettings() override;

    void Form_Load();

    // ---- Controls (objectName = the name) ----------------------------------------
    QTabBar *TabStrip1 = nullptr;
    std::array<QFrame *, 4> Frame1{};
    QPushButton *Command2 = nullptr;   // "&OK"
    QPushButton *Command1 = nullptr;   // "Annulla"
    QPushButton *cmdApply = nullptr;   // "&Applica"

    // Tab "Grafico"
    std::array<QRadioButton *, 2> optGraph{};
    QGroupBox *frmAdvance = nullptr;
    QComboBox *cmbFillmode = nullptr;
    QLabel *shpFillStyle = nullptr;
    QCheckBox *chkMarkLine = nullptr;
    QPushButton *cmdMarkLineColor = nullptr;
    std::array<QRadioButton *, 2> optMarkLineWidth{};
    QCheckBox *chkNote = nullptr;
    QGroupBox *frameNote = nullptr;
    std::array<QRadioButton *, 2> optNote{};
    QPushButton *cmdFlagColor = nullptr;
    QLabel *lblNote = nullptr;
    QGroupBox *framePend = nullptr;
    std::array<QPushButton *, 4> cmdGraphColor{};

    // Tab "Dettagli"
    QCheckBox *chkPend = nullptr;
    QLabel *lblPend = nullptr;
    QCheckBox *chkLegend = nullptr;
    QLabel *lblLegend = nullptr;
    QCheckBox *chkTitle = nullptr;
    QLabel *lblName = nullptr;
    QCheckBox *chkAlt = nullptr;
    QPushButton *cmdRifAlt = nullptr;
    QComboBox *cmbQInt = nullptr;
    QCheckBox *chkQRif = nullptr;
    QPushButton *cmdQRifColor = nullptr;
    std::array<QRadioButton *, 2> optGlines{};

    // Tab "Assi"
    QComboBox *cmbTacInt = nullptr;
    std::array<QPushButton *, 2> cmdTacColor{};
    QPushButton *cmdYColor = nullptr;
    QLabel *lblAx = nullptr;
    QLabel *lblAy = nullptr;
    std::array<QGroupBox *, 2> Frame2{};
    QScrollBar *scrollCY = nullptr;
    QScrollBar *scrollCX = nullptr;
    QScrollBar *scrollY = nullptr;
    QScrollBar *scrollX = nullptr;

    // Tab "Sfondo"
    QPushButton *cmdBkgColor = nullptr;
    QCheckBox *chkBmp = nullptr;
    QGroupBox *frmWall = nullptr;
    std::array<QRadioButton *, 2> optWall{};
    std::array<QPushButton *, 2> cmdGColor1{};
    QLabel *lblBmp = nullptr;
    QPushButton *cmdbackPic = nullptr;

    // ---- Handlers ----------------------------------------------------------------
    void TabStrip1_Click();
    void cmdApply_Click();
    void Command2_Click();
    void Command1_Click();
    void chkAlt_Click();
    void chkBmp_Click();
    void chkLegend_Click();
    void chkMarkLine_Click();
    void chkNote_Click();
    void chkPend_Click();
    void chkQRif_Click();
    void chkTitle_Click();
    void cmbFillmode_Click();
    void optGraph_Click(int Index);
    void optNote_Click(int Index);
    void optWall_Click(int Index);
    void cmdBkgColor_Click();
    void cmdFlagColor_Click();
    void cmdMarkLineColor_Click();
    void cmdQRifColor_Click();
    void cmdRifAlt_Click();
    void cmdYColor_Click();
    void cmdGColor1_Click(int Index);
    void cmdGraphColor_Click(int Index);
    void cmdTacColor_Click(int Index);
    void lblAx_DblClick();
    void lblAy_DblClick();
    void lblLegend_DblClick();
    void lblName_DblClick();
    void lblNote_DblClick();
    void lblPend_DblClick();
    void cmdbackPic_Click();

    // Colour of a colour button, font group of a font sample.
    static gdi::Color ButtonColor(const QPushButton *b);
    static void SetButtonColor(QPushButton *b, gdi::Color c);
    profile_alti::FontGroup SampleFont(const QLabel *sample) const { return samples_.value(sample); }
    void SetSampleFont(QLabel *sample, const profile_alti::FontGroup &g);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;

private:
    bool centred_ = false;
    void build();
    // Ctrl+Tab and Ctrl+PgDn one tab on, Ctrl+Shift+Tab and Ctrl+PgUp one back, round.
    void turnTab(int step);
    frmAltimetria *profile() const;
    void pickColor(QPushButton *b);
    void pickFont(QLabel *sample, int flags);
    void setPathLabel(const QString &path);

    QMap<const QLabel *, profile_alti::FontGroup> samples_;
};

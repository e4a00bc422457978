#pragma once
// The altimetry profile window: an MDI child that draws the climb or route of
// the altimetry hand-over, owns every drawing setting (public variables, kept
// in section "Altimetria" of the settings file), zooms from x1 to x10 with
// horizontal panning, reads out the point under the cursor, measures a dragged
// stretch, prints its drawing and saves it as BMP or JPEG.
//
// The cards reach it through AltiHandOver (main/profile/AltiHandOver.h).
#include "main/profile/AltiDrawing.h"
#include "main/profile/AltiSettings.h"
#include "platform/forms/Forms.h"
#include "platform/gdi/PictureBox.h"

#include <QMap>
#include <QString>
#include <array>

class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QAction;
class QScrollBar;
class QStatusBar;

class frmAltimetria : public forms::Form, public profile_alti::AltiSettings, private profile_alti::AltiCanvas
{
    Q_OBJECT
public:
    explicit frmAltimetria(QWidget *parent = nullptr);
    ~frmAltimetria() override;

    void Form_Load();
    void Form_Unload(bool &cancel);
    void Form_Resize();

    // Draws the whole profile from the hand-over; the cards and the settings
    // dialog call it after changing what it draws.
    Q_INVOKABLE void Picture1_Resize();
    // Prints the drawing on one page of the current printer.
    Q_INVOKABLE void MyPrint();

    // ---- Controls --------------------------------------------------------------
    gdi::PictureBox *Picture2 = nullptr;   // viewport
    gdi::PictureBox *Picture1 = nullptr;   // drawing surface
    QScrollBar *HScroll2 = nullptr;        // zoom 1..10
    QScrollBar *HScroll1 = nullptr;        // pan 0..100
    std::array<QLabel *, 3> Label1{};
    QStatusBar *StatusBar1 = nullptr;
    // Panel by key: "Distanza", "Altezza", "Pendenza", "Tempo", "Località", "Size".
    QLabel *Panel(const QString &key) const { return panels_.value(key); }
    QMenuBar *menuBar = nullptr;
    QMenu *mnuOption = nullptr;
    QAction *mnuGraph = nullptr;
    QAction *mnuAltiImposta = nullptr;
    QAction *mnuAltiPrint = nullptr;
    QAction *mnuSaveBmp = nullptr;
    QLabel *lblDist = nullptr;
    QLabel *lblDisl = nullptr;
    QLabel *lblPend = nullptr;
    QLineEdit *txtTime = nullptr;
    QLabel *lblVel = nullptr;
    QLabel *lblVam = nullptr;
    QLineEdit *txtPeso = nullptr;
    QLabel *lblPotenza = nullptr;

    // Drawing geometry of the last drawing (OrigX, OrigY, ClientRect, PixPerKm, PixPerM).
    profile_alti::AltiGeometry G;
    QString Tag;

    // ---- Handlers ----------------------------------------------------------------
    void Picture2_Resize();
    void HScroll2_Change();
    void HScroll1_Change();
    void mnuGraph_Click();
    void mnuAltiImposta_Click();
    void mnuAltiPrint_Click();
    void mnuSaveBmp_Click();
    void Picture1_MouseDown(int Button, int Shift, float X, float Y);
    void Picture1_MouseMove(int Button, int Shift, float X, float Y);
    void Picture1_MouseUp(int Button, int Shift, float X, float Y);
    // The drawing's keys do what the mouse does there: Left and Right move the
    // cursor readout along the profile by a hundredth of its length, Home and
    // End to its ends; Space (or Enter) starts a measure at the cursor, the
    // arrows then move its end, and Space again ends it. False for other keys.
    bool Picture1_KeyDown(int key);
    void txtPeso_LostFocus();
    void txtTime_LostFocus();

    // The name offered for a saved picture: the title without characters that
    // would make it a path or an invalid file name.
    static QString SafeFileName(const QString &title);

protected:
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void growToShowAxes();
    void keepInView();
    // AltiCanvas
    void setAutoRedraw(bool on) override;
    void setBackgroundPicture(const QString &path) override;
    void setSizeText(const QString &text) override;

    void buildControls();
    void layoutTop();
    void readSettings();
    void writeSettings();
    bool inBand(float X, float Y) const;
    void cursorReadout(float X, float Y);
    void measure(float X, float Y);
    static void repaintLabel(QLabel *l, const QString &text);
    float profileY(float d) const;

    QMap<QString, QLabel *> panels_;
    // Segment under the cursor and the measure's points (kept while the window lives).
    float segX1_ = 0, segX2_ = 0, segH1_ = 0, segH2_ = 0;
    float measX0_ = 0, measY0_ = 0, measX1_ = 0, measY1_ = 0;
    // The keyboard's cursor (km from the start) and whether its measure is open.
    float keyDist_ = 0;
    bool keyMeasuring_ = false;
    bool loaded_ = false;
    bool drawing_ = false;
};

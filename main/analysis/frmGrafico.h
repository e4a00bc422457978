#pragma once
// The performance chart: an MDI child that draws speed, power or VAM of the
// efforts in the chart hand-over as a ribbon in an open box, zooms it from x1
// to x10 with panning, reads out the effort under the mouse, keeps its place
// and axis font in section "Grafico" of the settings file, prints on one page
// and saves the chart as BMP or JPEG.
#include "main/analysis/GraficoDrawing.h"
#include "platform/forms/Forms.h"
#include "platform/gdi/PictureBox.h"

#include <QMap>
#include <QString>
#include <array>

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QScrollBar;
class QStatusBar;

class frmGrafico : public forms::Form
{
    Q_OBJECT
public:
    explicit frmGrafico(QWidget *parent = nullptr);
    ~frmGrafico() override;

    void Form_Load();
    void Form_Unload(bool &cancel);
    void Form_Resize();

    // Prints the chart on one page of the current printer.
    Q_INVOKABLE void MyPrint();

    // ---- Controls --------------------------------------------------------------------
    std::array<QPushButton *, 3> Option1{};   // "Velocità", "Potenza", "Vam"
    QScrollBar *HScroll2 = nullptr;           // zoom 1..10
    std::array<QLabel *, 3> Label1{};
    QLabel *lblAx = nullptr;                  // the axis font; double click changes it
    gdi::PictureBox *Picture2 = nullptr;      // viewport
    gdi::PictureBox *Picture1 = nullptr;      // drawing surface
    QScrollBar *HScroll1 = nullptr;           // pan 0..100
    QStatusBar *StatusBar1 = nullptr;
    // Panel by key: "Nome", "Data", "Lunghezza", "Tempo", "Velocità", "power", "Vam", "size".
    QLabel *Panel(const QString &key) const { return panels_.value(key); }
    QMenuBar *menuBar = nullptr;
    QMenu *mnuOption = nullptr;
    QAction *mnuImposta = nullptr;
    QAction *mnuPrint = nullptr;
    QAction *mnuSaveBmp = nullptr;

    QString Tag;

    // ---- State the drawing keeps -------------------------------------------------------
    grafico::Depth Depth;
    grafico::Measure Misura;       // values, full scale, colours and title of the measure shown
    grafico::AxisFont AxFont;
    grafico::Geometry G;           // of the last drawing
    int n = 0;                     // GraphCount - 1

    // ---- Handlers ------------------------------------------------------------------------
    void Option1_Click(int Index);
    void Picture2_Resize();
    void Picture1_Resize();
    void HScroll2_Change();
    void HScroll1_Change();
    void lblAx_DblClick();
    void mnuImposta_Click();
    void mnuPrint_Click();
    void mnuSaveBmp_Click();
    void Picture1_MouseDown(int Button, int Shift, float X, float Y);
    void Picture1_MouseMove(int Button, int Shift, float X, float Y);
    void Picture1_MouseUp(int Button, int Shift, float X, float Y);
    // The drawing's keys read as the mouse does: Left and Right move the
    // readout from effort to effort, Home and End to the first and the last.
    // False for other keys.
    bool Picture1_KeyDown(int key);

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void buildControls();
    void layoutTop();
    void showAxisFont();
    void growToBeRead();
    void readSettings();
    void writeSettings();

    QMap<QString, QLabel *> panels_;
    bool loaded_ = false;
    bool drawing_ = false;
    int keyEffort_ = 0;   // the effort the keys read last
};

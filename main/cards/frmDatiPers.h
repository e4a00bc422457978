#pragma once
// The athlete card: the athlete's personal and bike data, and the gear
// calculator (chainring, sprocket and cadence sliders, the drawing of the two
// sprockets with the chain, and the ratio, development and speed readouts).
#include "main/cards/RecordCard.h"

#include <cstdint>

class QLabel;
class QGroupBox;
namespace forms { class Slider; }
namespace gdi { class PictureBox; }

class frmDatiPers : public RecordCard
{
    Q_OBJECT
public:
    explicit frmDatiPers(QWidget *parent = nullptr);

    // ---- Gear calculator -----------------------------------------------------------
    forms::Slider *Slider1 = nullptr;   // chainring teeth
    forms::Slider *Slider2 = nullptr;   // sprocket teeth
    forms::Slider *Slider3 = nullptr;   // cadence: Min + Max - Value
    gdi::PictureBox *Picture1 = nullptr;
    QLabel *Label3 = nullptr;   // chainring teeth
    QLabel *Label4 = nullptr;   // sprocket teeth
    QLabel *Label5 = nullptr;   // cadence
    QLabel *Label6 = nullptr;   // development, m
    QLabel *Label7 = nullptr;   // speed, km/h
    QLabel *Label8 = nullptr;   // ratio

    // Centres of the chainring and of the sprocket on the panel, in pixels.
    std::int16_t AntX = 0;
    std::int16_t AntY = 0;
    std::int16_t PostX = 0;
    std::int16_t PostY = 0;

    // ---- Public procedures reached by name ------------------------------------------
    // The whole athlete table through the print dialog.
    Q_INVOKABLE void MyPrint();
    // The athlete shown, as one page on the printer.
    Q_INVOKABLE void MyPrint1();

    // ---- Handlers --------------------------------------------------------------------
    void DataDPers_Reposition() { Navigator_Reposition(); }
    void txtFields_KeyDown(int Index, std::int16_t &KeyCode);
    void txtFields_KeyPress(int Index, std::int16_t &KeyAscii);
    void txtFields_LostFocus(int Index);
    // Chainring moved; also the calculator's full redraw.
    void Slider1_Scroll();
    void Slider2_Scroll();
    void Slider3_Scroll();

protected:
    void LoadPrepare() override;
    void LoadFinish() override;
    void RepositionExtras() override;
    QList<QWidget *> RequiredControls() const override;
    QString DeletePrompt() const override;
    bool ValuesAccepted(bool refuse) override;
    void UnloadWindows() override;

private:
    QGroupBox *buildCalculator();
    // Steps of a chainring (front) or sprocket move: label, drawing, readouts.
    // Raises when the circumference is no number, after label and drawing.
    void Ricalcola(bool front);
    float Circonferenza() const;
    void placeReadouts();
};

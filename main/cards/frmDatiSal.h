/*
 * Declares a card that adds indicators and a simulator to the common route card. The Update
 * methods write the three indicator labels, while the slider and bike handlers write Label5 and
 * Label7. The control pointers are null until the constructor has built them, and the colours hold
 * real values only after LoadPrepare.
 */
#pragma once
// The climb card: the climbs' general data, Info and samples, the three
// indicators with their chosen backgrounds, and the climbing simulator with
// its bike model.
#include "main/cards/SchedaPercorso.h"
#include "main/cards/SimulatoreSalita.h"

#include <array>
#include <cstdint>

class QLabel;
class QRadioButton;
namespace forms { class Slider; }

class frmDatiSal : public SchedaPercorso
{
    Q_OBJECT
public:
    explicit frmDatiSal(QWidget *parent = nullptr);

    // Indicators
    QLabel *Label12 = nullptr;   // height gain
    QLabel *Label6 = nullptr;    // mean slope
    QLabel *Label10 = nullptr;   // difficulty
    // Background colour numbers of the three indicators, read at load and written back at unload.
    std::int32_t ColGap = 0;
    std::int32_t ColSlope = 0;
    std::int32_t ColDiff = 0;

    // Simulator
    forms::Slider *Slider1 = nullptr;   // VAM
    forms::Slider *Slider2 = nullptr;   // cadence
    forms::Slider *Slider3 = nullptr;   // weight
    // Indices used are 1, 3, 5, 6, 9, 10 and 11; Label7 has 2 and 3.
    forms::ControlArray<QLabel> Label5{QStringLiteral("Label5")};
    forms::ControlArray<QLabel> Label7{QStringLiteral("Label7")};
    forms::ControlArray<QRadioButton> Option1{QStringLiteral("Option1")};
    // Starting values only: LoadFinish replaces both with the road bike's.
    std::array<std::int16_t, 3> Corone{30, 39, 53};
    float CircRuota = 2.12f;
    // Last gear pair computed, 0 until a first success.
    std::int16_t CoronaSel = 0;
    std::int16_t PignoneSel = 0;

    Q_INVOKABLE void UpdateDislivello();
    Q_INVOKABLE void UpdatePendenza();
    Q_INVOKABLE void UpdateDifficolta();

    void Data1_Reposition() { Navigator_Reposition(); }
    void Slider1_Scroll();
    void Slider2_Scroll();
    void Slider3_Scroll();
    void Option1_Click(int Index);
    void Label12_DblClick();
    void Label6_DblClick();
    void Label10_DblClick();

    void HandOverProfile() override;

protected:
    void LoadPrepare() override;
    void LoadFinish() override;
    void RepositionExtras() override;
    bool ValuesAccepted(bool refuse) override;
    void UnloadFinish() override;
    QString DeletePrompt() const override;

private:
    void buildIndicators(QWidget *parent);
    void buildSimulator(QWidget *parent);
    void pickColour(QLabel *label, std::int32_t &variable);
    bool heightAccepted(int index, bool refuse);
    cards::BikeModel model() const;
};

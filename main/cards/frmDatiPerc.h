#pragma once
// The route card: the routes' general data, Info and samples, and the
// flat-riding simulator.
#include "main/cards/SchedaPercorso.h"
#include "main/cards/SimulatoreSalita.h"

class QLabel;
namespace forms { class Slider; }

class frmDatiPerc : public SchedaPercorso
{
    Q_OBJECT
public:
    explicit frmDatiPerc(QWidget *parent = nullptr);

    forms::Slider *Slider1 = nullptr;   // speed, hundredths of km/h
    forms::Slider *Slider3 = nullptr;   // weight
    forms::ControlArray<QLabel> Label3{QStringLiteral("Label3")};
    forms::ControlArray<QLabel> Label5{QStringLiteral("Label5")};

    void Data1_Reposition() { Navigator_Reposition(); }
    void Slider1_Scroll();
    void Slider3_Scroll();

    void HandOverProfile() override;

protected:
    void LoadPrepare() override;
    void LoadFinish() override;
    void RepositionExtras() override;
    bool ValuesAccepted(bool refuse) override;
    QString DeletePrompt() const override;

private:
    void buildSimulator(QWidget *parent);
};

/*
 * Lays out the route card on its shared base and estimates time, speed, power and energy for
 * riding the route's length on the flat. Slider1 gives the speed and Slider3 the weight, while the
 * length is read from the second bound box at each calculation. Slider1_Scroll redoes the whole
 * estimate, also after loading and on a change of record; Slider3_Scroll redoes the figures that
 * depend on weight. The texts then on show are what HandOverProfile passes on with the samples.
 */
#include "main/cards/frmDatiPerc.h"

#include "main/cards/Readouts.h"
#include "platform/forms/Accessible.h"
#include "main/cards/SimulatorePiano.h"
#include "main/cards/SliderMarks.h"
#include "main/profile/AltiHandOver.h"
#include "main/shell/bikeroutine.h"
#include "platform/forms/Controls.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace bikeroutine;
using namespace cards;

namespace {

// The shared recordset is rsSalite, which LoadPrepare fills from [Dati Percorsi]: on this card
// that variable holds routes, whatever its name suggests.
RecordCard::Setup routeSetup()
{
    RecordCard::Setup s;
    s.name = QStringLiteral("frmDatiPerc");
    s.caption = QStringLiteral(" Dati Percorsi");
    s.navigator = QStringLiteral("Data1");
    s.footer = QStringLiteral("Scheda Percorso numero:");
    s.addCaption = QStringLiteral("&Nuovo Percorso");
    s.deleteCaption = QStringLiteral("C&ancella Percorso");
    s.incompleteMessage = QStringLiteral("I campi Codice Percorso e Lunghezza\nnon possono essere ommessi!");
    s.duplicateWarning = QStringLiteral("Il percorso immesso è già presente !");
    s.keyTable = QStringLiteral("Dati Percorsi");
    s.keyColumn = QStringLiteral("IDPercorso");
    s.shared = &rsSalite;
    return s;
}

SchedaPercorso::Extra routeExtra()
{
    SchedaPercorso::Extra e;
    e.samplesTable = QStringLiteral("CampioniPercorsi");
    e.generalFrame = QStringLiteral("Frame4");
    e.infoFrame = QStringLiteral("Frame5");
    e.infoHide = QStringLiteral("cmdNoInfo");
    e.infoMessage = QStringLiteral("Completare prima i campi: Codice Percorso e Lunghezza.");
    e.linkTip = QStringLiteral("Inserire l'indirizzo E-Mail.");
    return e;
}

} // namespace

frmDatiPerc::frmDatiPerc(QWidget *parent) : SchedaPercorso(routeSetup(), routeExtra(), parent)
{
    // This comes first because the boxes below are parented to generalFrame and infoFrame and
    // placed in generalGrid.
    buildCommon();

    addNameAndLength();
    addBox(generalGrid, 2, QStringLiteral("Regione:"), Text1.add(0, new QLineEdit(generalFrame)),
           QStringLiteral("Regione"), 250);
    addBox(generalGrid, 3, QStringLiteral("Località:"), Text1.add(1, new QLineEdit(generalFrame)),
           QString::fromUtf8("Località"), 250);
    addBox(generalGrid, 4, QStringLiteral("Provincia:"), Text1.add(2, new QLineEdit(generalFrame)),
           QStringLiteral("Provincia"), 50, QStringLiteral("Sigla della provincia"));
    addBox(generalGrid, 5, QStringLiteral("Periodo:"), Text1.add(3, new QLineEdit(generalFrame)),
           QStringLiteral("Periodo"), 250);

    QLineEdit *phone = Text2.add(0, new QLineEdit(infoFrame));
    addInfoRows(phone, Text2.add(1, new QLineEdit(infoFrame)));

    enterMovesOnTexts();
    setupNameAndLength();

    // The layout must exist before buildSimulator runs, since that method adds its frame through
    // parent->layout().
    auto *right = new QVBoxLayout(rightColumn);
    buildSimulator(rightColumn);
    right->addStretch(1);
    finishLayout();
}

void frmDatiPerc::buildSimulator(QWidget *parent)
{
    auto *frame = new QGroupBox(QStringLiteral("Simulatore"), parent);
    frame->setObjectName(QStringLiteral("FrameSimulatore"));
    auto *h = new QHBoxLayout(frame);
    // The speed is the sum of the two ends less the slider's value, in hundredths of km/h. The
    // start value 6000 gives 8001 - 6000 = 2001, or 20.01 km/h, and the mark at 6001 gives exactly
    // 20. A new range needs new marks.
    Slider1 = simulatorSlider(frame, QStringLiteral("Slider1"), 1, 8000, 6000, 1, 1000);
    // The weight runs upside down too: 30 + 130 - 90 starts it at 70.
    Slider3 = simulatorSlider(frame, QStringLiteral("Slider3"), 30, 130, 90, 1, 5);
    Slider1->setMinimumHeight(240);
    Slider3->setMinimumHeight(240);

    auto *speed = innerPanel(frame, QStringLiteral("Velocità"));
    auto *sh = new QHBoxLayout(speed);
    sh->addWidget(Slider1);
    // Each mark level with the thumb at its speed (value = Max + Min - speed).
    sh->addWidget(new SliderMarks(Slider1, {{1, QStringLiteral("80")}, {2001, QStringLiteral("60")},
                                            {4001, QStringLiteral("40")}, {6001, QStringLiteral("20")},
                                            {8000, QStringLiteral("0 km/h")}}, speed));
    h->addWidget(speed);

    auto *peso = innerPanel(frame, QStringLiteral("Peso"));
    auto *pv = new QVBoxLayout(peso);
    pv->addWidget(Slider3);
    Label5.add(10, valueLabel(peso, QStringLiteral("--"), Qt::white, Qt::blue));
    forms::NameReadout(Label5(10), QStringLiteral("Peso"));
    pv->addWidget(Label5(10));
    h->addWidget(peso);

    auto *outs = innerPanel(frame, QString(), QStringLiteral("Prestazione Stimata"));
    // The number opening each row is the index in Label3 by which the scroll handlers find the
    // readout; there is no row 2.
    addReadouts(outs, Label3,
                {
                    {1, "Tempo:", "--.--.--", nullptr},
                    {3, "Velocità:", "--,--", nullptr},
                    {4, "Potenza:", "----", "Potenza in Watt"},
                    {5, "W/kg:", "----", "Rapporto Potenza/peso "},
                    {6, "kCal:", "----", "kiloCalorie consumate"},
                },
                Qt::black);
    h->addWidget(outs);
    connect(Slider1, &forms::Slider::Scroll, this, [this] { Slider1_Scroll(); });
    connect(Slider3, &forms::Slider::Scroll, this, [this] { Slider3_Scroll(); });
    parent->layout()->addWidget(frame);
}

void frmDatiPerc::LoadPrepare()
{
    rsSalite = std::shared_ptr<dao::Recordset>(DbBike->OpenRecordset(QStringLiteral("Dati Percorsi"), dao::dbOpenTable));
}

void frmDatiPerc::LoadFinish()
{
    // The weight label is written here because Slider1_Scroll does not touch it.
    showWeight(Label5(10), Slider3);
    Slider1_Scroll();
}

void frmDatiPerc::RepositionExtras()
{
    // The estimate depends on the record's length, so it is redone for each record while the
    // sliders stay where they are.
    step([this] { Slider1_Scroll(); });
    RepositionCommon();
}

bool frmDatiPerc::ValuesAccepted(bool refuse)
{
    return LengthAccepted(refuse);
}

QString frmDatiPerc::DeletePrompt() const
{
    return QStringLiteral("Verranno eliminati tutti i dati relativi al percorso: ") + txtFields(0)->text();
}

void frmDatiPerc::Slider1_Scroll()
{
    try {
        // With no record, or while cmdUpdate is enabled, the method leaves before writing anything
        // and the readouts keep their last texts.
        if (ShownCount() <= 0 || cmdUpdate->isEnabled())
            return;
        const auto r =
            piano::Completa(vb::CSng(QVariant(txtFields(1)->text())), sliderPos(Slider1), sliderPos(Slider3));
        // The labels are listed with 6 (kCal) ahead of 5 (W/kg) to match the order of the values
        // that follow. Swapping either pair alone would put energy under the ratio's caption.
        showEstimate({Label3(1), Label3(3), Label3(4), Label3(6), Label3(5)}, r.durata, r.velocitaKmh, r.potenza,
                     r.kcal, r.wkg);
        // This is reached only after a successful estimate, as an exception above goes straight to
        // the dashes.
        setFore(Label3(3), r.coloreVelocita);
    } catch (...) {
        showDashes({{Label3(1), "--.--.--"}, {Label3(3), "--,--"}, {Label3(5), "----"}, {Label3(6), "----"},
                    {Label3(4), "----"}});
    }
}

void frmDatiPerc::Slider3_Scroll()
{
    try {
        // The weight label comes before the guard, so it follows the thumb even when no estimate
        // can be made.
        showWeight(Label5(10), Slider3);
        if (ShownCount() <= 0 || cmdUpdate->isEnabled())
            return;
        const auto p = piano::Peso(vb::CSng(QVariant(txtFields(1)->text())), sliderPos(Slider1), sliderPos(Slider3));
        showPower({Label3(1), Label3(3), Label3(4), Label3(6), Label3(5)}, p.potenza, p.kcal, p.wkg);
    } catch (...) {
        // Time and speed do not depend on the weight, so a failure here leaves their texts
        // standing.
        showDashes({{Label3(4), "----"}, {Label3(5), "----"}, {Label3(6), "----"}});
    }
}

void frmDatiPerc::HandOverProfile()
{
    // The samples are read again first, so that the recordset handed over below is the current
    // one.
    Data2->Refresh();
    // Two decimals are kept, so a length of 12.5 is passed as 12.50 with the locale's separator.
    // There is no catch here: a length that cannot be converted raises its error to the caller.
    const QString length = vb::Format(vb::CSng(QVariant(txtFields(1)->text())), QStringLiteral("0.#0"));
    // Time and speed go over as the labels show them, dashes included when the last estimate
    // failed. The closing two texts are fixed.
    AltiHandOver(QStringLiteral("CampioniPercorsi"), StoredKey(), *Data2->Recordset(),
                 {Label3(1)->text(), Label3(3)->text(), length, QStringLiteral(" --- "), QStringLiteral(" --- ")});
}

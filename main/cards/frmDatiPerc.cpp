#include "main/cards/frmDatiPerc.h"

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

QLabel *valueLabel(QWidget *parent, const QString &text, const QColor &fore, const QColor &back)
{
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignCenter);
    l->setFrameShape(QFrame::Box);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, fore);
    p.setColor(QPalette::Window, back);
    l->setPalette(p);
    l->setAutoFillBackground(true);
    return l;
}

void setFore(QLabel *l, std::int32_t c)
{
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
    l->setPalette(p);
}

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
    buildCommon();

    addBox(generalGrid, 0, QStringLiteral("Codice Percorso:"), txtFields.add(0, new QLineEdit(generalFrame)),
           QStringLiteral("IDPercorso"), 250, QStringLiteral("Nome del Percorso - (richiesto)."));
    addBox(generalGrid, 1, QStringLiteral("Lunghezza:"), txtFields.add(1, new QLineEdit(generalFrame)),
           QStringLiteral("Lunghezza"), 0, QStringLiteral("Lunghezza del Percorso in chilometri - (richiesta)."));
    addBox(generalGrid, 2, QStringLiteral("Regione:"), Text1.add(0, new QLineEdit(generalFrame)),
           QStringLiteral("Regione"), 250);
    addBox(generalGrid, 3, QStringLiteral("Località:"), Text1.add(1, new QLineEdit(generalFrame)),
           QString::fromUtf8("Località"), 250);
    addBox(generalGrid, 4, QStringLiteral("Provincia:"), Text1.add(2, new QLineEdit(generalFrame)),
           QStringLiteral("Provincia"), 50, QStringLiteral("Sigla della provincia"));
    addBox(generalGrid, 5, QStringLiteral("Periodo:"), Text1.add(3, new QLineEdit(generalFrame)),
           QStringLiteral("Periodo"), 250);

    infoGrid->addWidget(new QLabel(QStringLiteral("E-mail:"), infoFrame), 0, 0);
    infoGrid->addWidget(txtLink(0), 0, 1);
    addBox(infoGrid, 1, QStringLiteral("Telefono:"), Text2.add(0, new QLineEdit(infoFrame)),
           QStringLiteral("Telefono"), 250);
    addBox(infoGrid, 2, QStringLiteral("Fax:"), Text2.add(1, new QLineEdit(infoFrame)), QStringLiteral("Fax"), 250);
    infoGrid->addWidget(new QLabel(QStringLiteral("Url:"), infoFrame), 3, 0);
    infoGrid->addWidget(txtLink(1), 3, 1);

    for (int i : Text1.indexes())
        enterMovesOn(Text1(i));
    for (int i : Text2.indexes())
        enterMovesOn(Text2(i));
    setupNameAndLength();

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
    auto slider = [frame](const QString &name, int min, int max, int value, int small, int large) {
        auto *s = new forms::Slider(Qt::Vertical, frame);
        s->setObjectName(name);
        s->setMin(min);
        s->setMax(max);
        s->setValue(value);
        s->setSmallChange(small);
        s->setLargeChange(large);
        return s;
    };
    Slider1 = slider(QStringLiteral("Slider1"), 1, 8000, 6000, 1, 1000);
    Slider3 = slider(QStringLiteral("Slider3"), 30, 130, 90, 1, 5);
    Slider1->setMinimumHeight(240);
    Slider3->setMinimumHeight(240);

    auto *speed = new QGroupBox(QStringLiteral("Velocità"), frame);
    auto *sh = new QHBoxLayout(speed);
    sh->addWidget(Slider1);
    // Each mark level with the thumb at its speed (value = Max + Min - speed).
    sh->addWidget(new SliderMarks(Slider1, {{1, QStringLiteral("80")}, {2001, QStringLiteral("60")},
                                            {4001, QStringLiteral("40")}, {6001, QStringLiteral("20")},
                                            {8000, QStringLiteral("0 km/h")}}, speed));
    h->addWidget(speed);

    auto *peso = new QGroupBox(QStringLiteral("Peso"), frame);
    auto *pv = new QVBoxLayout(peso);
    pv->addWidget(Slider3);
    Label5.add(10, valueLabel(peso, QStringLiteral("--"), Qt::white, Qt::blue));
    pv->addWidget(Label5(10));
    h->addWidget(peso);

    auto *outs = new QGroupBox(frame);
    auto *g = new QGridLayout(outs);
    struct Out { int index; const char *caption; const char *design; const char *tip; };
    const Out list[] = {
        {1, "Tempo:", "--.--.--", nullptr},
        {3, "Velocità:", "--,--", nullptr},
        {4, "Potenza:", "----", "Potenza in Watt"},
        {5, "W/kg:", "----", "Rapporto Potenza/peso "},
        {6, "kCal:", "----", "kiloCalorie consumate"},
    };
    int r = 0;
    for (const Out &o : list) {
        auto *l = Label3.add(o.index, valueLabel(outs, QLatin1String(o.design), Qt::yellow, Qt::black));
        if (o.index == 1)   // sized for a whole time, not for its dashes
            l->setMinimumWidth(l->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00")) + 2 * l->frameWidth() + 8);
        if (o.tip)
            l->setToolTip(QString::fromUtf8(o.tip));
        g->addWidget(new QLabel(QString::fromUtf8(o.caption), outs), r, 0);
        g->addWidget(l, r, 1);
        ++r;
    }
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
    Label5(10)->setText(QString::number(Slider3->Max() + Slider3->Min() - Slider3->Value()));
    Slider1_Scroll();
}

void frmDatiPerc::RepositionExtras()
{
    try {
        Slider1_Scroll();
    } catch (...) {
    }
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

SliderPos frmDatiPerc::pos(const forms::Slider *s) const
{
    return SliderPos{s->Min(), s->Max(), s->Value()};
}

void frmDatiPerc::Slider1_Scroll()
{
    try {
        if (ShownCount() <= 0 || cmdUpdate->isEnabled())
            return;
        const auto r = piano::Completa(vb::CSng(QVariant(txtFields(1)->text())), pos(Slider1), pos(Slider3));
        const QString tempo = salita::TestoTempo(r.durata);
        const QString velocita = salita::TestoVelocita(r.velocitaKmh);
        const QString wkg = salita::TestoRapporto(r.wkg);
        Label3(1)->setText(tempo);
        Label3(3)->setText(velocita);
        Label3(4)->setText(QString::number(r.potenza));
        Label3(6)->setText(QString::number(r.kcal));
        Label3(5)->setText(wkg);
        setFore(Label3(3), r.coloreVelocita);
    } catch (...) {
        const QList<QPair<int, const char *>> dashes = {{1, "--.--.--"}, {3, "--,--"}, {5, "----"}, {6, "----"}, {4, "----"}};
        for (const auto &[i, t] : dashes)
            Label3(i)->setText(QLatin1String(t));
    }
}

void frmDatiPerc::Slider3_Scroll()
{
    try {
        Label5(10)->setText(QString::number(Slider3->Min() + Slider3->Max() - Slider3->Value()));
        if (ShownCount() <= 0 || cmdUpdate->isEnabled())
            return;
        const auto p = piano::Peso(vb::CSng(QVariant(txtFields(1)->text())), pos(Slider1), pos(Slider3));
        Label3(4)->setText(QString::number(p.potenza));
        Label3(6)->setText(QString::number(p.kcal));
        Label3(5)->setText(salita::TestoRapporto(p.wkg));
    } catch (...) {
        for (int i : {4, 5, 6})
            Label3(i)->setText(QStringLiteral("----"));
    }
}

void frmDatiPerc::HandOverProfile()
{
    Data2->Refresh();
    const QString length = vb::Format(vb::CSng(QVariant(txtFields(1)->text())), QStringLiteral("0.#0"));
    AltiHandOver(QStringLiteral("CampioniPercorsi"), StoredKey(), *Data2->Recordset(),
                 {Label3(1)->text(), Label3(3)->text(), length, QStringLiteral(" --- "), QStringLiteral(" --- ")});
}

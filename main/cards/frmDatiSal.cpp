/*
 * Builds the climb card and keeps its indicators and climbing simulator in step with the record
 * shown. The constructor creates and wires the controls, LoadPrepare restores the label
 * backgrounds and opens the shared table, and LoadFinish fills the readouts and picks the road
 * bike. A record move goes through RepositionExtras, which recomputes from the text boxes rather
 * than from recordset fields. The bike choice sets Corone and CircRuota, which reach the gear
 * computation through model(). Numbers that can't be converted raise, and the indicator and slider
 * methods turn that into dashes.
 */
#include "main/cards/frmDatiSal.h"
#include "platform/forms/Accessible.h"

#include "main/cards/Indicatori.h"
#include "main/cards/Readouts.h"
#include "main/profile/AltiHandOver.h"
#include "main/shell/MDIfrmBike.h"
#include "main/shell/bikeroutine.h"
#include "platform/forms/CommonDialog.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Dialogs.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace bikeroutine;
using namespace cards;

namespace {

// The labels' design background: the system's button face, as a colour number
// with the top bit set.
constexpr std::int32_t kButtonFace = std::int32_t(0x8000000F);

void setBack(QLabel *l, std::int32_t c)
{
    // The palette is copied and changed in one role, so a text colour set earlier on the label
    // survives.
    QPalette p = l->palette();
    p.setColor(QPalette::Window, toQColor(c));
    l->setPalette(p);
    // A child label doesn't paint its Window colour by default; without this the new background
    // would not show.
    l->setAutoFillBackground(true);
}


RecordCard::Setup climbSetup()
{
    RecordCard::Setup s;
    s.name = QStringLiteral("frmDatiSal");
    s.caption = QStringLiteral("  Dati Salite");
    s.navigator = QStringLiteral("Data1");
    s.footer = QStringLiteral("Scheda Salita numero:");
    s.addCaption = QStringLiteral("&Nuova Salita");
    s.deleteCaption = QStringLiteral("C&ancella Salita");
    s.incompleteMessage = QStringLiteral("La scheda non è stata completata\nin tutte le sue voci !");
    s.duplicateWarning = QStringLiteral("La salita immessa è già presente !");
    s.keyTable = QStringLiteral("Dati Salite");
    s.keyColumn = QStringLiteral("IDPercorso");
    // The base class gets the address of the variable, not its present value, because LoadPrepare
    // assigns the recordset after this setup is made.
    s.shared = &rsSalite;
    return s;
}

SchedaPercorso::Extra climbExtra()
{
    SchedaPercorso::Extra e;
    e.samplesTable = QStringLiteral("CampioniSalite");
    e.generalFrame = QStringLiteral("Frame1(8)");
    e.infoFrame = QStringLiteral("FrameInfo");
    e.infoHide = QStringLiteral("Command1");
    e.infoMessage = QStringLiteral("Completare prima i campi: Codice Percorso, Lunghezza, Quota iniziale e finale.");
    e.linkTip = QStringLiteral("Inserire l'indirizzo del sito internet o E-mail.");
    return e;
}

} // namespace

frmDatiSal::frmDatiSal(QWidget *parent) : SchedaPercorso(climbSetup(), climbExtra(), parent)
{
    buildCommon();

    // General data: name, length, heights, then region, province and place.
    addNameAndLength();
    // The box numbers are fixed: the length is read back as txtFields(1) and the heights as
    // txtFields(2) and txtFields(3) throughout the card, so a box can't be renumbered here alone.
    addBox(generalGrid, 2, QStringLiteral("Quota iniziale:"), txtFields.add(2, new QLineEdit(generalFrame)),
           QStringLiteral("Quotainiziale"), 0, QStringLiteral("Quota iniziale in metri - (richiesta)."));
    addBox(generalGrid, 3, QStringLiteral("Quota finale:"), txtFields.add(3, new QLineEdit(generalFrame)),
           QStringLiteral("Quotafinale"), 0, QStringLiteral("Quota finale in metri - (richiesta)."));
    addBox(generalGrid, 4, QStringLiteral("Regione:"), Text2.add(0, new QLineEdit(generalFrame)),
           QStringLiteral("Regione"), 250);
    addBox(generalGrid, 5, QStringLiteral("Provincia:"), Text2.add(1, new QLineEdit(generalFrame)),
           QStringLiteral("Provincia"), 50, QStringLiteral("Sigla della provincia"));
    addBox(generalGrid, 6, QStringLiteral("Località:"), Text2.add(2, new QLineEdit(generalFrame)),
           QString::fromUtf8("Località"), 250);

    // Info: mail, telephone, fax, web address.
    QLineEdit *phone = Text1.add(0, new QLineEdit(infoFrame));
    addInfoRows(phone, Text1.add(1, new QLineEdit(infoFrame)));

    cmdShowAlti->setToolTip(QStringLiteral("Visualizza il grafico"));
    enterMovesOnTexts();
    setupNameAndLength();
    // Both heights get the same two checks: KeyPressInteger while typing and ValidateInteger on
    // leaving the box. The limit of 4 must stay equal to the one in heightAccepted, or a value
    // could pass one check and fail the other.
    for (int i = 2; i <= 3; ++i) {
        QLineEdit *box = txtFields(i);
        forms::ControlEvents *ev = forms::ControlEvents::of(box);
        connect(ev, &forms::ControlEvents::KeyPress, this,
                [box](int16_t *KeyAscii) { KeyPressInteger(*KeyAscii, box->text(), 4); });
        connect(ev, &forms::ControlEvents::LostFocus, this, [box] { ValidateInteger(box, 4); });
    }

    // This layout must be installed before the two build calls, since they add their frames
    // through parent->layout(). The simulator is built first and so stands above the indicators.
    auto *right = new QVBoxLayout(rightColumn);
    buildSimulator(rightColumn);
    buildIndicators(rightColumn);
    right->addStretch(1);
    finishLayout();
}

void frmDatiSal::buildIndicators(QWidget *parent)
{
    auto *frame = new QGroupBox(parent);
    frame->setObjectName(QStringLiteral("FrameIndicatori"));
    auto *g = new QGridLayout(frame);
    struct Row { QLabel **label; const char *name; const char *caption; const char *tip; };
    // Each row holds the address of a member pointer, so the loop creates the label and stores it
    // in the member that the Update methods use.
    const Row rows[] = {
        {&Label12, "Label12", "Dislivello:", "Dislivello Salita"},
        {&Label6, "Label6", "Pendenza:", "Pendenza media"},
        {&Label10, "Label10", "Difficoltà:", "Grado di difficoltà della salita"},
    };
    int r = 0;
    for (const Row &row : rows) {
        auto *l = valueLabel(frame, QStringLiteral("- - -"), Qt::white, toQColor(kButtonFace));
        l->setObjectName(QLatin1String(row.name));
        l->setToolTip(QString::fromUtf8(row.tip));
        *row.label = l;
        // The readout's name is the caption without its colon: "Pendenza:" becomes "Pendenza".
        // Captions and tips are decoded as UTF-8 because of accented letters such as the one in
        // "Difficoltà"; the object names are plain ASCII.
        forms::NameReadout(l, QString::fromUtf8(row.caption).remove(QLatin1Char(':')).trimmed());
        g->addWidget(new QLabel(QString::fromUtf8(row.caption), frame), r, 0);
        g->addWidget(l, r, 1);
        ++r;
    }
    // These connections have to follow the loop, because the three member pointers are null until
    // it has run.
    onDblClick(Label12, [this] { Label12_DblClick(); });
    onDblClick(Label6, [this] { Label6_DblClick(); });
    onDblClick(Label10, [this] { Label10_DblClick(); });
    parent->layout()->addWidget(frame);
}

void frmDatiSal::buildSimulator(QWidget *parent)
{
    auto *frame = new QGroupBox(QStringLiteral("Simulatore"), parent);
    frame->setObjectName(QStringLiteral("FrameSimulatore"));
    auto *h = new QHBoxLayout(frame);

    // Makes one titled column: the slider, with its scale marks beside it when there are any. The
    // box is returned so that a caller can add to it, as the weight column does with its readout.
    auto sliderBox = [frame, h](const QString &caption, forms::Slider *s, const QStringList &marks) {
        auto *box = innerPanel(frame, caption);
        auto *bv = new QVBoxLayout(box);
        auto *bh = new QHBoxLayout;
        bv->addLayout(bh, 1);
        s->setMinimumHeight(240);
        bh->addWidget(s);
        if (!marks.isEmpty()) {
            auto *mv = new QVBoxLayout;
            for (const QString &m : marks) {
                auto *l = new QLabel(m, box);
                QFont f = l->font();
                f.setPointSizeF(f.pointSizeF() * 0.75);
                l->setFont(f);
                mv->addWidget(l);
            }
            bh->addLayout(mv);
        }
        h->addWidget(box);
        return box;
    };
    Slider1 = simulatorSlider(frame, QStringLiteral("Slider1"), 300, 1800, 1500, 5, 100);
    Slider2 = simulatorSlider(frame, QStringLiteral("Slider2"), 50, 90, 70, 1, 5);
    Slider3 = simulatorSlider(frame, QStringLiteral("Slider3"), 30, 130, 90, 1, 5);
    QStringList vamMarks, rpmMarks;
    // The marks run from the highest value down, so the top of the scale comes first: 1800 to 300
    // by 100 gives 16 labels, 90 to 50 by 10 gives 5. They repeat the limits passed to Slider1 and
    // Slider2 and have to change with them.
    for (int v = 1800; v >= 300; v -= 100)
        vamMarks << QString::number(v);
    for (int v = 90; v >= 50; v -= 10)
        rpmMarks << QString::number(v);
    sliderBox(QStringLiteral("VAM-Meter"), Slider1, vamMarks);
    sliderBox(QStringLiteral("r.p.m."), Slider2, rpmMarks);
    auto *peso = sliderBox(QStringLiteral("Peso"), Slider3, {});
    // Entry 10 shows the slider's own weight, not a result, so it sits under the slider and is
    // left alone when the estimates turn to dashes.
    Label5.add(10, valueLabel(peso, QStringLiteral("--"), Qt::white, Qt::blue));
    forms::NameReadout(Label5(10), QStringLiteral("Peso"));
    peso->layout()->addWidget(Label5(10));
    // Connected after simulatorSlider has set the sliders up, so no signal from that setup can
    // reach handlers whose output labels don't exist yet.
    connect(Slider1, &forms::Slider::Scroll, this, [this] { Slider1_Scroll(); });
    connect(Slider2, &forms::Slider::Scroll, this, [this] { Slider2_Scroll(); });
    connect(Slider3, &forms::Slider::Scroll, this, [this] { Slider3_Scroll(); });

    auto *outputs = new QVBoxLayout;
    auto *stima = innerPanel(frame, QStringLiteral("Prestazione Stimata"));
    // The leading numbers are the Label5 indices that the slider handlers and HandOverProfile use.
    // They have gaps, so go by index and not by position in this list. The dashes match those
    // shown later when a computation fails.
    addReadouts(stima, Label5,
                {
                    {1, "Tempo:", "--.--.--", nullptr},
                    {3, "Velocità:", "--,--", nullptr},
                    {5, "V.A.M.:", "----", nullptr},
                    {6, "Potenza:", "----", "Potenza in Watt"},
                    {11, "W/kg:", "----", "Rapporto Potenza/peso "},
                    {9, "kCal:", "----", "kiloCalorie consumate"},
                },
                QPalette().color(QPalette::ButtonText));
    outputs->addWidget(stima);

    auto *gears = innerPanel(frame, QString(), QStringLiteral("Rapporti"));
    auto *gg = new QGridLayout(gears);
    Label7.add(2, valueLabel(gears, QStringLiteral("--"), Qt::white, Qt::red));
    Label7.add(3, valueLabel(gears, QStringLiteral("--"), Qt::white, Qt::red));
    // Room for a two-digit tooth count, whatever the design text.
    for (int i = 2; i <= 3; ++i)
        Label7(i)->setMinimumWidth(Label7(i)->fontMetrics().horizontalAdvance(QStringLiteral("888")) + 6);
    forms::NameReadout(Label7(2), QStringLiteral("Rapporto Anteriore"));
    forms::NameReadout(Label7(3), QStringLiteral("Rapporto Posteriore"));
    gg->addWidget(new QLabel(QStringLiteral("Rapporto Anteriore:"), gears), 0, 0);
    gg->addWidget(Label7(2), 0, 1);
    gg->addWidget(new QLabel(QStringLiteral("Rapporto Posteriore:"), gears), 1, 0);
    gg->addWidget(Label7(3), 1, 1);
    outputs->addWidget(gears);

    auto *bike = innerPanel(frame, QStringLiteral("Modello Bici"));
    bike->setToolTip(QStringLiteral("Seleziona il modello di bici"));
    auto *bv = new QVBoxLayout(bike);
    // Alt+S is the "Strumenti" menu's, Alt+M the card's "Conferma Modifiche".
    Option1.add(0, new QRadioButton(QStringLiteral("Stra&da"), bike));
    Option1.add(1, new QRadioButton(QStringLiteral("Mountain-&Bike"), bike));
    Option1(0)->setChecked(true);
    for (int i = 0; i < 2; ++i) {
        bv->addWidget(Option1(i));
        // Qt emits clicked for a user's click but not for setChecked, so checking a button in code
        // leaves the bike model as it was; LoadFinish therefore calls Option1_Click itself. The
        // index is captured by value because the loop variable is gone when the click comes.
        connect(Option1(i), &QRadioButton::clicked, this, [this, i] { Option1_Click(i); });
    }
    outputs->addWidget(bike);
    outputs->addStretch(1);
    h->addLayout(outputs);
    parent->layout()->addWidget(frame);
}

// ---- Load, unload, refresh ------------------------------------------------------------------

void frmDatiSal::LoadPrepare()
{
    // Backgrounds first, then the table: the indicators show them from the start.
    struct Key { const char *key; QLabel *label; std::int32_t *var; };
    // Ties each settings key to its label and colour variable. UnloadFinish writes the same three
    // keys, so a renamed key must change in both places.
    const Key keys[] = {{"RGB_Gap", Label12, &ColGap}, {"RGB_Slope", Label6, &ColSlope}, {"RGB_Diff", Label10, &ColDiff}};
    for (const Key &k : keys) {
        // The default is passed as signed decimal text, -2147483633 for the button face, the same
        // form that UnloadFinish writes and CLng reads.
        const QString text = GetIniString(IniFile, QStringLiteral("frmDatiSal"), QLatin1String(k.key),
                                          QString::number(kButtonFace));
        // The try stands inside the loop, so one unreadable entry falls back alone and the other
        // colours are still read.
        try {
            *k.var = vb::CLng(QVariant(text));
        } catch (...) {
            // A value that is not a colour number: the design background.
            *k.var = kButtonFace;
        }
    }
    setBack(Label12, ColGap);
    setBack(Label6, ColSlope);
    setBack(Label10, ColDiff);
    // The shared pointer takes ownership of the recordset. Assigning it drops this variable's hold
    // on an earlier one.
    rsSalite = std::shared_ptr<dao::Recordset>(DbBike->OpenRecordset(QStringLiteral("Dati Salite"), dao::dbOpenTable));
}

void frmDatiSal::LoadFinish()
{
    // The Update methods return early or show dashes when there is nothing to compute, so they can
    // be called on an empty table too.
    UpdateDislivello();
    UpdatePendenza();
    UpdateDifficolta();
    // The weight readout is otherwise written only when Slider3 moves, so its starting value has
    // to be shown here.
    showWeight(Label5(10), Slider3);
    Option1(0)->setChecked(true);
    // Sets the chainrings and wheel of the road bike and then runs the full simulator computation,
    // so it comes after the button is checked.
    Option1_Click(0);
}

void frmDatiSal::RepositionExtras()
{
    step([this] { UpdateDislivello(); });
    step([this] { UpdatePendenza(); });
    step([this] { UpdateDifficolta(); });
    // Slider1_Scroll stands for all three sliders here: it rewrites time, speed, V.A.M., power,
    // energy and both gears, while the weight readout doesn't depend on the record.
    step([this] { Slider1_Scroll(); });
    RepositionCommon();
}

void frmDatiSal::UnloadFinish()
{
    const QString section = QStringLiteral("frmDatiSal");
    // The colours are stored as plain signed numbers, changed or not, so a value that fell back to
    // the button face at load is written back as a valid one.
    WriteIniString(IniFile, section, QStringLiteral("RGB_Gap"), QString::number(ColGap));
    WriteIniString(IniFile, section, QStringLiteral("RGB_Slope"), QString::number(ColSlope));
    WriteIniString(IniFile, section, QStringLiteral("RGB_Diff"), QString::number(ColDiff));
}

QString frmDatiSal::DeletePrompt() const
{
    return QStringLiteral("Verranno eliminati tutti i dati relativi alla salita: ") + txtFields(0)->text();
}

// Tells whether a height box may be stored. An empty box passes here. The refuse flag doesn't
// alter the result; it only decides whether ValidateInteger is also run on a bad box.
bool frmDatiSal::heightAccepted(int index, bool refuse)
{
    QLineEdit *box = txtFields(index);
    if (box->text().isEmpty())
        return true;
    // The length counts characters, sign included: "-120" fits, "12345" doesn't. Text such as
    // "abcd" passes this test and is caught by the conversion below.
    bool ok = box->text().size() <= 4;
    if (ok) {
        try {
            // The converted value is dropped; only whether the conversion raises matters.
            vb::CInt(QVariant(box->text()));
        } catch (...) {
            ok = false;
        }
    }
    if (!ok && refuse)
        ValidateInteger(box, 4);
    return ok;
}

bool frmDatiSal::ValuesAccepted(bool refuse)
{
    // The tests stop at the first failure, so with refuse set the later boxes are not checked
    // until the earlier one is right.
    return LengthAccepted(refuse) && heightAccepted(2, refuse) && heightAccepted(3, refuse);
}

// ---- Indicators ------------------------------------------------------------------------------

namespace {
std::int16_t heightOf(const QLineEdit *box)
{
    // Raises on empty or non-numeric text, so callers must be inside a try block.
    return vb::CInt(QVariant(box->text()));
}

// An indicator in the colour of its class.
void showIndicator(QLabel *label, std::int32_t colour, const QString &text)
{
    setFore(label, colour);
    label->setText(text);
}

// Values that give no indicator: red dashes.
void showNoIndicator(QLabel *label)
{
    showIndicator(label, ColRosso, QStringLiteral("- - -"));
}
} // namespace

void frmDatiSal::UpdateDislivello()
{
    // With no record shown the label keeps its present text; a height that can't be read gives the
    // dashes. The class of the gain sets only the text colour, leaving the background chosen by
    // the user.
    try {
        if (ShownCount() <= 0)
            return;
        const auto g = indicatori::Dislivello(heightOf(txtFields(2)), heightOf(txtFields(3)));
        showIndicator(Label12, indicatori::ClasseDislivello(g), QString::number(g));
    } catch (...) {
        showNoIndicator(Label12);
    }
}

void frmDatiSal::UpdatePendenza()
{
    try {
        if (ShownCount() <= 0)
            return;
        const auto g = indicatori::Dislivello(heightOf(txtFields(2)), heightOf(txtFields(3)));
        // The slope needs the height gain first and then the length from box 1, so an unreadable
        // value in any of the three boxes ends in the dashes.
        const float s = indicatori::Pendenza(g, vb::CSng(QVariant(txtFields(1)->text())));
        showIndicator(Label6, indicatori::ClassePendenza(s), indicatori::TestoPendenza(s));
    } catch (...) {
        showNoIndicator(Label6);
    }
}

void frmDatiSal::UpdateDifficolta()
{
    try {
        // The heights are read before the count test: an empty card shows the
        // red dashes here.
        const auto g = indicatori::Dislivello(heightOf(txtFields(2)), heightOf(txtFields(3)));
        // Reached with no record only if the boxes still convert; the label then keeps its text.
        if (ShownCount() <= 0)
            return;
        const float d = indicatori::Difficolta(g, vb::CSng(QVariant(txtFields(1)->text())));
        showIndicator(Label10, indicatori::ClasseDifficolta(d), indicatori::TestoDifficolta(d));
    } catch (...) {
        showNoIndicator(Label10);
    }
}

// The variable is taken by reference, so the chosen colour lands in the card's member and
// UnloadFinish saves it. Without a main window or its dialog the call does nothing.
void frmDatiSal::pickColour(QLabel *label, std::int32_t &variable)
{
    MDIfrmBike *mdi = MDIfrmBike::instance();
    if (!mdi || !mdi->cmDlg1)
        return;
    try {
        forms::CommonDialog &dlg = *mdi->cmDlg1;
        // The dialog is shared: no title left from a file dialog.
        forms::DialogUse use(dlg);
        dlg.DialogTitle.clear();
        // The dialog opens on the colour now in use.
        dlg.Color = variable;
        dlg.Flags = 0;
        dlg.ShowColor();
        // Cancelling raises in ShowColor, so this line and the repaint run only after a colour was
        // chosen.
        variable = dlg.Color;
        setBack(label, variable);
    } catch (...) {
        // Cancelled: nothing changes.
    }
}

// Each label must go with the same variable as in LoadPrepare's key table, or the colour would
// come back on another label at the next load.
void frmDatiSal::Label12_DblClick() { pickColour(Label12, ColGap); }
void frmDatiSal::Label6_DblClick() { pickColour(Label6, ColSlope); }
void frmDatiSal::Label10_DblClick() { pickColour(Label10, ColDiff); }

// ---- Simulator ---------------------------------------------------------------------------------

cards::BikeModel frmDatiSal::model() const
{
    // Built afresh at each call, so the gear functions get the bike chosen at that moment.
    return cards::BikeModel{Corone, CircRuota};
}

// Recomputes every simulator output from the boxes and all three sliders. Besides the V.A.M.
// slider, record moves and the bike choice come through here. With no record, or while cmdUpdate
// is enabled, the outputs keep their last text.
void frmDatiSal::Slider1_Scroll()
{
    try {
        if (ShownCount() <= 0 || cmdUpdate->isEnabled())
            return;
        const float lunghezza = vb::CSng(QVariant(txtFields(1)->text()));
        const auto r = salita::Completa(lunghezza, heightOf(txtFields(2)), heightOf(txtFields(3)), sliderPos(Slider1),
                                        sliderPos(Slider3));
        // The labels are listed in the order of the values after them: time, speed, power, energy,
        // W/kg. Swapping two indices would put a result under the wrong caption.
        showEstimate({Label5(1), Label5(3), Label5(6), Label5(9), Label5(11)}, r.durata, r.velocitaKmh, r.potenza,
                     r.kcal, r.wkg);
        Label5(5)->setText(QString::number(r.vam));
        setFore(Label5(5), r.coloreVam);
        // The gears come after the labels: when they fail, the dashes cover
        // the labels but the VAM keeps the colour just set.
        const auto g = salita::Marce(lunghezza, r.t, sliderPos(Slider2), model());
        // Set only once Marce has returned, so a failed computation doesn't store a half-made gear
        // pair.
        CoronaSel = g.corona;
        PignoneSel = g.pignone;
        Label7(2)->setText(QString::number(g.corona));
        Label7(3)->setText(QString::number(g.pignone));
    } catch (...) {
        showDashes({{Label5(1), "--.--.--"}, {Label5(3), "--,--"}, {Label5(5), "----"}, {Label5(6), "----"},
                    {Label5(9), "----"}, {Label5(11), "----"}, {Label7(2), "--"}, {Label7(3), "--"}});
    }
}

// Cadence bears on the gears alone, so only the two gear labels and the stored pair are rewritten.
// The V.A.M. slider is read as well, because the gears depend on the climbing speed. Nothing
// happens without a record or while cmdAdd is disabled.
void frmDatiSal::Slider2_Scroll()
{
    try {
        if (ShownCount() <= 0 || !cmdAdd->isEnabled())
            return;
        const auto g = salita::Cadenza(vb::CSng(QVariant(txtFields(1)->text())), heightOf(txtFields(2)),
                                       heightOf(txtFields(3)), sliderPos(Slider1), sliderPos(Slider2), model());
        CoronaSel = g.corona;
        PignoneSel = g.pignone;
        Label7(2)->setText(QString::number(g.corona));
        Label7(3)->setText(QString::number(g.pignone));
    } catch (...) {
        showDashes({{Label5(1), "--.--.--"}, {Label5(3), "--,--"}, {Label5(5), "----"}, {Label7(2), "--"},
                    {Label7(3), "--"}});
    }
}

void frmDatiSal::Slider3_Scroll()
{
    try {
        // Comes before the guard so that the readout follows the slider even when there is no
        // record to compute for.
        showWeight(Label5(10), Slider3);
        if (ShownCount() <= 0 || cmdUpdate->isEnabled())
            return;
        const auto p = salita::Peso(vb::CSng(QVariant(txtFields(1)->text())), heightOf(txtFields(2)),
                                    heightOf(txtFields(3)), sliderPos(Slider1), sliderPos(Slider3));
        // Takes the same five labels in the same order as showEstimate, but only power, energy and
        // W/kg are passed: weight changes neither time, V.A.M. nor gears. The dashes below cover
        // just those three.
        showPower({Label5(1), Label5(3), Label5(6), Label5(9), Label5(11)}, p.potenza, p.kcal, p.wkg);
    } catch (...) {
        showDashes({{Label5(6), "----"}, {Label5(9), "----"}, {Label5(11), "----"}});
    }
}

void frmDatiSal::Option1_Click(int Index)
{
    // An index other than 0 or 1 leaves the present model in place; the outputs are recomputed all
    // the same.
    if (Index == 0) {
        Corone = kStrada.corone;
        CircRuota = kStrada.circRuota;
    } else if (Index == 1) {
        Corone = kMountainBike.corone;
        CircRuota = kMountainBike.circRuota;
    }
    // Needed because the gears shown were found for the former chainrings and wheel.
    Slider1_Scroll();
}

// ---- Profile ------------------------------------------------------------------------------------

void frmDatiSal::HandOverProfile()
{
    // Refreshed first, so that the recordset fetched in the next call holds the samples as they
    // are stored now.
    Data2->Refresh();
    // The texts go over as displayed, in the order time, speed, length, V.A.M., slope; after a
    // failed estimate that means the dashes.
    AltiHandOver(QStringLiteral("CampioniSalite"), StoredKey(), *Data2->Recordset(),
                 {Label5(1)->text(), Label5(3)->text(), txtFields(1)->text(), Label5(5)->text(), Label6->text()});
}

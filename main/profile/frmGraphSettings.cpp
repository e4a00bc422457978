/*
 * Builds the dialog that edits how the altimetry profile is drawn, and carries the settings
 * between its controls and the open frmAltimetria. The constructor makes the controls through
 * build, Form_Load fills them from the profile window's members, and cmdApply_Click copies them
 * back and calls that window's Picture1_Resize. Loading and applying are mirror images, so a
 * change to one conversion needs the same change in the other. In between, a colour is held as a
 * property of its button and a font in samples_ under its label. While the dialog is shown, an
 * application-wide event filter turns its tabs from the keyboard.
 */
#include "main/profile/frmGraphSettings.h"
#include "platform/forms/Accessible.h"

#include "main/profile/FontSample.h"
#include "main/profile/frmAltimetria.h"
#include "platform/forms/Keys.h"
#include "platform/forms/CommonDialog.h"
#include "platform/vb/vb.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QScreen>
#include <QTabBar>
#include <QVBoxLayout>
#include <cmath>

using namespace profile_alti;

namespace {

// One line of an interval list: the text the user sees and the number the profile window gets. The
// combo box is filled in table order, so its index is also the index into the table.
struct ListEntry
{
    const char *text;
    float value;
};

// These values are in kilometres, so "50 m" is 0.05. Form_Load looks for the current interval with
// an exact float comparison, which finds any value that was applied from this same table.
const ListEntry kTacInt[] = {{"50 m", 0.05f}, {"100 m", 0.1f},  {"150 m", 0.15f}, {"200 m", 0.2f},
                             {"250 m", 0.25f}, {"400 m", 0.4f}, {"500 m", 0.5f},  {"1 km", 1},
                             {"2 km", 2},      {"2.5 km", 2.5f}, {"5 km", 5},     {"10 km", 10},
                             {"20 km", 20},    {"25 km", 25},    {"50 km", 50}};
// These values are in metres, unlike those of kTacInt: "1 km" is 1000 here and 1 there.
const ListEntry kQInt[] = {{"50 m", 50}, {"100 m", 100}, {"200 m", 200}, {"250 m", 250}, {"500 m", 500}, {"1 km", 1000}};

// Rounds instead of cutting off, because a float factor often lies just under its decimal value:
// 1.15 is held as about 1.14999998, so (1.15 - 1) * 100 would be cut to 14 and the scroll bar
// would slip by one at each load.
int whole(double v) { return int(std::nearbyint(v)); }

// Check boxes give 1 and the option buttons below give -1 when set. Form_Load compares such
// settings only with zero, so both count as on.
int16_t checkState(const QCheckBox *c) { return c->isChecked() ? 1 : 0; }
int16_t optionState(const QRadioButton *o) { return o->isChecked() ? -1 : 0; }

} // namespace

// The controls are made here, so they exist before Form_Load or cmdApply_Click touches them. Until
// a load they hold only the starting values from build.
frmGraphSettings::frmGraphSettings(QWidget *parent) : forms::Form(parent)
{
    setObjectName(QStringLiteral("frmGraphSettings"));
    forms::AnnounceAsDialog(this);
    setWindowTitle(QStringLiteral("Impostazioni Grafico"));
    // CustomizeWindowHint drops the default window buttons, so the title bar has just the caption
    // and the close button that are asked for.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    build();
}

// hideEvent normally takes the filter off. This covers a dialog destroyed while still shown, so
// that no application event reaches an object being torn down.
frmGraphSettings::~frmGraphSettings()
{
    qApp->removeEventFilter(this);
}

// The window is looked up on each call and no pointer is kept, as it can be closed while the
// dialog exists. Callers have to test the result for null.
frmAltimetria *frmGraphSettings::profile() const
{
    return forms::Forms::find<frmAltimetria>();
}

// Reads back what SetButtonColor stored. A button without the property would give 0, the same as
// black.
gdi::Color frmGraphSettings::ButtonColor(const QPushButton *b)
{
    return b->property("vbColor").toInt();
}

// The property is the real value, which cmdApply_Click reads through ButtonColor; the style sheet
// only shows it. Change a swatch through this method, or the two will differ.
void frmGraphSettings::SetButtonColor(QPushButton *b, gdi::Color c)
{
    b->setProperty("vbColor", int(c));
    // A switched-off swatch shows its colour washed out behind a light border,
    // so it reads as off like the other disabled controls.
    const QColor colour = gdi::toQColor(c);
    // One third of the colour and two thirds of a light grey of 240: pure red (255, 0, 0) becomes
    // (245, 160, 160). The sum is at most 735, so each part stays within 245.
    const QColor washed((colour.red() + 2 * 240) / 3, (colour.green() + 2 * 240) / 3, (colour.blue() + 2 * 240) / 3);
    b->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; border: 1px solid gray; }"
                                    "QPushButton:disabled { background-color: %2; border: 1px dotted #c0c0c0; }")
                         .arg(colour.name(), washed.name()));
}

// Keeps the group itself in samples_ as the value to apply, and uses the label only to show it.
// The label's font could not be read back for that, since it carries the resolved face and perhaps
// the substitute size.
void frmGraphSettings::SetSampleFont(QLabel *sample, const FontGroup &g)
{
    samples_[sample] = g;
    QFont f(gdi::ResolveFace(g.FontName));
    // Qt accepts only sizes above zero, so a group without one is shown at 8 points. The stored
    // group keeps its own size.
    f.setPointSizeF(g.FontSize > 0 ? g.FontSize : 8);
    f.setBold(g.FontBold != 0);
    f.setItalic(g.FontItalic != 0);
    f.setStrikeOut(g.FontStrikethru != 0);
    f.setUnderline(g.FontUnderline != 0);
    sample->setFont(f);
    // A sample whose text group is switched off looks switched off too.
    sample->setStyleSheet(QStringLiteral("QLabel { background-color: white; border: 1px solid black; color: %1; }"
                                         "QLabel:disabled { background-color: #f0f0f0; border-color: #a0a0a0;"
                                         " color: #a0a0a0; }")
                              .arg(gdi::toQColor(g.Color).name()));
}

// Runs on every show, but only the first one centres the dialog, so a place the user has dragged
// it to is kept when it is hidden and shown again. Qt calls the filter installed last first, and
// installing the same one again moves it to the front without doubling it.
void frmGraphSettings::showEvent(QShowEvent *e)
{
    // The tab keys are taken before the main window's child-window switching,
    // which would otherwise act behind the dialog.
    qApp->installEventFilter(this);
    forms::Form::showEvent(e);
    if (centred_)
        return;
    // Set before the owner is looked for, so a dialog without an owner does not try again on later
    // shows.
    centred_ = true;
    // Opened over the profile window, not wherever the window system puts it.
    QWidget *owner = qobject_cast<QWidget *>(property("vxOwner").value<QObject *>());
    if (!owner)
        owner = parentWidget();
    if (!owner)
        return;
    // The frame's rectangle is used because move() also places the window with its title bar and
    // borders; the inner rectangle would leave it slightly off centre.
    QRect r = frameGeometry();
    r.moveCenter(owner->mapToGlobal(owner->rect().center()));
    if (QScreen *screen = owner->screen()) {
        const QRect avail = screen->availableGeometry();
        // Keeps the dialog within the free part of the screen. The qMax matters when the dialog is
        // wider than that: with a left edge of 0, a right edge of 799 and a width of 900 the upper
        // limit would be -101, below the lower one. It becomes 0 and the left edge stays in view.
        r.moveLeft(qBound(avail.left(), r.left(), qMax(avail.left(), avail.right() - r.width())));
        r.moveTop(qBound(avail.top(), r.top(), qMax(avail.top(), avail.bottom() - r.height())));
    }
    move(r.topLeft());
}

// The buttons hide the dialog and do not destroy it, so the filter has to come off here; otherwise
// it would go on looking at every event of the application.
void frmGraphSettings::hideEvent(QHideEvent *e)
{
    qApp->removeEventFilter(this);
    forms::Form::hideEvent(e);
}

// Makes the tab strip, four pages and the button row, then connects the signals. The pages fill
// grids row by row, and the connections come last because they refer to controls from every page.
void frmGraphSettings::build()
{
    // At 96 dpi, with 15 twips to a pixel, this is 280 by 392 pixels.
    resize(forms::TwipsToPixelsX(4200), forms::TwipsToPixelsY(5880));
    auto *outer = new QVBoxLayout(this);
    TabStrip1 = new QTabBar(this);
    TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    // Each row is the caption, the tab's data and its tooltip. The row number is also the page
    // number in Frame1.
    const char *tabs[4][3] = {{"Grafico", "graph", "Impostazioni generali"},
                              {"Dettagli", "details", "Ulteriori note per i grafici"},
                              {"Assi", "axes", "Cambia le impostazioni degli assi"},
                              {"Sfondo", "backtype", "Modifica le impostazioni per lo sfondo"}};
    for (int i = 0; i < 4; ++i) {
        TabStrip1->addTab(QString::fromUtf8(tabs[i][0]));
        TabStrip1->setTabData(i, QString::fromUtf8(tabs[i][1]));
        TabStrip1->setTabToolTip(i, QString::fromUtf8(tabs[i][2]));
    }
    outer->addWidget(TabStrip1);
    // All four pages share the layout below the strip with the same stretch. TabStrip1_Click shows
    // one and hides the others, and a hidden widget takes no room.
    for (int i = 0; i < 4; ++i) {
        Frame1[size_t(i)] = new QFrame(this);
        Frame1[size_t(i)]->setObjectName(QStringLiteral("Frame1(%1)").arg(i));
        Frame1[size_t(i)]->setFrameShape(QFrame::StyledPanel);
        // A screen reader names the page after its tab.
        Frame1[size_t(i)]->setAccessibleName(QString::fromUtf8(tabs[i][0]));
        outer->addWidget(Frame1[size_t(i)], 1);
    }

    // Gives each swatch a starting colour of 0, so the property and the style are there before
    // Form_Load sets the real one.
    auto colorButton = [this](QWidget *parent, const QString &name, const QString &tip) {
        auto *b = new QPushButton(parent);
        b->setObjectName(name);
        b->setToolTip(tip);
        b->setFixedSize(22, 22);
        SetButtonColor(b, 0);
        return b;
    };
    // pick is the method a double click on the label runs. The empty group gives every sample an
    // entry in samples_ from the start, which cmdApply_Click later looks up. As the labels all
    // read "Text", heard is what tells them apart for a screen reader.
    auto sample = [this](QWidget *parent, const QString &name, const QString &heard, void (frmGraphSettings::*pick)()) {
        auto *l = new FontSample(QStringLiteral("Text"), parent);
        l->setObjectName(name);
        l->setAccessibleName(heard);
        l->setAlignment(Qt::AlignCenter);
        l->setToolTip(QStringLiteral("Doppio click per cambiare font"));
        l->setMinimumSize(80, 26);
        SetSampleFont(l, FontGroup{});
        connect(l, &FontSample::DblClick, this, pick);
        return l;
    };
    // The reversed direction puts the round button to the right of its text.
    auto radio = [](QWidget *parent, const QString &name, const QString &text) {
        auto *r = new QRadioButton(text, parent);
        r->setObjectName(name);
        r->setLayoutDirection(Qt::RightToLeft);
        return r;
    };
    auto check = [](QWidget *parent, const QString &name, const QString &text, const QString &tip = QString()) {
        auto *c = new QCheckBox(text, parent);
        c->setObjectName(name);
        c->setToolTip(tip);
        return c;
    };

    // ---- Tab "Grafico"
    {
        auto *g = new QGridLayout(Frame1[0]);
        // Radio buttons with the same parent switch one another off. Each pair in the dialog
        // therefore has a box of its own; put straight on one page, two pairs would act as a
        // single choice of four.
        auto *typeBox = new QWidget(Frame1[0]);
        auto *tl = new QHBoxLayout(typeBox);
        optGraph[0] = radio(typeBox, QStringLiteral("optGraph(0)"), QStringLiteral("Semplice"));
        optGraph[1] = radio(typeBox, QStringLiteral("optGraph(1)"), QStringLiteral("Avanzato"));
        tl->addWidget(optGraph[0]);
        tl->addWidget(optGraph[1]);
        g->addWidget(typeBox, 0, 0, 1, 2);

        frmAdvance = new QGroupBox(Frame1[0]);
        frmAdvance->setObjectName(QStringLiteral("frmAdvance"));
        auto *al = new QGridLayout(frmAdvance);
        auto *fillCaption = new QLabel(QStringLiteral("Riempimento"), frmAdvance);
        al->addWidget(fillCaption, 0, 0);
        cmbFillmode = new QComboBox(frmAdvance);
        cmbFillmode->setObjectName(QStringLiteral("cmbFillmode"));
        // On Linux a list box is read by its value; its label says what it is for.
        fillCaption->setBuddy(cmbFillmode);
        // The place in this list is the value stored in Graph_FillStyle, so entries must not be
        // reordered. The numbers in the texts follow the same count.
        cmbFillmode->addItems({QStringLiteral("0 - Solid"), QStringLiteral("1 - Transparent"),
                               QStringLiteral("2 - Horizontal Line"), QStringLiteral("3 - Vertical Line"),
                               QStringLiteral("4 - Upward Diagonal"), QStringLiteral("5 - Downward Diagonal"),
                               QStringLiteral("6 - Cross"), QStringLiteral("7 - Diagonal Cross")});
        al->addWidget(cmbFillmode, 0, 1);
        shpFillStyle = new QLabel(frmAdvance);
        shpFillStyle->setObjectName(QStringLiteral("shpFillStyle"));
        shpFillStyle->setFixedSize(24, 24);
        al->addWidget(shpFillStyle, 0, 2);
        chkMarkLine = check(frmAdvance, QStringLiteral("chkMarkLine"), QStringLiteral("Evidenzia profilo"));
        al->addWidget(chkMarkLine, 1, 0);
        cmdMarkLineColor = colorButton(frmAdvance, QStringLiteral("cmdMarkLineColor"), QStringLiteral("Colore del profilo"));
        al->addWidget(cmdMarkLineColor, 1, 1);
        // Button 0 stands for a line width of 1 and button 1 for a width of 2; Form_Load and
        // cmdApply_Click do the conversion.
        optMarkLineWidth[0] = radio(frmAdvance, QStringLiteral("optMarkLineWidth(0)"), QStringLiteral("Linea Fine"));
        optMarkLineWidth[1] = radio(frmAdvance, QStringLiteral("optMarkLineWidth(1)"), QStringLiteral("Linea Spessa"));
        al->addWidget(optMarkLineWidth[0], 2, 0);
        al->addWidget(optMarkLineWidth[1], 2, 1);
        g->addWidget(frmAdvance, 1, 0, 1, 2);

        chkNote = check(Frame1[0], QStringLiteral("chkNote"), QStringLiteral("Inserisci &Note"));
        g->addWidget(chkNote, 2, 0, 1, 2);
        frameNote = new QGroupBox(Frame1[0]);
        frameNote->setObjectName(QStringLiteral("frameNote"));
        auto *nl = new QGridLayout(frameNote);
        optNote[0] = radio(frameNote, QStringLiteral("optNote(0)"), QStringLiteral("Bandiere"));
        cmdFlagColor = colorButton(frameNote, QStringLiteral("cmdFlagColor"), QStringLiteral("Colore bandiera"));
        optNote[1] = radio(frameNote, QStringLiteral("optNote(1)"), QStringLiteral("Quota - località"));
        lblNote = sample(frameNote, QStringLiteral("lblNote"), QStringLiteral("Font delle note"),
                         &frmGraphSettings::lblNote_DblClick);
        nl->addWidget(optNote[0], 0, 0);
        nl->addWidget(cmdFlagColor, 0, 1);
        nl->addWidget(optNote[1], 1, 0);
        nl->addWidget(lblNote, 1, 1);
        g->addWidget(frameNote, 3, 0, 1, 2);

        framePend = new QGroupBox(QStringLiteral("Colori Pendenza"), Frame1[0]);
        framePend->setObjectName(QStringLiteral("framePend"));
        auto *pl = new QGridLayout(framePend);
        // The order has to match Pend4_Color, Pend7_Color, Pend10_Color and PendH_Color in
        // Form_Load and cmdApply_Click, and the accessible names set further down.
        const char *names[4] = {"Minore 4%", "4% - 7%", "7% - 10%", "Maggiore 10%"};
        for (int i = 0; i < 4; ++i) {
            pl->addWidget(new QLabel(QString::fromUtf8(names[i]), framePend), i, 0);
            cmdGraphColor[size_t(i)] = colorButton(framePend, QStringLiteral("cmdGraphColor(%1)").arg(i), QString());
            pl->addWidget(cmdGraphColor[size_t(i)], i, 1);
        }
        g->addWidget(framePend, 4, 0, 1, 2);
    }

    // ---- Tab "Dettagli"
    {
        auto *g = new QGridLayout(Frame1[1]);
        chkPend = check(Frame1[1], QStringLiteral("chkPend"), QStringLiteral("Pendenza"),
                        QStringLiteral("Visualizza o nasconde i riferimenti per le pendenze"));
        lblPend = sample(Frame1[1], QStringLiteral("lblPend"), QStringLiteral("Font delle pendenze"),
                         &frmGraphSettings::lblPend_DblClick);
        chkLegend = check(Frame1[1], QStringLiteral("chkLegend"), QStringLiteral("Legenda"),
                          QStringLiteral("Visualizza o nasconde la legenda"));
        lblLegend = sample(Frame1[1], QStringLiteral("lblLegend"), QStringLiteral("Font della legenda"),
                           &frmGraphSettings::lblLegend_DblClick);
        chkTitle = check(Frame1[1], QStringLiteral("chkTitle"), QStringLiteral("Nome"),
                         QStringLiteral("Visualizza o nasconde il nome"));
        lblName = sample(Frame1[1], QStringLiteral("lblName"), QStringLiteral("Font del nome"),
                         &frmGraphSettings::lblName_DblClick);
        chkAlt = check(Frame1[1], QStringLiteral("chkAlt"), QStringLiteral("Riferimento Altimetrico"),
                       QStringLiteral("Visualizza o nasconde le linee di riferimento per l'altezza"));
        cmdRifAlt = colorButton(Frame1[1], QStringLiteral("cmdRifAlt"), QStringLiteral("Colore linee riferimento"));
        cmbQInt = new QComboBox(Frame1[1]);
        cmbQInt->setObjectName(QStringLiteral("cmbQInt"));
        // Filled straight from the table, so a new interval needs only a new entry there.
        for (const auto &e : kQInt)
            cmbQInt->addItem(QString::fromUtf8(e.text));
        chkQRif = check(Frame1[1], QStringLiteral("chkQRif"), QStringLiteral("Riferimento Quota"),
                        QStringLiteral("Visualizza o nasconde le linee di riferimento per la quota"));
        cmdQRifColor = colorButton(Frame1[1], QStringLiteral("cmdQRifColor"), QStringLiteral("Colore linee riferimento"));
        optGlines[0] = radio(Frame1[1], QStringLiteral("optGlines(0)"), QStringLiteral("Linea Continua"));
        optGlines[1] = radio(Frame1[1], QStringLiteral("optGlines(1)"), QStringLiteral("Tratteggio"));
        // r is the current grid row: the first cell of a line uses it as it is and the second one
        // steps it on, so lines can be added without renumbering.
        int r = 0;
        g->addWidget(chkPend, r, 0);
        g->addWidget(lblPend, r++, 1);
        g->addWidget(chkLegend, r, 0);
        g->addWidget(lblLegend, r++, 1);
        g->addWidget(chkTitle, r, 0);
        g->addWidget(lblName, r++, 1);
        g->addWidget(chkAlt, r, 0);
        g->addWidget(cmdRifAlt, r++, 1);
        auto *qIntCaption = new QLabel(QStringLiteral("Intervallo Altimetrico:"), Frame1[1]);
        qIntCaption->setBuddy(cmbQInt);
        g->addWidget(qIntCaption, r, 0);
        g->addWidget(cmbQInt, r++, 1);
        g->addWidget(chkQRif, r, 0);
        g->addWidget(cmdQRifColor, r++, 1);
        // The two line styles are a group of their own.
        auto *styles = new QWidget(Frame1[1]);
        auto *sl = new QHBoxLayout(styles);
        optGlines[0]->setParent(styles);
        optGlines[1]->setParent(styles);
        sl->addWidget(optGlines[0]);
        sl->addWidget(optGlines[1]);
        g->addWidget(styles, r++, 0, 1, 2);
        // The empty row at the end takes up the spare height, which keeps the controls together at
        // the top.
        g->setRowStretch(r, 1);
    }

    // ---- Tab "Assi"
    {
        auto *g = new QGridLayout(Frame1[2]);
        cmbTacInt = new QComboBox(Frame1[2]);
        cmbTacInt->setObjectName(QStringLiteral("cmbTacInt"));
        cmbTacInt->setToolTip(QStringLiteral("Impostare l'intervallo base utilizzato per il tachimetro"));
        for (const auto &e : kTacInt)
            cmbTacInt->addItem(QString::fromUtf8(e.text));
        int r = 0;
        auto *tacIntCaption = new QLabel(QStringLiteral("Intervallo Tachimetro:"), Frame1[2]);
        tacIntCaption->setBuddy(cmbTacInt);
        g->addWidget(tacIntCaption, r, 0);
        g->addWidget(cmbTacInt, r++, 1, 1, 3);
        g->addWidget(new QLabel(QStringLiteral("Colori Tachimetro:"), Frame1[2]), r++, 0);
        // Caption and button take columns 0 and 1 for the first colour, 2 and 3 for the second.
        // The list above and the font samples below span three columns to reach the same width.
        for (int i = 0; i < 2; ++i) {
            g->addWidget(new QLabel(QStringLiteral("%1) - ").arg(i + 1), Frame1[2]), r, 2 * i);
            cmdTacColor[size_t(i)] = colorButton(Frame1[2], QStringLiteral("cmdTacColor(%1)").arg(i),
                                                 QStringLiteral("Click per cambiare i colori"));
            g->addWidget(cmdTacColor[size_t(i)], r, 2 * i + 1);
        }
        ++r;
        g->addWidget(new QLabel(QStringLiteral("Colore asse Y:"), Frame1[2]), r, 0);
        cmdYColor = colorButton(Frame1[2], QStringLiteral("cmdYColor"), QStringLiteral("Click per cambiare i colori"));
        g->addWidget(cmdYColor, r++, 1);
        g->addWidget(new QLabel(QStringLiteral("Etichette Asse X:"), Frame1[2]), r, 0);
        lblAx = sample(Frame1[2], QStringLiteral("lblAx"), QStringLiteral("Font etichette asse X"),
                       &frmGraphSettings::lblAx_DblClick);
        g->addWidget(lblAx, r++, 1, 1, 3);
        g->addWidget(new QLabel(QStringLiteral("Etichette Asse Y:"), Frame1[2]), r, 0);
        lblAy = sample(Frame1[2], QStringLiteral("lblAy"), QStringLiteral("Font etichette asse Y"),
                       &frmGraphSettings::lblAy_DblClick);
        g->addWidget(lblAy, r++, 1, 1, 3);
        const char *titles[2] = {"Origine Assi", "Proporzioni Assi"};
        const char *tips[2] = {"Sposta l'origine degli assi", "Cambia le proporzioni degli assi"};
        // Holds the addresses of the scroll bar members, so that one loop can make both boxes and
        // still set each member. The first row is the origin, the second the proportions, with the
        // vertical bar first in each.
        QScrollBar **bars[2][2] = {{&scrollCY, &scrollCX}, {&scrollY, &scrollX}};
        const char *barNames[2][2] = {{"scrollCY", "scrollCX"}, {"scrollY", "scrollX"}};
        // In hundredths: the origin goes from 0 to 1.20, and the proportions, which have 1 added,
        // from 1.00 to 1.99. Form_Load has 120 and 99 written out while cmdApply_Click asks the
        // bar for its maximum, so a new limit here has to be entered there as well.
        const int maxima[2] = {120, 99};
        for (int i = 0; i < 2; ++i) {
            Frame2[size_t(i)] = new QGroupBox(QString::fromUtf8(titles[i]), Frame1[2]);
            Frame2[size_t(i)]->setObjectName(QStringLiteral("Frame2(%1)").arg(i));
            Frame2[size_t(i)]->setToolTip(QString::fromUtf8(tips[i]));
            auto *fl = new QGridLayout(Frame2[size_t(i)]);
            auto *v = new QScrollBar(Qt::Vertical, Frame2[size_t(i)]);
            auto *h = new QScrollBar(Qt::Horizontal, Frame2[size_t(i)]);
            v->setObjectName(QString::fromLatin1(barNames[i][0]));
            h->setObjectName(QString::fromLatin1(barNames[i][1]));
            for (QScrollBar *b : {v, h}) {
                b->setRange(0, maxima[i]);
                b->setSingleStep(1);
                b->setPageStep(10);
            }
            v->setMinimumHeight(60);
            fl->addWidget(new QLabel(QStringLiteral("Y"), Frame2[size_t(i)]), 0, 0);
            fl->addWidget(v, 0, 1);
            fl->addWidget(new QLabel(QStringLiteral("X"), Frame2[size_t(i)]), 1, 0);
            fl->addWidget(h, 1, 1);
            *bars[i][0] = v;
            *bars[i][1] = h;
            g->addWidget(Frame2[size_t(i)], r, 2 * i, 1, 2);
        }
        g->setRowStretch(r + 1, 1);
    }

    // ---- Tab "Sfondo"
    {
        auto *g = new QGridLayout(Frame1[3]);
        g->addWidget(new QLabel(QStringLiteral("Colore Sfondo:"), Frame1[3]), 0, 0);
        cmdBkgColor = colorButton(Frame1[3], QStringLiteral("cmdBkgColor"),
                                  QStringLiteral("Click per cambiare i colori dello sfondo"));
        g->addWidget(cmdBkgColor, 0, 1);
        chkBmp = check(Frame1[3], QStringLiteral("chkBmp"), QStringLiteral("Personalizza Sfondo"));
        g->addWidget(chkBmp, 1, 0, 1, 2);
        frmWall = new QGroupBox(Frame1[3]);
        frmWall->setObjectName(QStringLiteral("frmWall"));
        auto *wl = new QGridLayout(frmWall);
        optWall[0] = radio(frmWall, QStringLiteral("optWall(0)"), QStringLiteral("Sfumatura"));
        wl->addWidget(optWall[0], 0, 0, 1, 2);
        wl->addWidget(new QLabel(QStringLiteral("Colore 1:"), frmWall), 1, 0);
        // The caption "Colore 1" goes with index 1 and "Colore 2" with index 0. Form_Load and
        // cmdApply_Click tie index 0 to GradColor1, so the first caption edits GradColor2; the
        // accessible names follow the captions.
        cmdGColor1[1] = colorButton(frmWall, QStringLiteral("cmdGColor1(1)"), QString());
        wl->addWidget(cmdGColor1[1], 1, 1);
        wl->addWidget(new QLabel(QStringLiteral("Colore 2:"), frmWall), 2, 0);
        cmdGColor1[0] = colorButton(frmWall, QStringLiteral("cmdGColor1(0)"), QString());
        wl->addWidget(cmdGColor1[0], 2, 1);
        optWall[1] = radio(frmWall, QStringLiteral("optWall(1)"), QStringLiteral("Immagine"));
        wl->addWidget(optWall[1], 3, 0, 1, 2);
        lblBmp = new QLabel(frmWall);
        lblBmp->setObjectName(QStringLiteral("lblBmp"));
        lblBmp->setFrameShape(QFrame::Box);
        // A fixed width keeps a long path from stretching the dialog; setPathLabel compares the
        // text with it to decide on a tooltip.
        lblBmp->setFixedWidth(forms::TwipsToPixelsX(2900));
        wl->addWidget(lblBmp, 4, 0);
        cmdbackPic = new QPushButton(QStringLiteral("..."), frmWall);
        cmdbackPic->setObjectName(QStringLiteral("cmdbackPic"));
        wl->addWidget(cmdbackPic, 4, 1);
        g->addWidget(frmWall, 2, 0, 1, 2);
        g->setRowStretch(3, 1);
    }

    // Swatches, scroll bars and lists show a colour, a position or a value: a
    // screen reader hears what each one sets instead.
    cmdMarkLineColor->setAccessibleName(QStringLiteral("Colore del profilo"));
    cmdFlagColor->setAccessibleName(QStringLiteral("Colore bandiera"));
    {
        // Repeats the captions of the slope page in the same order, so a band renamed there has to
        // be renamed here too.
        const char *slopes[4] = {"Minore 4%", "4% - 7%", "7% - 10%", "Maggiore 10%"};
        for (int i = 0; i < 4; ++i)
            cmdGraphColor[size_t(i)]->setAccessibleName(QStringLiteral("Colore pendenza ") + QString::fromUtf8(slopes[i]));
    }
    cmdRifAlt->setAccessibleName(QStringLiteral("Colore riferimento altimetrico"));
    cmdQRifColor->setAccessibleName(QStringLiteral("Colore riferimento quota"));
    for (int i = 0; i < 2; ++i)
        cmdTacColor[size_t(i)]->setAccessibleName(QStringLiteral("Colore tachimetro %1").arg(i + 1));
    cmdYColor->setAccessibleName(QStringLiteral("Colore asse Y"));
    cmdBkgColor->setAccessibleName(QStringLiteral("Colore sfondo"));
    cmdGColor1[1]->setAccessibleName(QStringLiteral("Sfumatura colore 1"));
    cmdGColor1[0]->setAccessibleName(QStringLiteral("Sfumatura colore 2"));
    cmdbackPic->setAccessibleName(QStringLiteral("Scegli l'immagine di sfondo"));
    scrollCY->setAccessibleName(QStringLiteral("Origine asse Y"));
    scrollCX->setAccessibleName(QStringLiteral("Origine asse X"));
    scrollY->setAccessibleName(QStringLiteral("Proporzione asse Y"));
    scrollX->setAccessibleName(QStringLiteral("Proporzione asse X"));
    cmbFillmode->setAccessibleName(QStringLiteral("Riempimento"));
    cmbQInt->setAccessibleName(QStringLiteral("Intervallo Altimetrico"));
    cmbTacInt->setAccessibleName(QStringLiteral("Intervallo Tachimetro"));

    auto *buttons = new QHBoxLayout;
    Command2 = new QPushButton(QStringLiteral("&OK"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command1 = new QPushButton(QStringLiteral("Annulla"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    cmdApply = new QPushButton(QStringLiteral("&Applica"), this);
    cmdApply->setObjectName(QStringLiteral("cmdApply"));
    buttons->addWidget(Command2);
    buttons->addWidget(Command1);
    buttons->addWidget(cmdApply);
    outer->addLayout(buttons);

    // A picture's path is shown as it is, never read as markup.
    for (QLabel *l : findChildren<QLabel *>())
        l->setTextFormat(Qt::PlainText);

    // Connected only now because adding the first tab already makes it current and sends this
    // signal, at a moment when the pages do not exist yet.
    connect(TabStrip1, &QTabBar::currentChanged, this, [this] { TabStrip1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    forms::setCancel(this, Command1);
    connect(cmdApply, &QPushButton::clicked, this, [this] { cmdApply_Click(); });
    // clicked is sent when the user presses the box, not when setChecked changes it. Form_Load can
    // therefore set all the boxes without running a handler halfway, and calls the handlers itself
    // at the end.
    connect(chkAlt, &QCheckBox::clicked, this, [this] { chkAlt_Click(); });
    connect(chkBmp, &QCheckBox::clicked, this, [this] { chkBmp_Click(); });
    connect(chkLegend, &QCheckBox::clicked, this, [this] { chkLegend_Click(); });
    connect(chkMarkLine, &QCheckBox::clicked, this, [this] { chkMarkLine_Click(); });
    connect(chkNote, &QCheckBox::clicked, this, [this] { chkNote_Click(); });
    connect(chkPend, &QCheckBox::clicked, this, [this] { chkPend_Click(); });
    connect(chkQRif, &QCheckBox::clicked, this, [this] { chkQRif_Click(); });
    connect(chkTitle, &QCheckBox::clicked, this, [this] { chkTitle_Click(); });
    // activated likewise answers the user only, so setCurrentIndex in Form_Load does not run the
    // handler.
    connect(cmbFillmode, qOverload<int>(&QComboBox::activated), this, [this] { cmbFillmode_Click(); });
    // Each lambda keeps its own copy of i, which tells the shared handler which button of the pair
    // was pressed.
    for (int i = 0; i < 2; ++i) {
        connect(optGraph[size_t(i)], &QRadioButton::clicked, this, [this, i] { optGraph_Click(i); });
        connect(optNote[size_t(i)], &QRadioButton::clicked, this, [this, i] { optNote_Click(i); });
        connect(optWall[size_t(i)], &QRadioButton::clicked, this, [this, i] { optWall_Click(i); });
        connect(cmdGColor1[size_t(i)], &QPushButton::clicked, this, [this, i] { cmdGColor1_Click(i); });
        connect(cmdTacColor[size_t(i)], &QPushButton::clicked, this, [this, i] { cmdTacColor_Click(i); });
    }
    for (int i = 0; i < 4; ++i)
        connect(cmdGraphColor[size_t(i)], &QPushButton::clicked, this, [this, i] { cmdGraphColor_Click(i); });
    connect(cmdBkgColor, &QPushButton::clicked, this, [this] { cmdBkgColor_Click(); });
    connect(cmdFlagColor, &QPushButton::clicked, this, [this] { cmdFlagColor_Click(); });
    connect(cmdMarkLineColor, &QPushButton::clicked, this, [this] { cmdMarkLineColor_Click(); });
    connect(cmdQRifColor, &QPushButton::clicked, this, [this] { cmdQRifColor_Click(); });
    connect(cmdRifAlt, &QPushButton::clicked, this, [this] { cmdRifAlt_Click(); });
    connect(cmdYColor, &QPushButton::clicked, this, [this] { cmdYColor_Click(); });
    connect(cmdbackPic, &QPushButton::clicked, this, [this] { cmdbackPic_Click(); });
}

// The filter sits on the application and sees the keys of every window, so it first checks that
// the key was meant for this dialog or something inside it. Returning true stops the key there;
// all else goes to the base class.
bool frmGraphSettings::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *w = qobject_cast<QWidget *>(watched);
        if (w && (w == this || isAncestorOf(w))) {
            const auto *ke = static_cast<QKeyEvent *>(event);
            // Without the keypad flag, Page Up and Page Down on the number pad count the same as
            // the separate keys.
            const Qt::KeyboardModifiers mods = ke->modifiers() & ~Qt::KeypadModifier;
            // Ctrl+Tab and Ctrl+Page Down go one tab forward, Ctrl+Shift+Tab and Ctrl+Page Up one
            // back. With Shift held, Qt usually reports Tab as Backtab, so both codes are
            // accepted.
            int step = 0;
            if (mods == Qt::ControlModifier && (ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_PageDown))
                step = 1;
            else if ((mods == Qt::ControlModifier && ke->key() == Qt::Key_PageUp)
                     || (mods == (Qt::ControlModifier | Qt::ShiftModifier)
                         && (ke->key() == Qt::Key_Backtab || ke->key() == Qt::Key_Tab)))
                step = -1;
            if (step != 0) {
                turnTab(step);
                return true;
            }
        }
    }
    return forms::Form::eventFilter(watched, event);
}

// Shows the page with the strip's index and hides the rest; with no current tab the index is -1
// and no page is shown.
void frmGraphSettings::TabStrip1_Click()
{
    const int shown = TabStrip1->currentIndex();
    for (int i = 0; i < 4; ++i)
        Frame1[size_t(i)]->setVisible(i == shown);
}

void frmGraphSettings::turnTab(int step)
{
    const int count = TabStrip1->count();
    // Noted before the switch, because hiding the old page can move the focus and the answer would
    // then be wrong.
    const bool onStrip = TabStrip1->hasFocus();
    // count is added so that going back from the first tab does not give a negative remainder: (0
    // - 1 + 4) % 4 is 3, the last tab. The change signal runs TabStrip1_Click before this call
    // returns, so the new page is already visible when a control is looked for.
    TabStrip1->setCurrentIndex((TabStrip1->currentIndex() + step + count) % count);
    if (onStrip)
        return;
    // As in any tabbed dialog: the focus goes to the first control of the page.
    QFrame *page = Frame1[size_t(TabStrip1->currentIndex())];
    // The focus chain is a ring through the whole window, so widgets outside the page are skipped
    // and the search ends on coming back to the page itself.
    for (QWidget *w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain()) {
        if (!page->isAncestorOf(w))
            continue;
        // Takes the first control that Tab could reach, passing over labels and switched-off
        // controls. If there is none, the focus stays where it is.
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(this)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

// The label is also where the chosen path is kept: cmdApply_Click reads BackBmp from its text, so
// the path must be set whole and not shortened. The tooltip appears only when the text does not
// fit.
void frmGraphSettings::setPathLabel(const QString &path)
{
    lblBmp->setText(path);
    const bool wider = QFontMetrics(font()).horizontalAdvance(path) > lblBmp->width();
    lblBmp->setToolTip(wider ? path : QString());
}

// Copies the profile window's settings into the controls, then runs the click handlers to bring
// the dependent controls into line. With no profile window open, only the tab is reset.
void frmGraphSettings::Form_Load()
{
    frmAltimetria *f = profile();
    TabStrip1->setCurrentIndex(0);
    // Called by hand because setting the index to 0 sends no signal when it is 0 already, and the
    // pages would then not be sorted out on a first load.
    TabStrip1_Click();
    if (!f)
        return;

    // A PercX of 1.25 becomes 25. A scroll bar keeps a value within its range, so a factor of 2.5
    // would come to rest at 99 and be applied as 1.99.
    scrollX->setValue(whole((double(f->PercX) - 1) * 100));
    // A vertical bar has its lowest value at the top, so the Y values are turned round to make up
    // mean more: a PercY of 1.25 gives 74, and cmdApply_Click turns that back with (99 - 74) / 100
    // + 1.
    scrollY->setValue(whole(99 - (double(f->PercY) - 1) * 100));
    scrollCX->setValue(whole(double(f->X0Perc) * 100));
    // Turned round in the same way from 120: a Y0Perc of 0.2 gives 100, and (120 - 100) / 100
    // gives 0.2 again.
    scrollCY->setValue(whole(120 - double(f->Y0Perc) * 100));

    setPathLabel(f->BackBmp);
    (f->PaintBackBmp == 0 ? optWall[0] : optWall[1])->setChecked(true);

    chkBmp->setChecked(f->DrawWall != 0);
    chkMarkLine->setChecked(f->DrawMarkLine != 0);
    (f->MarkLineWidth == 1 ? optMarkLineWidth[0] : optMarkLineWidth[1])->setChecked(true);
    // The names cross here: chkQRif goes with GuideLines, and chkAlt two lines down with DrawQRif.
    // cmdApply_Click uses the same pairs, so change either side only together with the other.
    chkQRif->setChecked(f->GuideLines != 0);
    (f->GuideLinesStyle == 0 ? optGlines[0] : optGlines[1])->setChecked(true);
    chkAlt->setChecked(f->DrawQRif != 0);
    chkLegend->setChecked(f->DrawLegend != 0);
    chkTitle->setChecked(f->DrawTitle != 0);
    chkPend->setChecked(f->DrawPend != 0);
    chkNote->setChecked(f->DrawNote != 0);
    (f->DrawFlag != 0 ? optNote[0] : optNote[1])->setChecked(true);

    SetButtonColor(cmdYColor, f->YColor);
    SetButtonColor(cmdMarkLineColor, f->MarkLineColor);
    SetButtonColor(cmdQRifColor, f->QRifColor);
    SetButtonColor(cmdRifAlt, f->AltRifColor);
    SetButtonColor(cmdFlagColor, f->Flag_Color);
    // The background has no member of its own; the picture box holds it, and cmdApply_Click writes
    // it back there.
    SetButtonColor(cmdBkgColor, f->Picture1->BackColor());

    // A pattern outside the list shows nothing selected and is kept on apply.
    cmbFillmode->setCurrentIndex(f->Graph_FillStyle >= 0 && f->Graph_FillStyle <= 7 ? f->Graph_FillStyle : -1);
    // Run by hand, since the box reports only choices made by the user.
    cmbFillmode_Click();

    // Cleared first, so an interval missing from the table leaves the list without a choice.
    // cmdApply_Click then keeps the old interval and does not replace it with another.
    cmbTacInt->setCurrentIndex(-1);
    for (int i = 0; i < int(std::size(kTacInt)); ++i)
        if (kTacInt[i].value == f->TacInt)
            cmbTacInt->setCurrentIndex(i);
    cmbQInt->setCurrentIndex(-1);
    for (int i = 0; i < int(std::size(kQInt)); ++i)
        if (kQInt[i].value == f->Q_Int)
            cmbQInt->setCurrentIndex(i);

    (f->Graph_Type != 0 ? optGraph[0] : optGraph[1])->setChecked(true);

    // Each call both shows the font and stores the group for applying, so a font that is not
    // touched goes back unchanged.
    SetSampleFont(lblLegend, f->L_);
    SetSampleFont(lblName, f->T_);
    SetSampleFont(lblPend, f->P_);
    SetSampleFont(lblNote, f->N_);
    SetSampleFont(lblAx, f->AX_);
    SetSampleFont(lblAy, f->AY_);

    SetButtonColor(cmdTacColor[0], f->TacColor1);
    SetButtonColor(cmdTacColor[1], f->TacColor2);
    SetButtonColor(cmdGColor1[0], f->GradColor1);
    SetButtonColor(cmdGColor1[1], f->GradColor2);
    SetButtonColor(cmdGraphColor[0], f->Pend4_Color);
    SetButtonColor(cmdGraphColor[1], f->Pend7_Color);
    SetButtonColor(cmdGraphColor[2], f->Pend10_Color);
    SetButtonColor(cmdGraphColor[3], f->PendH_Color);

    // These come after all the values are in place, so that each handler sees the loaded state and
    // not a mixture with what the dialog held before.
    chkBmp_Click();
    chkMarkLine_Click();
    chkNote_Click();
    chkPend_Click();
    chkLegend_Click();
    chkTitle_Click();
    chkAlt_Click();
    chkQRif_Click();
    // The option handlers take the index of the chosen button, here worked out from the first of
    // each pair.
    optGraph_Click(optGraph[0]->isChecked() ? 0 : 1);
    optNote_Click(optNote[0]->isChecked() ? 0 : 1);
    optWall_Click(optWall[0]->isChecked() ? 0 : 1);
}

// The reverse of Form_Load: it writes every control back into the profile window, changed or not.
// With no profile window open it does nothing.
void frmGraphSettings::cmdApply_Click()
{
    frmAltimetria *f = profile();
    if (!f)
        return;
    f->DrawWall = checkState(chkBmp);
    f->PaintBackBmp = optionState(optWall[1]);
    f->BackBmp = lblBmp->text();
    f->PercX = float(double(scrollX->value()) / 100 + 1);
    // Undoes the turn made in Form_Load, using the bar's own maximum.
    f->PercY = float(double(scrollY->maximum() - scrollY->value()) / 100 + 1);
    f->X0Perc = float(double(scrollCX->value()) / 100);
    f->Y0Perc = float(double(scrollCY->maximum() - scrollCY->value()) / 100);
    f->DrawMarkLine = checkState(chkMarkLine);
    // Only 1 and 2 can come out of this: any width other than 1 loads as the thick line and is
    // stored as 2.
    f->MarkLineWidth = optMarkLineWidth[0]->isChecked() ? 1 : 2;
    f->GuideLines = checkState(chkQRif);
    // Broken lines are stored as 2, not 1. Form_Load takes any style other than 0 as broken.
    f->GuideLinesStyle = optGlines[0]->isChecked() ? 0 : 2;
    f->DrawQRif = checkState(chkAlt);
    f->DrawLegend = checkState(chkLegend);
    f->DrawNote = checkState(chkNote);
    f->DrawTitle = checkState(chkTitle);
    f->DrawPend = checkState(chkPend);
    f->DrawFlag = optionState(optNote[0]);
    f->YColor = ButtonColor(cmdYColor);
    f->MarkLineColor = ButtonColor(cmdMarkLineColor);
    f->QRifColor = ButtonColor(cmdQRifColor);
    f->AltRifColor = ButtonColor(cmdRifAlt);
    f->Picture1->BackColor(ButtonColor(cmdBkgColor));
    f->Flag_Color = ButtonColor(cmdFlagColor);
    // An index of -1 means that the stored pattern was not in the list and no other was chosen, so
    // the member is left alone. The two interval lists below follow the same rule, which also
    // keeps -1 from being used as a table index.
    if (cmbFillmode->currentIndex() >= 0)
        f->Graph_FillStyle = int16_t(cmbFillmode->currentIndex());
    if (cmbTacInt->currentIndex() >= 0)
        f->TacInt = kTacInt[cmbTacInt->currentIndex()].value;
    if (cmbQInt->currentIndex() >= 0)
        f->Q_Int = kQInt[cmbQInt->currentIndex()].value;
    f->Graph_Type = optionState(optGraph[0]);
    // The groups come from samples_ and not from the labels' fonts, so the face name and size are
    // the ones that were chosen and not those used for showing them.
    f->L_ = samples_.value(lblLegend);
    f->P_ = samples_.value(lblPend);
    f->N_ = samples_.value(lblNote);
    f->AX_ = samples_.value(lblAx);
    f->AY_ = samples_.value(lblAy);
    f->T_ = samples_.value(lblName);
    f->TacColor1 = ButtonColor(cmdTacColor[0]);
    f->TacColor2 = ButtonColor(cmdTacColor[1]);
    f->GradColor1 = ButtonColor(cmdGColor1[0]);
    f->GradColor2 = ButtonColor(cmdGColor1[1]);
    f->Pend4_Color = ButtonColor(cmdGraphColor[0]);
    f->Pend7_Color = ButtonColor(cmdGraphColor[1]);
    f->Pend10_Color = ButtonColor(cmdGraphColor[2]);
    f->PendH_Color = ButtonColor(cmdGraphColor[3]);
    // Comes last, so that the profile window works with the complete new settings and not with
    // half of them.
    f->Picture1_Resize();
}

// Applies and then hides the frame around the dialog. The dialog itself lives on with its controls
// as they are.
void frmGraphSettings::Command2_Click()
{
    cmdApply_Click();
    forms::frameOf(this)->hide();
}

// Hides without copying anything to the profile window. Settings already applied with "Applica"
// stay in force.
void frmGraphSettings::Command1_Click()
{
    forms::frameOf(this)->hide();
}

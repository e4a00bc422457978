/*
 * Edits an athlete's record in ten bound boxes and, beside them, works out the gear ratio, the
 * metres covered per pedal turn and the speed for a chosen chainring, sprocket and cadence. The
 * constructor builds both halves, then LoadPrepare sets the fonts, the label places and the wheel
 * centres that drawing relies on. Slider1 and Slider2 go through Ricalcola, which redraws the
 * wheels and rewrites the three result rows; Slider3 rewrites the cadence and the speed. The wheel
 * circumference comes from the record's own box at each calculation, so a change of record runs
 * Slider1's handler again.
 */
#include "main/cards/frmDatiPers.h"
#include "platform/forms/Accessible.h"

#include "main/cards/CardPrint.h"
#include "main/cards/Readouts.h"

#include "main/cards/Aritmetica.h"
#include "main/cards/TablePrint.h"
#include "main/shell/bikeroutine.h"
#include "platform/forms/Controls.h"
#include "platform/gdi/PictureBox.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace bikeroutine;

namespace {

// The same dark blue in two types: this one for the PictureBox's drawing calls, the QColor for
// QPainter and the label palettes.
constexpr gdi::Color kBluScuro = gdi::RGB(0, 0, 128);
const QColor kInchiostro(0, 0, 128);

RecordCard::Setup athleteSetup()
{
    RecordCard::Setup s;
    s.name = QStringLiteral("frmDatiPers");
    s.caption = QStringLiteral("  Dati Personali");
    s.navigator = QStringLiteral("DataDPers");
    s.footer = QStringLiteral("Scheda Atleta Numero:");
    s.addCaption = QStringLiteral("&Nuovo  Atleta");
    s.deleteCaption = QStringLiteral("C&ancella Atleta");
    s.incompleteMessage = QStringLiteral("La scheda non è stata completata\nin tutte le sue voci !");
    s.duplicateWarning = QStringLiteral("Il codice immesso è già presente.\nScegliere un altro codice !");
    s.keyTable = QStringLiteral("Dati Personali");
    s.keyColumn = QStringLiteral("IDPersonale");
    s.shared = &rsAtleti;
    s.lockKeyField = true;
    return s;
}

// The ten fields: caption, column, the box's own limit (0: none) and tool tip.
struct Campo { const char *caption; const char *column; int boxLimit; const char *tip; };
// A row's position is the box's index everywhere else: isDecimal, isInteger, the key and focus
// handlers, the value checks, the delete prompt and Circonferenza (index 8) all count on this
// order. Moving or inserting a row means changing them and the loops that run to 10.
const Campo kCampi[10] = {
    {"Codice Personale:", "IDPersonale", 50, "Codice dell'atleta - (richiesto)."},
    {"Cognome:", "Cognome", 15, nullptr},
    {"Nome:", "Nome", 10, nullptr},
    {"Data di nascita:", "Datanascita", 0, nullptr},
    {"Peso:", "Peso", 0, "Peso corporeo in kg."},
    {"Frequenza di pedalata:", "Fqped", 0, "Pedalate al minuto."},
    {"Frequenza cardiaca max:", "Fcmax", 0, "Battiti al minuto."},
    {"Peso bici:", "Pesobici", 0, "Peso della bici con gli accessori in kg."},
    {"Circonferenza ruota (m.):", "Circonfruota", 0, "Circonferenza della ruota in metri."},
    {"km. parziali percorsi:", "Kmparziali", 0, nullptr},
};

// Decimal boxes are the two weights, the circumference and the kilometres; isInteger covers
// cadence and maximum heart rate. Index 3, the date, belongs to neither.
bool isDecimal(int i) { return i == 4 || i == 7 || i == 8 || i == 9; }
bool isInteger(int i) { return i == 5 || i == 6; }

// The calculator's instrument face: a light-blue panel with curved corners,
// the legends beside the places of the readouts, the cadence symbol and the
// title and bottom bands. Drawn once; the readouts and the drawing go over it.
QImage facciaStrumento(const QColor &around)
{
    QImage img(240, 240, QImage::Format_RGB32);
    // RGB32 holds no transparency, so the corners outside the rounded panel are given the
    // surrounding colour to blend in.
    img.fill(around);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QPainterPath panel;
    panel.addRoundedRect(QRectF(1.5, 1.5, 237, 237), 22, 22);
    p.fillPath(panel, QColor(176, 214, 244));
    // The bands below are plain rectangles; the clip stops their square ends from painting over
    // the rounded corners.
    p.setClipPath(panel);
    p.fillRect(QRect(0, 0, 240, 14), kInchiostro);
    p.fillRect(QRect(0, 222, 240, 18), kInchiostro);
    // Recessed windows of the three readouts.
    p.setPen(QPen(QColor(96, 140, 190), 1));
    p.setBrush(QColor(158, 198, 232));
    // These tops are repeated in the legend rows below, and placeReadouts sets its labels 2 pixels
    // lower, at 72, 104 and 136. The three sets have to move together.
    for (int top : {70, 102, 134})
        p.drawRoundedRect(QRectF(116.5, top + 0.5, 88, 28), 4, 4);
    // The outline is drawn unclipped, because the clip follows the middle of the stroke and would
    // cut off its outer half.
    p.setClipping(false);
    p.setPen(QPen(kInchiostro, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(panel);

    QFont small(QStringLiteral("Liberation Sans"));
    small.setPixelSize(9);
    small.setBold(true);
    p.setFont(small);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 240, 14), Qt::AlignCenter, QStringLiteral("VELOXIA  GEAR  COMPUTER"));
    p.drawText(QRect(0, 222, 240, 16), Qt::AlignCenter, QStringLiteral("Ratio - Development - Speed"));

    p.setPen(kInchiostro);
    p.drawText(QRect(10, 16, 60, 14), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("REAR"));
    p.drawText(QRect(170, 16, 60, 14), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("FRONT"));
    small.setPixelSize(10);
    p.setFont(small);
    const struct { int top; const char *text; } rows[] = {{70, "F/R RATIO"}, {102, "METERS"}, {134, "SPD km/h"}};
    for (const auto &r : rows)
        p.drawText(QRect(12, r.top, 100, 28), Qt::AlignLeft | Qt::AlignVCenter, QLatin1String(r.text));

    // Two circular arrows beside the cadence, and its legend.
    p.setPen(QPen(kInchiostro, 2));
    const QRectF ring(70, 172, 24, 24);
    // Qt counts arc angles in sixteenths of a degree. The arcs run from 20 to 160 and from 200 to
    // 340 degrees, leaving a gap of 40 degrees at each side of the ring for the arrowheads.
    p.drawArc(ring, 20 * 16, 140 * 16);
    p.drawArc(ring, 200 * 16, 140 * 16);
    p.setBrush(kInchiostro);
    p.drawPolygon(QPolygonF({QPointF(66, 180), QPointF(74, 180), QPointF(70, 186)}));
    p.drawPolygon(QPolygonF({QPointF(90, 188), QPointF(98, 188), QPointF(94, 182)}));
    p.setPen(kInchiostro);
    p.drawText(QRect(12, 172, 52, 24), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("rpm"));
    return img;
}

// A label sized to its text keeps the edge (or the centre) its alignment names.
void fitText(QLabel *l, const QString &text)
{
    // The old rectangle is saved first because adjustSize holds the left edge and changes the
    // width. A centred label at x = 111 that shrinks from 30 to 20 pixels is moved to 111 + (30 -
    // 20) / 2 = 116.
    const QRect before = l->geometry();
    l->setText(text);
    l->adjustSize();
    QRect now = l->geometry();
    if (l->alignment() & Qt::AlignRight)
        now.moveRight(before.right());
    else if (l->alignment() & Qt::AlignHCenter)
        now.moveLeft(before.left() + (before.width() - now.width()) / 2);
    else
        now.moveLeft(before.left());
    now.moveTop(before.top());
    l->setGeometry(now);
}

// A row readout keeps its design width, centred on its place; a text wider
// than that (the display face is broader than the one the rows were drawn
// for) widens it about the same centre instead of being cut.
void showRow(QLabel *l, const QString &text, int designWidth = 81)
{
    // The centre is taken from the label's present place, yet repeated calls do not make it drift.
    // At x = 120 and width 81 the centre is 120 + 40 = 160; a text 101 wide moves the label to 160
    // - 50 = 110, whose centre is again 160, and the next short text brings it back to 120.
    const int centre = l->x() + l->width() / 2;
    l->setText(text);
    const int width = std::max(designWidth, l->sizeHint().width());
    l->setGeometry(centre - width / 2, l->y(), width, l->sizeHint().height());
}

QLabel *readout(QWidget *parent, const QString &name, const QString &design, const QString &tip)
{
    auto *l = new QLabel(design, parent);
    l->setObjectName(name);
    l->setToolTip(tip);
    forms::NameReadout(l, tip);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, kInchiostro);
    l->setPalette(pal);
    l->setAutoFillBackground(false);
    // The readouts lie over the drawn face, so their background must let it show through.
    l->setAttribute(Qt::WA_TranslucentBackground);
    return l;
}

forms::Slider *slider(QWidget *parent, const QString &name, Qt::Orientation o, int min, int max, int value,
                      const QString &tip)
{
    auto *s = new forms::Slider(o, parent);
    s->setObjectName(name);
    // The range is set before the value, since a Qt slider clamps a value to the range then in
    // force.
    s->setMin(min);
    s->setMax(max);
    s->setValue(value);
    s->setSmallChange(1);
    s->setLargeChange(5);
    s->setToolTip(tip);
    s->setAccessibleName(tip);
    return s;
}

} // namespace

frmDatiPers::frmDatiPers(QWidget *parent) : RecordCard(athleteSetup(), parent)
{
    // The navigator has to exist before the loop, which binds each box to its column.
    auto *nav = makeNavigator(this);

    auto *frame = new QGroupBox(QStringLiteral("Dati Atleta e Bici"), this);
    frame->setObjectName(QStringLiteral("FrameDati"));
    auto *grid = new QGridLayout(frame);
    for (int i = 0; i < 10; ++i) {
        const Campo &c = kCampi[i];
        const QString caption = QString::fromUtf8(c.caption);
        auto *box = txtFields.add(i, new QLineEdit(frame));
        auto *label = new QLabel(caption, frame);
        label->setBuddy(box);
        grid->addWidget(label, i, 0);
        grid->addWidget(box, i, 1);
        // A limit of 0 leaves Qt's own default length in place; for those boxes the key and focus
        // handlers do the checking.
        if (c.boxLimit > 0)
            box->setMaxLength(c.boxLimit);
        if (c.tip)
            box->setToolTip(QString::fromUtf8(c.tip));
        // The last character, the colon, is dropped: "Peso:" is announced as "Peso".
        box->setAccessibleName(caption.chopped(1));
        nav->bind(box, QLatin1String(c.column));
        forms::ControlEvents *ev = forms::ControlEvents::of(box);
        connect(ev, &forms::ControlEvents::KeyDown, this,
                [this, i](int16_t *KeyCode, int16_t) { txtFields_KeyDown(i, *KeyCode); });
        // The key code arrives by pointer and is handed on by reference, so txtFields_KeyPress can
        // change it. The index i is captured by value, as the loop variable is gone when the event
        // comes.
        connect(ev, &forms::ControlEvents::KeyPress, this,
                [this, i](int16_t *KeyAscii) { txtFields_KeyPress(i, *KeyAscii); });
        connect(ev, &forms::ControlEvents::LostFocus, this, [this, i] { txtFields_LostFocus(i); });
    }
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(10, 1);

    auto *buttons = new QGridLayout;
    const QList<QPushButton *> list{cmdAdd, cmdUpdate, cmdModify, cmdDelete, cmdRefresh, cmdClose};
    // Six buttons fill two rows of three: index 3, cmdDelete, gives row 1, column 0.
    for (int i = 0; i < list.size(); ++i)
        buttons->addWidget(list[i], i / 3, i % 3);

    auto *footer = new QHBoxLayout;
    footer->addWidget(lblFooter);
    footer->addWidget(nav, 1);
    footer->addWidget(lblDi);
    footer->addWidget(lblNumero);

    auto *left = new QVBoxLayout;
    left->addWidget(frame, 1);
    left->addLayout(buttons);
    left->addLayout(footer);

    auto *main = new QHBoxLayout(this);
    main->addLayout(left, 1);
    main->addWidget(buildCalculator(), 0, Qt::AlignTop);

    // Keyboard order: the fields, the record buttons, then the calculator.
    QList<QWidget *> order;
    for (int i = 0; i < 10; ++i)
        order << txtFields(i);
    // The three sliders are created in buildCalculator, so this list can be made only after that
    // call.
    order << cmdAdd << cmdUpdate << cmdModify << cmdDelete << cmdRefresh << cmdClose << Slider1 << Slider2 << Slider3;
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

QGroupBox *frmDatiPers::buildCalculator()
{
    auto *frame = new QGroupBox(QStringLiteral("Calcolo Rapporti"), this);
    frame->setObjectName(QStringLiteral("FrameRapporti"));

    Picture1 = new gdi::PictureBox(frame);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setAccessibleName(QStringLiteral("Corona e pignone"));
    Picture1->setFixedSize(240, 240);
    Picture1->SetSize(240, 240);
    Picture1->ScaleMode(gdi::vbPixels);
    Picture1->AutoRedraw(true);
    // A solid fill in the same colour as the pen makes each Circle of Ricalcola a full disc.
    Picture1->FillStyle(gdi::vbFSSolid);
    Picture1->FillColor(kBluScuro);
    Picture1->ForeColor(kBluScuro);
    // The face takes the window colour once, at construction; a later change of palette does not
    // reach its corners.
    Picture1->Picture(facciaStrumento(palette().color(QPalette::Window)));

    // The labels are children of Picture1, so the positions in placeReadouts count from the face's
    // top left corner. Until the first calculation they show the design texts given here.
    Label4 = readout(Picture1, QStringLiteral("Label4"), QStringLiteral("16"), QStringLiteral("Rapporto posteriore inserito"));
    Label3 = readout(Picture1, QStringLiteral("Label3"), QStringLiteral("30"), QStringLiteral("Rapporto anteriore inserito"));
    Label8 = readout(Picture1, QStringLiteral("Label8"), QStringLiteral("-----"), QStringLiteral("Rapporto di trasmissione"));
    Label6 = readout(Picture1, QStringLiteral("Label6"), QStringLiteral("-----"), QStringLiteral("Sviluppo metrico"));
    Label7 = readout(Picture1, QStringLiteral("Label7"), QStringLiteral("-----"), QString::fromUtf8("Velocità"));
    Label5 = readout(Picture1, QStringLiteral("Label5"), QStringLiteral("70"), QStringLiteral("Frequenza di pedalata"));
    // The alignment also steers fitText: the tooth counts keep their right edge, the cadence its
    // centre.
    for (QLabel *l : {Label3, Label4})
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (QLabel *l : {Label5, Label6, Label7, Label8})
        l->setAlignment(Qt::AlignCenter);

    Slider1 = slider(frame, QStringLiteral("Slider1"), Qt::Horizontal, 24, 55, 39,
                     QStringLiteral("Seleziona il rapporto anteriore"));
    // The start value 16 must agree with the design text of Label4. The first drawing comes from
    // Slider1's handler, which does not write the sprocket's label.
    Slider2 = slider(frame, QStringLiteral("Slider2"), Qt::Horizontal, 11, 32, 16,
                     QStringLiteral("Seleziona il rapporto posteriore"));
    // The cadence runs upside down: 10 + 140 - 80 = 70, the design text of Label5. The two must
    // agree, because that label is rewritten only when this slider moves.
    Slider3 = slider(frame, QStringLiteral("Slider3"), Qt::Vertical, 10, 140, 80,
                     QStringLiteral("Imposta la frequenza di pedalata"));
    connect(Slider1, &forms::Slider::Scroll, this, [this] { Slider1_Scroll(); });
    connect(Slider2, &forms::Slider::Scroll, this, [this] { Slider2_Scroll(); });
    connect(Slider3, &forms::Slider::Scroll, this, [this] { Slider3_Scroll(); });

    auto sliderFrame = [frame](const QString &caption, forms::Slider *s) {
        auto *box = cards::innerPanel(frame, caption);
        auto *l = new QVBoxLayout(box);
        l->addWidget(s);
        return box;
    };
    auto *grid = new QGridLayout(frame);
    grid->addWidget(Picture1, 0, 0);
    grid->addWidget(sliderFrame(QStringLiteral("rpm"), Slider3), 0, 1);
    grid->addWidget(sliderFrame(QStringLiteral("Rapporto Anteriore"), Slider1), 1, 0, 1, 2);
    grid->addWidget(sliderFrame(QStringLiteral("Rapporto Posteriore"), Slider2), 2, 0, 1, 2);
    grid->setRowStretch(3, 1);
    return frame;
}

// ---- Load and per-record refresh -----------------------------------------------------------

void frmDatiPers::LoadPrepare()
{
    for (QLabel *l : {Label3, Label4, Label5, Label6, Label7, Label8}) {
        QFont f = l->font();
        f.setFamily(QStringLiteral("LiquidCrystal"));
        l->setFont(f);
    }
    // Design sizes in points, kept when the face changes.
    const struct { QLabel *label; double points; } sizes[] = {
        {Label4, 21.75}, {Label3, 21.75}, {Label8, 18}, {Label6, 18}, {Label7, 18}, {Label5, 20.25}};
    for (const auto &s : sizes) {
        QFont f = s.label->font();
        f.setPointSizeF(s.points);
        s.label->setFont(f);
    }
    // The places depend on the text sizes, so this waits until the family and point sizes are set.
    placeReadouts();
    // Centres in pixels on the face. With radii of a third of the teeth, the largest wheels reach
    // 55 / 3 = 18.3 and 32 / 3 = 10.7 pixels, well under the 50 between the centres, so the discs
    // never touch.
    AntY = 50;
    PostY = 50;
    AntX = 140;
    PostX = 90;
}

// Gives the six labels their first geometry, after which fitText and showRow work from wherever a
// label stands. The right edge chosen for Label4 at the end is therefore the one that later
// sprocket counts keep.
void frmDatiPers::placeReadouts()
{
    // The teeth and cadence labels fit their text; the three rows keep their width.
    const struct { QLabel *label; int left, top, width; } places[] = {
        {Label4, 40, 32, 0}, {Label3, 170, 32, 0}, {Label8, 120, 72, 81},
        {Label6, 120, 104, 81}, {Label7, 120, 136, 81}, {Label5, 111, 168, 0}};
    for (const auto &p : places) {
        p.label->adjustSize();
        // A width of 0 in the table means that the label keeps the size of its text.
        const int width = p.width > 0 ? p.width : p.label->width();
        p.label->setGeometry(p.left, p.top, width, p.label->sizeHint().height());
    }
    // The sprocket's teeth are right-aligned: in the broad display face their
    // right edge would run into the largest sprocket (radius 32 / 3 about
    // PostX = 90), so the edge stays just short of it.
    if (Label4->geometry().right() > 76)
        Label4->move(76 - Label4->width(), Label4->y());
}

void frmDatiPers::LoadFinish()
{
    // With at least one record shown this makes the first drawing; on an empty table the face
    // keeps its design texts.
    Slider1_Scroll();
}

// The circumference belongs to the athlete's record, so a new record changes the metres and the
// speed even though no slider moved.
void frmDatiPers::RepositionExtras()
{
    try {
        Slider1_Scroll();
    } catch (...) {
    }
}

// ---- Fields -------------------------------------------------------------------------------------

void frmDatiPers::txtFields_KeyDown(int Index, std::int16_t &KeyCode)
{
    Q_UNUSED(Index);
    // KeyDown comes before KeyPress, which gets a character and cannot tell which key made it; the
    // key code is left here for it.
    LastKeyCode = KeyCode;
}

void frmDatiPers::txtFields_KeyPress(int Index, std::int16_t &KeyAscii)
{
    const QString text = txtFields(Index)->text();
    switch (Index) {
    case 0:
    case 1: KeyPressMaxLen(KeyAscii, text, 16); break;
    case 2: KeyPressMaxLen(KeyAscii, text, 10); break;
    case 3: KeyPressDate(KeyAscii, text); break;
    case 5:
    case 6: KeyPressInteger(KeyAscii, text, 3); break;
    // The boxes that get here are 4, 7, 8 and 9, the decimal ones.
    default:
        if (isDecimal(Index)) {
            // The keypad's decimal key types the user's own separator.
            if (LastKeyCode == 110)
                KeyAscii = 110;
            KeyPressDecimal(KeyAscii);
        }
        break;
    }
}

void frmDatiPers::txtFields_LostFocus(int Index)
{
    QLineEdit *box = txtFields(Index);
    // Boxes 1 and 2, surname and name, hold free text and have no check on leaving.
    if (Index == 0)
        KeyField_LostFocus();
    else if (Index == 3)
        ValidateDate(box);
    else if (isInteger(Index))
        ValidateInteger(box, 3);
    else if (isDecimal(Index))
        ValidateSingle(box);
}

bool frmDatiPers::ValuesAccepted(bool refuse)
{
    // The code, surname and name are not among the value checks; the list starts at the date and
    // goes on with the six numbers.
    QList<CheckedBox> boxes{{txtFields(3), Check::Date}};
    for (int i = 4; i < 10; ++i)
        boxes.append({txtFields(i), isInteger(i) ? Check::Integer : Check::Single, 3});
    return ChecksPass(boxes, refuse);
}

QList<QWidget *> frmDatiPers::RequiredControls() const
{
    // All ten boxes are required, unlike on the route card, whose message asks for code and
    // length.
    QList<QWidget *> list;
    for (int i = 0; i < 10; ++i)
        list << txtFields(i);
    return list;
}

QString frmDatiPers::DeletePrompt() const
{
    return QStringLiteral("Verranno eliminati tutti i dati relativi all'atleta: ") + txtFields(1)->text()
           + QLatin1Char(' ') + txtFields(2)->text();
}

// ---- Printing and unload ------------------------------------------------------------------

void frmDatiPers::MyPrint()
{
    TablePrint::MyPrintAtleti(Caption());
}

void frmDatiPers::MyPrint1()
{
    cards::PrintAthleteCard(this);
}

void frmDatiPers::UnloadWindows()
{
    TablePrint::UnloadPrintDialog();
}

// ---- Gear calculator --------------------------------------------------------------------------

float frmDatiPers::Circonferenza() const
{
    // A text that is not a number raises an error here; each of the three slider handlers catches
    // it.
    return vb::CSng(QVariant(txtFields(8)->text()));
}

// The flag tells which wheel's slider moved, and only that wheel's tooth label is rewritten.
// Labels and drawing are finished before the circumference is read, so an error in that box leaves
// the new wheels on the face beside the old result rows.
void frmDatiPers::Ricalcola(bool front)
{
    // The slider's value is mirrored into turns per minute: 10 + 140 - 80 gives 70.
    const std::int16_t N = cards::arit::Sub16(std::int16_t(Slider3->Min() + Slider3->Max()), std::int16_t(Slider3->Value()));
    const int F = Slider1->Value();
    const int R = Slider2->Value();
    if (front) {
        fitText(Label3, QString::number(F));
    } else {
        fitText(Label4, QString::number(R));
    }
    Picture1->Cls();
    // The wheel moved is drawn first.
    if (front) {
        Picture1->Circle(AntX, AntY, F / 3.0);
        Picture1->Circle(PostX, PostY, R / 3.0);
    } else {
        Picture1->Circle(PostX, PostY, R / 3.0);
        Picture1->Circle(AntX, AntY, F / 3.0);
    }
    // The two lines join the tops and the bottoms of the discs, as the chain's upper and lower
    // runs.
    Picture1->Line(AntX, AntY - F / 3.0, PostX, PostY - R / 3.0);
    Picture1->Line(AntX, AntY + F / 3.0, PostX, PostY + R / 3.0);

    // The cast avoids integer division, which would turn 39 / 16 into 2. With 39 and 13 teeth, a
    // circumference of 2.1 m and a cadence of 70, the ratio is 3, each pedal turn covers 6.3 m and
    // the speed is 26.46 km/h.
    const float r = cards::arit::Sng(double(F) / R);
    const float C = Circonferenza();
    showRow(Label6, vb::Format(cards::arit::MulS(C, r), QStringLiteral("0.##0")));
    // Metres per turn times turns per minute gives metres per minute; the factor 0.06 is 60 / 1000
    // and makes that km/h.
    showRow(Label7, vb::Format(C * (r * 0.06) * N, QStringLiteral("0.#0")));
    showRow(Label8, vb::Format(r, QStringLiteral("0.##0")));
}

// This handler also runs on loading and on each change of record, so its errors stay silent; a
// blank circumference would otherwise bring up a message at every such record. The other two
// handlers answer to a moved slider and report theirs.
void frmDatiPers::Slider1_Scroll()
{
    try {
        if (ShownCount() > 0 && !cmdUpdate->isEnabled())
            Ricalcola(true);
    } catch (...) {
        // No circumference: the readouts keep their texts.
    }
}

void frmDatiPers::Slider2_Scroll()
{
    try {
        if (ShownCount() > 0 && cmdAdd->isEnabled())
            Ricalcola(false);
    } catch (...) {
        ShowError();
    }
}

void frmDatiPers::Slider3_Scroll()
{
    try {
        if (ShownCount() <= 0 || !cmdAdd->isEnabled())
            return;
        const std::int16_t N = cards::arit::Sub16(std::int16_t(Slider3->Min() + Slider3->Max()), std::int16_t(Slider3->Value()));
        // The cadence is written before the circumference is read, so it follows the thumb even
        // when the speed cannot be worked out.
        fitText(Label5, QString::number(N));
        // Both counts are taken as doubles so that F / R keeps its fraction.
        const double F = Slider1->Value();
        const double R = Slider2->Value();
        // Cadence has no part in the ratio, the metres per turn or the drawing, so the speed is
        // the one result to refresh. The ratio stays a double here, while Ricalcola first rounds
        // it to single precision; at a rounding boundary the last digit may differ between the
        // two.
        showRow(Label7, vb::Format(Circonferenza() * (F / R * 0.06) * N, QStringLiteral("0.#0")));
    } catch (...) {
        ShowError();
    }
}

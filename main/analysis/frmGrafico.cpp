/*
 * Charts the efforts held in GraphData, one measure at a time, in a child window with zoom,
 * panning, a readout, printing and saving. Form_Load restores the stored geometry and axis font
 * while the Tag "LOADING" holds drawing back, then clears the Tag and calls Form_Resize. From
 * there each size leads to the next: Form_Resize sizes the viewport Picture2, Picture2_Resize
 * sizes Picture1 inside it, and Picture1_Resize draws. A new measure or font calls Picture1_Resize
 * directly. Each drawing leaves its plot geometry in G, by which the mouse and key handlers turn a
 * position into an effort and back. Form_Unload stores the settings for the next load.
 */
#include "main/analysis/frmGrafico.h"

#include "main/profile/ChartView.h"
#include "main/profile/FontSample.h"
#include "main/profile/frmAltimetria.h"
#include "main/shell/MDIfrmBike.h"
#include "main/analysis/FormSteps.h"
#include "main/shell/bikeroutine.h"
#include "platform/forms/CommonDialog.h"
#include "platform/forms/Dialogs.h"
#include "platform/gdi/Printer.h"
#include "platform/vb/vb.h"

#include <QAction>
#include <QEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <algorithm>
#include <cmath>
#include <functional>

using namespace bikeroutine;
using namespace analysisforms;

namespace {

const QString kSection = QStringLiteral("Grafico");

QString ini(const QString &key, const QString &def) { return GetIniString(IniFile, kSection, key, def); }
void put(const QString &key, const QString &value) { WriteIniString(IniFile, kSection, key, value); }

forms::CommonDialog &cmDlg1() { return chartview::cmDlg1(); }

// On is written as -1, but readSettings takes any value other than 0 as on.
QString flagText(bool on) { return on ? QStringLiteral("-1") : QStringLiteral("0"); }

} // namespace

frmGrafico::frmGrafico(QWidget *parent) : forms::Form(parent)
{
    setObjectName(QStringLiteral("frmGrafico"));
    forms::setMDIChild(this, true);
    // Closing must not destroy the object: with this attribute off, Qt keeps the form and its
    // fields after a close, and deleting it is left to its parent or owner.
    setAttribute(Qt::WA_DeleteOnClose, false);
    buildControls();
}

frmGrafico::~frmGrafico() = default;

// Runs once, from the constructor. The signals of the pictures and scroll bars are connected near
// the end, after ranges and first values are set, so that setting them up runs no handler on a
// half-built form.
void frmGrafico::buildControls()
{
    menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    mnuOption = menuBar->addMenu(QStringLiteral("&Opzioni"));
    mnuOption->setObjectName(QStringLiteral("mnuOption"));
    mnuImposta = mnuOption->addAction(QStringLiteral("Imposta &Stampante"));
    mnuImposta->setObjectName(QStringLiteral("mnuImposta"));
    mnuImposta->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    mnuPrint = mnuOption->addAction(QStringLiteral("Stam&pa"));
    mnuPrint->setObjectName(QStringLiteral("mnuPrint"));
    mnuPrint->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    mnuOption->addSeparator();
    mnuSaveBmp = mnuOption->addAction(QStringLiteral("Salva &Grafico"));
    mnuSaveBmp->setObjectName(QStringLiteral("mnuSaveBmp"));
    mnuSaveBmp->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    // The shortcuts answer just while the focus is inside this form, so another child window can
    // use the same keys without Qt finding them ambiguous.
    for (QAction *a : {mnuImposta, mnuPrint, mnuSaveBmp})
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // The actions must belong to the form as well as to the menu, because the shortcut context is
    // judged from the widgets an action was added to.
    addActions({mnuImposta, mnuPrint, mnuSaveBmp});
    connect(mnuImposta, &QAction::triggered, this, [this] { mnuImposta_Click(); });
    connect(mnuPrint, &QAction::triggered, this, [this] { mnuPrint_Click(); });
    connect(mnuSaveBmp, &QAction::triggered, this, [this] { mnuSaveBmp_Click(); });
    // The menu also lists the open child windows of the main window.
    chartview::ListWindows(mnuOption);

    const char *names[3] = {"Velocità", "Potenza", "Vam"};
    const gdi::Color colors[3] = {gdi::RGB(0, 0, 255), gdi::RGB(255, 0, 0), gdi::RGB(0, 160, 0)};
    for (int i = 0; i < 3; ++i) {
        auto *b = new QPushButton(QString::fromUtf8(names[i]), this);
        b->setObjectName(QStringLiteral("Option1(%1)").arg(i));
        b->setAccessibleName(QStringLiteral("Grafico ") + QString::fromUtf8(names[i]));
        b->setCheckable(true);
        // The measure's colour only while the button can be pressed: a
        // disabled "Vam" keeps the greyed text of any disabled button.
        QPalette pal = b->palette();
        pal.setColor(QPalette::Active, QPalette::ButtonText, gdi::toQColor(colors[i]));
        pal.setColor(QPalette::Inactive, QPalette::ButtonText, gdi::toQColor(colors[i]));
        b->setPalette(pal);
        Option1[size_t(i)] = b;
        // One measure at a time, each button a Tab stop of its own (a button
        // group would leave only the pressed one in the Tab order).
        connect(b, &QPushButton::clicked, this, [this, i] {
            // A click on the pressed button has already released it when this runs, and the loop
            // presses it again, so one measure stays chosen. setChecked does not emit clicked, so
            // the loop does not call itself.
            for (int j = 0; j < 3; ++j)
                Option1[size_t(j)]->setChecked(j == i);
            try {
                Option1_Click(i);
            } catch (...) {
                // Nothing may be thrown out of a slot into Qt's event loop, so the error is shown
                // here.
                ShowError();
            }
        });
    }
    Option1[0]->setChecked(true);

    HScroll2 = new QScrollBar(Qt::Horizontal, this);
    HScroll2->setObjectName(QStringLiteral("HScroll2"));
    HScroll2->setAccessibleName(QStringLiteral("Zoom"));
    HScroll2->setRange(1, 10);
    HScroll2->setValue(1);
    HScroll2->setPageStep(1);
    chartview::KeyboardBar(HScroll2);
    const char *zoomTexts[3] = {" x1", " x10", " Zoom"};
    for (int i = 0; i < 3; ++i) {
        Label1[size_t(i)] = new QLabel(QString::fromUtf8(zoomTexts[i]), this);
        Label1[size_t(i)]->setObjectName(QStringLiteral("Label1(%1)").arg(i));
        Label1[size_t(i)]->setAccessibleName(QString::fromUtf8(zoomTexts[i]).trimmed());
    }
    QFont bold = Label1[2]->font();
    bold.setBold(true);
    Label1[2]->setFont(bold);

    auto *axisSample = new FontSample(QStringLiteral("Text"), this);
    lblAx = axisSample;
    lblAx->setObjectName(QStringLiteral("lblAx"));
    lblAx->setAccessibleName(QStringLiteral("Font degli assi"));
    lblAx->setToolTip(QStringLiteral("Doppio click per cambiare font"));
    lblAx->setFrameShape(QFrame::Box);
    lblAx->setAlignment(Qt::AlignCenter);
    connect(axisSample, &FontSample::DblClick, this, [this] { step([this] { lblAx_DblClick(); }); });

    Picture2 = new gdi::PictureBox(this);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    Picture2->setAccessibleName(QStringLiteral("Area del grafico"));
    Picture2->BorderStyle(1);
    // Picture1 is a child of the viewport, so Qt clips whatever part of a zoomed drawing reaches
    // past Picture2.
    Picture1 = new gdi::PictureBox(Picture2);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setAccessibleName(QStringLiteral("Grafico"));
    Picture1->ScaleMode(gdi::vbPixels);
    Picture1->move(1, 1);

    HScroll1 = new QScrollBar(Qt::Horizontal, this);
    HScroll1->setObjectName(QStringLiteral("HScroll1"));
    HScroll1->setAccessibleName(QStringLiteral("Scorrimento"));
    HScroll1->setRange(0, 100);
    HScroll1->setPageStep(10);
    chartview::KeyboardBar(HScroll1);
    HScroll1->hide();

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    // The rest of the form finds a panel by its key, not by the text shown: power readings go to
    // "power", though the bar says "Potenza:". A renamed key must change in the lookups too.
    const struct { const char *key, *text, *tip; } panels[] = {
        {"Nome", "Nome:", "Nome del percorso."},
        {"Data", "Data:", "Giorno dell'allenamento."},
        {"Lunghezza", "Lunghezza:", "Indica la lunghezza del percorso in km."},
        {"Tempo", "Tempo:", "Durata dell'allenamento."},
        {"Velocità", "Velocità:", "Velocità media in km/h."},
        {"power", "Potenza:", "Potenza in watt"},
        {"Vam", "Vam:", "Velocita ascensionale media in m/h."},
        {"size", "Size:", "Dimensione Immagine"},
    };
    for (const auto &p : panels)
        chartview::AddPanel(StatusBar1, panels_, QString::fromUtf8(p.key), QString::fromUtf8(p.text),
                            QString::fromUtf8(p.tip));
    // The short readouts keep their whole text; the name, which can be long,
    // takes what room is left instead of pushing them out of the bar.
    panels_.value(QStringLiteral("Nome"))->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    const struct { const char *key, *widest; } readouts[] = {
        {"Data", "Data: 00/00/0000"},   {"Lunghezza", "Lunghezza: 000,00"}, {"Tempo", "Tempo: 00:00:00"},
        {"Velocità", "Velocità: 00,00000"}, {"power", "Potenza: 000,0000"}, {"Vam", "Vam: 0000"},
        {"size", "Size: 0000 x 0000"},
    };
    for (const auto &r : readouts) {
        QLabel *l = panels_.value(QString::fromUtf8(r.key));
        const QFontMetrics fm = l->fontMetrics();
        // Measured in the label's own font, so the room grows with it. If the sample text takes
        // 100 pixels, an x 7 and the frame 1, the minimum is 100 + 3 + 2 + 2 = 107.
        l->setMinimumWidth(fm.horizontalAdvance(QString::fromUtf8(r.widest)) + fm.horizontalAdvance(QLatin1Char('x')) / 2
                           + 2 * l->frameWidth() + 2);
    }
    // Names of climbs and routes come from the database: never read as markup.
    for (QLabel *l : findChildren<QLabel *>())
        l->setTextFormat(Qt::PlainText);

    connect(Picture2, &gdi::PictureBox::Resize, this, [this] { step([this] { Picture2_Resize(); }); });
    // Picture1_Resize has its own try block around the drawing, so it is connected directly.
    connect(Picture1, &gdi::PictureBox::Resize, this, [this] { Picture1_Resize(); });
    connect(HScroll2, &QScrollBar::valueChanged, this, [this] { step([this] { HScroll2_Change(); }); });
    connect(HScroll1, &QScrollBar::valueChanged, this, [this] { step([this] { HScroll1_Change(); }); });
    connect(Picture1, &gdi::PictureBox::MouseDown, this, [this](int b, int s, double x, double y) {
        step([&] { Picture1_MouseDown(b, s, float(x), float(y)); });
    });
    connect(Picture1, &gdi::PictureBox::MouseMove, this, [this](int b, int s, double x, double y) {
        step([&] { Picture1_MouseMove(b, s, float(x), float(y)); });
    });
    connect(Picture1, &gdi::PictureBox::MouseUp, this, [this](int b, int s, double x, double y) {
        step([&] { Picture1_MouseUp(b, s, float(x), float(y)); });
    });

    Picture1->setAccessibleDescription(QStringLiteral("Frecce, Inizio e Fine scelgono la prestazione da leggere."));
    chartview::DrawingKeys(Picture1, [this](int key) {
        // The answer leaves the inner lambda through this variable, which stays false unless
        // Picture1_KeyDown returns true. It tells the caller whether the key was used.
        bool used = false;
        step([&] { used = Picture1_KeyDown(key); });
        return used;
    });
    // The drawing is wider than its viewport at a zoom: the frame goes round the viewport.
    chartview::ShowFocus(this, {{Option1[0], nullptr},
                                {Option1[1], nullptr},
                                {Option1[2], nullptr},
                                {HScroll2, nullptr},
                                {Picture1, Picture2},
                                {HScroll1, nullptr}});

    resize(px(11500), py(5000));
    layoutTop();
}

// Places the controls by hand, as the form has no Qt layout. Measures are in twips: at 15 twips to
// a pixel the buttons start 84 pixels apart (1260 / 15) and are 81 wide. Everything hangs below
// the menu bar's own height, so a larger menu font moves it all down. Picture2 is just moved here;
// its size is the work of Form_Resize.
void frmGrafico::layoutTop()
{
    const int top = menuBar->sizeHint().height();
    menuBar->setGeometry(0, 0, width(), top);
    for (int i = 0; i < 3; ++i)
        Option1[size_t(i)]->setGeometry(px(120 + i * 1260), top + py(90), px(1215), py(375));
    Label1[0]->setGeometry(px(3990), top + py(30), px(450), py(240));
    Label1[2]->setGeometry(px(4700), top + py(30), px(700), py(240));
    Label1[1]->setGeometry(px(5520), top + py(30), px(500), py(240));
    HScroll2->setGeometry(px(3990), top + py(285), px(2010), py(210));
    lblAx->setGeometry(px(6240), top + py(90), px(1500), py(375));
    Picture2->move(px(120), top + py(600));
    const int sb = StatusBar1->sizeHint().height();
    StatusBar1->setGeometry(0, height() - sb, width(), sb);
}

// ---------------------------------------------------------------------------
// Settings

void frmGrafico::showAxisFont()
{
    QFont f = lblAx->font();
    // The resolved face is used for the sample alone. AxFont.Name keeps the name as chosen, and
    // that is the one writeSettings stores.
    f.setFamily(gdi::ResolveFace(AxFont.Name));
    // Qt wants a point size above zero; otherwise the label keeps the size it has.
    if (AxFont.Size > 0)
        f.setPointSizeF(AxFont.Size);
    f.setBold(AxFont.Bold);
    f.setItalic(AxFont.Italic);
    f.setStrikeOut(AxFont.Strikethru);
    f.setUnderline(AxFont.Underline);
    lblAx->setFont(f);
    QPalette pal = lblAx->palette();
    pal.setColor(QPalette::WindowText, gdi::toQColor(AxFont.Color));
    lblAx->setPalette(pal);
}

// Each key is read in a step of its own, with the present value of AxFont passed as its default.
void frmGrafico::readSettings()
{
    auto flag = [](const QString &key, bool &var) {
        step([&] { var = vb::CInt(QVariant(ini(key, flagText(var)))) != 0; });
    };
    flag(QStringLiteral("AX_FontBold"), AxFont.Bold);
    flag(QStringLiteral("AX_FontItalic"), AxFont.Italic);
    step([&] { AxFont.Name = ini(QStringLiteral("AX_FontName"), AxFont.Name); });
    step([&] {
        const float size = vb::CSng(QVariant(ini(QStringLiteral("AX_FontSize"), QString::number(AxFont.Size))));
        // A stored size of zero or less is ignored and the present one stays.
        if (size > 0)
            AxFont.Size = size;
    });
    flag(QStringLiteral("AX_FontStrikethru"), AxFont.Strikethru);
    flag(QStringLiteral("AX_FontUnderline"), AxFont.Underline);
    step([&] { AxFont.Color = vb::CLng(QVariant(ini(QStringLiteral("AX_Color"), QString::number(AxFont.Color)))); });
}

void frmGrafico::writeSettings()
{
    step([&] { put(QStringLiteral("height"), vb::CStr(float(Height()))); });
    step([&] { put(QStringLiteral("width"), vb::CStr(float(Width()))); });
    step([&] { put(QStringLiteral("left"), vb::CStr(float(Left()))); });
    step([&] { put(QStringLiteral("top"), vb::CStr(float(Top()))); });
    step([&] { put(QStringLiteral("AX_FontBold"), flagText(AxFont.Bold)); });
    step([&] { put(QStringLiteral("AX_FontItalic"), flagText(AxFont.Italic)); });
    step([&] { put(QStringLiteral("AX_FontName"), AxFont.Name); });
    // The size is stored as a whole number, so a fraction chosen in the font dialog lasts for this
    // session and not beyond the next load.
    step([&] { put(QStringLiteral("AX_FontSize"), QString::number(grafico::whole(AxFont.Size))); });
    step([&] { put(QStringLiteral("AX_FontStrikethru"), flagText(AxFont.Strikethru)); });
    step([&] { put(QStringLiteral("AX_FontUnderline"), flagText(AxFont.Underline)); });
    step([&] { put(QStringLiteral("AX_Color"), QString::number(AxFont.Color)); });
}

// ---------------------------------------------------------------------------
// Load, unload, layout

void frmGrafico::Form_Load()
{
    // Set before the geometry is touched: while the Tag holds this text, Form_Resize and
    // Picture1_Resize return at once and Option1_Click does not draw. Without it the size changes
    // below could each draw a chart from settings not yet read.
    Tag = QStringLiteral("LOADING");
    step([&] { setHeight(vb::CLng(QVariant(ini(QStringLiteral("height"), QStringLiteral("5000"))))); });
    step([&] { setWidth(vb::CLng(QVariant(ini(QStringLiteral("width"), QStringLiteral("11500"))))); });
    step([&] { setLeft(vb::CLng(QVariant(ini(QStringLiteral("left"), QStringLiteral("225"))))); });
    step([&] { setTop(vb::CLng(QVariant(ini(QStringLiteral("top"), QStringLiteral("2025"))))); });
    Depth = grafico::Depth();
    readSettings();
    step([&] { showAxisFont(); });
    step([&] { setCaption(GraphTitle); });
    step([&] {
        // Trainings have no climb rate to show. The panel must be hidden before growToBeRead runs,
        // because that method leaves hidden panels out of the width it asks for.
        if (GraphKind == QLatin1String("ALLENAMENTI")) {
            Panel(QStringLiteral("Vam"))->hide();
            Option1[2]->setEnabled(false);
        }
    });
    step([&] { growToBeRead(); });
    // n is the index of the last effort, not their number: 5 efforts give n = 4 and indexes 0 to
    // 4. With one effort n is 0 and with none it is -1, and the tests for n < 1 switch the readout
    // off in both cases.
    n = GraphCount - 1;
    step([&] {
        Option1[0]->setChecked(true);
        // With the Tag still set this picks the measure without drawing it.
        Option1_Click(0);
    });
    // Must come before Form_Resize, which would otherwise return without sizing the chart. loaded_
    // then lets later resize events through as well.
    Tag.clear();
    loaded_ = true;
    step([&] { Form_Resize(); });
}

void frmGrafico::growToBeRead()
{
    // Ten value labels stand on the left wall: a window too low for them piles
    // them up. It grows until they stand apart, as far as there is room; a
    // taller stored size stays as it is.
    const double line = QFontMetricsF(lblAx->font()).height();
    const grafico::Depth d;
    // Room in pixels for ten labels at one and a half lines each, the chart's depth and two more
    // lines. With a line of 14 and a dy() of 8 that is 210 + 32 + 28 = 270.
    const double surface = std::ceil(10 * 1.5 * line) + grafico::whole(4 * d.dy()) + std::ceil(2 * line);
    // The title bar and borders, in twips: the outer height less the inner one.
    const double frame = Height() - forms::PixelsToTwipsY(height());
    // The 1850 is the same amount Form_Resize takes off the inner height, so the viewport ends up
    // with the wanted surface plus 2 pixels. Change both together.
    const double needed = forms::PixelsToTwipsY(surface + 2) + 1850 + frame;
    QWidget *outer = forms::frameOf(this);
    const QRect room = forms::roomOf(outer);
    // Grows to the needed height or to the room below the window's top edge, whichever is less,
    // but does not shrink. From 5000 with 6200 needed, room for 5600 gives 5600, while room for
    // 4000 leaves 5000.
    if (Height() < needed)
        setHeight(std::min(needed, std::max(Height(), forms::PixelsToTwipsY(room.bottom() - outer->y()))));
    // The same for the readouts under the chart: wide enough for them all and
    // a name beside them.
    const double frameW = Width() - forms::PixelsToTwipsX(width());
    int bar = px(2400);
    // isHidden is asked rather than isVisible because the window may not be on screen yet during
    // loading, when isVisible would be false for each panel. isHidden is true just for those
    // hidden on purpose.
    for (QLabel *l : std::as_const(panels_))
        if (!l->isHidden())
            bar += l->minimumWidth() + 8;   // with the bar's spacing between panels
    const double neededW = forms::PixelsToTwipsX(bar) + frameW;
    if (Width() < neededW)
        setWidth(std::min(neededW, std::max(Width(), forms::PixelsToTwipsX(room.right() - outer->x()))));
}

void frmGrafico::Form_Unload(bool &cancel)
{
    cancel = false;
    // A minimized window would store its icon's place: the last real one stays.
    if (WindowState() != 1)
        writeSettings();
    // Resize events that arrive after the unload still place the controls but no longer resize the
    // chart, until Form_Load runs again.
    loaded_ = false;
}

void frmGrafico::resizeEvent(QResizeEvent *e)
{
    forms::Form::resizeEvent(e);
    // The controls need their places even before loading, and the status bar follows the height,
    // so this runs at each resize. The chart waits for loaded_.
    layoutTop();
    if (loaded_)
        step([this] { Form_Resize(); });
}

void frmGrafico::Form_Resize()
{
    if (Tag == QLatin1String("LOADING") || WindowState() == 1)
        return;
    const double h = forms::PixelsToTwipsY(height());
    const double w = forms::PixelsToTwipsX(width());
    // At this height or less nothing is left for the viewport once the controls above it and the
    // bars below have their share, so its last size stays. An inner height of 5000 leaves 3150
    // twips, or 210 pixels at 15 twips each.
    if (h <= 1850)
        return;
    Picture2->SetSize(px(w - 365), py(h - 1850));
}

void frmGrafico::Picture2_Resize()
{
    // The zoom goes back to 1 first, because the drawing is about to take exactly the viewport's
    // size. Setting the bar runs HScroll2_Change, so doing it after SetSize would touch the new
    // size again.
    if (HScroll2->value() != 1)
        HScroll2->setValue(1);
    // Width and height in one step: one drawing for one resize.
    Picture1->SetSize(Picture2->PixelWidth(), Picture2->PixelHeight());
}

void frmGrafico::Option1_Click(int Index)
{
    // The measure is kept in Misura, so later redraws for a new size or font use it too.
    Misura = grafico::MeasureOf(Index, GraphTitle);
    if (Tag != QLatin1String("LOADING"))
        Picture1_Resize();
}

void frmGrafico::Picture1_Resize()
{
    // drawing_ turns away a Resize signal that arrives while a drawing is under way, which would
    // otherwise start a second one inside the first.
    if (drawing_ || Tag == QLatin1String("LOADING"))
        return;
    drawing_ = true;
    try {
        // With AutoRedraw on, the chart goes into the picture's lasting image. That is why Cls in
        // Picture1_MouseMove can wipe the readout line and leave the chart standing.
        Picture1->AutoRedraw(true);
        const int W = Picture1->PixelWidth();
        const int H = Picture1->PixelHeight();
        if (QLabel *size = Panel(QStringLiteral("size")))
            size->setText(QStringLiteral("Size: %1 x %2").arg(W).arg(H));
        G = grafico::Draw(*Picture1, W, H, Misura, AxFont, Depth);
    } catch (const std::exception &e) {
        // Catching the error here lets the lines below still run: a drawing_ left true would block
        // each later drawing.
        ShowError(e);
    }
    // What is drawn from now on (the readout line) is temporary.
    Picture1->AutoRedraw(false);
    // QRect's bottom() is the last row inside the rectangle, hence the 1: a viewport at 60 with a
    // height of 210 has its bottom at 269, and the gap of py(30) starts from 270.
    const int top = Picture2->geometry().bottom() + 1 + py(30);
    if (Picture1->width() > Picture2->PixelWidth()) {
        HScroll1->setGeometry(px(120), top, Picture2->width(), py(255));
        HScroll1->show();
    } else {
        HScroll1->hide();
    }
    drawing_ = false;
}

void frmGrafico::HScroll2_Change() { chartview::Zoom(Picture2, Picture1, HScroll2, HScroll1); }

void frmGrafico::HScroll1_Change() { chartview::Pan(Picture2, Picture1, HScroll1); }

// ---------------------------------------------------------------------------
// Axis font, printer, print, save

void frmGrafico::lblAx_DblClick()
{
    forms::CommonDialog &dlg = cmDlg1();
    // The dialog is shared: no title left from a file dialog.
    forms::DialogUse use(dlg);
    dlg.DialogTitle.clear();
    step([&] {
        // The style flags come from the sample label, but the name and size come from AxFont,
        // because the label may carry a substitute face or its own fallback size.
        const QFont f = lblAx->font();
        dlg.FontBold = f.bold();
        dlg.FontItalic = f.italic();
        dlg.FontName = AxFont.Name;
        dlg.FontSize = AxFont.Size;
        dlg.FontStrikethru = f.strikeOut();
        dlg.FontUnderline = f.underline();
        dlg.Color = AxFont.Color;
        // The effects flag makes the dialog offer strikeout, underline and colour, which are read
        // back below.
        dlg.Flags = forms::cdlCFScreenFonts | forms::cdlCFEffects;
    });
    // A cancelled dialog leaves the preset values: nothing changes below.
    step([&] { dlg.ShowFont(); });
    step([&] {
        AxFont.Bold = dlg.FontBold;
        AxFont.Italic = dlg.FontItalic;
        // An empty name or a size of zero or less is not taken over, so the axis font stays usable
        // whatever the dialog returns.
        if (!dlg.FontName.isEmpty())
            AxFont.Name = dlg.FontName;
        if (dlg.FontSize > 0)
            AxFont.Size = float(dlg.FontSize);
        AxFont.Strikethru = dlg.FontStrikethru;
        AxFont.Underline = dlg.FontUnderline;
        AxFont.Color = dlg.Color;
        showAxisFont();
    });
    // The picture's size has not changed, so no Resize signal would come: the redraw is called
    // directly.
    step([&] { Picture1_Resize(); });
}

void frmGrafico::mnuImposta_Click()
{
    try {
        forms::CommonDialog &dlg = cmDlg1();
        forms::DialogUse use(dlg);
        dlg.Flags = forms::cdlPDPrintSetup;
        dlg.PrinterDefault = true;
        dlg.ShowPrinter();
    } catch (const std::exception &e) {
        // A cancelled dialog arrives as an exception too, and that one is not reported.
        if (!IsUserCancel(e))
            ShowError(e);
    }
}

void frmGrafico::mnuPrint_Click() { MyPrint(); }

void frmGrafico::MyPrint()
{
    // The measures are those of Picture1, not of the viewport, so at a zoom the full width of the
    // drawing goes to the printer and not just the part in view.
    chartview::PrintPicture(Picture1->Image(), forms::PixelsToTwipsX(Picture1->width()),
                            forms::PixelsToTwipsY(Picture1->height()));
}

void frmGrafico::mnuSaveBmp_Click()
{
    forms::CommonDialog &dlg = cmDlg1();
    forms::DialogUse use(dlg);
    try {
        dlg.DialogTitle = QStringLiteral("Salva file con nome...");
        dlg.DefaultExt = QStringLiteral("bmp");
        dlg.Filter = QStringLiteral("Immagini (*.bmp)|*.bmp|Jpeg (*.jpg)|*.jpg");
        dlg.FilterIndex = 1;
        dlg.Flags = forms::cdlOFNOverwritePrompt | forms::cdlOFNHideReadOnly;
        dlg.FileName = frmAltimetria::SafeFileName(GraphTitle);
        dlg.ShowSave();
    } catch (...) {
        return;   // a cancelled dialog, like any other failure here, ends quietly
    }
    QString path = dlg.FileName;
    const int kind = dlg.FilterIndex;
    // Gives the name the ending of the chosen type. With type 1 "salita" becomes "salita.bmp";
    // with type 2 "salita.bmp" first loses its 4 last characters and then becomes "salita.jpg". A
    // name that already ends in .jpg is kept.
    if (kind == 1) {
        if (!path.endsWith(QStringLiteral(".bmp")))
            path += QStringLiteral(".bmp");
    } else if (kind == 2) {
        // The dialog adds its default "bmp" to a bare name whatever the type.
        if (path.endsWith(QStringLiteral(".bmp")))
            path.chop(4);
        if (!path.endsWith(QStringLiteral(".jpg")))
            path += QStringLiteral(".jpg");
    }
    chartview::SaveChartPicture(Picture1->Image(), path, kind);
}

// ---------------------------------------------------------------------------
// Readout

void frmGrafico::Picture1_MouseDown(int Button, int Shift, float X, float Y)
{
    // A press reads the effort under it at once, in the same way as a drag.
    Picture1_MouseMove(Button, Shift, X, Y);
}

void frmGrafico::Picture1_MouseMove(int Button, int Shift, float X, float Y)
{
    Q_UNUSED(Shift);
    // Reads just while the left button is held over the plot of a finished drawing with at least
    // two efforts.
    if (Button != gdi::vbLeftButton || !G.drawn || n < 1 || !grafico::InPlot(G, X, Y))
        return;
    // Wipes the line of the previous reading, which was drawn as temporary.
    Picture1->Cls();
    Picture1->MousePointer(forms::vbCrosshair);
    Picture1->DrawStyle(gdi::vbSolid);
    // The line runs from the plot's floor to its top. With H 300, B 40 and PH 200 it goes from y
    // 260 up to y 60.
    Picture1->Line(X, G.H - G.B, X, G.H - G.B - G.PH, gdi::RGB(255, 0, 0));
    const int k = grafico::EffortAt(G, n, X);
    // The index is checked against GraphData itself before it is used, as n was set at load time.
    if (k < 0 || k >= int(GraphData.size()))
        return;
    keyEffort_ = k;   // the keys go on from the effort the mouse read
    const GraphPoint &p = GraphData[size_t(k)];
    auto show = [this](const char *key, const QString &text) {
        if (QLabel *l = Panel(QString::fromUtf8(key))) {
            l->setText(text);
            // Painted immediately, so the figures keep up with the drag instead of waiting for the
            // event loop.
            l->repaint();
        }
    };
    show("Nome", QStringLiteral("Nome: ") + p.ID);
    show("Data", QStringLiteral("Data: ") + p.Data);
    show("Lunghezza", QStringLiteral("Lunghezza: ") + vb::Format(QVariant(p.Lunghezza), QStringLiteral("0.#0")));
    show("Tempo", QStringLiteral("Tempo: ") + p.Tempo);
    show("Velocità", QString::fromUtf8("Velocità: ") + vb::CStr(p.Velocita));
    show("power", QStringLiteral("Potenza: ") + vb::CStr(p.Potenza));
    show("Vam", QStringLiteral("Vam: ") + QString::number(p.Vam));
}

void frmGrafico::Picture1_MouseUp(int Button, int Shift, float X, float Y)
{
    Q_UNUSED(Shift);
    Q_UNUSED(X);
    Q_UNUSED(Y);
    // Just the pointer is restored; the line and the figures stay for reading after the button is
    // released.
    if (Button == gdi::vbLeftButton)
        Picture1->MousePointer(forms::vbDefault);
}

bool frmGrafico::Picture1_KeyDown(int key)
{
    // Besides leaving nothing to read, an n of 0 would be a division by zero in the position
    // worked out below.
    if (!G.drawn || n < 1)
        return false;
    int k = keyEffort_;
    switch (key) {
    case Qt::Key_Right: ++k; break;
    case Qt::Key_Left: --k; break;
    case Qt::Key_Home: k = 0; break;
    case Qt::Key_End: k = n; break;
    default: return false;
    }
    // At either end the selection stays where it is, yet the key still counts as used. The clamp
    // also brings back an index kept from a longer set of efforts.
    keyEffort_ = std::clamp(k, 0, n);
    // The effort's line, kept inside the plot as the mouse must be to read it.
    const float x = float(std::clamp(G.L + grafico::whole(double(keyEffort_) * G.PW / n), G.L + 1, G.L + G.PW - 1));
    // Half the plot's height up, so that InPlot accepts the point.
    const float y = float(G.H - G.B) - float(G.PH) / 2;
    chartview::KeepInSight(Picture2, Picture1, HScroll1, x);
    // The key goes through the mouse handlers, so both ways of reading draw the same line and fill
    // the same panels. The release that follows takes back the crosshair set by the press.
    Picture1_MouseDown(gdi::vbLeftButton, 0, x, y);
    Picture1_MouseUp(gdi::vbLeftButton, 0, x, y);
    return true;
}

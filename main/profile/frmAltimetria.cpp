/*
 * Builds the altimetry profile window, restores and stores its place, and runs its drawing,
 * printing and saving. A new window size travels down a chain: resizeEvent lays out the fields and
 * calls Form_Resize, which sizes the viewport Picture2; its Resize sizes Picture1, and the Resize
 * of Picture1 draws the profile through AltiDrawer. The window hands itself to the drawer both as
 * the settings and as the canvas, and G receives the geometry. The chain from resizeEvent stays
 * idle until Form_Load has set loaded_, and drawing_ keeps one drawing from starting inside
 * another. Form_Unload stores the place and settings and ends that state, while the object itself
 * can be loaded again.
 */
#include "main/profile/frmAltimetria.h"
#include "platform/forms/Accessible.h"

#include "main/profile/ChartView.h"
#include "main/profile/frmGraphSettings.h"
#include "main/shell/bikeroutine_routines.h"
#include "main/shell/bikeroutine_state.h"
#include "platform/forms/CommonDialog.h"
#include "platform/forms/Dialogs.h"
#include "platform/gdi/Printer.h"
#include "platform/vb/vb.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>

using namespace bikeroutine;
using namespace profile_alti;

namespace {

const QString kSection = QStringLiteral("Altimetria");

QString ini(const QString &key, const QString &def)
{
    return GetIniString(IniFile, kSection, key, def);
}

void put(const QString &key, const QString &value)
{
    WriteIniString(IniFile, kSection, key, value);
}

// Positions and sizes in this window are written in twips and turned into whole pixels here; at 96
// dpi a pixel is 15 twips, so 1575 twips make 105 pixels.
int px(double twips) { return forms::TwipsToPixelsX(twips); }
int py(double twips) { return forms::TwipsToPixelsY(twips); }

forms::CommonDialog &cmDlg1() { return chartview::cmDlg1(); }

// Finds the main window's status bar by object name among the top-level widgets. The result is
// null when there is no such window or it has no such bar, so callers test it before use.
QStatusBar *mainStatusBar()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("MDIfrmBike"))
            return w->findChild<QStatusBar *>(QStringLiteral("StatusBar1"));
    }
    return nullptr;
}

} // namespace

frmAltimetria::frmAltimetria(QWidget *parent) : forms::Form(parent)
{
    setObjectName(QStringLiteral("frmAltimetria"));
    forms::setMDIChild(this, true);
    // Closing must not delete the object: its settings, title and measure points live in members
    // and are used again at the next Form_Load.
    setAttribute(Qt::WA_DeleteOnClose, false);
    buildControls();
}

frmAltimetria::~frmAltimetria() = default;

// Creates the controls once, from the constructor. Creation order matters for the measuring
// captions, because layoutTop pairs them with their value fields by position.
void frmAltimetria::buildControls()
{
    menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    mnuOption = menuBar->addMenu(QStringLiteral("&Opzioni"));
    mnuOption->setObjectName(QStringLiteral("mnuOption"));
    mnuGraph = mnuOption->addAction(QStringLiteral("&Impostazioni Grafico"));
    mnuGraph->setObjectName(QStringLiteral("mnuGraph"));
    mnuOption->addSeparator();
    mnuAltiImposta = mnuOption->addAction(QStringLiteral("Imposta &Stampante"));
    mnuAltiImposta->setObjectName(QStringLiteral("mnuAltiImposta"));
    mnuAltiImposta->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    mnuAltiPrint = mnuOption->addAction(QStringLiteral("Stam&pa"));
    mnuAltiPrint->setObjectName(QStringLiteral("mnuAltiPrint"));
    mnuAltiPrint->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    mnuOption->addSeparator();
    mnuSaveBmp = mnuOption->addAction(QStringLiteral("Salva &Grafico..."));
    mnuSaveBmp->setObjectName(QStringLiteral("mnuSaveBmp"));
    mnuSaveBmp->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    // The shortcuts work only while the focus is inside this window, so the same keys stay free
    // for other child windows.
    for (QAction *a : {mnuGraph, mnuAltiImposta, mnuAltiPrint, mnuSaveBmp})
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // With that shortcut context an action must also belong to the window itself, since being in
    // the menu alone would tie the keys to the menu. mnuGraph is left out because it has no
    // shortcut.
    addActions({mnuAltiImposta, mnuAltiPrint, mnuSaveBmp});
    connect(mnuGraph, &QAction::triggered, this, [this] { mnuGraph_Click(); });
    connect(mnuAltiImposta, &QAction::triggered, this, [this] { mnuAltiImposta_Click(); });
    connect(mnuAltiPrint, &QAction::triggered, this, [this] { mnuAltiPrint_Click(); });
    connect(mnuSaveBmp, &QAction::triggered, this, [this] { mnuSaveBmp_Click(); });
    // The menu also lists the open child windows of the main window.
    chartview::ListWindows(mnuOption);

    Picture2 = new gdi::PictureBox(this);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    Picture2->BorderStyle(1);
    // The drawing is a child of the viewport, so the viewport clips it when zoom makes it wider,
    // and panning only has to move it.
    Picture1 = new gdi::PictureBox(Picture2);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->move(1, 1);

    HScroll2 = new QScrollBar(Qt::Horizontal, this);
    HScroll2->setObjectName(QStringLiteral("HScroll2"));
    // Range and value are set before valueChanged is connected further down, so building the bars
    // starts no zoom, pan or drawing.
    HScroll2->setRange(1, 10);
    HScroll2->setValue(1);
    HScroll2->setPageStep(1);
    HScroll2->setAccessibleName(QStringLiteral("Zoom"));
    HScroll1 = new QScrollBar(Qt::Horizontal, this);
    HScroll1->setObjectName(QStringLiteral("HScroll1"));
    HScroll1->setRange(0, 100);
    HScroll1->setPageStep(10);
    HScroll1->setAccessibleName(QStringLiteral("Scorrimento"));
    chartview::KeyboardBar(HScroll2);
    chartview::KeyboardBar(HScroll1);
    // Stays hidden until Picture1_Resize finds the drawing wider than its viewport.
    HScroll1->hide();
    const char *zoomTexts[3] = {" x1", " x10", " Zoom"};
    for (int i = 0; i < 3; ++i) {
        Label1[size_t(i)] = new QLabel(QString::fromUtf8(zoomTexts[i]), this);
        Label1[size_t(i)]->setObjectName(QStringLiteral("Label1(%1)").arg(i));
    }
    QFont bold = Label1[2]->font();
    bold.setBold(true);
    Label1[2]->setFont(bold);

    // The property marks a label as a measuring caption. It is how layoutTop tells captions from
    // the zoom texts and the sunken value labels, which are also direct QLabel children of the
    // window.
    auto caption = [this](const QString &text) {
        auto *l = new QLabel(text, this);
        l->setProperty("measureCaption", true);
        return l;
    };
    auto value = [this](const char *name, const QString &text, const QString &tip) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setToolTip(tip);
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        return l;
    };
    caption(QStringLiteral("Distanza:"));
    lblDist = value("lblDist", QStringLiteral("--"), QStringLiteral("Distanza relativa in km."));
    caption(QStringLiteral("Dislivello:"));
    lblDisl = value("lblDisl", QStringLiteral("--"), QStringLiteral("Dislivello relativo in metri."));
    caption(QStringLiteral("Pendenza:"));
    lblPend = value("lblPend", QStringLiteral("--"), QStringLiteral("Pendenza relativa."));
    caption(QStringLiteral("Tempo:"));
    txtTime = new QLineEdit(this);
    txtTime->setObjectName(QStringLiteral("txtTime"));
    txtTime->setToolTip(QStringLiteral("Inserisci il tempo relativo al tratto."));
    caption(QStringLiteral("Velocità:"));
    lblVel = value("lblVel", QStringLiteral(" --"), QStringLiteral("Velocità relativa in km/h."));
    caption(QStringLiteral("V.A.M.:"));
    lblVam = value("lblVam", QStringLiteral("--"), QStringLiteral("VAM relativa in m/h."));
    caption(QStringLiteral("Peso:"));
    txtPeso = new QLineEdit(this);
    txtPeso->setObjectName(QStringLiteral("txtPeso"));
    txtPeso->setToolTip(QStringLiteral("Inserire il peso complessivo: ciclista+bici+accessori."));
    caption(QStringLiteral("Potenza:"));
    lblPotenza = value("lblPotenza", QStringLiteral("--"), QStringLiteral("Potenza in watt."));
    // Both input boxes send their events through this window's eventFilter first.
    txtTime->installEventFilter(this);
    txtPeso->installEventFilter(this);
    txtTime->setAccessibleName(QStringLiteral("Tempo"));
    txtPeso->setAccessibleName(QStringLiteral("Peso"));
    forms::NameReadout(lblDist, QStringLiteral("Distanza"));
    forms::NameReadout(lblDisl, QStringLiteral("Dislivello"));
    forms::NameReadout(lblPend, QStringLiteral("Pendenza"));
    forms::NameReadout(lblVel, QString::fromUtf8("Velocità"));
    forms::NameReadout(lblVam, QStringLiteral("V.A.M."));
    forms::NameReadout(lblPotenza, QStringLiteral("Potenza"));

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    // The key is what Panel() looks up, so it must stay unchanged even if the shown text changes;
    // setSizeText, for one, asks for "Size".
    const struct { const char *text, *key, *tip; } panels[] = {
        {"Distanza:", "Distanza", "Distanza espressa in chilometri."},
        {"Altezza:", "Altezza", "Altezza in metri relativa al punto selezionato."},
        {"Pendenza:", "Pendenza", "Pendenza relativa al punto selezionato."},
        {"Tempo:", "Tempo", "Tempo parziale relativo al punto selezionato."},
        {"Località:", "Località", "Indica un punto di riferimento."},
        {"Size:", "Size", "Dimensione Immagine"},
    };
    for (const auto &p : panels)
        chartview::AddPanel(StatusBar1, panels_, QString::fromUtf8(p.key), QString::fromUtf8(p.text),
                            QString::fromUtf8(p.tip));

    // Notes and names come from the database: never read as markup.
    for (QLabel *l : findChildren<QLabel *>())
        l->setTextFormat(Qt::PlainText);

    // The resize chain is joined here: Picture2 passes its size to Picture1, and Picture1 draws.
    // Both handlers use the scroll bars, which therefore have to exist by now.
    connect(Picture2, &gdi::PictureBox::Resize, this, [this] { Picture2_Resize(); });
    connect(Picture1, &gdi::PictureBox::Resize, this, [this] { Picture1_Resize(); });
    connect(HScroll2, &QScrollBar::valueChanged, this, [this] { HScroll2_Change(); });
    connect(HScroll1, &QScrollBar::valueChanged, this, [this] { HScroll1_Change(); });
    connect(Picture1, &gdi::PictureBox::MouseDown, this,
            [this](int b, int s, double x, double y) { Picture1_MouseDown(b, s, float(x), float(y)); });
    connect(Picture1, &gdi::PictureBox::MouseMove, this,
            [this](int b, int s, double x, double y) { Picture1_MouseMove(b, s, float(x), float(y)); });
    connect(Picture1, &gdi::PictureBox::MouseUp, this,
            [this](int b, int s, double x, double y) { Picture1_MouseUp(b, s, float(x), float(y)); });

    Picture1->setAccessibleName(QStringLiteral("Profilo altimetrico"));
    Picture1->setAccessibleDescription(
        QStringLiteral("Frecce, Inizio e Fine spostano il cursore; Spazio inizia e termina una misura."));
    chartview::DrawingKeys(Picture1, [this](int key) { return Picture1_KeyDown(key); });
    // In the order they stand: the zoom, the measure's boxes, the drawing, the pan.
    setTabOrder(HScroll2, txtTime);
    setTabOrder(txtTime, txtPeso);
    setTabOrder(txtPeso, Picture1);
    setTabOrder(Picture1, HScroll1);
    // The drawing is wider than its viewport at a zoom: the frame goes round the viewport.
    chartview::ShowFocus(this, {{HScroll2, nullptr}, {Picture1, Picture2}, {HScroll1, nullptr}});

    resize(px(9825), py(5970));
    // A widget not yet shown gets its resize event only later, so the fields are placed directly
    // here.
    layoutTop();
}

// Places everything except the sizes of the two pictures, which follow from Form_Resize. It runs
// at construction and at each resize event, and needs the controls of buildControls to exist.
void frmAltimetria::layoutTop()
{
    const int top = menuBar->sizeHint().height();
    menuBar->setGeometry(0, 0, width(), top);
    HScroll2->setGeometry(px(240), top + py(360), px(1575), py(195));
    Label1[0]->setGeometry(px(240), top + py(120), px(400), py(240));
    Label1[1]->setGeometry(px(1515), top + py(120), px(400), py(240));
    Label1[2]->setGeometry(px(720), top + py(120), px(700), py(240));
    // The measuring fields: two rows of caption and value right of the zoom bar.
    const auto captions = findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
    QList<QLabel *> caps;
    for (QLabel *l : captions)
        if (l->property("measureCaption").toBool())
            caps << l;
    // Same order as the caption calls in buildControls, four to a row. Index 5, for example, is
    // column 1 of row 1 and joins "V.A.M.:" with lblVam; inserting a field in one list only would
    // shift all pairs after it.
    QWidget *values[8] = {lblDist, lblDisl, lblPend, txtTime, lblVel, lblVam, txtPeso, lblPotenza};
    // A column is as wide as its longest caption needs, so no caption is cut.
    int x = px(2040);
    for (int col = 0; col < 4; ++col) {
        int capW = px(870);
        for (int row = 0; row < 2; ++row)
            if (col + row * 4 < caps.size())
                capW = qMax(capW, caps[col + row * 4]->sizeHint().width());
        for (int row = 0; row < 2; ++row) {
            const int i = col + row * 4;
            if (i >= caps.size())
                continue;
            // The rows start 60 and 420 twips below the menu. The second ends at 720, which leaves
            // a gap before the viewport at 840.
            const int y = top + py(60 + row * 360);
            caps[i]->setGeometry(x, y, capW, py(300));
            values[i]->setGeometry(x + capW + px(30), y, px(1000), py(300));
        }
        // The next column starts after this caption, a gap of 30, the 1000 wide value and a gap of
        // 80, so a wide caption pushes the later columns right instead of overlapping them.
        x += capW + px(30) + px(1000) + px(80);
    }
    Picture2->move(px(120), top + py(840));
    const int sb = StatusBar1->sizeHint().height();
    StatusBar1->setGeometry(0, height() - sb, width(), sb);
}

// ---------------------------------------------------------------------------
// Load, unload, layout

void frmAltimetria::Form_Load()
{
    // The main window's status bar gives way to this window's own one while the profile is open;
    // Form_Unload shows it again.
    step([&] {
        if (QStatusBar *sb = mainStatusBar())
            sb->hide();
    });
    AltimetriaOpen = true;
    // Read before the window is sized, because growToShowAxes needs the axis font and the
    // percentages Y0Perc and PercY.
    readSettings();
    const QString key = QStringLiteral("frmAltimetria");
    step([&] {
        // While the tag is set Form_Resize returns at once, so height and width can be restored
        // one after the other without a drawing for the half-restored size.
        Tag = QStringLiteral("LOADING");
        step([&] { setHeight(vb::CLng(QVariant(ini(key + QStringLiteral("height"), QStringLiteral("5000"))))); });
        step([&] { setWidth(vb::CLng(QVariant(ini(key + QStringLiteral("width"), QStringLiteral("11500"))))); });
        Tag.clear();
        step([&] { setLeft(vb::CLng(QVariant(ini(key + QStringLiteral("left"), QStringLiteral("225"))))); });
        step([&] { setTop(vb::CLng(QVariant(ini(key + QStringLiteral("top"), QStringLiteral("2025"))))); });
    });
    // Cleared once more in case the block above ended early: a tag left at LOADING would stop
    // every later Form_Resize.
    Tag.clear();
    // The position is settled before the height, since growToShowAxes measures the room left below
    // the window's top edge.
    step([&] { keepInView(); });
    step([&] { growToShowAxes(); });
    step([&] { setCaption(AltiTitle); });
    // From here on resize events reach Form_Resize. The direct call below makes up for those that
    // came earlier and only laid out the fields.
    loaded_ = true;
    step([&] { Form_Resize(); });
}

void frmAltimetria::growToShowAxes()
{
    // A window too low for the distance labels under the X axis shows a profile
    // without its scale: it grows until they fit, as far as there is room.
    if (!(Y0Perc > 0.0f) || !(PercY > 0.0f))
        return;
    // The label font is rebuilt from the axis settings to measure its line height; a size of 0 or
    // less falls back to 8 points.
    QFont f(AX_.FontName);
    f.setPointSizeF(AX_.FontSize > 0 ? double(AX_.FontSize) : 8.0);
    f.setBold(AX_.FontBold != 0);
    f.setItalic(AX_.FontItalic != 0);
    const double line = QFontMetricsF(f).height();
    // Under the axis: the scale bar (5 pixels), half a line of gap, a line of labels.
    const double under = 5 + 1.5 * line + 2;
    // The strip under the axis is Y0Perc / PercY of the picture height, so the needed height is
    // the strip divided by that share. With a line of 14 pixels the strip needs 5 + 21 + 2 = 28;
    // if Y0Perc is 10 and PercY 100, the picture must be 280 pixels high. The guard at the top
    // keeps the division from meeting zero.
    const double picture = std::ceil(under * double(PercY) / double(Y0Perc));
    // Height() counts the window with its frame and height() only the inside; the difference is
    // the frame, in twips.
    const double frame = Height() - forms::PixelsToTwipsY(height());
    // Reverses Form_Resize, which takes 1850 twips off the inner height to get the picture. At 15
    // twips a pixel, 280 pixels give 284 * 15 + 1850 = 6110 twips plus the frame.
    const double needed = forms::PixelsToTwipsY(picture + 4) + 1850 + frame;
    if (Height() >= needed)
        return;
    QWidget *outer = forms::frameOf(this);
    const QRect room = forms::roomOf(outer);
    // QRect's bottom() is the last row inside, hence the + 1. An unknown room gives 0, which the
    // next line turns into no growth.
    const int below = room.isEmpty() ? 0 : room.bottom() + 1 - outer->y();
    // The window never shrinks here: the room counts for at least the present height. With a
    // height of 5000, 6110 needed and 5700 available, it becomes 5700 and the labels get what
    // there is.
    setHeight(std::min(needed, std::max(Height(), forms::PixelsToTwipsY(below))));
}

void frmAltimetria::keepInView()
{
    // A stored position far outside the room (a damaged or hand-edited setting)
    // would open the window where it cannot be seen or reached, at every start.
    QWidget *outer = forms::frameOf(this);
    const QRect room = forms::roomOf(outer);
    if (room.isEmpty())
        return;
    const QSize size = outer->frameGeometry().size();
    const QPoint at = outer->pos();
    // Keeps the whole window inside if it fits. In a room 1000 pixels wide starting at 0, a window
    // 300 wide stored at 1500 moves to 700. For a window wider than the room the inner max raises
    // the upper limit to the left edge, because std::clamp needs its limits in order; the left
    // edge then stays visible. The next line does the same for the height.
    const int x = std::clamp(at.x(), room.left(), std::max(room.left(), room.right() + 1 - size.width()));
    const int y = std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() + 1 - size.height()));
    if (QPoint(x, y) != at)
        outer->move(x, y);
}

void frmAltimetria::Form_Unload(bool &cancel)
{
    cancel = false;
    const QString key = QStringLiteral("frmAltimetria");
    // State 1 is minimised. Its size and place are not those the user chose, so the values stored
    // earlier are kept.
    if (WindowState() != 1) {
        step([&] { put(key + QStringLiteral("height"), vb::CStr(float(Height()))); });
        step([&] { put(key + QStringLiteral("width"), vb::CStr(float(Width()))); });
        step([&] { put(key + QStringLiteral("left"), vb::CStr(float(Left()))); });
        step([&] { put(key + QStringLiteral("top"), vb::CStr(float(Top()))); });
    }
    writeSettings();
    AltimetriaOpen = false;
    step([&] {
        if (QStatusBar *sb = mainStatusBar())
            sb->show();
    });
    // The object outlives the closing, so later resize events must again only lay out the fields
    // until the next Form_Load.
    loaded_ = false;
}

void frmAltimetria::resizeEvent(QResizeEvent *e)
{
    forms::Form::resizeEvent(e);
    layoutTop();
    if (loaded_) {
        // An exception must not leave a Qt event handler, so whatever the drawing chain throws
        // stops here.
        try {
            Form_Resize();
        } catch (...) {
        }
    }
}

// Gives the viewport what the window leaves free; the drawing follows through the Resize signals.
// Nothing happens while loading or minimised.
void frmAltimetria::Form_Resize()
{
    if (Tag == QLatin1String("LOADING") || WindowState() == 1)
        return;
    const double h = forms::PixelsToTwipsY(height());
    const double w = forms::PixelsToTwipsX(width());
    // A window this low has no room for a picture, so the viewport keeps its last size rather than
    // getting one of zero or less.
    if (h - 1850 <= 0)
        return;
    // An inner size of 11500 by 5000 twips gives a viewport of 11135 by 3150.
    Picture2->SetSize(px(w - 365), py(h - 1850));
}

void frmAltimetria::Picture2_Resize()
{
    // A resized viewport goes back to zoom x1, where the drawing is exactly as large as the
    // viewport. The bar is reset first, so the size set below is the one that lasts. At the
    // minimum already, setValue would emit nothing, and the test merely says so.
    if (HScroll2->value() != HScroll2->minimum())
        HScroll2->setValue(HScroll2->minimum());
    // Height and width in one step: one drawing for one resize.
    Picture1->SetSize(Picture2->PixelWidth(), Picture2->PixelHeight());
}

void frmAltimetria::HScroll2_Change() { chartview::Zoom(Picture2, Picture1, HScroll2, HScroll1); }

void frmAltimetria::HScroll1_Change() { chartview::Pan(Picture2, Picture1, HScroll1); }

// ---------------------------------------------------------------------------
// Drawing

void frmAltimetria::setAutoRedraw(bool on) { Picture1->AutoRedraw(on); }

void frmAltimetria::setBackgroundPicture(const QString &path) { Picture1->LoadBackground(path); }

void frmAltimetria::setSizeText(const QString &text)
{
    // The panel map gives null for an unknown key, so the text is then dropped.
    if (QLabel *l = Panel(QStringLiteral("Size")))
        l->setText(text);
}

// Draws the profile at the present size of Picture1 and shows or hides the pan bar to suit. It can
// be called at any time: without enough points it draws nothing new and still puts the controls in
// order.
void frmAltimetria::Picture1_Resize()
{
    // Drawing, or a message box shown after an error, can bring another Resize. Such a nested call
    // returns here, and the outer one finishes.
    if (drawing_)
        return;
    drawing_ = true;
    Picture1->hide();
    try {
        // A profile needs two points, and the samples must reach index GraphCount: with GraphCount
        // 5 the list must hold at least 6 entries.
        if (GraphCount >= 2 && int32_t(AltiSamples.size()) > GraphCount) {
            AltiDrawer drawer(*Picture1, *this, *this, G);
            drawer.Draw();
        }
    } catch (const vb::Error &e) {
        Picture1->AutoRedraw(false);
        // The background is switched off and its path forgotten before the message appears, so
        // that the next drawing does not fail on the same file again.
        if (e.Number() == gdi::errBadFileName) {
            DrawWall = 0;
            PaintBackBmp = 0;
            BackBmp.clear();
            forms::MsgBox(QStringLiteral("Percorso non valido. Impossibile caricare l'immagine di sfondo."),
                          forms::vbCritical);
        } else {
            ShowError(e);
        }
    } catch (const std::exception &e) {
        Picture1->AutoRedraw(false);
        ShowError(e);
    }
    // Pan bar under the viewport while the drawing is wider than it.
    const int top = Picture2->geometry().bottom() + 1 + py(30);
    // Only a zoomed drawing is wider than the viewport. The bar is placed from the viewport's
    // present geometry, so this follows the sizing.
    if (Picture1->width() > Picture2->PixelWidth()) {
        HScroll1->setGeometry(px(120), top, Picture2->width(), py(255));
        HScroll1->show();
    } else {
        HScroll1->hide();
    }
    // Shown also after a failed drawing, so the window never stays empty.
    Picture1->show();
    drawing_ = false;
}

// ---------------------------------------------------------------------------
// Menu

void frmAltimetria::mnuGraph_Click()
{
    // The dialog runs its own event loop, in which the focused control could be destroyed; the
    // QPointer then turns null instead of dangling.
    const QPointer<QWidget> focused = focusWidget();
    try {
        auto *dlg = forms::Forms::get<frmGraphSettings>();
        forms::Show(dlg, forms::vbModal, this);
        forms::Forms::unload<frmGraphSettings>();
    } catch (const std::exception &e) {
        ShowError(e);
    }
    // Another child window may have come to the front behind the dialog:
    // closing it goes back to the profile it was opened from.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        if (QMdiArea *area = sub->mdiArea())
            area->setActiveSubWindow(sub);
    activateWindow();
    // The control may have been hidden meanwhile, as the pan bar is when the drawing fits again,
    // and a hidden control should not get the focus back.
    if (focused && isAncestorOf(focused) && focused->isVisible())
        focused->setFocus(Qt::OtherFocusReason);
}

void frmAltimetria::mnuAltiImposta_Click()
{
    try {
        forms::CommonDialog &dlg = cmDlg1();
        forms::DialogUse use(dlg);
        // Cancelling arrives as a vb::Error, which IsUserCancel separates from real failures: a
        // cancel passes silently, the rest is shown. The dialog object is shared with saving, so
        // each user sets the fields it relies on.
        dlg.CancelError = true;
        dlg.Flags = forms::cdlPDPrintSetup;
        dlg.PrinterDefault = true;
        dlg.ShowPrinter();
    } catch (const vb::Error &e) {
        if (!IsUserCancel(e))
            ShowError(e);
    }
}

void frmAltimetria::mnuAltiPrint_Click() { MyPrint(); }

// The size handed over is that of Picture1, not of the viewport, so a zoomed profile goes to print
// in full and not just the part in view.
void frmAltimetria::MyPrint()
{
    chartview::PrintPicture(Picture1->Image(), forms::PixelsToTwipsX(Picture1->width()),
                            forms::PixelsToTwipsY(Picture1->height()));
}

// Replaces each unsuitable character by one underscore, so "Passo: 10/12" becomes "Passo_ 10_12".
// An empty or blank title, or one such as "..", gives "Profilo"; the result is therefore never
// empty.
QString frmAltimetria::SafeFileName(const QString &title)
{
    QString out;
    for (QChar c : title) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 32 ||
            QStringLiteral("<>|\"*?").contains(c))
            out += QLatin1Char('_');
        else
            out += c;
    }
    // A name of dots alone would name a folder.
    if (out.trimmed().isEmpty() || out.count(QLatin1Char('.')) == out.size())
        out = QStringLiteral("Profilo");
    return out;
}

// Asks for a name and type, makes the extension agree with the type and hands the picture over for
// writing. A cancel or an error in the dialog ends it before anything is written.
void frmAltimetria::mnuSaveBmp_Click()
{
    forms::CommonDialog &dlg = cmDlg1();
    forms::DialogUse use(dlg);
    try {
        dlg.CancelError = true;
        dlg.DialogTitle = QStringLiteral("Salva file con nome...");
        dlg.DefaultExt = QStringLiteral("bmp");
        dlg.Filter = QStringLiteral("Immagini (*.bmp)|*.bmp|Jpeg (*.jpg)|*.jpg");
        dlg.FilterIndex = 1;
        dlg.Flags = forms::cdlOFNOverwritePrompt | forms::cdlOFNHideReadOnly;
        dlg.FileName = SafeFileName(AltiTitle);
        dlg.ShowSave();
    } catch (const vb::Error &e) {
        if (!IsUserCancel(e))
            ShowError(e);
        return;
    }
    QString path = dlg.FileName;
    // Filter entries count from 1: 1 is BMP and 2 is JPEG. The chosen type decides the format,
    // whatever extension was typed, so "Giro.jpg" saved as BMP becomes "Giro.jpg.bmp".
    const int kind = dlg.FilterIndex;
    if (kind == 1) {
        if (!path.endsWith(QStringLiteral(".bmp"), Qt::CaseInsensitive))
            path += QStringLiteral(".bmp");
    } else if (kind == 2) {
        // The dialog's default extension is "bmp" whatever the type: a JPEG
        // does not keep it in its name.
        if (path.endsWith(QStringLiteral(".bmp"), Qt::CaseInsensitive))
            path.chop(4);
        // "Giro.bmp" has lost its ending above and becomes "Giro.jpg", while "Giro.JPG" is left
        // alone because case is ignored.
        if (!path.endsWith(QStringLiteral(".jpg"), Qt::CaseInsensitive))
            path += QStringLiteral(".jpg");
        // A JPEG is written from the Picture property, so the current drawing is put there first;
        // without this the call below would pass whatever Picture held before. A BMP takes Image
        // directly.
        Picture1->Picture(Picture1->Image());
    }
    chartview::SaveChartPicture(kind == 2 ? Picture1->Picture() : Picture1->Image(), path, kind);
}

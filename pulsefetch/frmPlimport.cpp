/*
 * Builds the import wizard as one dialog whose pages lie on top of each other, and holds the
 * behaviour they share. The constructor creates every page hidden through makePage and makeButton,
 * connects the buttons to the step handlers and ends with Form_Load, which shows the first page.
 * eventFilter turns focus leaving the two gear boxes and clicks on the link labels into handler
 * calls. The close box and Escape both lead to closeEvent, where Form_Unload may refuse; a window
 * allowed to close gives up the writer's database.
 */
#include "pulsefetch/frmPlimport.h"
#include "pulsefetch/frmPlimport_internal.h"

#include "platform/dao/password.h"
#include "platform/desktop/desktop.h"
#include "platform/forms/Accessible.h"
#include "platform/forms/CommonDialog.h"
#include "platform/forms/Dialogs.h"
#include "platform/registry/registry.h"
#include "platform/vb/vb.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QScreen>

namespace pulsefetch {

using namespace plimport_internal;

namespace {

// Window geometry is laid out in twips, 15 to a pixel at 96 dpi.
int tw(int twips) { return (twips + 7) / 15; }
// Positions and sizes are rounded one by one to the nearest pixel: 315 twips give 21, 8 give 1 and
// 7 give 0.
QRect twRect(int x, int y, int w, int h) { return QRect(tw(x), tw(y), tw(w), tw(h)); }

QLabel *label(QWidget *parent, const QString &text, const QRect &r, const QString &name = QString())
{
    auto *l = new QLabel(text, parent);
    l->setGeometry(r);
    if (!name.isEmpty())
        l->setObjectName(name);
    return l;
}

// A value shown in a sunken box: heard by the caption of its label, with the
// value as its description, not as a bare number.
QLabel *valueLabel(QWidget *parent, const QString &name, const QRect &r, bool right, const QString &caption)
{
    auto *l = label(parent, QString(), r, name);
    forms::NameReadout(l, caption);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setAlignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    return l;
}

void makeLink(QLabel *l)
{
    // Changes the cursor only; the action comes from forms::MakeLink, called next to it for the
    // same label.
    l->setCursor(Qt::PointingHandCursor);
}

} // namespace

// Creation order matters in two ways. Each makePage call redirects frame, so the labels and boxes
// that follow land on the newest page, and Qt's Tab order follows the order in which the widgets
// are made. Navigation buttons are put on the page itself, outside the frame.
frmPlimport::frmPlimport(QWidget *parent) : QDialog(parent)
{
    setObjectName("frmPlimport");
    setWindowTitle(QStringLiteral("Import Cardio-Data Wizard"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    // 352 by 215 pixels: (5280 + 7) / 15 and (3225 + 7) / 15, both cut to whole numbers.
    setFixedSize(tw(5280), tw(3225));
    // The pages were measured with an 8-point sans serif; its metric twin keeps them fitting.
    QFont face(QStringLiteral("Arial"));
    face.setPointSizeF(8);
    setFont(face);
    CommonDialog1 = new forms::CommonDialog(this);
    CommonDialog1->setObjectName("CommonDialog1");

    QGroupBox *frame = nullptr;

    // Step 1: welcome.
    Picture1[0] = makePage("Picture1(0)", QStringLiteral("Import Wizard - Step 1"), &frame);
    // The logo is a text character sized by the style sheet, so no picture has to be loaded.
    Image1 = label(frame, QStringLiteral("\u2665"), twRect(240, 360, 1200, 1200), "Image1");
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setStyleSheet("color: #c00000; font-size: 48px;");
    Image1->setToolTip(setting("MakerUrl", kMakerUrl));
    Image1->setAccessibleName(QStringLiteral("Logo Polar: sito del produttore"));
    makeLink(Image1);
    forms::MakeLink(Image1, [this] { Label8_Click(); });
    label(frame, QStringLiteral("Utilty per l'importazione dei dati relativi \n"
                                "all'altimetria memorizzati con il \ncardiofrequenzimetro."),
          twRect(1560, 360, 3360, 720), "Text1");
    // This label and the version below it stay empty until Form_Load fills them.
    lblLegal = label(frame, QString(), twRect(1560, 1080, 3360, 300), "lblLegal");
    lblVersion = label(frame, QString(), twRect(1560, 1380, 3360, 270), "lblVersion");
    Label8 = label(frame, QStringLiteral("Polar e il logo Polar, come il nome del suo software, "
                                         "sono marchi registrati di Polar Electro Oy."),
                   twRect(120, 1680, 4815, 420), "Label8");
    Label8->setWordWrap(true);
    Label8->setAlignment(Qt::AlignCenter);
    Label8->setStyleSheet("color: red;");
    Label8->setToolTip(setting("MakerUrl", kMakerUrl));
    makeLink(Label8);
    forms::MakeLink(Label8, [this] { Label8_Click(); });
    // The button columns start at 120, 1920 and 3720 twips for leaving, going back and going on;
    // this page has no way back.
    cmdStep1Exit = makeButton(Picture1[0], "cmdStep1Exit", QStringLiteral("&Esci"), 120);
    cmdStep1Ffw = makeButton(Picture1[0], "cmdStep1Ffw", QStringLiteral("&Avanti >>"), 3720);

    // Step 2: the file.
    Picture1[1] = makePage("Picture1(1)", QStringLiteral("Import Wizard - Step 2"), &frame);
    auto *t2 = label(frame, QStringLiteral("Digitare il nome del file che si desidera importare oppure "
                                           "effetuare la scelta aprendo la finestra di dialogo."),
                     twRect(240, 360, 4575, 720), "Text2");
    t2->setWordWrap(true);
    label(frame, QStringLiteral("Importa:"), twRect(240, 1320, 900, 315));
    txtStep2FileName = new QLineEdit(frame);
    txtStep2FileName->setObjectName("txtStep2FileName");
    txtStep2FileName->setGeometry(twRect(1140, 1290, 3255, 315));
    cmdStep2ShowDlg = new QPushButton(QStringLiteral("..."), frame);
    cmdStep2ShowDlg->setObjectName("cmdStep2ShowDlg");
    cmdStep2ShowDlg->setGeometry(twRect(4455, 1290, 435, 315));
    cmdStep2Exit = makeButton(Picture1[1], "cmdStep2Exit", QStringLiteral("&Esci"), 120);
    cmdStep2Rew = makeButton(Picture1[1], "cmdStep2Rew", QStringLiteral("<< &Indietro"), 1920);
    cmdStep2Ffw = makeButton(Picture1[1], "cmdStep2Ffw", QStringLiteral("&Avanti >>"), 3720);

    // Step 3: name and kind of the ride.
    Picture1[2] = makePage("Picture1(2)", QStringLiteral("Import Wizard - Step 3"), &frame);
    label(frame, QStringLiteral("Nome:"), twRect(240, 330, 900, 285));
    txtStep3Name = new QLineEdit(frame);
    txtStep3Name->setObjectName("txtStep3Name");
    txtStep3Name->setGeometry(twRect(1140, 300, 3735, 315));
    label(frame, QStringLiteral("Lunghezza:"), twRect(240, 720, 900, 285));
    lblStep3Lunghezza = valueLabel(frame, "lblStep3Lunghezza", twRect(1140, 690, 1095, 285), true,
                                   QStringLiteral("Lunghezza"));
    label(frame, QStringLiteral("Tempo:"), twRect(240, 1080, 900, 285));
    lblStep3Time = valueLabel(frame, "lblStep3Time", twRect(1140, 1050, 1095, 285), true, QStringLiteral("Tempo"));
    lblStep3LegQini = label(frame, QStringLiteral("Quota Iniziale:"), twRect(2520, 720, 1200, 285), "lblStep3LegQini");
    lblStep3Qini = valueLabel(frame, "lblStep3Qini", twRect(3780, 690, 1095, 285), true,
                              QStringLiteral("Quota Iniziale"));
    lblStep3LegQfin = label(frame, QStringLiteral("Quota Finale:"), twRect(2520, 1080, 1200, 285), "lblStep3LegQfin");
    lblStep3Qfin = valueLabel(frame, "lblStep3Qfin", twRect(3780, 1050, 1095, 285), true,
                              QStringLiteral("Quota Finale"));
    // The altitudes start hidden because the mixed kind is preselected below, and Import writes
    // them for climbs only. Qt keeps an explicitly hidden child hidden when its page is shown.
    for (QWidget *w : {static_cast<QWidget *>(lblStep3LegQini), static_cast<QWidget *>(lblStep3Qini),
                       static_cast<QWidget *>(lblStep3LegQfin), static_cast<QWidget *>(lblStep3Qfin)})
        w->hide();
    auto *kind = new QGroupBox(QStringLiteral("Tipo di Percorso"), frame);
    kind->setObjectName("Frame2");
    // From just under the time row to the foot of the page; a layout keeps the two
    // options under the frame's title whatever the height of our font.
    kind->setGeometry(twRect(240, 1350, 2895, 810));
    // The indexes are the same numbers as HrmWriter::Climb and HrmWriter::Route. Sharing one
    // parent makes the two buttons exclude each other.
    Option1[0] = new QRadioButton(QStringLiteral("Esclusivamente &Salita"), kind);
    Option1[0]->setObjectName("Option1(0)");
    Option1[1] = new QRadioButton(QStringLiteral("&Misto o pianeggiante"), kind);
    Option1[1]->setObjectName("Option1(1)");
    auto *options = new QVBoxLayout(kind);
    options->setContentsMargins(tw(120), 0, 0, 0);
    options->setSpacing(0);
    options->addWidget(Option1[0]);
    options->addWidget(Option1[1]);
    // Checking a button from code emits no clicked signal, so Option1_Click does not run for this;
    // the altitude labels have to be hidden separately above.
    Option1[1]->setChecked(true);
    Check1 = new QCheckBox(QStringLiteral("Importa tempo"), frame);
    Check1->setObjectName("Check1");
    Check1->setLayoutDirection(Qt::RightToLeft);
    Check1->setGeometry(twRect(3180, 1680, 1695, 285));
    Check1->setToolTip(QStringLiteral("Selezionare la casella se si desidera importare anche il tempo."));
    cmdStep3Exit = makeButton(Picture1[2], "cmdStep3Exit", QStringLiteral("&Esci"), 120);
    cmdStep3Rew = makeButton(Picture1[2], "cmdStep3Rew", QStringLiteral("<< &Indietro"), 1920);
    cmdStep3Ffw = makeButton(Picture1[2], "cmdStep3Ffw", QStringLiteral("&Avanti >>"), 3720);

    // Extra page: data of the time record.
    pctExtraData = makePage("pctExtraData", QStringLiteral("Dati Aggiuntivi"), &frame);
    // Three parallel lists: entry i of each one describes row i, so a row added to one needs its
    // place in the others and in the loop's bound.
    const char *extraCaptions[] = {"Nome:", "Lunghezza:", "Data:", "Tempo:", "Velocità:"};
    QLabel **extra[] = {&lblExtraName, &lblExtraLung, &lblExtraDate, &lblExtraTime, &lblExtraVel};
    const char *extraNames[] = {"lblExtraName", "lblExtraLung", "lblExtraDate", "lblExtraTime", "lblExtraVel"};
    for (int i = 0; i < 5; ++i) {
        // Rows lie 360 twips apart, from 300 to 1740; captions sit 30 lower to line up with the
        // text in the boxes.
        const int y = 300 + i * 360;
        label(frame, QString::fromUtf8(extraCaptions[i]), twRect(240, y + 30, 900, 285));
        // The name has the full width to itself. The other boxes end at 1140 + 1095 = 2235, short
        // of the gear frame, which starts at 2400 beside them.
        const int w = i == 0 ? 3735 : 1095;
        *extra[i] = valueLabel(frame, extraNames[i], twRect(1140, y, w, 285), i != 0,
                               QString::fromUtf8(extraCaptions[i]).remove(QLatin1Char(':')));
    }
    Frame9 = new QGroupBox(QStringLiteral("Rapporti Usati"), frame);
    Frame9->setObjectName("Frame9");
    Frame9->setGeometry(twRect(2400, 660, 2475, 1200));
    label(Frame9, QStringLiteral("Rapporto Anteriore:"), twRect(120, 300, 1560, 285));
    txtAnt = new QLineEdit(Frame9);
    txtAnt->setObjectName("txtAnt");
    txtAnt->setGeometry(twRect(1740, 270, 615, 315));
    txtAnt->setToolTip(QStringLiteral("Inserire il rapporto anteriore mediamente usato."));
    label(Frame9, QStringLiteral("Rapporto Posteriore:"), twRect(120, 750, 1560, 285));
    txtPost = new QLineEdit(Frame9);
    txtPost->setObjectName("txtPost");
    txtPost->setGeometry(twRect(1740, 720, 615, 315));
    txtPost->setToolTip(QStringLiteral("Inserire il rapporto posteriore mediamente usato."));
    // eventFilter sees the focus leave these boxes and calls their LostFocus handlers.
    txtAnt->installEventFilter(this);
    txtPost->installEventFilter(this);
    cmdExtraExit = makeButton(pctExtraData, "cmdExtraExit", QStringLiteral("&Esci"), 120);
    cmdExtraRew = makeButton(pctExtraData, "cmdExtraRew", QStringLiteral("<< &Indietro"), 1920);
    cmdExtraFwd = makeButton(pctExtraData, "cmdExtraFwd", QStringLiteral("&Avanti >>"), 3720);

    // Step 4: the destination.
    Picture1[3] = makePage("Picture1(3)", QStringLiteral("Import Wizard - Step 4"), &frame);
    label(frame, QStringLiteral("Digitare il nome della tabella di destinazione oppure \n"
                                "effetuare la scelta aprendo la finestra di dialogo."),
          twRect(240, 360, 4575, 720), "Text3");
    label(frame, QStringLiteral("Destinazione:"), twRect(240, 1320, 1080, 315));
    // Starts further right than the box of step 2 for the longer caption, yet both end at 4395
    // twips, just before the button at 4455.
    txtStep4FileName = new QLineEdit(frame);
    txtStep4FileName->setObjectName("txtStep4FileName");
    txtStep4FileName->setGeometry(twRect(1320, 1290, 3075, 315));
    cmdStep4ShowDlg = new QPushButton(QStringLiteral("..."), frame);
    cmdStep4ShowDlg->setObjectName("cmdStep4ShowDlg");
    cmdStep4ShowDlg->setGeometry(twRect(4455, 1290, 435, 315));
    cmdStep4Exit = makeButton(Picture1[3], "cmdStep4Exit", QStringLiteral("&Esci"), 120);
    cmdStep4Rew = makeButton(Picture1[3], "cmdStep4Rew", QStringLiteral("<< &Indietro"), 1920);
    cmdStep4Ffw = makeButton(Picture1[3], "cmdStep4Ffw", QStringLiteral("&Avanti >>"), 3720);

    // Step 5: adjustment and import.
    Picture1[4] = makePage("Picture1(4)", QStringLiteral("Import Wizard - Step 5"), &frame);
    label(frame, QStringLiteral("Altezza iniziale:"), twRect(240, 360, 1320, 285));
    // Its text becomes startAltitudeCaption, from which Import subtracts the first sample's
    // altitude, so it must stay readable as a 16-bit whole number.
    lblAdj = valueLabel(frame, "lblAdj", twRect(1620, 330, 900, 315), false, QStringLiteral("Altezza iniziale"));
    lblAdj->setAlignment(Qt::AlignCenter);
    lblAdj->setToolTip(QStringLiteral("Altezza iniziale"));
    cmdAdjP = new QPushButton(QStringLiteral("+"), frame);
    cmdAdjP->setObjectName("cmdAdjP");
    cmdAdjP->setGeometry(twRect(2580, 330, 315, 315));
    cmdAdjP->setToolTip(QStringLiteral("Incremeta l'altezza iniziale"));
    cmdAdjM = new QPushButton(QStringLiteral("-"), frame);
    cmdAdjM->setObjectName("cmdAdjM");
    cmdAdjM->setGeometry(twRect(2940, 330, 315, 315));
    cmdAdjM->setToolTip(QStringLiteral("Decremeta l'altezza iniziale"));
    auto *filterCaption = label(frame, QStringLiteral("Applica Filtro:"), twRect(240, 810, 1320, 285));
    cmbFilter = new QComboBox(frame);
    cmbFilter->setObjectName("cmbFilter");
    filterCaption->setBuddy(cmbFilter);   // a list box is read by its value: the label says what for
    cmbFilter->setGeometry(twRect(1620, 780, 1635, 315));
    // The position in this list is what HrmWriter::FilterStep takes: item 4, 500 m, gives 0.5.
    // Changing the order or adding an item means changing that table and its limit of 6 too.
    cmbFilter->addItems({QStringLiteral("0- Nessun Filtro"), QStringLiteral("1- 100 m"), QStringLiteral("2- 200 m"),
                         QStringLiteral("3- 250 m"), QStringLiteral("4- 500 m"), QStringLiteral("5- 1000 m")});
    cmbFilter->setToolTip(QStringLiteral("Impostare il periodo di campionamento minimo. "));
    lblIdPers = label(frame, QStringLiteral("Codice Personale:"), twRect(3420, 300, 1455, 285), "lblIdPers");
    List1 = new QListWidget(frame);
    List1->setObjectName("List1");
    List1->setGeometry(twRect(3420, 600, 1455, 1080));
    List1->setToolTip(QStringLiteral("Selezionare il proprio codice."));
    ProgressBar1 = new QProgressBar(frame);
    ProgressBar1->setObjectName("ProgressBar1");
    ProgressBar1->setGeometry(twRect(240, 1800, 4635, 255));
    ProgressBar1->setTextVisible(false);

    // Boxes are read by their captions, small buttons by what they do.
    txtStep2FileName->setAccessibleName(QStringLiteral("File da importare"));
    cmdStep2ShowDlg->setAccessibleName(QStringLiteral("Scegli il file da importare"));
    txtStep3Name->setAccessibleName(QStringLiteral("Nome"));
    txtAnt->setAccessibleName(QStringLiteral("Rapporto Anteriore"));
    txtPost->setAccessibleName(QStringLiteral("Rapporto Posteriore"));
    txtStep4FileName->setAccessibleName(QStringLiteral("Destinazione"));
    cmdStep4ShowDlg->setAccessibleName(QStringLiteral("Scegli la destinazione"));
    cmdAdjP->setAccessibleName(QStringLiteral("Aumenta l'altezza iniziale"));
    cmdAdjM->setAccessibleName(QStringLiteral("Diminuisci l'altezza iniziale"));
    cmbFilter->setAccessibleName(QStringLiteral("Applica Filtro"));
    List1->setAccessibleName(QStringLiteral("Codice Personale"));
    // Stays out of sight until it is shown explicitly; showing the page alone does not bring it
    // up.
    ProgressBar1->hide();
    cmdStep5Exit = makeButton(Picture1[4], "cmdStep5Exit", QStringLiteral("&Esci"), 120);
    cmdStep5Rew = makeButton(Picture1[4], "cmdStep5Rew", QStringLiteral("<< &Indietro"), 1920);
    // Form_Unload reads this button's enabled state as the sign of a running import. Disabling it
    // for another reason would also keep the window from closing.
    cmdStep5Import = makeButton(Picture1[4], "cmdStep5Import", QStringLiteral("Im&porta"), 3720);

    // End page.
    Picture1[5] = makePage("Picture1(5)", QStringLiteral("Import Wizard - Fine"), &frame);
    auto *pic = label(frame, QStringLiteral("\u2714"), twRect(240, 360, 900, 900), "Image2");
    pic->setAlignment(Qt::AlignCenter);
    pic->setStyleSheet("color: #008000; font-size: 40px;");
    Label1 = label(frame, QStringLiteral("Importazione terminata con successo !!!"), twRect(1260, 480, 3615, 285),
                   "Label1");
    Label5 = label(frame, QString(), twRect(1260, 900, 3615, 570), "Label5");
    Label5->setWordWrap(true);
    Label9 = label(frame, App::ProductName() + QStringLiteral(" Home Page"), twRect(120, 1740, 4815, 285),
                   "Label9");
    Label9->setAlignment(Qt::AlignCenter);
    Label9->setStyleSheet("color: blue;");
    Label9->setToolTip(QStringLiteral("Visit Home page"));
    makeLink(Label9);
    forms::MakeLink(Label9, [this] { Label9_Click(); });
    cmdFineExit = makeButton(Picture1[5], "cmdFineExit", QStringLiteral("&Esci"), 120);

    // A mouse release on one of these labels is caught in eventFilter before the label handles it.
    for (QLabel *l : {Image1, Label8, Label9})
        l->installEventFilter(this);

    // Wiring
    for (QPushButton *b : {cmdStep1Exit, cmdStep2Exit, cmdStep3Exit, cmdExtraExit, cmdStep4Exit, cmdStep5Exit,
                           cmdFineExit})
        connect(b, &QPushButton::clicked, this, &frmPlimport::cmdExit_Click);
    connect(cmdStep1Ffw, &QPushButton::clicked, this, &frmPlimport::cmdStep1Ffw_Click);
    connect(cmdStep2Rew, &QPushButton::clicked, this, &frmPlimport::cmdStep2Rew_Click);
    connect(cmdStep2Ffw, &QPushButton::clicked, this, &frmPlimport::cmdStep2Ffw_Click);
    connect(cmdStep3Rew, &QPushButton::clicked, this, &frmPlimport::cmdStep3Rew_Click);
    connect(cmdStep3Ffw, &QPushButton::clicked, this, &frmPlimport::cmdStep3Ffw_Click);
    connect(cmdExtraRew, &QPushButton::clicked, this, &frmPlimport::cmdExtraRew_Click);
    connect(cmdExtraFwd, &QPushButton::clicked, this, &frmPlimport::cmdExtraFwd_Click);
    connect(cmdStep4Rew, &QPushButton::clicked, this, &frmPlimport::cmdStep4Rew_Click);
    connect(cmdStep4Ffw, &QPushButton::clicked, this, &frmPlimport::cmdStep4Ffw_Click);
    connect(cmdStep5Rew, &QPushButton::clicked, this, &frmPlimport::cmdStep5Rew_Click);
    connect(cmdStep5Import, &QPushButton::clicked, this, &frmPlimport::cmdStep5Import_Click);
    // clicked reports the user's choice alone, not a change made by setChecked. The lambda adds
    // the index, which the signal does not carry.
    connect(Option1[0], &QRadioButton::clicked, this, [this] { Option1_Click(0); });
    connect(Option1[1], &QRadioButton::clicked, this, [this] { Option1_Click(1); });
    connect(cmdAdjP, &QPushButton::clicked, this, &frmPlimport::cmdAdjP_Click);
    connect(cmdAdjM, &QPushButton::clicked, this, &frmPlimport::cmdAdjM_Click);
    connect(cmdStep2ShowDlg, &QPushButton::clicked, this, &frmPlimport::cmdStep2ShowDlg_Click);
    connect(cmdStep4ShowDlg, &QPushButton::clicked, this, &frmPlimport::cmdStep4ShowDlg_Click);

    // Comes last, since it fills labels and sets the focus on a button created above.
    Form_Load();
}

frmPlimport::~frmPlimport() = default;

// Makes a page with its titled frame and returns the page; frame must not be null, as it receives
// the box that holds the contents. The object names follow from name: Picture1(0) gives
// Picture1(0)_Frame and Picture1(0)_Caption.
QWidget *frmPlimport::makePage(const QString &name, const QString &caption, QGroupBox **frame)
{
    auto *page = new QWidget(this);
    page->setObjectName(name);
    // All pages cover the same rectangle, so showing two at once would leave one covering the
    // other.
    page->setGeometry(twRect(0, 0, 5295, 3135));
    page->setAccessibleName(caption);   // the step, as its title shows it
    page->hide();
    auto *f = new QGroupBox(page);
    f->setObjectName(name + "_Frame");
    f->setGeometry(twRect(120, 120, 5055, 2175));
    auto *title = new QLabel(caption, f);
    title->setObjectName(name + "_Caption");
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(8.25);
    font.setUnderline(true);
    title->setFont(font);
    title->setStyleSheet("color: blue;");
    title->move(tw(120), 0);
    // Measured after the font is set; earlier it would take the size for the inherited font and
    // could cut the title.
    title->adjustSize();
    *frame = f;
    return page;
}

// Buttons stand on the page below the frame, which ends at 120 + 2175 = 2295. At 1455 wide, the
// last column ends at 3720 + 1455 = 5175, level with the frame's right edge.
QPushButton *frmPlimport::makeButton(QWidget *page, const QString &name, const QString &caption, int xTwips)
{
    auto *b = new QPushButton(caption, page);
    b->setObjectName(name);
    b->setGeometry(twRect(xTwips, 2520, 1455, 495));
    // Qt makes a dialog's push buttons automatic defaults; left so, Enter in a text box could
    // press one of them.
    b->setAutoDefault(false);
    return b;
}

void frmPlimport::Form_Load()
{
    // makePage left every page hidden, so the wizard would open blank without this.
    Picture1[0]->show();
    // The links come before the buttons in the Tab order, as on screen; the
    // wizard opens on its way forward, where "<< Indietro" of step 2 comes back.
    cmdStep1Ffw->setFocus();
    lblVersion->setText("Versione: " + QString::number(App::Major()) + "." + QString::number(App::Minor()));
    lblLegal->setText(App::LegalCopyright());
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->availableGeometry();
        // Centres the window in the area free of taskbars: with 1920 by 1040 available, (959, 519)
        // minus (175, 107) puts the corner at (784, 412). With no screen reported the position is
        // left alone.
        move(s.center() - rect().center());
    }
}

// Decides whether the window may close. cancel is only ever set to true, so the caller must pass
// it in as false.
void frmPlimport::Form_Unload(bool &cancel)
{
    // While an import runs its buttons are disabled, and the window stays.
    if (!cmdStep5Import->isEnabled()) {
        forms::Beep();
        cancel = true;
        return;
    }
    // Closing hides the dialog but does not by itself destroy it, so the database is let go here
    // rather than in a destructor.
    writer_.CloseWorkspace();
}

// Does not call QDialog::closeEvent, whose default is to call reject. Since reject is overridden
// to call close, passing the event on would lead back into closing.
void frmPlimport::closeEvent(QCloseEvent *event)
{
    bool cancel = false;
    Form_Unload(cancel);
    if (cancel)
        event->ignore();
    else
        event->accept();
}

// QDialog::reject would hide the window with no close event, and so without asking Form_Unload.
void frmPlimport::reject()
{
    // Escape closes the window by the same rule as its close box.
    close();
}

// Handles two kinds of event for the widgets it was installed on: lost focus and mouse release.
// Only a handled link click is swallowed; a lost focus still goes on to the box, which needs it to
// drop its cursor.
bool frmPlimport::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut && (watched == txtAnt || watched == txtPost)) {
        // The reason tells a real move, by Tab or mouse, from a window switch or an opened menu,
        // after which the focus can come back.
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // A box that is leaving the screen or a window losing activation is not
        // the user moving on from the box.
        if (static_cast<QWidget *>(watched)->isVisible() && reason != Qt::ActiveWindowFocusReason
            && reason != Qt::PopupFocusReason) {
            if (watched == txtAnt)
                txtAnt_LostFocus();
            else
                txtPost_LostFocus();
        }
    } else if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == Image1 || watched == Label8) {
            Label8_Click();
            return true;
        }
        if (watched == Label9) {
            Label9_Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmPlimport::ShowErrMsg(const QString &description)
{
    // Shows the text as it stands, in the form HrmWriter::Message describes for errorBox: an
    // exclamation box.
    forms::MsgBox(description, forms::vbExclamation);
}

void frmPlimport::setBusy(bool busy)
{
    // Override cursors stack in Qt, so only a change of state pushes or pops one: two calls with
    // true add a single cursor, and one call with false removes it. A call that repeats the
    // current state does nothing.
    if (busy && !busy_)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else if (!busy && busy_)
        QApplication::restoreOverrideCursor();
    busy_ = busy;
}

} // namespace pulsefetch

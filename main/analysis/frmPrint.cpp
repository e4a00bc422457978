#include "main/analysis/frmPrint.h"
#include "platform/forms/Accessible.h"

#include "main/shell/bikeroutine.h"
#include "platform/com/com.h"
#include "platform/com/dispatch.h"
#include "platform/forms/Keys.h"
#include "platform/forms/Dialogs.h"
#include "platform/vb/vb.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using namespace bikeroutine;

namespace {
const char *const kProgID = "Gridpress.tykTPrt";
const char *const kSezione = "frmPrint";
// Margin index -> control property and settings key.
const char *const kProprieta[4] = {"MarginRight", "MarginLeft", "MarginTop", "MarginBottom"};
const char *const kChiavi[4] = {"marg_r", "marg_l", "marg_t", "marg_b"};

QRect Twips(double l, double t, double w, double h)
{
    return QRect(forms::TwipsToPixelsX(l), forms::TwipsToPixelsY(t), forms::TwipsToPixelsX(w),
                 forms::TwipsToPixelsY(h));
}

// The control, from the library beside the program. It is registered on first use,
// and again when the registration names another copy of the library (another
// installation or build), which may not match this program or may be any file.
QObject *CreaControllo(QWidget *parent)
{
    const QString progId = QString::fromLatin1(kProgID);
    const QString nostra = QDir(App::Path()).filePath(QStringLiteral("libgridpress.so"));
    const QString clsid = com::ClsidFromProgID(progId);
    const QString registrata = clsid.isEmpty() ? QString() : com::InprocServer(clsid);
    const bool altrove = QFileInfo::exists(nostra)
                         && QFileInfo(registrata).canonicalFilePath() != QFileInfo(nostra).canonicalFilePath();
    if (!com::IsRegistered(progId) || altrove)
        com::RegisterLibrary(nostra);
    return com::CreateObject(progId, parent);
}
} // namespace

frmPrint::frmPrint(QWidget *parent) : forms::Form(parent)
{
    setObjectName(QStringLiteral("frmPrint"));
    forms::AnnounceAsDialog(this);
    setCaption(QStringLiteral("Stampa..."));
    // A fixed dialog of its own, not an MDI child: no minimise or maximise button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    menuBar = new QMenuBar(this);
    mnuImpostazioni = menuBar->addMenu(QStringLiteral("&Impostazioni"));
    mnuImpostazioni->setObjectName(QStringLiteral("mnuImpostazioni"));
    mnuPrint = mnuImpostazioni->addAction(QStringLiteral("Imposta &Stampante..."));
    mnuPrint->setObjectName(QStringLiteral("mnuPrint"));
    mnuMargini = mnuImpostazioni->addAction(QStringLiteral("Imposta &Margini..."));
    mnuMargini->setObjectName(QStringLiteral("mnuMargini"));
    mnuFont = mnuImpostazioni->addAction(QStringLiteral("Seleziona &Font..."));
    mnuFont->setObjectName(QStringLiteral("mnuFont"));

    auto *client = new QWidget(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(menuBar);
    layout->addWidget(client);
    client->setFixedSize(forms::TwipsToPixelsX(4635), forms::TwipsToPixelsY(1650 - 300));

    cmdPrint = new QPushButton(QStringLiteral("Stam&pa"), client);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    cmdPrint->setGeometry(Twips(240, 120, 1935, 420));
    cmdCancel = new QPushButton(QStringLiteral("&Annulla"), client);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(Twips(2400, 120, 1935, 420));
    cmdCancel->setEnabled(false);
    Label1 = new QLabel(QStringLiteral("Pagina Numero:"), client);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(Twips(240, 720, 1935, 300));
    Label1->hide();
    lblNrPage = new QLabel(client);
    lblNrPage->setObjectName(QStringLiteral("lblNrPage"));
    lblNrPage->setGeometry(Twips(2400, 690, 1935, 330));
    lblNrPage->setFrameStyle(QFrame::Box | QFrame::Plain);
    lblNrPage->setAlignment(Qt::AlignCenter);
    QFont grassetto = lblNrPage->font();
    grassetto.setBold(true);
    lblNrPage->setFont(grassetto);
    lblNrPage->hide();
    // Heard as what it counts, not as a bare number.
    forms::NameReadout(lblNrPage, QStringLiteral("Pagina Numero"));

    // The margin editor covers the whole dialog while it is shown.
    Picture1 = new QWidget(client);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setGeometry(0, 0, client->width(), client->height());
    Picture1->setAutoFillBackground(true);
    Picture1->hide();
    const char *etichette[4] = {"Margine destro (mm):", "Margine sinistro (mm):", "Margine superiore (mm):",
                                "Margine inferiore (mm):"};
    for (int i = 0; i < 4; ++i) {
        const double top = 30 + i * 300;
        Label2[i] = new QLabel(QString::fromUtf8(etichette[i]), Picture1);
        Label2[i]->setObjectName(QStringLiteral("Label2(%1)").arg(i));
        Label2[i]->setGeometry(Twips(120, top, 1900, 270));
        Text1[i] = new QLineEdit(Picture1);
        Text1[i]->setObjectName(QStringLiteral("Text1(%1)").arg(i));
        Text1[i]->setReadOnly(true);
        Text1[i]->setGeometry(Twips(2040, top, 600, 270));
        VScroll1[i] = new QScrollBar(Qt::Vertical, Picture1);
        VScroll1[i]->setObjectName(QStringLiteral("VScroll1(%1)").arg(i));
        VScroll1[i]->setRange(0, 100);
        VScroll1[i]->setGeometry(Twips(2650, top, 240, 270));
        connect(VScroll1[i], &QScrollBar::valueChanged, this, [this, i] { VScroll1_Change(i); });
        connect(Text1[i], &QLineEdit::textChanged, this, [this, i] { Text1_Change(i); });
    }
    Command1 = new QPushButton(QStringLiteral("&Ok"), Picture1);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(Twips(3150, 480, 1200, 420));
    // The margin labels were measured in a narrower face than ours: they get the width
    // their text needs, and the boxes, bars, button and dialog move right by as much.
    int serve = 0;
    for (QLabel *l : Label2)
        serve = std::max(serve, l->sizeHint().width());
    if (const int dx = serve - Label2[0]->width(); dx > 0) {
        for (int i = 0; i < 4; ++i) {
            Label2[i]->resize(serve, Label2[i]->height());
            Text1[i]->move(Text1[i]->x() + dx, Text1[i]->y());
            VScroll1[i]->move(VScroll1[i]->x() + dx, VScroll1[i]->y());
        }
        Command1->move(Command1->x() + dx, Command1->y());
        client->setFixedWidth(client->width() + dx);
        Picture1->resize(client->width(), client->height());
    }

    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    // Esc closes the dialog as its close box does (a running job is cancelled first).
    forms::setCancel(this, nullptr);
    connect(mnuMargini, &QAction::triggered, this, [this] { mnuMargini_Click(); });
    connect(mnuFont, &QAction::triggered, this, [this] { mnuFont_Click(); });
    connect(mnuPrint, &QAction::triggered, this, [this] { mnuPrint_Click(); });

    tykTPrt1 = CreaControllo(this);
    tykTPrt1->setObjectName(QStringLiteral("tykTPrt1"));
    // The control answers through pointer arguments, so its events are connected directly.
    connect(tykTPrt1, SIGNAL(NewPageStart(int, bool *)), this, SLOT(tykTPrt1_NewPageStart(int, bool *)),
            Qt::DirectConnection);
    connect(tykTPrt1, SIGNAL(CancelWork(bool *)), this, SLOT(tykTPrt1_CancelWork(bool *)), Qt::DirectConnection);
    connect(tykTPrt1, SIGNAL(PrintRequest(bool *)), this, SLOT(tykTPrt1_PrintRequest(bool *)),
            Qt::DirectConnection);
    connect(tykTPrt1, SIGNAL(EndPrint(bool *)), this, SLOT(tykTPrt1_EndPrint(bool *)), Qt::DirectConnection);
    layout->setAlignment(client, Qt::AlignHCenter);
    adjustSize();
    setFixedSize(sizeHint());
    designWidth_ = width();
}

frmPrint::~frmPrint() = default;

// The caller's caption ("Stampa di " and its own) is read whole: the dialog
// widens for it, beside the title bar's icon and button.
void frmPrint::changeEvent(QEvent *e)
{
    forms::Form::changeEvent(e);
    if (e->type() != QEvent::WindowTitleChange || designWidth_ == 0)
        return;
    QFont bold = font();
    bold.setBold(true);
    const int need = QFontMetrics(bold).horizontalAdvance(windowTitle()) + 160;
    setFixedWidth(std::max(designWidth_, need));
}

float frmPrint::Margine(int index) const
{
    return tykTPrt1->property(kProprieta[index]).toFloat();
}

void frmPrint::setMargine(int index, float mm)
{
    tykTPrt1->setProperty(kProprieta[index], mm);
}

void frmPrint::Form_Load()
{
    Tag = QStringLiteral("LOADING");
    tykTPrt1->setProperty("FootText", App::EXEName() + QStringLiteral(" ") + QString::number(App::Major())
                                          + QStringLiteral(".") + QString::number(App::Minor()));
    // Read in the order right, left, bottom, top.
    for (int i : {0, 1, 3, 2}) {
        const QString testo = GetIniString(IniFile, QString::fromLatin1(kSezione), QString::fromLatin1(kChiavi[i]),
                                           QStringLiteral("15"));
        int mm = 15;
        try {
            mm = vb::CInt(QVariant(testo));
        } catch (const vb::Error &) {
            // A stored margin that is not a number keeps the default.
        }
        // The editor reaches 0 to 100 mm only.
        setMargine(i, static_cast<float>(std::clamp(mm, 0, 100)));
    }
    for (int i = 0; i < 4; ++i) {
        const float m = Margine(i);
        Text1[i]->setText(vb::CStr(m));
        VScroll1[i]->setValue(100 - static_cast<int>(m));
    }
    CenterForm(this);
    Tag.clear();
}

void frmPrint::Form_Unload(bool &cancel)
{
    if (m_inJob) {
        // A running job is cancelled first; the dialog goes once the job has
        // returned, so nothing is freed under it.
        cmdCancel_Click();
        QMetaObject::invokeMethod(tykTPrt1, "CancelJob", Qt::DirectConnection);
        m_unloadPending = true;
        cancel = true;
        return;
    }
    // Written in the order right, left, bottom, top.
    for (int i : {0, 1, 3, 2})
        WriteIniString(IniFile, QString::fromLatin1(kSezione), QString::fromLatin1(kChiavi[i]), vb::CStr(Margine(i)));
}

void frmPrint::cmdPrint_Click()
{
    if (m_inJob)
        return;
    m_inJob = true;
    cmdPrint->setEnabled(false);
    cmdCancel->setEnabled(true);
    cmdCancelTag.clear();
    Label1->show();
    lblNrPage->show();
    Label1->repaint();
    lblNrPage->repaint();
    dao::Database *db = DbBike.get();
    QMetaObject::invokeMethod(tykTPrt1, "StartPreviewSQL", Qt::DirectConnection, Q_ARG(dao::Database *, db),
                              Q_ARG(QString, PrintSQL), Q_ARG(QString, Titolo));
    Label1->hide();
    lblNrPage->hide();
    lblNrPage->clear();
    cmdCancel->setEnabled(false);
    cmdPrint->setEnabled(true);
    // "&Annulla" held the keyboard during the job and, disabled, gave it to
    // nothing: the print button takes it back.
    if (QWidget *f = focusWidget(); !f || !f->isEnabled() || !f->isVisible())
        cmdPrint->setFocus(Qt::OtherFocusReason);
    m_inJob = false;
    if (m_unloadPending) {
        m_unloadPending = false;
        // Not from inside this handler: the dialog is deleted by the unload.
        QTimer::singleShot(0, [] { forms::Forms::unload<frmPrint>(); });
    }
}

void frmPrint::cmdCancel_Click()
{
    cmdCancelTag = QStringLiteral("CANCEL");
    Label1->hide();
    lblNrPage->hide();
}

void frmPrint::Command1_Click()
{
    Picture1->hide();
}

void frmPrint::mnuMargini_Click()
{
    Picture1->show();
    Picture1->raise();
}

void frmPrint::mnuFont_Click()
{
    QMetaObject::invokeMethod(tykTPrt1, "DialogPrtFont", Qt::DirectConnection);
}

void frmPrint::mnuPrint_Click()
{
    QMetaObject::invokeMethod(tykTPrt1, "DialogSetPrinter", Qt::DirectConnection);
}

void frmPrint::VScroll1_Change(int index)
{
    // The bars run inverted: thumb up, larger margin.
    Text1[index]->setText(QString::number(100 - VScroll1[index]->value()));
}

void frmPrint::Text1_Change(int index)
{
    if (Tag == QStringLiteral("LOADING"))
        return;
    setMargine(index, static_cast<float>(vb::Int(vb::Val(Text1[index]->text()))));
}

void frmPrint::tykTPrt1_NewPageStart(int NrPagina, bool *Cancel)
{
    lblNrPage->setText(QString::number(NrPagina));
    lblNrPage->repaint();
    QCoreApplication::processEvents();
    if (!cmdCancelTag.isEmpty())
        *Cancel = true;
}

void frmPrint::tykTPrt1_CancelWork(bool *Cancel)
{
    QCoreApplication::processEvents();
    if (!cmdCancelTag.isEmpty())
        *Cancel = true;
}

void frmPrint::tykTPrt1_PrintRequest(bool *Cancel)
{
    if (forms::MsgBox(QStringLiteral("Desideri Stampare?"), forms::vbYesNo) != forms::vbYes)
        *Cancel = true;
}

void frmPrint::tykTPrt1_EndPrint(bool *ClosePreview)
{
    if (forms::MsgBox(QString::fromUtf8("La Stampa è terminata.\nUscire dall'anteprima?"),
                      forms::vbYesNo + forms::vbQuestion)
        == forms::vbYes)
        *ClosePreview = true;
}

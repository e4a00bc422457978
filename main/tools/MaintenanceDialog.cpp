/*
 * Builds the small dialog and runs its life from Form_Load to Unload, leaving the job itself to
 * the derived class's Command1_Click. Form_Load fills in the caption and starts the timer, whose
 * ticks swap the picture. The derived class brackets its work with SetBusy and ends with Unload.
 * SetBusy also records that the job has begun, which is what reject consults.
 */
#include <cstdio>
#undef EOF   // the C library's macro would hide Recordset::EOF

#include "main/tools/MaintenanceDialog.h"

#include "main/shell/MDIfrmBike.h"
#include "main/shell/bikeroutine.h"
#include "main/tools/Maintenance.h"
#include "platform/forms/Accessible.h"
#include "platform/forms/Forms.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

using namespace bikeroutine;

MaintenanceDialog::MaintenanceDialog(const QString &designCaption, const QString &command1Caption,
                                     const QString &captionLead, const QString &secondFrame, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      captionLead_(captionLead), secondFrame_(secondFrame)
{
    setWindowTitle(designCaption);
    setModal(true);

    Picture1 = new QLabel(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setAccessibleName(QStringLiteral("Animazione"));
    Picture1->setFixedSize(32, 32);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    forms::NameReadout(Label1, QStringLiteral("Stato"));
    Label1->setMinimumWidth(340);
    Command1 = new QPushButton(command1Caption, this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setAccessibleName(QString(command1Caption).remove(QLatin1Char('&')));
    Command1->setDefault(true);
    Command2 = new QPushButton(QStringLiteral("&Annulla"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setAccessibleName(QStringLiteral("Annulla"));
    // Without this, Command2 would take over as the default button when it gets the focus, and
    // Enter would cancel; now Enter stays with Command1.
    Command2->setAutoDefault(false);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    // The virtual call is made at click time, not during construction, so it reaches the derived
    // class's override.
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });

    auto *g = new QGridLayout(this);
    g->setContentsMargins(14, 14, 14, 12);
    g->addWidget(Picture1, 0, 0, Qt::AlignTop);
    g->addWidget(Label1, 0, 1);
    auto *h = new QHBoxLayout;
    h->addStretch(1);
    h->addWidget(Command1);
    h->addWidget(Command2);
    g->addLayout(h, 1, 0, 1, 2);
}

void MaintenanceDialog::Form_Load()
{
    AnimFlag = true;
    setWindowTitle(captionLead_ + GetFileTitle(tools::ChosenPath()) + QStringLiteral("..."));
    Label1->setText(QStringLiteral("Pronto."));
    setFixedSize(sizeHint());
    CenterForm(this);
    Timer1->start();
}

void MaintenanceDialog::Command2_Click()
{
    Unload();
}

void MaintenanceDialog::Timer1_Timer()
{
    // The timer first fires after 1000 ms, so the picture is empty for the first second. Then
    // n_vimo shows, a second later secondFrame_, and the cycle repeats every two seconds.
    if (MDIfrmBike *w = MDIfrmBike::instance())
        Picture1->setPixmap(w->ImageList1Picture(AnimFlag ? QStringLiteral("n_vimo") : secondFrame_, 32));
    AnimFlag = !AnimFlag;
}

void MaintenanceDialog::SetBusy(bool busy)
{
    // Never goes back to false: SetBusy(false) restores the label, but Escape stays without effect
    // once a job has begun.
    started_ = started_ || busy;
    Label1->setFrameStyle(busy ? QFrame::Box | QFrame::Plain : QFrame::NoFrame);
    Label1->setText(busy ? QStringLiteral(" Operazione in corso, attendere...") : QStringLiteral(" Pronto."));
    forms::Screen::setMousePointer(busy ? forms::vbHourglass : forms::vbDefault);
    // Painted synchronously, because a job that runs inside the click handler does not return to
    // the event loop to have the label drawn.
    repaint();
}

void MaintenanceDialog::Unload()
{
    Timer1->stop();
    forms::Forms::unload(this);
}

// No close box: Escape is "&Annulla" until the job starts, then the job's end
// is the way out.
void MaintenanceDialog::reject()
{
    if (!started_ && Command2->isEnabled())
        Command2_Click();
}

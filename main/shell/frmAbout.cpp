/*
 * Builds the about box in its constructor, fills in version and user data, and then reacts to
 * three things: clicks on the two links, double-clicks on the box, and attempts to move it. The
 * link labels pass their index to one shared handler, which opens the web page or a mail.
 * Double-clicks are counted to choose the dedication. The position taken when the box is shown is
 * the one it returns to after a move.
 */
#include "main/shell/frmAbout.h"
#include "platform/forms/Accessible.h"

#include "main/shell/bikeroutine_routines.h"
#include "platform/vb/vb.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

using namespace bikeroutine;

void ClickLabel::mouseReleaseEvent(QMouseEvent *e)
{
    // A click counts only when the left button is released inside the label, so a user can drag
    // off it to change their mind.
    QLabel::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit clicked();
}

frmAbout::frmAbout(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("Informazioni su Veloxia"));
    setModal(true);

    auto *title = new QLabel(QStringLiteral("Veloxia"), this);
    title->setObjectName(QStringLiteral("lblTitle"));
    title->setStyleSheet(QStringLiteral("font-size: 22pt; font-weight: bold; color: #2f6fb5;"));
    auto *subtitle = new QLabel(QStringLiteral("Il diario di allenamento per il ciclismo su strada e in mountain bike"), this);
    subtitle->setWordWrap(true);
    subtitle->setStyleSheet(QStringLiteral("color: #4a5a6a;"));

    fraInfo = new QGroupBox(QStringLiteral("Info"), this);
    fraInfo->setObjectName(QStringLiteral("fraInfo"));
    auto *info = new QVBoxLayout(fraInfo);
    // Slot 4 is skipped and stays null, so code that walks Label2 has to test for it or leave it
    // out.
    for (int i = 0; i < 7; ++i) {
        if (i == 4)
            continue;
        // Labels 0 to 3 belong to the group box, 5 and 6 to the dialog itself. The index is
        // captured by value below, because the loop variable is gone when a click arrives.
        Label2[i] = new ClickLabel(i <= 3 ? static_cast<QWidget *>(fraInfo) : this);
        Label2[i]->setObjectName(QStringLiteral("Label2(%1)").arg(i));
        if (i <= 3)
            info->addWidget(Label2[i]);
        connect(Label2[i], &ClickLabel::clicked, this, [this, i] { Label2_Click(int16_t(i)); });
    }
    for (int i : {5, 6}) {
        Label2[i]->setStyleSheet(QStringLiteral("color: #0645ad; font-weight: bold;"));
        Label2[i]->setCursor(Qt::PointingHandCursor);
    }
    Label2[5]->setText(QStringLiteral("Veloxia Home Page"));
    Label2[5]->setToolTip(QStringLiteral("Visit Veloxia's Web Page"));
    Label2[6]->setText(QStringLiteral("E-mail:") + ContactMailAddress());
    Label2[6]->setToolTip(QStringLiteral("Send E-mail"));

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setMinimumHeight(40);
    Label1->setWordWrap(true);

    Command1 = new QPushButton(QStringLiteral("&Ok"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setDefault(true);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    for (const int i : {5, 6})
        forms::MakeLink(Label2[i], [this, i] { Label2_Click(int16_t(i)); });
    // The box opens on "Ok"; the links come before it in the Tab order, as on screen.
    Command1->setFocus();

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(24, 18, 24, 16);
    v->addWidget(title);
    v->addWidget(subtitle);
    v->addSpacing(8);
    v->addWidget(fraInfo);
    v->addWidget(Label2[5]);
    v->addWidget(Label2[6]);
    v->addWidget(Label1);
    auto *h = new QHBoxLayout;
    h->addStretch(1);
    h->addWidget(Command1);
    v->addLayout(h);
    setFixedSize(480, 360);

    // Comes after the labels are created, since it writes into Label2[0] to Label2[3]. The
    // centring follows setFixedSize because it needs the final size.
    Form_Load();
    CenterForm(this);
}

void frmAbout::Form_Load()
{
    Label2[1]->setText(App::CompanyName());
    Label2[0]->setText(QStringLiteral("Version: %1.%2.%3").arg(App::Major()).arg(App::Minor()).arg(App::Revision()));
    Label2[2]->setText(QStringLiteral("User: ") + GetLoginName());
    Label2[3]->setText(QStringLiteral("Computer: ") + GetPcName().toLower());
    dblClicks_ = 0;
}

QString frmAbout::Dedication(int which)
{
    // Only 2 selects this text; every other value gives the one below.
    if (which == 2)
        return QString::fromUtf8("A mio padre, che mi ha insegnato che ogni salita\n"
                                 "si vince una pedalata alla volta.");
    return QString::fromUtf8("A chi pedala all'alba, quando la strada è ancora da scoprire,\n"
                             "e a chi aspetta a casa il suo ritorno.");
}

void frmAbout::Form_DblClick()
{
    // The count before this double-click decides: the fifth one sees 4 and gets the second
    // dedication, the sixth sees 5 and is back to the first.
    const int16_t seen = dblClicks_;
    // Stops at 32767. If the counter wrapped round, it would climb through 4 again and show the
    // special text a second time.
    dblClicks_ = int16_t(seen < 32767 ? seen + 1 : seen);
    QFont f = Label1->font();
    if (seen == 4) {
        f.setPointSize(10);
        Label1->setFont(f);
        Label1->setStyleSheet(QStringLiteral("color: blue;"));
        Label1->setText(Dedication(2));
    } else {
        // Size and colour are set in both branches, because the label keeps what the previous
        // double-click gave it.
        f.setPointSize(8);
        Label1->setFont(f);
        Label1->setStyleSheet(QStringLiteral("color: black;"));
        Label1->setText(Dedication(1));
    }
}

void frmAbout::Label2_Click(int16_t Index)
{
    // All six labels are connected to this handler, but the information labels 0 to 3 match
    // neither case and do nothing.
    if (Index == 5)
        OpenShellLink(this, HomePageUrl());
    else if (Index == 6)
        OpenShellLink(this, QStringLiteral("mailto: ") + ContactMailAddress() + QStringLiteral("?subject=Veloxia Info"));
}

void frmAbout::Command1_Click()
{
    accept();
}

void frmAbout::mouseDoubleClickEvent(QMouseEvent *e)
{
    QDialog::mouseDoubleClickEvent(e);
    // The button is not tested, so a double-click with any mouse button that reaches the dialog is
    // counted.
    Form_DblClick();
}

void frmAbout::paintEvent(QPaintEvent *e)
{
    QPainter p(this);
    QSvgRenderer bg(QStringLiteral(":/shell/pictures/about.svg"));
    // The picture is stretched to the whole box. The child widgets paint after their parent and so
    // appear on top of it.
    bg.render(&p, rect());
    QDialog::paintEvent(e);
}

void frmAbout::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Centres before the position is recorded. On the first show pinnedSet_ is still false at this
    // point, so moveEvent does not undo the centring.
    CenterForm(this);
    pinned_ = pos();
    pinnedSet_ = true;
}

void frmAbout::moveEvent(QMoveEvent *e)
{
    QDialog::moveEvent(e);
    // The box cannot be moved: a drag of its title bar puts it back where it stands.
    if (pinnedSet_ && isVisible() && pos() != pinned_) {
        QPointer<frmAbout> self(this);
        // The move back waits until the current move event is finished instead of nesting another
        // inside it. The position is tested again when the timer fires, as several moves may have
        // queued several timers. The move back itself ends with pos() equal to pinned_, so it
        // starts no further round.
        QTimer::singleShot(0, this, [self] {
            if (self && self->pos() != self->pinned_)
                self->move(self->pinned_);
        });
    }
}

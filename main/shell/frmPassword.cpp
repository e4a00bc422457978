/*
 * Runs a modal password prompt that leaves its answer in the shared UserPassword and then closes.
 * The constructor builds the controls and connects them, and each show centres the window again.
 * Enter in the text box and the Ok button both end in Command1_Click, while Escape and the Annulla
 * button both end in Command2_Click. Both of these write UserPassword before done(), so the answer
 * is in place when the modal call returns.
 */
#include <cstdio>
#undef EOF   // the C library's macro would hide Recordset::EOF

#include "main/shell/frmPassword.h"

#include "main/shell/bikeroutine_routines.h"
#include "main/shell/bikeroutine_state.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace bikeroutine;

// CustomizeWindowHint with only the title hint gives a title bar without a close button, so the
// buttons and the keys are the ways out.
frmPassword::frmPassword(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmPassword"));
    setWindowTitle(QStringLiteral("#"));
    setModal(true);

    Picture1 = new QLabel(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setPixmap(QIcon(QStringLiteral(":/shell/pictures/password.svg")).pixmap(48, 48));
    Label1 = new QLabel(QStringLiteral("#"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setEchoMode(QLineEdit::Password);
    Text1->setAccessibleName(QStringLiteral("Password"));
    Text1->setToolTip(QStringLiteral("Digitare la Password del DataBase"));
    // Without this filter eventFilter() would not see the keys typed in the box.
    Text1->installEventFilter(this);
    Command1 = new QPushButton(QStringLiteral("&Ok"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command2 = new QPushButton(QStringLiteral("&Annulla"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    // Enter is handled in the box itself, so no button is the default.
    Command1->setAutoDefault(false);
    Command2->setAutoDefault(false);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });

    auto *g = new QGridLayout(this);
    g->setContentsMargins(16, 16, 16, 12);
    g->addWidget(Picture1, 0, 0, 2, 1, Qt::AlignTop);
    g->addWidget(Label1, 0, 1);
    g->addWidget(Text1, 1, 1);
    auto *h = new QHBoxLayout;
    h->addStretch(1);
    h->addWidget(Command1);
    h->addWidget(Command2);
    g->addLayout(h, 2, 0, 1, 2);
    setFixedWidth(400);
}

void frmPassword::Form_Load()
{
    CenterForm(this);
}

void frmPassword::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    Form_Load();
}

void frmPassword::Command1_Click()
{
    UserPassword = Text1->text();
    done(QDialog::Accepted);
}

void frmPassword::Command2_Click()
{
    UserPassword.clear();
    done(QDialog::Rejected);
}

// Command2_Click must end with done(), not reject(), or the two would call each other without end.
void frmPassword::reject()
{
    // Escape gives up like "Annulla".
    Command2_Click();
}

void frmPassword::text1_KeyPress(int16_t &KeyAscii)
{
    if (KeyAscii == 13) {
        KeyAscii = 0;
        Command1_Click();
    }
}

bool frmPassword::eventFilter(QObject *o, QEvent *e)
{
    if (o == Text1 && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            int16_t code = 13;
            text1_KeyPress(code);
            // Returning true stops the key here; passed on, it would reach the box and the dialog
            // after the prompt has already closed.
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

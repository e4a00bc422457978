#include <cstdio>
#undef EOF   // the C library's macro would hide Recordset::EOF
// Where the keyboard is after a window closes, a database opens or a tool's
// dialog returns: in the window now on top, or on the main window's first
// button; never nowhere, and never on the menu bar once its menus are left.
#include "main/shell/MDIfrmBike.h"
#include "platform/forms/Forms.h"
#include "support/SampleDb.h"
#include "tests/main/shell/filled_window_fixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

void spin()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// A key to what holds the keyboard: an open menu, a modal window, the focus.
void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget *to = QApplication::activePopupWidget();
    if (!to)
        to = QApplication::focusWidget();
    if (!to)
        to = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
    ASSERT_NE(to, nullptr);
    QTest::keyClick(to, Qt::Key(key), mods);
    spin();
}

// Sends a key to a modal window once it is up, so the test never waits on one.
void onModal(Qt::Key key)
{
    auto *t = new QTimer(qApp);
    t->setInterval(0);
    QObject::connect(t, &QTimer::timeout, qApp, [t, key] {
        if (QWidget *m = QApplication::activeModalWidget(); m && m->isVisible()) {
            t->stop();
            t->deleteLater();
            QTest::keyClick(m->focusWidget() ? m->focusWidget() : m, key);
        }
    });
    t->start();
}

QString focusName()
{
    QWidget *f = QApplication::focusWidget();
    return f ? QStringLiteral("%1 %2").arg(QLatin1String(f->metaObject()->className()), f->objectName())
             : QStringLiteral("(nessuno)");
}

} // namespace

class FocusHomeTest : public FilledMainWindowTest
{
protected:
    void SetUp() override
    {
        FilledMainWindowTest::SetUp();
        QFile::copy(QDir(testenv::binDir()).filePath("DataBike.dat"), folder.file("DataBike.dat"));
        w->setCaption(QStringLiteral("Veloxia Veloxdb1"));
        w->pctMain->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        w->btnDatiGenerali[1]->setFocus(Qt::TabFocusReason);
    }

    // A menu of the main window by its letter, then one of its items by its
    // letter; `fromNowhere`: with no control holding the focus when it opens.
    void menu(Qt::Key title, Qt::Key item, bool fromNowhere = false)
    {
        if (fromNowhere && QApplication::focusWidget())
            QApplication::focusWidget()->clearFocus();
        press(title, Qt::AltModifier);
        ASSERT_NE(QApplication::activePopupWidget(), nullptr);
        press(item);
    }

    void expectHome(const char *after)
    {
        // The window manager gives the main window back its activation when a dialog closes.
        w->activateWindow();
        spin();
        EXPECT_EQ(QApplication::focusWidget(), w->btnDatiGenerali[0]) << after << ": " << focusName().toStdString();
    }
};

TEST_F(FocusHomeTest, ClosingACardGivesTheFocusToTheFirstButton)
{
    for (const bool byButton : {true, false}) {
        w->btnDatiGenerali[1]->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Return);
        QWidget *card = forms::Forms::byName("frmDatiSal");
        ASSERT_NE(card, nullptr);
        ASSERT_TRUE(card->isAncestorOf(QApplication::focusWidget()));
        if (byButton) {
            card->findChild<QPushButton *>("cmdClose")->setFocus(Qt::TabFocusReason);
            press(Qt::Key_Return);
        } else {
            press(Qt::Key_F4, Qt::ControlModifier);
        }
        ASSERT_EQ(forms::Forms::byName("frmDatiSal"), nullptr);
        expectHome(byButton ? "Chiudi" : "Ctrl+F4");
    }
}

TEST_F(FocusHomeTest, ANewDatabaseFromTheMenuLeavesTheFocusOnTheFirstButton)
{
    dialogs->save(folder.file("Nuova.mdb"));
    menu(Qt::Key_F, Qt::Key_N, true);
    spin();
    ASSERT_EQ(dialogs->remaining(), 0);
    ASSERT_TRUE(w->pctMain->isVisible());
    expectHome("Nuova tabella");
}

TEST_F(FocusHomeTest, TheToolsGiveTheFocusBackToTheFirstButton)
{
    const QString other = folder.file("Altra.mdb");
    ASSERT_TRUE(QFile::copy(testenv::SampleDb::templatePath(), other));
    QFile::setPermissions(other, QFile::ReadOwner | QFile::WriteOwner);

    // Repair and compaction end by themselves once their job is done.
    dialogs->open(other).msgBox(forms::vbOK, "Operazione terminata con successo.");
    onModal(Qt::Key_Return);
    menu(Qt::Key_S, Qt::Key_R, true);
    expectHome("Ripara");

    dialogs->open(other).msgBox(forms::vbNo, "Desideri mantenere una copia di backup del file?");
    onModal(Qt::Key_Return);
    menu(Qt::Key_S, Qt::Key_C, true);
    expectHome("Compatta");

    // The two import wizards close on Esc.
    for (const Qt::Key item : {Qt::Key_D, Qt::Key_X}) {
        onModal(Qt::Key_Escape);
        menu(Qt::Key_S, item, true);
        ASSERT_EQ(QApplication::activeModalWidget(), nullptr);
        expectHome(item == Qt::Key_D ? "Importa da Database" : "Importa da file TXT");
    }
}

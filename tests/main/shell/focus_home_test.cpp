#include <cstdio>
#undef EOF   // the C library's macro would hide Recordset::EOF
// Where the keyboard is after a window closes, a database opens or a tool's
// dialog returns: in the window now on top, or on the main window's first
// button; never nowhere, and never on the menu bar once its menus are left.
#include "main/analysis/frmPrint.h"
#include "main/shell/MDIfrmBike.h"
#include "platform/forms/BoundGrid.h"
#include "platform/forms/Forms.h"
#include "support/AccessibleWalk.h"
#include "support/SampleDb.h"
#include "tests/main/shell/filled_window_fixture.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <functional>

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

// A key as the platform delivers it: to the window that has the keyboard.
void type(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWindow *to = QGuiApplication::focusWindow();
    ASSERT_NE(to, nullptr);
    QTest::keyClick(to, key, mods);
    spin();
}

// Runs `work` on a modal window named `name` once it is up and active, so the
// test never waits on it.
void onModalNamed(const QString &name, std::function<void(QWidget &)> work)
{
    auto *t = new QTimer(qApp);
    t->setInterval(0);
    QObject::connect(t, &QTimer::timeout, qApp, [t, name, work] {
        QWidget *m = QApplication::activeModalWidget();
        if (!m || m->objectName() != name || !m->isVisible() || !m->isActiveWindow())
            return;
        t->stop();
        t->deleteLater();
        work(*m);
    });
    t->start();
}

// A control that holds the keyboard and shows it: inside `window`, shown, enabled.
bool holdsTheKeyboard(QWidget *window)
{
    QWidget *f = QApplication::focusWidget();
    return f && window->isAncestorOf(f) && f->isVisible() && f->isEnabled() && (f->focusPolicy() & Qt::TabFocus);
}

// The accessibility on, as a screen reader on the bus turns it on, for one test.
struct Listening
{
    Listening()
    {
        QAccessible::setActive(true);
        testenv::ListenAsAScreenReader();
    }
    ~Listening() { testenv::ListenAsAScreenReader(false); }
};

int heardFocusCount = 0;
QModelIndex heardCell;

QString focusName()
{
    QWidget *f = QApplication::focusWidget();
    return f ? QStringLiteral("%1 %2 in %3%4%5").arg(QLatin1String(f->metaObject()->className()), f->objectName(),
                                                    f->parentWidget() ? f->parentWidget()->objectName() : QString(),
                                                    f->isVisible() ? QString() : QStringLiteral(", nascosto"),
                                                    f->isEnabled() ? QString() : QStringLiteral(", disattivato"))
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

// The print dialog's preview, left by Tab, Tab and Enter on "Chiudi" or by
// Esc: one press closes it, and the dialog has the keyboard on a control again
// ("Annulla", which held it, is disabled when the job ends).
TEST_F(FocusHomeTest, ThePrintDialogHasTheKeyboardAfterEachPreview)
{
    Listening screenReader;
    auto *f = forms::Forms::get<frmPrint>();
    f->setCaption(QStringLiteral("Stampa di Dati Salite"));
    f->PrintSQL = QStringLiteral("SELECT [IDPercorso] AS [Nome Salita],[Lunghezza] FROM [Dati Salite]");
    f->Titolo = QStringLiteral("Dati delle Salite");
    forms::Show(f);
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    auto *print = f->findChild<QPushButton *>(QStringLiteral("cmdPrint"));
    print->setFocus(Qt::TabFocusReason);
    const struct { const char *how; QList<Qt::Key> keys; } ways[] = {
        {"Tab, Tab, Invio su Chiudi", {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return}},
        {"Esc", {Qt::Key_Escape}},
        {"Tab, Tab, Invio su Chiudi, di nuovo", {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return}},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.how);
        bool closedAtOnce = false;
        onModalNamed(QStringLiteral("frmPreView"), [&](QWidget &preview) {
            QWidget *foglio = preview.findChild<QWidget *>(QStringLiteral("picFoglio"));
            EXPECT_TRUE(QTest::qWaitFor([&] { return foglio && foglio->isVisible(); }));
            for (int i = 0; i < way.keys.size(); ++i) {
                if (way.keys[i] == Qt::Key_Return)
                    EXPECT_EQ(QApplication::focusWidget(), preview.findChild<QPushButton *>(QStringLiteral("cmdChiudi")))
                        << focusName().toStdString();
                type(way.keys[i]);
            }
            closedAtOnce = QTest::qWaitFor([&] { return !preview.isVisible(); });
            if (!closedAtOnce)   // never left open under the test
                preview.findChild<QPushButton *>(QStringLiteral("cmdChiudi"))->click();
            // The window manager gives the dialog back its activation as soon
            // as the preview has gone, before the job returns.
            f->activateWindow();
            EXPECT_TRUE(QTest::qWaitFor([&] { return f->isActiveWindow(); }));
        });
        ASSERT_TRUE(QApplication::focusWidget() == print) << focusName().toStdString();
        type(Qt::Key_Return);
        EXPECT_TRUE(closedAtOnce);
        ASSERT_TRUE(QTest::qWaitFor([&] { return f->isActiveWindow(); }));
        EXPECT_TRUE(holdsTheKeyboard(f)) << focusName().toStdString();
        ASSERT_EQ(QApplication::focusWidget(), print) << focusName().toStdString();
    }
    forms::Forms::unload<frmPrint>();
}

// A file that will not open, with no database open: the main window keeps a
// control with the keyboard, and Tab moves it.
TEST_F(FocusHomeTest, AFileRefusedWithNoDatabaseOpenLeavesAControlWithTheKeyboard)
{
    Listening screenReader;
    const QString other = folder.file("altro.mdb");
    dao::DBEngine::Workspaces(0).CreateDatabase(other, ";PWD=un'altra")->Close();
    menu(Qt::Key_F, Qt::Key_U);
    ASSERT_FALSE(w->pctMain->isVisible());
    dialogs->open(other).msgBox(forms::vbOK, "Database non supportato !!!");
    menu(Qt::Key_F, Qt::Key_A);
    ASSERT_EQ(dialogs->remaining(), 0);
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return holdsTheKeyboard(w.get()); })) << focusName().toStdString();
    QWidget *first = QApplication::focusWidget();
    type(Qt::Key_Tab);
    EXPECT_TRUE(QTest::qWaitFor([&] { return holdsTheKeyboard(w.get()) && QApplication::focusWidget() != first; }))
        << focusName().toStdString();
}

// The ranking opens on its first climb; one without times gives an empty
// grid, and the window still takes the keyboard.
TEST_F(FocusHomeTest, TheRankingOfAClimbWithoutTimesOpensWithTheKeyboardInIt)
{
    Listening screenReader;
    db->db().Execute(QStringLiteral("DELETE FROM [Tempi Salita] WHERE [IDPercorso] = \"Salita Test\""));
    w->cmdGrimpeur->setFocus(Qt::TabFocusReason);
    type(Qt::Key_Return);
    QWidget *ranking = forms::Forms::byName("frmHitGrimpeur");
    ASSERT_NE(ranking, nullptr);
    auto *grid = ranking->findChild<forms::BoundGrid *>(QStringLiteral("DBGrid1"));
    ASSERT_EQ(grid->model()->rowCount(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return holdsTheKeyboard(ranking); })) << focusName().toStdString();
}

// Esc on a grid's chart menu gives the keyboard back to the grid's cell, and
// a screen reader hears that cell again.
TEST_F(FocusHomeTest, EscOnAGridMenuTellsTheCellAgain)
{
    Listening screenReader;
    w->btnScalatore->setFocus(Qt::TabFocusReason);
    type(Qt::Key_Return);
    QWidget *grids = forms::Forms::byName("frmAngolo");
    ASSERT_NE(grids, nullptr);
    auto *grid = grids->findChild<forms::BoundGrid *>(QStringLiteral("DBGridScalatore"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == grid; })) << focusName().toStdString();
    type(Qt::Key_Right);
    const QModelIndex current = grid->currentIndex();
    ASSERT_TRUE(current.isValid());
    type(Qt::Key_Menu);
    ASSERT_TRUE(w->mnuPopUp->isVisible());

    heardFocusCount = 0;
    heardCell = QModelIndex();
    const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler([](QAccessibleEvent *e) {
        if (e->type() != QAccessible::Focus)
            return;
        ++heardFocusCount;
        QAccessibleInterface *iface = e->accessibleInterface();
        QAccessibleTableCellInterface *cell = iface ? iface->tableCellInterface() : nullptr;
        auto *grid = qobject_cast<forms::BoundGrid *>(e->object());
        if (cell && grid)
            heardCell = grid->model()->index(cell->rowIndex(), cell->columnIndex());
    });
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w->mnuPopUp->isVisible() && heardFocusCount > 0; }));
    QAccessible::installUpdateHandler(previous);
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(grid)) << focusName().toStdString();
    EXPECT_EQ(grid->currentIndex(), current);
    EXPECT_EQ(heardCell, current);
}

/*
 * Drives the about box, the password prompt and the help window with simulated clicks and keys,
 * and the quick-help command through the main window. Results are read from label texts, from the
 * global UserPassword and from the addresses handed to the opener set with desktop::setOpener.
 * That opener, the help window behind desktop::ShowHelp and What's This mode are shared by the
 * whole process, so the tests that set them also put them back.
 */
#include <cstdio>
#undef EOF   // the C library's macro would hide Recordset::EOF

// The about box and the password prompt.
#include "shell_fixture.h"

#include "main/shell/frmAbout.h"
#include "main/shell/frmPassword.h"
#include "platform/desktop/HelpWindow.h"
#include "platform/desktop/desktop.h"

#include <QAccessible>
#include <QUrl>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QWhatsThis>

using namespace bikeroutine;

TEST_F(ShellTest, AboutBoxShowsItsLabelsAndTheDedicationOnTheFifthDoubleClick)
{
    frmAbout about;
    EXPECT_EQ(about.Label2[0]->text(),
              QStringLiteral("Version: %1.%2.%3").arg(App::Major()).arg(App::Minor()).arg(App::Revision()));
    EXPECT_EQ(about.Label2[1]->text(), App::CompanyName());
    EXPECT_EQ(about.Label2[2]->text(), "User: " + vb::UserName());
    EXPECT_EQ(about.Label2[3]->text(), "Computer: " + vb::ComputerName().toLower());
    EXPECT_EQ(about.Label2[5]->toolTip(), "Visit Veloxia's Web Page");
    EXPECT_TRUE(about.Label1->text().isEmpty());

    // Clicking an information label does nothing (no link, no box).
    for (int i = 0; i <= 3; ++i)
        QTest::mouseClick(about.Label2[i], Qt::LeftButton);

    auto dbl = [&] { QTest::mouseDClick(&about, Qt::LeftButton, {}, QPoint(5, 5)); };
    // Double clicks 1 to 4 show text 1 in 8 points, the fifth shows text 2 in 10 points, and the
    // sixth goes back to text 1 and the small font.
    for (int i = 1; i <= 6; ++i) {
        dbl();
        const bool fifth = i == 5;
        EXPECT_EQ(about.Label1->text(), frmAbout::Dedication(fifth ? 2 : 1)) << i;
        EXPECT_EQ(about.Label1->font().pointSize(), fifth ? 10 : 8) << i;
        EXPECT_EQ(about.Label1->text().count('\n'), 1);
    }
    EXPECT_NE(frmAbout::Dedication(1), frmAbout::Dedication(2));

    // A new load starts the count again.
    about.Form_Load();
    // Six double clicks came before, so text 2 after five more shows that Form_Load() set the
    // count back to zero; going on from six would have ended at eleven.
    for (int i = 1; i <= 5; ++i)
        dbl();
    EXPECT_EQ(about.Label1->text(), frmAbout::Dedication(2));
}

// The two links are reached by Tab after "Ok", open on Enter or Space, and are read as links.
TEST_F(ShellTest, AboutBoxLinksOpenFromTheKeyboard)
{
    QList<QUrl> opened;
    // Takes the place of the real opener and answers true, meaning opened. It holds a reference to
    // the local list, so it has to be removed before the test ends.
    desktop::setOpener([&](const QUrl &u) {
        opened << u;
        return true;
    });
    loadWindow();
    frmAbout about;
    about.show();
    // QApplication::focusWidget() is null while no window of the application is active, and the
    // Tab steps below start from it.
    QApplication::setActiveWindow(&about);
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), about.Command1);
    QAccessible::setActive(true);
    // The order of the rows is the Tab order: the first Tab leaves Command1 for Label2[5], the
    // second goes on to Label2[6].
    const struct { int index; Qt::Key key; const char *scheme; } links[] = {
        {5, Qt::Key_Return, "https"}, {6, Qt::Key_Space, "mailto"}};
    for (const auto &l : links) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), about.Label2[l.index]) << l.index;
        EXPECT_EQ(QAccessible::queryAccessibleInterface(about.Label2[l.index])->role(), QAccessible::Link);
        QTest::keyClick(about.Label2[l.index], l.key);
        ASSERT_EQ(opened.size(), 1) << l.index;
        // takeFirst() empties the list again, so a size of 1 in the next round means exactly one
        // opening for that key press.
        EXPECT_EQ(opened.takeFirst().scheme().toStdString(), l.scheme);
    }
    // The press action of a screen reader opens the link too.
    QAccessibleInterface *home = QAccessible::queryAccessibleInterface(about.Label2[5]);
    home->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(opened.size(), 1);
    desktop::setOpener({});
}

TEST_F(ShellTest, PasswordPromptHandsBackTheTypedTextOrNothing)
{
    {
        frmPassword p;
        QTest::keyClicks(p.Text1, "segreta");
        QTest::keyClick(p.Text1, Qt::Key_Return);
        // The prompt hands its answer over in this global, not as a return value.
        EXPECT_EQ(UserPassword, "segreta");
        EXPECT_EQ(p.result(), QDialog::Accepted);
        EXPECT_EQ(p.Text1->echoMode(), QLineEdit::Password);
    }
    {
        frmPassword p;
        QTest::keyClicks(p.Text1, "altro");
        QTest::mouseClick(p.Command2, Qt::LeftButton);
        // The global still held "segreta" from the block above, so Command2 must clear it as well
        // as drop the typed "altro".
        EXPECT_TRUE(UserPassword.isEmpty());
    }
    {
        frmPassword p;
        // Set after the constructor has run, so the empty value below can only come from the click
        // on Command1.
        UserPassword = "vecchia";
        QTest::mouseClick(p.Command1, Qt::LeftButton);
        EXPECT_TRUE(UserPassword.isEmpty());
    }
}

TEST_F(ShellTest, HelpPagesListAndSearch)
{
    // This local hides the fixture's scratch folder of the same name, which is why the last check
    // writes ShellTest::folder.
    const QString folder = QDir(testenv::binDir()).filePath("help");
    ASSERT_TRUE(QFileInfo::exists(folder + "/index.html"));
    desktop::HelpWindow help(folder);
    EXPECT_EQ(help.lstTopics->item(0)->text(), "Guida Veloxia");
    EXPECT_TRUE(help.ShowPage("index.html"));
    // A path that climbs out of the help folder is refused, not shown.
    EXPECT_FALSE(help.ShowPage("../../etc/passwd"));
    EXPECT_EQ(help.Search("pulsefetch polar"), QStringList{"strumenti.html"});
    EXPECT_TRUE(help.Search("parolachenonce").isEmpty());

    // The help commands: contents, search with the key typed in, and quit.
    const QString file = QDir(testenv::binDir()).filePath("Veloxia.hlp");
    ASSERT_TRUE(desktop::ShowHelp(file, desktop::HelpContents));
    ASSERT_TRUE(desktop::CurrentHelpWindow());
    EXPECT_EQ(desktop::CurrentHelpWindow()->CurrentPage(), "index.html");
    ASSERT_TRUE(desktop::ShowHelp(file, desktop::HelpPartialKey, "stampa"));
    EXPECT_EQ(desktop::CurrentHelpWindow()->txtSearch->text(), "stampa");
    EXPECT_TRUE(desktop::ShowHelp(file, desktop::HelpQuit));
    // Quitting leaves no current help window, so the pointer must be asked for again after each
    // command.
    EXPECT_FALSE(desktop::CurrentHelpWindow());
    EXPECT_FALSE(desktop::ShowHelp(ShellTest::folder.file("Veloxia.hlp"), desktop::HelpContents));
}

TEST_F(ShellTest, QuickHelpEntersWhatsThisMode)
{
    loadWindow();
    action("mnuGuida(2)")->trigger();
    EXPECT_TRUE(QWhatsThis::inWhatsThisMode());
    // The mode belongs to the application, not to the window, and would still be on for later
    // tests.
    QWhatsThis::leaveWhatsThisMode();
    EXPECT_FALSE(w->btnScalatore->whatsThis().isEmpty());
}

// The about box stands where it opened: a move puts it back.
TEST_F(ShellTest, AboutBoxCannotBeMoved)
{
    frmAbout about;
    about.show();
    QApplication::processEvents();
    const QPoint at = about.pos();
    about.move(at + QPoint(120, 80));
    // The box may be put back by a later event, so the check runs the event loop until the old
    // position returns or ten seconds pass.
    EXPECT_TRUE(QTest::qWaitFor([&] { return about.pos() == at; }, 10000)) << about.pos().x() << "," << about.pos().y();
}

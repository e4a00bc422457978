// The help window from the keyboard and by a screen reader: a window of its
// own, closed by Escape, whose links are heard as Tab moves to each.
#include "platform/desktop/HelpWindow.h"

#include "support/AccessibleWalk.h"
#include "support/testenv.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QTest>
#include <QTextBrowser>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Drives the help window with key presses and checks the page shown, the text selected and the
// accessibility events sent. In the first test an update handler turns every event into a Heard
// record in one shared list, which is emptied before each Tab and then searched for the selection,
// caret and focus events of that key. HelpFolder supplies the pages and is declared before each
// window, so the files outlast it. The other tests look only at the page or window left after the
// key.
struct Heard
{
    QObject *object;
    QAccessible::Event type;
    QAccessible::Role role;
    QString name;
    // Kept beyond the event itself, because the first test presses the link through it once the
    // loop is over.
    QAccessibleInterface *iface;
};
// At file scope because Qt takes a plain function pointer as update handler, so the lambda
// installed below can capture nothing.
QList<Heard> heard;

bool contains(QObject *object, QAccessible::Event type)
{
    return std::any_of(heard.begin(), heard.end(),
                       [&](const Heard &h) { return h.object == object && h.type == type; });
}

// A help folder of one contents page with two links, and the two pages they name.
struct HelpFolder
{
    // The scratch folder is declared last but is ready here, since members are built before the
    // constructor body runs.
    HelpFolder()
    {
        write(QStringLiteral("index.html"), "<html><head><title>Indice</title></head><body><p>Testo "
                                            "<a href=\"a.html\">Primo</a> e <a href=\"b.html\">Secondo</a>.</p>"
                                            "</body></html>");
        write(QStringLiteral("a.html"), "<html><head><title>A</title></head><body>Pagina A</body></html>");
        write(QStringLiteral("b.html"), "<html><head><title>B</title></head><body>Pagina B</body></html>");
    }
    void write(const QString &name, const char *html)
    {
        QFile f(dir.file(name));
        f.open(QIODevice::WriteOnly);
        f.write(html);
    }
    testenv::Scratch dir;
};

} // namespace

TEST(HelpKeys, TabToALinkIsHeardAndTheWindowIsAWindow)
{
    HelpFolder help;
    desktop::HelpWindow w(help.dir.path());
    w.ShowPage(QStringLiteral("index.html"));
    w.show();
    QAccessible::setActive(true);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&w)->role(), QAccessible::Window);

    testenv::ListenAsAScreenReader();
    // Replaces Qt's handler and keeps the old one to put back. An event without an interface is
    // recorded with NoRole and an empty name, so it cannot pass for a link.
    const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler([](QAccessibleEvent *e) {
        QAccessibleInterface *iface = e->accessibleInterface();
        heard.append({e->object(), e->type(), iface ? iface->role() : QAccessible::NoRole,
                      iface ? iface->text(QAccessible::Name) : QString(), iface});
    });
    w.txtPage->setFocus(Qt::TabFocusReason);
    QAccessibleInterface *reached = nullptr;
    for (const char *link : {"Primo", "Secondo"}) {
        // Leaves only the events of the next key, so what the first link caused cannot satisfy the
        // checks on the second.
        heard.clear();
        QTest::keyClick(w.txtPage, Qt::Key_Tab);
        EXPECT_EQ(w.txtPage->textCursor().selectedText(), QLatin1String(link));
        EXPECT_TRUE(contains(w.txtPage, QAccessible::TextSelectionChanged)) << link;
        EXPECT_TRUE(contains(w.txtPage, QAccessible::TextCaretMoved)) << link;
        EXPECT_EQ(QAccessible::queryAccessibleInterface(w.txtPage)->text(QAccessible::Description),
                  QStringLiteral("Collegamento: ") + QLatin1String(link));
        // Heard as a screen reader hears a control that takes the focus: a link, by its text.
        const auto focus = std::find_if(heard.begin(), heard.end(),
                                        [](const Heard &h) { return h.type == QAccessible::Focus; });
        ASSERT_NE(focus, heard.end()) << link;
        EXPECT_EQ(focus->role, QAccessible::Link) << link;
        EXPECT_EQ(focus->name, QLatin1String(link));
        // After the loop this is the interface of Secondo, so pressing it must lead to b.html.
        reached = focus->iface;
    }
    QAccessible::installUpdateHandler(previous);
    // The press action of the link heard last follows it.
    ASSERT_NE(reached->actionInterface(), nullptr);
    reached->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(w.CurrentPage(), QStringLiteral("b.html"));
    testenv::ListenAsAScreenReader(false);
}

// Enter or Space on the link that Tab reached opens its page; elsewhere in the
// page they do nothing of the kind.
TEST(HelpKeys, ReturnOrSpaceFollowsTheLinkTabReached)
{
    HelpFolder help;
    QAccessible::setActive(true);
    testenv::ListenAsAScreenReader();
    // With no Tab the page stays index.html; one Tab reaches Primo and a.html, two reach Secondo
    // and b.html. Return and the keypad's Enter are different keys in Qt, so each has its own
    // case.
    const struct { int tabs; Qt::Key key; const char *page; } cases[] = {
        {0, Qt::Key_Return, "index.html"}, {1, Qt::Key_Return, "a.html"}, {1, Qt::Key_Enter, "a.html"},
        {2, Qt::Key_Space, "b.html"}};
    for (const auto &c : cases) {
        // A new window for each case starts on the contents page with no link reached, so the
        // number of Tabs means the same every time.
        desktop::HelpWindow w(help.dir.path());
        w.ShowPage(QStringLiteral("index.html"));
        w.show();
        QApplication::setActiveWindow(&w);
        w.txtPage->setFocus(Qt::TabFocusReason);
        for (int i = 0; i < c.tabs; ++i)
            QTest::keyClick(w.txtPage, Qt::Key_Tab);
        QTest::keyClick(w.txtPage, c.key);
        EXPECT_EQ(w.CurrentPage(), QLatin1String(c.page)) << c.tabs << " " << c.key;
    }
    testenv::ListenAsAScreenReader(false);
}

TEST(HelpKeys, EscapeClosesTheHelpFromAnyOfItsControls)
{
    HelpFolder help;
    for (const char *name : {"txtSearch", "lstTopics", "txtPage"}) {
        // The window deletes itself on closing; the QPointer turns null then, which makes it
        // possible to ask afterwards whether it still exists.
        QPointer<desktop::HelpWindow> w = new desktop::HelpWindow(help.dir.path());
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->ShowPage(QStringLiteral("index.html"));
        w->show();
        QWidget *control = w->findChild<QWidget *>(QLatin1String(name));
        ASSERT_NE(control, nullptr);
        control->setFocus(Qt::TabFocusReason);
        QTest::keyClick(control, Qt::Key_Escape);
        // Closing only posts the deletion, and no event loop runs here to carry it out.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Gone or merely hidden both count as closed. The delete below does nothing on a null
        // pointer and otherwise frees a window that stayed alive.
        EXPECT_TRUE(!w || !w->isVisible()) << name;
        delete w.data();
    }
}

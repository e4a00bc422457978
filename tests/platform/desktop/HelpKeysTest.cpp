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

namespace {

QList<std::pair<QObject *, QAccessible::Event>> heard;

// A help folder of one contents page with two links.
struct HelpFolder
{
    HelpFolder()
    {
        QFile f(dir.file(QStringLiteral("index.html")));
        f.open(QIODevice::WriteOnly);
        f.write("<html><head><title>Indice</title></head><body><p>Testo <a href=\"a.html\">Primo</a> e "
                "<a href=\"b.html\">Secondo</a>.</p></body></html>");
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
    const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler([](QAccessibleEvent *e) {
        heard.append({e->object(), e->type()});
    });
    w.txtPage->setFocus(Qt::TabFocusReason);
    for (const char *link : {"Primo", "Secondo"}) {
        heard.clear();
        QTest::keyClick(w.txtPage, Qt::Key_Tab);
        EXPECT_EQ(w.txtPage->textCursor().selectedText(), QLatin1String(link));
        EXPECT_TRUE(heard.contains({w.txtPage, QAccessible::TextSelectionChanged})) << link;
        EXPECT_TRUE(heard.contains({w.txtPage, QAccessible::TextCaretMoved})) << link;
        EXPECT_EQ(QAccessible::queryAccessibleInterface(w.txtPage)->text(QAccessible::Description),
                  QStringLiteral("Collegamento: ") + QLatin1String(link));
    }
    QAccessible::installUpdateHandler(previous);
    testenv::ListenAsAScreenReader(false);
}

TEST(HelpKeys, EscapeClosesTheHelpFromAnyOfItsControls)
{
    HelpFolder help;
    for (const char *name : {"txtSearch", "lstTopics", "txtPage"}) {
        QPointer<desktop::HelpWindow> w = new desktop::HelpWindow(help.dir.path());
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->ShowPage(QStringLiteral("index.html"));
        w->show();
        QWidget *control = w->findChild<QWidget *>(QLatin1String(name));
        ASSERT_NE(control, nullptr);
        control->setFocus(Qt::TabFocusReason);
        QTest::keyClick(control, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(!w || !w->isVisible()) << name;
        delete w.data();
    }
}

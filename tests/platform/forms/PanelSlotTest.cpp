#include "platform/forms/Controls.h"
#include "support/AccessibleWalk.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace forms;

namespace {

// Counts the requests for a new layout that reach a widget.
struct LayoutRequests : QObject
{
    int count = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::LayoutRequest)
            ++count;
        return false;
    }
};

// A main window with the main window's kind of status bar: a wide first panel
// and narrower ones sharing the rest, each label either in the bar itself or in a slot.
struct Window
{
    explicit Window(bool inSlots)
    {
        main.resize(640, 200);
        for (int i = 0; i < 3; ++i) {
            auto *l = new QLabel(main.statusBar());
            l->setFrameShape(QFrame::StyledPanel);
            l->setFrameShadow(QFrame::Sunken);
            l->setContentsMargins(4, 0, 4, 0);
            l->setMinimumWidth(i == 0 ? 260 : 100);
            l->setText(QStringLiteral("Numero:  %1").arg(1234 * (i + 1)));
            if (inSlots)
                main.statusBar()->addWidget(new PanelSlot(l, main.statusBar()), i == 0 ? 2 : 1);
            else
                main.statusBar()->addWidget(l, i == 0 ? 2 : 1);
            panels[i] = l;
        }
        // The last one as wide as its text or more, never less.
        panels[2]->setMinimumWidth(0);
        main.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&main));
        QCoreApplication::processEvents();
    }
    QImage bar() { return main.statusBar()->grab().toImage(); }

    QMainWindow main;
    QLabel *panels[3] = {};
};

} // namespace

TEST(PanelSlot, TheBarLooksTheSameWithItsPanelsInSlots)
{
    Window plain(false), slotted(true);
    EXPECT_EQ(plain.bar(), slotted.bar());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(plain.panels[i]->mapTo(&plain.main, QPoint()), slotted.panels[i]->mapTo(&slotted.main, QPoint()))
            << i;

    // A panel hidden closes its gap, shown again it opens it, as without a slot.
    for (Window *w : {&plain, &slotted}) {
        w->panels[1]->hide();
        QCoreApplication::processEvents();
        EXPECT_FALSE(w->panels[1]->isVisibleTo(&w->main));
    }
    EXPECT_EQ(plain.bar(), slotted.bar());
    EXPECT_EQ(plain.panels[2]->mapTo(&plain.main, QPoint()), slotted.panels[2]->mapTo(&slotted.main, QPoint()));
    for (Window *w : {&plain, &slotted}) {
        w->panels[1]->show();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(plain.bar(), slotted.bar());
}

TEST(PanelSlot, OnlyATextOfAnotherSizeLaysTheWindowOutAgain)
{
    Window plain(false), w(true);
    LayoutRequests bar, window;
    w.main.statusBar()->installEventFilter(&bar);
    w.main.installEventFilter(&window);
    QAccessible::setActive(true);
    testenv::ListenAsAScreenReader();
    static QList<std::pair<QObject *, QAccessible::Event>> heard;
    heard.clear();
    const QAccessible::UpdateHandler previous
        = QAccessible::installUpdateHandler([](QAccessibleEvent *e) { heard.append({e->object(), e->type()}); });

    struct Case
    {
        int panel;
        QString text;
        bool relayout;
    };
    // Digits are all as wide as each other: the same count of them keeps the hints.
    const Case cases[] = {
        {0, QStringLiteral("Numero:  4321"), false},
        {2, QStringLiteral("Numero:  9876"), false},
        {2, QStringLiteral("Numero:  98765432109876543210"), true},   // wider: the panel grows
        {2, QStringLiteral("Numero:  1"), true},                      // narrower: it shrinks
        {2, QStringLiteral("Numero:  2"), false},
        // Texts the label measures its own way: markup, a mnemonic, trailing blanks.
        {2, QStringLiteral("<b>Numero</b>:  2"), true},
        {2, QStringLiteral("<b>Numero</b>:  3"), false},
        {2, QStringLiteral("Numero && 3"), true},
        {2, QStringLiteral("Numero && 4"), false},
        {2, QStringLiteral("Numero:  4   "), true},
        {2, QStringLiteral("Numero:  5"), true},
        {2, QStringLiteral("Numero:  6"), false},
    };
    for (const Case &c : cases) {
        QLabel *label = w.panels[c.panel];
        const QSize hint = label->sizeHint();
        const QRect place = label->geometry();
        bar.count = window.count = 0;
        heard.clear();
        label->setText(c.text);
        plain.panels[c.panel]->setText(c.text);
        for (int i = 0; i < 3; ++i)   // a request posted while posted events are sent waits for the next round
            QCoreApplication::processEvents();
        const std::string what = c.text.toStdString();
        ASSERT_EQ(label->sizeHint() != hint, c.relayout) << what;
        EXPECT_EQ(bar.count > 0, c.relayout) << what;
        if (!c.relayout) {
            EXPECT_EQ(window.count, 0) << what;
            EXPECT_EQ(label->geometry(), place) << what;
        }
        EXPECT_TRUE(heard.contains({label, QAccessible::NameChanged})) << what;
        EXPECT_EQ(plain.bar(), w.bar()) << what;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(plain.panels[i]->geometry().size(), w.panels[i]->geometry().size()) << what;
        EXPECT_EQ(plain.panels[2]->mapTo(&plain.main, QPoint()), w.panels[2]->mapTo(&w.main, QPoint())) << what;
    }
    QAccessible::installUpdateHandler(previous);
    testenv::ListenAsAScreenReader(false);
}

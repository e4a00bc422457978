#include <cstdio>
#undef EOF   // the C library's macro would hide Recordset::EOF
// Keys while a screen reader listens. The accessibility bridge then holds
// every key that reaches the window, asks the reader's registry about it and
// hands a copy back: each key must still act once, and the focus must end on
// a control the user can see, never nowhere or on the menu bar.
#include "main/analysis/frmPrestAll.h"
#include "main/analysis/frmGrafico.h"
#include "main/cards/frmDatiSal.h"
#include "main/profile/frmAltimetria.h"
#include "main/shell/DataWindows.h"
#include "main/shell/MDIfrmBike.h"
#include "platform/forms/Forms.h"
#include "support/ChartSampleDb.h"
#include "support/ScreenReaderBus.h"
#include "tests/main/shell/filled_window_fixture.h"

#include <QApplication>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>
#include <QTest>
#include <QWindow>

namespace {

QString focusName()
{
    QWidget *f = QApplication::focusWidget();
    return f ? QStringLiteral("%1 %2").arg(QLatin1String(f->metaObject()->className()), f->objectName())
             : QStringLiteral("(nessuno)");
}

// The focus is on a control the user sees and could reach by Tab.
bool focusShown()
{
    QWidget *f = QApplication::focusWidget();
    return f && !qobject_cast<QMenuBar *>(f) && f->isVisible() && f->isEnabled() && (f->focusPolicy() & Qt::TabFocus);
}

} // namespace

class ScreenReaderKeysTest : public FilledMainWindowTest
{
protected:
    void SetUp() override
    {
        FilledMainWindowTest::SetUp();
        w->pctMain->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        reader = std::make_unique<testenv::ScreenReaderBus>();
        ASSERT_TRUE(reader->failure().isEmpty()) << reader->failure().toStdString();
    }

    void TearDown() override
    {
        reader.reset();
        FilledMainWindowTest::TearDown();
    }

    // A key as the system sends it to the main window, then everything the
    // bridge held is given back and what the key left to run has run.
    void press(Qt::Key key, Qt::KeyboardModifiers mods)
    {
        QTest::keyClick(w->windowHandle(), key, mods);
        ASSERT_TRUE(reader->waitUntilGivenBack());
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    // A key going down or up as the system hands it to the main window, and
    // nothing run after it: what the bridge holds stays held meanwhile.
    void send(QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers mods)
    {
        qt_handleKeyEvent(w->windowHandle(), type, key, mods);
    }

    std::unique_ptr<testenv::ScreenReaderBus> reader;
};

TEST_F(ScreenReaderKeysTest, CtrlF4ClosesOnlyTheProfile)
{
    QWidget *card = openData(QStringLiteral("frmDatiSal"));
    ASSERT_NE(card, nullptr);
    card->findChild<QPushButton *>(QStringLiteral("cmdAltim"))->click();
    card->findChild<QPushButton *>(QStringLiteral("cmdShowAlti"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return forms::Forms::find<frmAltimetria>() && forms::Forms::find<frmAltimetria>()->isAncestorOf(QApplication::focusWidget()); }, 10000));

    press(Qt::Key_F4, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return forms::Forms::find<frmAltimetria>() == nullptr; }, 10000));
    ASSERT_NE(forms::Forms::find<frmDatiSal>(), nullptr) << "the card behind the profile closed too";
    EXPECT_TRUE(focusShown() && card->isAncestorOf(QApplication::focusWidget())) << focusName().toStdString();
}

TEST_F(ScreenReaderKeysTest, CtrlF4ClosesOnlyTheChart)
{
    QWidget *analysis = openData(QStringLiteral("frmPrestAll"));
    ASSERT_NE(analysis, nullptr);
    chartsample::HandOverTwoClimbs();
    forms::Show(forms::Forms::get<frmGrafico>());
    ASSERT_TRUE(QTest::qWaitFor([&] { return forms::Forms::find<frmGrafico>() && forms::Forms::find<frmGrafico>()->isAncestorOf(QApplication::focusWidget()); }, 10000));

    press(Qt::Key_F4, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return forms::Forms::find<frmGrafico>() == nullptr; }, 10000));
    ASSERT_NE(forms::Forms::find<frmPrestAll>(), nullptr) << "the analysis behind the chart closed too";
    EXPECT_TRUE(focusShown() && analysis->isAncestorOf(QApplication::focusWidget())) << focusName().toStdString();
}

TEST_F(ScreenReaderKeysTest, AltCClosesTheCardAndLeavesTheFocusInSight)
{
    QWidget *card = openData(QStringLiteral("frmDatiSal"));
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return card->isAncestorOf(QApplication::focusWidget()); }, 10000));

    // Alt and C go down before the reader has answered about Alt; Alt comes up first.
    send(QEvent::KeyPress, Qt::Key_Alt, Qt::NoModifier);
    send(QEvent::KeyPress, Qt::Key_C, Qt::AltModifier);
    ASSERT_TRUE(reader->waitUntilGivenBack());
    send(QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier);
    send(QEvent::KeyRelease, Qt::Key_C, Qt::NoModifier);
    ASSERT_TRUE(reader->waitUntilGivenBack());
    ASSERT_TRUE(QTest::qWaitFor([&] { return forms::Forms::find<frmDatiSal>() == nullptr; }, 10000));
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(focusShown()) << focusName().toStdString();
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(w->btnDatiGenerali[0])) << focusName().toStdString();
}

// The profile window and its settings dialog worked from the keyboard.
#include "main/profile/frmAltimetria.h"
#include "main/profile/frmGraphSettings.h"
#include "platform/gdi/PictureBox.h"
#include "main/shell/bikeroutine_state.h"
#include "platform/forms/ScriptedDialogs.h"
#include "platform/vb/vb.h"
#include "tests/main/profile/profile_fixture.h"
#include "tests/support/testenv.h"

#include <QMenu>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QSet>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <functional>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QFocusFrame>
#include <QFrame>
#include <QImage>
#include <QScrollBar>
#include <initializer_list>
#include <QTest>
#include <gtest/gtest.h>

using namespace profile_test;

class ProfileKeys : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bikeroutine::IniFile = dir.file("veloxia.ini");
        setHandOver({{0, 500, {}}, {5, 600, {}}, {10, 700, {}}});
        dialogs.setOnUnexpected([](const QString &what) { ADD_FAILURE() << what.toStdString(); });
    }
    void TearDown() override
    {
        forms::Forms::unload<frmGraphSettings>();
        forms::Forms::unload<frmAltimetria>();
    }
    static void shown(QWidget *w)
    {
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }

    vb::LocaleScope italian{vb::Locale::italian()};
    testenv::Scratch dir;
    forms::ScriptedDialogs dialogs;
};

TEST_F(ProfileKeys, TabLeavesTheTimeAndWeightBoxes)
{
    frmAltimetria *f = forms::Forms::get<frmAltimetria>();
    shown(f);
    for (QLineEdit *box : {f->txtTime, f->txtPeso}) {
        box->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), box);
        QTest::keyClick(box, Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), box) << box->objectName().toStdString();
        box->setFocus(Qt::TabFocusReason);
        QTest::keyClick(box, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_NE(QApplication::focusWidget(), box) << box->objectName().toStdString();
    }
    EXPECT_EQ(dialogs.beeps(), 0);
}

TEST_F(ProfileKeys, EscClosesTheGraphSettingsAsAnnullaDoes)
{
    frmAltimetria *f = forms::Forms::get<frmAltimetria>();
    f->DrawWall = 1;
    auto *g = forms::Forms::get<frmGraphSettings>();
    shown(g);
    QWidget *focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, Qt::Key_Escape);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(g->isVisible());   // as "Annulla": the modal call returns
    EXPECT_EQ(f->DrawWall, 1);
}

// The profile as a child window of an MDI area beside a card, as in the program.
struct ProfileAmongWindows
{
    ProfileAmongWindows()
    {
        forms::Forms::setMdiArea(&area);
        area.resize(1000, 700);
        area.show();
        area.activateWindow();
        cardFrame = area.addSubWindow(card);
        card->setObjectName(QStringLiteral("card"));
        cardFrame->show();
        f = forms::Forms::get<frmAltimetria>();
        forms::Show(f);
        QCoreApplication::processEvents();
    }
    ~ProfileAmongWindows()
    {
        forms::Forms::unload<frmGraphSettings>();
        forms::Forms::unload<frmAltimetria>();
        forms::Forms::setMdiArea(nullptr);
    }
    // Opens the settings from the menu and runs `inside` while they are shown.
    void withSettings(const std::function<void(frmGraphSettings *)> &inside)
    {
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto *g = forms::Forms::find<frmGraphSettings>();
            ASSERT_NE(g, nullptr);
            seen = g->isVisible();
            inside(g);
            if (g->isVisible())
                g->Command1->click();
        });
        f->mnuGraph->trigger();
        QCoreApplication::processEvents();
        EXPECT_TRUE(seen);
    }
    QMdiArea area;
    QLineEdit *card = new QLineEdit;
    QMdiSubWindow *cardFrame = nullptr;
    frmAltimetria *f = nullptr;
};

// Closing the settings goes back to the profile, whatever child window came to
// the front behind the dialog while it was open.
TEST_F(ProfileKeys, EscOnTheGraphSettingsReturnsToTheProfile)
{
    ProfileAmongWindows w;
    w.f->txtPeso->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), w.f->txtPeso);
    w.withSettings([&](frmGraphSettings *g) {
        w.area.setActiveSubWindow(w.cardFrame);
        QTest::keyClick(g->focusWidget() ? g->focusWidget() : g, Qt::Key_Escape);
    });
    EXPECT_FALSE(forms::Forms::isLoaded<frmGraphSettings>());
    EXPECT_EQ(w.area.activeSubWindow(), forms::frameOf(w.f));
    EXPECT_EQ(QApplication::focusWidget(), w.f->txtPeso);
}

// The tab keys turn the pages round; the child windows behind stay as they are.
TEST_F(ProfileKeys, CtrlTabAndCtrlPageKeysTurnTheSettingsPages)
{
    ProfileAmongWindows w;
    w.withSettings([&](frmGraphSettings *g) {
        const struct
        {
            Qt::Key key;
            Qt::KeyboardModifiers mods;
            int page;
        } steps[] = {
            {Qt::Key_Tab, Qt::ControlModifier, 1},
            {Qt::Key_PageDown, Qt::ControlModifier, 2},
            {Qt::Key_Tab, Qt::ControlModifier, 3},
            {Qt::Key_Tab, Qt::ControlModifier, 0},   // round to the first
            {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 3},
            {Qt::Key_PageUp, Qt::ControlModifier, 2},
        };
        g->optGraph[0]->setFocus(Qt::TabFocusReason);
        for (const auto &s : steps) {
            // The keys go where the focus of the dialog is.
            QTest::keyClick(g->focusWidget(), s.key, s.mods);
            EXPECT_EQ(g->TabStrip1->currentIndex(), s.page) << s.key;
            EXPECT_TRUE(g->Frame1[size_t(s.page)]->isVisible());
            // The focus stays in the dialog, on the page now shown.
            EXPECT_TRUE(g->Frame1[size_t(s.page)]->isAncestorOf(g->focusWidget())) << s.page;
        }
        EXPECT_EQ(w.area.activeSubWindow(), forms::frameOf(w.f));
    });
    EXPECT_EQ(w.area.activeSubWindow(), forms::frameOf(w.f));
}

// The font samples are Tab stops; Enter, Space and a screen reader's press
// open the font dialog as a double click does.
TEST_F(ProfileKeys, FontSamplesTakeTheFocusAndOpenTheFontDialog)
{
    frmAltimetria *f = forms::Forms::get<frmAltimetria>();
    f->DrawNote = 1;
    f->DrawFlag = 0;
    f->DrawPend = f->DrawLegend = f->DrawTitle = 1;
    auto *g = forms::Forms::get<frmGraphSettings>();
    shown(g);
    const QList<QList<QLabel *>> pages{{g->lblNote}, {g->lblPend, g->lblLegend, g->lblName}, {g->lblAx, g->lblAy}};
    for (int page = 0; page < 3; ++page) {
        g->TabStrip1->setCurrentIndex(page);
        g->TabStrip1->setFocus(Qt::TabFocusReason);
        QSet<QWidget *> reached;
        for (int i = 0; i < 40; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached.insert(QApplication::focusWidget());
        }
        for (QLabel *sample : pages[page])
            EXPECT_TRUE(reached.contains(sample)) << sample->objectName().toStdString();
    }
    g->TabStrip1->setCurrentIndex(1);
    const struct
    {
        Qt::Key key;
        bool bold;
    } keys[] = {{Qt::Key_Return, true}, {Qt::Key_Space, false}, {Qt::Key_Enter, true}};
    for (const auto &k : keys) {
        dialogs.font(QStringLiteral("Arial"), 10, k.bold, false, false, false, 0);
        g->lblLegend->setFocus(Qt::TabFocusReason);
        QTest::keyClick(g->lblLegend, k.key);
        EXPECT_EQ(g->SampleFont(g->lblLegend).FontBold != 0, k.bold) << k.key;
    }
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(g->lblName);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::PushButton);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Font del nome"));
    ASSERT_NE(iface->actionInterface(), nullptr);
    dialogs.font(QStringLiteral("Arial"), 14, false, true, false, false, 0);
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_NE(g->SampleFont(g->lblName).FontItalic, 0);
}

// The drawing from the keyboard: a Tab stop framed while it has the focus (the
// frame never in the picture that is printed or saved); the arrows, Home and
// End move the cursor readout, Space starts and ends a measure.
TEST_F(ProfileKeys, TheDrawingReadsAndMeasuresByKeys)
{
    setHandOver({{0, 500, {}}, {4.875f, 600, "A"}, {5.125f, 620, "B"}, {10, 700, {}}});
    frmAltimetria *f = forms::Forms::get<frmAltimetria>();
    shown(f);
    const QImage picture = f->Picture1->Image();
    auto *frame = f->findChild<QFocusFrame *>(QStringLiteral("focusFrame"));
    ASSERT_NE(frame, nullptr);
    f->HScroll2->setFocus(Qt::TabFocusReason);
    for (QWidget *stop : std::initializer_list<QWidget *>{f->txtTime, f->txtPeso, f->Picture1}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), stop) << stop->objectName().toStdString();
    }
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->widget(), f->Picture2);   // round the part that is in sight
    EXPECT_EQ(f->Picture1->Image(), picture);

    auto keys = [&](Qt::Key key, int times = 1) {
        for (int i = 0; i < times; ++i)
            QTest::keyClick(f->Picture1, key);
    };
    auto panel = [&](const char *key) { return f->Panel(QString::fromUtf8(key))->text(); };
    keys(Qt::Key_Home);
    keys(Qt::Key_Right, 50);
    EXPECT_EQ(panel("Distanza"), "Distanza: 5,00");
    EXPECT_EQ(panel("Altezza"), "Altezza: 610");
    EXPECT_EQ(panel("Pendenza"), "Pendenza: 8,0 %");
    EXPECT_EQ(panel("Tempo"), "Tempo: 00:30:00");
    EXPECT_EQ(panel("Località"), QString::fromUtf8("Località: B"));
    const QPoint line = f->Picture1->toPixels(f->G.OrigX + 5, f->G.OrigY + 1).toPoint();
    EXPECT_EQ(QColor(f->Picture1->ScreenImage().pixel(line)).red(), 255);
    EXPECT_EQ(f->Picture1->Image(), picture);   // the line is not part of the picture
    keys(Qt::Key_Left, 2);
    EXPECT_EQ(panel("Distanza"), "Distanza: 4,80");
    keys(Qt::Key_End);
    EXPECT_EQ(panel("Distanza"), "Distanza: 9,99");   // just inside the end, as the mouse reads

    // A measure from 1 km to 5 km along the profile, in half an hour at 80 kg.
    f->txtTime->setText("0:30:00");
    f->txtPeso->setText("80");
    keys(Qt::Key_Home);
    keys(Qt::Key_Right, 10);
    keys(Qt::Key_Space);
    keys(Qt::Key_Right, 40);
    EXPECT_EQ(f->lblDist->text(), "4,00");
    EXPECT_EQ(f->lblDisl->text(), "89");
    EXPECT_EQ(f->lblPend->text(), "2,2%");
    EXPECT_EQ(f->lblVel->text(), "8,00");
    EXPECT_EQ(f->lblVam->text(), "178");
    EXPECT_EQ(f->lblPotenza->text(), "59");
    const QPoint end = f->Picture1->toPixels(f->G.OrigX + 5, 610 - bikeroutine::HBase + f->G.OrigY).toPoint();
    EXPECT_EQ(f->Picture1->ScreenImage().pixel(end), qRgb(255, 0, 255));
    keys(Qt::Key_Space);   // ended: the arrows read again and leave the measure as it is
    EXPECT_EQ(f->Picture1->DrawMode(), gdi::vbCopyPen);
    keys(Qt::Key_Right);
    EXPECT_EQ(panel("Distanza"), "Distanza: 5,10");
    EXPECT_EQ(f->lblDist->text(), "4,00");
    EXPECT_EQ(dialogs.beeps(), 0);
}

// At a zoom the cursor moved by keys stays in sight: the pan follows it, and
// the pan bar is the last Tab stop.
TEST_F(ProfileKeys, TheZoomAndPanBarsAnswerTheArrowsAndTheCursorStaysInSight)
{
    frmAltimetria *f = forms::Forms::get<frmAltimetria>();
    shown(f);
    f->HScroll2->setFocus(Qt::TabFocusReason);
    QTest::keyClick(f->HScroll2, Qt::Key_Right);
    QTest::keyClick(f->HScroll2, Qt::Key_Right);
    EXPECT_EQ(f->HScroll2->value(), 3);
    EXPECT_EQ(f->Picture1->PixelWidth(), 3 * f->Picture2->PixelWidth());
    ASSERT_TRUE(f->HScroll1->isVisible());
    f->Picture1->setFocus(Qt::TabFocusReason);
    QTest::keyClick(f->Picture1, Qt::Key_End);
    const int pan = f->HScroll1->value();
    EXPECT_GT(pan, 0);
    const double at = f->Picture1->toPixels(f->G.OrigX + 9.99f, 0).x() + f->Picture1->x();
    EXPECT_GE(at, 0);
    EXPECT_LT(at, f->Picture2->width());
    QTest::keyClick(f->Picture1, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), f->HScroll1);
    QTest::keyClick(f->HScroll1, Qt::Key_Left);
    EXPECT_EQ(f->HScroll1->value(), pan - 1);
}

// Each page of the settings is heard by the name of its tab.
TEST_F(ProfileKeys, TheSettingsPagesAreNamedAfterTheirTabs)
{
    forms::Forms::get<frmAltimetria>();
    auto *g = forms::Forms::get<frmGraphSettings>();
    shown(g);
    for (int i = 0; i < g->TabStrip1->count(); ++i) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(g->Frame1[size_t(i)]);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->text(QAccessible::Name), g->TabStrip1->tabText(i));
    }
}

// A key of the dialog is the dialog's: Alt+O is its "&OK", never the profile
// window's "&Opzioni" menu behind it.
TEST_F(ProfileKeys, NoKeyReachesTheProfileBehindItsSettings)
{
    ProfileAmongWindows w;
    bool menuOpened = false;
    QObject::connect(w.f->mnuOption, &QMenu::aboutToShow, [&] { menuOpened = true; });
    bool closedByOk = false;
    w.withSettings([&](frmGraphSettings *g) {
        QApplication::setActiveWindow(g);
        g->optGraph[0]->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        QTest::keyClick(g->focusWidget(), Qt::Key_O, Qt::AltModifier);
        // A button pressed by its key is released a moment later.
        closedByOk = QTest::qWaitFor([g] { return !g->isVisible(); }, 10000);
        if (QMenu *open = qobject_cast<QMenu *>(QApplication::activePopupWidget()))
            open->close();
    });
    EXPECT_FALSE(menuOpened);
    EXPECT_TRUE(closedByOk);
}

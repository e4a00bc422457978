// The profile window and its settings dialog worked from the keyboard.
#include "main/profile/frmAltimetria.h"
#include "main/profile/frmGraphSettings.h"
#include "main/shell/bikeroutine_state.h"
#include "platform/forms/ScriptedDialogs.h"
#include "platform/vb/vb.h"
#include "tests/main/profile/profile_fixture.h"
#include "tests/support/testenv.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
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

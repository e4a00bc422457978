#include <cstdio>
#undef EOF   // the C library's macro would hide Recordset::EOF
// Access keys: with a window open inside the main window, Alt and a letter
// either opens a menu of the main menu bar or reaches one control of the
// window, never both, and no two controls of a window share a letter.
#include "main/analysis/frmGrafico.h"
#include "main/profile/frmAltimetria.h"
#include "main/shell/DataWindows.h"
#include "main/shell/MDIfrmBike.h"
#include "main/shell/bikeroutine.h"
#include "platform/forms/Forms.h"
#include "platform/forms/ScriptedDialogs.h"
#include "platform/vb/vb.h"
#include "support/ChartSampleDb.h"
#include "support/SampleDb.h"
#include "support/testenv.h"
#include "tests/main/shell/filled_window_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct AccessKey
{
    QKeySequence key;
    QString who;   // "objectName \"caption\""
};

QString describe(const QObject *o, const QString &caption)
{
    return QStringLiteral("%1 \"%2\"").arg(o->objectName(), caption);
}

void add(QList<AccessKey> &out, const QObject *o, const QString &caption)
{
    const QKeySequence k = QKeySequence::mnemonic(caption);
    if (!k.isEmpty())
        out.append({k, describe(o, caption)});
}

// Every access key the visible controls of a window answer to: buttons, labels
// that lead to a control, frames, tabs and the window's own menu titles.
QList<AccessKey> AccessKeysOf(QWidget *window)
{
    QList<AccessKey> out;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(window))
            continue;
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            add(out, b, b->text());
        else if (auto *l = qobject_cast<QLabel *>(w); l && l->buddy())
            add(out, l, l->text());
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            add(out, g, g->title());
        else if (auto *t = qobject_cast<QTabBar *>(w))
            for (int i = 0; i < t->count(); ++i)
                add(out, t, t->tabText(i));
        else if (auto *m = qobject_cast<QMenuBar *>(w))
            for (QAction *a : m->actions())
                add(out, m, a->text());
    }
    return out;
}

class AccessKeysTest : public FilledMainWindowTest
{
protected:
    // The window's keys against the main menu's titles and against each other.
    void expectNoClash(QWidget *window, const QString &what)
    {
        ASSERT_NE(window, nullptr) << what.toStdString();
        QCoreApplication::processEvents();
        QList<AccessKey> menus;
        for (QAction *a : w->menuBar()->actions())
            if (a->isVisible())
                add(menus, a->menu() ? static_cast<QObject *>(a->menu()) : a, a->text());
        const QList<AccessKey> keys = AccessKeysOf(window);
        QStringList faults;
        for (int i = 0; i < keys.size(); ++i) {
            for (const AccessKey &m : menus)
                if (keys[i].key == m.key)
                    faults << keys[i].who + QStringLiteral(" takes the menu ") + m.who;
            for (int j = i + 1; j < keys.size(); ++j)
                if (keys[i].key == keys[j].key)
                    faults << keys[i].who + QStringLiteral(" and ") + keys[j].who;
        }
        EXPECT_TRUE(faults.isEmpty()) << what.toStdString() << ":\n  " << faults.join("\n  ").toStdString();
    }

};

} // namespace

TEST_F(AccessKeysTest, NoWindowTakesAMenuKeyOrSharesOneOfItsOwn)
{
    // The big-button panel, shown while no data window is open.
    w->pctMain->show();
    expectNoClash(w->pctMain, QStringLiteral("pctMain"));
    for (const char *form : {"frmDatiPers", "frmDatiSal", "frmDatiPerc", "frmTempiSal", "frmTempiAll",
                             "frmAngolo", "frmPrestAll", "frmHitGrimpeur", "frmRiepilogo"}) {
        expectNoClash(openData(QLatin1String(form)), QLatin1String(form));
        datawindows::UnloadDataForms();
    }
}

// The panels that take the place of others on the cards, the profile and the chart.
TEST_F(AccessKeysTest, PanelsProfileAndChartTakeNoMenuKey)
{
    for (const char *form : {"frmDatiSal", "frmDatiPerc"}) {
        QWidget *card = openData(QLatin1String(form));
        ASSERT_NE(card, nullptr);
        card->findChild<QPushButton *>(QStringLiteral("cmdDesc"))->click();
        expectNoClash(card, QLatin1String(form) + QStringLiteral(", Info"));
        card->findChild<QPushButton *>(QStringLiteral("cmdDesc"))->click();
        card->findChild<QPushButton *>(QStringLiteral("cmdAltim"))->click();
        expectNoClash(card, QLatin1String(form) + QStringLiteral(", campioni"));
        card->findChild<QPushButton *>(QStringLiteral("cmdShowAlti"))->click();
        expectNoClash(forms::Forms::find<frmAltimetria>(), QLatin1String(form) + QStringLiteral(", frmAltimetria"));
        datawindows::UnloadDataForms();
    }
    for (const char *form : {"frmTempiSal", "frmTempiAll"}) {
        QWidget *card = openData(QLatin1String(form));
        ASSERT_NE(card, nullptr);
        card->findChild<QPushButton *>(QStringLiteral("cmdDesc"))->click();
        expectNoClash(card, QLatin1String(form) + QStringLiteral(", note"));
        datawindows::UnloadDataForms();
    }

    chartsample::HandOverTwoClimbs();
    auto *chart = forms::Forms::get<frmGrafico>();
    forms::Show(chart);
    expectNoClash(chart, QStringLiteral("frmGrafico"));
    forms::Forms::unload<frmGrafico>();
}

// From a field of the climb card, Alt and a menu's letter opens that menu;
// the card's moved access keys still press their controls.
TEST_F(AccessKeysTest, MenuLettersOpenTheMenusAndTheCardKeysPressTheirControls)
{
    QWidget *card = openData(QStringLiteral("frmDatiSal"));
    ASSERT_NE(card, nullptr);
    QApplication::setActiveWindow(w.get());
    QWidget *field = card->findChild<QWidget *>(QStringLiteral("txtFields(1)"));
    ASSERT_NE(field, nullptr);
    const struct
    {
        Qt::Key key;
        QMenu *menu;
    } menus[] = {{Qt::Key_F, w->mnuFile}, {Qt::Key_S, w->mnuStrums}, {Qt::Key_R, w->mnuRecord}};
    for (const auto &m : menus) {
        field->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        QTest::keyClick(field, m.key, Qt::AltModifier);
        QCoreApplication::processEvents();
        EXPECT_TRUE(m.menu->isVisible()) << m.menu->title().toStdString();
        // Escape twice: the menu closes, then the menu bar gives the focus back.
        for (int i = 0; i < 2; ++i) {
            QWidget *f = QApplication::activePopupWidget() ? QApplication::activePopupWidget()
                                                            : QApplication::focusWidget();
            QTest::keyClick(f, Qt::Key_Escape);
            QCoreApplication::processEvents();
        }
        EXPECT_FALSE(m.menu->isVisible());
    }

    // An access key clicks its button a moment after the press: wait for what the click does.
    auto pressFromField = [&](Qt::Key key, const std::function<bool()> &done) {
        field->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier);
        return QTest::qWaitFor(done, 10000);
    };
    auto *refresh = card->findChild<QAbstractButton *>(QStringLiteral("cmdRefresh"));
    QSignalSpy refreshed(refresh, &QAbstractButton::clicked);
    EXPECT_TRUE(pressFromField(Qt::Key_E, [&] { return refreshed.count() == 1; }));   // "R&efresh"

    auto *road = card->findChild<QAbstractButton *>(QStringLiteral("Option1(0)"));
    auto *mtb = card->findChild<QAbstractButton *>(QStringLiteral("Option1(1)"));
    ASSERT_TRUE(road && mtb);
    EXPECT_TRUE(pressFromField(Qt::Key_B, [&] { return mtb->isChecked(); }));   // "Mountain-&Bike"
    EXPECT_TRUE(pressFromField(Qt::Key_D, [&] { return road->isChecked(); }));   // "Stra&da"

    // "C&onferma Dati" on a new, empty climb: the card refuses it with its box.
    auto *confirm = card->findChild<QAbstractButton *>(QStringLiteral("cmdUpdate"));
    ASSERT_TRUE(pressFromField(Qt::Key_N, [&] { return confirm->isEnabled(); }));   // "&Nuova Salita"
    dialogs->msgBox(forms::vbOK);
    QSignalSpy confirmed(confirm, &QAbstractButton::clicked);
    EXPECT_TRUE(pressFromField(Qt::Key_O, [&] { return confirmed.count() == 1; }));
    EXPECT_EQ(dialogs->remaining(), 0);
}

// Tab reaches the big picture buttons: the one with the focus shows it.
TEST_F(AccessKeysTest, ThePictureButtonWithTheFocusShowsIt)
{
    w->pctMain->show();
    QApplication::setActiveWindow(w.get());
    QWidget *button = w->findChild<QWidget *>(QStringLiteral("btnDatiGenerali(1)"));
    QWidget *other = w->findChild<QWidget *>(QStringLiteral("btnDatiGenerali(0)"));
    ASSERT_TRUE(button && other);
    other->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    ASSERT_FALSE(button->hasFocus());
    const QImage plain = button->grab().toImage();
    QTest::keyClick(other, Qt::Key_Tab);
    QCoreApplication::processEvents();
    ASSERT_TRUE(button->hasFocus());
    EXPECT_NE(button->grab().toImage(), plain);
}

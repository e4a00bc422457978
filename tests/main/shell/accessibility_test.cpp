/*
 * Walks the program's windows on the filled sample database and checks what Qt's accessibility
 * interfaces report for their controls. Each test brings a window into the state to be read, by
 * opening a form, pressing a button or switching a tab or wizard page, and expectNamed then lists
 * the controls that the shared walk finds fault with. Other tests query names, descriptions,
 * values and roles directly, and one records the events sent while a slider moves. The base
 * fixture supplies the main window, the database and the scripted dialogs, so its SetUp has to run
 * before anything here and its TearDown after.
 */
#include <cstdio>
#undef EOF   // the C library's macro would hide Recordset::EOF
// Every window the program opens, walked as a screen reader walks it: each
// control a user can reach must carry a name that says what it is for, not
// nothing, not a glyph, and not the title of the frame it sits in.
#include "main/analysis/frmGrafico.h"
#include "main/analysis/frmPrint.h"
#include "main/profile/frmAltimetria.h"
#include "main/profile/frmGraphSettings.h"
#include "main/shell/DataWindows.h"
#include "main/shell/MDIfrmBike.h"
#include "main/shell/bikeroutine.h"
#include "main/shell/DataFilter.h"
#include "main/shell/frmAbout.h"
#include "main/shell/frmFind.h"
#include "main/shell/frmPassword.h"
#include "main/tools/frmCompact.h"
#include "main/tools/frmConvert.h"
#include "main/tools/frmImport.h"
#include "main/tools/frmTxtImport.h"
#include "platform/desktop/HelpWindow.h"
#include "platform/forms/Forms.h"
#include "platform/forms/ScriptedDialogs.h"
#include "platform/vb/vb.h"
#include "support/AccessibleWalk.h"
#include "support/ChartSampleDb.h"
#include "support/SampleDb.h"
#include "support/testenv.h"
#include "tests/main/shell/filled_window_fixture.h"

#include <QAccessible>
#include <QComboBox>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QSet>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

class AccessibilityTest : public FilledMainWindowTest
{
protected:
    // The base class creates w, so it has to run before pctMain is shown. Qt drops accessibility
    // updates while accessibility is inactive, and a test run has no screen reader to activate it,
    // so it is switched on by hand.
    void SetUp() override
    {
        FilledMainWindowTest::SetUp();
        w->pctMain->show();
        QAccessible::setActive(true);
    }

    // Two tests leave frmGraphSettings loaded, and a failed ASSERT can end a test before its own
    // clean-up. The form therefore goes here, ahead of the main window that the base class
    // destroys. Other tests never load it, so the unload has to cope with a form that is not
    // there.
    void TearDown() override
    {
        forms::Forms::unload<frmGraphSettings>();
        FilledMainWindowTest::TearDown();
    }

    void expectNamed(QWidget *window, const QString &what)
    {
        // A fatal assertion returns from this helper only: a null window marks the test as failed,
        // but the caller carries on with its next step.
        ASSERT_NE(window, nullptr) << what.toStdString();
        // Work queued by showing a window or switching a panel is done first, so that the walk
        // reads the settled state.
        QCoreApplication::processEvents();
        const QStringList faults = testenv::UnnamedControls(window);
        EXPECT_TRUE(faults.isEmpty()) << what.toStdString() << ":\n  " << faults.join("\n  ").toStdString();
    }

};

} // namespace

TEST_F(AccessibilityTest, TheMainWindowNamesEveryControl)
{
    expectNamed(w.get(), "MDIfrmBike");
}

TEST_F(AccessibilityTest, EveryDataWindowNamesEveryControl)
{
    // The windows are opened on top of each other and stay open until TearDown unloads them.
    // openData returns the content of the active subwindow, so each walk depends on the new window
    // having become the active one.
    for (const char *form : {"frmDatiPers", "frmDatiSal", "frmDatiPerc", "frmTempiSal", "frmTempiAll",
                             "frmAngolo", "frmPrestAll", "frmHitGrimpeur", "frmRiepilogo"}) {
        expectNamed(openData(QLatin1String(form)), QLatin1String(form));
    }
}

// The Info panel takes the place of the general data on the climb and route cards.
TEST_F(AccessibilityTest, TheInfoPanelsNameEveryBox)
{
    for (const char *form : {"frmDatiSal", "frmDatiPerc"}) {
        QWidget *card = openData(QLatin1String(form));
        ASSERT_NE(card, nullptr);
        auto *info = card->findChild<QPushButton *>(QStringLiteral("cmdDesc"));
        ASSERT_NE(info, nullptr);
        // The button swaps the panels, so one click is enough; the card stays on Info because the
        // next pass opens a different card.
        info->click();
        QCoreApplication::processEvents();
        expectNamed(card, QLatin1String(form) + QStringLiteral(", Info"));
    }
}

TEST_F(AccessibilityTest, TheProfileAndItsSettingsNameEveryControl)
{
    QWidget *card = openData(QStringLiteral("frmDatiSal"));
    ASSERT_NE(card, nullptr);
    // The samples panel, then the profile drawn from its samples.
    auto *samples = card->findChild<QPushButton *>(QStringLiteral("cmdAltim"));
    // Each button is asserted before it is clicked: a renamed control then ends the test with a
    // message instead of a crash on a null pointer.
    ASSERT_NE(samples, nullptr);
    samples->click();
    QCoreApplication::processEvents();
    expectNamed(card, "frmDatiSal con i campioni");
    auto *show = card->findChild<QPushButton *>(QStringLiteral("cmdShowAlti"));
    ASSERT_NE(show, nullptr);
    show->click();
    QCoreApplication::processEvents();
    // The profile is looked up, not created: the click on cmdShowAlti must already have opened it,
    // and expectNamed rejects a null pointer.
    auto *profile = forms::Forms::find<frmAltimetria>();
    expectNamed(profile, "frmAltimetria");
    // The settings show one tab at a time: each is walked on its own.
    auto *settings = forms::Forms::get<frmGraphSettings>();
    forms::Show(settings);
    auto *tabs = settings->findChild<QTabBar *>();
    ASSERT_NE(tabs, nullptr);
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        // The tab's title goes into the label, so a failure tells which of the tabs holds the
        // unnamed control.
        expectNamed(settings, QStringLiteral("frmGraphSettings, ") + tabs->tabText(i));
    }
}

TEST_F(AccessibilityTest, FindAndHelpNameEveryControl)
{
    openData(QStringLiteral("frmDatiPers"));
    auto *find = forms::Forms::get<frmFind>();
    forms::Show(find);
    expectNamed(find, "frmFind");
    forms::Forms::unload<frmFind>();

    // The help file is read from the source tree, because the fixture points the program folder at
    // a scratch directory. If it cannot be shown, the test ends before asking for the window.
    ASSERT_TRUE(desktop::ShowHelp(testenv::sourceDir() + QStringLiteral("/resources/Veloxia.hlp"),
                                  desktop::HelpPartialKey));
    expectNamed(desktop::CurrentHelpWindow(), "HelpWindow");
}

TEST_F(AccessibilityTest, TheChartNamesEveryControl)
{
    // The climbs are handed over before the form is fetched and shown, so that the chart has its
    // data by then.
    chartsample::HandOverTwoClimbs();
    auto *chart = forms::Forms::get<frmGrafico>();
    forms::Show(chart);
    expectNamed(chart, "frmGrafico");
    // The status panels are read with the value they show, not their key alone.
    const auto panels = chart->findChildren<QLabel *>(QRegularExpression(QStringLiteral("^Panel\\(")));
    // An empty match would let the loop below pass without checking anything. The pattern is
    // anchored and its parenthesis escaped, so it accepts a name like Panel(0) but not one that
    // merely contains it.
    ASSERT_FALSE(panels.isEmpty());
    for (QLabel *panel : panels)
        EXPECT_EQ(QAccessible::queryAccessibleInterface(panel)->text(QAccessible::Description), panel->text())
            << panel->objectName().toStdString();
    forms::Forms::unload<frmGrafico>();
}

// The preview is modal and runs inside the click on cmdPrint, so code after that click cannot
// reach it. A timer set up beforehand fires in the preview's own event loop, walks it and closes
// it.
TEST_F(AccessibilityTest, ThePrintDialogAndItsPreviewNameEveryControl)
{
    auto *f = forms::Forms::get<frmPrint>();
    forms::Show(f);
    expectNamed(f, "frmPrint");
    f->PrintSQL = QStringLiteral("SELECT [IDPercorso] AS [Nome Salita],[Lunghezza] FROM [Dati Salite]");
    f->Titolo = QStringLiteral("Dati delle Salite");
    // Set only from inside the timer's handler; without it the test would pass even if the preview
    // never came up.
    bool walked = false;
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [&, timer] {
        QWidget *p = QApplication::activeModalWidget();
        // Ticks that arrive before the preview is the active modal window and visible are ignored,
        // and the next one tries again.
        if (!p || p->objectName() != QStringLiteral("frmPreView") || !p->isVisible())
            return;
        // The timer stops before the walk, because expectNamed processes events and another tick
        // would enter this handler a second time.
        timer->stop();
        timer->deleteLater();
        expectNamed(p, "frmPreView");
        walked = true;
        // Closing the preview ends its event loop and lets the click on cmdPrint return.
        p->findChild<QPushButton *>(QStringLiteral("cmdChiudi"))->click();
    });
    timer->start();
    f->findChild<QPushButton *>(QStringLiteral("cmdPrint"))->click();
    EXPECT_TRUE(walked);
    forms::Forms::unload<frmPrint>();
}

TEST_F(AccessibilityTest, DialogsAndWizardsNameEveryControl)
{
    DataFilter filter;
    filter.show();
    expectNamed(&filter, "DataFilter");
    frmAbout about;
    about.show();
    expectNamed(&about, "frmAbout");
    frmPassword password;
    password.show();
    expectNamed(&password, "frmPassword");

    // Shows one page of a wizard at a time by setting visibility directly, so no step has to be
    // filled in to reach the next. The pattern takes a single digit: Picture1(3) matches,
    // Picture1(10) would not.
    auto walkPages = [this](QWidget *wizard, const QString &what) {
        wizard->show();
        const auto pages = wizard->findChildren<QWidget *>(QRegularExpression(QStringLiteral("^Picture1\\(\\d\\)$")));
        for (QWidget *page : pages) {
            for (QWidget *other : pages)
                other->setVisible(other == page);
            expectNamed(wizard, what + QStringLiteral(", ") + page->objectName());
        }
    };
    walkPages(forms::Forms::get<frmConvert>(), QStringLiteral("frmConvert"));
    forms::Forms::unload<frmConvert>();
    walkPages(forms::Forms::get<frmImport>(), QStringLiteral("frmImport"));
    forms::Forms::unload<frmImport>();
    walkPages(forms::Forms::get<frmTxtImport>(), QStringLiteral("frmTxtImport"));
    forms::Forms::unload<frmTxtImport>();

    auto *compact = forms::Forms::get<frmCompact>();
    compact->show();
    expectNamed(compact, "frmCompact");
    forms::Forms::unload<frmCompact>();
}

// A readout is heard by its caption and, as it changes, by the value it shows.
TEST_F(AccessibilityTest, ReadoutsGiveTheirValueAsItChanges)
{
    QWidget *card = openData(QStringLiteral("frmDatiPers"));
    ASSERT_NE(card, nullptr);
    auto *front = card->findChild<QLabel *>(QStringLiteral("Label3"));
    auto *slider = card->findChild<QWidget *>(QStringLiteral("Slider1"));
    ASSERT_TRUE(front && slider);
    // Qt owns the interface and keeps it for the life of the label, so it is not deleted, and the
    // same pointer is read again after the change.
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(front);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Rapporto anteriore inserito"));
    const QString before = front->text();
    EXPECT_EQ(iface->text(QAccessible::Description), before);
    // The screen reader is told of the new value, not only able to ask for it.
    static QList<std::pair<QObject *, QAccessible::Event>> heard;
    // An update handler is a plain function pointer, so its lambda can capture nothing and the
    // list has to be static. A static list outlives the test, hence the clearing before use.
    heard.clear();
    // Events still pending from opening the card are delivered now, before the handler is
    // installed, so they are not mistaken for the slider's effect.
    QCoreApplication::processEvents();
    testenv::ListenAsAScreenReader();
    const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler([](QAccessibleEvent *e) {
        // The event belongs to its sender and is gone after the call, so the object and type are
        // copied out of it.
        heard.append({e->object(), e->type()});
    });
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_Right);
    QCoreApplication::processEvents();
    // The previous handler is put back before any assertion can end the test; the recording one
    // would otherwise stay installed for later tests.
    QAccessible::installUpdateHandler(previous);
    testenv::ListenAsAScreenReader(false);
    // The key press must really have changed the readout, otherwise the event checks below would
    // prove nothing.
    ASSERT_NE(front->text(), before);
    // The events must name the label as their object, not the slider that had the focus and caused
    // the change.
    EXPECT_TRUE(heard.contains({front, QAccessible::DescriptionChanged}));
    EXPECT_TRUE(heard.contains({front, QAccessible::ValueChanged}));
    EXPECT_EQ(iface->text(QAccessible::Description), front->text());
    EXPECT_EQ(iface->text(QAccessible::Value), front->text());
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Rapporto anteriore inserito"));

    auto *count = card->findChild<QLabel *>(QStringLiteral("lblNumero"));
    ASSERT_NE(count, nullptr);
    QAccessibleInterface *c = QAccessible::queryAccessibleInterface(count);
    EXPECT_EQ(c->text(QAccessible::Name), QStringLiteral("Numero di schede"));
    EXPECT_EQ(c->text(QAccessible::Description), count->text());
}

// Windows that act as dialogs are announced as dialogs; wizard pages by their step.
TEST_F(AccessibilityTest, DialogsAreDialogsAndWizardPagesSayTheirStep)
{
    openData(QStringLiteral("frmDatiPers"));
    // The forms are created but not shown, since role and name can be read from a hidden window.
    // frmGraphSettings is left for TearDown to unload.
    QList<QWidget *> dialogs{forms::Forms::get<frmFind>(), forms::Forms::get<frmGraphSettings>(),
                             forms::Forms::get<frmPrint>()};
    for (QWidget *d : dialogs) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(d);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->role(), QAccessible::Dialog) << d->objectName().toStdString();
        EXPECT_FALSE(iface->text(QAccessible::Name).isEmpty()) << d->objectName().toStdString();
    }
    forms::Forms::unload<frmFind>();
    forms::Forms::unload<frmPrint>();

    for (QWidget *wizard : QList<QWidget *>{forms::Forms::get<frmImport>(), forms::Forms::get<frmTxtImport>()}) {
        const auto pages = wizard->findChildren<QWidget *>(QRegularExpression(QStringLiteral("^Picture1\\(\\d\\)$")));
        ASSERT_FALSE(pages.isEmpty());
        QSet<QString> names;
        for (QWidget *page : pages) {
            const QString name = QAccessible::queryAccessibleInterface(page)->text(QAccessible::Name);
            // A name that starts with Picture1 is just the control's object name, which tells the
            // listener nothing about the step.
            EXPECT_FALSE(name.isEmpty() || name.startsWith(QLatin1String("Picture1"))) << name.toStdString();
            names.insert(name);
        }
        // The set drops duplicates, so two pages sharing a name make it smaller: five pages with
        // four different names would fail.
        EXPECT_EQ(names.size(), pages.size()) << wizard->objectName().toStdString();
    }
    forms::Forms::unload<frmImport>();
    forms::Forms::unload<frmTxtImport>();
}

// The panels inside the simulators and the gear calculator are heard by their
// own titles, not their frame's, and the values shown beside the sliders and
// the gears by what they are, then the value.
TEST_F(AccessibilityTest, SimulatorPanelsAndValuesSayWhatTheyAre)
{
    struct Readout
    {
        const char *name, *caption;
    };
    // One row for each card: the frame to search, the titles of the group boxes inside it in the
    // order findChildren returns them, and the labels with the caption each is heard by.
    const struct
    {
        const char *form, *frame;
        QStringList panels;
        QList<Readout> readouts;
    } cards[] = {
        {"frmDatiPers", "FrameRapporti", {"rpm", "Rapporto Anteriore", "Rapporto Posteriore"}, {}},
        {"frmDatiSal",
         "FrameSimulatore",
         {"VAM-Meter", "r.p.m.", "Peso", "Prestazione Stimata", "Rapporti", "Modello Bici"},
         {{"Label7(2)", "Rapporto Anteriore"}, {"Label7(3)", "Rapporto Posteriore"}, {"Label5(10)", "Peso"}}},
        {"frmDatiPerc", "FrameSimulatore", {QString::fromUtf8("Velocità"), "Peso", "Prestazione Stimata"},
         {{"Label5(10)", "Peso"}}},
    };
    for (const auto &c : cards) {
        SCOPED_TRACE(c.form);
        QWidget *card = openData(QLatin1String(c.form));
        ASSERT_NE(card, nullptr);
        QCoreApplication::processEvents();
        auto *frame = card->findChild<QGroupBox *>(QLatin1String(c.frame));
        ASSERT_NE(frame, nullptr);
        QStringList heard;
        // findChildren goes through all levels and ignores visibility, so the simulator need not
        // be opened, and a panel added at any depth has to be added to the table too.
        for (QGroupBox *g : frame->findChildren<QGroupBox *>())
            heard << QAccessible::queryAccessibleInterface(g)->text(QAccessible::Name);
        EXPECT_EQ(heard, c.panels);
        for (const Readout &r : c.readouts) {
            auto *l = card->findChild<QLabel *>(QLatin1String(r.name));
            ASSERT_NE(l, nullptr) << r.name;
            QAccessibleInterface *i = QAccessible::queryAccessibleInterface(l);
            EXPECT_EQ(i->text(QAccessible::Name), QLatin1String(r.caption)) << r.name;
            EXPECT_EQ(i->text(QAccessible::Value), l->text()) << r.name;
        }
    }
    // The bike model's options, in their own panel.
    QWidget *climb = openData(QStringLiteral("frmDatiSal"));
    // The loop ended on the route card, so the climb card was opened again to become the active
    // window.
    auto *road = climb->findChild<QWidget *>(QStringLiteral("Option1(0)"));
    ASSERT_NE(road, nullptr);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(road)->parent()->text(QAccessible::Name), QStringLiteral("Modello Bici"));
}

/*
 * Checks the form registry, MDI placement, twip conversion, key and focus events, and the controls
 * against real Qt widgets. Form tests get a form by type, which loads it on first use, then show
 * it, unload it and compare counters kept in static members that outlive each instance. Key tests
 * send events to a focused line edit and watch what the event object attached to it reports and
 * lets through. Forms, the MDI area and the mouse pointer are process-wide state, so tests have to
 * put them back, and pending deletions are delivered by hand where a test depends on them.
 */
#include "FormsTest.h"

#include "platform/forms/Controls.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Keys.h"
#include "platform/forms/ScriptedDialogs.h"
#include "platform/vb/vb.h"

#include <QAction>
#include <QApplication>
#include <QShortcutEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace forms;

// Static, so the counts survive the form instance and can still show how often it was loaded and
// unloaded after it has gone.
int frmProva::loads = 0;
int frmProva::unloads = 0;
bool frmProva::refuseUnload = false;

namespace {

struct FormsFixture : ::testing::Test
{
    void SetUp() override
    {
        frmProva::loads = frmProva::unloads = 0;
        frmProva::refuseUnload = false;
    }
    void TearDown() override
    {
        // Must be cleared before the loop: a form that still refuses would stay loaded and leak
        // into the next test.
        frmProva::refuseUnload = false;
        for (QWidget *w : Forms::loaded())
            Forms::unload(w);
        // No event loop runs between tests, so objects waiting for a deferred delete would
        // otherwise linger into the next one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

} // namespace

TEST_F(FormsFixture, FirstReferenceLoadsOnceAndUnloadMakesItNew)
{
    EXPECT_FALSE(Forms::isLoaded<frmProva>());
    EXPECT_EQ(Forms::find<frmProva>(), nullptr);
    frmProva *f = Forms::get<frmProva>();
    // The second request must hand back the same instance, which the load count of 1 confirms.
    EXPECT_EQ(Forms::get<frmProva>(), f);
    EXPECT_EQ(frmProva::loads, 1);
    EXPECT_EQ(f->objectName(), "frmProva");
    EXPECT_EQ(f->Caption(), "Prova");
    EXPECT_EQ(Forms::byName("frmProva"), f);
    EXPECT_TRUE(Forms::names().contains("frmProva"));

    EXPECT_TRUE(Forms::unload<frmProva>());
    EXPECT_EQ(frmProva::unloads, 1);
    // Unloading must not bring a second instance into being on the way, so the count of loads is
    // still 1.
    EXPECT_EQ(frmProva::loads, 1);
    // Reads the form after its unload, so the object has to stay alive until deferred deletes are
    // delivered.
    EXPECT_TRUE(f->sameDuringUnload);
    EXPECT_FALSE(Forms::isLoaded<frmProva>());
    EXPECT_EQ(Forms::byName("frmProva"), nullptr);
    EXPECT_TRUE(Forms::unload<frmProva>());   // not loaded: nothing to do
    // Unloading a form that is not loaded reports success without running the unload procedure, so
    // the count does not move.
    EXPECT_EQ(frmProva::unloads, 1);

    Forms::get<frmProva>();
    EXPECT_EQ(frmProva::loads, 2);
}

TEST_F(FormsFixture, UnloadCancelledByTheFormKeepsItAlsoFromTheCloseBox)
{
    frmProva *f = Forms::get<frmProva>();
    f->show();
    frmProva::refuseUnload = true;
    EXPECT_FALSE(Forms::unload<frmProva>());
    // The close box has to pass through the same refusal as an unload from code. Refused attempts
    // count too, which is why two tries give 2 below.
    EXPECT_FALSE(f->close());
    EXPECT_TRUE(Forms::isLoaded<frmProva>());
    EXPECT_EQ(frmProva::unloads, 2);
    frmProva::refuseUnload = false;
    EXPECT_TRUE(f->close());
    EXPECT_FALSE(Forms::isLoaded<frmProva>());
}

TEST_F(FormsFixture, FormsWithoutProceduresAndAFailingLoad)
{
    auto *v = Forms::get<frmVuoto>();
    EXPECT_EQ(v->objectName(), "frmVuoto");
    EXPECT_TRUE(Forms::unload<frmVuoto>());
    // The exception from loading reaches the caller, and the half-made form must not stay
    // registered, or the next request would return it.
    EXPECT_THROW(Forms::get<frmRotto>(), std::runtime_error);
    EXPECT_FALSE(Forms::isLoaded<frmRotto>());
}

TEST_F(FormsFixture, MembersAndPropertiesByName)
{
    frmProva *f = Forms::get<frmProva>();
    auto *pic = new QWidget(f);
    // The object name is what "Picture1.Visible" is resolved by: the part before the dot picks the
    // child, the part after it the property.
    pic->setObjectName("Picture1");
    pic->hide();
    EXPECT_TRUE(Forms::call(Forms::byName("frmProva"), "MyPrint"));
    EXPECT_EQ(f->prints, 1);
    QVariant sum;
    // Arguments go in as a list and the result comes back through the last pointer; the return
    // value only says whether the call was made.
    EXPECT_TRUE(Forms::call(f, "Somma", {2, 3}, &sum));
    EXPECT_EQ(sum.toInt(), 5);
    // A member the form does not have gives false, not an error, so callers can try a name on
    // whatever form is in front.
    EXPECT_FALSE(Forms::call(f, "Export"));
    EXPECT_FALSE(Forms::property(f, "Picture1.Visible").toBool());
    EXPECT_EQ(Forms::property(f, "Name").toString(), "frmProva");
    EXPECT_EQ(Forms::property(Forms::get<frmVuoto>(), "Name").toString(), "frmVuoto");
}

TEST_F(FormsFixture, MdiChildrenGoIntoTheMainWindowsArea)
{
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    Forms::setMdiArea(&area);
    frmProva *f = Forms::get<frmProva>();
    // Has to come before Show, which is where the form is placed in the area's subwindow instead
    // of becoming a window of its own.
    setMDIChild(f);
    f->Show();
    ASSERT_EQ(area.subWindowList().size(), 1);
    EXPECT_EQ(area.subWindowList()[0]->widget(), f);
    EXPECT_EQ(Forms::activeMdiChild(), f);
    // A second child in front; once it is unloaded the first is the active one again.
    auto *v = Forms::get<frmVuoto>();
    setMDIChild(v);
    Show(v);
    EXPECT_EQ(Forms::activeMdiChild(), v);
    Forms::unload<frmVuoto>();
    EXPECT_EQ(Forms::activeMdiChild(), f);
    EXPECT_TRUE(Forms::unload<frmProva>());
    // The emptied frame goes with a deferred delete, so it has to be delivered before the list of
    // subwindows is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(area.subWindowList().isEmpty());
    // The area is a local of this test; the registry must let go of it before it is destroyed.
    Forms::setMdiArea(nullptr);
}

TEST_F(FormsFixture, AChildSizedWhileLoadingKeepsThatGeometryInItsFrame)
{
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    Forms::setMdiArea(&area);
    // Geometry given before the form has its MDI frame is the frame's outer one.
    frmMisure *f = Forms::get<frmMisure>();
    setMDIChild(f);
    Show(f);
    ASSERT_EQ(area.subWindowList().size(), 1);
    // The form asks for its size in twips while loading. At 96 dpi a pixel is 15 twips, so 300 by
    // 450 becomes position 20, 30 and 6000 by 4500 becomes a frame of 400 by 300 pixels.
    const QRect frame = area.subWindowList()[0]->geometry();
    EXPECT_EQ(frame.topLeft(), QPoint(TwipsToPixelsX(300), TwipsToPixelsY(450)));
    EXPECT_EQ(frame.size(), QSize(TwipsToPixelsX(6000), TwipsToPixelsY(4500)));
    // Width reports the outer frame, not the client area inside it. The tolerance is one pixel in
    // twips, for the rounding to whole pixels.
    EXPECT_NEAR(f->Width(), 6000, Screen::TwipsPerPixelX());
    Forms::unload<frmMisure>();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Forms::setMdiArea(nullptr);
}

TEST_F(FormsFixture, ModalShowReturnsWhenTheFormCloses)
{
    frmProva *f = Forms::get<frmProva>();
    // Posted before the modal Show, which blocks. Hiding the form is enough to end the modal loop;
    // it need not be unloaded.
    QTimer::singleShot(0, f, [f] {
        EXPECT_TRUE(f->isVisible());
        f->Hide();
    });
    f->Show(vbModal);
    EXPECT_FALSE(f->isVisible());
}

TEST(Screen, TwipsFollowTheScreenAndGeometryRoundTrips)
{
    const double tpp = Screen::TwipsPerPixelX();
    // An inch has 1440 twips, so a screen at 96 dpi gives 15 twips per pixel and one at 120 dpi
    // gives 12.
    EXPECT_DOUBLE_EQ(tpp, 1440.0 / QGuiApplication::primaryScreen()->logicalDotsPerInchX());
    EXPECT_EQ(TwipsToPixelsX(tpp * 100), 100);
    EXPECT_DOUBLE_EQ(PixelsToTwipsY(10), 10 * Screen::TwipsPerPixelY());
    EXPECT_GT(Screen::Width(), 0);

    Form f;
    // Whole multiples of the twips per pixel land on exact pixels, so the values read back can be
    // compared without rounding loss.
    f.Move(tpp * 50, tpp * 40, tpp * 300, tpp * 200);
    EXPECT_DOUBLE_EQ(f.Left(), tpp * 50);
    EXPECT_DOUBLE_EQ(f.Top(), tpp * 40);
    EXPECT_DOUBLE_EQ(f.Width(), tpp * 300);
    EXPECT_DOUBLE_EQ(f.Height(), tpp * 200);
}

TEST(Screen, MousePointerSetsAndRestoresTheOverrideCursor)
{
    Screen::setMousePointer(vbHourglass);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // Qt keeps override cursors on a stack. The second pointer must replace the first, not be
    // pushed on top, or the single reset below would leave the hourglass showing.
    Screen::setMousePointer(vbArrowHourglass);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
    Screen::setMousePointer(vbDefault);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(Screen::MousePointer(), vbDefault);
}

// ---- Keys ---------------------------------------------------------------------------

namespace {

struct KeyFixture : ::testing::Test
{
    // Declared first because the two line edits are created with it as parent, which also makes it
    // their owner. Their creation order gives the tab order, from box to next.
    QWidget window;
    QLineEdit *box = new QLineEdit(&window);
    QLineEdit *next = new QLineEdit(&window);
    void SetUp() override
    {
        box->move(0, 0);
        next->move(0, 40);
        window.show();
        window.activateWindow();
        // Focus only takes effect in an active window, so without this wait the focus checks would
        // depend on timing.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        box->setFocus();
    }
};

} // namespace

TEST_F(KeyFixture, KeyPressCanReplaceOrDropTheCharacter)
{
    QList<int> seen;
    QObject::connect(ControlEvents::of(box), &ControlEvents::KeyPress, [&](int16_t *k) {
        // Recorded before the handler changes it, so the list holds the original codes, including
        // the refused 'x' and the replaced point.
        seen << *k;
        if (*k == 'x')
            *k = 0;                 // refused
        else if (*k == '.')
            *k = ',';               // replaced
    });
    // '1' passes, 'x' is dropped, '.' turns into ',' and '5' passes, giving "1,5". Backspace then
    // arrives as 8 and removes the 5; Return arrives as 13 and leaves the text alone.
    QTest::keyClicks(box, "1x.5");
    EXPECT_EQ(box->text(), "1,5");
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(seen, QList<int>({'1', 'x', '.', '5', 8, 13}));
    EXPECT_EQ(box->text(), "1,");
}

TEST_F(KeyFixture, KeyDownCodesAndDroppingAKeyAtKeyDown)
{
    QList<int> codes;
    QList<int> shifts;
    QObject::connect(ControlEvents::of(box), &ControlEvents::KeyDown, [&](int16_t *c, int16_t s) {
        codes << *c;
        shifts << s;
        // Zeroing the code at key down swallows the key. It was stored just before, so F1 still
        // appears as 112 in the list.
        if (*c == vbKeyF1)
            *c = 0;
    });
    int presses = 0;
    QObject::connect(ControlEvents::of(box), &ControlEvents::KeyPress, [&](int16_t *) { ++presses; });
    QTest::keyClick(box, Qt::Key_A, Qt::ShiftModifier);
    // The keypad modifier changes the code of the same Qt key: the point is 110 here and 190 from
    // the main block, and keypad 5 is 96 + 5 = 101.
    QTest::keyClick(box, Qt::Key_Period, Qt::KeypadModifier);
    QTest::keyClick(box, Qt::Key_5, Qt::KeypadModifier);
    QTest::keyClick(box, Qt::Key_Period);
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClick(box, Qt::Key_F1);
    // Shift itself comes down first, then A with the shift bit.
    EXPECT_EQ(codes, QList<int>({16, 65, 110, 101, 190, 13, 8, 46, 112}));
    // Index 1 is the A; index 0 is the Shift key itself.
    EXPECT_EQ(shifts[1], vbShiftMask);
    // The six are A, the keypad point, the keypad 5, the main point, Return and Backspace; Shift
    // alone gives none either.
    EXPECT_EQ(presses, 6);   // no character from Delete or F1
}

TEST_F(KeyFixture, ValidateCanKeepTheFocusAndLostFocusFollowsAnAcceptedLeave)
{
    QStringList order;
    // Captured by reference, so the same handler refuses the first leave and accepts the second.
    bool refuse = true;
    auto *ev = ControlEvents::of(box);
    QObject::connect(ev, &ControlEvents::Validate, [&](bool *cancel) {
        order << "Validate";
        *cancel = refuse;
    });
    QObject::connect(ev, &ControlEvents::LostFocus, [&] { order << "LostFocus"; });
    QTest::keyClick(box, Qt::Key_Tab);
    // Waits for the first Validate before judging; the short wait after it gives a wrong LostFocus
    // the time to show up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !order.isEmpty(); }, 10000));
    QTest::qWait(20);   // room for a LostFocus that must not come
    EXPECT_EQ(order, QStringList({"Validate"}));
    EXPECT_TRUE(box->hasFocus());
    refuse = false;
    // Checked straight after the call without any wait, so SendTab must have moved the focus and
    // raised both events before it returns.
    SendTab();
    EXPECT_EQ(order, QStringList({"Validate", "Validate", "LostFocus"}));
    EXPECT_TRUE(next->hasFocus());
}

TEST_F(KeyFixture, AnEditableComboTypesAndLeavesThroughItsLineEdit)
{
    auto *cmb = new QComboBox(&window);
    cmb->setEditable(true);
    cmb->addItems({"ROSSI", "BIANCHI"});
    cmb->move(0, 80);
    cmb->show();
    QString typed;
    int lost = 0;
    auto *ev = ControlEvents::of(cmb);
    QObject::connect(ev, &ControlEvents::KeyPress, [&](int16_t *k) { typed += QChar(*k); });
    QObject::connect(ev, &ControlEvents::LostFocus, [&] { ++lost; });
    // Adding items to an empty combo selects the first, so "ROSSI" would already be in the edit
    // field.
    cmb->setEditText("");
    cmb->setFocus();
    // The keys go to the widget that really has the focus, the combo's inner line edit, yet the
    // events must be reported for the combo. No item starts with "ve", so completion adds nothing
    // to the text.
    QTest::keyClicks(QApplication::focusWidget(), "ve");
    next->setFocus();
    EXPECT_EQ(typed, "ve");
    EXPECT_EQ(cmb->currentText(), "ve");
    // Leaving the combo must count once, not once for the combo and again for its line edit.
    EXPECT_EQ(lost, 1);
}

TEST(ControlArrays, NamesCarryTheIndex)
{
    QWidget w;
    ControlArray<QLineEdit> txtFields("txtFields");
    txtFields.add(0, new QLineEdit(&w));
    // Leaves a gap on purpose: index 1 gives null, and UBound is the highest index, 3, not the
    // number of controls.
    txtFields.add(3, new QLineEdit(&w));
    EXPECT_EQ(txtFields(3)->objectName(), "txtFields(3)");
    EXPECT_EQ(w.findChild<QLineEdit *>("txtFields(0)"), txtFields[0]);
    EXPECT_EQ(txtFields(1), nullptr);
    EXPECT_EQ(txtFields.UBound(), 3);
    EXPECT_EQ(IndexOf(txtFields(3)), 3);
    EXPECT_EQ(ArrayNameOf(txtFields(3)), "txtFields");
    // A widget outside any array answers -1, which cannot be confused with index 0.
    EXPECT_EQ(IndexOf(&w), -1);
    EXPECT_EQ(txtFields.indexOf(txtFields(3)), 3);
}

// ---- Controls -------------------------------------------------------------------------

TEST(Slider, UserMovesRaiseScrollCodeSetsOnlyChange)
{
    Slider s(Qt::Vertical);
    s.setMin(10);
    s.setMax(140);
    s.setSmallChange(1);
    s.setLargeChange(5);
    // Set before the spies are attached, so this change is not counted.
    s.setValue(80);
    QSignalSpy scroll(&s, &Slider::Scroll);
    QSignalSpy change(&s, &Slider::Change);
    s.setValue(90);
    EXPECT_EQ(scroll.count(), 0);
    EXPECT_EQ(change.count(), 1);
    // Takes the path of a user's page step, which adds the large change: 90 + 5 = 95. Unlike
    // setValue it must raise Scroll as well as Change.
    s.triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(s.Value(), 95);
    EXPECT_EQ(scroll.count(), 1);
    EXPECT_EQ(change.count(), 2);
    // A vertical slider reads with its minimum at the top.
    EXPECT_TRUE(s.invertedAppearance());
}

TEST(StatusBarAndToolbar, PanelsByNumberAndKeyButtonsByKey)
{
    StatusBar sb;
    sb.addPanel("Status", " Pronto", sbrSpring);
    sb.addPanel("Count");
    EXPECT_EQ(sb.Panels(1)->Text(), " Pronto");
    // Panels are numbered from 1 and keys ignore case, so "count" finds the panel added as
    // "Count". A number past the end gives null.
    EXPECT_EQ(sb.Panels("count"), sb.Panels(2));
    EXPECT_EQ(sb.Panels(3), nullptr);
    sb.Panels(2)->setVisible(false);
    EXPECT_FALSE(sb.Panels(2)->Visible());

    Toolbar tb;
    ImageList images;
    images.Add("Find1", QIcon());
    tb.setImageList(&images);
    tb.addButton("Find", "", tbrDefault, "Find1", "Trova");
    ToolbarButton *rf = tb.addButton("RemoveFilter", "", tbrCheck);
    QList<int> valuesSeen;
    // The value is read inside the handler, so the list shows the state the handler sees and not
    // the one after the click.
    QObject::connect(&tb, &Toolbar::ButtonClick, [&](ToolbarButton *b) { valuesSeen << b->Value(); });
    rf->trigger();   // a click toggles a check button before the handler runs
    rf->trigger();
    EXPECT_EQ(valuesSeen, QList<int>({tbrPressed, tbrUnpressed}));
    EXPECT_EQ(tb.Buttons("Find")->ToolTipText(), "Trova");
    EXPECT_EQ(tb.Buttons(2), rf);
}

TEST(ProgressBar, RefusesAValueOutOfRange)
{
    ProgressBar p;
    p.setMin(0);
    p.setMax(10);
    // The maximum itself is allowed; only 11 is out of range.
    p.setValueVb(10);
    EXPECT_EQ(p.Value(), 10);
    try {
        p.setValueVb(11);
        // Reached only if no error was raised; without it a silently accepted value would pass the
        // test.
        FAIL();
    } catch (const vb::Error &e) {
        EXPECT_EQ(e.Number(), 380);
    }
}

// A shortcut's command runs after the key has been delivered, also for an
// action that already has children of its own.
TEST(Shortcuts, ADeferredActionRunsAfterItsKeyEvenWithChildren)
{
    QAction action;
    // Gives the action a child that has nothing to do with shortcuts, so the guard against
    // installing twice cannot simply ask whether children exist.
    new QObject(&action);
    int runs = 0;
    QObject::connect(&action, &QAction::triggered, [&] { ++runs; });
    forms::DeferShortcuts(&action);
    forms::DeferShortcuts(&action);   // a second call installs nothing more

    // Sent straight to the action, so the test needs no window, focus or registered shortcut.
    QShortcutEvent ev(QKeySequence(Qt::CTRL | Qt::Key_U), 0, false);
    QCoreApplication::sendEvent(&action, &ev);
    // A plain QAction would have triggered inside sendEvent. The run must wait for the event loop,
    // and the count of 1 after it also shows that the doubled call did not defer the command
    // twice.
    EXPECT_EQ(runs, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
}

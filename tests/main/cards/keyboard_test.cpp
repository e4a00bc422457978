// The cards worked without the mouse: every key goes where the focus is, as
// the user's keyboard would send it.
#include "card_fixture.h"

#include "platform/forms/BoundGrid.h"
#include "platform/forms/DataControl.h"

#include <QAction>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QToolButton>

using namespace bikeroutine;

namespace {
// A key to whatever holds the focus, then what the key left to run.
void CardKeysPress(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    // The focus is looked up anew for each key, so a key that moves the focus sends the next one
    // to the new widget. A failed ASSERT_NE leaves only this helper, and the calling test runs on.
    QWidget *f = QApplication::focusWidget();
    ASSERT_NE(f, nullptr);
    QTest::keyClick(f, Qt::Key(key), mods);
    // The second pass runs events that were posted while the first one was at work.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}
} // namespace

// Opens the climb card on the filled sample database and makes its sub-window the active one, so
// that the keys of each test reach the card.
class CardKeys : public CardTest
{
protected:
    void SetUp() override
    {
        // The order matters: the base fixture, then the database, then the card that shows its
        // records. A fatal failure in SetUp keeps the test body from running, so the tests use
        // card without checking it.
        CardTest::SetUp();
        useDatabase();
        card = open<frmDatiSal>(QStringLiteral("frmDatiSal"));
        ASSERT_NE(card, nullptr);
        // If the frame is no MDI sub-window, the cast gives null and nothing is activated.
        if (auto *sub = qobject_cast<QMdiSubWindow *>(forms::frameOf(card)))
            w->mdiArea->setActiveSubWindow(sub);
    }
    static void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) { CardKeysPress(key, mods); }
    // Tabs from the given control until the focus reaches `name`.
    static bool tabTo(QWidget *from, QWidget *target)
    {
        from->setFocus(Qt::TabFocusReason);
        // The limit of 200 ends the loop when Tab never reaches the target; the comparison after
        // it then returns false.
        for (int i = 0; i < 200 && QApplication::focusWidget() != target; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        return QApplication::focusWidget() == target;
    }

    frmDatiSal *card = nullptr;
};

TEST_F(CardKeys, TheNavigatorTakesTheFocusAndSpaceOrEnterMovesIt)
{
    forms::DataControl *nav = card->Navigator();
    auto *btnNext = nav->findChild<QToolButton *>("btnNext");
    auto *btnFirst = nav->findChild<QToolButton *>("btnFirst");
    ASSERT_TRUE(btnNext && btnFirst);
    // Getting there by Tab alone proves that the button is in the tab chain, which setting the
    // focus directly would not show.
    ASSERT_TRUE(tabTo(box(card, "txtFields(0)"), btnNext));
    EXPECT_EQ(nav->Caption(), "1");
    press(Qt::Key_Space);
    EXPECT_EQ(nav->Caption(), "2");
    EXPECT_EQ(text(card, "txtFields(0)"), "Stelvio");

    // Space is the usual key of a Qt button, so Enter is tried separately, on another button.
    btnFirst->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Return);
    EXPECT_EQ(nav->Caption(), "1");
    EXPECT_EQ(text(card, "txtFields(0)"), "Salita Test");

    // A click on a navigator button leaves the focus in the field.
    box(card, "txtFields(1)")->setFocus();
    // The button must accept the focus from Tab but not from a click; a policy that includes click
    // focus would take it from the field here.
    QTest::mouseClick(btnNext, Qt::LeftButton);
    EXPECT_EQ(nav->Caption(), "2");
    EXPECT_EQ(QApplication::focusWidget(), box(card, "txtFields(1)"));
}

TEST_F(CardKeys, EnterPressesTheFocusedButton)
{
    auto *add = ctl<QPushButton>(card, "cmdAdd");
    add->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Return);
    EXPECT_TRUE(card->AddMode);
    // The keypad's Enter too: "Conferma Dati" refuses the empty climb.
    dialogs->msgBox(forms::vbOK, "La scheda non è stata completata\nin tutte le sue voci !");
    // The answer is queued before the key, because the message comes up while the key is being
    // handled. That none remains afterwards shows the message was really asked for.
    ctl<QPushButton>(card, "cmdUpdate")->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(dialogs->remaining(), 0);
    // The refused confirmation must leave the card still adding, so the user can complete the
    // record.
    EXPECT_TRUE(card->AddMode);
}

TEST_F(CardKeys, AfterAltimetriaTypingGoesToTheSamplesAndBackOnClose)
{
    auto *altim = ctl<QPushButton>(card, "cmdAltim");
    auto *grid = ctl<forms::BoundGrid>(card, "DBGrid1");
    altim->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Return);
    ASSERT_TRUE(card->Picture1->isVisible());
    ASSERT_EQ(QApplication::focusWidget(), grid);
    // The 7 goes to the grid and opens an editor, which takes the focus; the 5 then goes to that
    // editor. Reading "75" shows that neither digit was lost on the way.
    press(Qt::Key_7);
    press(Qt::Key_5);
    QWidget *editor = QApplication::focusWidget();
    // A widget is not its own ancestor, so this fails if the focus is still on the grid itself.
    ASSERT_TRUE(grid->isAncestorOf(editor));
    EXPECT_EQ(editor->property("text").toString(), "75");
    // Esc drops the typed text, a second Esc the change of the row.
    press(Qt::Key_Escape);
    press(Qt::Key_Escape);
    EXPECT_EQ(grid->model()->rowCount(), 4);   // the three samples and the empty row

    ctl<QPushButton>(card, "cmdpct1Close")->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    press(Qt::Key_Return);
    EXPECT_FALSE(card->Picture1->isVisible());
    // The focus must return to the button that opened the samples, not stay with the close button
    // that is now hidden.
    EXPECT_EQ(QApplication::focusWidget(), altim);
}

TEST_F(CardKeys, CtrlF4ClosesTheCard)
{
    // Desktops whose close key is Ctrl+W give the sub-window's own menu no Ctrl+F4.
    const QKeySequence ctrlF4(Qt::CTRL | Qt::Key_F4);
    // Removing Ctrl+F4 from the actions of the frame, and keeping their other shortcuts, makes
    // every desktop behave like those without it. The card must then close by some other handling
    // of the key.
    for (QAction *a : forms::frameOf(card)->findChildren<QAction *>()) {
        QList<QKeySequence> keys = a->shortcuts();
        keys.removeAll(ctrlF4);
        a->setShortcuts(keys);
    }
    box(card, "txtFields(1)")->setFocus();
    press(Qt::Key_F4, Qt::ControlModifier);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    // The card is looked up among the open forms, not through the card pointer, which may no
    // longer be valid after the close.
    EXPECT_EQ(forms::Forms::find<frmDatiSal>(), nullptr);
}

// Leaves the choice of database to each test, since one needs the filled sample and the other an
// empty one with its own rows.
class TimeCardKeys : public CardTest
{
protected:
    // The climb-time card from its big button, a new time started by Enter on
    // "Nuovo Tempo": the focus is then in the athlete list.
    QWidget *startNewClimbTime()
    {
        w->btnTempiSalita->click();
        QWidget *card = forms::Forms::byName("frmTempiSal");
        // ASSERT_NE cannot be used in a function that returns a value, so a missing card is
        // recorded here and returned as null; callers must check for it.
        EXPECT_NE(card, nullptr);
        if (!card)
            return nullptr;
        if (auto *sub = qobject_cast<QMdiSubWindow *>(forms::frameOf(card)))
            w->mdiArea->setActiveSubWindow(sub);
        ctl<QPushButton>(card, "cmdAdd")->setFocus(Qt::TabFocusReason);
        CardKeysPress(Qt::Key_Return);
        return card;
    }
};

TEST_F(TimeCardKeys, ANewTimeTypesOverThePromptAndEnterMovesOn)
{
    useDatabase();
    QWidget *card = startNewClimbTime();
    ASSERT_NE(card, nullptr);
    auto *pers = ctl<QComboBox>(card, "cmbIDPers");
    auto *perc = ctl<QComboBox>(card, "cmbIDPercorso");
    ASSERT_EQ(QApplication::focusWidget(), pers);
    // The text must replace the prompt: if it were added to it, the list would show more than
    // "BIANCHI".
    QTest::keyClicks(QApplication::focusWidget(), "BIANCHI");
    EXPECT_EQ(pers->currentText(), "BIANCHI");
    CardKeysPress(Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), perc);
    QTest::keyClicks(QApplication::focusWidget(), "Stelvio");
    EXPECT_EQ(perc->currentText().toStdString(), "Stelvio");
    CardKeysPress(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), box(card, "txtFields(2)"));
    // Both lists are read again at the end, because leaving them with Enter must not change what
    // was chosen.
    EXPECT_EQ(pers->currentText(), "BIANCHI");
    EXPECT_EQ(perc->currentText().toStdString(), "Stelvio");
}

TEST_F(CardKeys, TabFollowsTheScreenTopToBottomThenTheSimulator)
{
    QStringList seen;
    QWidget *start = box(card, "txtFields(0)");
    start->setFocus(Qt::TabFocusReason);
    // Collects the names in tab order until the focus is back at the start; the limit of 80 stops
    // a chain that never returns there.
    for (int i = 0; i < 80; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *now = QApplication::focusWidget();
        if (now == start)
            break;
        seen << now->objectName();
    }
    auto at = [&seen](const char *name) {
        const int i = int(seen.indexOf(QString::fromLatin1(name)));
        // A missing name gives -1, which would pass as "before" any control in the comparisons
        // below, so it is reported here.
        EXPECT_GE(i, 0) << name;
        return i;
    };
    // Each line checks order only, not adjacency, so other controls may lie between the two.
    EXPECT_LT(at("txtFields(3)"), at("cmdDesc"));
    EXPECT_LT(at("cmdDesc"), at("cmdAltim"));
    EXPECT_LT(at("cmdAltim"), at("cmdAdd"));
    EXPECT_LT(at("cmdAdd"), at("cmdClose"));
    EXPECT_LT(at("cmdClose"), at("btnFirst"));
    EXPECT_LT(at("btnLast"), at("Slider1"));
    EXPECT_LT(at("Slider3"), at("Option1(0)"));
}

// Down from the list prompt of a new time reaches the first entry, also when
// the list holds only one; the time is then complete.
TEST_F(TimeCardKeys, DownFromThePromptChoosesTheFirstEntry)
{
    useDatabase(testenv::SampleDb::Empty);
    db->db().Execute("INSERT INTO [Dati Personali] ([IDPersonale],[Cognome],[Nome]) VALUES (\"ROSSI\", \"Rossi\", \"Mario\")");
    // Stelvio is inserted before Gavia, so finding Gavia first below shows sorting and not the
    // order of insertion.
    for (const char *climb : {"Stelvio", "Gavia"})
        db->db().Execute(QStringLiteral("INSERT INTO [Dati Salite] ([IDPercorso],[Lunghezza],[Quotainiziale],[Quotafinale]) "
                                        "VALUES (\"%1\", 10, 100, 900)").arg(QLatin1String(climb)));
    QWidget *card = startNewClimbTime();
    ASSERT_NE(card, nullptr);
    auto *pers = ctl<QComboBox>(card, "cmbIDPers");
    auto *perc = ctl<QComboBox>(card, "cmbIDPercorso");
    ASSERT_EQ(QApplication::focusWidget(), pers);
    ASSERT_EQ(pers->currentText(), QString::fromUtf8("(Selezionare dalla lista)"));
    CardKeysPress(Qt::Key_Down);
    EXPECT_EQ(pers->currentText().toStdString(), "ROSSI");
    CardKeysPress(Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), perc);
    CardKeysPress(Qt::Key_Down);
    EXPECT_EQ(perc->currentText().toStdString(), "Gavia");   // the list is sorted
    CardKeysPress(Qt::Key_Down);
    EXPECT_EQ(perc->currentText().toStdString(), "Stelvio");
    CardKeysPress(Qt::Key_Up);
    EXPECT_EQ(perc->currentText().toStdString(), "Gavia");
    CardKeysPress(Qt::Key_Return);
    // Each value goes to whichever box has the focus and Enter moves to the next, so the values
    // must stand in the tab order of the boxes.
    for (const char *typed : {"01/07/2020", "01:00:00", "39", "25"}) {
        QTest::keyClicks(QApplication::focusWidget(), QLatin1String(typed));
        CardKeysPress(Qt::Key_Return);
    }
    ctl<QPushButton>(card, "cmdUpdate")->setFocus(Qt::TabFocusReason);
    CardKeysPress(Qt::Key_Return);
    // The stored row is read back from the database, which proves that entries chosen by arrow key
    // are saved and not merely displayed.
    auto rs = db->db().OpenRecordset("SELECT [IDPersonale], [IDPercorso] FROM [Tempi Salita]", dao::dbOpenSnapshot);
    ASSERT_FALSE(rs->EOF());
    EXPECT_EQ(rs->Fields(0).Value().toString().toStdString(), "ROSSI");
    EXPECT_EQ(rs->Fields(1).Value().toString().toStdString(), "Gavia");
}

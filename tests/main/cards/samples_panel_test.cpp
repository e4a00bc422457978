// The samples panel of the climb card driven through its grid: opening and
// following the navigator, the cell and row rules, the count, the keys, and the
// print and export dispatch of the main window on the cards.
#include "card_fixture.h"

#include "platform/forms/BoundGrid.h"
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>

using namespace bikeroutine;

class SamplesPanel : public CardTest
{
protected:
    void SetUp() override
    {
        CardTest::SetUp();
        useDatabase();
        card = open<frmDatiSal>(QStringLiteral("frmDatiSal"));
        grid = ctl<forms::BoundGrid>(card, "DBGrid1");
    }

    void openPanel()
    {
        click(card, "cmdAltim");
        ASSERT_TRUE(card->Picture1->isVisible());
        if (auto *sub = qobject_cast<QMdiSubWindow *>(forms::frameOf(card)))
            w->mdiArea->setActiveSubWindow(sub);
        grid->setFocus(Qt::OtherFocusReason);
    }
    QString cell(int row, int col) { return grid->model()->index(row, col).data().toString(); }
    void go(int row, int col) { grid->setCurrentIndex(grid->model()->index(row, col)); }
    // Keys go where the user's would: to the cell editor once one is open,
    // else to the grid (whose first typed key opens the editor).
    QWidget *target()
    {
        for (QWidget *e : grid->findChildren<QWidget *>())
            if (e->inherits("QLineEdit") && e->isVisible())
                return e;
        return grid;
    }
    void type(const QString &keys)
    {
        for (QChar c : keys)
            QTest::keyClick(target(), c.toLatin1());
    }
    void key(Qt::Key k) { QTest::keyClick(target(), k); }
    int stored(const QString &climb)
    {
        return scalar("SELECT Count(*) FROM [CampioniSalite] WHERE [IDPercorso] = ?", {climb}).toInt();
    }

    frmDatiSal *card = nullptr;
    forms::BoundGrid *grid = nullptr;
};

TEST_F(SamplesPanel, OpensOnTheStoredClimbAndFollowsTheNavigator)
{
    openPanel();
    EXPECT_EQ(text(card, "Label9"), "3");
    EXPECT_EQ(grid->Caption(), "Salita Test");
    EXPECT_EQ(cell(1, 1), "450");
    EXPECT_EQ(cell(1, 2), "Tornante");
    // The record buttons are covered.
    EXPECT_FALSE(ctl(card, "cmdAdd")->isVisible());

    // A name holding a double quote still finds its samples.
    db->db().Execute("INSERT INTO [Dati Salite] ([IDPercorso],[Lunghezza],[Quotainiziale],[Quotafinale]) "
                     "VALUES (?, 3, 100, 300)", {"Col \"Alto\""});
    db->db().Execute("INSERT INTO [CampioniSalite] ([IDPercorso],[DistParz],[Altezza]) VALUES (?, 0, 100)",
                     {"Col \"Alto\""});
    card->Navigator()->MoveNext();
    EXPECT_EQ(grid->Caption(), "Stelvio");
    EXPECT_EQ(text(card, "Label9"), "3");
    EXPECT_EQ(cell(2, 1), "2758");
    // Covered by the panel, but a refresh by code reads the new climb (first by name).
    click(card, "cmdRefresh");
    EXPECT_EQ(text(card, "txtFields(0)"), "Col \"Alto\"");
    EXPECT_EQ(grid->Caption(), "Col \"Alto\"");
    EXPECT_EQ(text(card, "Label9"), "1");

    click(card, "cmdpct1Close");
    EXPECT_FALSE(card->Picture1->isVisible());
    EXPECT_TRUE(ctl(card, "cmdAdd")->isVisible());
}

TEST_F(SamplesPanel, CellRulesRoundHeightsAndRefuseDuplicateDistances)
{
    openPanel();
    go(1, 1);
    type("412,5");
    key(Qt::Key_Tab);
    EXPECT_EQ(cell(1, 1), "412");
    go(0, 0);
    EXPECT_EQ(scalar("SELECT [Altezza] FROM [CampioniSalite] WHERE [IDPercorso] = ? AND [DistParz] = 5",
                     {"Salita Test"}).toInt(), 412);
    go(1, 1);
    type("412,6");
    key(Qt::Key_Tab);
    go(0, 0);
    EXPECT_EQ(scalar("SELECT [Altezza] FROM [CampioniSalite] WHERE [IDPercorso] = ? AND [DistParz] = 5",
                     {"Salita Test"}).toInt(), 413);

    // Another sample of this climb already lies at 10 km.
    go(1, 0);
    dialogs->msgBox(forms::vbOK, "Attenzione! Non è possibile immettere valori duplicati.");
    type("10");
    key(Qt::Key_Tab);
    EXPECT_EQ(cell(1, 0), "5");
    // 12 km is free on this climb (the Stelvio has one there).
    go(1, 0);
    type("1,5");
    key(Qt::Key_Tab);
    go(0, 0);
    EXPECT_FLOAT_EQ(scalar("SELECT [DistParz] FROM [CampioniSalite] WHERE [IDPercorso] = ? AND [Note] = ?",
                           {"Salita Test", "Tornante"}).toFloat(), 1.5f);

    // Letters and signs never reach a number cell; the note takes any text.
    go(0, 1);
    const int beeps = dialogs->beeps();
    type("a-");
    EXPECT_EQ(dialogs->beeps(), beeps + 2);
    EXPECT_EQ(cell(0, 1), "200");
}

TEST_F(SamplesPanel, RowsNeedDistanceAndHeightAndJoinTheClimb)
{
    openPanel();
    go(3, 0);
    type("7,5");
    key(Qt::Key_Tab);
    dialogs->msgBox(forms::vbOK, "Il campo 'Altezza' non può essere vuoto.");
    go(0, 0);
    EXPECT_EQ(stored("Salita Test"), 3);
    go(3, 1);
    type("610");
    key(Qt::Key_Tab);
    go(0, 0);
    EXPECT_EQ(stored("Salita Test"), 4);
    EXPECT_EQ(text(card, "Label9"), "4");

    // Three rows in, one out: the count follows.
    for (const char *d : {"8", "9"}) {
        go(grid->model()->rowCount() - 1, 0);
        type(QLatin1String(d));
        key(Qt::Key_Tab);
        type("700");
        key(Qt::Key_Tab);
        go(0, 0);
    }
    EXPECT_EQ(text(card, "Label9"), "6");
    grid->selectRow(1);
    key(Qt::Key_Delete);
    EXPECT_EQ(text(card, "Label9"), "5");
    EXPECT_EQ(stored("Salita Test"), 5);
}

TEST_F(SamplesPanel, PrintDispatchAsksOnlyWithThePanelClosed)
{
    // Closed panel: the question, and Cancel prints nothing.
    dialogs->msgBox(forms::vbCancel, "Desideri la stampa di tutte le Salite?");
    datawindows::mnuPrint_Click();
    ASSERT_EQ(dialogs->shown().size(), 1);
    EXPECT_EQ(dialogs->shown().last().style, forms::vbYesNoCancel | forms::vbQuestion);
    EXPECT_EQ(forms::Forms::byName("frmPrint"), nullptr);

    dialogs->msgBox(forms::vbYes);
    datawindows::mnuPrint_Click();
    QWidget *print = forms::Forms::byName("frmPrint");
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(print->windowTitle(), "Stampa di   Dati Salite");

    // Open panel: the samples, at once, in the same dialog.
    openPanel();
    datawindows::mnuPrint_Click();
    EXPECT_EQ(forms::Forms::byName("frmPrint"), print);
    EXPECT_EQ(print->windowTitle(), "Stampa Altimetria Salita Test");
    EXPECT_TRUE(print->property("PrintSQL").toString().contains("[CampioniSalite]"));

    // The card takes its print dialog with it.
    click(card, "cmdpct1Close");
    click(card, "cmdClose");
    EXPECT_EQ(forms::Forms::byName("frmPrint"), nullptr);
}

TEST_F(CardTest, AnOpenerThatFailsShowsTheErrorAndLeavesThePanel)
{
    useDatabase();
    db->db().Execute("DROP TABLE [CampioniPercorsi]");
    db->db().Execute("DROP TABLE [Tempi Allenamento]");
    db->db().Execute("DROP TABLE [Dati Percorsi]");
    dialogs->msgBox(forms::vbOK);
    datawindows::OpenDataWindow("frmDatiPerc");
    EXPECT_EQ(dialogs->shown().last().style & 0x70, forms::vbExclamation);
    EXPECT_FALSE(forms::Forms::isLoaded<frmDatiPerc>());
    EXPECT_TRUE(w->pctMain->isVisible());
    EXPECT_EQ(w->Panel(1)->text(), " Pronto");
    EXPECT_FALSE(w->Button("Print")->isEnabled());
    EXPECT_NE(bikeroutine::ActiveDataForm, "frmDatiPerc");
    EXPECT_FALSE(bikeroutine::rsSalite);
}

TEST_F(SamplesPanel, TheProfileButtonHandsOverTheStoredSamplesAndFollowsTheCard)
{
    const QString insert = "INSERT INTO [CampioniSalite] ([IDPercorso],[DistParz],[Altezza]) VALUES (?,?,?)";
    db->db().Execute("INSERT INTO [Dati Salite] ([IDPercorso],[Lunghezza],[Quotainiziale],[Quotafinale]) "
                     "VALUES (?, 3, 500, 700)", {"Prova"});
    for (const QVariantList &s : {QVariantList{"Prova", 0, 500}, QVariantList{"Prova", 1, 600},
                                  QVariantList{"Prova", 2, 550}, QVariantList{"Prova", 3, 700}})
        db->db().Execute(insert, s);
    click(card, "cmdRefresh");
    ASSERT_EQ(text(card, "txtFields(0)"), "Prova");
    openPanel();
    click(card, "cmdShowAlti");
    EXPECT_EQ(GraphCount, 4);
    EXPECT_FLOAT_EQ(DistArrivo, 3.0f);
    EXPECT_EQ(HBase, 475);
    EXPECT_EQ(HRange, 225);
    EXPECT_EQ(DislEffettivo, 250);
    EXPECT_FLOAT_EQ(KmSalita, 2.0f);
    EXPECT_EQ(AltiTitle, "Prova");
    EXPECT_EQ(AltiTempo, text(card, "Label5(1)"));
    EXPECT_EQ(AltiVelMedia, text(card, "Label5(3)"));
    EXPECT_EQ(AltiVam, text(card, "Label5(5)"));
    EXPECT_EQ(AltiLunghezza, text(card, "txtFields(1)"));
    EXPECT_EQ(AltiPendMedia, text(card, "Label6"));
    ASSERT_TRUE(AltimetriaOpen);

    // The open profile follows the navigator.
    card->Navigator()->MoveNext();
    EXPECT_EQ(AltiTitle, "Salita Test");
    EXPECT_EQ(GraphCount, 3);
    EXPECT_EQ(AltiTempo, "01:00:00");

    click(card, "cmdpct1Close");
    EXPECT_FALSE(AltimetriaOpen);
}

TEST_F(CardTest, RouteProfileLegendAndCascades)
{
    useDatabase();
    auto *card = open<frmDatiPerc>("frmDatiPerc");
    click(card, "cmdAltim");
    click(card, "cmdShowAlti");
    EXPECT_EQ(AltiTitle, "Giro del lago");
    EXPECT_EQ(AltiLunghezza, "30,00");
    EXPECT_EQ(AltiVam, " --- ");
    EXPECT_EQ(AltiPendMedia, " --- ");
    EXPECT_EQ(AltiTempo, "01:29:57");
    click(card, "cmdpct1Close");

    // Renaming and deleting a route carry its samples and trainings along.
    type(box(card, "txtFields(0)"), "Giro corto");
    click(card, "cmdModify");
    EXPECT_EQ(scalar("SELECT Count(*) FROM [CampioniPercorsi] WHERE [IDPercorso] = ?", {"Giro corto"}).toInt(), 3);
    EXPECT_EQ(scalar("SELECT Count(*) FROM [Tempi Allenamento] WHERE [IDPercorso] = ?", {"Giro corto"}).toInt(), 2);
    dialogs->msgBox(forms::vbOK, "Verranno eliminati tutti i dati relativi al percorso: Giro corto");
    click(card, "cmdDelete");
    EXPECT_EQ(scalar("SELECT Count(*) FROM [CampioniPercorsi]").toInt(), 0);
    EXPECT_EQ(scalar("SELECT Count(*) FROM [Tempi Allenamento]").toInt(), 0);
    EXPECT_EQ(text(card, "lblNumero"), "0");
}

// A rider types a new climb and its profile with the keyboard alone: Enter and
// Tab move on, and the last cell of a new row stores it and opens the next one.
TEST_F(CardTest, ANewClimbAndItsSamplesTypedFromTheKeyboardAlone)
{
    useDatabase();
    auto *card = open<frmDatiSal>(QStringLiteral("frmDatiSal"));
    if (auto *sub = qobject_cast<QMdiSubWindow *>(forms::frameOf(card)))
        w->mdiArea->setActiveSubWindow(sub);
    QApplication::setActiveWindow(w.get());
    auto press = [](int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget *f = QApplication::focusWidget();
        ASSERT_NE(f, nullptr);
        QTest::keyClick(f, Qt::Key(key), mods);
    };
    auto typeIn = [&](const QString &keys) {
        for (QChar c : keys) {
            QWidget *f = QApplication::focusWidget();
            ASSERT_NE(f, nullptr);
            QTest::keyClick(f, c.toLatin1());
        }
    };

    // A button's access key clicks it a moment after the press.
    press(Qt::Key_N, Qt::AltModifier);   // "&Nuova Salita"
    ASSERT_TRUE(QTest::qWaitFor([&] { return card->AddMode; }, 10000));
    box(card, "txtFields(0)")->setFocus(Qt::TabFocusReason);
    for (const char *field : {"Colle Nuovo", "4,5", "300", "650"}) {
        typeIn(QLatin1String(field));
        press(Qt::Key_Return);
    }
    press(Qt::Key_O, Qt::AltModifier);   // "C&onferma Dati"
    ASSERT_TRUE(QTest::qWaitFor([&] { return !card->AddMode; }, 10000));
    ASSERT_EQ(text(card, "txtFields(0)"), "Colle Nuovo");

    press(Qt::Key_T, Qt::AltModifier);   // "Al&timetria"
    ASSERT_TRUE(QTest::qWaitFor([&] { return card->Picture1->isVisible(); }, 10000));
    auto *grid = ctl<forms::BoundGrid>(card, "DBGrid1");
    for (int i = 0; i < 10 && QApplication::focusWidget() != grid; ++i)
        press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), grid);

    // Enter after each cell; the note of the second row is left empty.
    for (const char *cell : {"0", "300", "partenza", "1,5", "420", "", "4,5", "650", "arrivo"}) {
        typeIn(QLatin1String(cell));
        press(Qt::Key_Return);
    }
    EXPECT_EQ(text(card, "Label9"), "3");
    auto rs = db->db().OpenRecordset(
        "SELECT [DistParz], [Altezza], [Note] FROM [CampioniSalite] WHERE [IDPercorso] = ? ORDER BY [DistParz]",
        dao::dbOpenSnapshot, {"Colle Nuovo"});
    QStringList rows;
    for (; !rs->EOF(); rs->MoveNext())
        rows << QStringLiteral("%1 %2 %3").arg(rs->Fields(0).Value().toDouble()).arg(rs->Fields(1).Value().toInt())
                    .arg(rs->Fields(2).Value().toString());
    EXPECT_EQ(rows, QStringList({"0 300 partenza", "1.5 420 ", "4.5 650 arrivo"}));
    // The grid waits on a fresh row under the three.
    EXPECT_EQ(grid->currentIndex().row(), 3);
    EXPECT_EQ(grid->model()->rowCount(), 4);
    // Through the empty row's cells Tab goes on and out of the grid, never round to the top.
    for (int i = 0; i < 3; ++i)
        press(Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), grid);
    EXPECT_FALSE(grid->isAncestorOf(QApplication::focusWidget()));
    EXPECT_EQ(scalar("SELECT Count(*) FROM [CampioniSalite] WHERE [IDPercorso] = ?", {"Colle Nuovo"}).toInt(), 3);
}

// Ctrl+S and Ctrl+P are the main menu's and the profile window's: with the
// profile active its own command runs (before, the clash ran neither).
TEST_F(SamplesPanel, TheActiveProfileWindowsMenuKeysWin)
{
    openPanel();
    click(card, "cmdShowAlti");
    auto *profile = forms::Forms::byName("frmAltimetria");
    ASSERT_NE(profile, nullptr);
    if (auto *sub = qobject_cast<QMdiSubWindow *>(forms::frameOf(profile)))
        w->mdiArea->setActiveSubWindow(sub);
    profile->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(profile->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == profile);

    dialogs->cancel(forms::ScriptedDialogs::Kind::Printer);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs->remaining() == 0; }, 10000));
    EXPECT_EQ(dialogs->shown().last().kind, forms::ScriptedDialogs::Kind::Printer);
    click(card, "cmdpct1Close");
}

// Closing the database (any path unloads the data windows first) settles a
// cell still being typed with the card's own rules and messages, while the
// card can still answer, never silently while it is torn down.
TEST_F(SamplesPanel, ClosingTheDatabaseSettlesAPendingSampleEditWithItsRules)
{
    openPanel();
    go(1, 0);
    type("10");   // another sample already lies at 10 km; the cell is still open
    dialogs->msgBox(forms::vbOK, "Attenzione! Non è possibile immettere valori duplicati.");
    datawindows::UnloadDataForms();
    EXPECT_FALSE(forms::Forms::isLoaded<frmDatiSal>());
    EXPECT_EQ(scalar("SELECT Count(*) FROM [CampioniSalite] WHERE [IDPercorso] = ? AND [DistParz] = 5",
                     {"Salita Test"}).toInt(), 1);

    // A new row with a distance only: the row rule's warning, and nothing stored.
    card = open<frmDatiSal>(QStringLiteral("frmDatiSal"));
    grid = ctl<forms::BoundGrid>(card, "DBGrid1");
    openPanel();
    go(3, 0);
    type("7,5");
    dialogs->msgBox(forms::vbOK, "Il campo 'Altezza' non può essere vuoto.");
    datawindows::UnloadDataForms();
    EXPECT_EQ(stored("Salita Test"), 3);

    // A valid change is written as closing the card writes it.
    card = open<frmDatiSal>(QStringLiteral("frmDatiSal"));
    grid = ctl<forms::BoundGrid>(card, "DBGrid1");
    openPanel();
    go(1, 1);
    type("455");
    datawindows::UnloadDataForms();
    EXPECT_EQ(scalar("SELECT [Altezza] FROM [CampioniSalite] WHERE [IDPercorso] = ? AND [DistParz] = 5",
                     {"Salita Test"}).toInt(), 455);
}

namespace {
// How deep the program is inside Qt's delivery of a shortcut or a focus
// change: a box asked for while it is above 0 would run its loop inside Qt's
// own handling of that event.
struct DeliveryDepth : QObject
{
    DeliveryDepth() { qApp->installEventFilter(this); }
    ~DeliveryDepth() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *obj, QEvent *ev) override
    {
        const auto t = ev->type();
        if (t != QEvent::Shortcut && t != QEvent::FocusIn && t != QEvent::FocusOut)
            return false;
        if (passing == ev) {
            passing = nullptr;
            return false;
        }
        ++depth;
        QEvent *outer = passing;
        passing = ev;
        QCoreApplication::sendEvent(obj, ev);
        passing = outer;
        --depth;
        return true;
    }
    int depth = 0;
    QEvent *passing = nullptr;
};
} // namespace

// Alt+F while a cell holds a distance another sample has: the File menu opens
// and the cell stays open with what was typed; no box runs inside the menu
// bar's shortcut or a focus change. The warning comes once the cell is left
// from the keyboard, or after the focus moved elsewhere, and then the cell
// still holds the typed value and has the focus back.
TEST_F(SamplesPanel, AltFOverADuplicateDistanceOpensTheMenuAndKeepsTheEdit)
{
    openPanel();
    QApplication::setActiveWindow(w.get());
    DeliveryDepth delivery;
    QList<int> depths;
    auto warning = [&](const forms::ScriptedDialogs::Shown &shown) {
        depths << delivery.depth;
        EXPECT_EQ(shown.prompt, QString::fromUtf8("Attenzione! Non è possibile immettere valori duplicati."));
        return int(forms::vbOK);
    };
    go(1, 0);
    type("10");   // another sample already lies at 10 km
    QPointer<QWidget> editor = target();
    ASSERT_NE(editor.data(), grid);

    QTest::keyClick(editor, Qt::Key_F, Qt::AltModifier);
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialogs->shown().isEmpty());
    EXPECT_TRUE(w->mnuFile->isVisible());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->property("text").toString(), "10");

    // Escape twice: the menu closes and the focus is back in the cell.
    for (int i = 0; i < 2; ++i) {
        QWidget *f = QApplication::activePopupWidget() ? QApplication::activePopupWidget()
                                                        : QApplication::focusWidget();
        QTest::keyClick(f, Qt::Key_Escape);
        QCoreApplication::processEvents();
    }
    EXPECT_FALSE(w->mnuFile->isVisible());
    ASSERT_TRUE(editor);
    EXPECT_EQ(QApplication::focusWidget(), editor.data());
    EXPECT_EQ(editor->property("text").toString(), "10");

    // The focus moves to another control: the warning waits for the change to
    // return, and the cell keeps the typed value and takes the focus back.
    dialogs->msgBox(warning);
    ctl(card, "cmdShowAlti")->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs->shown().size(), 1);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->property("text").toString(), "10");
    EXPECT_EQ(QApplication::focusWidget(), editor.data());

    // Left from the keyboard the cell is refused as always: warning, old value.
    dialogs->msgBox(warning);
    key(Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs->shown().size(), 2);
    EXPECT_EQ(cell(1, 0), "5");
    EXPECT_EQ(depths, QList<int>({0, 0}));
    EXPECT_EQ(scalar("SELECT Count(*) FROM [CampioniSalite] WHERE [IDPercorso] = ? AND [DistParz] = 5",
                     {"Salita Test"}).toInt(), 1);
}

// The reproduction to its end: Alt+F, then "A" for "Apri...". The command runs
// once the menu has returned: the card closes with the cell's rule (its
// warning outside any event), then the file dialog; nothing is used after it
// is gone.
TEST_F(SamplesPanel, OpenFromTheMenuOverAPendingDuplicateClosesTheCardAfterTheMenu)
{
    openPanel();
    QApplication::setActiveWindow(w.get());
    DeliveryDepth delivery;
    QList<int> depths;
    go(1, 0);
    type("10");
    QTest::keyClick(target(), Qt::Key_F, Qt::AltModifier);
    QCoreApplication::processEvents();
    ASSERT_TRUE(w->mnuFile->isVisible());
    dialogs->msgBox([&](const forms::ScriptedDialogs::Shown &) {
        depths << delivery.depth;
        return int(forms::vbOK);
    });
    dialogs->cancel(forms::ScriptedDialogs::Kind::Open);
    QTest::keyClick(w->mnuFile, Qt::Key_A);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(dialogs->remaining(), 0);
    EXPECT_EQ(depths, QList<int>({0}));
    EXPECT_FALSE(forms::Forms::isLoaded<frmDatiSal>());
}

// Where the window system gives an opening menu the focus (X11), the popup
// takes it from the cell inside the menu bar's shortcut: the cell stays open
// and unchecked, and gets the focus back when the menu closes.
TEST_F(SamplesPanel, AMenuOpeningOverACellLeavesItOpenAndUnchecked)
{
    openPanel();
    QApplication::setActiveWindow(w.get());
    go(1, 0);
    type("10");
    QPointer<QWidget> editor = target();
    ASSERT_NE(editor.data(), grid);
    ASSERT_EQ(QApplication::focusWidget(), editor.data());
    QMenu menu;
    menu.addAction(QStringLiteral("Apri..."));
    QFocusEvent out(QEvent::FocusOut, Qt::PopupFocusReason);
    menu.popup(grid->mapToGlobal(QPoint(0, 0)));
    menu.setFocus(Qt::PopupFocusReason);
    QApplication::sendEvent(editor, &out);
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialogs->shown().isEmpty());
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->property("text").toString(), "10");
    menu.close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialogs->shown().isEmpty());
    ASSERT_TRUE(editor);
    EXPECT_EQ(QApplication::focusWidget(), editor.data());
    EXPECT_EQ(editor->property("text").toString(), "10");
    // Closing the card settles it with its rule, as always.
    dialogs->msgBox(forms::vbOK, QString::fromUtf8("Attenzione! Non è possibile immettere valori duplicati."));
}

// A distance refused with its warning keeps the cursor in its cell with the
// old value, whether left by Tab, Enter or an arrow, on a stored row or a new
// one, so the keys typed after the warning never land in another cell.
class RefusedDistanceKeys : public SamplesPanel, public ::testing::WithParamInterface<std::tuple<Qt::Key, bool>>
{
};

TEST_P(RefusedDistanceKeys, TheNextKeysStayInTheRefusedCell)
{
    const auto [moveOn, newRow] = GetParam();
    openPanel();
    card->Navigator()->MoveNext();
    ASSERT_EQ(grid->Caption(), "Stelvio");
    QApplication::setActiveWindow(w.get());
    grid->setFocus(Qt::OtherFocusReason);
    auto press = [](int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget *f = QApplication::focusWidget();
        ASSERT_NE(f, nullptr);
        QTest::keyClick(f, Qt::Key(key), mods);
        QCoreApplication::processEvents();
    };
    auto typeIn = [&](const char *keys) {
        for (const char *c = keys; *c; ++c)
            press(*c);
    };
    const int row = newRow ? 3 : 1;
    press(Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < row; ++i)
        press(Qt::Key_Down);
    dialogs->msgBox(forms::vbOK, "Attenzione! Non è possibile immettere valori duplicati.");
    typeIn("0");
    press(moveOn);
    EXPECT_EQ(dialogs->shown().size(), 1);
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(row, 0));
    EXPECT_EQ(cell(row, 0), newRow ? "" : "12");
    EXPECT_EQ(grid->model()->rowCount(), 4);

    typeIn("5");
    press(moveOn);
    if (newRow) {
        typeIn("1500");
        press(moveOn);
    }
    press(Qt::Key_Down);
    auto rs = db->db().OpenRecordset(
        "SELECT [DistParz], [Altezza] FROM [CampioniSalite] WHERE [IDPercorso] = ? ORDER BY [DistParz]",
        dao::dbOpenSnapshot, {"Stelvio"});
    QStringList rows;
    for (; !rs->EOF(); rs->MoveNext())
        rows << QStringLiteral("%1:%2").arg(rs->Fields(0).Value().toDouble()).arg(rs->Fields(1).Value().toInt());
    EXPECT_EQ(rows.join(' '), newRow ? "0:1205 5:1500 12:1900 24.3:2758" : "0:1205 5:1900 24.3:2758");
}

INSTANTIATE_TEST_SUITE_P(TabOrEnter, RefusedDistanceKeys,
                         ::testing::Combine(::testing::Values(Qt::Key_Tab, Qt::Key_Return), ::testing::Bool()));
INSTANTIATE_TEST_SUITE_P(ArrowDown, RefusedDistanceKeys, ::testing::Values(std::make_tuple(Qt::Key_Down, false)));

// A cell that Tab or Shift+Tab opens over a value typed before, left as it
// is, is no change: the arrow key that leaves it moves on and writes the row.
TEST_F(SamplesPanel, ACellOpenedOverItsTypedValueAndLeftAsItIsMovesOn)
{
    openPanel();
    go(1, 1);
    type("455");
    key(Qt::Key_Tab);
    key(Qt::Key_Backtab);
    ASSERT_EQ(grid->currentIndex(), grid->model()->index(1, 1));
    ASSERT_NE(target(), grid);   // the cell is open, showing 455
    key(Qt::Key_Down);
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(2, 1));
    EXPECT_EQ(scalar("SELECT [Altezza] FROM [CampioniSalite] WHERE [IDPercorso] = ? AND [DistParz] = 5",
                     {"Salita Test"}).toInt(), 455);
}

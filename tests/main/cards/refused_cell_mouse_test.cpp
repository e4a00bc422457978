// A distance refused with its warning when its cell is left by the mouse: a
// click on another cell of the samples grid (the same row, another row, the
// new-row line) or on another control of the card leaves the cursor in the
// refused cell and the row being added as typed, so the keys typed after the
// warning never land in another cell. Both cards, rows read back from the file.
#include "card_fixture.h"

#include "platform/forms/BoundGrid.h"

#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QToolButton>

using namespace bikeroutine;

namespace {

enum class Card { Climb, Route };
// Where the click that leaves the refused cell lands.
enum class Click { SameRowHeight, FirstRowNote, NewRowLine, RowSelector, Heading, NextRecord, ProfileButton };

const char *const kDuplicate = "Attenzione! Non è possibile immettere valori duplicati.";

void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

} // namespace

// The card's first record holds the samples 0/1205, 12/2000, 24.3/2758,
// shown in its open samples panel.
class SamplesByMouse : public CardTest
{
protected:
    void openCard(Card which)
    {
        useDatabase();
        const bool climb = which == Card::Climb;
        table = climb ? QStringLiteral("CampioniSalite") : QStringLiteral("CampioniPercorsi");
        name = climb ? QStringLiteral("Salita Test") : QStringLiteral("Giro del lago");
        db->db().Execute(QStringLiteral("DELETE FROM [%1] WHERE [IDPercorso] = ?").arg(table), {name});
        for (const QVariantList &s : {QVariantList{name, 0, 1205}, QVariantList{name, 12, 2000},
                                      QVariantList{name, 24.3, 2758}})
            db->db().Execute(QStringLiteral("INSERT INTO [%1] ([IDPercorso],[DistParz],[Altezza]) VALUES (?,?,?)")
                                 .arg(table), s);
        if (!climb)   // a second route, for the navigator to move to
            db->db().Execute("INSERT INTO [Dati Percorsi] ([IDPercorso],[Lunghezza]) VALUES (\"Giro lungo\", 80)");
        card = climb ? static_cast<QWidget *>(open<frmDatiSal>(QStringLiteral("frmDatiSal")))
                     : static_cast<QWidget *>(open<frmDatiPerc>(QStringLiteral("frmDatiPerc")));
        ASSERT_NE(card, nullptr);
        if (auto *sub = qobject_cast<QMdiSubWindow *>(forms::frameOf(card)))
            w->mdiArea->setActiveSubWindow(sub);
        QApplication::setActiveWindow(w.get());
        click(card, "cmdAltim");
        grid = ctl<forms::BoundGrid>(card, "DBGrid1");
        ASSERT_TRUE(grid && grid->isVisible());
        ASSERT_EQ(grid->Caption(), name);
        ASSERT_EQ(grid->model()->rowCount(), 4);
    }

    void press(int key)
    {
        QWidget *f = QApplication::focusWidget();
        ASSERT_NE(f, nullptr);
        QTest::keyClick(f, Qt::Key(key));
        settle();
    }
    void typeIn(const char *keys)
    {
        for (const char *c = keys; *c; ++c)
            press(*c);
    }
    // A left click at the centre of a cell, as the pointer gives it.
    void clickCell(int row, int col)
    {
        const QRect r = grid->visualRect(grid->model()->index(row, col));
        ASSERT_TRUE(r.isValid());
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
        settle();
    }
    // A click on another control of the card: the navigator's next record,
    // or "Grafico". The refused cell keeps the focus, so neither acts.
    void clickNextRecord()
    {
        auto *next = card->findChild<QToolButton *>(QStringLiteral("btnNext"));
        ASSERT_TRUE(next && next->isVisible());
        QTest::mouseClick(next, Qt::LeftButton);
        settle();
        EXPECT_EQ(text(card, "txtFields(0)"), name);
        EXPECT_EQ(grid->Caption(), name);
    }
    void clickProfileButton()
    {
        auto *button = ctl<QPushButton>(card, "cmdShowAlti");
        ASSERT_TRUE(button && button->isVisible());
        // The warning is shown between the press and the release, as the
        // window system delivers them.
        QTest::mousePress(button, Qt::LeftButton);
        settle();
        QTest::mouseRelease(button, Qt::LeftButton);
        settle();
        EXPECT_FALSE(AltimetriaOpen);
    }
    // The click that leaves the cell typed in `row`.
    void leaveBy(Click where, int row)
    {
        switch (where) {
        case Click::SameRowHeight: clickCell(row, 1); break;
        case Click::FirstRowNote: clickCell(0, 2); break;
        case Click::NewRowLine: clickCell(grid->model()->rowCount() - 1, 2); break;
        case Click::RowSelector: {
            QHeaderView *selectors = grid->verticalHeader();
            QTest::mouseClick(selectors->viewport(), Qt::LeftButton, Qt::NoModifier,
                              QPoint(selectors->width() / 2,
                                     selectors->sectionViewportPosition(0) + selectors->sectionSize(0) / 2));
            settle();
            break;
        }
        case Click::Heading: {
            QHeaderView *headings = grid->horizontalHeader();
            QTest::mouseClick(headings->viewport(), Qt::LeftButton, Qt::NoModifier,
                              QPoint(headings->sectionViewportPosition(1) + headings->sectionSize(1) / 2,
                                     headings->height() / 2));
            settle();
            break;
        }
        case Click::NextRecord: clickNextRecord(); break;
        case Click::ProfileButton: clickProfileButton(); break;
        }
    }
    bool focusInGrid() const
    {
        QWidget *f = QApplication::focusWidget();
        return f == grid || grid->isAncestorOf(f);
    }
    // The samples as the file holds them: distance:height:note.
    QString stored()
    {
        auto rs = db->db().OpenRecordset(
            QStringLiteral("SELECT [DistParz], [Altezza], [Note] FROM [%1] WHERE [IDPercorso] = ? ORDER BY [DistParz]")
                .arg(table),
            dao::dbOpenSnapshot, {name});
        QStringList rows;
        for (; !rs->EOF(); rs->MoveNext())
            rows << QStringLiteral("%1:%2:%3")
                        .arg(rs->Fields(0).Value().toDouble())
                        .arg(rs->Fields(1).Value().toInt())
                        .arg(rs->Fields(2).Value().toString());
        return rows.join(' ');
    }

    QWidget *card = nullptr;
    forms::BoundGrid *grid = nullptr;
    QString table, name;
};

class RefusedByMouse : public SamplesByMouse, public ::testing::WithParamInterface<std::tuple<Card, Click>>
{
protected:
    void SetUp() override
    {
        SamplesByMouse::SetUp();
        ASSERT_NO_FATAL_FAILURE(openCard(std::get<0>(GetParam())));
    }
};

// Row 2 (12 km) gets 0 km, which the first sample has; after the warning 7
// and Tab, Down: the 7 is row 2's distance, its height untouched.
TEST_P(RefusedByMouse, OnAStoredRowTheNextKeysGoToTheRefusedDistance)
{
    const Click where = std::get<1>(GetParam());
    clickCell(1, 0);
    ASSERT_EQ(grid->currentIndex(), grid->model()->index(1, 0));
    dialogs->msgBox(forms::vbOK, kDuplicate);
    typeIn("0");
    leaveBy(where, 1);
    EXPECT_EQ(dialogs->shown().size(), 1);
    EXPECT_EQ(dialogs->remaining(), 0);
    EXPECT_TRUE(focusInGrid());
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(1, 0));

    typeIn("7");
    press(Qt::Key_Tab);
    press(Qt::Key_Down);
    EXPECT_EQ(stored().toStdString(), "0:1205: 7:2000: 24.3:2758:");
    EXPECT_EQ(dialogs->shown().size(), 1);

    // Nothing of the refused click is left over: the next click acts.
    QTest::mouseClick(card->findChild<QToolButton *>(QStringLiteral("btnNext")), Qt::LeftButton);
    settle();
    EXPECT_NE(text(card, "txtFields(0)"), name);
}

// On the new-row line 0 km is refused; after the warning 7, Tab, 999, Tab,
// Down add the sample 7/999, and the first row's note stays empty.
TEST_P(RefusedByMouse, OnTheNewRowTheRowBeingAddedIsKeptAndTakesTheNextKeys)
{
    const Click where = std::get<1>(GetParam());
    clickCell(3, 0);
    ASSERT_EQ(grid->currentIndex(), grid->model()->index(3, 0));
    dialogs->msgBox(forms::vbOK, kDuplicate);
    typeIn("0");
    leaveBy(where, 3);
    EXPECT_EQ(dialogs->shown().size(), 1);
    EXPECT_EQ(dialogs->remaining(), 0);
    EXPECT_TRUE(focusInGrid());
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(3, 0));

    typeIn("7");
    press(Qt::Key_Tab);
    typeIn("999");
    press(Qt::Key_Tab);
    press(Qt::Key_Down);
    EXPECT_EQ(stored().toStdString(), "0:1205: 7:999: 12:2000: 24.3:2758:");
    EXPECT_EQ(dialogs->shown().size(), 1);
}

// A height typed first on the new row stays with it while its distance is
// refused (no second warning about an empty distance), and is stored with the
// distance typed after the warning.
TEST_P(RefusedByMouse, AHeightTypedFirstOnTheNewRowStaysWithIt)
{
    const Click where = std::get<1>(GetParam());
    clickCell(3, 1);
    typeIn("999");
    press(Qt::Key_Tab);
    ASSERT_EQ(grid->model()->rowCount(), 5);   // the row being added and the new-row line
    clickCell(3, 0);
    dialogs->msgBox(forms::vbOK, kDuplicate);
    typeIn("0");
    leaveBy(where, 3);
    EXPECT_EQ(dialogs->shown().size(), 1);
    EXPECT_TRUE(focusInGrid());
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(3, 0));
    EXPECT_EQ(grid->model()->index(3, 1).data().toString(), "999");
    typeIn("7");
    press(Qt::Key_Tab);
    press(Qt::Key_Down);
    EXPECT_EQ(stored().toStdString(), "0:1205: 7:999: 12:2000: 24.3:2758:");
}

// The warning as a window system shows it: a window of its own that takes the
// activation from the card's window while it is up, and gives it back once
// closed. The cell's editor closes meanwhile; the keys typed after the
// warning must still reach the refused cell, not the card's next control.
class WarningWindow : public SamplesByMouse, public ::testing::WithParamInterface<Card>
{
protected:
    void SetUp() override
    {
        SamplesByMouse::SetUp();
        ASSERT_NO_FATAL_FAILURE(openCard(GetParam()));
    }
};

TEST_P(WarningWindow, TakingTheActivationLeavesTheKeysWithTheRefusedCell)
{
    clickCell(1, 0);
    dialogs->msgBox([](const forms::ScriptedDialogs::Shown &) {
        QWidget box;
        auto *ok = new QPushButton(QStringLiteral("OK"), &box);
        box.show();
        QApplication::setActiveWindow(&box);
        ok->setFocus();
        return int(forms::vbOK);
    });
    typeIn("0");
    leaveBy(Click::SameRowHeight, 1);
    // The closed editor is gone before the window is active again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::setActiveWindow(w.get());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() != nullptr; }, 10000));
    EXPECT_TRUE(focusInGrid()) << QApplication::focusWidget()->objectName().toStdString();

    typeIn("7");
    press(Qt::Key_Tab);
    press(Qt::Key_Down);
    EXPECT_EQ(stored().toStdString(), "0:1205: 7:2000: 24.3:2758:");
}

std::string ParamName(const ::testing::TestParamInfo<std::tuple<Card, Click>> &info)
{
    static const char *const clicks[] = {"SameRowHeight", "FirstRowNote", "NewRowLine", "RowSelector",
                                         "Heading",       "NextRecord",   "ProfileButton"};
    return std::string(std::get<0>(info.param) == Card::Climb ? "Climb" : "Route") + clicks[int(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(BothCards, RefusedByMouse,
                         ::testing::Combine(::testing::Values(Card::Climb, Card::Route),
                                            ::testing::Values(Click::SameRowHeight, Click::FirstRowNote,
                                                              Click::NewRowLine, Click::RowSelector,
                                                              Click::Heading, Click::NextRecord,
                                                              Click::ProfileButton)),
                         ParamName);

// A click in the grid under the rows lands on no cell and moves nothing: the
// cell stays open with what was typed and has the focus back; it meets its
// rule when it is left.
TEST_F(SamplesByMouse, AClickUnderTheRowsKeepsTheCellOpenAsTyped)
{
    ASSERT_NO_FATAL_FAILURE(openCard(Card::Climb));
    clickCell(1, 0);
    typeIn("0");
    QPointer<QWidget> editor = QApplication::focusWidget();
    ASSERT_TRUE(editor && grid->isAncestorOf(editor));
    const QRect last = grid->visualRect(grid->model()->index(3, 0));
    ASSERT_LT(last.bottom() + 10, grid->viewport()->height());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(last.center().x(), last.bottom() + 8));
    settle();
    EXPECT_TRUE(dialogs->shown().isEmpty());
    ASSERT_TRUE(editor);
    EXPECT_EQ(QApplication::focusWidget(), editor.data());
    EXPECT_EQ(editor->property("text").toString(), "0");

    dialogs->msgBox(forms::vbOK, kDuplicate);
    press(Qt::Key_Tab);
    EXPECT_EQ(dialogs->shown().size(), 1);
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(1, 0));
    EXPECT_EQ(stored().toStdString(), "0:1205: 12:2000: 24.3:2758:");
}

INSTANTIATE_TEST_SUITE_P(BothCards, WarningWindow, ::testing::Values(Card::Climb, Card::Route),
                         [](const ::testing::TestParamInfo<Card> &info) {
                             return std::string(info.param == Card::Climb ? "Climb" : "Route");
                         });

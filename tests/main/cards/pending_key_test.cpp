// A card adding a record with a name that already exists, still in its box,
// when a File command closes the card and the database: the warning about
// that name belongs to the card and goes with it, never over what comes next.
#include "card_fixture.h"

#include "main/cards/frmDatiPers.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>

using namespace bikeroutine;

namespace {
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}
} // namespace

class PendingKey : public CardTest
{
protected:
    void SetUp() override
    {
        CardTest::SetUp();
        first = std::make_unique<testenv::SampleDb>(testenv::SampleDb::Filled, QStringLiteral("primo.mdb"));
        second = std::make_unique<testenv::SampleDb>(testenv::SampleDb::Filled, QStringLiteral("secondo.mdb"));
        first->close();
        second->close();
        // The second file is in the recent list, the first one open.
        ASSERT_EQ(OpenDbFile(second->path()), 1);
        ASSERT_EQ(OpenDbFile(first->path()), 1);
        ASSERT_EQ(w->Caption(), "Veloxia primo");
    }

    // The climb card adding a climb named as one that exists; the name box keeps the focus.
    void typeATakenName()
    {
        card = open<frmDatiSal>(QStringLiteral("frmDatiSal"));
        ASSERT_NE(card, nullptr);
        if (auto *sub = qobject_cast<QMdiSubWindow *>(forms::frameOf(card)))
            w->mdiArea->setActiveSubWindow(sub);
        QApplication::setActiveWindow(w.get());
        click(card, "cmdAdd");
        ASSERT_TRUE(card->AddMode);
        QLineEdit *name = box(card, "txtFields(0)");
        name->setFocus(Qt::OtherFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), name);
        QTest::keyClicks(name, QStringLiteral("Stelvio"));
        settle();
        ASSERT_TRUE(dialogs->shown().isEmpty());
    }

    std::unique_ptr<testenv::SampleDb> first, second;
    frmDatiSal *card = nullptr;
};

TEST_F(PendingKey, ClosingTheTableDropsTheWarningWithTheCard)
{
    typeATakenName();
    w->mnuFileItem[2]->trigger();
    settle();
    EXPECT_FALSE(forms::Forms::isLoaded<frmDatiSal>());
    EXPECT_EQ(w->Caption(), "Veloxia ");
    EXPECT_TRUE(dialogs->shown().isEmpty());
}

TEST_F(PendingKey, TheOpenDialogComesAloneAndTheChosenFileOpens)
{
    typeATakenName();
    dialogs->open(second->path());
    w->mnuFileItem[1]->trigger();
    settle();
    EXPECT_FALSE(forms::Forms::isLoaded<frmDatiSal>());
    EXPECT_EQ(w->Caption(), "Veloxia secondo");
    ASSERT_EQ(dialogs->shown().size(), 1);
    EXPECT_EQ(dialogs->shown().first().kind, forms::ScriptedDialogs::Kind::Open);
}

TEST_F(PendingKey, ARecentFileOpensWithoutAWordAboutThePreviousCard)
{
    typeATakenName();
    QAction *recent = nullptr;
    for (int i = 1; i <= 4; ++i)
        if (w->mnuRecent[i]->data().toString() == second->path())
            recent = w->mnuRecent[i];
    ASSERT_NE(recent, nullptr);
    recent->trigger();
    settle();
    EXPECT_EQ(w->Caption(), "Veloxia secondo");
    EXPECT_TRUE(dialogs->shown().isEmpty());
}

// Ctrl+A and Ctrl+U are the File menu's also in a text box, which would take
// them for selecting all and erasing the line.
TEST_F(PendingKey, TheFileMenusKeysWinInATextBox)
{
    for (const bool open : {true, false}) {
        auto *athletes = this->open<frmDatiPers>(QStringLiteral("frmDatiPers"));
        ASSERT_NE(athletes, nullptr);
        if (auto *sub = qobject_cast<QMdiSubWindow *>(forms::frameOf(athletes)))
            w->mdiArea->setActiveSubWindow(sub);
        QApplication::setActiveWindow(w.get());
        QLineEdit *surname = box(athletes, "txtFields(1)");
        ASSERT_NE(surname, nullptr);
        const QString kept = surname->text();
        ASSERT_FALSE(kept.isEmpty());
        surname->setFocus(Qt::OtherFocusReason);
        if (open)
            dialogs->open(second->path());
        QTest::keyClick(surname, open ? Qt::Key_A : Qt::Key_U, Qt::ControlModifier);
        settle();
        EXPECT_FALSE(forms::Forms::isLoaded<frmDatiPers>());
        EXPECT_EQ(w->Caption(), open ? "Veloxia secondo" : "Veloxia ");
        if (!open) {
            // The surname the key would have erased is still in the file.
            auto db = dao::OpenDatabase(second->path(), false, true, testenv::SampleDb::connect());
            auto rs = db->OpenRecordset("SELECT Count(*) FROM [Dati Personali] WHERE [Cognome] = ?",
                                        dao::dbOpenSnapshot, {kept});
            EXPECT_EQ(rs->Fields(0).Value().toInt(), 1);
        }
    }
}

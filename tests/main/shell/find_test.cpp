// The find window over the active data window: the three compare modes with
// quotes and pattern characters as a table, find next to the end of the
// search, the keys of the text box, the position kept in the settings file,
// the "Find" command of the main window, and a window that takes part only by
// naming its navigator.
#include "main/cards/card_fixture.h"

#include "main/shell/frmFind.h"
#include "platform/forms/DataControl.h"

#include <QComboBox>
#include <QTimer>

using namespace bikeroutine;

namespace findtest {

// An analysis window as the find window sees it: its name and an athlete
// navigator "dataAtleta" over the athletes.
class AthleteWindow : public forms::Form
{
    Q_OBJECT
public:
    AthleteWindow()
    {
        setObjectName(QStringLiteral("frmPrestAll"));
        dataAtleta = new forms::DataControl(this);
        dataAtleta->setObjectName(QStringLiteral("dataAtleta"));
        shown = new QLineEdit(this);
        dataAtleta->bind(shown, QStringLiteral("Cognome"));
        connect(dataAtleta, &forms::DataControl::Reposition, this, [this] { ++repositions; });
    }
    void Form_Load()
    {
        rsAtleti = std::shared_ptr<dao::Recordset>(DbBike->OpenRecordset(QStringLiteral("Dati Personali"),
                                                                         dao::dbOpenTable));
        dataAtleta->setRecordset(rsAtleti);
    }
    void Form_Unload(bool &) { CloseRecordset(rsAtleti); }
    forms::DataControl *dataAtleta = nullptr;
    QLineEdit *shown = nullptr;
    int repositions = 0;
};

} // namespace findtest

class Find : public CardTest
{
protected:
    frmDatiSal *openClimbs()
    {
        useDatabase();
        const char *names[] = {"xabcx", "abcx", "abc", "Colle d'Aosta", "Passo [Alto]",
                               "100% Salita", "Muro *1*", "Salita #3", "Salita 7"};
        for (const char *n : names)
            db->db().Execute(QStringLiteral("INSERT INTO [Dati Salite] ([IDPercorso],[Lunghezza],[Quotainiziale],"
                                            "[Quotafinale]) VALUES (?, 5, 100, 300)"),
                             {QString::fromUtf8(n)});
        return card = open<frmDatiSal>(QStringLiteral("frmDatiSal"));
    }
    frmFind *find()
    {
        return f = forms::Forms::get<frmFind>();
    }
    void search(int mode, const QString &text)
    {
        f->Combo2->setCurrentIndex(mode);
        f->Text1->setText(text);
        f->Command1->click();
    }
    QString shown() const { return text(card, "txtFields(0)"); }

    frmDatiSal *card = nullptr;
    frmFind *f = nullptr;
};

TEST_F(Find, CompareModesQuotesAndPatternCharacters)
{
    openClimbs();
    find();
    EXPECT_EQ(f->windowTitle(), " Ricerca Dati");
    EXPECT_EQ(f->Combo1->currentText(), "IDPercorso");
    EXPECT_EQ(f->Combo1->count(), 9);
    EXPECT_EQ(f->Combo2->currentText(), "Parte del campo");

    enum { Intero, Parte, Inizio };
    // The card goes by the table's key: 100% Salita, abc, abcx, Colle d'Aosta,
    // Muro *1*, Passo [Alto], Salita #3, Salita 7, Salita Test, Stelvio, xabcx.
    const struct { int mode; const char *text; const char *found; } cases[] = {
        {Intero, "abc", "abc"},
        {Intero, "ab", nullptr},
        {Inizio, "ab", "abc"},
        {Inizio, "bc", nullptr},
        {Inizio, "xa", "xabcx"},
        {Parte, "bc", "abc"},
        {Parte, "bcx", "abcx"},
        {Intero, "ABC", "abc"},                 // letter case does not matter
        {Parte, "  bcx  ", "abcx"},             // nor blanks around the text
        {Parte, "d'Aosta", "Colle d'Aosta"},    // an apostrophe matches itself
        {Parte, "[", "Passo [Alto]"},           // so does a bracket that opens no class
        {Parte, "]", "Passo [Alto]"},
        {Parte, "%", "100% Salita"},            // and the other engine's wildcard
        {Intero, "Muro *", "Muro *1*"},         // * is any run
        {Intero, "Salita ?est", "Salita Test"}, // ? one character
        {Inizio, "Salita #", "Salita 7"},       // # one digit
        {Parte, "[Alto]", "100% Salita"},       // a class: one of A, l, t, o
        {Intero, "stelvi", nullptr},
        {Parte, "x' OR '1'='1", nullptr},       // never part of the statement
        {Parte, "a\"b", nullptr},               // a pasted double quote
        {Parte, "_", nullptr},
        {Intero, "[!", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        card->Navigator()->MoveLast();
        const QString before = shown();
        if (!c.found)
            dialogs->msgBox(forms::vbYes, "E' terminata la ricerca del testo digitato.\n"
                                          "Desideri effettuare una nuova ricerca?");
        search(c.mode, QString::fromUtf8(c.text));
        EXPECT_EQ(shown(), c.found ? QString::fromUtf8(c.found) : before);
        if (!c.found) {
            EXPECT_EQ(dialogs->shown().last().style, forms::vbYesNo | forms::vbInformation);
            EXPECT_EQ(dialogs->shown().last().title, "Ricerca Dati");
        }
    }

    // Another field of the list.
    db->db().Execute("UPDATE [Dati Salite] SET [Regione] = \"Valle d'Aosta\" WHERE [IDPercorso] = \"abcx\"");
    f->Combo1->setCurrentText(QStringLiteral("Regione"));
    search(Parte, "aosta");
    EXPECT_EQ(shown(), "abcx");
}

TEST_F(Find, FindNextWalksToTheEndAndNoCloses)
{
    openClimbs();
    find();
    search(1, "salita");
    EXPECT_EQ(shown(), "100% Salita");
    const char *next[] = {"Salita #3", "Salita 7", "Salita Test"};
    for (const char *n : next) {
        f->Command2->click();
        EXPECT_EQ(shown(), n);
    }
    // Past the last: the box; Yes keeps the window on the last record found.
    dialogs->msgBox(forms::vbYes);
    f->Command2->click();
    EXPECT_EQ(shown(), "Salita Test");
    dialogs->msgBox(forms::vbYes);
    f->Command2->click();
    // Find first starts again from the top.
    f->Command1->click();
    EXPECT_EQ(shown(), "100% Salita");

    // No closes the window, which keeps its place for the next time.
    f->setLeft(600);
    f->setTop(900);
    dialogs->msgBox(forms::vbNo);
    search(0, "nessuna");
    EXPECT_FALSE(forms::Forms::isLoaded<frmFind>());
    EXPECT_EQ(GetIniString(IniFile, "Settings", "frmFindleft", ""), "600");
    EXPECT_EQ(GetIniString(IniFile, "Settings", "frmFindtop", ""), "900");
    find();
    EXPECT_EQ(f->Left(), 600);
    EXPECT_EQ(f->Top(), 900);
    f->Command3->click();
    EXPECT_FALSE(forms::Forms::isLoaded<frmFind>());
}

TEST_F(Find, EnterFindsAndMovesToFindNextAQuoteIsRefused)
{
    openClimbs();
    card->Navigator()->MoveLast();
    find();
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    f->Text1->setFocus();
    QTest::keyClicks(f->Text1, "st\"elv");
    EXPECT_EQ(f->Text1->text(), "stelv");
    EXPECT_EQ(dialogs->beeps(), 1);
    QTest::keyClick(f->Text1, Qt::Key_Return);
    EXPECT_EQ(shown(), "Stelvio");
    EXPECT_EQ(f->focusWidget(), f->Command2);
    // A second Enter presses "Tro&va successivo": no other "stelv"; Yes
    // sends the focus back to the text.
    dialogs->msgBox(forms::vbYes, "E' terminata la ricerca");
    QTest::keyClick(f->focusWidget(), Qt::Key_Return);
    EXPECT_EQ(f->focusWidget(), f->Text1);
    f->Text1->setText("abc");
    QTest::keyClick(f->focusWidget(), Qt::Key_Return);
    EXPECT_EQ(shown(), "abc");
    QTest::keyClick(f->focusWidget(), Qt::Key_Return);
    EXPECT_EQ(shown(), "abcx");
    f->Command3->click();
}

TEST_F(Find, OpeningWhileAddingAbandonsTheNewRecord)
{
    openClimbs();
    click(card, "cmdAdd");
    ASSERT_TRUE(card->AddMode);
    find();
    EXPECT_FALSE(card->AddMode);
    EXPECT_TRUE(card->Navigator()->isEnabled());
    EXPECT_EQ(shown(), "100% Salita");
    search(2, "abcx");
    EXPECT_EQ(shown(), "abcx");
    f->Command3->click();
}

TEST_F(Find, ToolbarAndMenuOpenItModallyOverTheActiveWindow)
{
    openClimbs();
    WriteIniString(IniFile, "Settings", "frmFindleft", "300");
    bool seen = false;
    QTimer::singleShot(0, [&] {
        frmFind *open = forms::Forms::find<frmFind>();
        ASSERT_NE(open, nullptr);
        seen = open->isVisible() && open->isModal();
        EXPECT_EQ(open->Left(), 300);
        EXPECT_EQ(open->Top(), 2025);
        open->Command3->click();
    });
    w->Button("Find")->trigger();
    EXPECT_TRUE(seen);
    EXPECT_FALSE(forms::Forms::isLoaded<frmFind>());

    seen = false;
    QTimer::singleShot(0, [&] {
        frmFind *open = forms::Forms::find<frmFind>();
        seen = open && open->isVisible();
        if (open)
            open->close();   // the window's close box unloads it too
    });
    w->mnuTool[0]->trigger();
    EXPECT_TRUE(seen);
    EXPECT_FALSE(forms::Forms::isLoaded<frmFind>());
}

TEST_F(Find, AnyWindowWithANavigatorOfTheNameTakesPart)
{
    useDatabase();
    auto *window = forms::Forms::get<findtest::AthleteWindow>();
    ActiveDataForm = QStringLiteral("frmPrestAll");
    find();
    EXPECT_EQ(f->Combo1->count(), 3);
    f->Combo1->setCurrentText(QStringLiteral("Nome"));
    const int before = window->repositions;
    search(0, "anna");
    EXPECT_EQ(window->shown->text(), "Verdi");
    EXPECT_GT(window->repositions, before);   // its own reposition ran
    f->Command3->click();
    forms::Forms::unload(window);

    // A window that offers no search: an empty list, and the buttons do nothing.
    ActiveDataForm = QStringLiteral("frmTempiSal");
    find();
    EXPECT_EQ(f->Combo1->count(), 0);
    EXPECT_EQ(f->TmpObj, nullptr);
    search(1, "x");
    f->Command3->click();
}

#include "find_test.moc"

TEST_F(Find, EscClosesItAsChiudiDoes)
{
    openClimbs();
    find();
    f->show();
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    f->Text1->setFocus();
    QTest::keyClick(f->Text1, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(forms::Forms::isLoaded<frmFind>());
}

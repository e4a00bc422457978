/*
 * Calls the shared routines directly, most of them without a main window, and compares what they
 * return, rewrite or show. The key filters take the key code by reference and change it in place,
 * so run() gives them one common form for the tables of cases. Beeps and message boxes are counted
 * by the fixture's scripted dialogs, which also fail a test on a box nobody announced. The
 * recordset tests work on databases made from the template in the scratch folder. Expected texts
 * with a decimal comma or day-first dates rest on the Italian locale the fixture keeps in force.
 */
#include <cstdio>
#undef EOF   // the C library's macro would hide Recordset::EOF

// The shared routines: key filters, field checks, recordset lookups, text and
// time conversions, the status text and the error box.
#include "shell_fixture.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

using namespace bikeroutine;

namespace {
// Tells run() which key filter to call; the value is also printed when a case fails.
enum Filter { Integer, Decimal, Date, Time, MaxLen };

struct KeyCase
{
    Filter filter;
    QString text;
    // Read for Integer and MaxLen alone; the other rows carry 0 as a filler.
    int maxLen;
    int key;
    int expected;   // the key code after the filter (0: refused)
};

// Passes one key through the chosen filter and returns what is left of it. The filters take a
// 16-bit code by reference, hence the local copy: a refused key comes back as 0, an accepted one
// as itself or as the key it is turned into.
int run(const KeyCase &c)
{
    int16_t k = int16_t(c.key);
    switch (c.filter) {
    case Integer: KeyPressInteger(k, c.text, int16_t(c.maxLen)); break;
    case Decimal: KeyPressDecimal(k); break;
    case Date: KeyPressDate(k, c.text); break;
    case Time: KeyPressTime(k, c.text); break;
    case MaxLen: KeyPressMaxLen(k, c.text, int16_t(c.maxLen)); break;
    }
    return k;
}
} // namespace

TEST_F(ShellTest, KeyFiltersAcceptAndRefuseAsTheyShould)
{
    // With a limit of 3, "12" still takes a '3', while "123" refuses a '4' but lets backspace (8)
    // through, or a full box could not be corrected. Code 110 becomes a comma, the Italian decimal
    // sign. A complete date or time refuses another digit, yet "12/05/2000" still accepts a '/'.
    const KeyCase cases[] = {
        {Integer, "12", 3, '3', '3'},       {Integer, "123", 3, '4', 0},
        {Integer, "123", 3, 8, 8},          {Integer, "", 3, 'a', 0},
        {Integer, "", 3, '-', 0},           {Decimal, "", 0, '7', '7'},
        {Decimal, "", 0, ',', ','},         {Decimal, "", 0, '.', '.'},
        {Decimal, "", 0, 110, ','},         {Decimal, "", 0, 'x', 0},
        {Date, "12/05/2000", 0, '1', 0},    {Date, "12/05/2000", 0, '/', '/'},
        {Date, "12", 0, '-', '-'},          {Date, "12", 0, ' ', ' '},
        {Date, "12", 0, '.', 0},            {Time, "01:02:03", 0, '4', 0},
        {Time, "01:02", 0, ':', ':'},       {Time, "01", 0, '.', '.'},
        {Time, "01", 0, '/', 0},            {MaxLen, "abcdefghijklmnop", 16, 'q', 0},
        {MaxLen, "abcdefghijklmnop", 16, 8, 8}, {MaxLen, "abc", 16, 'Z', 'Z'},
    };
    for (const KeyCase &c : cases) {
        // The beep count runs on through the whole test, so each case compares the difference: one
        // beep for a refused key, none otherwise.
        const int beeps = dialogs->beeps();
        EXPECT_EQ(run(c), c.expected) << "filter " << c.filter << " text " << c.text.toStdString() << " key " << c.key;
        EXPECT_EQ(dialogs->beeps() - beeps, c.expected == 0 ? 1 : 0) << "key " << c.key;
    }
}

TEST_F(ShellTest, KeyDownCodesTellTheKeypadDecimalKey)
{
    struct Case { int key; Qt::KeyboardModifiers mods; int code; };
    // Keypad period and keypad comma both give 110, the code KeyPressDecimal turns into the
    // locale's decimal sign; the period of the main keyboard stays '.'. Both Enter keys give 13.
    const Case cases[] = {{Qt::Key_Period, Qt::KeypadModifier, 110}, {Qt::Key_Comma, Qt::KeypadModifier, 110},
                          {Qt::Key_Period, Qt::NoModifier, '.'}, {Qt::Key_Return, Qt::NoModifier, 13},
                          {Qt::Key_Enter, Qt::KeypadModifier, 13}, {Qt::Key_Backspace, Qt::NoModifier, 8},
                          {Qt::Key_5, Qt::NoModifier, '5'}};
    for (const Case &c : cases) {
        QKeyEvent e(QEvent::KeyPress, c.key, c.mods);
        EXPECT_EQ(KeyDownCode(&e), c.code) << c.key;
    }
}

TEST_F(ShellTest, EnterMovesTheFocusAndIsDropped)
{
    QWidget form;
    auto *a = new QLineEdit(&form);
    auto *b = new QLineEdit(&form);
    auto *layout = new QVBoxLayout(&form);
    layout->addWidget(a);
    layout->addWidget(b);
    form.show();
    QApplication::setActiveWindow(&form);
    for (Filter f : {Integer, Decimal, Date, Time, MaxLen}) {
        // Each filter moves the focus on to the next box, so it has to be brought back before
        // every round.
        a->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(a->hasFocus());
        // Key 13 goes in and 0 comes out. The -1 only fills the expected field, which run() does
        // not read.
        EXPECT_EQ(run({f, "1", 5, 13, -1}), 0);
        EXPECT_TRUE(b->hasFocus()) << "filter " << f;
    }
    // A dropped Enter also ends as 0, but unlike a refused key it makes no sound.
    EXPECT_EQ(dialogs->beeps(), 0);
}

TEST_F(ShellTest, FieldChecksRewriteOrRefuse)
{
    QWidget form;
    auto *box = new QLineEdit(&form);
    auto *other = new QLineEdit(&form);
    (void)other;
    // What is typed, and what the box must hold after the check: the same text, a completed form
    // such as "07:05:00" for "7:5", or nothing when the text is refused.
    struct Case { std::function<bool(QLineEdit *)> check; QString typed, shown; };
    // "1e60" is a well-formed number but beyond the range of a single, about 3.4e38, so it is
    // refused like "abc". "1234" fails for having one digit more than the limit of 3.
    const Case cases[] = {
        {[](QLineEdit *b) { return ValidateSingle(b); }, "1,5", "1,5"},
        {[](QLineEdit *b) { return ValidateSingle(b); }, "abc", ""},
        {[](QLineEdit *b) { return ValidateSingle(b); }, "1e60", ""},
        {[](QLineEdit *b) { return ValidateInteger(b, 3); }, "123", "123"},
        {[](QLineEdit *b) { return ValidateInteger(b, 3); }, "1234", ""},
        {[](QLineEdit *b) { return ValidateTime(b); }, "7:5", "07:05:00"},
        {[](QLineEdit *b) { return ValidateTime(b); }, "25:00", ""},
        {[](QLineEdit *b) { return ValidateDate(b); }, "1/2/2000", "01/02/2000"},
        {[](QLineEdit *b) { return ValidateDate(b); }, "32/13/2000", ""},
        {[](QLineEdit *b) { return ValidateDate(b); }, "", ""},
    };
    for (const Case &c : cases) {
        box->setText(c.typed);
        const int beeps = dialogs->beeps();
        // Refused means that something was typed and the box ends empty. An empty date is typed as
        // "" and shown as "", which counts as accepted and must not beep.
        const bool refused = !c.shown.isEmpty() || c.typed.isEmpty() ? false : true;
        EXPECT_EQ(c.check(box), !refused) << c.typed.toStdString();
        EXPECT_EQ(box->text(), c.shown) << c.typed.toStdString();
        EXPECT_EQ(dialogs->beeps() - beeps, refused ? 1 : 0) << c.typed.toStdString();
    }
}

TEST_F(ShellTest, TimeTextsAndQuotingHelpers)
{
    // Zero gives a single blank, not "00:00:00" and not an empty string.
    EXPECT_EQ(SecToTime(0), " ");
    // Fractions are cut, not rounded: 59.9 stays at 59 seconds and does not become a minute.
    EXPECT_EQ(SecToTime(59.9), "00:00:59");
    EXPECT_EQ(SecToTime(3725), "01:02:05");
    // Past 32767 seconds and past a day the text stays right.
    EXPECT_EQ(SecToTime(40000), "11:06:40");
    // 90061 is 25 * 3600 + 61, so the hours run on past 24 without wrapping into days.
    EXPECT_EQ(SecToTime(90061), "25:01:01");
    {
        vb::Locale dotted = vb::Locale::italian();
        dotted.timeSep = ".";
        // Lies over the fixture's Italian scope for this block, so the time separator comes from
        // the locale in force and not from a fixed colon.
        vb::LocaleScope scope(dotted);
        EXPECT_EQ(SecToTime(3725), "01.02.05");
    }
    EXPECT_EQ(TimeToSec("01:02:05"), 3725);
    EXPECT_EQ(TimeToSec("abc"), 0);
    EXPECT_EQ(SqlQuote("d'Aosta"), "d''Aosta");
    EXPECT_EQ(CommaToDot("1,5,2"), "1.5.2");
    EXPECT_EQ(RemoveQuotes("a\"b\"c"), "abc");
    // Inner quotes are doubled and the whole is wrapped in quotes, ready to be put into a query as
    // a literal.
    EXPECT_EQ(TextLiteral("Passo \"dei\" Giovi"), "\"Passo \"\"dei\"\" Giovi\"");
    EXPECT_EQ(GetDecimalSeparator('.'), ',');
}

TEST_F(ShellTest, RecordsetRoutinesOnARealDatabase)
{
    const QString path = folder.file("routines.mdb");
    auto db = OpenDbFileData(path);
    const QStringList names = {"Stelvio", "Passo \"dei\" Giovi", "Mortirolo", "Zoncolan", "Gavia"};
    // Rows get DistParz 0, 0.5, 1, 1.5 and 2, so sorting by that field keeps the order of the
    // names and "Zoncolan" stands at 1.5.
    for (int i = 0; i < names.size(); ++i) {
        db->Execute("INSERT INTO [Dati Salite] ([IDPercorso], [Lunghezza]) VALUES (?, ?)", {names[i], 10});
        db->Execute("INSERT INTO [CampioniSalite] ([IDPercorso], [DistParz], [Altezza]) VALUES (?, ?, ?)",
                    {names[i], 0.5 * i, 1000 + i});
    }
    auto rs = db->OpenRecordset("SELECT * FROM [CampioniSalite] ORDER BY [DistParz]");

    EXPECT_EQ(GetRecordCount(*rs), 5);
    rs->MoveFirst();
    EXPECT_EQ(GetRecordNumber(*rs, 5), 1);
    rs->MoveLast();
    EXPECT_EQ(GetRecordNumber(*rs, 5), 5);
    // Positions count from one; a total of 0 gives 0 whatever the current record is.
    EXPECT_EQ(GetRecordNumber(*rs, 0), 0);

    EXPECT_TRUE(FieldValueExists(*rs, "IDPercorso", "Zoncolan"));
    // A hit leaves the recordset standing on the matching row; a miss, as below, leaves it at the
    // end.
    EXPECT_EQ(rs->Fields("IDPercorso").Value().toString(), "Zoncolan");
    EXPECT_FALSE(FieldValueExists(*rs, "IDPercorso", "zoncolan"));   // case counts here
    EXPECT_TRUE(rs->EOF());

    EXPECT_TRUE(FindText(*rs->Clone(), "IDPercorso", "Passo \"dei\" Giovi"));
    // The quotes in the searched text must stay part of the name. Were they to end the literal,
    // the criteria would become a condition that is true for every row.
    EXPECT_FALSE(FindText(*rs->Clone(), "IDPercorso", "\" OR \"\"=\""));
    // The number is given as typed, with the locale's comma, and must match the stored 1.5.
    EXPECT_TRUE(FindNumber(*rs->Clone(), "DistParz", "1,5"));
    EXPECT_FALSE(FindNumber(*rs->Clone(), "DistParz", "7"));
    auto clone = rs->Clone();
    FindNumber(*clone, "DistParz", "1");
    // The search closes the recordset it is given, even after a hit, so callers hand over a clone
    // and keep their own.
    EXPECT_FALSE(clone->IsOpen());

    // A number text that is not a plain number never reaches the criteria.
    dialogs->msgBox(forms::vbOK);
    EXPECT_FALSE(FindNumber(*rs->Clone(), "DistParz", "1 OR 1=1"));
    EXPECT_EQ(forms::MsgBoxIcon(dialogs->shown().last().style), forms::vbExclamation);

    auto empty = db->OpenRecordset("SELECT * FROM [Dati Percorsi]");
    EXPECT_EQ(GetRecordCount(*empty), 0);
    EXPECT_FALSE(FieldValueExists(*empty, "IDPercorso", "Stelvio"));
    EXPECT_FALSE(FindText(*empty, "IDPercorso", "Stelvio"));
    db->Close();
}

TEST_F(ShellTest, FindTextTakesAnyCharacterAndFindsTheExactNameWithoutRegardToCase)
{
    auto db = OpenDbFileData(folder.file("names.mdb"));
    // Put together from pieces because a plain C string literal would end at the NUL.
    const QString withNul = QString("ab") + QChar(0) + QString("cd");
    for (const QString &n : {QString("ab"), withNul, QString("Passo 'dei' Giovi")})
        db->Execute("INSERT INTO [Dati Salite] ([IDPercorso], [Lunghezza]) VALUES (?, ?)", {n, 10});
    auto rs = db->OpenRecordset("Dati Salite", dao::dbOpenDynaset);
    // A name added through the recordset is found by a search on its clone.
    rs->AddNew();
    rs->Fields("IDPercorso").setValue("Nuova");
    rs->Update();
    struct Case { QString value; bool found; };
    // The whole length counts: "ab" with a trailing NUL, or one letter too many after "cd", does
    // not match, although a comparison stopping at the NUL would take either for "ab". Case is
    // ignored, so "nuova" finds "Nuova".
    const Case cases[] = {
        {withNul, true},
        {QString("AB") + QChar(0) + QString("CD"), true},
        {QString("ab") + QChar(0), false},
        {QString("ab") + QChar(0) + QString("cde"), false},
        {"Passo 'dei' Giovi", true},
        {"nuova", true},
        {"abc", false},
    };
    for (const Case &c : cases) {
        auto clone = rs->Clone();
        EXPECT_EQ(FindText(*clone, "IDPercorso", c.value), c.found) << c.value.toStdString();
        EXPECT_FALSE(clone->IsOpen());
        EXPECT_EQ(TextFound(*rs->Clone(), "IDPercorso", c.value), c.found) << c.value.toStdString();
    }
    // Not finding a name is an ordinary answer and brings up no message.
    EXPECT_EQ(dialogs->shown().size(), 0) << "no error box";

    // Queries that take a name as a literal find it too, a NUL and all.
    EXPECT_EQ(TextLiteral(withNul), "(\"ab\" & char(0) & \"cd\")");
    // The second name is not in the table: its quote and NUL must still give a valid query, which
    // then returns no row, shown here as "-".
    for (const QString &n : {withNul, QString("\"") + QChar(0)}) {
        auto lit = db->OpenRecordset("SELECT [IDPercorso] FROM [Dati Salite] WHERE [IDPercorso] = " + TextLiteral(n),
                                     dao::dbOpenSnapshot);
        EXPECT_EQ(lit->EOF() ? QString("-") : lit->Fields(0).Value().toString(), n == withNul ? withNul : "-");
    }

    // A failed search: FindText tells it and answers no, TextFound leaves it to its caller.
    dialogs->msgBox(forms::vbOK);
    EXPECT_FALSE(FindText(*rs->Clone(), "Nessuno", "ab"));
    EXPECT_EQ(dialogs->shown().size(), 1);
    // TextFound raises where FindText shows a box and returns false, so it suits callers that
    // handle the error themselves.
    EXPECT_THROW(TextFound(*rs->Clone(), "Nessuno", "ab"), vb::Error);
    rs->Close();
    db->Close();
}

TEST_F(ShellTest, StatusTextAndErrorBox)
{
    loadWindow();
    SetStatus("Apertura tabella Dati Salita", true);
    EXPECT_EQ(status(), "Apertura tabella Dati Salita. Attendere...");
    SetStatus("Fatto");
    EXPECT_EQ(status(), "Fatto");
    // An empty text means ready, even when the wait suffix is asked for.
    SetStatus(QString(), true);
    EXPECT_EQ(status(), " Pronto");

    dialogs->msgBox(forms::vbOK);
    try {
        // ShowError() is given no argument, so it is called while the exception is still being
        // handled.
        vb::Raise(vb::errOverflow);
    } catch (...) {
        ShowError();
    }
    const auto &box = dialogs->shown().last();
    EXPECT_EQ(box.prompt, vb::ErrorText(vb::errOverflow));
    EXPECT_EQ(box.style, forms::vbExclamation);
}

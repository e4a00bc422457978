/*
 * Checks how a recordset becomes a printed table: column widths, header wrapping, cell texts, page
 * breaks, events and cancelling. A test fills table T, opens it, runs the builder through Lavoro
 * and then reads either the widths kept by the paginator or the commands recorded by the printer.
 * Expected numbers rest on a fixed measure of 100 twips per character and 200 per line, with a
 * body of width * 10 - 1700 by height * 10 - 2500 twips. Boxes a test expects are queued before
 * the run, and an empty queue afterwards shows that they appeared.
 */
#include "Fixture.h"
#include "gridpress/Globale.h"
#include "gridpress/clsSQLTab.h"
#include "platform/forms/ScriptedDialogs.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <map>

using namespace gridpress;
using fixture::Banco;

namespace {
// The texts must equal the builder's own messages, since the scripted dialogs are given them as
// the expected boxes.
const QString kSquilibrio = QString::fromUtf8("Attenzione, impaginazione errata, utilizzare un font più piccolo.");
const QString kFontGrande = QString::fromUtf8("Font troppo grande, scegliere un font più piccolo.");

// A table of text columns, one row per list of values.
void Tabella(fixture::Db &db, const QStringList &colonne, const QList<QStringList> &righe)
{
    // Names go in brackets so that a column such as "Nome Salita" can contain a blank.
    QStringList def;
    for (const QString &c : colonne)
        def << QStringLiteral("[%1] TEXT(250)").arg(c);
    db.Exec(QStringLiteral("CREATE TABLE [T] (%1)").arg(def.join(QStringLiteral(", "))));
    auto &ws = dao::DBEngine::Workspaces(0);
    // One transaction spans all the inserts, so a table of hundreds of rows costs a single commit.
    ws.BeginTrans();
    for (const QStringList &r : righe) {
        // Builds one placeholder per value, "?,?" for two columns. Values are bound, not pasted
        // into the statement, so line breaks inside them arrive unchanged.
        QStringList segni;
        QVariantList valori;
        for (const QString &v : r) {
            segni << QStringLiteral("?");
            valori << v;
        }
        db.Exec(QStringLiteral("INSERT INTO [T] VALUES (%1)").arg(segni.join(QStringLiteral(","))), valori);
    }
    ws.CommitTrans();
}

// One print job: a paginator made for the given bench and a table builder of its own. Both stay
// readable after Esegui, widths and positions in ip, wrapped headers in tab.
struct Lavoro
{
    explicit Lavoro(Banco &b) : ip(fixture::Layouter(b)) {}
    // spenti lists the fields to leave out, counted from 0 and separated by bars. The result is
    // false when the job was cancelled or a row could not be placed.
    bool Esegui(dao::Recordset &rs, const QString &spenti = QString(), const QString &titolo = QString())
    {
        return tab.AttuatoreStampa_SQL(*ip, rs, spenti, titolo, 0);
    }
    std::unique_ptr<clsImpaginatore> ip;
    clsSQLTab tab;
};

// A value of n characters, so its natural width in a text column is n * 100 + 100 twips.
QString X(int n) { return QString(n, QLatin1Char('x')); }
} // namespace

// Natural widths: a character is 100 twips, a text column adds one blank (100).
TEST(ColumnSizing, WorkedExamples)
{
    // In the first case 9, 9 and 14 characters give 1000, 1000 and 1500 twips. Three columns of
    // 1500 * 1.3 = 1950 take 5850 of the 9000, and half of the remaining 3150 is the left margin
    // of 1575. In the second, 3000 and 2000 times 8 / 7 round to 3429 and 2286, which leaves 2285
    // for the last column.
    struct Caso {
        const char *nome;
        int larghezzaPx;        // body = larghezzaPx * 10 - 1700
        QList<int> caratteri;   // longest value of each column
        QList<int> len, pos;
        bool avviso;
    } casi[] = {
        // 9000 / (1500 x 3) = 2.0: equal columns, the factor cut to 1.3, centred.
        {"equal", 1070, {9, 9, 14}, {1950, 1950, 1950}, {1575, 3525, 5475}, false},
        // 8000 / 7000: proportional; the last column absorbs the rounding.
        {"proportional", 970, {29, 19, 19}, {3429, 2286, 2285}, {0, 3429, 5715}, false},
        // 9000 / 12000: squeezed, with the warning.
        {"squeezed", 1070, {39, 39, 39}, {3000, 3000, 3000}, {0, 3000, 6000}, true},
    };
    for (const Caso &c : casi) {
        forms::ScriptedDialogs dialogs;
        if (c.avviso)
            dialogs.msgBox(forms::vbOK, kSquilibrio);
        Banco b(c.larghezzaPx);
        fixture::Db db;
        QStringList riga;
        for (int n : c.caratteri)
            riga << X(n);
        // The second row holds single letters, so a width taken from the last row instead of the
        // longest value would fail.
        Tabella(db, {"A", "B", "C"}, {riga, {"a", "b", "c"}});
        auto rs = db.Open(QStringLiteral("SELECT * FROM [T]"));
        Lavoro l(b);
        EXPECT_TRUE(l.Esegui(*rs)) << c.nome;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(c.len[i], l.ip->CLen(i)) << c.nome << " column " << i;
            EXPECT_EQ(c.pos[i], l.ip->CPos(i)) << c.nome << " column " << i;
        }
        // Zero left means that the squeezed case did show its warning.
        EXPECT_EQ(0, dialogs.remaining()) << c.nome;
    }
}

TEST(ColumnSizing, ShortValuesKeepTheMinimumWidth)
{
    Banco b;
    fixture::Db db;
    db.Exec(QStringLiteral("CREATE TABLE [T] ([N] LONG, [T] TEXT(10), [V] BIT)"));
    db.Exec(QStringLiteral("INSERT INTO [T] VALUES (1, 'a', True)"));
    auto rs = db.Open(QStringLiteral("SELECT * FROM [T]"));
    Lavoro l(b);
    ASSERT_TRUE(l.Esegui(*rs));
    // "123456" plus the type's margin: 700, 700 and 600; 9000 / (700 x 3) > 1.07,
    // so all are 700 x 1.3 wide.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(910, l.ip->CLen(i)) << i;
}

TEST(ColumnSizing, HeadersWrapAndWidenTheirColumn)
{
    Banco b;
    fixture::Db db;
    db.Exec(QStringLiteral("CREATE TABLE [T] ([A] TEXT(250), [N] LONG, [M] LONG)"));
    db.Exec(QStringLiteral("INSERT INTO [T] VALUES (?, 1, 2)"), {X(50)});
    auto rs = db.Open(QStringLiteral("SELECT [A], [N] AS [Lunghissimonome], [M] AS [Quota   iniziale media] FROM [T]"));
    Lavoro l(b);
    ASSERT_TRUE(l.Esegui(*rs));
    // Character 1 marks the line breaks inside a wrapped header.
    const QChar uno(1);
    EXPECT_EQ(QStringLiteral("A"), l.tab.Intestazioni()[0]);
    // One word wider than its column widens it and stays on one line.
    EXPECT_EQ(QStringLiteral("Lunghissimonome"), l.tab.Intestazioni()[1]);
    // Several words wrap; runs of blanks count as one.
    EXPECT_EQ(QStringLiteral("Quota") + uno + QStringLiteral("iniziale") + uno + QStringLiteral("media"),
              l.tab.Intestazioni()[2]);
    // Naturals 5100, 1600, 700 fill 9000 at factor 9000 / 7400 = 1.216.
    EXPECT_EQ(1946, l.ip->CLen(1));
    // The three header lines make the header row three lines high.
    const auto box = fixture::Comandi(*l.ip->Stampante, PT_BOX);
    // Looks for any box 600 twips high, three lines of 200, since the order of the boxes is not
    // what matters here.
    bool alta = false;
    for (const auto &c : box)
        alta = alta || c.Par[3] - c.Par[1] == 600;
    EXPECT_TRUE(alta);
}

TEST(ColumnSizing, AllFieldsHiddenGiveZeroWidthsAndTheWarning)
{
    forms::ScriptedDialogs dialogs;
    dialogs.msgBox(forms::vbOK, kSquilibrio);
    Banco b;
    fixture::Db db;
    Tabella(db, {"A", "B"}, {{"a", "b"}});
    auto rs = db.Open(QStringLiteral("SELECT * FROM [T]"));
    Lavoro l(b);
    // Hides both fields. The return value is left unchecked: the test is about the widths and the
    // warning.
    l.Esegui(*rs, QStringLiteral("0|1"));
    EXPECT_EQ(0, l.ip->CLen(0));
    EXPECT_EQ(0, l.ip->CLen(1));
    EXPECT_EQ(0, dialogs.remaining());
}

TEST(ColumnSizing, CancelInTheMeasuringPassStopsBeforeRecord31)
{
    Banco b;
    fixture::Db db;
    QList<QStringList> righe;
    // More than 30 records are needed, because the measuring pass first asks about cancelling
    // before record 31.
    for (int i = 1; i <= 100; ++i)
        righe << QStringList{QStringLiteral("v%1").arg(i)};
    Tabella(db, {"A"}, righe);
    auto rs = db.Open(QStringLiteral("SELECT * FROM [T]"));
    QObject::connect(&b.control, &tykTPrt::CancelWork, [](bool *cancel) { *cancel = true; });
    Lavoro l(b);
    EXPECT_FALSE(l.Esegui(*rs));
    // The sizing stopped on the 31st record, before measuring it.
    EXPECT_EQ(30, rs->AbsolutePosition());
    // No page was started: nothing printed.
    EXPECT_TRUE(fixture::Testi(*l.ip->Stampante).isEmpty());
    // The count must be 0 after a cancelled job as well as after a complete one.
    EXPECT_EQ(0, Globale::NrAttese());
}

TEST(TableBuilder, CellTextsByType)
{
    // Fixes the decimal comma and the thousands point, which would otherwise depend on the
    // machine's settings.
    vb::LocaleScope italiano(vb::Locale::italian());
    Banco b;
    fixture::Db db;
    db.Exec(QStringLiteral("CREATE TABLE [T] ([B] BIT, [C] CURRENCY, [S] SINGLE, [D] DOUBLE, [X] TEXT(50), "
                           "[DT] DATETIME)"));
    const QString ins = QStringLiteral("INSERT INTO [T] VALUES (?, ?, ?, ?, ?, ?)");
    db.Exec(ins, {QVariant(), 1500000, 5.2, 52.0, QStringLiteral("uno\ndue"),
                  QVariant::fromValue(vb::Date::fromYmd(2026, 3, 4))});
    // The Nulls in this row and the next feed the two checks at the end, that an empty amount
    // leaves no lone "L. " and an empty text no lone blank.
    db.Exec(ins, {true, QVariant(), 520.5, 2500.4, QVariant(), QVariant()});
    db.Exec(ins, {false, QVariant(), 0.05, QVariant(), QVariant(), QVariant()});
    auto rs = db.Open(QStringLiteral("SELECT * FROM [T]"));
    Lavoro l(b);
    ASSERT_TRUE(l.Esegui(*rs));
    const QStringList t = fixture::Testi(*l.ip->Stampante);
    // Finds whole printed texts, not parts of them: "No" matches only a cell that prints exactly
    // that. The result is -1 when there is none.
    auto dopo = [&t](const QString &x) { return t.indexOf(x); };
    EXPECT_GE(dopo(QStringLiteral("No")), 0);
    EXPECT_GE(dopo(QStringLiteral("Si")), 0);
    EXPECT_GE(dopo(QStringLiteral("L.1.500.000 ")), 0);
    // Decimals shrink as the number grows: three for 5.2, two for 52, one for 520.5, none for
    // 2500.4, and five for 0.05. Each number ends with a blank.
    for (const char *n : {"5,200 ", "52,00 ", "520,5 ", "2500 ", "0,05000 "})
        EXPECT_GE(dopo(QString::fromLatin1(n)), 0) << n;
    // A bare line feed joins the two lines without a blank.
    EXPECT_GE(dopo(QStringLiteral(" unodue")), 0);
    EXPECT_GE(dopo(vb::CStr(vb::Date::fromYmd(2026, 3, 4))), 0);
    // Null currency and Null text print nothing.
    EXPECT_EQ(-1, dopo(QStringLiteral("L. ")));
    EXPECT_EQ(-1, dopo(QStringLiteral(" ")));
}

TEST(TableBuilder, MultiLineTextsMakeTallerRows)
{
    Banco b;
    fixture::Db db;
    Tabella(db, {"A", "B"}, {{"uno\r\ndue", "tre\r\nquattro"}});
    auto rs = db.Open(QStringLiteral("SELECT * FROM [T]"));
    Lavoro l(b);
    ASSERT_TRUE(l.Esegui(*rs));
    std::map<QString, ComandoPrt> per;
    // Indexed by text, so a repeated text would keep only its last command; the cell texts of this
    // test are all different.
    for (const auto &c : fixture::Comandi(*l.ip->Stampante, PT_PRINT_ATTR))
        per[c.Testo] = c;
    ASSERT_TRUE(per.count(QStringLiteral(" uno")) && per.count(QStringLiteral(" due")));
    // Par[1] is the vertical position, so the second line lies one line of 200 twips below the
    // first, and both cells start level.
    EXPECT_EQ(200, per[QStringLiteral(" due")].Par[1] - per[QStringLiteral(" uno")].Par[1]);
    EXPECT_EQ(per[QStringLiteral(" uno")].Par[1], per[QStringLiteral(" tre")].Par[1]);
    // Row height is the sum of the carriage returns plus one: 3 lines.
    bool tre = false;
    // Each of the two cells has one carriage return, and 1 + 1 + 1 lines of 200 make the row 600
    // high although only two lines are printed.
    for (const auto &c : fixture::Comandi(*l.ip->Stampante, PT_BOX))
        tre = tre || (c.Par[1] == per[QStringLiteral(" uno")].Par[1] && c.Par[3] - c.Par[1] == 600);
    EXPECT_TRUE(tre);
}

TEST(TableBuilder, HiddenFieldListSkipsItemsThatAreNotNumbers)
{
    Banco b;
    fixture::Db db;
    Tabella(db, {"Zero", "Uno", "Due", "Tre"}, {{"a", "b", "c", "d"}});
    auto rs = db.Open(QStringLiteral("SELECT * FROM [T]"));
    Lavoro l(b);
    // Items 1 and 3 hide "Uno" and "Tre"; the "x" between them is passed over without stopping the
    // list.
    ASSERT_TRUE(l.Esegui(*rs, QStringLiteral("1|x|3")));
    const QStringList t = fixture::Testi(*l.ip->Stampante);
    EXPECT_TRUE(t.contains(QStringLiteral("Zero")));
    EXPECT_TRUE(t.contains(QStringLiteral("Due")));
    EXPECT_FALSE(t.contains(QStringLiteral("Uno")));
    EXPECT_FALSE(t.contains(QStringLiteral("Tre")));

    auto rs2 = db.Open(QStringLiteral("SELECT * FROM [T]"));
    Lavoro fuori(b);
    // A number is not passed over like a word: with four fields, index 5 raises an error.
    EXPECT_THROW(fuori.Esegui(*rs2, QStringLiteral("5")), vb::Error);
}

TEST(TableBuilder, EventsInOrderAndPagesRepeatTheHeaderRow)
{
    // Body of 4100 twips: 20 lines, so 40 one-line rows need several pages.
    Banco b(1070, 660);
    fixture::Db db;
    QList<QStringList> righe;
    for (int i = 1; i <= 40; ++i)
        righe << QStringList{QStringLiteral("r%1").arg(i)};
    Tabella(db, {"Nome"}, righe);
    QStringList eventi;
    // The three handlers write into one list, so the order across different events can be checked,
    // not just the number of each.
    QObject::connect(&b.control, &tykTPrt::NewPageStart, [&](int n, bool *) { eventi << QStringLiteral("S%1").arg(n); });
    QObject::connect(&b.control, &tykTPrt::NewPageEnd, [&](int n, bool *) { eventi << QStringLiteral("E%1").arg(n); });
    QObject::connect(&b.control, &tykTPrt::CancelWork, [&](bool *) { eventi << QStringLiteral("C"); });
    auto rs = db.Open(QStringLiteral("SELECT * FROM [T]"));
    Lavoro l(b);
    ASSERT_TRUE(l.Esegui(*rs));
    ASSERT_GE(eventi.size(), 4);
    // Page 1 is announced before the measuring pass asks about cancelling, although nothing is
    // laid out yet.
    EXPECT_EQ(QStringLiteral("S1"), eventi[0]);
    EXPECT_EQ(QStringLiteral("C"), eventi[1]);   // the measuring pass, before record 31
    std::vector<std::int32_t> pos;
    const int pagine = l.ip->Stampante->GetNrPagine(pos);
    ASSERT_GE(pagine, 2);
    EXPECT_EQ(QStringLiteral("E%1").arg(pagine), eventi.last());
    // Each page must be announced exactly once, so the entries beginning with S equal the page
    // count.
    EXPECT_EQ(pagine, eventi.filter(QRegularExpression(QStringLiteral("^S"))).size());
    // Every page starts with the header row; every record is printed once.
    const QStringList t = fixture::Testi(*l.ip->Stampante);
    EXPECT_EQ(pagine, t.count(QStringLiteral("Nome")));
    // Cell texts start with a blank, and whole texts are compared, so " r1" is not counted again
    // in " r10".
    for (int i = 1; i <= 40; ++i)
        EXPECT_EQ(1, t.count(QStringLiteral(" r%1").arg(i))) << i;
}

// Twenty rows are too few for the measuring pass to ask about cancelling, so the first question
// comes while rows are being laid out, after the sixth.
TEST(TableBuilder, CancelAtTheFirstProgressEventEndsAfterSixRows)
{
    Banco b;
    fixture::Db db;
    QList<QStringList> righe;
    for (int i = 1; i <= 20; ++i)
        righe << QStringList{QStringLiteral("r%1").arg(i)};
    Tabella(db, {"Nome"}, righe);
    QObject::connect(&b.control, &tykTPrt::CancelWork, [](bool *cancel) { *cancel = true; });
    auto rs = db.Open(QStringLiteral("SELECT * FROM [T]"));
    Lavoro l(b);
    EXPECT_FALSE(l.Esegui(*rs));
    const QStringList t = fixture::Testi(*l.ip->Stampante);
    EXPECT_TRUE(t.contains(QStringLiteral(" r6")));
    EXPECT_FALSE(t.contains(QStringLiteral(" r7")));
    EXPECT_TRUE(t.contains(QStringLiteral("Pag. 1")));   // the page still gets its footer
}

TEST(TableBuilder, CancelAtTheFirstNewPageStartLaysNothingOut)
{
    Banco b;
    fixture::Db db;
    Tabella(db, {"Nome"}, {{"a"}});
    // Cancels through the page event instead of the progress event; the result must be false here
    // too.
    QObject::connect(&b.control, &tykTPrt::NewPageStart, [](int, bool *cancel) { *cancel = true; });
    auto rs = db.Open(QStringLiteral("SELECT * FROM [T]"));
    Lavoro l(b);
    EXPECT_FALSE(l.Esegui(*rs));
    EXPECT_EQ(0, Globale::NrAttese());
}

TEST(TableBuilder, TooLargeFontWarnsAndStillBuilds)
{
    forms::ScriptedDialogs dialogs;
    dialogs.msgBox(forms::vbOK, kFontGrande);
    // Body of 1100 twips: five and a half lines.
    Banco b(1070, 360);
    fixture::Db db;
    Tabella(db, {"Nome"}, {{"a"}, {"b"}});
    auto rs = db.Open(QStringLiteral("SELECT * FROM [T]"));
    Lavoro l(b);
    // The font warning alone does not end the job: the result is true and the rows are printed.
    EXPECT_TRUE(l.Esegui(*rs));
    EXPECT_EQ(0, dialogs.remaining());
    EXPECT_EQ(1, dialogs.beeps());
    EXPECT_TRUE(fixture::Testi(*l.ip->Stampante).contains(QStringLiteral(" a")));
}

TEST(TableBuilder, BodyThatCannotHoldARowEndsWithAMessage)
{
    forms::ScriptedDialogs dialogs;
    // The order of the two boxes is part of the test: first the font warning, then the message
    // that ends the job.
    dialogs.msgBox(forms::vbOK, kFontGrande);
    dialogs.msgBox(forms::vbOK, QStringLiteral("Impossibile impaginare"));
    // Body of 900 twips: under the header row a two-line row never fits, on
    // any page, though it is not taller than the body.
    Banco b(1070, 340);
    fixture::Db db;
    Tabella(db, {"Nome"}, {{"a\rb"}, {"c"}});
    auto rs = db.Open(QStringLiteral("SELECT * FROM [T]"));
    Lavoro l(b);
    EXPECT_FALSE(l.Esegui(*rs));
    EXPECT_EQ(0, dialogs.remaining());
    std::vector<std::int32_t> pos;
    // A single page shows that the builder gives up instead of opening one page after another for
    // a row that never fits.
    EXPECT_EQ(1, l.ip->Stampante->GetNrPagine(pos));
    EXPECT_EQ(0, Globale::NrAttese());
}

TEST(TableBuilder, RowTallerThanTheBodyIsClipped)
{
    // The text is measured as one line, too wide for the body.
    forms::ScriptedDialogs dialogs;
    // The joined text has at least 290 characters, or 29000 twips, against a body of 9000, so the
    // width warning is expected.
    dialogs.msgBox(forms::vbOK, kSquilibrio);
    Banco b(1070, 500);   // body of 2500 twips
    fixture::Db db;
    QStringList righe;
    for (int i = 0; i < 100; ++i)
        righe << QStringLiteral("l%1").arg(i);
    Tabella(db, {"Nome"}, {{righe.join(QStringLiteral("\r"))}});
    auto rs = db.Open(QStringLiteral("SELECT * FROM [T]"));
    Lavoro l(b);
    ASSERT_TRUE(l.Esegui(*rs));
    const QStringList t = fixture::Testi(*l.ip->Stampante);
    EXPECT_TRUE(t.contains(QStringLiteral(" l0")));
    // A hundred lines of 200 twips need 20000 and the body has 2500. The tail is cut off, not
    // carried to a second page.
    EXPECT_FALSE(t.contains(QStringLiteral(" l99")));
    std::vector<std::int32_t> pos;
    EXPECT_EQ(1, l.ip->Stampante->GetNrPagine(pos));
}

TEST(TableBuilder, SheetTallerThan32767TwipsLaysOut)
{
    Banco b(1070, 5000);   // 50000 twips high
    fixture::Db db;
    QList<QStringList> righe;
    // 300 rows of 200 twips need 60000, more than the body of 47500, so the first sheet fills well
    // beyond 32767.
    for (int i = 1; i <= 300; ++i)
        righe << QStringList{QStringLiteral("r%1").arg(i)};
    Tabella(db, {"Nome"}, righe);
    auto rs = db.Open(QStringLiteral("SELECT * FROM [T]"));
    Lavoro l(b);
    ASSERT_TRUE(l.Esegui(*rs));
    // The largest vertical position printed. Above 32767 it shows that positions are not held in
    // 16 bits.
    std::int32_t massimo = 0;
    for (const auto &c : fixture::Comandi(*l.ip->Stampante, PT_PRINT_ATTR))
        massimo = std::max(massimo, c.Par[1]);
    EXPECT_GT(massimo, 32767);
}

// A number prints with the digits its size asks for and a zero with those of
// the number before it; a value met again prints as it did the first time,
// and so does the zero after it.
TEST(TableBuilder, RepeatedNumbersAndTheZerosAfterThemPrintAsTheFirstTime)
{
    vb::LocaleScope italiano(vb::Locale::italian());
    Banco b;
    fixture::Db db;
    db.Exec(QStringLiteral("CREATE TABLE [T] ([D] DOUBLE, [N] LONG)"));
    // A zero after 52 takes two decimals and one after 0.05 takes five. The final 52, 0.05, 0
    // checks that a zero follows the number right before it, not the one it followed earlier.
    const QList<double> valori = {52.0, 0, 0.05, 0, 52.0, 0, 0.05, 0, 52.0, 0.05, 0};
    // The second column alternates 7 and 8, so whole numbers are printed between the decimals and
    // must not disturb their digits.
    for (int i = 0; i < valori.size(); ++i)
        db.Exec(QStringLiteral("INSERT INTO [T] VALUES (?, ?)"), {valori[i], 7 + i % 2});
    auto rs = db.Open(QStringLiteral("SELECT * FROM [T]"));
    Lavoro l(b);
    ASSERT_TRUE(l.Esegui(*rs));
    QStringList numeri, interi;
    for (const QString &t : fixture::Testi(*l.ip->Stampante)) {
        // Decimal cells end with a blank and whole numbers do not, which is how the two columns
        // are told apart in one list of texts.
        if (t.endsWith(QLatin1Char(' ')) && !t.isEmpty() && t[0].isDigit())
            numeri << t;
        else if (t == QLatin1String("7") || t == QLatin1String("8"))
            interi << t;
    }
    EXPECT_EQ(numeri, QStringList({"52,00 ", "0,00 ", "0,05000 ", "0,00000 ", "52,00 ", "0,00 ", "0,05000 ",
                                   "0,00000 ", "52,00 ", "0,05000 ", "0,00000 "}));
    EXPECT_EQ(interi, QStringList({"7", "8", "7", "8", "7", "8", "7", "8", "7", "8", "7"}));
}

// The printer keeps what it measured from one job to the next: a job records
// the same commands whether it is the first, follows a job in another font,
// or follows a printer that forgot every measurement.
TEST(TableBuilder, AJobOnThePrinterRecordsTheSameWhateverJobCameBefore)
{
    vb::LocaleScope italiano(vb::Locale::italian());
    forms::ScriptedDialogs dialogs;
    // Warnings about the layout are ignored here, since the comparison is about the recorded
    // commands.
    dialogs.setOnUnexpected([](const QString &) {});
    fixture::Db db;
    Tabella(db, {QStringLiteral("Nome Salita"), QStringLiteral("Regione")},
            {{QStringLiteral("Stelvio"), QStringLiteral("Lombardia")},
             {QStringLiteral("Mortirolo"), QStringLiteral("Lombardia")},
             {QStringLiteral("Zoncolan"), QStringLiteral("Friuli")}});
    // Runs a complete job and returns its commands as text. Paginator and table builder are new
    // each time, so whatever carries over from one job to the next can only be in the shared
    // printer.
    auto registra = [&db](const QString &font, bool grassetto) {
        auto rs = db.Open(QStringLiteral("SELECT * FROM [T]"));
        clsImpaginatore ip(StampanteCorrente());
        ip.ImpostaFont(font, 10, grassetto, false, false);
        ip.Stampante->OpenPrintProcedure();
        ip.Stampante->PrintMarginiImposta(15, 15, 15, 15);
        clsSQLTab tab;
        EXPECT_TRUE(tab.AttuatoreStampa_SQL(ip, *rs, QString(), QStringLiteral("Salite|Tutte"), 0));
        QStringList comandi;
        for (const ComandoPrt &c : fixture::Comandi(*ip.Stampante)) {
            // Where the cursor stands is left by the job before.
            if (c.Codice != PT_SET_X && c.Codice != PT_SET_Y)
                comandi << fixture::Comando(c);
        }
        ip.Stampante->ClosePrintProcedure();
        return comandi;
    };
    // Starts from a printer without measurements, so the first run is the reference for all later
    // ones.
    StampanteCorrente().AzzeraMisure();
    const QStringList primo = registra(QStringLiteral("Times New Roman"), false);
    ASSERT_FALSE(primo.isEmpty());
    EXPECT_EQ(primo, registra(QStringLiteral("Times New Roman"), false));
    // A different font must give different commands, or the equal results around it would prove
    // nothing. It also leaves the printer with another font's measurements for the next run.
    EXPECT_NE(primo, registra(QStringLiteral("Arial"), true));
    EXPECT_EQ(primo, registra(QStringLiteral("Times New Roman"), false));
    StampanteCorrente().AzzeraMisure();
    EXPECT_EQ(primo, registra(QStringLiteral("Times New Roman"), false));
}

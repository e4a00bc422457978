// The best-climber ranking: its query on the sample climbs, and the window
// opened from its big button.
#include "analysis_fixture.h"
#include "main/analysis/frmHitGrimpeur.h"
#include "main/analysis/frmPrint.h"
#include "main/shell/DataWindows.h"
#include "platform/forms/BoundGrid.h"
#include "platform/forms/DataControl.h"

#include <QLabel>
#include <QLineEdit>

using namespace bikeroutine;

namespace {

// One ranking row reduced to text. rank() fills it from the recordset and athletes() then drops
// the times, so the tests compare plain strings rather than dates.
struct Ranked
{
    QString athlete;
    QString time;
};

// Runs the on-screen form of the ranking query and reads the snapshot to its end, keeping the
// order the query gives. A climb with no match is at EOF at once and returns an empty list.
QList<Ranked> rank(dao::Database &db, const QString &climb)
{
    QList<Ranked> out;
    auto rs = db.OpenRecordset(frmHitGrimpeur::RankingSQL(climb), dao::dbOpenSnapshot);
    while (!rs->EOF()) {
        // In this VB-style format "nn" stands for minutes, so forty minutes reads 00:40:00.
        out.append({rs->Fields(QStringLiteral("IDPersonale")).Value().toString(),
                    vb::Format(rs->Fields(QStringLiteral("Tempo")).Value(), QStringLiteral("hh:nn:ss"))});
        rs->MoveNext();
    }
    return out;
}

QStringList athletes(const QList<Ranked> &r)
{
    QStringList out;
    for (const Ranked &x : r)
        out << x.athlete;
    return out;
}

} // namespace

TEST(Classifica, BestTimeOfEachAthleteFastestFirstWithEveryTieListed)
{
    analysis_test::Ground g;
    const QList<Ranked> r = rank(g.db.db(), QStringLiteral("Colle"));
    // Must stop the test on failure, because the lines below index rows 0 to 3.
    ASSERT_EQ(4, r.size());
    // CARLO's slower time is not listed; ANNA's two equal best times both are,
    // next to BRUNO's equal one.
    EXPECT_EQ(QStringLiteral("CARLO"), r[0].athlete);
    EXPECT_EQ(QStringLiteral("00:40:00"), r[0].time);
    // The three rows after CARLO share 00:50:00, so their relative order is not part of the check.
    // Sorting the names first keeps the comparison independent of it.
    QStringList tied = athletes(r.mid(1));
    tied.sort();
    EXPECT_EQ((QStringList{"ANNA", "ANNA", "BRUNO"}), tied);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(QStringLiteral("00:50:00"), r[i].time) << i;
}

TEST(Classifica, ClimbNamesMatchExactlyQuotesIncluded)
{
    analysis_test::Ground g;
    // The first two names differ only in their quotes and have different athletes, so neither may
    // match the other. Doubled, unbalanced or SQL-like quotes must stay part of the name and find
    // nothing.
    const struct { const char *climb; QStringList expected; } cases[] = {
        {"Passo \"Alto\"", {"ANNA", "DINO"}},
        {"Passo Alto", {"BRUNO"}},
        {"Passo \"\"Alto\"\"", {}},
        {"Passo \"Alto", {}},
        {"\" OR \"\"=\"", {}},
        {"Vuota", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.expected, athletes(rank(g.db.db(), QString::fromUtf8(c.climb)))) << c.climb;
}

TEST(Classifica, PrintedFormHasTheSevenHeadings)
{
    analysis_test::Ground g;
    // The second argument selects the printed form, whose field names serve as the column
    // headings.
    auto rs = g.db.db().OpenRecordset(frmHitGrimpeur::RankingSQL(QStringLiteral("Colle"), true), dao::dbOpenSnapshot);
    QStringList names;
    for (int i = 0; i < rs->FieldCount(); ++i)
        names << rs->Fields(i).Name();
    EXPECT_EQ((QStringList{"Codice Personale", "Data", "Miglior Tempo", "VAM", QString::fromUtf8("Velocità"),
                           "Anteriore", "Posteriore"}),
              names);
    EXPECT_TRUE(frmHitGrimpeur::RankingSQL(QStringLiteral("x")).endsWith(QLatin1Char(';')));
}

TEST(Classifica, WindowFollowsTheClimbAndPrintsThroughThePrintDialog)
{
    analysis_test::Ground g;
    datawindows::OpenDataWindow(QStringLiteral("frmHitGrimpeur"));
    auto *f = forms::Forms::find<frmHitGrimpeur>();
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(QStringLiteral("frmHitGrimpeur"), ActiveDataForm);
    EXPECT_EQ(QStringLiteral(" di 4"), f->lblNumero->text());
    EXPECT_NE(nullptr, rsSalite);

    // The climbs in table order: Colle first.
    EXPECT_EQ(QStringLiteral("Colle"), f->DBGrid1->Caption());
    EXPECT_EQ(4, f->DBGrid1->RecordRows());
    EXPECT_EQ(QStringLiteral("1"), f->Data1->Caption());
    // The window publishes the on-screen form of the query here, while printing below uses the
    // printed form for the same climb.
    EXPECT_EQ(frmHitGrimpeur::RankingSQL(QStringLiteral("Colle")), CurrentSQL);

    // Moving the data control changes the climb, and the grid's caption and rows follow. The two
    // rows are ANNA and DINO from the exact-name test.
    f->Data1->MoveNext();
    EXPECT_EQ(QStringLiteral("Passo \"Alto\""), f->DBGrid1->Caption());
    EXPECT_EQ(2, f->DBGrid1->RecordRows());
    EXPECT_EQ(QStringLiteral("2"), f->Data1->Caption());

    f->MyPrint();
    auto *print = forms::Forms::find<frmPrint>();
    ASSERT_NE(nullptr, print);
    EXPECT_EQ(QStringLiteral("Stampa di Best Grimpeur"), print->Caption());
    EXPECT_EQ(frmHitGrimpeur::RankingSQL(QStringLiteral("Passo \"Alto\""), true), print->PrintSQL);
    EXPECT_EQ(QStringLiteral("Passo \"Alto\"| Best Grimpeur"), print->Titolo);

    // A climb without times: an empty grid under its name.
    f->Data1->MoveLast();
    EXPECT_EQ(QStringLiteral("Vuota"), f->DBGrid1->Caption());
    EXPECT_EQ(0, f->DBGrid1->RecordRows());

    // The print dialog keeps the query it was filled with until the next print.
    EXPECT_EQ(frmHitGrimpeur::RankingSQL(QStringLiteral("Passo \"Alto\""), true), print->PrintSQL);

    // Unloading the window also resets the shared climbs recordset and takes the print dialog with
    // it, so neither f nor print may be used after this.
    ASSERT_TRUE(forms::Forms::unload<frmHitGrimpeur>());
    EXPECT_EQ(nullptr, rsSalite);
    EXPECT_FALSE(forms::Forms::isLoaded<frmPrint>());
}

// The selection filter of the performance grids on the generated analysis
// database: whatever the cell holds (a text, a date, a time, a single, a
// computed real, nothing), the filter keeps exactly the rows whose cell in that
// column shows the same text.
#include "grids_fixture.h"

#include "support/AnalysisSampleDb.h"

using namespace bikeroutine;

namespace {

const QString kAthlete = testenv::AnalysisSampleDb::athlete(1);
const QString kMuro = QStringLiteral("Il \"Muro\" di Sormano");

class SelectionFilter : public GridTest
{
protected:
    // The generated rows, and for the first athlete (65 kg with the bike) a
    // 90.3 km route with three trainings and a training of no time, whose
    // computed columns are empty.
    void useAnalysisDatabase()
    {
        useDatabase(testenv::SampleDb::Empty);
        dao::Database &d = db->db();
        testenv::AnalysisSampleDb::fill(d, {});
        d.Execute("INSERT INTO [Dati Percorsi] ([IDPercorso],[Lunghezza]) VALUES (?, ?)", {kMuro, 90.3f});
        const QString training =
            QStringLiteral("INSERT INTO [Tempi Allenamento] ([IDPersonale],[IDPercorso],[Data],[Tempo]) VALUES (?,?,?,?)");
        auto date = [](int y, int m, int dd) { return QVariant::fromValue(vb::Date::fromYmd(y, m, dd)); };
        auto time = [](int h, int n, int s) { return QVariant::fromValue(vb::Date::fromHms(h, n, s)); };
        d.Execute(training, {kAthlete, kMuro, date(2019, 7, 19), time(2, 5, 51)});
        d.Execute(training, {kAthlete, kMuro, date(2019, 7, 20), time(3, 0, 0)});
        d.Execute(training, {kAthlete, kMuro, date(2019, 7, 21), time(3, 3, 50)});   // 165 W, 2.54 W/kg
        d.Execute(training, {kAthlete, QStringLiteral("Percorso 001"), date(2019, 7, 22), time(0, 0, 0)});
    }

    static QString shown(GrigliaPrestazioni *f, int row, int col)
    {
        return f->Grid->model()->data(f->Grid->model()->index(row, col)).toString();
    }
    static int rows(GrigliaPrestazioni *f) { return f->Grid->model()->rowCount(); }

    // Filters on the first cell of the column that shows `text`.
    bool filterOn(GrigliaPrestazioni *f, int col, const QString &text)
    {
        for (int r = 0; r < rows(f); ++r)
            if (shown(f, r, col) == text) {
                focusCell(f, r, col);
                clickToolbar(QStringLiteral("Filter"));
                return true;
            }
        return false;
    }

    // Every cell of the grid, one at a time: the filter keeps the rows whose
    // cell shows the same text, the statistics count them, and the button
    // stays down until the filter is removed.
    void everyCellFiltersToItsRows(GrigliaPrestazioni *f, const QString &countLabel)
    {
        gotoAthlete(f, kAthlete);
        const int all = rows(f);
        ASSERT_GE(all, 3);
        std::vector<QStringList> texts(size_t(f->Grid->ColumnCount()));
        for (int c = 0; c < f->Grid->ColumnCount(); ++c)
            for (int r = 0; r < all; ++r)
                texts[size_t(c)] << shown(f, r, c);
        for (int c = 0; c < f->Grid->ColumnCount(); ++c)
            for (int r = 0; r < all; ++r) {
                const QString text = texts[size_t(c)].at(r);
                const QString where = QStringLiteral("column %1 \"%2\"").arg(f->Grid->Columns(c)->DataField(), text);
                focusCell(f, r, c);
                clickToolbar(QStringLiteral("Filter"));
                EXPECT_EQ(rows(f), texts[size_t(c)].count(text)) << where.toStdString();
                for (int k = 0; k < rows(f); ++k)
                    EXPECT_EQ(shown(f, k, c), text) << where.toStdString();
                EXPECT_EQ(panels(1), QStringList{countLabel + QString::number(texts[size_t(c)].count(text))})
                    << where.toStdString();
                EXPECT_EQ(removeFilter(), 1);
                clickToolbar(QStringLiteral("RemoveFilter"));
                ASSERT_EQ(rows(f), all);
            }
    }
};

} // namespace

// The cells that found nothing when the filter compared their text with a
// number or a date, and the texts that always worked.
TEST_F(SelectionFilter, EachKindOfCellKeepsTheRowsThatShowIt)
{
    useAnalysisDatabase();
    frmPrestAll *f = openGrid<frmPrestAll>(QStringLiteral("frmPrestAll"));
    ASSERT_TRUE(f);
    gotoAthlete(f, kAthlete);
    const QString base = CurrentSQL;
    const struct
    {
        int col;
        QString text;
        int rows;
    } cases[] = {
        {1, QStringLiteral("19/07/2019"), 1},   // Data
        {2, QStringLiteral("90,3"), 3},         // Distanza, a single
        {3, QStringLiteral("02:05:51"), 1},     // Tempo, a time of day 0
        // Computed on two routes: the generated 21 km in 00:42:44 gives them too.
        {5, QStringLiteral("165"), 2},          // Potenza
        {6, QStringLiteral("2,54"), 2},         // PotenzaPeso, rounded
        {0, kMuro, 3},                          // a text with quotes
        {5, QString(), 1},                      // no time, no power
    };
    for (const auto &c : cases) {
        const std::string what = c.text.toStdString();
        ASSERT_TRUE(filterOn(f, c.col, c.text)) << what;
        EXPECT_EQ(rows(f), c.rows) << what;
        for (int r = 0; r < rows(f); ++r)
            EXPECT_EQ(shown(f, r, c.col), c.text) << what;
        EXPECT_EQ(panels(1), QStringList{"Numero allenamenti:  " + QString::number(c.rows)}) << what;
        EXPECT_EQ(removeFilter(), 1) << what;
        clickToolbar(QStringLiteral("RemoveFilter"));
        EXPECT_EQ(CurrentSQL, base);
    }
    // Two filters narrow together: the day of the 90.3 km trainings.
    ASSERT_TRUE(filterOn(f, 2, QStringLiteral("90,3")));
    ASSERT_TRUE(filterOn(f, 1, QStringLiteral("20/07/2019")));
    EXPECT_EQ(rows(f), 1);
    EXPECT_EQ(shown(f, 0, 3), QStringLiteral("03:00:00"));
}

TEST_F(SelectionFilter, EveryCellOfTheTrainingGrid)
{
    useAnalysisDatabase();
    frmPrestAll *f = openGrid<frmPrestAll>(QStringLiteral("frmPrestAll"));
    ASSERT_TRUE(f);
    everyCellFiltersToItsRows(f, QStringLiteral("Numero allenamenti:  "));
}

TEST_F(SelectionFilter, EveryCellOfTheClimbGrid)
{
    useAnalysisDatabase();
    // A second climb time on the same day and climb, so that the texts repeat.
    db->db().Execute("INSERT INTO [Tempi Salita] ([IDPersonale],[IDPercorso],[Data],[Tempo],[Anteriore],[Posteriore]) "
                     "SELECT TOP 1 [IDPersonale],[IDPercorso],[Data],[Tempo] + 1.0/86400,[Anteriore],[Posteriore] "
                     "FROM [Tempi Salita] WHERE [IDPersonale] = ?",
                     {kAthlete});
    frmAngolo *f = openGrid<frmAngolo>(QStringLiteral("frmAngolo"));
    ASSERT_TRUE(f);
    everyCellFiltersToItsRows(f, QStringLiteral("Numero salite:  "));
}

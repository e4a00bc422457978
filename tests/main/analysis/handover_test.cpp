// The chart hand-over from a performance grid: the points read from the rows
// the grid shows, in its order, and the refusal of fewer than two.
#include "analysis_fixture.h"
#include "main/analysis/GraphHandOver.h"
#include "main/analysis/frmGrafico.h"
#include "platform/forms/DataControl.h"

#include <QLineEdit>
#include <QWidget>
#include <QLabel>
#include <QPushButton>

using namespace bikeroutine;

namespace {

// What the hand-over reads of a performance grid window: the athlete's surname
// and name and the data control of the grid.
struct GridWindow
{
    // The hand-over is given only a plain QWidget, so the boxes and the data control must be
    // children of the window under these object names. Renaming one here would cut the link to the
    // code under test.
    GridWindow(const QString &cognome, const QString &nome)
    {
        // Index 1 takes the surname and index 2 the name, which yields "Verdi Anna" in the titles
        // checked below.
        for (int i = 1; i <= 2; ++i) {
            auto *box = new QLineEdit(i == 1 ? cognome : nome, &window);
            box->setObjectName(QStringLiteral("txtFields(%1)").arg(i));
        }
        data2 = new forms::DataControl(&window);
        data2->setObjectName(QStringLiteral("Data2"));
    }
    // Owns the boxes and the data control through Qt parenting; data2 is a plain pointer that
    // stays valid only as long as the window.
    QWidget window;
    forms::DataControl *data2;
};

// Ends in an open WHERE condition, so a test can append " ORDER BY ..." or " AND (...)" with a
// leading space.
const QString kAnnaClimbs = QStringLiteral("SELECT * FROM [Riepilogo Salite] WHERE [IDPersonale] = \"ANNA\"");
const QString kAnnaTrainings =
    QStringLiteral("SELECT * FROM [Riepilogo Tempi Allenamento] WHERE [IDPersonale] = \"ANNA\"");

} // namespace

TEST(PassaggioGrafico, ClimbPointsInTheGridsSortedOrder)
{
    // Declared before the grid and therefore destroyed after it, so the data control goes away
    // while the ground still stands.
    analysis_test::Ground g;
    GridWindow grid(QStringLiteral("Verdi"), QStringLiteral("Anna"));
    CurrentSQL = kAnnaClimbs;
    // Only the control's source carries the sort and CurrentSQL stays unsorted, so the order of
    // the points shows which of the two was followed.
    grid.data2->setRecordSource(CurrentSQL + QStringLiteral(" ORDER BY [Data] ASC"));
    GraphHandOver::ClimbChart(&grid.window);

    EXPECT_EQ(QStringLiteral("Prestazioni in Salita di Verdi Anna"), GraphTitle);
    EXPECT_EQ(QStringLiteral("SALITE"), GraphKind);
    // Stops the test here on a wrong count, since the loop below indexes GraphData up to 3.
    ASSERT_EQ(4, GraphCount);
    ASSERT_EQ(4u, GraphData.size());
    // 10 km and 600 m in 60 and 50 minutes; 5 km and 500 m in 25 minutes.
    const struct { const char *id; int day; const char *tempo; float kmh; int vam; const char *km; } want[] = {
        {"Colle", 1, "01:00:00", 10, 600, "10"},
        {"Colle", 2, "00:50:00", 12, 720, "10"},
        {"Colle", 5, "00:50:00", 12, 720, "10"},
        {"Passo \"Alto\"", 8, "00:25:00", 12, 1200, "5"},
    };
    // Runs the same sorted query again and steps through it alongside the points, so row i
    // supplies the expected power of point i.
    auto rows = g.db.db().OpenRecordset(grid.data2->RecordSource(), dao::dbOpenSnapshot);
    for (int i = 0; i < 4; ++i, rows->MoveNext()) {
        const GraphPoint &p = GraphData[size_t(i)];
        EXPECT_EQ(QString::fromUtf8(want[i].id), p.ID) << i;
        EXPECT_EQ(vb::CStr(vb::Date::fromYmd(2020, 7, want[i].day)), p.Data) << i;
        EXPECT_EQ(QString::fromLatin1(want[i].tempo), p.Tempo) << i;
        EXPECT_EQ(QString::fromLatin1(want[i].km), p.Lunghezza) << i;
        // For the second climb, 10 km in 50 minutes is 10 * 60 / 50 = 12 km/h, and 600 m is 600 *
        // 60 / 50 = 720 m/h.
        EXPECT_NEAR(want[i].kmh, p.Velocita, 0.005f) << i;
        EXPECT_EQ(want[i].vam, p.Vam) << i;
        // The double is narrowed to single precision as the point's field is, which lets the two
        // be compared exactly.
        EXPECT_EQ(vb::CSng(vb::CDbl(rows->Fields(QStringLiteral("Potenza")).Value())), p.Potenza) << i;
        EXPECT_GT(p.Potenza, 0.0f) << i;
    }
    ASSERT_TRUE(forms::Forms::isLoaded<frmGrafico>());
    EXPECT_EQ(GraphTitle, forms::Forms::find<frmGrafico>()->Caption());
}

TEST(PassaggioGrafico, DescendingTimeSortGivesThePointsInThatOrder)
{
    analysis_test::Ground g;
    GridWindow grid(QStringLiteral("Verdi"), QStringLiteral("Anna"));
    CurrentSQL = kAnnaClimbs;
    grid.data2->setRecordSource(CurrentSQL + QStringLiteral(" ORDER BY [Tempo] DESC"));
    GraphHandOver::ClimbChart(&grid.window);
    ASSERT_EQ(4, GraphCount);
    QStringList times;
    for (const GraphPoint &p : GraphData)
        times << p.Tempo;
    // Two climbs tie at 00:50:00 and the query has no second sort key, so only the times are
    // compared, not which climb comes first.
    EXPECT_EQ((QStringList{"01:00:00", "00:50:00", "00:50:00", "00:25:00"}), times);
}

TEST(PassaggioGrafico, TrainingPointsCarryNoVam)
{
    analysis_test::Ground g;
    GridWindow grid(QStringLiteral("Verdi"), QStringLiteral("Anna"));
    grid.data2->setDatabase(DbBike);
    grid.data2->setRecordSource(kAnnaTrainings + QStringLiteral(" ORDER BY [Data]"));
    grid.data2->Refresh();
    // Reading from the current row onwards would find one point here instead of two.
    grid.data2->MoveLast();   // the grid's current row does not matter
    GraphHandOver::TrainingChart(&grid.window);

    EXPECT_EQ(QStringLiteral("Prestazioni in Allenamento di Verdi Anna"), GraphTitle);
    EXPECT_EQ(QStringLiteral("ALLENAMENTI"), GraphKind);
    ASSERT_EQ(2, GraphCount);
    // 30 km in 01:30:00 is 30 / 1.5 = 20 km/h.
    EXPECT_NEAR(20.0f, GraphData[0].Velocita, 0.005f);
    EXPECT_NEAR(30.0f, GraphData[1].Velocita, 0.005f);
    EXPECT_EQ(QStringLiteral("30"), GraphData[0].Lunghezza);
    EXPECT_EQ(QStringLiteral("01:30:00"), GraphData[0].Tempo);
    for (const GraphPoint &p : GraphData)
        EXPECT_EQ(0, p.Vam);
    // The chart hides what trainings do not have.
    frmGrafico *chart = forms::Forms::find<frmGrafico>();
    ASSERT_NE(nullptr, chart);
    EXPECT_FALSE(chart->Option1[2]->isEnabled());
    EXPECT_TRUE(chart->Panel(QStringLiteral("Vam"))->isHidden());
}

TEST(PassaggioGrafico, FewerThanTwoRowsWarnAndShowNoChart)
{
    analysis_test::Ground g;
    const QString warning =
        QStringLiteral("Impossibile tracciare un grafico.\rNumero di campioni insufficiente.");
    // A climber with one time; a date filter that leaves one training.
    GridWindow climbs(QStringLiteral("Rossi"), QStringLiteral("Dino"));
    CurrentSQL = QStringLiteral("SELECT * FROM [Riepilogo Salite] WHERE [IDPersonale] = \"DINO\"");
    climbs.data2->setRecordSource(CurrentSQL);
    // The answer has to be scripted before the call that raises the box.
    g.dialogs.msgBox(forms::vbOK, warning);
    GraphHandOver::ClimbChart(&climbs.window);
    // Count and title are filled in even when the chart is refused.
    EXPECT_EQ(1, GraphCount);
    EXPECT_EQ(QStringLiteral("Prestazioni in Salita di Rossi Dino"), GraphTitle);

    GridWindow trainings(QStringLiteral("Verdi"), QStringLiteral("Anna"));
    trainings.data2->setDatabase(DbBike);
    // Date literals put the month first, so this keeps trainings from 2 June onwards.
    trainings.data2->setRecordSource(kAnnaTrainings + QStringLiteral(" AND ([Data] >= #06/02/2020# ) "));
    trainings.data2->Refresh();
    g.dialogs.msgBox(forms::vbOK, warning);
    GraphHandOver::TrainingChart(&trainings.window);
    EXPECT_EQ(1, GraphCount);
    // Nothing left in the script means both warnings were raised.
    EXPECT_EQ(0, g.dialogs.remaining());
    EXPECT_FALSE(forms::Forms::isLoaded<frmGrafico>());
    EXPECT_EQ(forms::vbExclamation, forms::MsgBoxIcon(g.dialogs.shown().at(0).style));
}

TEST(PassaggioGrafico, AQueryThatFailsEndsInTheErrorBox)
{
    analysis_test::Ground g;
    GridWindow grid(QStringLiteral("Verdi"), QStringLiteral("Anna"));
    CurrentSQL = QStringLiteral("SELECT * FROM [Nessuna] WHERE 1");
    grid.data2->setRecordSource(CurrentSQL);
    g.dialogs.msgBox(forms::vbOK);
    GraphHandOver::ClimbChart(&grid.window);
    // The scripted answer was used up, so the failure reached the user as a message box.
    EXPECT_EQ(0, g.dialogs.remaining());
    EXPECT_FALSE(forms::Forms::isLoaded<frmGrafico>());
}

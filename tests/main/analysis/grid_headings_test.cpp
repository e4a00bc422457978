// The headings of the performance grids are read whole, not cut at both ends.
#include "grids_fixture.h"

#include <QHeaderView>
#include <QStyle>

namespace {

// The heading's text in the bold face of the current column, with the header's
// margins, fits its section.
QStringList cutHeadings(forms::BoundGrid *grid)
{
    QHeaderView *h = grid->horizontalHeader();
    QFont bold = h->font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    QStringList cut;
    for (int i = 0; i < grid->ColumnCount(); ++i) {
        const QString text = grid->Columns(i)->Caption();
        if (fm.horizontalAdvance(text) + 2 * margin > h->sectionSize(i))
            cut << text;
    }
    return cut;
}

} // namespace

TEST_F(GridTest, EveryHeadingOfThePerformanceGridsShowsItsWholeText)
{
    useDatabase();
    frmAngolo *climbs = openGrid<frmAngolo>(QStringLiteral("frmAngolo"));
    ASSERT_TRUE(climbs);
    EXPECT_EQ(cutHeadings(climbs->DBGridScalatore), QStringList());
    forms::Forms::unload<frmAngolo>();
    frmPrestAll *trainings = openGrid<frmPrestAll>(QStringLiteral("frmPrestAll"));
    ASSERT_TRUE(trainings);
    EXPECT_EQ(cutHeadings(trainings->DBGridPrestAll), QStringList());
}

// The performance grids on the sample database (see SampleDb.h): ROSSI climbs
// "Salita Test" (10 km, 600 m) in 01:00:00 and the Stelvio (24.3 km, 1553 m)
// in 02:10:00 and rides the 30 km route in 01:29:57; BIANCHI climbs once,
// VERDI has no times, NERI only trains.
#include "grids_fixture.h"

#include "main/analysis/frmPrint.h"
#include "main/shell/DataFilter.h"
#include "main/shell/RecordTools.h"
#include "platform/dao/native.h"

#include <QComboBox>
#include <functional>
#include <QHeaderView>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QToolButton>

using namespace bikeroutine;

namespace {
const QString kRossiClimbs = QStringLiteral("SELECT * FROM [Riepilogo Salite] WHERE [IDPersonale] = \"ROSSI\"");
}

TEST_F(GridTest, TheClimbGridOpensOnTheFirstAthleteWithHisStatistics)
{
    useDatabase();
    frmAngolo *f = openGrid<frmAngolo>(QStringLiteral("frmAngolo"));
    ASSERT_TRUE(f);
    EXPECT_EQ(ActiveDataForm, QStringLiteral("frmAngolo"));
    // The athletes come in code order: BIANCHI first (10 km in 00:55:00).
    EXPECT_EQ(f->dataAtleta->Caption(), QStringLiteral("1"));
    EXPECT_EQ(panels(), (QStringList{"Numero salite:  1", "km. totali:  10,00", "Tempo medio:  00:55:00",
                                     QString::fromUtf8("Velocità media:  10,91"), "Vam media:  654"}));
    gotoAthlete(f, QStringLiteral("ROSSI"));
    EXPECT_EQ(CurrentSQL, kRossiClimbs);
    EXPECT_EQ(f->data2->RecordSource(), kRossiClimbs);
    EXPECT_EQ(rowCodes(f, QStringLiteral("IDPercorso")), (QStringList{"Salita Test", "Stelvio"}));
    EXPECT_EQ(f->DBGridScalatore->ColumnCount(), 18);
    EXPECT_EQ(f->findChild<QLineEdit *>(QStringLiteral("txtFields(1)"))->text(), QStringLiteral("Rossi"));
    EXPECT_EQ(f->lblNumero->text(), QStringLiteral(" di 4"));
    EXPECT_EQ(f->dataAtleta->Caption(), QStringLiteral("3"));
    // 34.3 km; (3600 + 7800) / 2 s; (10.00 + 11.22) / 2 km/h; (600 + 716.77) / 2 m/h.
    EXPECT_EQ(panels(), (QStringList{"Numero salite:  2", "km. totali:  34,30", "Tempo medio:  01:35:00",
                                     QString::fromUtf8("Velocità media:  10,61"), "Vam media:  658"}));
    for (int i = 2; i <= 5; ++i)
        EXPECT_FALSE(w->Panel(i)->isHidden()) << i;
    EXPECT_TRUE(w->pctMain->isHidden());
    for (const char *key : {"Print", "Find", "Filter", "DataFilter", "RemoveFilter", "SortAsc", "SortDes"})
        EXPECT_TRUE(w->Button(QLatin1String(key))->isEnabled()) << key;
    for (int i : {0, 2, 3, 5, 6, 7})
        EXPECT_TRUE(w->mnuTool[size_t(i)]->isEnabled()) << i;

    forms::Forms::unload(f);
    for (int i = 2; i <= 5; ++i)
        EXPECT_TRUE(w->Panel(i)->isHidden()) << i;
    EXPECT_EQ(w->Panel(1)->text(), QStringLiteral(" Pronto"));
    EXPECT_FALSE(w->Button(QStringLiteral("RemoveFilter"))->isEnabled());
    EXPECT_FALSE(w->mnuTool[7]->isEnabled());
    EXPECT_FALSE(w->pctMain->isHidden());
    EXPECT_FALSE(rsAtleti);
}

TEST_F(GridTest, TheTrainingGridCountsTrainingsAndShowsFourPanels)
{
    useDatabase();
    frmPrestAll *f = openGrid<frmPrestAll>(QStringLiteral("frmPrestAll"));
    ASSERT_TRUE(f);
    gotoAthlete(f, QStringLiteral("ROSSI"));
    EXPECT_EQ(CurrentSQL, QStringLiteral("SELECT * FROM [Riepilogo Tempi Allenamento] WHERE [IDPersonale] = \"ROSSI\""));
    EXPECT_EQ(f->DBGridPrestAll->ColumnCount(), 7);
    EXPECT_TRUE(f->findChild<QLineEdit *>(QStringLiteral("txtfields(0)")));
    // 30 km in 5397 s: 20.01 km/h.
    EXPECT_EQ(panels(4), (QStringList{"Numero allenamenti:  1", "km. totali:  30,00", "Tempo medio:  01:29:57",
                                      QString::fromUtf8("Velocità media:  20,01")}));
    EXPECT_TRUE(w->Panel(5)->isHidden());
}

// Moving the navigator rebuilds the query, the grid and the statistics; an
// athlete without efforts shows the empty set.
TEST_F(GridTest, NavigatorMovesFollowTheAthlete)
{
    useDatabase();
    frmAngolo *f = openGrid<frmAngolo>(QStringLiteral("frmAngolo"));
    ASSERT_TRUE(f);
    EXPECT_EQ(rowCodes(f), QStringList{"BIANCHI"});
    f->dataAtleta->MoveNext();   // NERI: no climbs
    EXPECT_EQ(f->dataAtleta->Caption(), QStringLiteral("2"));
    EXPECT_TRUE(rowCodes(f).isEmpty());
    EXPECT_EQ(panels(), (QStringList{"Numero salite:  0", "km. totali:  ", "Tempo medio:   ",
                                     QString::fromUtf8("Velocità media:  "), "Vam media:  "}));
    f->dataAtleta->MoveNext();
    EXPECT_EQ(CurrentSQL, kRossiClimbs);
    EXPECT_EQ(rowCodes(f).size(), 2);
    EXPECT_EQ(panels(1), QStringList{"Numero salite:  2"});
    f->dataAtleta->MoveFirst();
    EXPECT_EQ(rowCodes(f), QStringList{"BIANCHI"});
    EXPECT_EQ(f->dataAtleta->Caption(), QStringLiteral("1"));
    // From the keyboard, with the focus in the grid.
    f->Grid->setFocus();
    QTest::keyClick(f->Grid, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(f->txtfields(0)->text(), QStringLiteral("NERI"));
    QTest::keyClick(f->Grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(f->txtfields(0)->text(), QStringLiteral("VERDI"));
    QTest::keyClick(f->Grid, Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(f->txtfields(0)->text(), QStringLiteral("ROSSI"));
}

// Codes with quotes select exactly their own rows: the code goes in as a
// literal with its quotes doubled, never as SQL.
TEST_F(GridTest, AthleteCodesWithQuotesMatchExactly)
{
    useDatabase();
    const QStringList codes{"O\"Neil", "D'Amico", "X\" OR \"\"=\"", "X"};
    for (const QString &c : codes) {
        db->db().Execute("INSERT INTO [Dati Personali] ([IDPersonale],[Cognome],[Nome]) VALUES (?,?,?)", {c, c, c});
        db->db().Execute("INSERT INTO [Tempi Salita] ([IDPersonale],[IDPercorso],[Data],[Tempo]) "
                         "VALUES (?, \"Stelvio\", #07/09/2020#, #01:50:00#)",
                         {c});
    }
    frmAngolo *f = openGrid<frmAngolo>(QStringLiteral("frmAngolo"));
    ASSERT_TRUE(f);
    for (const QString &c : codes) {
        gotoAthlete(f, c);
        EXPECT_EQ(rowCodes(f), QStringList{c}) << c.toStdString();
        EXPECT_EQ(panels(1), QStringList{"Numero salite:  1"}) << c.toStdString();
    }
}

TEST(RecordToolsText, SortAndFilterClausesAsTheGridsBuildThem)
{
    const QString base = kRossiClimbs;
    EXPECT_EQ(recordtools::SortSQL(base, QStringLiteral("Tempo"), true), base + " ORDER BY [Tempo]  ASC");
    EXPECT_EQ(recordtools::SortSQL(base, QString::fromUtf8("Velocità"), false),
              base + QString::fromUtf8(" ORDER BY [Velocità]  DESC"));
    EXPECT_EQ(recordtools::FilterClause(QStringLiteral("IDPercorso"), QStringLiteral("Stelvio")),
              QStringLiteral(" AND ([IDPercorso] =  \"Stelvio\") "));
    EXPECT_EQ(recordtools::FilterClause(QStringLiteral("IDPercorso"), QStringLiteral("Il \"Muro\"")),
              QStringLiteral(" AND ([IDPercorso] =  \"Il \"\"Muro\"\"\") "));
    EXPECT_EQ(recordtools::FilterClause(QStringLiteral("Note"), QString()), QStringLiteral(" AND ([Note] =  \"\") "));
    EXPECT_EQ(DataFilter::Clause(QStringLiteral(">="), 2001, 12, 5), QStringLiteral(" AND ([Data] >=#12/05/2001# ) "));
    EXPECT_EQ(DataFilter::Clause(QStringLiteral("<="), 987, 1, 31), QStringLiteral(" AND ([Data] <=#01/31/0987# ) "));
}

// Header click: ascending, descending with a modifier held at the mouse
// release, the last sort replacing the one before; the statistics stay.
TEST_F(GridTest, HeaderClicksSortWithTheModifierRule)
{
    useDatabase();
    frmAngolo *f = openGrid<frmAngolo>(QStringLiteral("frmAngolo"));
    ASSERT_TRUE(f);
    gotoAthlete(f, QStringLiteral("ROSSI"));
    const QStringList before = panels();
    QWidget *header = f->Grid->horizontalHeader()->viewport();
    auto clickHeader = [&](int col, Qt::KeyboardModifiers mods) {
        const int x = f->Grid->horizontalHeader()->sectionViewportPosition(col) + 5;
        QTest::mouseClick(header, Qt::LeftButton, mods, QPoint(x, 5));
    };
    clickHeader(1, Qt::ShiftModifier);   // Data
    EXPECT_EQ(f->data2->RecordSource(), kRossiClimbs + " ORDER BY [Data] DESC");
    EXPECT_EQ(rowCodes(f, QStringLiteral("IDPercorso")), (QStringList{"Stelvio", "Salita Test"}));
    clickHeader(0, Qt::NoModifier);
    EXPECT_EQ(f->data2->RecordSource(), kRossiClimbs + " ORDER BY [IDPercorso] ASC");
    EXPECT_EQ(CurrentSQL, kRossiClimbs);
    EXPECT_EQ(panels(), before);
}

// Selection filter, sort and remove filter through the toolbar: the filter
// narrows the grid and the statistics, a sort orders the filtered rows, a
// later filter drops the sort, and removing the filters goes back to the
// athlete's rows.
TEST_F(GridTest, FilterSortAndRemoveFilterFromTheToolbar)
{
    useDatabase();
    frmAngolo *f = openGrid<frmAngolo>(QStringLiteral("frmAngolo"));
    ASSERT_TRUE(f);
    gotoAthlete(f, QStringLiteral("ROSSI"));
    focusCell(f, 1, 0);   // Stelvio
    clickToolbar(QStringLiteral("Filter"));
    const QString filtered = kRossiClimbs + " AND ([IDPercorso] =  \"Stelvio\") ";
    EXPECT_EQ(CurrentSQL, filtered);
    EXPECT_EQ(rowCodes(f, QStringLiteral("IDPercorso")), QStringList{"Stelvio"});
    EXPECT_EQ(panels(2), (QStringList{"Numero salite:  1", "km. totali:  24,30"}));
    EXPECT_EQ(removeFilter(), 1);

    focusCell(f, 0, 7);
    clickToolbar(QStringLiteral("SortDes"));
    EXPECT_EQ(f->data2->RecordSource(), filtered + " ORDER BY [Tempo]  DESC");
    EXPECT_EQ(CurrentSQL, filtered);

    // Remove filter: back to both climbs, button up.
    clickToolbar(QStringLiteral("RemoveFilter"));
    EXPECT_EQ(CurrentSQL, kRossiClimbs);
    EXPECT_EQ(f->data2->RecordSource(), kRossiClimbs);
    EXPECT_EQ(rowCodes(f).size(), 2);
    EXPECT_EQ(panels(1), QStringList{"Numero salite:  2"});
    EXPECT_EQ(removeFilter(), 0);
    // With no filter the button comes back up and nothing reloads.
    clickToolbar(QStringLiteral("RemoveFilter"));
    EXPECT_EQ(removeFilter(), 0);
    // The menu item does the same as the toolbar.
    focusCell(f, 0, 0);
    datawindows::mnuTool_Click(5);
    EXPECT_EQ(rowCodes(f, QStringLiteral("IDPercorso")), QStringList{"Salita Test"});
    datawindows::mnuTool_Click(7);
    EXPECT_EQ(CurrentSQL, kRossiClimbs);
    EXPECT_EQ(removeFilter(), 0);
    datawindows::mnuTool_Click(7);
    EXPECT_EQ(removeFilter(), 0);

    // A filter with the focus in an athlete box does nothing.
    f->txtfields(1)->setFocus();
    QApplication::processEvents();
    clickToolbar(QStringLiteral("Filter"));
    EXPECT_EQ(CurrentSQL, kRossiClimbs);
    EXPECT_EQ(removeFilter(), 0);
}

// A speed cell filters: the speed columns hold the text of their number.
TEST_F(GridTest, ASpeedCellFiltersTheTrainingGrid)
{
    useDatabase();
    db->db().Execute("INSERT INTO [Tempi Allenamento] ([IDPersonale],[IDPercorso],[Data],[Tempo]) "
                     "VALUES (\"ROSSI\", \"Giro del lago\", #06/07/2020#, #01:00:00#)");
    frmPrestAll *f = openGrid<frmPrestAll>(QStringLiteral("frmPrestAll"));
    ASSERT_TRUE(f);
    gotoAthlete(f, QStringLiteral("ROSSI"));
    ASSERT_EQ(rowCodes(f).size(), 2);
    focusCell(f, 1, 4);   // "Velocità media" of the second training: 30
    clickToolbar(QStringLiteral("Filter"));
    EXPECT_EQ(CurrentSQL, QStringLiteral("SELECT * FROM [Riepilogo Tempi Allenamento] WHERE [IDPersonale] = \"ROSSI\"")
                              + QString::fromUtf8(" AND ([Velocità media] =  \"30\") "));
    EXPECT_EQ(rowCodes(f, QString::fromUtf8("Velocità media")), QStringList{"30"});
    EXPECT_EQ(panels(4).at(3), QString::fromUtf8("Velocità media:  30,00"));
}

// Sorting with the focus in an athlete box browses the athletes in that order,
// from the first.
TEST_F(GridTest, SortByAnAthleteBoxReordersTheNavigator)
{
    useDatabase();
    frmPrestAll *f = openGrid<frmPrestAll>(QStringLiteral("frmPrestAll"));
    ASSERT_TRUE(f);
    f->txtfields(1)->setFocus();
    QApplication::processEvents();
    datawindows::mnuTool_Click(3);
    EXPECT_EQ(f->dataAtleta->RecordSource(), QStringLiteral("SELECT * FROM [Dati Personali] ORDER BY [Cognome]  DESC"));
    EXPECT_EQ(f->txtfields(0)->text(), QStringLiteral("VERDI"));
    EXPECT_EQ(CurrentSQL, QStringLiteral("SELECT * FROM [Riepilogo Tempi Allenamento] WHERE [IDPersonale] = \"VERDI\""));
    EXPECT_EQ(panels(1), QStringList{"Numero allenamenti:  0"});
}

// Two date filters leave the period between them; an impossible date is
// refused as the box refuses it, and the grid stays as it was.
TEST_F(GridTest, DateFilterNarrowsToAPeriodAndRefusesAnImpossibleDate)
{
    useDatabase();
    frmAngolo *f = openGrid<frmAngolo>(QStringLiteral("frmAngolo"));
    ASSERT_TRUE(f);
    gotoAthlete(f, QStringLiteral("ROSSI"));
    auto filter = [&](const QString &op, const QString &date) {
        DataFilter *d = forms::Forms::get<DataFilter>();
        d->Combo1->setCurrentText(op);
        d->Text1->setText(date);
        d->cmdOk_Click();
        return d;
    };
    filter(QStringLiteral(">="), QStringLiteral("02/07/2020"));
    EXPECT_FALSE(forms::Forms::isLoaded<DataFilter>());
    EXPECT_EQ(CurrentSQL, kRossiClimbs + " AND ([Data] >=#07/02/2020# ) ");
    EXPECT_EQ(rowCodes(f, QStringLiteral("IDPercorso")), QStringList{"Stelvio"});
    EXPECT_EQ(panels(1), QStringList{"Numero salite:  1"});
    EXPECT_EQ(removeFilter(), 1);
    filter(QStringLiteral("<="), QStringLiteral("01/07/2020"));
    EXPECT_TRUE(rowCodes(f).isEmpty());
    EXPECT_EQ(panels(1), QStringList{"Numero salite:  0"});

    clickToolbar(QStringLiteral("RemoveFilter"));
    const int beeps = dialogs->beeps();
    DataFilter *d = filter(QStringLiteral(">="), QStringLiteral("31/02/2020"));
    EXPECT_TRUE(forms::Forms::isLoaded<DataFilter>());
    EXPECT_TRUE(d->Text1->text().isEmpty());
    EXPECT_EQ(dialogs->beeps(), beeps + 1);
    EXPECT_EQ(CurrentSQL, kRossiClimbs);
    EXPECT_EQ(rowCodes(f).size(), 2);
    // An empty date does nothing and keeps the window open.
    d->cmdOk_Click();
    EXPECT_TRUE(forms::Forms::isLoaded<DataFilter>());
    d->cmdAnn_Click();
    EXPECT_FALSE(forms::Forms::isLoaded<DataFilter>());
    EXPECT_EQ(CurrentSQL, kRossiClimbs);
}

// A move whose query fails never leaves the previous athlete's rows under the
// new athlete's name: the grid empties and the error shows.
TEST_F(GridTest, AFailedMoveEmptiesTheGridAndShowsTheError)
{
    useDatabase();
    frmAngolo *f = openGrid<frmAngolo>(QStringLiteral("frmAngolo"));
    ASSERT_TRUE(f);
    gotoAthlete(f, QStringLiteral("ROSSI"));
    ASSERT_EQ(rowCodes(f).size(), 2);
    DbBike->Execute("DROP VIEW [Riepilogo Salite]");
    dialogs->msgBox(forms::vbOK);
    f->dataAtleta->MoveNext();
    ASSERT_EQ(dialogs->shown().size(), 1);
    EXPECT_EQ(f->txtfields(0)->text(), QStringLiteral("VERDI"));
    EXPECT_EQ(f->Grid->model()->rowCount(), 0);
    EXPECT_EQ(CurrentSQL, QStringLiteral("SELECT * FROM [Riepilogo Salite] WHERE [IDPersonale] = \"VERDI\""));
    EXPECT_EQ(f->dataAtleta->Caption(), QStringLiteral("4"));
}

// The printout holds the rows the grid shows, with the print headings.
TEST_F(GridTest, MyPrintHandsTheShownRowsToThePrintDialog)
{
    useDatabase();
    frmAngolo *f = openGrid<frmAngolo>(QStringLiteral("frmAngolo"));
    ASSERT_TRUE(f);
    gotoAthlete(f, QStringLiteral("ROSSI"));
    focusCell(f, 1, 0);
    datawindows::ToolbarCommand(QStringLiteral("Filter"));
    focusCell(f, 0, 7);
    datawindows::ToolbarCommand(QStringLiteral("SortAsc"));
    datawindows::mnuPrint_Click();
    frmPrint *p = forms::Forms::find<frmPrint>();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Caption(), QStringLiteral("Stampa di  Prestazioni in Salita"));
    EXPECT_EQ(p->Titolo, QStringLiteral("Rossi Mario| Prestazioni in Salita"));
    EXPECT_TRUE(p->PrintSQL.startsWith(QStringLiteral("SELECT [IDPercorso] AS [Nome Salita],[Data],")));
    EXPECT_TRUE(p->PrintSQL.endsWith(
        QStringLiteral("FROM [Riepilogo Salite] WHERE [IDPersonale] = \"ROSSI\" AND ([IDPercorso] =  \"Stelvio\")  "
                       "ORDER BY [Tempo]  ASC")))
        << p->PrintSQL.toStdString();
    auto rs = DbBike->OpenRecordset(p->PrintSQL, dao::dbOpenSnapshot);
    EXPECT_EQ(rs->Fields().Count(), 17);
    EXPECT_EQ(rs->Fields(0).Name(), QStringLiteral("Nome Salita"));
    EXPECT_EQ(vb::CStr(rs->Fields(0).Value()), QStringLiteral("Stelvio"));
    rs->MoveNext();
    EXPECT_TRUE(rs->EOF());
    forms::Forms::unload(f);
    EXPECT_FALSE(forms::Forms::isLoaded<frmPrint>());
}

TEST_F(GridTest, ARightClickOnTheGridPopsUpTheChartMenu)
{
    useDatabase();
    frmAngolo *f = openGrid<frmAngolo>(QStringLiteral("frmAngolo"));
    ASSERT_TRUE(f);
    QTest::mousePress(f->Grid->viewport(), Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_TRUE(w->mnuPopUp->isVisible());
    w->mnuPopUp->hide();
    QTest::mouseRelease(f->Grid->viewport(), Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
}

TEST_F(GridTest, TheMenuKeyOrShiftF10PopsUpTheChartMenu)
{
    useDatabase();
    frmPrestAll *f = openGrid<frmPrestAll>(QStringLiteral("frmPrestAll"));
    ASSERT_TRUE(f);
    f->activateWindow();
    f->Grid->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), f->Grid);
    QTest::keyClick(f->Grid, Qt::Key_Menu);
    EXPECT_TRUE(w->mnuGraficoVelocita->isVisible());
    w->mnuGraficoVelocita->hide();
    f->Grid->setFocus(Qt::TabFocusReason);
    QTest::keyClick(f->Grid, Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_TRUE(w->mnuGraficoVelocita->isVisible());
    // Opened from the keyboard, its first item is ready for Enter.
    EXPECT_EQ(w->mnuGraficoVelocita->activeAction(), w->mnuVelocita);
    w->mnuGraficoVelocita->hide();
}

// Opened by its big button the window has its rows in hand; the chart menu
// opens from the keyboard wherever the focus is in it.
TEST_F(GridTest, OpensOnItsGridAndTheChartMenuOpensFromAnyControl)
{
    useDatabase();
    w->pctMain->show();
    for (QToolButton *button : {w->btnScalatore, w->cmdPrestAll}) {
        QApplication::setActiveWindow(w.get());
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Return);
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        auto *f = qobject_cast<GrigliaPrestazioni *>(forms::Forms::activeMdiChild());
        ASSERT_TRUE(f) << button->objectName().toStdString();
        EXPECT_EQ(QApplication::focusWidget(), f->Grid) << f->objectName().toStdString();
        QMenu *chart = button == w->btnScalatore ? w->mnuPopUp : w->mnuGraficoVelocita;
        for (QWidget *from : {static_cast<QWidget *>(f->txtfields(0)), static_cast<QWidget *>(f->dataAtleta)}) {
            for (const auto &[key, mods] : {std::pair{Qt::Key_Menu, Qt::NoModifier}, {Qt::Key_F10, Qt::ShiftModifier}}) {
                from->setFocus(Qt::TabFocusReason);
                QTest::keyClick(QApplication::focusWidget(), key, mods);
                EXPECT_TRUE(chart->isVisible()) << f->objectName().toStdString() << " " << from->objectName().toStdString();
                chart->hide();
            }
        }
        forms::Forms::unload(f);
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
}

// A database written before the speed columns became text (numbers in the
// views) opens and gives the same figures.
TEST_F(GridTest, FilesWithNumericSpeedViewsGiveTheSameFigures)
{
    auto figures = [&](bool numericViews) {
        useDatabase();
        if (numericViews) {
            // The views of the template, with the speeds as numbers again.
            QStringList views;
            auto defs = db->db().OpenRecordset(
                "SELECT [name], [sql] FROM [sqlite_master] WHERE [type] = \"view\" ORDER BY [rowid]", dao::dbOpenSnapshot);
            for (; !defs->EOF(); defs->MoveNext())
                views << defs->Fields(1).Value().toString();
            defs->Close();
            EXPECT_EQ(views.size(), 3);
            const QString text =
                QStringLiteral("replace(rtrim(rtrim(printf('%.2f', ROUND(b.kmh, 2)), '0'), '.'), '.', ',')");
            EXPECT_EQ(views.join(QString()).count(text), 2);
            for (const char *view : {"Riepilogo per Atleta", "Riepilogo Salite", "Riepilogo Tempi Allenamento"})
                dao::native::ExecuteScript(db->db(), QStringLiteral("DROP VIEW \"%1\"").arg(QString::fromUtf8(view)));
            for (QString v : views)
                dao::native::ExecuteScript(db->db(), v.replace(text, QStringLiteral("ROUND(b.kmh, 2)")));
            auto rs = db->db().OpenRecordset(QString::fromUtf8("SELECT [Velocità] FROM [Riepilogo Salite]"),
                                             dao::dbOpenSnapshot);
            EXPECT_NE(rs->Fields(0).Value().typeId(), QMetaType::QString);
        }
        QStringList all;
        frmAngolo *a = openGrid<frmAngolo>(QStringLiteral("frmAngolo"));
        all << panels() << a->Grid->model()->index(0, 9).data().toString();
        forms::Forms::unload(a);
        frmPrestAll *p = openGrid<frmPrestAll>(QStringLiteral("frmPrestAll"));
        all << panels(4);
        forms::Forms::unload(p);
        DbBike.reset();
        db.reset();
        return all;
    };
    const QStringList current = figures(false);
    EXPECT_EQ(current.at(3), QString::fromUtf8("Velocità media:  10,91"));
    EXPECT_EQ(current.at(5), QStringLiteral("10,91"));
    EXPECT_EQ(figures(true), current);
}

// The speed text reads the same where the decimal separator is the point.
TEST_F(GridTest, SpeedTextsReadInAnotherLocale)
{
    vb::LocaleScope english{vb::Locale::usEnglish()};
    useDatabase();
    frmAngolo *f = openGrid<frmAngolo>(QStringLiteral("frmAngolo"));
    ASSERT_TRUE(f);
    gotoAthlete(f, QStringLiteral("ROSSI"));
    EXPECT_EQ(panels().at(3), QString::fromUtf8("Velocità media:  10.61"));
}

// The grid windows fill their own background, so that a text box or label
// changed by a move repaints without the MDI frame and title bar under it:
// the window looks pixel for pixel as it did when the frame painted there.
TEST_F(GridTest, GridWindowsPaintTheirOwnBackgroundAsTheFrameDid)
{
    useDatabase();
    for (const QString &name : {QStringLiteral("frmAngolo"), QStringLiteral("frmPrestAll")}) {
        SCOPED_TRACE(name.toStdString());
        forms::Form *f = name == QLatin1String("frmAngolo") ? static_cast<forms::Form *>(openGrid<frmAngolo>(name))
                                                             : openGrid<frmPrestAll>(name);
        ASSERT_TRUE(f);
        EXPECT_TRUE(f->autoFillBackground());
        QApplication::processEvents();
        const QImage own = w->grab().toImage();
        f->setAutoFillBackground(false);
        const QImage frames = w->grab().toImage();
        f->setAutoFillBackground(true);
        EXPECT_TRUE(own == frames);
        forms::Forms::unload(f);
    }
}

// A move changes the navigator's record number and so its size hint; the grid
// window places its controls itself, so the request for a new layout stops at
// the window, ahead of the MDI frame's filter (which would work out the
// frame's title and limits again at every move).
TEST_F(GridTest, AMoveDoesNotAskTheMdiFrameForANewLayout)
{
    useDatabase();
    frmPrestAll *f = openGrid<frmPrestAll>(QStringLiteral("frmPrestAll"));
    ASSERT_TRUE(f);
    QApplication::processEvents();
    // Stands where the frame's filter stands: installed before the window is shown.
    struct Requests : QObject
    {
        int n = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            n += e->type() == QEvent::LayoutRequest;
            return false;
        }
    } requests;
    f->installEventFilter(&requests);
    f->hide();
    f->show();
    QApplication::processEvents();
    requests.n = 0;
    const QString before = f->dataAtleta->Caption();
    f->dataAtleta->MoveNext();
    // The navigator lays out its new number first, then asks the window.
    QApplication::processEvents();
    QApplication::processEvents();
    f->removeEventFilter(&requests);
    ASSERT_NE(f->dataAtleta->Caption(), before);
    EXPECT_EQ(requests.n, 0);
}

// What the screen holds after moves, sorts and clicks in the grid is what the
// grid paints afresh: headings kept across a change of rows are neither stale
// nor drawn in another state (the current column's heading, the record
// selectors).
TEST_F(GridTest, TheShownGridMatchesAFreshPaintAfterMovesAndSorts)
{
    useDatabase();
    frmAngolo *f = openGrid<frmAngolo>(QStringLiteral("frmAngolo"));
    ASSERT_TRUE(f);
    QScreen *screen = w->screen();
    ASSERT_TRUE(screen);
    const auto check = [&](const char *what) {
        SCOPED_TRACE(what);
        QApplication::processEvents();
        QApplication::processEvents();
        const QRect r(f->Grid->mapTo(w.get(), QPoint(0, 0)), f->Grid->size());
        const QImage shown = screen->grabWindow(w->winId(), r.x(), r.y(), r.width(), r.height())
                                 .toImage().convertToFormat(QImage::Format_RGB32);
        const QImage fresh = f->Grid->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), fresh.size());
        EXPECT_TRUE(shown == fresh);
    };
    check("opened");
    QWidget *header = f->Grid->horizontalHeader()->viewport();
    const auto clickHeader = [&](int col, Qt::KeyboardModifiers mods) {
        const int x = f->Grid->horizontalHeader()->sectionViewportPosition(col) + 5;
        QTest::mouseClick(header, Qt::LeftButton, mods, QPoint(x, 5));
    };
    gotoAthlete(f, QStringLiteral("ROSSI"));
    check("ROSSI");
    f->Grid->setCurrentIndex(f->Grid->model()->index(1, 3));
    check("another cell");
    clickHeader(1, Qt::ShiftModifier);
    check("sorted down");
    clickHeader(3, Qt::NoModifier);
    check("sorted up by another column");
    f->dataAtleta->MovePrevious();
    check("previous athlete");
    f->dataAtleta->MoveNext();
    f->Grid->setCurrentIndex(f->Grid->model()->index(0, 5));
    check("back, on another column");
}

// A move that leaves every heading and record selector looking as it did
// repaints none of them; one that changes how a section looks (another current
// column, another current row) repaints it, and the screen shows it.
TEST_F(GridTest, HeadingsThatLookTheSameAreNotRepainted)
{
    useDatabase();
    // Every athlete with several trainings, as a rider's log has.
    for (const char *code : {"ROSSI", "BIANCHI", "VERDI", "NERI"})
        for (int day = 10; day < 14; ++day)
            bikeroutine::DbBike->Execute(QStringLiteral("INSERT INTO [Tempi Allenamento] ([IDPersonale],[IDPercorso],"
                                                        "[Data],[Tempo]) VALUES (\"%1\", \"Giro del lago\", "
                                                        "#06/%2/2020#, #01:00:00#)").arg(QLatin1String(code)).arg(day));
    frmPrestAll *f = openGrid<frmPrestAll>(QStringLiteral("frmPrestAll"));
    ASSERT_TRUE(f);
    QHeaderView *heads[] = {f->Grid->horizontalHeader(), f->Grid->verticalHeader()};
    struct Paints : QObject
    {
        int n = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            n += e->type() == QEvent::Paint;
            return false;
        }
    } paints[2];
    // The paints each step brings to the column headings and the record
    // selectors, and whether the screen then shows what a fresh paint shows.
    const auto step = [&](const std::function<void()> &what, int expected[2]) {
        QApplication::processEvents();
        for (int i = 0; i < 2; ++i)
            heads[i]->viewport()->installEventFilter(&paints[i]);
        paints[0].n = paints[1].n = 0;
        what();
        QApplication::processEvents();
        QApplication::processEvents();
        for (int i = 0; i < 2; ++i)
            heads[i]->viewport()->removeEventFilter(&paints[i]);
        expected[0] = paints[0].n;
        expected[1] = paints[1].n;
        const QRect r(f->Grid->mapTo(w.get(), QPoint(0, 0)), f->Grid->size());
        const QImage shown = w->screen()->grabWindow(w->winId(), r.x(), r.y(), r.width(), r.height())
                                 .toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_TRUE(shown == f->Grid->grab().toImage().convertToFormat(QImage::Format_RGB32));
    };
    int n[2];
    step([&] { f->dataAtleta->MoveNext(); }, n);
    step([&] { f->dataAtleta->MoveNext(); }, n);
    EXPECT_EQ(n[0], 0);
    EXPECT_EQ(n[1], 0);
    step([&] { f->Grid->setCurrentIndex(f->Grid->model()->index(2, 3)); }, n);
    EXPECT_GT(n[0], 0);
    EXPECT_GT(n[1], 0);
    // The next athlete's rows start on the first row, in the same column.
    step([&] { f->dataAtleta->MoveNext(); }, n);
    EXPECT_EQ(n[0], 0);
    EXPECT_GT(n[1], 0);
}

#pragma once
// The performance-chart hand-over: the pop-up items of the two performance
// grids copy the rows the grid shows into GraphTitle, GraphKind, GraphCount and
// GraphData (bikeroutine_state.h) and show the chart window. The main window
// reaches them through the command keys "mnuVAM" and "mnuVelocita".
#include <QString>

class QWidget;
namespace dao { class Recordset; }

namespace GraphHandOver {

// "Grafico Salite" of the climb grid (frmAngolo): counted on CurrentSQL, rows
// from the grid's record source.
void mnuVAM_Click();
// "Grafico Allenamenti" of the training grid (frmPrestAll): a clone of the
// grid's recordset.
void mnuVelocita_Click();

// The same for a given grid window (anything with the controls "txtFields(1)",
// "txtFields(2)" and the data control "Data2"): the items look the window up
// by name and call these.
void ClimbChart(QWidget *grid);
void TrainingChart(QWidget *grid);

// Reads `count` points from the first row of `rows` on (fewer when the rows
// end first): climbs take Lunghezza, Velocità and VAM, trainings Distanza and
// Velocità media with Vam 0. GraphData is resized to `count` first.
void FillGraphData(dao::Recordset &rows, int count, bool climbs);

} // namespace GraphHandOver

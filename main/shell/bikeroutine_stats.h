#pragma once
// The status-bar statistics of the two performance analyses: one aggregate
// query over the rows the grid shows (StatSelect in front of the grid's query
// without its "SELECT * "), written into panels 1 to 4, and 5 for climbs.
#include <QString>

namespace bikeroutine {

// Trainings: count, total km, mean time, mean speed (panels 1-4).
void ShowTrainingStats(const QString &sql);
// Climbs: as trainings, and the mean VAM in panel 5.
void ShowClimbStats(const QString &sql);

} // namespace bikeroutine

#pragma once
// The main window's record tools on the analysis windows: sort by the focused
// grid column or text box, filter by the grid's current cell, the date filter
// and removing the filters. They act on the active child (the date filter on
// the window ActiveDataForm names) and raise on failure; their callers end
// silently.
#include <QString>

namespace recordtools {

// The grid's query CurrentSQL with " ORDER BY [field]  ASC" (or DESC).
QString SortSQL(const QString &base, const QString &field, bool IsAsc);
// The condition a selection filter appends: " AND ([field] =  "value") ".
QString FilterClause(const QString &field, const QString &value);

void Sort(bool IsAsc);
void Filter();
// Shows the date filter modally.
void ShowDataFilter();
// The toolbar's two-state button has already been toggled when this runs.
void RemoveFilter();

} // namespace recordtools

#pragma once
// The main window's record tools on the analysis windows: sort by the focused
// grid column or text box, filter by the grid's current cell, the date filter
// and removing the filters. They act on the active child (the date filter on
// the window ActiveDataForm names) and raise on failure; their callers end
// silently.
#include <QString>
#include <QVariant>

namespace recordtools {

// The grid's query CurrentSQL with " ORDER BY [field]  ASC" (or DESC).
QString SortSQL(const QString &base, const QString &field, bool IsAsc);
// The condition a selection filter appends: " AND ([field] =  "value") ".
QString FilterClause(const QString &field, const QString &value);
// The condition a selection filter appends for a cell of the grid: the rows
// whose cell in that column shows what this one shows. A text compares as
// FilterClause; a date or time by the parts the grid prints; a number by its
// value as the grid converts it (a single through csng, a real through the
// text it prints); an empty cell keeps the empty cells. Only numbers written
// here and text literals reach the SQL.
QString SelectionClause(const QString &field, const QVariant &value);

void Sort(bool IsAsc);
void Filter();
// Shows the date filter modally.
void ShowDataFilter();
// The toolbar's two-state button has already been toggled when this runs.
void RemoveFilter();

} // namespace recordtools

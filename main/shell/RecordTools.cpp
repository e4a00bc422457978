#include <cstdio>
#undef EOF   // the C library's macro would hide Recordset::EOF

#include "main/shell/RecordTools.h"

#include "main/shell/DataFilter.h"
#include "main/shell/MDIfrmBike.h"
#include "main/shell/bikeroutine.h"
#include "platform/forms/BoundGrid.h"
#include "platform/forms/DataControl.h"
#include "platform/forms/Forms.h"
#include "platform/vb/vb.h"

#include <QLineEdit>

using namespace bikeroutine;

namespace recordtools {

namespace {

const QString kRemoveFilter = QStringLiteral("RemoveFilter");

bool isAnalysis(const QWidget *form)
{
    return form
           && (form->objectName() == QLatin1String("frmAngolo") || form->objectName() == QLatin1String("frmPrestAll"));
}

// The grid that has the focus in the form (or holds the focused widget), or nullptr.
forms::BoundGrid *focusedGrid(QWidget *form)
{
    for (QWidget *w = form ? form->focusWidget() : nullptr; w && w != form; w = w->parentWidget())
        if (auto *g = qobject_cast<forms::BoundGrid *>(w))
            return g;
    return nullptr;
}

forms::DataControl *control(QWidget *form, const QString &name)
{
    auto *dc = form ? form->findChild<forms::DataControl *>(name) : nullptr;
    if (!dc)
        vb::Raise(vb::errObjectRequired);
    return dc;
}

void setRemoveFilter(int value)
{
    if (MDIfrmBike *mdi = MDIfrmBike::instance())
        mdi->setButtonValue(kRemoveFilter, value);
}

void showStats()
{
    if (ActiveDataForm == QLatin1String("frmAngolo"))
        ShowClimbStats(CurrentSQL);
    else
        ShowTrainingStats(CurrentSQL);
}

} // namespace

QString SortSQL(const QString &base, const QString &field, bool IsAsc)
{
    return base + QStringLiteral(" ORDER BY [") + field + QStringLiteral("] ")
           + (IsAsc ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
}

QString FilterClause(const QString &field, const QString &value)
{
    return QStringLiteral(" AND ([") + field + QStringLiteral("] =  ") + TextLiteral(value) + QStringLiteral(") ");
}

void Sort(bool IsAsc)
{
    QWidget *form = forms::Forms::activeMdiChild();
    if (!form)
        return;
    if (forms::BoundGrid *grid = focusedGrid(form)) {
        forms::GridColumn *col = grid->Columns(grid->Col());
        if (!col)
            return;
        forms::DataControl *data2 = control(form, QStringLiteral("data2"));
        data2->setRecordSource(SortSQL(CurrentSQL, col->DataField(), IsAsc));
        data2->Refresh();
        return;
    }
    auto *box = qobject_cast<QLineEdit *>(form->focusWidget());
    if (!box || !forms::DataControl::DataSource(box))
        return;
    const std::shared_ptr<dao::Recordset> &named =
        form->objectName() == QLatin1String("frmRiepilogo") ? rsRiepilogo : rsAtleti;
    if (!named)
        vb::Raise(vb::errObjectRequired);
    forms::DataControl *nav = control(form, QStringLiteral("dataAtleta"));
    nav->setRecordSource(SortSQL(QStringLiteral("SELECT * FROM [") + named->Name() + QStringLiteral("]"),
                                 forms::DataControl::DataField(box), IsAsc));
    nav->Refresh();
}

void Filter()
{
    QWidget *form = forms::Forms::activeMdiChild();
    forms::BoundGrid *grid = focusedGrid(form);
    if (!grid)
        return;
    forms::GridColumn *col = grid->Columns(grid->Col());
    if (!col)
        return;
    const QVariant v = col->Value();
    CurrentSQL += FilterClause(col->DataField(), vb::IsNull(v) ? QString() : vb::CStr(v));
    forms::DataControl *data2 = control(form, QStringLiteral("data2"));
    data2->setRecordSource(CurrentSQL);
    data2->Refresh();
    showStats();
    setRemoveFilter(1);
}

void ShowDataFilter()
{
    DataFilter *dlg = forms::Forms::get<DataFilter>();
    forms::Show(dlg, forms::vbModal);
}

void RemoveFilter()
{
    MDIfrmBike *mdi = MDIfrmBike::instance();
    if (!mdi)
        return;
    const int now = mdi->ButtonValue(kRemoveFilter);
    QWidget *form = forms::Forms::activeMdiChild();
    if (!isAnalysis(form)) {
        setRemoveFilter(now ? 0 : 1);   // as it was before the click
        return;
    }
    if (now) {
        setRemoveFilter(0);   // no filter was applied
        return;
    }
    // Setting the navigator's bookmark to itself runs the athlete move, which
    // rebuilds the unfiltered query, the grid and the statistics.
    std::shared_ptr<dao::Recordset> rs = control(form, QStringLiteral("dataAtleta"))->Recordset();
    if (!rs)
        vb::Raise(vb::errObjectRequired);
    rs->setBookmark(rs->Bookmark());
}

} // namespace recordtools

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
#include <charconv>
#include <cmath>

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

// The double a single stands for, as the database's csng gives it: the value
// of the float's shortest decimal text.
double singleAsDouble(float f)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, f);
    double d = 0;
    std::from_chars(buf, r.ptr, d);
    return d;
}

// A short decimal literal strictly between a and b (a < b), so that no value
// of either end can be read as the bound whatever the last bit of its parsing.
QString numberBetween(double a, double b)
{
    const double mid = a + (b - a) / 2;
    char buf[400];
    for (int decimals = 0; decimals < 340; ++decimals) {
        const auto r = std::to_chars(buf, buf + sizeof buf, mid, std::chars_format::fixed, decimals);
        if (r.ec != std::errc())
            break;
        double d = 0;
        std::from_chars(buf, r.ptr, d);
        if (d > a && d < b)
            return QString::fromLatin1(buf, int(r.ptr - buf));
    }
    const auto r = std::to_chars(buf, buf + sizeof buf, mid, std::chars_format::fixed);
    return QString::fromLatin1(buf, int(r.ptr - buf));
}

// The grid shows a single with seven digits, so several floats can show the
// same text: the condition keeps every float from the lowest to the highest
// that shows the text of this one.
QString singleCondition(const QString &field, float value)
{
    const QString shown = vb::CStr(value);
    float lo = value, hi = value;
    for (int i = 0; i < 1000; ++i) {
        const float next = std::nextafter(lo, -INFINITY);
        if (!std::isfinite(next) || vb::CStr(next) != shown)
            break;
        lo = next;
    }
    for (int i = 0; i < 1000; ++i) {
        const float next = std::nextafter(hi, INFINITY);
        if (!std::isfinite(next) || vb::CStr(next) != shown)
            break;
        hi = next;
    }
    const QString column = QStringLiteral("csng([") + field + QStringLiteral("])");
    QStringList bounds;
    const float below = std::nextafter(lo, -INFINITY);
    if (std::isfinite(below))
        bounds << column + QStringLiteral(" > ") + numberBetween(singleAsDouble(below), singleAsDouble(lo));
    const float above = std::nextafter(hi, INFINITY);
    if (std::isfinite(above))
        bounds << column + QStringLiteral(" < ") + numberBetween(singleAsDouble(hi), singleAsDouble(above));
    return bounds.join(QStringLiteral(" And "));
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

QString SelectionClause(const QString &field, const QVariant &value)
{
    const QString f = QStringLiteral("[") + field + QStringLiteral("]");
    auto clause = [](const QString &condition) { return QStringLiteral(" AND (") + condition + QStringLiteral(") "); };
    if (vb::IsNull(value))
        return clause(f + QStringLiteral(" Is Null Or ") + f + QStringLiteral(" =  \"\""));
    // A text, or what the database could hand over only as text, compares as text.
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray)
        return FilterClause(field, vb::CStr(value));
    if (value.userType() == qMetaTypeId<vb::Date>()) {
        // The parts the grid shows, to the second: a day, a time of day or both.
        const vb::Date d = value.value<vb::Date>();
        const std::pair<const char *, int> parts[] = {{"year", d.Year()},   {"month", d.Month()},
                                                      {"day", d.Day()},     {"hour", d.Hour()},
                                                      {"minute", d.Minute()}, {"second", d.Second()}};
        QStringList c;
        for (const auto &[name, n] : parts)
            c << QLatin1String(name) + QLatin1Char('(') + f + QStringLiteral(") = ") + QString::number(n);
        return clause(c.join(QStringLiteral(" And ")));
    }
    switch (value.typeId()) {
    case QMetaType::Float:
        return clause(singleCondition(field, value.toFloat()));
    case QMetaType::Bool:
        return clause(QStringLiteral("cbool(") + f + QStringLiteral(") = ") + (value.toBool() ? QStringLiteral("True")
                                                                                               : QStringLiteral("False")));
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return clause(f + QStringLiteral(" = ") + value.toString());
    default:
        // A real shows fifteen digits: the rows whose number prints the same text.
        return clause(QStringLiteral("cstr(") + f + QStringLiteral(") = ") + TextLiteral(vb::CStr(value)));
    }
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
    CurrentSQL += SelectionClause(col->DataField(), col->Value());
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

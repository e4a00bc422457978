/*
 * Turns the query behind an analysis grid into one aggregate query, opens it as a snapshot and
 * writes its single row of results into the status panels. Both public functions go through the
 * same routine, and a flag picks the field name and label of the count and adds the climbs' extra
 * panel. Each stage runs as its own step, so one missing field leaves the other panels correct.
 */
#include "main/shell/bikeroutine_stats.h"

#include "main/shell/MDIfrmBike.h"
#include "main/shell/bikeroutine_routines.h"
#include "main/shell/bikeroutine_state.h"
#include "platform/vb/vb.h"

#include <QLabel>
#include <cmath>
#include <functional>

namespace bikeroutine {

namespace {

void setPanel(int index, const QString &text)
{
    // Without a main window, or without a panel of that index, the text is dropped silently.
    if (MDIfrmBike *w = MDIfrmBike::instance())
        if (QLabel *p = w->Panel(index))
            p->setText(text);
}

// The label alone when the value is Null (no rows), else label and value.
QString withValue(const QString &label, const QVariant &v, const std::function<QString(const QVariant &)> &text)
{
    return vb::IsNull(v) ? label : label + text(v);
}

void showStats(const QString &sql, bool climbs)
{
    // The first 9 characters are "SELECT * ", so "SELECT * FROM T" leaves "FROM T". StatSelect
    // must already be set and must end in a blank.
    step([&] { StatSQL = StatSelect + sql.mid(9); });
    step([&] {
        // The old recordset goes first, so an open that then fails leaves rsStat empty for the
        // test below.
        CloseRecordset(rsStat);
        rsStat = DbBike->OpenRecordset(StatSQL, dao::dbOpenSnapshot);
    });
    if (!rsStat)
        return;   // the query did not open: the panels keep what they showed
    dao::Recordset &rs = *rsStat;
    const QString count = climbs ? QStringLiteral("NumeroSal") : QStringLiteral("NumeroAll");
    const QString countLabel = climbs ? QStringLiteral("Numero salite:  ") : QStringLiteral("Numero allenamenti:  ");
    step([&] { setPanel(1, countLabel + vb::CStr(rs.Fields(count).Value())); });
    step([&] {
        setPanel(2, withValue(QStringLiteral("km. totali:  "), rs.Fields(QStringLiteral("Kmtot")).Value(),
                              [](const QVariant &v) { return vb::Format(v, QStringLiteral("#.#0")); }));
    });
    step([&] {
        const QVariant secs = rs.Fields(QStringLiteral("Secondi")).Value();
        // An average over no rows is Null. It is taken as 0, for which SecToTime gives a blank, so
        // only the label shows.
        setPanel(3, QStringLiteral("Tempo medio:  ") + SecToTime(vb::IsNull(secs) ? 0.0 : vb::CDbl(secs)));
    });
    step([&] {
        setPanel(4, withValue(QString::fromUtf8("Velocità media:  "), rs.Fields(QStringLiteral("kmh")).Value(),
                              [](const QVariant &v) { return vb::Format(v, QStringLiteral("#.#0")); }));
    });
    if (climbs) {
        step([&] {
            // Rounded down, not to nearest: 1234.9 shows as 1234.
            setPanel(5, withValue(QStringLiteral("Vam media:  "), rs.Fields(QStringLiteral("MedVam")).Value(),
                                  [](const QVariant &v) { return QString::number(std::floor(vb::CDbl(v)), 'f', 0); }));
        });
    }
    step([] { CloseRecordset(rsStat); });
}

} // namespace

void ShowTrainingStats(const QString &sql)
{
    showStats(sql, false);
}

void ShowClimbStats(const QString &sql)
{
    showStats(sql, true);
}

} // namespace bikeroutine

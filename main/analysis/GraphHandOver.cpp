/*
 * Copies the rows behind a performance grid into the shared chart globals and opens the chart on
 * them. The menu handlers find the grid window and pass it to ClimbChart or TrainingChart, which
 * set title, kind and count, have FillGraphData copy the points, close their recordset and show
 * the chart. Climbs are read through fresh queries, trainings through a clone of the grid's
 * recordset. Errors end in ShowError inside these two functions. With fewer than two rows the
 * title, kind and count have already changed, while GraphData keeps its former points.
 */
#include "main/analysis/GraphHandOver.h"

#include "main/analysis/frmGrafico.h"
#include "main/shell/bikeroutine.h"
#include "platform/forms/DataControl.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Forms.h"
#include "platform/vb/vb.h"

#include <QWidget>

using namespace bikeroutine;

namespace GraphHandOver {

namespace {

// A control of a grid window by name; the windows spell "txtFields" in more
// than one way, as the language ignores the case of names.
QWidget *control(QWidget *form, const QString &name)
{
    // The search includes nested children, and the first match wins.
    for (QWidget *w : form->findChildren<QWidget *>())
        if (w->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return w;
    return nullptr;
}

QString boxText(QWidget *form, int index)
{
    // A missing box gives an empty string, so the title merely lacks that name and the chart still
    // opens.
    QWidget *w = control(form, QStringLiteral("txtFields(%1)").arg(index));
    return w ? w->property("text").toString() : QString();
}

forms::DataControl *data2(QWidget *form)
{
    // The cast yields null both for a missing control and for one of another type, so one test
    // covers both.
    auto *dc = qobject_cast<forms::DataControl *>(control(form, QStringLiteral("Data2")));
    if (!dc)
        vb::Raise(vb::errObjectRequired);
    return dc;
}


void tooFew()
{
    forms::MsgBox(QStringLiteral("Impossibile tracciare un grafico.") + QLatin1Char('\r')
                      + QStringLiteral("Numero di campioni insufficiente."),
                  forms::vbExclamation);
}

void showChart()
{
    // An open chart already holds these points (the grid cannot change its
    // rows without closing it): it only comes to the front.
    forms::Show(forms::Forms::get<frmGrafico>(), forms::vbModeless);
}

void closeQuietly(std::unique_ptr<dao::Recordset> &rs)
{
    // A failing Close is swallowed so that, when called from a catch block, the error being
    // handled there remains the one ShowError reports. The reset makes a second call do nothing.
    try {
        if (rs)
            rs->Close();
    } catch (...) {
    }
    rs.reset();
}

} // namespace

void FillGraphData(dao::Recordset &rows, int count, bool climbs)
{
    // Clears all points first, so those beyond the last row stay at their defaults and a negative
    // count leaves the list empty.
    GraphData.assign(size_t(std::max(count, 0)), GraphPoint{});
    // EOF and BOF together mean there are no rows, and MoveFirst needs at least one.
    if (rows.EOF() && rows.BOF())
        return;
    rows.MoveFirst();
    const QString length = climbs ? QStringLiteral("Lunghezza") : QStringLiteral("Distanza");
    const QString speed = climbs ? QStringLiteral("Velocità") : QStringLiteral("Velocità media");
    for (int i = 0; i < count && !rows.EOF(); ++i) {
        GraphPoint &p = GraphData[size_t(i)];
        p.ID = vb::CStr(rows.Fields(QStringLiteral("IDPercorso")).Value());
        p.Data = vb::CStr(rows.Fields(QStringLiteral("Data")).Value());
        p.Lunghezza = vb::CStr(rows.Fields(length).Value());
        p.Tempo = vb::CStr(rows.Fields(QStringLiteral("Tempo")).Value());
        // The speed may come as the text of a number: the runtime's conversion
        // to double takes either.
        p.Velocita = vb::CSng(vb::CDbl(rows.Fields(speed).Value()));
        // Only the climb rows are asked for this column; for trainings Vam keeps the 0 it was
        // given above.
        if (climbs)
            p.Vam = vb::CInt(rows.Fields(QStringLiteral("VAM")).Value());
        p.Potenza = vb::CSng(vb::CDbl(rows.Fields(QStringLiteral("Potenza")).Value()));
        rows.MoveNext();
    }
}

void mnuVAM_Click()
{
    // If the lookup yields no window, the null check in ClimbChart turns it into a shown error.
    ClimbChart(forms::Forms::byName(QStringLiteral("frmAngolo")));
}

void mnuVelocita_Click()
{
    TrainingChart(forms::Forms::byName(QStringLiteral("frmPrestAll")));
}

void ClimbChart(QWidget *f)
{
    // Declared outside the try so that the handler can still close it.
    std::unique_ptr<dao::Recordset> rows;
    try {
        if (!f)
            vb::Raise(vb::errObjectRequired);
        GraphTitle = QStringLiteral("Prestazioni in Salita di ") + boxText(f, 1) + QLatin1Char(' ') + boxText(f, 2);
        GraphKind = QStringLiteral("SALITE");
        if (!DbBike)
            vb::Raise(vb::errObjectRequired);
        {
            // Mid counts from 1, so this drops the first nine characters, which must be exactly
            // "SELECT * ". From "SELECT * FROM [q] WHERE ..." it keeps "FROM [q] WHERE ...", and
            // the count sees the same conditions as the grid.
            auto count = DbBike->OpenRecordset(QStringLiteral("SELECT Count(*) AS [Numcamp] ") + vb::Mid(CurrentSQL, 10),
                                               dao::dbOpenSnapshot);
            GraphCount = vb::CLng(count->Fields(QStringLiteral("Numcamp")).Value());
            count->Close();
        }
        // The rows in the grid's order: its record source carries the last sort.
        QString source = data2(f)->RecordSource();
        // Without a record source the plain statement serves, and the points then come without the
        // grid's sort.
        if (source.trimmed().isEmpty())
            source = CurrentSQL;
        rows = DbBike->OpenRecordset(source, dao::dbOpenSnapshot);
        // One ribbon segment needs two points. The rows are already open here, so this way out has
        // to close them too.
        if (GraphCount < 2) {
            closeQuietly(rows);
            tooFew();
            return;
        }
        FillGraphData(*rows, GraphCount, true);
        closeQuietly(rows);
        showChart();
    } catch (...) {
        closeQuietly(rows);
        ShowError();
    }
}

void TrainingChart(QWidget *f)
{
    std::unique_ptr<dao::Recordset> rows;
    try {
        if (!f)
            vb::Raise(vb::errObjectRequired);
        GraphTitle =
            QStringLiteral("Prestazioni in Allenamento di ") + boxText(f, 1) + QLatin1Char(' ') + boxText(f, 2);
        GraphKind = QStringLiteral("ALLENAMENTI");
        // Holding the shared pointer keeps the grid's recordset alive while it is cloned.
        std::shared_ptr<dao::Recordset> shown = data2(f)->Recordset();
        if (!shown)
            vb::Raise(vb::errObjectRequired);
        // A clone has its own current record, so reading it to the end leaves the grid's selected
        // row in place, and it follows the order the grid shows.
        rows = shown->Clone();
        GraphCount = GetRecordCount(*rows);
        if (GraphCount < 2) {
            closeQuietly(rows);
            tooFew();
            return;
        }
        FillGraphData(*rows, GraphCount, false);
        closeQuietly(rows);
        showChart();
    } catch (...) {
        // Does nothing if the rows were already closed, as when showing the chart fails.
        closeQuietly(rows);
        ShowError();
    }
}

} // namespace GraphHandOver

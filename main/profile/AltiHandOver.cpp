/*
 * Takes one climb or route from the database into the shared variables of the profile, then brings
 * the profile window up to date. An aggregate query sets the scale first, the rows of the caller's
 * recordset are copied next, and the climbing totals are summed from those copies. The window
 * comes last, because its drawing reads what the earlier steps stored.
 */
#include "main/profile/AltiHandOver.h"

#include "main/profile/frmAltimetria.h"
#include "main/shell/bikeroutine_state.h"
#include "platform/dao/dao.h"
#include "platform/forms/Forms.h"
#include "platform/vb/vb.h"

using namespace bikeroutine;

namespace {

// The hourglass for the time of the hand-over, whatever way it ends.
struct Hourglass
{
    Hourglass() { forms::Screen::setMousePointer(forms::vbHourglass); }
    ~Hourglass() { forms::Screen::setMousePointer(forms::vbDefault); }
};

} // namespace

void AltiHandOver(const QString &samplesTable, const QString &storedName, dao::Recordset &data2,
                  const AltiLegendTexts &texts)
{
    // The table name is spliced into the SQL text, as a table cannot be a bound parameter, so only
    // these two literals may pass.
    if (samplesTable != QLatin1String("CampioniSalite") && samplesTable != QLatin1String("CampioniPercorsi"))
        throw vb::Error(vb::errInvalidProcedureCall, QStringLiteral("Tabella dei campioni non valida: ") + samplesTable);
    if (!DbBike)
        throw vb::Error(91, QStringLiteral("Nessun database aperto."));
    Hourglass busy;

    auto stats = DbBike->OpenRecordset(
        QStringLiteral("SELECT Count(*) AS [NumeroCampioni], Max([DistParz]) AS [DArrivo], "
                       "Max([Altezza]) AS [HMax], Min([Altezza]) AS [HMin] FROM [") +
            samplesTable + QStringLiteral("] WHERE [IDPercorso] = ?"),
        dao::dbOpenSnapshot, {storedName});
    // Over no rows Max and Min give Null, so they are converted only when the count is above zero.
    GraphCount = vb::CLng(stats->Fields(QStringLiteral("NumeroCampioni")).Value());
    if (GraphCount > 0) {
        DistArrivo = vb::CSng(stats->Fields(QStringLiteral("DArrivo")).Value());
        // 95 % of the lowest height, a half to the even metre.
        HBase = vb::CInt(vb::CDbl(stats->Fields(QStringLiteral("HMin")).Value()) / 100 * 95);
        // With heights from 250 to 1000, HBase is 237.5 rounded to 238 and HRange is 762.
        HRange = vb::SubI(vb::CInt(stats->Fields(QStringLiteral("HMax")).Value()), HBase);
    }
    stats->Close();
    if (GraphCount <= 1)
        return;

    AltiTitle = vb::CStr(data2.Fields(QStringLiteral("IDPercorso")).Value());
    AltiTempo = texts.Tempo;
    AltiVelMedia = texts.VelMedia;
    AltiLunghezza = texts.Lunghezza;
    AltiVam = texts.Vam;
    AltiPendMedia = texts.PendMedia;

    // One entry more than the count, because samples are numbered from 1 and entry 0 stays blank.
    AltiSamples.assign(size_t(GraphCount) + 1, AltiSample{});
    auto clone = data2.Clone();
    clone->MoveFirst();
    int32_t i = 0;
    // The count comes from the query and the rows from the recordset; the second test keeps a
    // longer recordset inside the array.
    while (!clone->EOF() && i < GraphCount) {
        ++i;
        AltiSample &s = AltiSamples[size_t(i)];
        s.DistParz = vb::CSng(clone->Fields(QStringLiteral("DistParz")).Value());
        s.Altezza = vb::CInt(clone->Fields(QStringLiteral("Altezza")).Value());
        const QVariant note = clone->Fields(QStringLiteral("Note")).Value();
        if (!vb::IsNull(note))
            s.Note = vb::CStr(note);
        clone->MoveNext();
    }
    clone->Close();

    DislEffettivo = 0;
    KmSalita = 0;
    // Only rising segments count: heights 100, 150, 130, 180 give a DislEffettivo of 100, and
    // KmSalita gets the lengths of the first and third segments.
    for (int32_t k = 1; k <= GraphCount - 1; ++k) {
        const AltiSample &a = AltiSamples[size_t(k)];
        const AltiSample &b = AltiSamples[size_t(k) + 1];
        if (b.Altezza > a.Altezza) {
            DislEffettivo = vb::AddI(DislEffettivo, vb::SubI(b.Altezza, a.Altezza));
            KmSalita = KmSalita + (b.DistParz - a.DistParz);
        }
    }

    if (AltimetriaOpen) {
        if (auto *f = forms::Forms::find<frmAltimetria>()) {
            f->setCaption(AltiTitle);
            f->Picture1_Resize();
            return;
        }
    }
    forms::Show(forms::Forms::get<frmAltimetria>());
}

void UnloadAltimetria()
{
    forms::Forms::unload<frmAltimetria>();
}

#pragma once
// The hand-over of a climb or route to the altimetry profile window.
//
// The climb and route cards call it from cmdShowAlti_Click (after their own
// test SampleCount >= 2 and after refreshing their samples panel Data2), and
// again from the per-record refresh while the samples panel and the profile
// window are both open:
//
//   void frmDatiSal::cmdShowAlti_Click()
//   try {
//       if (SampleCount < 2)
//           return;
//       Data2->Refresh();
//       AltiHandOver(QStringLiteral("CampioniSalite"), storedName, *Data2->Recordset(),
//                    {Label5[1]->text(), Label5[3]->text(), txtFields[1]->text(),
//                     Label5[5]->text(), Label6->text()});
//   } catch (const std::exception &e) {
//       ShowError(e);
//   }
//
// samplesTable: "CampioniSalite" or "CampioniPercorsi" (anything else raises).
// storedName:   IDPercorso of the navigator's current record, as stored; it is
//               bound as a parameter of the statistics query.
// data2:        the samples panel's recordset: exactly the stored samples of
//               that name, ascending DistParz, its current record a sample of
//               the climb (AltiTitle is read from it). It is walked on a clone,
//               so its position does not move.
// texts:        the legend texts as the card shows them (the route card passes
//               its length already formatted "0.#0" and " --- " for VAM and slope).
//
// Effects: GraphCount, DistArrivo, HBase, HRange from one aggregate query;
// with two samples or more also the texts, AltiSamples (1..GraphCount),
// DislEffettivo and KmSalita; then the profile window is shown, or redrawn
// under its new caption when AltimetriaOpen. With fewer than two stored
// samples nothing is shown and an open profile stays as it was. The main
// window's pointer is the hourglass meanwhile. Failures raise (vb::Error,
// dao::Error); the caller decides what the user sees.
#include <QString>

namespace dao { class Recordset; }

struct AltiLegendTexts
{
    QString Tempo;       // AltiTempo
    QString VelMedia;    // AltiVelMedia
    QString Lunghezza;   // AltiLunghezza
    QString Vam;         // AltiVam
    QString PendMedia;   // AltiPendMedia
};

void AltiHandOver(const QString &samplesTable, const QString &storedName, dao::Recordset &data2,
                  const AltiLegendTexts &texts);

// Unloads the profile window when it is loaded (samples panel closed, card unloaded).
void UnloadAltimetria();

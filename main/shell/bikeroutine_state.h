#pragma once
// The shared state of the main program: the open database, the recordsets
// the main window opens for a data window (closed by that window), the
// settings file path, the texts of the active analysis, and the two
// hand-overs (performance chart and altimetry profile). Plain globals of the
// user-interface thread; they start empty.
#include "platform/dao/dao.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace bikeroutine {

// ---- Database and recordsets ----------------------------------------------------
extern std::shared_ptr<dao::Database> DbBike;       // set by OpenDbFile, closed by the main window
extern std::shared_ptr<dao::Recordset> rsAtleti;    // [Dati Personali]
extern std::shared_ptr<dao::Recordset> rsSalite;    // [Dati Salite] (or [Dati Percorsi] while the route card is open)
extern std::shared_ptr<dao::Recordset> rsPercorsi;  // [Dati Percorsi] for the training-time card
extern std::shared_ptr<dao::Recordset> rsTempiSalita;
extern std::shared_ptr<dao::Recordset> rsTempiAll;
extern std::shared_ptr<dao::Recordset> rsRiepilogo; // [Riepilogo per Atleta]
extern std::shared_ptr<dao::Recordset> rsStat;      // statistics of the active analysis

// Closes a shared recordset and empties the variable; nothing when already empty.
void CloseRecordset(std::shared_ptr<dao::Recordset> &rs);

// ---- Texts and numbers ------------------------------------------------------------
extern QString IniFile;          // full path of the settings file
extern QString UserPassword;     // typed in the password prompt; empty when cancelled
extern QString ActiveDataForm;   // Name of the data window opened last
extern QString CurrentSQL;       // record source of the active analysis grid ("SELECT * ..." for the performance grids)
extern QString StatSelect;       // select list of the statistics query
extern QString StatSQL;          // StatSelect & Mid(CurrentSQL, 10)
extern int16_t LastKeyCode;      // last key-down code of a numeric box (110: keypad decimal)
extern bool AltimetriaOpen;      // true while the profile window is loaded

// ---- Performance-chart hand-over ----------------------------------------------------
struct GraphPoint
{
    QString ID;           // IDPercorso
    QString Data;         // the day as text
    QString Lunghezza;    // km as text (Lunghezza for climbs, Distanza for trainings)
    QString Tempo;        // the time as text
    float Potenza = 0;    // W
    float Velocita = 0;   // km/h
    int16_t Vam = 0;      // m/h; 0 for trainings
};

extern QString GraphTitle;                 // the chart window's caption
extern QString GraphKind;                  // "SALITE" or "ALLENAMENTI"
// Points of the chart, or samples of the profile (shared by both hand-overs).
// A count, held in 32 bits so a long profile cannot wrap it.
extern int32_t GraphCount;
extern std::vector<GraphPoint> GraphData;  // indexes 0 .. GraphCount - 1

// ---- Altimetry-profile hand-over ----------------------------------------------------
struct AltiSample
{
    float DistParz = 0;   // km from the start
    int16_t Altezza = 0;  // m
    QString Note;         // empty when the database holds none
};

extern QString AltiTitle;
extern QString AltiTempo;
extern QString AltiVelMedia;
extern QString AltiLunghezza;
extern QString AltiVam;
extern QString AltiPendMedia;
extern int16_t DislEffettivo;              // sum of the rises, m
extern float KmSalita;                     // length of the rising steps, km
// Indexes 1 .. GraphCount (element 0 unused, so AltiSamples[i] reads as the
// profile routines count): size GraphCount + 1 once filled.
extern std::vector<AltiSample> AltiSamples;
extern float DistArrivo;                   // largest DistParz, km
extern int16_t HBase;                      // base height of the drawing, m
extern int16_t HRange;                     // highest height minus HBase, m

} // namespace bikeroutine

#pragma once
// Rows for the analyses, written with parameters into an empty database made
// from the template (testenv::SampleDb with Content Empty):
//   athletes  ANNA (Verdi Anna, 60 + 10 kg), BRUNO (Neri Bruno, 70 + 8 kg),
//             CARLO (Gialli Carlo, 65 + 9 kg), DINO (Rossi Dino, 75 + 10 kg)
//   climbs    "Colle" 10 km 200 -> 800 m, "Passo "Alto"" 5 km 1000 -> 1500 m,
//             "Passo Alto" 5 km 1000 -> 1400 m, "Vuota" 3 km 100 -> 300 m
//   route     "Lago" 30 km
//   climb times on "Colle": ANNA 01/07/2020 01:00:00, 02/07/2020 00:50:00,
//             05/07/2020 00:50:00; BRUNO 03/07/2020 00:50:00;
//             CARLO 04/07/2020 00:40:00, 06/07/2020 01:20:00
//   on "Passo "Alto"": ANNA 08/07/2020 00:25:00, DINO 09/07/2020 00:30:00
//   on "Passo Alto": BRUNO 10/07/2020 00:20:00
//   trainings on "Lago": ANNA 01/06/2020 01:30:00 and 02/06/2020 01:00:00,
//             BRUNO 03/06/2020 02:00:00
#include "platform/dao/dao.h"

#include <QString>

namespace chartsample {

void AddAthlete(dao::Database &db, const QString &code, const QString &cognome, const QString &nome, double peso,
                double pesobici);
void AddClimb(dao::Database &db, const QString &name, double km, int from, int to);
void AddRoute(dao::Database &db, const QString &name, double km);
// A time (h:m:s) on a climb on a day; gears 39 x 25 unless given.
void AddClimbTime(dao::Database &db, const QString &athlete, const QString &climb, int y, int m, int d, int h,
                  int n, int s, int front = 39, int rear = 25);
void AddTraining(dao::Database &db, const QString &athlete, const QString &route, int y, int m, int d, int h,
                 int n, int s);

// The rows listed above, in one transaction.
void Fill(dao::Database &db);

// One climb "Grande" (12 km, 300 -> 1500 m) with `times` times spread over
// `athletes` athletes ("A000", "A001", ...), for the benchmarks.
void FillMany(dao::Database &db, int times, int athletes);

// The chart's hand-over filled with two climb efforts ("Colle 1" and "Colle 2",
// 01/07 and 02/07/2020, 10,5 km in 00:50:00, 12 km/h, 200 W, VAM 600), for the
// windows that only need a chart to open.
void HandOverTwoClimbs();

} // namespace chartsample

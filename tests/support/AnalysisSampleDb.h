#pragma once
// A generated set of athletes, climbs, routes, climb times and trainings for
// the analysis windows, written into a database made from the template (see
// SampleDb). Every value follows from the row's number, so a test or a
// benchmark can tell which rows an athlete has:
//   athlete a   code "ATL0001".. (1-based), Cognome "Cognome<a>", Nome "Nome<a>"
//   climb c     "Salita 0001".., 3 + c % 20 km, from 200 + c % 500 m, 300 + c % 1200 m higher
//   route r     "Percorso 001".., 20 + r % 80 km
//   climb time t (0-based): athlete t % athletes, climb (7 t) % climbs, day 1/1/2020 + t % 1000,
//               time 1800 + (37 t) % 7200 s, 39 or 53 x 21..25
//   training t:  athlete t % athletes, route (3 t) % routes, day as above, time 2400 + (41 t) % 9000 s
//   climb sample k (0-based): climb k % climbs, at 0.1 km steps along it, 200 + (13 k) % 900 m
// Climbs carry a region, a place and a province only when `places` is set.
#include "platform/dao/dao.h"

#include <QString>

namespace testenv {

class AnalysisSampleDb
{
public:
    struct Size
    {
        int athletes = 4;
        int climbs = 3;
        int routes = 2;
        int climbTimes = 12;
        int trainings = 8;
        int climbSamples = 0;
        bool places = false;
    };
    static void fill(dao::Database &db, const Size &size);
    static QString athlete(int number);   // 1-based: "ATL0001"
};

} // namespace testenv

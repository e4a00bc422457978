#pragma once
// A database of the previous layout (version 1.0) in the program's file
// format and with the same password: "Dati Personali" with its ten fields,
// "Dati Salite" with four, "Tempi Salita" with six and "Tempi Allenamento"
// naming its route in [Percorso] with the distance ridden in [Distanza]; no
// routes table and no sample tables.
#include <QString>

namespace testenv {

// Makes the file at path (which must not exist) and runs `rowsSql`, plain
// SQLite statements, on it to fill it. Dates are serial day numbers.
void MakeV10Database(const QString &path, const QString &rowsSql = QString());

// A small filled one: two athletes, three climbs of which one twice
// ("Stelvio" and "STELVIO"), two climb times, and three training times on two
// routes ("Giro del lago" ridden 20 and 30 km, "Collina" 12 km).
QString V10Rows();

} // namespace testenv

/*
 * Describes the climb grid as one Setup value and hands it to GrigliaPrestazioni, which is built
 * from it. The class adds no behaviour of its own, just a second pointer to the base's grid.
 */
#include "main/analysis/frmAngolo.h"

namespace {

GrigliaPrestazioni::Setup setup()
{
    GrigliaPrestazioni::Setup s;
    s.name = QStringLiteral("frmAngolo");
    s.caption = QStringLiteral(" Prestazioni in Salita");
    s.query = QStringLiteral("Riepilogo Salite");
    s.grid = QStringLiteral("DBGridScalatore");
    // Splitting at the semicolons gives one "heading|field" entry per column, so neither part may
    // contain a semicolon. In "V.A.M.|VAM" the heading is V.A.M. and the field is VAM.
    s.columns = QString::fromUtf8("Percorso|IDPercorso;Data|Data;Lunghezza|Lunghezza;Quota Iniziale|Quotainiziale;"
                                  "Quota Finale|Quotafinale;Dislivello|Dislivello;Pendenza media|Pendenza media;"
                                  "Tempo|Tempo;V.A.M.|VAM;Velocità media|Velocità;Pedalate al minuto|Pedalate;"
                                  "Rapporto anteriore usato|Anteriore;Rapporto posteriore usato|Posteriore;"
                                  "Rapporto anteriore consigliato|Anteriore consigliato;"
                                  "Rapporto posteriore consigliato|Posteriore consigliato;"
                                  "Velocità media ideale|Velocità media ideale;Potenza|Potenza;"
                                  "Rapporto Potenza-Peso|PotenzaPeso")
                    .split(QLatin1Char(';'));
    // The average time is taken in seconds, since a clock time has to become a plain number first:
    // 0:12:30 counts as 3600*0 + 60*12 + 30 = 750. The closing space keeps the text apart from
    // whatever clause follows it.
    s.statSelect = QString::fromUtf8("SELECT count(*) AS [NumeroSal], sum([Lunghezzau]) AS [Kmtot], "
                                     "avg((3600*hour([Tempo]))+(60*minute([Tempo]))+second([Tempo])) AS [Secondi], "
                                     "avg([VAMA]) AS [MedVam], avg(cdbl([Velocità])) AS [kmh] ");
    s.climbs = true;
    // The printout has no "Dislivello": 17 columns for the grid's 18.
    s.printColumns = QString::fromUtf8(
        "SELECT [IDPercorso] AS [Nome Salita],[Data],[Lunghezza],[Quotainiziale] AS [Quota Iniziale],"
        "[Quotafinale] AS [Quota Finale],[Pendenza media],[Tempo],[VAM],[Velocità] AS [Velocità media],"
        "[Pedalate] AS [rpm],[Anteriore] AS [Anteriore usato],[Posteriore] AS [Posteriore usato],"
        "[Anteriore consigliato],[Posteriore consigliato],[Velocità media ideale],[Potenza],"
        "[PotenzaPeso] AS [Rapporto Potenza-Peso] ");
    s.printTitle = QStringLiteral("| Prestazioni in Salita");
    s.navigatorLabel = QStringLiteral("Scheda Atleta Numero:");
    s.textBoxes = QStringLiteral("txtFields");
    s.width = 12000;
    s.height = 6600;
    return s;
}

} // namespace

frmAngolo::frmAngolo(QWidget *parent) : GrigliaPrestazioni(setup(), parent)
{
    // The base constructor has already run here. Both pointers name the same grid, and a later
    // change to Grid would not reach this copy.
    DBGridScalatore = Grid;
}

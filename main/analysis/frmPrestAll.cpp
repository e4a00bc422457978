/*
 * Supplies the training variant of the performance grid: a settings record with query, columns,
 * averages and print texts goes to the base class, which is given everything specific to this
 * window through it.
 */
#include "main/analysis/frmPrestAll.h"

namespace {

GrigliaPrestazioni::Setup setup()
{
    GrigliaPrestazioni::Setup s;
    s.name = QStringLiteral("frmPrestAll");
    s.caption = QStringLiteral(" Prestazioni in Allenamento");
    s.query = QStringLiteral("Riepilogo Tempi Allenamento");
    s.grid = QStringLiteral("DBGridPrestAll");
    // Each entry is heading, bar, field name; the two differ for PotenzaPeso.
    s.columns = QString::fromUtf8("Percorso|IDPercorso;Data|Data;Distanza|Distanza;Tempo|Tempo;"
                                  "Velocità media|Velocità media;Potenza|Potenza;"
                                  "Rapporto Potenza-Peso|PotenzaPeso")
                    .split(QLatin1Char(';'));
    // Averages times as seconds, so 1:02:03 counts as 3600 + 120 + 3 = 3723. Speed is a plain mean
    // per row, not weighted by distance.
    s.statSelect = QString::fromUtf8("SELECT count(*) AS [NumeroAll], sum([Dist2]) AS [Kmtot], "
                                     "avg((3600*hour([Tempo]))+(60*minute([Tempo]))+second([Tempo])) AS [Secondi], "
                                     "avg(cdbl([Velocità media])) AS [kmh] ");
    s.climbs = false;
    s.printColumns = QString::fromUtf8("SELECT [IDPercorso] AS [Nome Percorso],[Data],[Distanza],[Tempo],"
                                       "[Velocità media],[Potenza],[PotenzaPeso] AS [Rapporto Potenza-Peso] ");
    s.printTitle = QStringLiteral("| Prestazioni in Allenamento");
    s.navigatorLabel = QStringLiteral("Scheda  Atleta Numero:");
    s.textBoxes = QStringLiteral("txtfields");
    s.width = 10500;
    s.height = 6000;
    return s;
}

} // namespace

frmPrestAll::frmPrestAll(QWidget *parent) : GrigliaPrestazioni(setup(), parent)
{
    // A second name for the base's grid, not another grid.
    DBGridPrestAll = Grid;
}

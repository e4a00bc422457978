#include "main/cards/frmTempiSal.h"

#include "main/shell/bikeroutine.h"

using namespace bikeroutine;

frmTempiSal::frmTempiSal(QWidget *parent)
    : SchedaTempi(TimeSetup(QStringLiteral("frmTempiSal"), QStringLiteral(" Tempi di Salita"),
                            QStringLiteral("DataTSal"), QStringLiteral("Tempo di Salita numero:"), &rsTempiSalita),
                  // Climbs sorted and listed first; the gears of the climb.
                  Extra{&rsSalite, true, true, true}, parent)
{
}

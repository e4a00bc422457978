#include "main/cards/frmTempiAll.h"

#include "main/shell/bikeroutine.h"

using namespace bikeroutine;

frmTempiAll::frmTempiAll(QWidget *parent)
    : SchedaTempi(TimeSetup(QStringLiteral("frmTempiAll"), QStringLiteral(" Tempi di Allenamento"),
                            QStringLiteral("DataTAll"), QStringLiteral(" Allenamento numero:"), &rsTempiAll),
                  // Routes in the order of their query; athletes listed first.
                  Extra{&rsPercorsi, false, false, false}, parent)
{
}

#pragma once
// The climb-time card: athlete, climb, date, time, the gears used and notes.
#include "main/cards/SchedaTempi.h"

class frmTempiSal : public SchedaTempi
{
    Q_OBJECT
public:
    explicit frmTempiSal(QWidget *parent = nullptr);

    void DataTSal_Reposition() { Navigator_Reposition(); }
};

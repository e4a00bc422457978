#pragma once
// The training-time card: athlete, route, date, time and notes of a training.
#include "main/cards/SchedaTempi.h"

class frmTempiAll : public SchedaTempi
{
    Q_OBJECT
public:
    explicit frmTempiAll(QWidget *parent = nullptr);

    void DataTAll_Reposition() { Navigator_Reposition(); }
};

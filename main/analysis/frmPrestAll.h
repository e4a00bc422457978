#pragma once
// The training performances of one athlete at a time ("Riepilogo Tempi Allenamento").
#include "main/analysis/GrigliaPrestazioni.h"

class frmPrestAll : public GrigliaPrestazioni
{
    Q_OBJECT
public:
    explicit frmPrestAll(QWidget *parent = nullptr);
    forms::BoundGrid *DBGridPrestAll = nullptr;
};

#pragma once
// The climb performances of one athlete at a time ("Riepilogo Salite").
#include "main/analysis/GrigliaPrestazioni.h"

class frmAngolo : public GrigliaPrestazioni
{
    Q_OBJECT
public:
    explicit frmAngolo(QWidget *parent = nullptr);
    forms::BoundGrid *DBGridScalatore = nullptr;
};

#pragma once
// The best-climber ranking: steps through the climbs and lists, for the climb
// shown, every athlete's best time on it, fastest first. Ties are all listed.
#include "platform/forms/Forms.h"

#include <QString>

class QLabel;
class QLineEdit;
namespace forms {
class BoundGrid;
class DataControl;
}

class frmHitGrimpeur : public forms::Form
{
    Q_OBJECT
public:
    explicit frmHitGrimpeur(QWidget *parent = nullptr);
    ~frmHitGrimpeur() override;

    void Form_Load();
    void Form_Unload(bool &cancel);
    void Form_Resize();

    // Prints the ranking of the climb shown through the print dialog.
    Q_INVOKABLE void MyPrint();

    // The ranking query of a climb: the grid's form returns every column of the
    // climbs' summary, the printed form the seven printed columns under their
    // headings. The name enters as a text literal (inner quotes doubled).
    static QString RankingSQL(const QString &climb, bool printed = false);

    forms::DataControl *Data1 = nullptr;   // climb navigator over rsSalite
    QLineEdit *txtFields = nullptr;        // hidden: IDPercorso of the climb shown
    forms::DataControl *Data2 = nullptr;   // the ranking
    forms::BoundGrid *DBGrid1 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *lblNumero = nullptr;

    void Data1_Reposition();

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    bool loaded_ = false;
};

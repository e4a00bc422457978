#pragma once
// The two performance grids of one athlete at a time: an athlete navigator
// over [Dati Personali], a read-only grid over the athlete's rows of a saved
// query, live statistics in the main window's status bar, header sort, the
// chart pop-up and the table printout. frmPrestAll (trainings) and frmAngolo
// (climbs) differ only in what their Setup names.
#include "platform/forms/Forms.h"
#include "platform/forms/Keys.h"

#include <QString>
#include <QStringList>
#include <cstdint>

class QLabel;
class QLineEdit;
class QMenu;

namespace forms {
class BoundGrid;
class DataControl;
} // namespace forms

class GrigliaPrestazioni : public forms::Form
{
    Q_OBJECT
public:
    struct Setup
    {
        QString name;            // the form's Name
        QString caption;
        QString query;           // the saved query of the rows
        QString grid;            // the grid's name
        QStringList columns;     // "heading|field" in grid order
        QString statSelect;      // select list of the statistics
        bool climbs;             // climb statistics (panel 5) and the climb pop-up
        QString printColumns;    // select list of the printout
        QString printTitle;      // "| Prestazioni in ..."
        QString navigatorLabel;  // Label1
        QString textBoxes;       // name of the text box array
        double width, height;    // twips
    };

    GrigliaPrestazioni(const Setup &setup, QWidget *parent = nullptr);
    ~GrigliaPrestazioni() override;

    void Form_Load();
    void Form_Unload(bool &cancel);

    // Prints the rows the grid shows through the print dialog.
    Q_INVOKABLE void MyPrint();

    forms::DataControl *dataAtleta = nullptr;
    forms::ControlArray<QLineEdit> txtfields;
    forms::DataControl *data2 = nullptr;
    forms::BoundGrid *Grid = nullptr;   // DBGridPrestAll or DBGridScalatore
    QLabel *Label1 = nullptr;
    QLabel *lblNumero = nullptr;

    // The unfiltered query of an athlete's rows: every column of the saved
    // query, the code as a text literal.
    QString AthleteSQL(const QString &code) const;

    // Modifier keys (Shift 1, Ctrl 2, Alt 4) at the last mouse release on the grid.
    int16_t ShiftMask = 0;

    void dataAtleta_Reposition();
    void dataAtleta_Error(int DataErr, int *Response);
    void data2_Reposition();
    void Grid_HeadClick(int ColIndex);
    void Grid_MouseDown(int Button, int Shift, float X, float Y);
    void Grid_MouseUp(int Button, int Shift, float X, float Y);
    void Form_Resize();

protected:
    void resizeEvent(QResizeEvent *e) override;
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void showStats(const QString &sql);
    void restoreMainWindow();
    QMenu *popupMenu() const;

    Setup setup_;
    QList<QLabel *> fieldLabels_;
};

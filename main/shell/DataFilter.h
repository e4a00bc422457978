#pragma once
// The date filter of the analysis grids: a comparison and a date appended
// to the grid's query as a condition on [Data].
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class DataFilter : public QDialog
{
    Q_OBJECT
public:
    explicit DataFilter(QWidget *parent = nullptr);

    void Form_Load();

    QLabel *lblCriterio = nullptr;
    QComboBox *Combo1 = nullptr;
    QLabel *lblData = nullptr;
    QLineEdit *Text1 = nullptr;
    QPushButton *cmdOk = nullptr;
    QPushButton *cmdAnn = nullptr;

    // Esc and the close box: as "Annulla".
    void reject() override;

    void cmdOk_Click();
    void cmdAnn_Click();
    void text1_KeyPress(int16_t &KeyAscii);
    void Text1_LostFocus();

    // The condition for a comparison and a date: " AND ([Data] >=#12/05/2001# ) ".
    static QString Clause(const QString &op, int year, int month, int day);
};

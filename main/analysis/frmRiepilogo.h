#pragma once
// The athlete summary: one athlete at a time, the totals, extremes and means
// of his climbs and trainings as the summary query computes them, and a
// one-page printout of them drawn straight on the printer.
#include "platform/forms/Forms.h"

#include <QString>
#include <QStringList>
#include <array>

class QLabel;
class QLineEdit;
namespace forms { class DataControl; }
namespace gdi { class Surface; }

class frmRiepilogo : public forms::Form
{
    Q_OBJECT
public:
    explicit frmRiepilogo(QWidget *parent = nullptr);
    ~frmRiepilogo() override;

    void Form_Load();
    void Form_Unload(bool &cancel);

    // Prints the summary page of the athlete shown on the current printer.
    Q_INVOKABLE void MyPrint();

    // What the page shows besides the twenty boxes.
    struct PageTexts
    {
        QString date;      // today, short date
        QString time;      // now, long time
        QString program;   // "<exe> <major>.<minor>"
        QString company;
    };
    // Draws the page on a surface whose scale runs from (0, 0) to (pageWidth,
    // pageHeight); `boxes` are the texts of the twenty boxes, in index order.
    static void DrawPage(gdi::Surface &p, double pageWidth, double pageHeight, const QStringList &boxes,
                         const PageTexts &texts);

    std::array<QLabel *, 3> Label1{};
    QLabel *Label2 = nullptr;
    forms::DataControl *dataAtleta = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *lblNumero = nullptr;
    std::array<QLineEdit *, 20> txtfields{};
    std::array<QLabel *, 20> lblLabels{};

    void dataAtleta_Reposition();
    void dataAtleta_Error(int DataErr, int *Response);

protected:
    void showEvent(QShowEvent *e) override;

private:
    bool fixedFrame_ = false;
};

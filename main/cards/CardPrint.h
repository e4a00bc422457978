#pragma once
// The record shown on the athlete, climb and route cards, printed as one
// framed page: header with date and time, footer with program and company, a
// framed title over bold labels and their values, and on climbs and routes a
// second section with the contacts and the word-wrapped description. The
// values are the texts the card's controls show, found by their names.
#include "platform/gdi/PdfPrint.h"

#include <QString>

class QWidget;

namespace cards {

// Where a card is printed: a surface and the document around it.
class PrintTarget
{
public:
    virtual ~PrintTarget();
    virtual gdi::Surface &Surface() = 0;
    // Paper size in twips.
    virtual double Width() const = 0;
    virtual double Height() const = 0;
    // Text at the surface's position, which moves to its end; a line from
    // one point to another. Both drawn on the surface unless the target
    // writes its document another way.
    virtual void Print(const QString &text);
    virtual void Line(double x1, double y1, double x2, double y2);
    virtual void NewPage() = 0;
    virtual void EndDoc() = 0;
    virtual void KillDoc() = 0;
};

// The current printer; with no printer installed, a PDF file written by the
// program's own PDF writer, as tables are.
class PrinterTarget : public PrintTarget
{
public:
    PrinterTarget();
    gdi::Surface &Surface() override;
    double Width() const override;
    double Height() const override;
    void Print(const QString &text) override;
    void Line(double x1, double y1, double x2, double y2) override;
    void NewPage() override;
    void EndDoc() override;
    void KillDoc() override;

private:
    gdi::PdfPrint print_;
};

// A card (frmDatiPers, frmDatiSal or frmDatiPerc: the kind comes from its
// name) on the current printer. Nothing happens on an empty table or while a
// record is being added; a failure drops the document and ends in the error box.
void PrintCard(QWidget *card);
// The same on any target.
void PrintCard(QWidget *card, PrintTarget &target);
// The athlete card's MyPrint1.
void PrintAthleteCard(QWidget *card);

// The text a box, label, text area or combo shows; a null text for any other
// widget or none.
QString ControlText(const QWidget *control);

} // namespace cards

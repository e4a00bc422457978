#pragma once
// The record shown on the athlete, climb and route cards, printed as one
// framed page: header with date and time, footer with program and company, a
// framed title over bold labels and their values, and on climbs and routes a
// second section with the contacts and the word-wrapped description. The
// values are the texts the card's controls show, found by their names.
#include <QString>

class QWidget;

namespace gdi { class Surface; }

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
    virtual void NewPage() = 0;
    virtual void EndDoc() = 0;
    virtual void KillDoc() = 0;
};

// The current printer (a PDF file when no printer is installed).
class PrinterTarget : public PrintTarget
{
public:
    gdi::Surface &Surface() override;
    double Width() const override;
    double Height() const override;
    void NewPage() override;
    void EndDoc() override;
    void KillDoc() override;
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

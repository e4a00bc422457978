#pragma once
// Drawing a printed document. On a PDF printer the document is written by the
// program's own PDF writer (its text reads back as printed, its fonts are
// embedded subsets), every mark on the device pixels where the printer's
// painter would put it; on a real printer, or on any other surface, the
// drawing goes to the surface itself. Positions are in the surface's current
// scale, and the surface's position moves as its own drawing would move it.
#include "platform/gdi/Surface.h"

#include <QString>
#include <memory>

namespace gdi {

class PdfWriter;
class Printer;

class PdfPrint
{
public:
    explicit PdfPrint(Surface &s);
    ~PdfPrint();
    PdfPrint(const PdfPrint &) = delete;
    PdfPrint &operator=(const PdfPrint &) = delete;

    Surface &surface() { return s_; }

    // A line in ForeColor; the position moves to its end.
    void Line(double x1, double y1, double x2, double y2);
    // The four sides of a box as separate lines in ForeColor: left, top,
    // right, bottom.
    void Sides(double x1, double y1, double x2, double y2);
    // A box outlined in `color`, its inside painted by FillStyle/FillColor.
    void Box(double x1, double y1, double x2, double y2, Color color);
    // A solid box in `color`.
    void BoxFilled(double x1, double y1, double x2, double y2, Color color);
    void Circle(double x, double y, double radius);
    // Text at the position, which moves to its end on the same line.
    void Print(const QString &text);

    // The document on the printer: the next page, its end (a vb::Error with
    // the reason when it could not be written; the file it was to replace
    // is then as it was) and its dropping.
    void NewPage();
    void EndDoc();
    void KillDoc();

    // Whether a PDF printer's documents go through the own writer (the
    // default) or the printer's painter.
    static void OwnWriter(bool on);

private:
    // The own writer's open document, opened by the first drawing on a PDF
    // printer; nullptr when drawing goes to the surface.
    PdfWriter *pdf();
    void pen();

    Surface &s_;
    Printer *printer_;
    std::unique_ptr<PdfWriter> pdf_;
    QString file_;   // the file pdf_ writes, while its document is the printer's
};

} // namespace gdi

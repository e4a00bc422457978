/*
 * Adapts a platform drawing surface to the interface that recording and replay draw on. Cursor,
 * pen and font are read and set straight on the surface, while shapes, text and document calls go
 * through a PdfPrint built over the same surface. Whether the surface is a printer is settled
 * once, on construction, and decides where paper and printable sizes come from. One shared adapter
 * stands for the current printer.
 */
#include "gridpress/Superficie.h"

#include "platform/gdi/PictureBox.h"
#include "platform/gdi/Printer.h"
#include "platform/gdi/Surface.h"

namespace gridpress {

namespace {
// An inch is 1440 twips or 25.4 mm, so a millimetre is about 56.7 twips.
constexpr double TwipsPerMm = 1440.0 / 25.4;
} // namespace

// The cast gives null for a surface that is not a printer, and the size methods branch on that.
// The surface is held by reference and must outlive this object.
SuperficieGdi::SuperficieGdi(gdi::Surface &s) : s_(s), printer_(dynamic_cast<gdi::Printer *>(&s)), disegno_(s) {}

SuperficieGdi::~SuperficieGdi() = default;

double SuperficieGdi::Width()
{
    if (printer_)
        return printer_->Width();
    // Widget sizes are in screen pixels: at 15 twips per pixel, 800 pixels give 12000 twips.
    if (auto *w = dynamic_cast<QWidget *>(&s_))
        return w->width() * gdi::ScreenTwipsPerPixelX();
    return s_.PixelWidth() * s_.TwipsPerPixelX();
}

double SuperficieGdi::Height()
{
    if (printer_)
        return printer_->Height();
    if (auto *w = dynamic_cast<QWidget *>(&s_))
        return w->height() * gdi::ScreenTwipsPerPixelY();
    return s_.PixelHeight() * s_.TwipsPerPixelY();
}

double SuperficieGdi::ScaleWidthTwips() { return s_.PixelWidth() * s_.TwipsPerPixelX(); }
double SuperficieGdi::ScaleHeightTwips() { return s_.PixelHeight() * s_.TwipsPerPixelY(); }

double SuperficieGdi::ScaleWidthMm()
{
    if (printer_)
        return printer_->PrintableWidthMm();
    // Without a printer to ask, millimetres are worked out from the twips: 11906 twips give about
    // 210 mm.
    return ScaleWidthTwips() / TwipsPerMm;
}

double SuperficieGdi::ScaleHeightMm()
{
    if (printer_)
        return printer_->PrintableHeightMm();
    return ScaleHeightTwips() / TwipsPerMm;
}

double SuperficieGdi::TwipsPerPixelX() { return s_.TwipsPerPixelX(); }
double SuperficieGdi::TwipsPerPixelY() { return s_.TwipsPerPixelY(); }
double SuperficieGdi::CurrentX() { return s_.CurrentX(); }
double SuperficieGdi::CurrentY() { return s_.CurrentY(); }
void SuperficieGdi::SetCurrentX(double x) { s_.CurrentX(x); }
void SuperficieGdi::SetCurrentY(double y) { s_.CurrentY(y); }
int SuperficieGdi::DrawStyle() { return s_.DrawStyle(); }
void SuperficieGdi::SetDrawStyle(int style) { s_.DrawStyle(style); }
int SuperficieGdi::DrawWidth() { return s_.DrawWidth(); }
void SuperficieGdi::SetDrawWidth(int pixels) { s_.DrawWidth(pixels); }
QString SuperficieGdi::FontName() { return s_.FontName(); }
bool SuperficieGdi::SetFontName(const QString &name) { return s_.TrySetFontName(name); }
double SuperficieGdi::FontSize() { return s_.FontSize(); }
void SuperficieGdi::SetFontSize(double points) { s_.FontSize(points); }
bool SuperficieGdi::FontBold() { return s_.FontBold(); }
void SuperficieGdi::SetFontBold(bool on) { s_.FontBold(on); }
bool SuperficieGdi::FontItalic() { return s_.FontItalic(); }
void SuperficieGdi::SetFontItalic(bool on) { s_.FontItalic(on); }
// The platform surface remembers what it measured for each font; a job
// starts with none of it (the printer may have changed in between).
void SuperficieGdi::AzzeraMisure()
{
    s_.ClearMeasurements();
}

double SuperficieGdi::TextWidth(const QString &text) { return s_.TextWidth(text); }
double SuperficieGdi::TextHeight(const QString &text) { return s_.TextHeight(text); }
void SuperficieGdi::Line(double x1, double y1, double x2, double y2) { disegno_.Line(x1, y1, x2, y2); }
// Replaces the base class's four Line calls with a single call to the drawing object.
void SuperficieGdi::Riquadro(double x1, double y1, double x2, double y2) { disegno_.Sides(x1, y1, x2, y2); }
void SuperficieGdi::Box(double x1, double y1, double x2, double y2, std::int32_t colore)
{
    disegno_.Box(x1, y1, x2, y2, colore);
}
void SuperficieGdi::BoxFilled(double x1, double y1, double x2, double y2, std::int32_t colore)
{
    disegno_.BoxFilled(x1, y1, x2, y2, colore);
}
void SuperficieGdi::Circle(double x, double y, double raggio) { disegno_.Circle(x, y, raggio); }
void SuperficieGdi::Print(const QString &text) { disegno_.Print(text); }

void SuperficieGdi::PreparaStampa()
{
    // All four states are set outright, so printing does not depend on what earlier drawing left
    // on the surface. Pen width and font are not touched.
    s_.DrawMode(gdi::vbCopyPen);
    s_.DrawStyle(gdi::vbSolid);
    s_.FillStyle(gdi::vbFSTransparent);
    s_.FontTransparent(true);
}

void SuperficieGdi::NewPage()
{
    disegno_.NewPage();
}

bool SuperficieGdi::EndDoc()
{
    disegno_.EndDoc();
    // This class does not return false: an error can reach the caller only as an exception from
    // the call above.
    return true;
}

void SuperficieGdi::KillDoc()
{
    disegno_.KillDoc();
}

Superficie &StampanteCorrente()
{
    // Built on the first call, around the surface CurrentPrinter gives at that moment; later calls
    // return the same adapter.
    static SuperficieGdi corrente(gdi::CurrentPrinter());
    return corrente;
}

} // namespace gridpress

#include "gridpress/Superficie.h"

#include "platform/gdi/PictureBox.h"
#include "platform/gdi/Printer.h"
#include "platform/gdi/Surface.h"
#include "platform/vb/vb.h"

namespace gridpress {

namespace {
constexpr double TwipsPerMm = 1440.0 / 25.4;
}

SuperficieGdi::SuperficieGdi(gdi::Surface &s) : s_(s), printer_(dynamic_cast<gdi::Printer *>(&s)) {}

double SuperficieGdi::Width()
{
    if (printer_)
        return printer_->Width();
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
void SuperficieGdi::VerificaMisure()
{
    Stato ora;
    ora.font = s_.FontName();
    ora.size = s_.FontSize();
    ora.flags = int(s_.FontBold()) | int(s_.FontItalic()) << 1 | int(s_.FontUnderline()) << 2
                | int(s_.FontStrikethru()) << 3;
    ora.modo = s_.ScaleMode();
    if (!(ora == stato_)) {
        stato_ = ora;
        larghezze_.clear();
        altezze_.clear();
    }
}

void SuperficieGdi::AzzeraMisure()
{
    stato_ = Stato();
    larghezze_.clear();
    altezze_.clear();
}

double SuperficieGdi::TextWidth(const QString &text)
{
    VerificaMisure();
    if (auto it = larghezze_.constFind(text); it != larghezze_.constEnd())
        return it.value();
    if (larghezze_.size() > 100000)
        larghezze_.clear();
    const double w = s_.TextWidth(text);
    larghezze_.insert(text, w);
    return w;
}

double SuperficieGdi::TextHeight(const QString &text)
{
    VerificaMisure();
    if (auto it = altezze_.constFind(text); it != altezze_.constEnd())
        return it.value();
    if (altezze_.size() > 1000)
        altezze_.clear();
    const double h = s_.TextHeight(text);
    altezze_.insert(text, h);
    return h;
}
void SuperficieGdi::Line(double x1, double y1, double x2, double y2) { s_.Line(x1, y1, x2, y2); }

void SuperficieGdi::Box(double x1, double y1, double x2, double y2, std::int32_t colore)
{
    s_.Line(x1, y1, x2, y2, colore, gdi::LineKind::Box);
}

void SuperficieGdi::BoxFilled(double x1, double y1, double x2, double y2, std::int32_t colore)
{
    s_.Line(x1, y1, x2, y2, colore, gdi::LineKind::BoxFilled);
}

void SuperficieGdi::Circle(double x, double y, double raggio) { s_.Circle(x, y, raggio); }
void SuperficieGdi::Print(const QString &text) { s_.Print(text, gdi::PrintEnd::SameLine); }

void SuperficieGdi::PreparaStampa()
{
    s_.DrawMode(gdi::vbCopyPen);
    s_.DrawStyle(gdi::vbSolid);
    s_.FillStyle(gdi::vbFSTransparent);
    s_.FontTransparent(true);
}

void SuperficieGdi::NewPage()
{
    if (printer_)
        printer_->NewPage();
}

bool SuperficieGdi::EndDoc()
{
    if (!printer_)
        return true;
    try {
        printer_->EndDoc();
    } catch (const vb::Error &) {
        return false;
    }
    return true;
}

void SuperficieGdi::KillDoc()
{
    if (printer_)
        printer_->KillDoc();
}

Superficie &StampanteCorrente()
{
    static SuperficieGdi corrente(gdi::CurrentPrinter());
    return corrente;
}

} // namespace gridpress

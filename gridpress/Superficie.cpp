#include "gridpress/Superficie.h"

#include "platform/gdi/FastText.h"
#include "platform/gdi/PdfWriter.h"
#include "platform/gdi/PictureBox.h"
#include "platform/gdi/Printer.h"
#include "platform/gdi/Surface.h"
#include "platform/vb/vb.h"

#include <QPageLayout>
#include <QPrinter>
#include <cmath>

namespace gridpress {

namespace {
constexpr double TwipsPerMm = 1440.0 / 25.4;
bool pdfDiretto = true;

// The pixels from corner to corner of a box, both included.
QRect Pixel(gdi::Surface &s, double x1, double y1, double x2, double y2)
{
    const QPoint a = s.toPixel(x1, y1), b = s.toPixel(x2, y2);
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}
} // namespace

SuperficieGdi::SuperficieGdi(gdi::Surface &s) : s_(s), printer_(dynamic_cast<gdi::Printer *>(&s)) {}

SuperficieGdi::~SuperficieGdi() = default;

void SuperficieGdi::ScritturaPdfDiretta(bool on)
{
    pdfDiretto = on;
}

gdi::PdfWriter *SuperficieGdi::pdf()
{
    if (pdf_ && printer_ && printer_->IsFileDocument())
        return pdf_.get();
    pdf_.reset();
    if (!pdfDiretto || !printer_ || !printer_->IsPdf() || printer_->HasDocument())
        return nullptr;
    const QString file = printer_->BeginFileDocument();
    if (file.isEmpty())
        return nullptr;
    QPrinter &qp = printer_->qprinter();
    const int dpi = qp.resolution();
    const QPageLayout layout = qp.pageLayout();
    const QRect area = layout.paintRectPixels(dpi);
    auto w = std::make_unique<gdi::PdfWriter>();
    if (!w->open(file, layout.fullRectPoints().size(), QPointF(area.left() * (72.0 / dpi), area.top() * (72.0 / dpi)), dpi,
                 qp.docName())) {
        const QString why = w->error();
        printer_->KillDoc();
        throw vb::Error(gdi::errPrinterError, QStringLiteral("Errore della stampante: ") + (why.isEmpty() ? file : why));
    }
    pdf_ = std::move(w);
    return pdf_.get();
}

// The pen of the next line: the surface's colour, width and style.
void SuperficieGdi::penna()
{
    pdf_->setPen(s_.ForeColor(), s_.DrawWidth(), s_.DrawStyle());
}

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
// The platform surface remembers what it measured for each font; a job
// starts with none of it (the printer may have changed in between).
void SuperficieGdi::AzzeraMisure()
{
    s_.ClearMeasurements();
}

double SuperficieGdi::TextWidth(const QString &text) { return s_.TextWidth(text); }
double SuperficieGdi::TextHeight(const QString &text) { return s_.TextHeight(text); }
// With the own PDF writer every drawing lands on the pixels the printer's
// painter would use: positions rounded to whole device pixels, the same pen,
// a text's baseline at its top plus the font's ascent.
void SuperficieGdi::Line(double x1, double y1, double x2, double y2)
{
    gdi::PdfWriter *w = pdf();
    if (!w) {
        s_.Line(x1, y1, x2, y2);
        return;
    }
    const QPoint a = s_.toPixel(x1, y1), b = s_.toPixel(x2, y2);
    penna();
    if (a == b)
        w->point(a);
    else
        w->line(a, b);
    s_.CurrentX(x2);
    s_.CurrentY(y2);
}

void SuperficieGdi::Riquadro(double x1, double y1, double x2, double y2)
{
    gdi::PdfWriter *w = pdf();
    if (!w) {
        s_.Lines({QLineF(x1, y1, x1, y2), QLineF(x1, y1, x2, y1), QLineF(x2, y1, x2, y2), QLineF(x1, y2, x2, y2)});
        return;
    }
    const QPoint a = s_.toPixel(x1, y1), b = s_.toPixel(x2, y2);
    penna();
    if (a.x() == b.x() || a.y() == b.y()) {
        // A box of no width or height: its sides one by one, dots included.
        Line(x1, y1, x1, y2);
        Line(x1, y1, x2, y1);
        Line(x2, y1, x2, y2);
        Line(x1, y2, x2, y2);
        return;
    }
    const QLine lati[4] = {QLine(a.x(), a.y(), a.x(), b.y()), QLine(a.x(), a.y(), b.x(), a.y()),
                           QLine(b.x(), a.y(), b.x(), b.y()), QLine(a.x(), b.y(), b.x(), b.y())};
    w->box(lati);
    s_.CurrentX(x2);
    s_.CurrentY(y2);
}

void SuperficieGdi::Box(double x1, double y1, double x2, double y2, std::int32_t colore)
{
    gdi::PdfWriter *w = pdf();
    if (!w) {
        s_.Line(x1, y1, x2, y2, colore, gdi::LineKind::Box);
        return;
    }
    const QRect r = Pixel(s_, x1, y1, x2, y2);
    if (s_.FillStyle() == gdi::vbFSSolid)
        w->fillRect(QRect(r.left(), r.top(), r.width() - 1, r.height() - 1), s_.FillColor());
    w->setPen(colore, s_.DrawWidth(), s_.DrawStyle());
    w->strokeRect(QRect(r.left(), r.top(), r.width() - 1, r.height() - 1));
    s_.CurrentX(x2);
    s_.CurrentY(y2);
}

void SuperficieGdi::BoxFilled(double x1, double y1, double x2, double y2, std::int32_t colore)
{
    gdi::PdfWriter *w = pdf();
    if (!w) {
        s_.Line(x1, y1, x2, y2, colore, gdi::LineKind::BoxFilled);
        return;
    }
    const QRect r = Pixel(s_, x1, y1, x2, y2);
    w->fillRect(QRect(r.topLeft(), QSize(r.width(), r.height())), colore);
    s_.CurrentX(x2);
    s_.CurrentY(y2);
}

void SuperficieGdi::Circle(double x, double y, double raggio)
{
    gdi::PdfWriter *w = pdf();
    if (!w) {
        s_.Circle(x, y, raggio);
        return;
    }
    const QPoint c = s_.toPixel(x, y);
    const double r = std::abs(s_.ScaleX(raggio, s_.ScaleMode(), gdi::vbPixels));
    penna();
    const bool pieno = s_.FillStyle() == gdi::vbFSSolid;
    w->ellipse(QPointF(c), r, true, pieno, s_.FillColor());
    s_.CurrentX(x);
    s_.CurrentY(y);
}

void SuperficieGdi::Print(const QString &text)
{
    gdi::PdfWriter *w = pdf();
    if (!w) {
        s_.Print(text, gdi::PrintEnd::SameLine);
        return;
    }
    const auto disegna = [&](const QString &riga, QPoint alto, double larghezza) {
        if (!s_.FontTransparent())
            w->fillRect(QRect(alto, QSize(int(std::ceil(larghezza)), int(std::ceil(s_.TextHeight(QStringLiteral("Z")) / s_.TwipsPerPixelY())))),
                        s_.BackColor());
        w->text(s_.Font(), s_.QuickText(), s_.MeasuringDevice(), QPointF(alto) + QPointF(0, s_.FontAscentPx()), riga,
                s_.ForeColor());
    };
    // A table prints hundreds of thousands of one-line texts in twips: such a
    // text is measured once (the quick way, as the surface measures it) and
    // drawn where the surface's Print would put it, the cursor moved as it
    // moves it, without splitting it into lines first.
    const gdi::FastText *quick = s_.QuickText();
    double larghezza = 0;
    if (quick && !text.isEmpty() && !s_.IsRecording() && s_.ScaleMode() == gdi::vbTwips &&
        !text.contains(QLatin1Char('\n')) && quick->width(text, larghezza)) {
        const double x = s_.CurrentX();
        disegna(text, s_.toPixel(x, s_.CurrentY()), larghezza);
        s_.CurrentX(x + larghezza * s_.TwipsPerPixelX());
        return;
    }
    s_.PrintTo(text, gdi::PrintEnd::SameLine, disegna);
}

void SuperficieGdi::PreparaStampa()
{
    s_.DrawMode(gdi::vbCopyPen);
    s_.DrawStyle(gdi::vbSolid);
    s_.FillStyle(gdi::vbFSTransparent);
    s_.FontTransparent(true);
}

void SuperficieGdi::NewPage()
{
    if (!printer_)
        return;
    if (gdi::PdfWriter *w = pdf())
        w->newPage();
    printer_->NewPage();
}

bool SuperficieGdi::EndDoc()
{
    if (!printer_)
        return true;
    if (pdf_ && printer_->IsFileDocument()) {
        const bool scritto = pdf_->finish();
        pdf_.reset();
        if (!scritto) {
            // A file that could not be completed is not left half-written.
            printer_->KillDoc();
            return false;
        }
    }
    pdf_.reset();
    try {
        printer_->EndDoc();
    } catch (const vb::Error &) {
        return false;
    }
    return true;
}

void SuperficieGdi::KillDoc()
{
    if (pdf_) {
        pdf_->abort();
        pdf_.reset();
    }
    if (printer_)
        printer_->KillDoc();
}

Superficie &StampanteCorrente()
{
    static SuperficieGdi corrente(gdi::CurrentPrinter());
    return corrente;
}

} // namespace gridpress

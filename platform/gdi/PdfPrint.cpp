/*
 * Sends each drawing call either to a PDF writer or to the surface itself, deciding anew at each
 * call through pdf(), which also opens the document at the first mark. Coordinates become device
 * pixels for the writer, while the surface keeps supplying colours, font and scale and has its
 * position moved along. The printer still owns the document: it names the file to write, and its
 * own page, end and kill calls follow the writer's. A failed open or finish drops the document and
 * throws.
 */
#include "platform/gdi/PdfPrint.h"

#include "platform/gdi/FastText.h"
#include "platform/gdi/PdfWriter.h"
#include "platform/gdi/Printer.h"
#include "platform/vb/vb.h"

#include <QDir>
#include <QPageLayout>
#include <QPrinter>
#include <cmath>

namespace gdi {

namespace {
// Shared by all PdfPrint objects. Changing it affects the next document; one already open keeps
// its writer.
bool ownWriter = true;

// The pixels from corner to corner of a box, both included.
QRect Pixels(Surface &s, double x1, double y1, double x2, double y2)
{
    // The corners may come in any order. QRect counts both corner pixels, so x from 10 to 14 gives
    // a width of 5.
    const QPoint a = s.toPixel(x1, y1), b = s.toPixel(x2, y2);
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

[[noreturn]] void notWritten(const QString &file, const QString &why)
{
    throw vb::Error(vb::errPathFileAccess,
                    QStringLiteral("Impossibile scrivere il file '%1'%2. Il file precedente non è stato modificato.")
                        .arg(QDir::toNativeSeparators(file), why.isEmpty() ? QString() : QStringLiteral(": ") + why));
}
} // namespace

// On a surface that is no Printer the cast gives nullptr: drawing then goes to the surface, and
// the document calls do nothing.
PdfPrint::PdfPrint(Surface &s) : s_(s), printer_(dynamic_cast<Printer *>(&s)) {}

// Defined here because unique_ptr needs the complete PdfWriter to delete it.
PdfPrint::~PdfPrint() = default;

void PdfPrint::OwnWriter(bool on)
{
    ownWriter = on;
}

// May open a document or throw, so each drawing method calls it before anything else.
PdfWriter *PdfPrint::pdf()
{
    // A document that ended some other way is not this writer's any more.
    if (pdf_ && printer_ && printer_->FileDocumentPath() == file_)
        return pdf_.get();
    pdf_.reset();
    file_.clear();
    // A document already begun through the painter stays with the painter to its end.
    if (!ownWriter || !printer_ || !printer_->IsPdf() || printer_->HasDocument())
        return nullptr;
    const QString file = printer_->BeginFileDocument();
    if (file.isEmpty())
        return nullptr;
    QPrinter &qp = printer_->qprinter();
    const int dpi = qp.resolution();
    const QPageLayout layout = qp.pageLayout();
    const QRect area = layout.paintRectPixels(dpi);
    auto w = std::make_unique<PdfWriter>();
    // The printable area's corner goes from pixels to points: at 600 dpi, 100 pixels are 12
    // points.
    if (!w->open(file, layout.fullRectPoints().size(), QPointF(area.left() * (72.0 / dpi), area.top() * (72.0 / dpi)), dpi,
                 qp.docName())) {
        const QString target = printer_->OutputFileName();
        const QString why = w->error();
        printer_->KillDoc();
        notWritten(target, why);
    }
    // Set only after a successful open, so a failure leaves no half-open writer behind.
    pdf_ = std::move(w);
    file_ = file;
    return pdf_.get();
}

// The pen of the next line: the surface's colour, width and style.
void PdfPrint::pen()
{
    // Uses pdf_ directly: call it only after pdf() has returned a writer.
    pdf_->setPen(s_.ForeColor(), s_.DrawWidth(), s_.DrawStyle());
}

void PdfPrint::Line(double x1, double y1, double x2, double y2)
{
    PdfWriter *w = pdf();
    if (!w) {
        s_.Line(x1, y1, x2, y2);
        return;
    }
    const QPoint a = s_.toPixel(x1, y1), b = s_.toPixel(x2, y2);
    pen();
    // A line that shrinks to one pixel is drawn as a dot.
    if (a == b)
        w->point(a);
    else
        w->line(a, b);
    s_.CurrentX(x2);
    s_.CurrentY(y2);
}

void PdfPrint::Sides(double x1, double y1, double x2, double y2)
{
    PdfWriter *w = pdf();
    if (!w) {
        s_.Lines({QLineF(x1, y1, x1, y2), QLineF(x1, y1, x2, y1), QLineF(x2, y1, x2, y2), QLineF(x1, y2, x2, y2)});
        return;
    }
    const QPoint a = s_.toPixel(x1, y1), b = s_.toPixel(x2, y2);
    pen();
    if (a.x() == b.x() || a.y() == b.y()) {
        // A box of no width or height: its sides one by one, dots included.
        Line(x1, y1, x1, y2);
        Line(x1, y1, x2, y1);
        Line(x2, y1, x2, y2);
        Line(x1, y2, x2, y2);
        return;
    }
    const QLine sides[4] = {QLine(a.x(), a.y(), a.x(), b.y()), QLine(a.x(), a.y(), b.x(), a.y()),
                            QLine(b.x(), a.y(), b.x(), b.y()), QLine(a.x(), b.y(), b.x(), b.y())};
    w->box(sides);
    s_.CurrentX(x2);
    s_.CurrentY(y2);
}

void PdfPrint::Box(double x1, double y1, double x2, double y2, Color color)
{
    PdfWriter *w = pdf();
    if (!w) {
        s_.Line(x1, y1, x2, y2, color, LineKind::Box);
        return;
    }
    // With corner pixels 10 and 14 the width is 5, but the outline runs from 10 to 14, a distance
    // of 4, hence the 1 taken off. The inside is filled first so the outline lies on top.
    const QRect r = Pixels(s_, x1, y1, x2, y2);
    if (s_.FillStyle() == vbFSSolid)
        w->fillRect(QRect(r.left(), r.top(), r.width() - 1, r.height() - 1), s_.FillColor());
    w->setPen(color, s_.DrawWidth(), s_.DrawStyle());
    w->strokeRect(QRect(r.left(), r.top(), r.width() - 1, r.height() - 1));
    s_.CurrentX(x2);
    s_.CurrentY(y2);
}

void PdfPrint::BoxFilled(double x1, double y1, double x2, double y2, Color color)
{
    PdfWriter *w = pdf();
    if (!w) {
        s_.Line(x1, y1, x2, y2, color, LineKind::BoxFilled);
        return;
    }
    // No outline here, so the full rectangle is filled, both corner pixels included.
    w->fillRect(Pixels(s_, x1, y1, x2, y2), color);
    s_.CurrentX(x2);
    s_.CurrentY(y2);
}

void PdfPrint::Circle(double x, double y, double radius)
{
    PdfWriter *w = pdf();
    if (!w) {
        s_.Circle(x, y, radius);
        return;
    }
    const QPoint c = s_.toPixel(x, y);
    // The radius is measured on the horizontal scale; abs() covers a negative one.
    const double r = std::abs(s_.ScaleX(radius, s_.ScaleMode(), vbPixels));
    pen();
    w->ellipse(QPointF(c), r, true, s_.FillStyle() == vbFSSolid, s_.FillColor());
    s_.CurrentX(x);
    s_.CurrentY(y);
}

void PdfPrint::Print(const QString &text)
{
    PdfWriter *w = pdf();
    if (!w) {
        s_.Print(text, PrintEnd::SameLine);
        return;
    }
    // Draws one line for both ways below. Opaque text gets its background first, in whole pixels
    // rounded up: a width of 10.2 fills 11. The writer wants the baseline, so the ascent is added
    // to the top.
    const auto draw = [&](const QString &line, QPoint topLeft, double widthPx) {
        if (!s_.FontTransparent())
            w->fillRect(QRect(topLeft, QSize(int(std::ceil(widthPx)),
                                             int(std::ceil(s_.TextHeight(QStringLiteral("Z")) / s_.TwipsPerPixelY())))),
                        s_.BackColor());
        w->text(s_.Font(), s_.QuickText(), s_.MeasuringDevice(), QPointF(topLeft) + QPointF(0, s_.FontAscentPx()), line,
                s_.ForeColor());
    };
    // A table prints hundreds of thousands of one-line texts in twips: such a
    // text is measured once (the quick way, as the surface measures it) and
    // drawn where the surface's Print would put it, the cursor moved as it
    // moves it, without splitting it into lines first.
    const FastText *quick = s_.QuickText();
    double widthPx = 0;
    // width() comes last because it does the work and may refuse the text, which then takes the
    // general way.
    if (quick && !text.isEmpty() && !s_.IsRecording() && s_.ScaleMode() == vbTwips &&
        !text.contains(QLatin1Char('\n')) && quick->width(text, widthPx)) {
        const double x = s_.CurrentX();
        draw(text, s_.toPixel(x, s_.CurrentY()), widthPx);
        // Valid only in twips, as checked above: 50 pixels at 15 twips each move the position by
        // 750. CurrentY stays, as the text ends on the same line.
        s_.CurrentX(x + widthPx * s_.TwipsPerPixelX());
        return;
    }
    s_.PrintTo(text, PrintEnd::SameLine, draw);
}

void PdfPrint::NewPage()
{
    if (!printer_)
        return;
    // Going through pdf() opens the document if nothing was drawn yet, so an empty first page
    // still counts.
    if (PdfWriter *w = pdf())
        w->newPage();
    printer_->NewPage();
}

void PdfPrint::EndDoc()
{
    if (!printer_)
        return;
    // Compared directly instead of through pdf(), which could open a new document just to end it.
    if (pdf_ && printer_->FileDocumentPath() == file_) {
        const bool written = pdf_->finish();
        // Copied before the writer holding it is destroyed.
        const QString why = pdf_->error();
        pdf_.reset();
        file_.clear();
        if (!written) {
            // A file that could not be completed does not take the old one's place.
            const QString target = printer_->OutputFileName();
            printer_->KillDoc();
            notWritten(target, why);
        }
    }
    // A writer whose document ended some other way is dropped here without being finished.
    pdf_.reset();
    file_.clear();
    printer_->EndDoc();
}

void PdfPrint::KillDoc()
{
    // No check of the file here, unlike in EndDoc: a writer left over from an earlier document is
    // aborted as well.
    if (pdf_) {
        pdf_->abort();
        pdf_.reset();
        file_.clear();
    }
    if (printer_)
        printer_->KillDoc();
}

} // namespace gdi

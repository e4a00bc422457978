#pragma once
// What the recorder and the two replays ask of a drawing target: the current
// printer while recording and printing, the preview sheet while previewing.
// Lengths are twips in the target's coordinates, pen widths device pixels, font
// sizes points.
#include "platform/gdi/PdfPrint.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace gridpress {

class Superficie
{
public:
    virtual ~Superficie() = default;

    // Paper (printer) or outer sheet (preview) size, twips.
    virtual double Width() = 0;
    virtual double Height() = 0;
    // Printable area in twips and in millimetres.
    virtual double ScaleWidthTwips() = 0;
    virtual double ScaleHeightTwips() = 0;
    virtual double ScaleWidthMm() = 0;
    virtual double ScaleHeightMm() = 0;
    virtual double TwipsPerPixelX() = 0;
    virtual double TwipsPerPixelY() = 0;

    virtual double CurrentX() = 0;
    virtual double CurrentY() = 0;
    virtual void SetCurrentX(double x) = 0;
    virtual void SetCurrentY(double y) = 0;

    virtual int DrawStyle() = 0;
    virtual void SetDrawStyle(int style) = 0;
    virtual int DrawWidth() = 0;
    virtual void SetDrawWidth(int pixels) = 0;

    virtual QString FontName() = 0;
    // False when the target does not have the face; the font is then unchanged.
    virtual bool SetFontName(const QString &name) = 0;
    // The size the target really uses, points.
    virtual double FontSize() = 0;
    virtual void SetFontSize(double points) = 0;
    virtual bool FontBold() = 0;
    virtual void SetFontBold(bool on) = 0;
    virtual bool FontItalic() = 0;
    virtual void SetFontItalic(bool on) = 0;

    virtual double TextWidth(const QString &text) = 0;
    virtual double TextHeight(const QString &text) = 0;

    virtual void Line(double x1, double y1, double x2, double y2) = 0;
    // The four sides of a box as four separate lines in the foreground colour,
    // in this order: left, top, right, bottom.
    virtual void Riquadro(double x1, double y1, double x2, double y2)
    {
        Line(x1, y1, x1, y2);
        Line(x1, y1, x2, y1);
        Line(x2, y1, x2, y2);
        Line(x1, y2, x2, y2);
    }
    // Colours are RGB numbers, red in the low byte.
    // Outline in `colore`, inside left to the target's fill style.
    virtual void Box(double x1, double y1, double x2, double y2, std::int32_t colore) = 0;
    virtual void BoxFilled(double x1, double y1, double x2, double y2, std::int32_t colore) = 0;
    virtual void Circle(double x, double y, double raggio) = 0;
    // Text at the cursor; the cursor moves to the end of the text.
    virtual void Print(const QString &text) = 0;

    // Printer only: copy pen, transparent fill and text background.
    virtual void PreparaStampa() {}
    virtual void NewPage() {}
    // Closes the document; false, or an error saying why, when it could not
    // be written.
    virtual bool EndDoc() { return true; }
    virtual void KillDoc() {}
    // A new job starts: measurements remembered for an earlier one are dropped
    // (the printer may have changed in between).
    virtual void AzzeraMisure() {}
};

} // namespace gridpress

namespace gdi {
class Surface;
class Printer;
}

namespace gridpress {

// A Superficie over one of the platform's surfaces. The page size is the
// printer's paper, the sheet widget's outer size, or (for a surface with
// neither) its client area.
class SuperficieGdi : public Superficie
{
public:
    explicit SuperficieGdi(gdi::Surface &s);
    ~SuperficieGdi() override;

    gdi::Surface &surface() { return s_; }

    double Width() override;
    double Height() override;
    double ScaleWidthTwips() override;
    double ScaleHeightTwips() override;
    double ScaleWidthMm() override;
    double ScaleHeightMm() override;
    double TwipsPerPixelX() override;
    double TwipsPerPixelY() override;
    double CurrentX() override;
    double CurrentY() override;
    void SetCurrentX(double x) override;
    void SetCurrentY(double y) override;
    int DrawStyle() override;
    void SetDrawStyle(int style) override;
    int DrawWidth() override;
    void SetDrawWidth(int pixels) override;
    QString FontName() override;
    bool SetFontName(const QString &name) override;
    double FontSize() override;
    void SetFontSize(double points) override;
    bool FontBold() override;
    void SetFontBold(bool on) override;
    bool FontItalic() override;
    void SetFontItalic(bool on) override;
    double TextWidth(const QString &text) override;
    double TextHeight(const QString &text) override;
    void Line(double x1, double y1, double x2, double y2) override;
    void Riquadro(double x1, double y1, double x2, double y2) override;
    void Box(double x1, double y1, double x2, double y2, std::int32_t colore) override;
    void BoxFilled(double x1, double y1, double x2, double y2, std::int32_t colore) override;
    void Circle(double x, double y, double raggio) override;
    void Print(const QString &text) override;
    void PreparaStampa() override;
    void NewPage() override;
    bool EndDoc() override;
    void KillDoc() override;
    void AzzeraMisure() override;

private:
    gdi::Surface &s_;
    gdi::Printer *printer_;
    // A PDF printer's document goes through the program's own PDF writer.
    gdi::PdfPrint disegno_;
};

// The current printer as the recorder's measuring device and print target.
Superficie &StampanteCorrente();

} // namespace gridpress

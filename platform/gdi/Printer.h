#pragma once
// The current printer, over QPrinter.
//
// Its coordinates start at the top-left corner of the printable area; the
// scale is twips until the program sets another (vbMillimeters, a user scale).
// Width/Height are the paper's size in twips; ScaleWidth/ScaleHeight the
// printable size in the current scale. The first drawing opens the document;
// NewPage starts the next sheet, EndDoc sends the document, KillDoc drops it.
//
// With no printer installed, the current printer is a PDF printer writing to
// <documents folder>/<program>-<yyyyMMdd-hhmmss>.pdf, a new name for each
// document, unless the set-up dialog (or SetOutputFileName) names a file.
// A named file takes the next document; a later document never overwrites
// it but goes to the next free name beside it (mio-2.pdf, mio-3.pdf...).
#include "platform/gdi/Surface.h"

#include <QPainter>
#include <QString>
#include <functional>
#include <memory>

class QPrinter;
class QWidget;

namespace gdi {

enum PrinterOrientationKind : int { vbPRORPortrait = 1, vbPRORLandscape = 2 };

class Printer : public Surface
{
public:
    Printer();
    ~Printer() override;

    int PixelWidth() const override;    // printable area in printer pixels
    int PixelHeight() const override;
    double TwipsPerPixelX() const override;
    double TwipsPerPixelY() const override;

    // Paper size in twips.
    double Width() const;
    double Height() const;
    // Paper and printable size in millimetres.
    double PaperWidthMm() const;
    double PaperHeightMm() const;
    double PrintableWidthMm() const;
    double PrintableHeightMm() const;

    int Orientation() const;
    void Orientation(int o);            // vbPRORPortrait or vbPRORLandscape
    QString DeviceName() const;         // the printer's name, "PDF" for the file printer
    bool IsPdf() const;
    // File the next PDF document goes to; empty = a fresh default name.
    QString OutputFileName() const;
    void SetOutputFileName(const QString &path);
    // File the last ended PDF document was written to.
    QString LastOutputFile() const { return lastOutput_; }
    // Title of the document in the print queue.
    void DocName(const QString &name) { docName_ = name; }

    // Whether a document is open (something was drawn since the last EndDoc).
    bool HasDocument() const { return active_; }
    // Starts a new page (opens the document first when none is open).
    void NewPage();
    // Ends the document and sends it; raises 482 when the device fails.
    void EndDoc();
    // Drops the open document: nothing is printed, a PDF file is removed.
    void KillDoc();

    // A PDF document that the caller writes itself, drawing nothing through
    // this printer: the file it must write (the named one or a fresh name, as
    // for a document drawn here), or an empty text when the printer is not a
    // PDF printer or a document is already open. EndDoc and KillDoc then end
    // it as any other (KillDoc removes the file), NewPage only moves home.
    QString BeginFileDocument();
    bool IsFileDocument() const { return active_ && external_; }

    // Called after a PDF document went to a file the printer named itself, so
    // the program can tell the user where to find it (none by default):
    // `requested` is the named file that the document would have replaced,
    // empty when no file was named.
    static void SetPdfNotice(std::function<void(const QString &file, const QString &requested)> notice);

    // The printer set-up dialog (QPrintDialog) on this printer; false when the
    // user cancels. The chosen printer and settings serve the next documents.
    bool SetupDialog(QWidget *parent = nullptr);

    // Whoever changes the QPrinter directly may change its resolution too.
    QPrinter &qprinter()
    {
        forgetDpi();
        return *printer_;
    }

protected:
    QPainter *painter() override;
    bool quickText() const override { return true; }
    QPaintDevice *metricsDevice() const override;
    double dpiX() const override;
    double dpiY() const override;
    void clearDevice() override;

private:
    bool begin();
    // The document's file and name, as the first drawing or BeginFileDocument sets them.
    void prepareDocument();
    void forgetDpi() const { dpiX_ = dpiY_ = 0; }
    void reset();
    void pdfWhenNoPrinter();
    void dropAutoName();
    // A fresh name in the documents folder; `claim` creates the file so that no
    // other document takes it.
    QString defaultPdfName(bool claim) const;
    static std::function<void(const QString &, const QString &)> &pdfNotice();

    std::unique_ptr<QPrinter> printer_;
    QPainter painter_;
    bool active_ = false;
    bool external_ = false;
    // The device's resolution, read once: every position drawn asks for it.
    mutable double dpiX_ = 0;
    mutable double dpiY_ = 0;
    QString autoName_;   // the documents-folder name this printer chose itself
    QString namedWritten_;   // the named file that a document of this printer already went to
    QString redirected_;     // the free name the open document takes in its place
    QString lastOutput_;
    QString docName_;
};

// The program's one current printer (VB's Printer object).
Printer &CurrentPrinter();

} // namespace gdi

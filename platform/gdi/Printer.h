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
// A document is written beside its file and renamed over it only when it is
// complete, so a failed or dropped document leaves the old file as it was;
// a file that is a database is never a document's file, and a named file
// that is not a PDF is replaced only when the user answers Yes to the
// question that names it (vb::MayReplaceWith).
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
    // Ends the document and sends it; raises 482 when the device fails, 75
    // (with the reason) when the finished file could not take its place.
    void EndDoc();
    // Drops the open document: nothing is printed, the file it was to replace
    // stays as it was.
    void KillDoc();

    // A PDF document that the caller writes itself, drawing nothing through
    // this printer: the new file it must create (beside the named file or a
    // fresh name, as for a document drawn here), or an empty text when the
    // printer is not a PDF printer or a document is already open. EndDoc puts
    // it in its file's place, KillDoc removes it; NewPage only moves home.
    // Raises 75 when the document's file is a database.
    QString BeginFileDocument();
    bool IsFileDocument() const { return active_ && external_; }
    // The file the open document of BeginFileDocument is written to; empty
    // when none is open.
    QString FileDocumentPath() const { return IsFileDocument() ? temp_ : QString(); }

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
    // The document's file and name, as the first drawing or BeginFileDocument
    // sets them; the device writes a new file beside that one.
    void prepareDocument();
    // The document is over: the device is pointed at its file again, the new
    // file is committed (true) or removed, and a name claimed for a document
    // that did not come about is given back. The reason of a failed commit
    // goes to why.
    void settleFile(bool commit, QString *why = nullptr);
    void forgetDpi() const { dpiX_ = dpiY_ = 0; }
    // Once a file could not be written, the painter's PDF engine writes
    // nothing more: a fresh device with the same settings takes the next
    // documents.
    void renewPdfDevice();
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
    QString target_;   // the file the open PDF document becomes
    QString temp_;     // the new file beside it that the device writes
    bool claimed_ = false;   // target_ is a name this printer claimed (an empty file of its own)
};

// The program's one current printer (VB's Printer object).
Printer &CurrentPrinter();

} // namespace gdi

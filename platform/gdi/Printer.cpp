#include "platform/gdi/Printer.h"

#include "platform/vb/Files.h"
#include "platform/vb/vb.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

namespace gdi {

namespace {

constexpr int kResolution = 600;

// Whether a file ends as a whole PDF file does, with its end-of-file mark.
bool endsAsPdf(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() < 6)
        return false;
    f.seek(std::max<qint64>(0, f.size() - 32));
    return f.readAll().trimmed().endsWith("%%EOF");
}

[[noreturn]] void printerError(const QString &why)
{
    throw vb::Error(errPrinterError, QStringLiteral("Errore della stampante") +
                                         (why.isEmpty() ? QString() : QStringLiteral(": ") + why));
}

} // namespace

Printer::Printer() : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    reset();
}

Printer::~Printer()
{
    if (painter_.isActive())
        painter_.end();
}

void Printer::reset()
{
    forgetDpi();
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        printer_->setOutputFormat(QPrinter::PdfFormat);
    } else {
        printer_->setOutputFormat(QPrinter::NativeFormat);
        const QPrinterInfo def = QPrinterInfo::defaultPrinter();
        if (!def.isNull())
            printer_->setPrinterName(def.printerName());
    }
    printer_->setResolution(kResolution);
    printer_->setFullPage(false);
}

void Printer::renewPdfDevice()
{
    auto fresh = std::make_unique<QPrinter>(QPrinter::HighResolution);
    fresh->setOutputFormat(QPrinter::PdfFormat);
    fresh->setOutputFileName(printer_->outputFileName());
    fresh->setPageLayout(printer_->pageLayout());
    fresh->setResolution(printer_->resolution());
    fresh->setFullPage(printer_->fullPage());
    fresh->setDocName(printer_->docName());
    fresh->setColorMode(printer_->colorMode());
    printer_ = std::move(fresh);
    forgetDpi();
}

bool Printer::IsPdf() const
{
    return printer_->outputFormat() == QPrinter::PdfFormat;
}

QString Printer::DeviceName() const
{
    if (IsPdf())
        return QStringLiteral("PDF");
    return printer_->printerName();
}

int Printer::PixelWidth() const { return printer_->width(); }
int Printer::PixelHeight() const { return printer_->height(); }
double Printer::dpiX() const
{
    if (!dpiX_)
        dpiX_ = printer_->logicalDpiX() > 0 ? printer_->logicalDpiX() : kResolution;
    return dpiX_;
}

double Printer::dpiY() const
{
    if (!dpiY_)
        dpiY_ = printer_->logicalDpiY() > 0 ? printer_->logicalDpiY() : kResolution;
    return dpiY_;
}
double Printer::TwipsPerPixelX() const { return 1440.0 / dpiX(); }
double Printer::TwipsPerPixelY() const { return 1440.0 / dpiY(); }

double Printer::Width() const
{
    return printer_->pageLayout().fullRectPoints().width() * 20.0;
}

double Printer::Height() const
{
    return printer_->pageLayout().fullRectPoints().height() * 20.0;
}

double Printer::PaperWidthMm() const { return printer_->pageLayout().fullRect(QPageLayout::Millimeter).width(); }
double Printer::PaperHeightMm() const { return printer_->pageLayout().fullRect(QPageLayout::Millimeter).height(); }
double Printer::PrintableWidthMm() const { return PixelWidth() * 25.4 / dpiX(); }
double Printer::PrintableHeightMm() const { return PixelHeight() * 25.4 / dpiY(); }

int Printer::Orientation() const
{
    return printer_->pageLayout().orientation() == QPageLayout::Landscape ? vbPRORLandscape : vbPRORPortrait;
}

void Printer::Orientation(int o)
{
    rec("Orientation", {double(o)});
    if (o != vbPRORPortrait && o != vbPRORLandscape)
        throw vb::Error(errInvalidPropertyValue, QStringLiteral("Valore di proprietà non valido"));
    printer_->setPageOrientation(o == vbPRORLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    forgetDpi();
}

QString Printer::OutputFileName() const
{
    const QString name = temp_.isEmpty() ? printer_->outputFileName() : target_;
    return name == autoName_ ? QString() : name;
}

void Printer::SetOutputFileName(const QString &path)
{
    if (active_)
        return;   // the open document keeps its file
    autoName_.clear();
    redirected_.clear();
    namedWritten_.clear();   // a file named now takes the next document as it is
    forgetDpi();
    printer_->setOutputFileName(path);
    if (!path.isEmpty())
        printer_->setOutputFormat(QPrinter::PdfFormat);
    else
        reset();
}

namespace {

// Creates the first of `first`, then stem-2.pdf, stem-3.pdf... that does not
// exist yet, and returns its name: creating it claims the name, so another
// document or another instance of the program printing in the same second
// never takes the same file. Empty when the folder cannot be written.
QString claimFreeName(const QString &first)
{
    const QFileInfo fi(first);
    const QString stem = fi.dir().filePath(fi.completeBaseName());
    const QString suffix = fi.suffix().isEmpty() ? QString() : QLatin1Char('.') + fi.suffix();
    QString name = first;
    for (int n = 2; n < 100000; ++n) {
        QFile f(name);
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return name;
        if (!QFileInfo::exists(name))
            return QString();
        name = stem + QLatin1Char('-') + QString::number(n) + suffix;
    }
    return QString();
}

} // namespace

QString Printer::defaultPdfName(bool claim) const
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (dir.isEmpty())
        dir = QDir::homePath();
    QDir().mkpath(dir);
    QString program = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    if (program.isEmpty())
        program = QCoreApplication::applicationName();
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = QDir(dir).filePath(program + QLatin1Char('-') + stamp + QStringLiteral(".pdf"));
    if (!claim) {
        for (int n = 2; QFileInfo::exists(name); ++n)
            name = QDir(dir).filePath(program + QLatin1Char('-') + stamp + QLatin1Char('-') + QString::number(n)
                                      + QStringLiteral(".pdf"));
        return name;
    }
    const QString claimed = claimFreeName(name);
    // A folder that cannot be written: the name is kept, and the device says why it fails.
    return claimed.isEmpty() ? name : claimed;
}

void Printer::pdfWhenNoPrinter()
{
    // Clearing a file name turns QPrinter back to the system printer, which
    // does not exist here.
    if (printer_->outputFileName().isEmpty() && QPrinterInfo::availablePrinters().isEmpty())
        printer_->setOutputFormat(QPrinter::PdfFormat);
    forgetDpi();
}

void Printer::dropAutoName()
{
    if (!autoName_.isEmpty() && printer_->outputFileName() == autoName_)
        printer_->setOutputFileName(QString());
    autoName_.clear();
    // After a document that went to another name, the next one starts again
    // from the file that was named.
    if (!redirected_.isEmpty() && printer_->outputFileName() == redirected_)
        printer_->setOutputFileName(namedWritten_);
    redirected_.clear();
    pdfWhenNoPrinter();
}

void Printer::prepareDocument()
{
    // A file named by the set-up dialog (or SetOutputFileName) takes the next
    // document; otherwise each document gets a fresh name in the documents folder.
    if (IsPdf() && printer_->outputFileName().isEmpty()) {
        autoName_ = defaultPdfName(true);
        printer_->setOutputFileName(autoName_);
    } else if (IsPdf() && !namedWritten_.isEmpty() && printer_->outputFileName() == namedWritten_
               && QFileInfo::exists(namedWritten_)) {
        // A later document would overwrite the earlier one: it takes the next
        // free name beside it, and the program is told where it went.
        const QString free = claimFreeName(namedWritten_);
        if (!free.isEmpty()) {
            redirected_ = free;
            printer_->setOutputFileName(free);
        }
    }
    if (!docName_.isEmpty())
        printer_->setDocName(docName_);
    if (!IsPdf())
        return;
    target_ = printer_->outputFileName();
    claimed_ = target_ == autoName_ || target_ == redirected_;
    if (!claimed_ && vb::IsDatabaseFile(target_)) {
        const QString refused = target_;
        target_.clear();
        throw vb::Error(vb::errPathFileAccess, vb::DatabaseTargetRefusal(refused));
    }
    // A file that is not a PDF (a damaged database, say) is replaced only when the user says so.
    if (!claimed_ && !vb::MayReplaceWith(target_, vb::FileKind::Pdf)) {
        const QString kept = target_;
        target_.clear();
        throw vb::Error(vb::errPathFileAccess,
                        QStringLiteral("Stampa non eseguita: il file '%1' non è stato sostituito.")
                            .arg(QDir::toNativeSeparators(kept)));
    }
    vb::RemoveStaleTemps(target_);
    temp_ = vb::TempPathBeside(target_);
    printer_->setOutputFileName(temp_);
}

void Printer::settleFile(bool commit, QString *why)
{
    if (temp_.isEmpty())
        return;
    const QString temp = temp_;
    temp_.clear();
    printer_->setOutputFileName(target_);
    QString failure;
    if (commit)
        failure = vb::CommitBeside(temp, target_);
    else
        vb::RemoveTemp(temp);
    // The empty file that held a fresh name for the document goes with it.
    if ((!commit || !failure.isEmpty()) && claimed_ && QFileInfo(target_).size() == 0)
        QFile::remove(target_);
    if (why)
        *why = failure;
}

bool Printer::begin()
{
    if (active_)
        return true;
    prepareDocument();
    if (!painter_.begin(printer_.get())) {
        const QString what = IsPdf() ? target_ : printer_->printerName();
        settleFile(false);
        dropAutoName();
        printerError(what);
    }
    active_ = true;
    return true;
}

QPainter *Printer::painter()
{
    if (external_ && active_)
        return nullptr;   // the caller draws the open document itself
    begin();
    return &painter_;
}

QString Printer::BeginFileDocument()
{
    if (active_ || !IsPdf())
        return QString();
    prepareDocument();
    active_ = true;
    external_ = true;
    return temp_;
}

QPaintDevice *Printer::metricsDevice() const
{
    return printer_.get();
}

void Printer::clearDevice()
{
    // A sheet of paper cannot be cleared; the position still returns home.
}

void Printer::NewPage()
{
    rec("NewPage", {});
    if (!(external_ && active_)) {
        begin();
        if (!printer_->newPage())
            printerError(QString());
    }
    CurrentX(ScaleLeft());
    CurrentY(ScaleTop());
}

void Printer::EndDoc()
{
    rec("EndDoc", {});
    if (!active_)
        return;
    const bool drawnHere = !external_;
    const bool ok = external_ || painter_.end();
    const bool failed = !external_ && printer_->printerState() == QPrinter::Error;
    active_ = false;
    external_ = false;
    QString why;
    // The painter's PDF engine does not tell when its file could not be
    // written; a file cut short has no end of file.
    if (drawnHere && ok && !failed && !temp_.isEmpty() && !endsAsPdf(temp_))
        why = QStringLiteral("Impossibile scrivere il file '%1' su disco: il documento è rimasto incompleto. "
                             "Il file precedente non è stato modificato.")
                  .arg(QDir::toNativeSeparators(target_));
    if (why.isEmpty())
        settleFile(ok && !failed, &why);
    else
        settleFile(false);
    if (drawnHere && IsPdf() && (!ok || failed || !why.isEmpty()))
        renewPdfDevice();
    const bool written = ok && !failed && why.isEmpty();
    lastOutput_ = IsPdf() && written ? printer_->outputFileName() : QString();
    const bool ownName = !lastOutput_.isEmpty() && lastOutput_ == autoName_;
    const bool moved = !lastOutput_.isEmpty() && lastOutput_ == redirected_;
    const QString requested = moved ? namedWritten_ : QString();
    if (!lastOutput_.isEmpty() && !ownName && !moved)
        namedWritten_ = lastOutput_;
    dropAutoName();
    CurrentX(ScaleLeft());
    CurrentY(ScaleTop());
    if (!ok || failed)
        printerError(QString());
    if (!why.isEmpty())
        throw vb::Error(vb::errPathFileAccess, why);
    if ((ownName || moved) && pdfNotice())
        pdfNotice()(lastOutput_, requested);
}

std::function<void(const QString &, const QString &)> &Printer::pdfNotice()
{
    static std::function<void(const QString &, const QString &)> notice;
    return notice;
}

void Printer::SetPdfNotice(std::function<void(const QString &file, const QString &requested)> notice)
{
    pdfNotice() = std::move(notice);
}

void Printer::KillDoc()
{
    rec("KillDoc", {});
    if (!active_)
        return;
    if (!external_)
        printer_->abort();
    if (painter_.isActive())
        painter_.end();
    active_ = false;
    external_ = false;
    settleFile(false);
    dropAutoName();
    CurrentX(ScaleLeft());
    CurrentY(ScaleTop());
}

bool Printer::SetupDialog(QWidget *parent)
{
    if (active_)
        return false;
    // With no printer the dialog would propose Qt's fixed print.pdf, which every
    // later document would then overwrite: propose a fresh name instead, and
    // when it comes back unchanged let each document keep choosing its own.
    QString proposal;
    if (IsPdf() && printer_->outputFileName().isEmpty()) {
        proposal = defaultPdfName(false);
        printer_->setOutputFileName(proposal);
    }
    QPrintDialog dlg(printer_.get(), parent);
    dlg.setOption(QAbstractPrintDialog::PrintToFile, true);
    const bool accepted = dlg.exec() == QDialog::Accepted;
    if (!proposal.isEmpty() && printer_->outputFileName() == proposal)
        printer_->setOutputFileName(QString());
    if (!accepted) {
        pdfWhenNoPrinter();
        return false;
    }
    autoName_.clear();
    redirected_.clear();
    // A file chosen here (the dialog asked before an existing one is replaced)
    // takes the next document as it is.
    namedWritten_.clear();
    pdfWhenNoPrinter();
    printer_->setResolution(kResolution);
    forgetDpi();
    return true;
}

Printer &CurrentPrinter()
{
    // Lives for the whole run; never destroyed after the application object.
    static Printer *printer = new Printer;
    return *printer;
}

} // namespace gdi

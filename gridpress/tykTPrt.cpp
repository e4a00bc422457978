/*
 * Implements the print control: it keeps the print settings, runs one job at a time and passes the
 * job's events to the host. StartPreviewSQL opens its own recordset and StartPreviewRecordset
 * borrows the caller's; both hand it to Job, which lays out the records and then runs the modal
 * preview. CancelJob can be called from inside a running job, and the flag it sets is picked up by
 * the Raise methods and by Job. The settings are stored through a property bag, and in design mode
 * the control draws a face of fixed size.
 */
#include "gridpress/tykTPrt.h"

#include "gridpress/Globale.h"
#include "gridpress/Superficie.h"
#include "gridpress/clsImpaginatore.h"
#include "gridpress/clsSQLTab.h"
#include "gridpress/frmPreView.h"
#include "platform/com/PropertyBag.h"
#include "platform/forms/CommonDialog.h"
#include "platform/gdi/Printer.h"
#include "platform/vb/vb.h"

#include <QPainter>
#include <QPointer>
#include <atomic>

// <cstdio> defines EOF as a macro; the recordset member of that name must win.
#ifdef EOF
#undef EOF
#endif
#include "platform/dao/dao.h"

tykTPrt::tykTPrt(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tykTPrt"));
    setFocusPolicy(Qt::NoFocus);
    // Invisible at run time; only a designer shows its face.
    setVisible(false);
}

tykTPrt::~tykTPrt() = default;

void tykTPrt::ViewAboutBox()
{
    Globale::MsgBoxOk(QString::fromUtf8("Gridpress v1.00\n\n"
                                        "Stampa di tabelle e recordset con anteprima di stampa."));
}

// Asks the running job to stop and returns without waiting for it. The flags are set before the
// preview closes, because Job continues as soon as Apri returns. m_job and m_preview point to
// objects that live inside Job, and m_preview is set only during the preview stage.
void tykTPrt::CancelJob()
{
    if (!m_busy)
        return;
    m_cancelRequested = true;
    if (m_job)
        m_job->UserCancel = true;
    if (m_preview)
        m_preview->Chiudi();
}

void tykTPrt::StartPreviewSQL(dao::Database *db, const QString &SQL, const QString &Titolo)
{
    // One job at a time: a second start from inside a running job is refused.
    if (m_busy)
        return;
    Globale::IniziaAttesa();
    std::unique_ptr<dao::Recordset> rs;
    try {
        // A missing database is raised as an error instead of being dereferenced.
        if (!db)
            throw dao::Error(dao::errObjectClosed);
        // A snapshot is a fixed copy of the rows, so edits to the tables during layout do not
        // reach the print.
        rs = db->OpenRecordset(SQL, dao::dbOpenSnapshot);
    } catch (const vb::Error &e) {
        Globale::FineAttesa();
        Globale::MsgBoxOk(QStringLiteral("Error:\n\n") + e.Description());
        if (rs)
            rs->Close();
        return;
    }
    bool vuota = false;
    try {
        // In DAO, moving in a recordset without rows raises an error, so an exception here is
        // taken as empty, just like EOF.
        rs->MoveFirst();
        vuota = rs->EOF();
    } catch (const vb::Error &) {
        vuota = true;
    }
    if (vuota) {
        Globale::FineAttesa();
        Globale::MsgBoxOk(QStringLiteral("La tabella e' vuota"));
        rs->Close();
        return;
    }
    // The callback closes and frees the recordset as soon as layout is over. From then on the
    // reference held by Job is no longer valid, and the preview stage must not read data.
    Job(*rs, Titolo, [&rs] {
        try {
            rs->Close();
        } catch (const vb::Error &) {
            // Already closed with the host's database: nothing left to release.
        }
        rs.reset();
    });
}

void tykTPrt::StartPreviewRecordset(dao::Recordset *rs, const QString &Titolo)
{
    if (m_busy || !rs)
        return;
    // The caller's recordset stays open and where the job leaves it.
    Job(*rs, Titolo, [] {});
}

// Runs layout and preview from start to end on the caller's stack. The data is released between
// the two stages, so the recordset is not held open while the user looks at the pages, which are
// replayed from the recorded commands.
void tykTPrt::Job(dao::Recordset &rs, const QString &Titolo, const std::function<void()> &chiudiDati)
{
    using namespace gridpress;
    m_busy = true;
    m_cancelRequested = false;
    // Remembers how many waits were open at the start, so the error path can tell which ones were
    // added since.
    const int attesePrima = Globale::NrAttese();
    // The host can delete this control while events run inside the job. The pointer then becomes
    // null, and the closing member writes are skipped.
    QPointer<tykTPrt> io(this);
    bool datiChiusi = false;
    auto fineLayout = [&] {
        if (!datiChiusi) {
            // Set before the callback runs: if closing the data throws, the call from the catch
            // block does not close it a second time.
            datiChiusi = true;
            chiudiDati();
            Globale::FineAttesa();
        }
    };
    Superficie &dispositivo = m_dispositivo ? *m_dispositivo : StampanteCorrente();
    auto ip = std::make_unique<clsImpaginatore>(dispositivo);
    try {
        ip->TPrt = this;
        m_job = ip.get();
        clsSQLTab tab;
        ip->ImpostaFont(m_FontName, m_FontSize, m_FontBold, m_FontItalic, m_BigCells);
        ip->Stampante->OpenPrintProcedure();
        ip->Stampante->PrintMarginiImposta(m_MarginLeft, m_MarginRight, m_MarginTop, m_MarginBottom);
        const bool ok = tab.AttuatoreStampa_SQL(*ip, rs, QString(), Titolo, 0);
        // Cancelled if layout reports failure, or if CancelJob was called even though layout
        // reached its end. In both cases no preview is shown.
        m_StampaAnnullata = !ok || m_cancelRequested;
        fineLayout();
        if (m_StampaAnnullata) {
            ip->TPrt = nullptr;
        } else {
            // The dialog is a local object, and m_preview lets CancelJob reach it while Apri
            // blocks. The pointer is cleared as soon as Apri returns, before the dialog is
            // destroyed.
            frmPreView preview;
            m_preview = &preview;
            preview.Apri(*ip);
            m_preview = nullptr;
            ip->Stampante->ClosePrintProcedure();
            ip->TPrt = nullptr;
        }
    } catch (const std::exception &e) {
        // A failure once the job started ends it cleanly: data closed, busy
        // pointer back where it was, nothing left recorded, one message.
        m_preview = nullptr;
        m_StampaAnnullata = true;
        // Releases the data if the failure came before that point. A second error at this stage is
        // swallowed, so the first one is the one reported.
        try {
            fineLayout();
        } catch (...) {
        }
        // Closes the waits that were opened during the job and never ended, going back to the
        // count at the start but not below it.
        while (Globale::NrAttese() > attesePrima)
            Globale::FineAttesa();
        // A job the host asked to stop ends silently, whatever its last read hit.
        if (!m_cancelRequested) {
            const auto *ve = dynamic_cast<const vb::Error *>(&e);
            Globale::MsgBoxOk(QStringLiteral("Error:\n\n")
                              + (ve ? ve->Description() : QString::fromLocal8Bit(e.what())));
        }
    }
    // The job is destroyed while m_busy is still set, so no new job can start before the old one
    // is gone.
    ip.reset();
    if (io) {
        m_job = nullptr;
        m_busy = false;
    }
}

// Preloads the dialog with the current font and copies the choice back. The dialog object is made
// on first use, belongs to this control and serves both dialog methods.
void tykTPrt::DialogPrtFont()
{
    if (!m_Dialog)
        m_Dialog = new forms::CommonDialog(this);
    forms::CommonDialog &Dialog = *m_Dialog;
    Dialog.FontName = m_FontName;
    Dialog.FontSize = m_FontSize;
    Dialog.FontBold = m_FontBold;
    Dialog.FontItalic = m_FontItalic;
    Dialog.Flags = 0x10402;
    // Cancelling arrives as an exception from ShowFont, which skips the assignments after it, so
    // the four font settings change together or not at all.
    Dialog.CancelError = true;
    try {
        Dialog.ShowFont();
        m_FontName = Dialog.FontName;
        m_FontSize = static_cast<float>(Dialog.FontSize);
        m_FontBold = Dialog.FontBold;
        m_FontItalic = Dialog.FontItalic;
    } catch (const vb::Error &) {
        // Cancelled: the font stays as it was.
    }
}

void tykTPrt::DialogSetPrinter()
{
    if (!m_Dialog)
        m_Dialog = new forms::CommonDialog(this);
    forms::CommonDialog &Dialog = *m_Dialog;
    gdi::Printer &printer = gdi::CurrentPrinter();
    try {
        // A document still open on the printer is ended before the user can choose another one.
        // The same test follows the dialog.
        if (printer.HasDocument())
            printer.EndDoc();
        Dialog.PrinterDefault = true;
        Dialog.CancelError = true;
        Dialog.Flags = 64;
        Dialog.ShowPrinter();
        if (printer.HasDocument())
            printer.EndDoc();
    } catch (const vb::Error &) {
        // Cancelled or refused: the printer stays as it was.
    }
}

// The property page calls this by name after applying, once for each property. An empty name is
// ignored.
void tykTPrt::MyPropertyChanged(const QString &Nome)
{
    if (!Nome.isEmpty())
        emit PropertyChanged(Nome);
}

// The host answers by writing through the pointer, which must not be null. The cancel flag is
// tested after the signal, so a CancelJob made inside the handler counts at once, and a handler
// that writes false cannot undo an earlier request.
void tykTPrt::RaiseCancelWork(bool *Cancel)
{
    emit CancelWork(Cancel);
    if (m_cancelRequested)
        *Cancel = true;
}

// Announces the start of a page by number, with the same cancel rule as RaiseCancelWork.
void tykTPrt::RaiseNewPageStart(int NrPagina, bool *Cancel)
{
    emit NewPageStart(NrPagina, Cancel);
    if (m_cancelRequested)
        *Cancel = true;
}

// The counterpart for the end of a page; a cancel requested during the page is reported here at
// the latest.
void tykTPrt::RaiseNewPageEnd(int NrPagina, bool *Cancel)
{
    emit NewPageEnd(NrPagina, Cancel);
    if (m_cancelRequested)
        *Cancel = true;
}

// The settings of a newly placed control. The same values stand as defaults in ReadProperties and
// WriteProperties, and all three have to change together.
void tykTPrt::InitProperties()
{
    m_DateOnFoot = true;
    m_DateText = QStringLiteral("Stampa del ");
    m_DateFormat = QStringLiteral("dd/mm/yy hh:nn");
    m_PageNumber = true;
    m_PageNumberText = QStringLiteral("Pag. ");
    m_PageNumberStart = 1;
    m_FootText.clear();
    m_MarginTop = m_MarginLeft = m_MarginRight = m_MarginBottom = 15;
    m_FontName = QStringLiteral("Times New Roman");
    m_FontSize = 10;
    m_FontBold = false;
    m_FontItalic = false;
    m_BigCells = false;
}

// Loads the settings, taking the default for a name the bag does not hold. The numeric conversions
// can raise vb::Error, which goes to the caller with the earlier settings already replaced.
void tykTPrt::ReadProperties(com::PropertyBag &bag)
{
    m_DateOnFoot = bag.ReadProperty(QStringLiteral("DateOnFoot"), true).toBool();
    m_DateText = bag.ReadProperty(QStringLiteral("DateText"), QStringLiteral("Stampa del ")).toString();
    m_DateFormat = bag.ReadProperty(QStringLiteral("DateFormat"), QStringLiteral("dd/mm/yy hh:nn")).toString();
    m_PageNumber = bag.ReadProperty(QStringLiteral("PageNumber"), true).toBool();
    m_PageNumberText = bag.ReadProperty(QStringLiteral("PageNumberText"), QStringLiteral("Pag. ")).toString();
    m_PageNumberStart = vb::CInt(bag.ReadProperty(QStringLiteral("PageNumberStart"), 1));
    m_MarginTop = vb::CSng(bag.ReadProperty(QStringLiteral("MarginTop"), 15));
    m_MarginLeft = vb::CSng(bag.ReadProperty(QStringLiteral("MarginLeft"), 15));
    m_MarginRight = vb::CSng(bag.ReadProperty(QStringLiteral("MarginRight"), 15));
    m_MarginBottom = vb::CSng(bag.ReadProperty(QStringLiteral("MarginBottom"), 15));
    m_FontName = bag.ReadProperty(QStringLiteral("FontName"), QStringLiteral("Times New Roman")).toString();
    m_FontSize = vb::CSng(bag.ReadProperty(QStringLiteral("FontSize"), 10));
    m_FontBold = bag.ReadProperty(QStringLiteral("FontBold"), false).toBool();
    m_FontItalic = bag.ReadProperty(QStringLiteral("FontItalic"), false).toBool();
    m_BigCells = bag.ReadProperty(QStringLiteral("BigCells"), false).toBool();
    m_FootText = bag.ReadProperty(QStringLiteral("FootText"), QString()).toString();
}

// The last argument is the default, and a property bag leaves out a value equal to it. A margin of
// 15 is therefore not stored and comes back through the default in ReadProperties; a different
// default there would change the margins of saved forms.
void tykTPrt::WriteProperties(com::PropertyBag &bag) const
{
    bag.WriteProperty(QStringLiteral("DateOnFoot"), m_DateOnFoot, true);
    bag.WriteProperty(QStringLiteral("DateText"), m_DateText, QStringLiteral("Stampa del "));
    bag.WriteProperty(QStringLiteral("DateFormat"), m_DateFormat, QStringLiteral("dd/mm/yy hh:nn"));
    bag.WriteProperty(QStringLiteral("PageNumber"), m_PageNumber, true);
    bag.WriteProperty(QStringLiteral("PageNumberText"), m_PageNumberText, QStringLiteral("Pag. "));
    bag.WriteProperty(QStringLiteral("PageNumberStart"), m_PageNumberStart, 1);
    bag.WriteProperty(QStringLiteral("MarginTop"), m_MarginTop, 15);
    bag.WriteProperty(QStringLiteral("MarginLeft"), m_MarginLeft, 15);
    bag.WriteProperty(QStringLiteral("MarginRight"), m_MarginRight, 15);
    bag.WriteProperty(QStringLiteral("MarginBottom"), m_MarginBottom, 15);
    bag.WriteProperty(QStringLiteral("FontName"), m_FontName, QStringLiteral("Times New Roman"));
    bag.WriteProperty(QStringLiteral("FontSize"), m_FontSize, 10);
    bag.WriteProperty(QStringLiteral("FontBold"), m_FontBold, false);
    bag.WriteProperty(QStringLiteral("FontItalic"), m_FontItalic, false);
    bag.WriteProperty(QStringLiteral("BigCells"), m_BigCells, false);
    bag.WriteProperty(QStringLiteral("FootText"), m_FootText, QString());
}

void tykTPrt::setDesignMode(bool on)
{
    // Set first, because the resize made by FaceSize leads to resizeEvent, which reads it.
    m_design = on;
    if (on) {
        FaceSize();
        show();
    } else {
        hide();
    }
}

// Room for the name with two letters' width on each side, and three text lines high: 48 pixels for
// a line height of 16.
void tykTPrt::FaceSize()
{
    const QFontMetrics fm(font());
    resize(fm.horizontalAdvance(QStringLiteral("XXGridpressXX")), 3 * fm.height());
}

void tykTPrt::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    if (!m_design || m_resizing)
        return;
    // The face keeps its own size whatever the designer asks; the guard keeps
    // the size change made here from coming back.
    m_resizing = true;
    FaceSize();
    m_resizing = false;
}

// Two lines of text, starting a quarter line from the top: with a line height of 16 they begin at
// 4 and 20 and end at 36, within the 48 of FaceSize. drawText expects the baseline, hence the
// added ascent.
void tykTPrt::paintEvent(QPaintEvent *)
{
    if (!m_design)
        return;
    QPainter p(this);
    const QFontMetrics fm(font());
    const int x = fm.horizontalAdvance(QStringLiteral("XX"));
    int y = fm.height() / 4;
    p.drawText(x, y + fm.ascent(), QStringLiteral("Gridpress"));
    y += fm.height();
    p.drawText(x, y + fm.ascent(), QStringLiteral("v1.00"));
}

/*
 * Drives a tykTPrt control through preview and print jobs on small tables, and checks the events,
 * dialogs, printed text and busy count that result. A preview is modal, so the call that starts a
 * job returns only after the preview closes; whatever must act on it is queued with
 * QuandoAnteprima beforehand and runs from a timer inside that call. Expected dialogs are likewise
 * scripted before the action that raises them. The busy count in Globale outlives a single test,
 * so a job has to leave it as it found it.
 */
#include "Fixture.h"
#include "gridpress/Globale.h"
#include "gridpress/frmPreView.h"
#include "platform/com/PropertyBag.h"
#include "platform/forms/ScriptedDialogs.h"
#include "platform/gdi/Printer.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>

using namespace gridpress;
using fixture::Banco;

namespace {
// Runs `azione` on the preview once it is shown and laid out (it is modal, so
// the test's own code is blocked inside the control's call meanwhile).
void QuandoAnteprima(std::function<void(frmPreView &)> azione)
{
    // The timer lives until a preview turns up, so queue an action only for a job that does open
    // one. Actions that capture a test's locals by reference rely on those locals still existing
    // at that moment.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, azione] {
        auto *p = qobject_cast<frmPreView *>(QApplication::activeModalWidget());
        // A tick is skipped while no preview is the active modal window and while its layout is
        // pending, so the page count is read only once it is settled.
        if (!p || !p->isVisible() || p->LayoutPendente())
            return;
        // Stopped before the action runs, because a message box raised by the action spins the
        // event loop and another tick would run it again. Deleting the timer directly would
        // destroy this lambda and its captured action while they execute.
        timer->stop();
        timer->deleteLater();
        azione(*p);
    });
    timer->start();
}

void Premi(frmPreView &p, const char *nome)
{
    // click() runs the connected slots before it returns, so a test can check the outcome on its
    // next line. The name must be the objectName of an existing button, since the found pointer is
    // used directly.
    p.findChild<QPushButton *>(QString::fromLatin1(nome))->click();
}

void Righe(fixture::Db &db, int n)
{
    // Row i holds "Salita i" and i * 1.5, so row 2 is "Salita 2" with 3.0. With n = 0 the table
    // exists but has no rows, which is what the empty-query case needs.
    db.Exec(QStringLiteral("CREATE TABLE [Salite] ([Nome] TEXT(50), [Lunghezza] DOUBLE)"));
    for (int i = 1; i <= n; ++i)
        db.Exec(QStringLiteral("INSERT INTO [Salite] VALUES (?, ?)"), {QStringLiteral("Salita %1").arg(i), i * 1.5});
}
} // namespace

TEST(Control, EmptyQueryAndBadQueryEndWithTheirMessage)
{
    forms::ScriptedDialogs dialogs;
    Banco b;
    fixture::Db db;
    Righe(db, 0);
    int eventi = 0;
    // Must stay at zero: neither the empty result nor the missing table may get as far as starting
    // a page.
    QObject::connect(&b.control, &tykTPrt::NewPageStart, [&](int, bool *) { ++eventi; });
    dialogs.msgBox(forms::vbOK, QStringLiteral("La tabella e' vuota"));
    b.control.StartPreviewSQL(db.db.get(), QStringLiteral("SELECT * FROM [Salite]"), QStringLiteral("T"));
    dialogs.msgBox(forms::vbOK, QStringLiteral("Error:\n\n"));
    b.control.StartPreviewSQL(db.db.get(), QStringLiteral("SELECT * FROM [Mancante]"), QStringLiteral("T"));
    EXPECT_EQ(0, dialogs.remaining());
    // Index 1 is the second dialog, the error one; index 0 was the empty-table message.
    EXPECT_EQ(QStringLiteral("Gridpress"), dialogs.shown().at(1).title);
    EXPECT_EQ(0, dialogs.shown().at(1).style);
    EXPECT_EQ(0, eventi);
    EXPECT_EQ(0, Globale::NrAttese());
    // The database belongs to the caller, so even a failed job leaves it open.
    EXPECT_TRUE(db.db->IsOpen());
}

TEST(Control, CancelAtFirstPageShowsNoPreview)
{
    Banco b;
    fixture::Db db;
    Righe(db, 3);
    // The flag is an out argument: setting it on the first page cancels the job. No action is
    // queued to close a preview, so one that opened here would block the call below.
    QObject::connect(&b.control, &tykTPrt::NewPageStart, [](int, bool *c) { *c = true; });
    b.control.StartPreviewSQL(db.db.get(), QStringLiteral("SELECT * FROM [Salite]"), QStringLiteral("T"));
    EXPECT_TRUE(b.control.StampaAnnullata());
    EXPECT_EQ(0, Globale::NrAttese());
    EXPECT_FALSE(b.control.IsBusy());
}

TEST(Control, PreviewClosesAndTheCallReturns)
{
    Banco b;
    fixture::Db db;
    Righe(db, 3);
    // Starts at -1 so that an action that never ran cannot be mistaken for a preview with no
    // pages.
    int pagine = -1;
    QuandoAnteprima([&](frmPreView &p) {
        pagine = p.NrPagine();
        EXPECT_EQ(QStringLiteral(" Pagina : 1/1"), p.findChild<QLabel *>(QStringLiteral("panPagina"))->text());
        Premi(p, "cmdChiudi");
    });
    b.control.StartPreviewSQL(db.db.get(), QStringLiteral("SELECT * FROM [Salite]"), QStringLiteral("Salite"));
    EXPECT_EQ(1, pagine);
    // Closing the preview without printing does not count as cancelling the job.
    EXPECT_FALSE(b.control.StampaAnnullata());
    EXPECT_EQ(0, Globale::NrAttese());
}

TEST(Control, RecordsetJobLeavesTheCallersRecordsetOpen)
{
    Banco b;
    fixture::Db db;
    Righe(db, 3);
    // The test keeps ownership and lends the control a plain pointer, so the job must not close
    // the recordset when it ends.
    auto rs = db.Open(QStringLiteral("SELECT * FROM [Salite]"));
    QuandoAnteprima([](frmPreView &p) { Premi(p, "cmdChiudi"); });
    b.control.StartPreviewRecordset(rs.get(), QStringLiteral("Salite"));
    EXPECT_TRUE(rs->IsOpen());
    EXPECT_EQ(0, Globale::NrAttese());
}

TEST(Control, FailureMidwayEndsTheJobCleanly)
{
    forms::ScriptedDialogs dialogs;
    dialogs.msgBox(forms::vbOK, QStringLiteral("Error:"));
    Banco b;
    fixture::Db db;
    Righe(db, 100);
    // The host closes its database while the table is measured.
    QObject::connect(&b.control, &tykTPrt::CancelWork, [&](bool *) { db.db->Close(); });
    Globale::IniziaAttesa();   // a busy section of the host's stays open
    b.control.StartPreviewSQL(db.db.get(), QStringLiteral("SELECT * FROM [Salite]"), QStringLiteral("T"));
    EXPECT_EQ(0, dialogs.remaining());
    EXPECT_TRUE(b.control.StampaAnnullata());
    EXPECT_FALSE(b.control.IsBusy());
    // The count is 1, not 0: the failed job undoes its own busy sections and leaves the host's
    // alone. Resetting the count to zero would pass with no host section open, but not here.
    EXPECT_EQ(1, Globale::NrAttese());
    Globale::FineAttesa();
}

TEST(Control, PrintRequestAndEndPrintDecideWhatHappens)
{
    Banco b;
    fixture::Db db;
    Righe(db, 3);
    QStringList eventi;
    int richieste = 0;
    // Request 1 sets cancel to true; requests 2 and 3 set it to false and go on to print.
    QObject::connect(&b.control, &tykTPrt::PrintRequest, [&](bool *cancel) {
        eventi << QStringLiteral("PrintRequest");
        *cancel = ++richieste == 1;   // the first request is refused
    });
    int fini = 0;
    QObject::connect(&b.control, &tykTPrt::EndPrint, [&](bool *chiudi) {
        eventi << QStringLiteral("EndPrint");
        *chiudi = ++fini == 2;       // leave the preview open after the first print
    });
    QuandoAnteprima([&](frmPreView &p) {
        Premi(p, "cmdStampa");   // refused: nothing printed
        // Showing the preview puts no text on this surface either, so an empty list here proves
        // that the refused request printed nothing.
        EXPECT_TRUE(b.surface.calls(QStringLiteral("Print")).isEmpty());
        Premi(p, "cmdStampa");   // printed, stays open
        EXPECT_TRUE(p.isVisible());
        Premi(p, "cmdStampa");   // printed again, closes
    });
    b.control.StartPreviewSQL(db.db.get(), QStringLiteral("SELECT * FROM [Salite]"), QStringLiteral("T"));
    // Three clicks give three requests but two EndPrint events, because a refused request never
    // reaches the end of a print.
    EXPECT_EQ((QStringList{"PrintRequest", "PrintRequest", "EndPrint", "PrintRequest", "EndPrint"}), eventi);
    QStringList stampati;
    for (const auto &c : b.surface.calls(QStringLiteral("Print")))
        stampati << c.text;
    // The count compares whole strings, so the leading space printed with the cell text is part of
    // the match. Two completed prints of one table give 2.
    EXPECT_EQ(2, stampati.count(QStringLiteral(" Salita 1")));
}

namespace {
// A printer that fails: mid-document on a given text, or when the document ends.
struct StampanteGuasta : SuperficieGdi
{
    using SuperficieGdi::SuperficieGdi;
    // The whole text must match, and an empty testoGuasto turns the failure off. Texts before the
    // match still reach the base class, so the document has already begun when the error is
    // thrown.
    void Print(const QString &t) override
    {
        if (!testoGuasto.isEmpty() && t == testoGuasto)
            throw vb::Error(gdi::errPrinterError, QStringLiteral("Stampante non in linea"));
        SuperficieGdi::Print(t);
    }
    // Fails through its return value, where Print fails by throwing, so the control's two error
    // paths can be tested apart.
    bool EndDoc() override { return !fineGuasta; }
    void KillDoc() override { ++annullati; }
    QString testoGuasto;
    bool fineGuasta = false;
    int annullati = 0;
};
} // namespace

TEST(Control, PrinterFailureIsReportedOnceAndThePreviewStaysUsable)
{
    forms::ScriptedDialogs dialogs;
    // Wired by hand because Banco brings its own printer. The declaration order matters: the
    // control is destroyed before the printer it points to, and the printer before its surface.
    fixture::StampanteFissa surface(1070, 1500, 10.0);
    StampanteGuasta printer(surface);
    tykTPrt c;
    c.setDispositivo(&printer);
    fixture::Db db;
    Righe(db, 3);
    int fini = 0;
    QObject::connect(&c, &tykTPrt::EndPrint, [&](bool *) { ++fini; });
    // The order follows the two clicks below: first the text of the thrown error, then the message
    // for a document that EndDoc could not complete.
    dialogs.msgBox(forms::vbOK, QStringLiteral("Stampante non in linea"));
    dialogs.msgBox(forms::vbOK, QStringLiteral("Errore durante la stampa"));
    QuandoAnteprima([&](frmPreView &p) {
        printer.testoGuasto = QStringLiteral(" Salita 2");
        Premi(p, "cmdStampa");   // fails mid-document: abandoned
        EXPECT_EQ(1, printer.annullati);
        EXPECT_EQ(0, Globale::NrAttese());
        // Cleared so that the second print gets past " Salita 2" and reaches the failing EndDoc.
        printer.testoGuasto.clear();
        printer.fineGuasta = true;
        Premi(p, "cmdStampa");   // the document cannot be completed
        EXPECT_TRUE(p.isVisible());
        Premi(p, "cmdChiudi");
    });
    c.StartPreviewSQL(db.db.get(), QStringLiteral("SELECT * FROM [Salite]"), QStringLiteral("T"));
    EXPECT_EQ(0, dialogs.remaining());
    EXPECT_EQ(0, fini);   // a failed print is never reported as finished
    EXPECT_EQ(0, Globale::NrAttese());
}

TEST(Control, PropertiesPersistInOrderAndOnlyWhenChanged)
{
    tykTPrt c;
    com::PropertyBag bag;
    // A new control holds only default values, so nothing is written.
    c.WriteProperties(bag);
    EXPECT_TRUE(bag.keys().isEmpty());

    c.setProperty("MarginTop", 20.0f);
    c.setProperty("FootText", QStringLiteral("Veloxia 2.0"));
    c.setProperty("BigCells", true);
    c.WriteProperties(bag);
    // FootText was set before BigCells but is stored after it: the order comes from the control,
    // not from the order of the setters.
    EXPECT_EQ((QStringList{"MarginTop", "BigCells", "FootText"}), bag.keys());

    tykTPrt d;
    d.ReadProperties(bag);
    // The bag also records requests for names it does not hold, so all the properties are listed
    // although only three were stored.
    EXPECT_EQ((QStringList{"DateOnFoot", "DateText", "DateFormat", "PageNumber", "PageNumberText", "PageNumberStart",
                           "MarginTop", "MarginLeft", "MarginRight", "MarginBottom", "FontName", "FontSize",
                           "FontBold", "FontItalic", "BigCells", "FootText"}),
              bag.reads());
    EXPECT_FLOAT_EQ(20.0f, d.property("MarginTop").toFloat());
    // MarginLeft was never stored, so reading falls back to its default of 15.
    EXPECT_FLOAT_EQ(15.0f, d.property("MarginLeft").toFloat());
    EXPECT_EQ(QStringLiteral("Veloxia 2.0"), d.FootText());
    EXPECT_TRUE(d.property("BigCells").toBool());
    EXPECT_EQ(QStringLiteral("Times New Roman"), d.property("FontName").toString());
}

TEST(Control, DialogsAndNotifications)
{
    forms::ScriptedDialogs dialogs;
    tykTPrt c;
    dialogs.cancel(forms::ScriptedDialogs::Kind::Font);
    c.DialogPrtFont();
    EXPECT_EQ(QStringLiteral("Times New Roman"), c.property("FontName").toString());
    EXPECT_EQ(0x10402, dialogs.shown().at(0).style);
    // The dialog opens on the control's current font, and cancelling it leaves that font in place.
    EXPECT_EQ(QStringLiteral("Times New Roman"), dialogs.shown().at(0).fontName);
    dialogs.font(QStringLiteral("Arial"), 12, true, false);
    c.DialogPrtFont();
    EXPECT_EQ(QStringLiteral("Arial"), c.property("FontName").toString());
    EXPECT_FLOAT_EQ(12.0f, c.property("FontSize").toFloat());
    EXPECT_TRUE(c.property("FontBold").toBool());

    QStringList cambiate;
    QObject::connect(&c, &tykTPrt::PropertyChanged, [&](const QString &n) { cambiate << n; });
    // An empty name raises no signal, so only FootText is collected below.
    c.MyPropertyChanged(QString());
    c.MyPropertyChanged(QStringLiteral("FootText"));
    EXPECT_EQ(QStringList{"FootText"}, cambiate);

    // The printer set-up dialog; cancelled, nothing changes.
    dialogs.cancel(forms::ScriptedDialogs::Kind::Printer);
    c.DialogSetPrinter();
    // Index 2, since the two font dialogs above were recorded first; the about boxes follow at 3
    // and 4.
    EXPECT_EQ(64, dialogs.shown().at(2).style);

    // The about box is the same each time.
    dialogs.msgBox(forms::vbOK).msgBox(forms::vbOK);
    c.ViewAboutBox();
    c.ViewAboutBox();
    EXPECT_EQ(dialogs.shown().at(3).prompt, dialogs.shown().at(4).prompt);
    EXPECT_EQ(QStringLiteral("Arial"), c.property("FontName").toString());
}

TEST(Control, DesignFaceKeepsItsSize)
{
    QWidget form;
    auto *c = new tykTPrt(&form);
    form.show();
    c->setDesignMode(true);
    // Taken after design mode is switched on, because that is the size the control must return to
    // when resized.
    const QSize fissa = c->size();
    c->resize(500, 300);
    EXPECT_EQ(fissa, c->size());
    EXPECT_GT(fissa.width(), 0);
}

TEST(Control, RealJobToPdf)
{
    // A negative result means the tool could not be started or crashed; an ordinary exit code,
    // even a non-zero one, lets the test go on.
    if (QProcess::execute(QStringLiteral("pdftotext"), {QStringLiteral("-v")}) < 0)
        GTEST_SKIP() << "pdftotext missing";
    testenv::Scratch cartella;
    const QString pdf = cartella.file(QStringLiteral("salite.pdf"));
    gdi::Printer &printer = gdi::CurrentPrinter();
    if (!printer.IsPdf())
        GTEST_SKIP() << "a real printer is installed";
    // This printer object is shared by the whole process, so the file name is cleared again after
    // the job.
    printer.SetOutputFileName(pdf);
    tykTPrt c;
    c.setProperty("FootText", QStringLiteral("Veloxia 2.0"));
    fixture::Db db;
    Righe(db, 60);
    // Asks for the preview to close after the first print, so the action needs no click on
    // cmdChiudi.
    QObject::connect(&c, &tykTPrt::EndPrint, [](bool *chiudi) { *chiudi = true; });
    int pagine = 0;
    QuandoAnteprima([&](frmPreView &p) {
        pagine = p.NrPagine();
        Premi(p, "cmdStampa");
    });
    c.StartPreviewSQL(db.db.get(), QStringLiteral("SELECT [Nome] AS [Nome Salita], [Lunghezza] FROM [Salite]"),
                      QStringLiteral("Dati delle Salite|Elenco"));
    printer.SetOutputFileName(QString());
    ASSERT_TRUE(QFile::exists(pdf));
    if (qEnvironmentVariableIsSet("VX_KEEP_PDF"))
        QFile::copy(pdf, qEnvironmentVariable("VX_KEEP_PDF"));
    QProcess p;
    // The final "-" sends the extracted text to standard output, where it is read below.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString testo = QString::fromUtf8(p.readAllStandardOutput());
    if (qEnvironmentVariableIsSet("VX_SHOW_PDF"))
        qInfo().noquote() << testo;
    EXPECT_TRUE(testo.contains(QStringLiteral("Dati delle Salite")));
    EXPECT_TRUE(testo.contains(QStringLiteral("Lunghezza")));
    EXPECT_TRUE(testo.contains(QStringLiteral("Salita 60")));
    EXPECT_TRUE(testo.contains(QStringLiteral("Veloxia 2.0")));
    EXPECT_TRUE(testo.contains(QStringLiteral("Pag. %1").arg(pagine)));
    // Character 12 is the form feed that pdftotext puts after a page. Three pages give 3 + 0 when
    // the text ends with one, or 2 + 1 when the last is absent.
    EXPECT_EQ(pagine, testo.count(QChar(12)) + (testo.endsWith(QChar(12)) ? 0 : 1));
}

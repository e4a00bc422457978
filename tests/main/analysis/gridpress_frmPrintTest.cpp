// The print dialog with the real control from libgridpress.so beside the tests.
#include "main/analysis/frmPrint.h"
#include "main/shell/bikeroutine.h"
#include "platform/com/com.h"
#include "platform/forms/Forms.h"
#include "platform/gdi/Printer.h"
#include "platform/forms/ScriptedDialogs.h"
#include "platform/profile/profile.h"
#include "platform/vb/Files.h"
#include "platform/vb/vb.h"
#include "support/DamagedDb.h"
#include "support/SampleDb.h"
#include "support/testenv.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>

using namespace bikeroutine;

namespace {
// What each test of the dialog needs: a settings file of its own, scripted answers to the dialogs
// and a clean end. The destructor's body runs before the members go, so the form is unloaded, and
// writes its margins, while the scratch folder still exists. Of the members, scratch is declared
// first and so is removed last.
struct Ambiente
{
    Ambiente()
    {
        // The new folder has no settings file yet, so the dialog starts from its defaults unless a
        // test saves something first.
        IniFile = scratch.file(QStringLiteral("veloxia.ini"));
        // A message box nobody queued fails the test, so a test also proves that no other question
        // came up.
        dialogs.setOnUnexpected([](const QString &d) { ADD_FAILURE() << "unexpected dialog: " << d.toStdString(); });
    }
    ~Ambiente()
    {
        forms::Forms::unload<frmPrint>();
        DbBike.reset();
    }
    testenv::Scratch scratch;
    forms::ScriptedDialogs dialogs;
};

// The four margins are control arrays, named with their index: 0 is the right margin and 2 the top
// one. The same index joins a box to its bar and its label.
QLineEdit *Box(frmPrint *f, int i) { return f->findChild<QLineEdit *>(QStringLiteral("Text1(%1)").arg(i)); }
QScrollBar *Bar(frmPrint *f, int i) { return f->findChild<QScrollBar *>(QStringLiteral("VScroll1(%1)").arg(i)); }
// Takes any widget, because the buttons of both the dialog and the preview are looked up with it.
QPushButton *Button(QWidget *f, const char *n) { return f->findChild<QPushButton *>(QString::fromLatin1(n)); }

// The print dialog set up for the athletes' table.
frmPrint *TabellaAtleti()
{
    frmPrint *f = forms::Forms::get<frmPrint>();
    // The aliases in the query name the columns. The query runs on DbBike, so a test sets that
    // before it presses Print.
    f->PrintSQL = QStringLiteral("SELECT [IDPersonale] AS [Codice],[Cognome],[Nome] FROM [Dati Personali]");
    f->Titolo = QStringLiteral("Dati Personali");
    return f;
}

// Runs `azione` on the preview window once it is on screen and laid out.
void QuandoAnteprima(std::function<void(QWidget &)> azione)
{
    // Pressing Print does not return while the modal preview is open, so the action must be
    // arranged beforehand. A timer looks for the preview every 10 ms from inside its event loop.
    auto *timer = new QTimer;
    timer->setInterval(10);
    // The timer and the action are captured by value, since this function returns long before they
    // are used. What the action itself holds by reference must live until the click on Print
    // returns.
    QObject::connect(timer, &QTimer::timeout, [timer, azione] {
        QWidget *p = QApplication::activeModalWidget();
        // Another modal window, or none, means the preview is not there yet: wait for the next
        // tick.
        if (!p || p->objectName() != QStringLiteral("frmPreView") || !p->isVisible())
            return;
        QWidget *foglio = p->findChild<QWidget *>(QStringLiteral("picFoglio"));
        if (!foglio || !foglio->isVisible())
            return;
        // Stopped before the action runs: the action opens message boxes, and a tick arriving
        // meanwhile would run it a second time. The timer is deleted later because its own signal
        // is still being handled.
        timer->stop();
        timer->deleteLater();
        azione(*p);
    });
    timer->start();
}
} // namespace

TEST(FrmPrint, FirstRunShowsDefaultMarginsAndTheProgramInTheFooter)
{
    Ambiente a;
    frmPrint *f = forms::Forms::get<frmPrint>();
    ASSERT_NE(nullptr, f->tykTPrt1);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(QStringLiteral("15"), Box(f, i)->text()) << i;
        // The bars run upside down: value = 100 - margin, so 15 mm stands at 85.
        EXPECT_EQ(85, Bar(f, i)->value()) << i;
    }
    EXPECT_EQ(App::EXEName() + QStringLiteral(" %1.%2").arg(App::Major()).arg(App::Minor()),
              f->tykTPrt1->property("FootText").toString());
    // Cancel is for a running job, and none has started.
    EXPECT_FALSE(Button(f, "cmdCancel")->isEnabled());
    EXPECT_TRUE(f->Tag.isEmpty());
}

TEST(FrmPrint, ExtremeMarginsSurviveARestart)
{
    Ambiente a;
    frmPrint *f = forms::Forms::get<frmPrint>();
    // Both ends of the scale: 100 - 100 = 0 mm and 100 - 0 = 100 mm. The control's properties must
    // follow at once, before anything is saved.
    Bar(f, 0)->setValue(100);   // right: 0 mm
    Bar(f, 2)->setValue(0);     // top: 100 mm
    EXPECT_FLOAT_EQ(0.0f, f->tykTPrt1->property("MarginRight").toFloat());
    EXPECT_FLOAT_EQ(100.0f, f->tykTPrt1->property("MarginTop").toFloat());
    ASSERT_TRUE(forms::Forms::unload<frmPrint>());
    // A margin of 0 has to be stored and read back as 0; taken for a missing value it would return
    // as the default 15.
    EXPECT_EQ(QStringLiteral("0"), profile::GetIniString(IniFile, "frmPrint", "marg_r", "x"));
    EXPECT_EQ(QStringLiteral("100"), profile::GetIniString(IniFile, "frmPrint", "marg_t", "x"));
    // The old pointer went with the unloaded form, so f is fetched anew, and this load reads the
    // file just written.
    f = forms::Forms::get<frmPrint>();
    EXPECT_EQ(QStringLiteral("0"), Box(f, 0)->text());
    EXPECT_EQ(QStringLiteral("100"), Box(f, 2)->text());
    EXPECT_EQ(0, Bar(f, 2)->value());
    // The left margin was not touched, so the extremes of the others must not have spilled over to
    // it.
    EXPECT_FLOAT_EQ(15.0f, f->tykTPrt1->property("MarginLeft").toFloat());
}

TEST(FrmPrint, MarginLabelsShowTheirWholeTextBesideTheirBoxes)
{
    Ambiente a;
    frmPrint *f = forms::Forms::get<frmPrint>();
    auto *pannello = f->findChild<QWidget *>(QStringLiteral("Picture1"));
    auto *ok = Button(f, "Command1");
    for (int i = 0; i < 4; ++i) {
        auto *etichetta = f->findChild<QLabel *>(QStringLiteral("Label2(%1)").arg(i));
        // A label narrower than its size hint would cut its text.
        EXPECT_LE(etichetta->sizeHint().width(), etichetta->width()) << i;
        // From here on each control must end before the next begins, from left to right: label,
        // box, bar and then the OK button.
        EXPECT_LE(etichetta->geometry().right(), Box(f, i)->x()) << i;
        EXPECT_LE(Box(f, i)->geometry().right(), Bar(f, i)->x()) << i;
        EXPECT_LT(Bar(f, i)->geometry().right(), ok->x()) << i;
    }
    EXPECT_LE(ok->geometry().right(), pannello->width());
    EXPECT_LE(pannello->geometry().right(), f->width());
}

// The caller's caption is read whole in the title bar, and the dialog keeps its
// width for a short one.
TEST(FrmPrint, TheCaptionOfItsCallerFitsTheDialog)
{
    Ambiente a;
    frmPrint *f = forms::Forms::get<frmPrint>();
    // Taken before any caption is set, as the width to which the dialog has to return.
    const int design = f->width();
    const QString caption = QStringLiteral("Stampa di  Prestazioni in Allenamento");
    f->setCaption(caption);
    QFont bold = f->font();
    bold.setBold(true);
    // Measured in bold, the wider face, with 120 px more for what else the title bar holds.
    EXPECT_GE(f->width(), QFontMetrics(bold).horizontalAdvance(caption) + 120);
    f->setCaption(QStringLiteral("Stampa..."));
    // The width is worked out afresh for each caption: a short one after a long one brings the
    // dialog back to its first size.
    EXPECT_EQ(f->width(), design);
    forms::Forms::unload<frmPrint>();
}

TEST(FrmPrint, ARegistrationNamingAnotherLibraryGivesWayToTheOneBesideTheProgram)
{
    Ambiente a;
    const QString progId = QStringLiteral("Gridpress.tykTPrt");
    const QString nostra = QDir(App::Path()).filePath(QStringLiteral("libgridpress.so"));
    // The proper library is registered first, because the class id used below is looked up from
    // the ProgID and is known only once that exists.
    ASSERT_TRUE(com::RegisterLibrary(nostra));
    com::ServerClass classe;
    classe.clsid = com::ClsidFromProgID(progId);
    classe.progId = progId;
    classe.name = QStringLiteral("tykTPrt");
    classe.control = true;
    // Another copy of the library, here a file that is no library at all.
    const QString altra = a.scratch.file(QStringLiteral("libgridpress.so"));
    {
        QFile f(altra);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a library");
    }
    // The same class now points to the useless file. The ASSERT that follows makes sure the stage
    // is really set, or the test could pass without testing anything.
    com::RegisterServer(altra, {classe}, {});
    ASSERT_EQ(altra, com::InprocServer(classe.clsid));

    frmPrint *f = forms::Forms::get<frmPrint>();
    ASSERT_NE(nullptr, f->tykTPrt1);
    // Loading the dialog must also mend the registration, not just find the control. Canonical
    // paths are compared so that links or different spellings of one path do not matter.
    EXPECT_EQ(QFileInfo(nostra).canonicalFilePath(),
              QFileInfo(com::InprocServer(com::ClsidFromProgID(progId))).canonicalFilePath());
}

TEST(FrmPrint, PrintButtonRunsThePreviewAndAsksBeforePrinting)
{
    Ambiente a;
    testenv::SampleDb sample;
    DbBike = sample.shared();
    frmPrint *f = forms::Forms::get<frmPrint>();
    f->PrintSQL = QStringLiteral("SELECT [IDPercorso] AS [Nome Salita],[Lunghezza] FROM [Dati Salite]");
    f->Titolo = QStringLiteral("Dati delle Salite");
    // The answer is queued before Print is pressed, as the question comes up within that one call.
    a.dialogs.msgBox(forms::vbNo, QStringLiteral("Desideri Stampare?"));
    QuandoAnteprima([&](QWidget &p) {
        // The page counter is heard as what it counts.
        auto *nr = f->findChild<QLabel *>(QStringLiteral("lblNrPage"));
        // The counter belongs to the print dialog, which is why it is searched in f and not in the
        // preview p.
        QAccessibleInterface *heard = QAccessible::queryAccessibleInterface(nr);
        EXPECT_EQ(heard->text(QAccessible::Name).toStdString(), "Pagina Numero");
        EXPECT_EQ(heard->text(QAccessible::Value).toStdString(), "1");
        Button(&p, "cmdStampa")->click();   // answered No: nothing printed, the preview stays
        EXPECT_TRUE(p.isVisible());
        // Closing the preview ends its modal loop; without it the click on Print below would not
        // return.
        Button(&p, "cmdChiudi")->click();
    });
    Button(f, "cmdPrint")->click();
    EXPECT_EQ(0, a.dialogs.remaining());
    EXPECT_TRUE(Button(f, "cmdPrint")->isEnabled());
    EXPECT_FALSE(Button(f, "cmdCancel")->isEnabled());
    EXPECT_FALSE(f->findChild<QLabel *>(QStringLiteral("lblNrPage"))->isVisible());
    // The job works on the program's own database and must leave it open for the rest of the
    // program.
    EXPECT_TRUE(DbBike->IsOpen());
}

TEST(FrmPrint, PrintingAndLeavingThePreviewFollowTheAnswers)
{
    Ambiente a;
    testenv::SampleDb sample;
    DbBike = sample.shared();
    gdi::Printer &printer = gdi::CurrentPrinter();
    // The answers below are Yes, so with a real printer the test would put paper through it; the
    // PDF printer writes to the scratch folder instead.
    if (!printer.IsPdf())
        GTEST_SKIP() << "a real printer is installed";
    const QString pdf = a.scratch.file(QStringLiteral("atleti.pdf"));
    printer.SetOutputFileName(pdf);
    frmPrint *f = TabellaAtleti();
    // Four answers for two rounds: print and stay in the preview, then print and leave it. They
    // are used in this order, each question taking the next one.
    a.dialogs.msgBox(forms::vbYes, QStringLiteral("Desideri Stampare?"))
        .msgBox(forms::vbNo, QStringLiteral("Uscire dall'anteprima?"))
        .msgBox(forms::vbYes, QStringLiteral("Desideri Stampare?"))
        .msgBox(forms::vbYes, QStringLiteral("Uscire dall'anteprima?"));
    bool apertaDopoLaPrima = false;
    QuandoAnteprima([&](QWidget &p) {
        Button(&p, "cmdStampa")->click();
        // Noted between the two clicks: No to leaving must keep the preview open, or the second
        // click would have nothing to press.
        apertaDopoLaPrima = p.isVisible();
        // No click on the close button here: the Yes to leaving closes the preview by itself.
        Button(&p, "cmdStampa")->click();
    });
    Button(f, "cmdPrint")->click();
    printer.SetOutputFileName(QString());
    EXPECT_TRUE(apertaDopoLaPrima);
    EXPECT_EQ(0, a.dialogs.remaining());
    // Entry 1 is the first question about leaving. Masking with 0x70 keeps the icon bits of the
    // style and drops those for the buttons.
    EXPECT_EQ(forms::vbQuestion, a.dialogs.shown().at(1).style & 0x70);
    EXPECT_TRUE(QFile::exists(pdf));
    EXPECT_TRUE(Button(f, "cmdPrint")->isEnabled());
}

TEST(FrmPrint, CancelDuringLayoutStopsTheJob)
{
    Ambiente a;
    testenv::SampleDb sample;
    DbBike = sample.shared();
    frmPrint *f = forms::Forms::get<frmPrint>();
    f->PrintSQL = QStringLiteral("SELECT * FROM [Dati Salite]");
    f->Titolo = QStringLiteral("Salite");
    // The user presses "&Annulla" while page 1 is being built (the dialog's
    // handler lets the event loop run, so the click gets through).
    bool contatore = false;
    // A timer of 0 ms fires as soon as the event loop next runs, which is inside the click on
    // Print; set after that click, it would come too late.
    QTimer::singleShot(0, [&] {
        // Read before cancelling: it shows that the job had really begun and page 1 was being
        // counted.
        contatore = f->findChild<QLabel *>(QStringLiteral("lblNrPage"))->text() == QStringLiteral("1");
        Button(f, "cmdCancel")->click();
    });
    Button(f, "cmdPrint")->click();   // no preview: the job was cancelled
    EXPECT_TRUE(contatore);
    EXPECT_TRUE(Button(f, "cmdPrint")->isEnabled());
    EXPECT_FALSE(f->findChild<QLabel *>(QStringLiteral("Label1"))->isVisible());
    EXPECT_FALSE(f->JobInCorso());
}

TEST(FrmPrint, UnloadingDuringAJobCancelsItAndUnloadsAfterwards)
{
    Ambiente a;
    testenv::SampleDb sample;
    DbBike = sample.shared();
    frmPrint *f = forms::Forms::get<frmPrint>();
    f->PrintSQL = QStringLiteral("SELECT * FROM [Dati Salite]");
    bool rifiutato = false;
    // The caller unloads while the dialog's handler lets the event loop run.
    QTimer::singleShot(0, [&] { rifiutato = !forms::Forms::unload<frmPrint>(); });
    Button(f, "cmdPrint")->click();
    EXPECT_TRUE(rifiutato);
    // The form must outlive the click that is still running in it, so it is still loaded when the
    // click returns; the next round of events unloads it.
    EXPECT_TRUE(forms::Forms::isLoaded<frmPrint>());
    QCoreApplication::processEvents();
    EXPECT_FALSE(forms::Forms::isLoaded<frmPrint>());
    // The late unload saves the margins like an ordinary one.
    EXPECT_EQ(QStringLiteral("15"), profile::GetIniString(IniFile, "frmPrint", "marg_l", "x"));
}

TEST(FrmPrint, EscClosesTheDialog)
{
    Ambiente a;
    frmPrint *f = forms::Forms::get<frmPrint>();
    f->show();
    // The key goes to a button that has no use for Esc, so it travels up to the dialog, as it does
    // when the user presses it. The events are then run to let the form go.
    QTest::keyClick(Button(f, "cmdPrint"), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(forms::Forms::isLoaded<frmPrint>());
}

// A print aimed at the database the program has open is refused with a
// message when the document would start: the database stays whole and open,
// and nothing is left beside it. Over a file of another kind it asks first.
TEST(FrmPrint, PrintingToTheOpenDatabaseIsRefusedAndOverAnotherFileAsksFirst)
{
    Ambiente a;
    testenv::SampleDb sample;
    DbBike = sample.shared();
    gdi::Printer &printer = gdi::CurrentPrinter();
    if (!printer.IsPdf())
        GTEST_SKIP() << "a real printer is installed";
    const QFileInfo before(sample.path());
    // Hidden files are listed too, so that a temporary file left beside the database would be
    // noticed.
    const QStringList files = QDir(sample.folder()).entryList(QDir::Files | QDir::Hidden);
    printer.SetOutputFileName(sample.path());
    frmPrint *f = TabellaAtleti();
    // The refusal comes only after the Yes to printing, when the document is about to start.
    a.dialogs.msgBox(forms::vbYes, QStringLiteral("Desideri Stampare?"))
        .msgBox(forms::vbOK, vb::DatabaseTargetRefusal(sample.path()));
    QuandoAnteprima([&](QWidget &p) {
        Button(&p, "cmdStampa")->click();
        // A refused print leaves the preview open, so it has to be closed by hand here.
        Button(&p, "cmdChiudi")->click();
    });
    Button(f, "cmdPrint")->click();
    printer.SetOutputFileName(QString());
    EXPECT_EQ(0, a.dialogs.remaining());
    EXPECT_FALSE(printer.HasDocument());
    ASSERT_TRUE(DbBike && DbBike->IsOpen());
    // A query that still counts athletes shows that the database can be read, which an open handle
    // alone would not prove.
    auto rs = DbBike->OpenRecordset(QStringLiteral("SELECT Count(*) AS [N] FROM [Dati Personali]"), dao::dbOpenSnapshot);
    EXPECT_GT(rs->Fields()(0).Value().toInt(), 0);
    rs->Close();
    EXPECT_EQ(QFileInfo(sample.path()).size(), before.size());
    EXPECT_EQ(QDir(sample.folder()).entryList(QDir::Files | QDir::Hidden), files);

    // A file that is not a PDF, here a database whose header was damaged: the
    // question names the file, No prints nothing and leaves it byte for byte,
    // Yes prints over it.
    const QString damaged = a.scratch.file(QStringLiteral("Bici.mdb"));
    const QByteArray damagedBefore = testenv::HeaderDamagedDb(damaged);
    const QStringList scratchFiles = QDir(a.scratch.path()).entryList(QDir::Files | QDir::Hidden);
    printer.SetOutputFileName(damaged);
    // No comes first because it must leave the file as it was; after Yes it is a PDF and there
    // would be nothing left to ask about.
    for (const int answer : {forms::vbNo, forms::vbYes}) {
        a.dialogs.msgBox(forms::vbYes, QStringLiteral("Desideri Stampare?"))
            .msgBox(answer, vb::ReplaceQuestion(damaged, vb::FileKind::Pdf));
        // The two answers end differently. After No a message says that nothing was printed and
        // the preview stays, so the action closes it; after Yes comes the question about leaving,
        // whose Yes closes it.
        if (answer == forms::vbNo)
            a.dialogs.msgBox(forms::vbOK, QStringLiteral("Stampa non eseguita"));
        else
            a.dialogs.msgBox(forms::vbYes, QStringLiteral("Uscire dall'anteprima?"));
        QuandoAnteprima([answer](QWidget &p) {
            Button(&p, "cmdStampa")->click();
            if (answer == forms::vbNo)
                Button(&p, "cmdChiudi")->click();
        });
        Button(f, "cmdPrint")->click();
        EXPECT_EQ(0, a.dialogs.remaining());
        EXPECT_FALSE(printer.HasDocument());
        if (answer == forms::vbNo) {
            EXPECT_EQ(testenv::FileBytes(damaged), damagedBefore);
            // The same list of files as before: a refused print leaves no half-written document in
            // the folder either.
            EXPECT_EQ(QDir(a.scratch.path()).entryList(QDir::Files | QDir::Hidden), scratchFiles);
        }
    }
    // The printer outlives this test, so its file name is cleared before the next one uses it.
    printer.SetOutputFileName(QString());
    // "%PDF-" is how a PDF file begins, so the Yes really replaced the damaged database.
    EXPECT_TRUE(testenv::FileBytes(damaged).startsWith("%PDF-"));
}

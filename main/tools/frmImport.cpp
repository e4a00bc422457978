/*
 * A five-page dialog that copies climb and route data from one database into another. The user
 * opens an origin file and then a destination file, may change the choices on an options page, and
 * starts a job that ends on a results page. Both databases are opened in one workspace, and the
 * same workspace is handed to the job that runs the copy. The job calls importKind once per ticked
 * kind; it walks the header rows and hands the samples of each name to copySamples. Cancelling is
 * cooperative: the button records a request and the copying loops test it between rows.
 */
#include <cstdio>
#undef EOF   // the C library's macro would hide Recordset::EOF

#include "main/tools/frmImport.h"

#include "main/shell/MDIfrmBike.h"
#include "main/shell/bikeroutine_files.h"
#include "main/shell/bikeroutine_routines.h"
#include "main/shell/bikeroutine_state.h"
#include "main/tools/ImportCommon.h"
#include "main/tools/ImportKind.h"
#include "platform/forms/CommonDialog.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Forms.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

using namespace bikeroutine;
using tools::ImportKind;
using tools::LongJob;
using tools::tw;

namespace {

// The ini section where chooseFile keeps the last folders, one key for the origin and one for the
// destination.
const QString kSection = QStringLiteral("frmImport");
// Page size and the common top of the button row, in the same unit as the literal coordinates
// below; tw() converts them where a widget is sized directly.
constexpr int kPageW = 6120, kPageH = 3300, kButtonY = 2700;

} // namespace

frmImport::frmImport(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmImport"));
    // Owned by the main window: no task-bar entry of its own, and it stays above it.
    if (!parent)
        if (MDIfrmBike *main = MDIfrmBike::instance())
            setParent(main, windowFlags());
    setWindowTitle(QStringLiteral("Importa nuovi dati ..."));
    setAccessibleName(windowTitle());

    MenuBar = new QMenuBar(this);
    tools::Name(MenuBar, QStringLiteral("MenuBar"), QStringLiteral("Menu"));
    mnuStrumenti = MenuBar->addMenu(QStringLiteral("&Strumenti"));
    mnuStrumenti->setObjectName(QStringLiteral("mnuStrumenti"));
    mnuOption = mnuStrumenti->addAction(QStringLiteral("&Opzioni..."));
    mnuOption->setObjectName(QStringLiteral("mnuOption"));
    // Stays disabled until cmdStep1Fwd_Click has opened the destination, because the options page
    // returns to page 2 and must not be reachable from the file pages.
    mnuOption->setEnabled(false);

    auto *client = new QWidget(this);
    tools::Name(client, QStringLiteral("Client"), QStringLiteral("Pagine"));
    client->setFixedSize(tw(kPageW), tw(kPageH));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(MenuBar);
    layout->addWidget(client);
    // The dialog takes its size from the fixed client area plus the menu bar, so it cannot be
    // resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The index is not the order of the steps: the wizard goes 0, 1, 2, 3, while page 4 holds the
    // options and is entered from page 2 and left back to it.
    for (int i = 0; i < 5; ++i)
        Picture1[i] = tools::MakePage(client, QStringLiteral("Picture1(%1)").arg(i), kPageW, kPageH);
    // A page is read by its step, not by its control name.
    const char *steps[] = {"File di origine", "File di destinazione", "Importazione", "Risultati",
                           "Dati da importare"};
    for (int i = 0; i < 5; ++i)
        Picture1[i]->setAccessibleName(QString::fromUtf8(steps[i]));

    // Page 0: the origin.
    QWidget *p = Picture1[0];
    tools::MakePicture(p, QStringLiteral(":/shell/pictures/veloxia.svg"));
    tools::MakeText(p,
                    {QStringLiteral("Digitare il nome del file con i nuovi dati"),
                     QStringLiteral("da importare, oppure effetuare la scelta"),
                     QStringLiteral("aprendo la finestra di dialogo.")},
                    1680, 360, 4200, 780, QStringLiteral("Text1"));
    txtOrigin = tools::MakePathBox(p, QStringLiteral("txtOrigin"), 1680, 1380, 3720);
    txtOrigin->setAccessibleName(QStringLiteral("Nome del file di origine"));   // its page is "File di origine"
    cmdOrigin = tools::MakeButton(p, QStringLiteral("cmdOrigin"), QStringLiteral("..."), 5460, 1380, 435, 315);
    cmdOrigin->setAccessibleName(QStringLiteral("Scegli il file di origine"));
    cmdStep0Exit = tools::MakeButton(p, QStringLiteral("cmdStep0Exit"), QStringLiteral("&Esci"), 240, kButtonY);
    cmdStep0Fwd = tools::MakeButton(p, QStringLiteral("cmdStep0Fwd"), QStringLiteral("&Avanti >>"), 4680, kButtonY);

    // Page 1: the destination.
    p = Picture1[1];
    // Fills in txtDest and cmdDest, which the event filter and the connections below need.
    tools::MakeDestinationPage(p, txtDest, cmdDest);
    cmdStep1Exit = tools::MakeButton(p, QStringLiteral("cmdStep1Exit"), QStringLiteral("&Esci"), 240, kButtonY);
    cmdStep1Fwd = tools::MakeButton(p, QStringLiteral("cmdStep1Fwd"), QStringLiteral("&Avanti >>"), 4680, kButtonY);

    // Page 2: the import.
    p = Picture1[2];
    tools::MakePicture(p, QStringLiteral(":/shell/pictures/route.svg"));
    tools::MakeJobPage(p, 1200, Label1, ProgressBar1);
    cmdStep2Exit = tools::MakeButton(p, QStringLiteral("cmdStep2Exit"), QStringLiteral("&Esci"), 240, kButtonY);
    cmdAnnulla = tools::MakeButton(p, QStringLiteral("cmdAnnulla"), QStringLiteral("&Annulla"), 3360, kButtonY);
    cmdStep2Import = tools::MakeButton(p, QStringLiteral("cmdStep2Import"), QStringLiteral("Im&porta"), 4680,
                                       kButtonY);

    // Page 3: the results.
    p = Picture1[3];
    tools::MakeResultsPage(p, QStringLiteral("List1"), Label2, Label3, List1);
    cmdStep3Exit = tools::MakeButton(p, QStringLiteral("cmdStep3Exit"), QStringLiteral("&Fine"), 4680, kButtonY);

    // Page 4: the options.
    p = Picture1[4];
    auto *what = new QGroupBox(QStringLiteral("Importa"), p);
    tools::Name(what, QStringLiteral("Frame1"), QStringLiteral("Importa"));
    what->setGeometry(tw(240), tw(240), tw(2640), tw(1560));
    auto *whatLayout = new QVBoxLayout(what);
    Check1[0] = new QCheckBox(QStringLiteral("&Dati Salite"), what);
    tools::Name(Check1[0], QStringLiteral("Check1(0)"), Check1[0]->text());
    Check1[1] = new QCheckBox(QStringLiteral("Dati &Percorsi"), what);
    tools::Name(Check1[1], QStringLiteral("Check1(1)"), Check1[1]->text());
    whatLayout->addWidget(Check1[0]);
    whatLayout->addWidget(Check1[1]);
    whatLayout->addStretch(1);
    auto *how = new QGroupBox(QStringLiteral("Criteri di Importazione"), p);
    tools::Name(how, QStringLiteral("Frame2"), QStringLiteral("Criteri di Importazione"));
    // The two frames and their margins add up to the page width: the first ends at 240 + 2640 =
    // 2880, this one starts 240 further on at 3120 and ends at 5880, 240 short of 6120.
    how->setGeometry(tw(3120), tw(240), tw(2760), tw(1560));
    auto *howLayout = new QVBoxLayout(how);
    const QString captions[] = {QStringLiteral("Chiedi &Conferma"), QStringLiteral("Sovrascrivi &Tutti"),
                                QStringLiteral("&Non Sovrascrivere")};
    const QString tips[] = {QStringLiteral("Viene chiesta una conferma in caso di sovrascrittura."),
                            QStringLiteral("Tutti i dati verranno sovrascritti."),
                            QStringLiteral("Nessun dato verrà sovrascritto.")};
    // The index carries the meaning that importKind tests: 0 asks for each name, 1 overwrites, 2
    // keeps what is there. Sharing one parent makes the three buttons exclusive.
    for (int i = 0; i < 3; ++i) {
        Option1[i] = new QRadioButton(captions[i], how);
        tools::Name(Option1[i], QStringLiteral("Option1(%1)").arg(i), captions[i]);
        Option1[i]->setToolTip(tips[i]);
        howLayout->addWidget(Option1[i]);
    }
    howLayout->addStretch(1);
    Command1 = tools::MakeButton(p, QStringLiteral("Command1"), QStringLiteral("O&k"), 4680, kButtonY);

    // Every opening starts from the same choices: they are not kept.
    Check1[0]->setChecked(true);
    Check1[1]->setChecked(true);
    Option1[0]->setChecked(true);

    // Both path boxes send their key presses through eventFilter, so that Enter acts as the page's
    // forward button.
    txtOrigin->installEventFilter(this);
    txtDest->installEventFilter(this);
    connect(cmdOrigin, &QPushButton::clicked, this, [this] { cmdOrigin_Click(); });
    connect(cmdDest, &QPushButton::clicked, this, [this] { cmdDest_Click(); });
    connect(cmdStep0Fwd, &QPushButton::clicked, this, [this] { cmdStep0Fwd_Click(); });
    connect(cmdStep1Fwd, &QPushButton::clicked, this, [this] { cmdStep1Fwd_Click(); });
    connect(mnuOption, &QAction::triggered, this, [this] { mnuOption_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(cmdAnnulla, &QPushButton::clicked, this, [this] { cmdAnnulla_Click(); });
    connect(cmdStep0Exit, &QPushButton::clicked, this, [this] { cmdStep0Exit_Click(); });
    connect(cmdStep1Exit, &QPushButton::clicked, this, [this] { cmdStep1Exit_Click(); });
    connect(cmdStep2Exit, &QPushButton::clicked, this, [this] { cmdStep2Exit_Click(); });
    connect(cmdStep3Exit, &QPushButton::clicked, this, [this] { cmdStep3Exit_Click(); });
    connect(cmdStep2Import, &QPushButton::clicked, this, [this] { cmdStep2Import_Click(); });
}

frmImport::~frmImport() = default;

// Prepares what the constructor leaves out: the workspace, the job and the first page. On failure
// the error is shown and the window unloaded.
void frmImport::Form_Load()
{
    LoadFailed = false;
    try {
        ImportSpace = tools::CreateImportSpace();
        // The workspace must exist first, since the job is built on it. The job also receives the
        // controls of page 2, both result lists and the options action.
        job_ = std::make_unique<LongJob>(
            *ImportSpace,
            LongJob::Page{cmdStep2Import, cmdStep2Exit, cmdAnnulla, Label1, ProgressBar1, {List1[0], List1[1]},
                          mnuOption, this});
        Picture1[0]->show();
        if (QScreen *screen = QGuiApplication::primaryScreen()) {
            // The size has to be settled before the move, because the centring uses rect().
            adjustSize();
            move(screen->availableGeometry().center() - rect().center());
        }
    } catch (...) {
        // Set before the unload, so that Form_Unload returns at once and cannot refuse to close a
        // half-prepared window.
        LoadFailed = true;
        ShowError();
        forms::Forms::unload(this);
    }
}

// Decides whether the window may close. The import button serves as the state flag: while it is
// disabled the request is answered with a beep and Cancel, so the databases are not dropped under
// a job that is using them.
void frmImport::Form_Unload(bool &Cancel)
{
    if (LoadFailed)
        return;
    if (cmdStep2Import->isEnabled()) {
        // The databases are released before the workspace they were opened in is closed.
        OriginDb.reset();
        DestDb.reset();
        try {
            if (ImportSpace)
                ImportSpace->Close();
        } catch (...) {
            // The window goes all the same.
        }
    } else {
        forms::Beep();
        Cancel = true;
    }
}

void frmImport::reject()
{
    // Escape closes the window by the same rule as its close box.
    close();
}

// Turns Enter in a path box into the matching KeyPress handler. A handler that sets KeyAscii to 0
// has used the key, and returning true then keeps it from QDialog, where Enter could press a
// default button. Other keys and other widgets take the normal path.
bool frmImport::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == txtOrigin || watched == txtDest)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            int16_t KeyAscii = 13;
            if (watched == txtOrigin)
                txtOrigin_KeyPress(KeyAscii);
            else
                txtDest_KeyPress(KeyAscii);
            return KeyAscii == 0;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The caller names the page to hide; nothing here checks that it is the one in view, so a wrong
// index would leave two pages showing.
void frmImport::showPage(int hide, int show)
{
    Picture1[hide]->hide();
    Picture1[show]->show();
}

// ---- Files ----------------------------------------------------------------------------------

void frmImport::chooseFile(QLineEdit *box, const QString &key, const QString &title)
{
    try {
        // The common dialog is a shared object, so every property this choice depends on is set
        // again before it is shown.
        forms::CommonDialog &dlg = tools::cmDlg1();
        forms::DialogUse use(dlg);
        // The program folder is the starting point when no folder has been stored under this key
        // yet.
        dlg.InitDir = GetIniString(IniFile, kSection, key, ProgramFolder());
        dlg.DialogTitle = title;
        dlg.DefaultExt = QStringLiteral("mdb");
        dlg.Filter = QStringLiteral("Veloxdb (*.mdb)|*.mdb");
        dlg.Flags = forms::cdlOFNExplorer | forms::cdlOFNFileMustExist | forms::cdlOFNExtensionDifferent
                    | forms::cdlOFNHideReadOnly;
        dlg.ShowOpen();
        // Reached only when ShowOpen returns normally. The folder is taken from the process's
        // current directory, not from the chosen path, so it must be read straight after the
        // dialog.
        WriteIniString(IniFile, kSection, key, QDir::currentPath());
        box->setText(dlg.FileName);
    } catch (...) {
        // Cancel (or a dialog that fails): nothing changes.
    }
}

void frmImport::cmdOrigin_Click()
{
    chooseFile(txtOrigin, QStringLiteral("OrigDir"), QStringLiteral("Tabella di Origine..."));
}

void frmImport::cmdDest_Click()
{
    chooseFile(txtDest, QStringLiteral("ImportDir"), QStringLiteral("Tabella di Destinazione..."));
}

// Replaces any origin opened before. A null result counts as refusal and keeps the user on page 0.
bool frmImport::OpenOriginDb(const QString &OriginDbName)
{
    OriginDb = tools::OpenImportDb(*ImportSpace, OriginDbName, tools::DbRole::Origin);
    return OriginDb != nullptr;
}

// Needs the origin to be open already, which the page order provides. The same-file test is made
// only for a name that exists as a file; any other name goes on to OpenImportDb. When the files
// coincide the method returns before DestDb is touched.
bool frmImport::OpenDestDb(const QString &DestDbName)
{
    // The origin is held open: the same file again cannot be the destination.
    if (OriginDb && QFileInfo(DestDbName).isFile() && tools::SameFile(OriginDb->Name(), DestDbName)) {
        forms::MsgBox(QStringLiteral("Il file di destinazione coincide con il file di origine.\n"
                                     "Scegliere un altro file."),
                      forms::vbExclamation);
        return false;
    }
    DestDb = tools::OpenImportDb(*ImportSpace, DestDbName, tools::DbRole::Destination);
    return DestDb != nullptr;
}

// StepCheck receives the text of the box and the opener as a callback; when it returns false the
// page does not change and the text stays for correction.
void frmImport::cmdStep0Fwd_Click()
{
    if (!tools::StepCheck(txtOrigin->text(), [this](const QString &p) { return OpenOriginDb(p); }))
        return;
    showPage(0, 1);
    txtDest->setFocus();
}

// Moves on to page 2 only with both databases open. From here the options can be reached, and
// cancelling stays off because no job is running yet.
void frmImport::cmdStep1Fwd_Click()
{
    if (!tools::StepCheck(txtDest->text(), [this](const QString &p) { return OpenDestDb(p); }))
        return;
    Picture1[1]->hide();
    Label1->setText(QStringLiteral("Pronto."));
    mnuOption->setEnabled(true);
    Picture1[2]->show();
    cmdAnnulla->setEnabled(false);
    cmdStep2Import->setFocus();
}

// The key is marked as used before the step is tried, so Enter is consumed even when the file is
// refused.
void frmImport::txtOrigin_KeyPress(int16_t &KeyAscii)
{
    if (KeyAscii == 13) {
        KeyAscii = 0;
        cmdStep0Fwd_Click();
    }
}

void frmImport::txtDest_KeyPress(int16_t &KeyAscii)
{
    if (KeyAscii == 13) {
        KeyAscii = 0;
        cmdStep1Fwd_Click();
    }
}

// ---- Options, cancel, exits ----------------------------------------------------------------

void frmImport::mnuOption_Click()
{
    Picture1[2]->hide();
    Picture1[4]->show();
    Check1[0]->setFocus();
}

// Nothing is stored here: importKind and cmdStep2Import_Click read the check boxes and radio
// buttons themselves, so a change counts as soon as it is made.
void frmImport::Command1_Click()
{
    Picture1[4]->hide();
    Picture1[2]->show();
    cmdStep2Import->setFocus();
}

// Only leaves a request; the import stops when one of its loops next tests Cancelled(). The job is
// missing if Form_Load failed before creating it.
void frmImport::cmdAnnulla_Click()
{
    if (job_)
        job_->RequestCancel();
}

void frmImport::cmdStep0Exit_Click() { forms::Forms::unload(this); }
void frmImport::cmdStep1Exit_Click() { forms::Forms::unload(this); }
void frmImport::cmdStep2Exit_Click() { forms::Forms::unload(this); }
void frmImport::cmdStep3Exit_Click() { forms::Forms::unload(this); }

// ---- The import job -------------------------------------------------------------------------

void frmImport::cmdStep2Import_Click()
{
    // A kind that is not ticked, or not reached because of a cancel, keeps its count of 0 in the
    // results.
    int16_t climbs = 0, routes = 0;
    // Run returns only when the work is over, so the lambda may capture the local counters by
    // reference. The second argument gives the job a way to read the destination's state, and the
    // destination's file name.
    const LongJob::Outcome outcome = job_->Run([&](LongJob &job) {
        if (Check1[0]->isChecked())
            climbs = importKind(job, ImportKind::Climbs(), QStringLiteral("Dati Salite"),
                                QStringLiteral("Sono già presenti dei dati altimetrici relativi alla Salita:"),
                                List1[0]);
        // Tested again here because a cancel during the climbs makes importKind return normally,
        // and the routes would otherwise start.
        if (Check1[1]->isChecked() && !job.Cancelled())
            routes = importKind(job, ImportKind::Routes(), QStringLiteral("Dati Percorsi"),
                                QStringLiteral("Sono già presenti dei dati altimetrici relativi al Percorso:"),
                                List1[1]);
    }, {[this] { return tools::ImportedState(*DestDb); }, DestDb ? DestDb->Name() : QString()});
    switch (outcome) {
    case LongJob::Outcome::Committed:
        // Each database is closed in its own try, so a failure on one does not keep the other
        // open, and both pointers are cleared either way. The import is already committed, so a
        // close error does not change its outcome.
        for (auto *db : {&OriginDb, &DestDb}) {
            try {
                if (*db)
                    (*db)->Close();
            } catch (...) {
            }
            db->reset();
        }
        job_->ShowCommitted();
        tools::ShowResults(Label2, Label3, climbs, routes);
        showPage(2, 3);
        cmdStep3Exit->setFocus();
        break;
    // As after a failure, this method leaves page 2 in view and both databases open.
    case LongJob::Outcome::Cancelled:
        break;
    case LongJob::Outcome::Failed:
        job_->ShowFailure();
        break;
    }
}

// Imports one kind and returns how many names were added or had their samples replaced. New names
// get header and samples; for names already there the options decide about the samples alone. An
// error is rethrown with the origin file, table and row attached.
int16_t frmImport::importKind(LongJob &job, const ImportKind &kind, const QString &subject,
                              const QString &question, QListWidget *list)
{
    int16_t counter = 0;
    int16_t n = 0;
    try {
        auto count = OriginDb->OpenRecordset(QStringLiteral("SELECT COUNT(*) AS [NumeroDati] FROM [") + kind.header
                                                 + QStringLiteral("]"),
                                             dao::dbOpenSnapshot);
        // The count is held in 16 bits, as are the row index and the result, so the largest table
        // n can describe has 32767 rows.
        n = vb::CInt(count->Fields(QStringLiteral("NumeroDati")).Value());
        count->Close();
    } catch (...) {
        // No row has been read yet, so the message can name only the file and the table.
        tools::RethrowAt(tools::PlaceInFile(OriginDb->Name(), QStringLiteral("tabella \"%1\"").arg(kind.header)));
    }
    // An empty table returns 0 before the recordsets are opened and before a phase begins, so no
    // EndPhase is owed.
    if (n < 1)
        return counter;

    // The origin is walked from its first row and bounded by the count above, not by an
    // end-of-file test.
    auto origin = OriginDb->OpenRecordset(kind.header, dao::dbOpenDynaset);
    auto dest = DestDb->OpenRecordset(kind.header, dao::dbOpenDynaset);
    // One recordset takes the samples of the whole phase: a new one for every
    // name would read the keys of the whole sample table again each time.
    std::unique_ptr<dao::Recordset> destSamples = DestDb->OpenRecordset(kind.samples, dao::dbOpenDynaset);
    job.BeginPhase(subject, n);
    // Counts from 1 so that i is both the number of rows finished, for Done(), and the row number
    // in an error: a failure on the third row reads "riga 3".
    for (int16_t i = 1; i <= n && !job.Cancelled(); ++i) {
        // Declared outside the try so that the handler can quote it; it is still empty when
        // reading the name itself is what failed.
        QString name;
        QString where;   // the sample that failed, when one did
        try {
            name = origin->Fields(QStringLiteral("IDPercorso")).Value().toString();
            // The clone sees the names this job has already added.
            const bool exists = TextFound(*dest->Clone(), QStringLiteral("IDPercorso"), name);
            // A new name is listed and counted as soon as its header is stored, even if the origin
            // has no samples for it. The lookup ran on a clone, which has its own position, so the
            // search did not move dest.
            if (!exists) {
                dest->AddNew();
                for (const QString &f : kind.headerFields)
                    dest->Fields(f).setValue(origin->Fields(f).Value());
                dest->Update();
                list->addItem(name);
                counter = vb::AddI(counter, 1);
                const int16_t s = tools::SampleCount(*OriginDb, kind.samples, name);
                if (s > 0)
                    copySamples(job, kind, *destSamples, name, s, where);
            } else {
                // An existing header is never changed; only its samples may be.
                const int16_t s = tools::SampleCount(*OriginDb, kind.samples, name);
                // A name without samples in the origin is passed over: no question is asked,
                // nothing is deleted, and it is neither listed nor counted.
                if (s >= 1) {
                    // With no samples in the destination there is nothing to overwrite, so the
                    // copy goes ahead under every option. With 40 samples in the origin and 0 in
                    // the destination, the 40 are copied even under "Non Sovrascrivere".
                    bool copy = tools::SampleCount(*DestDb, kind.samples, name) == 0;
                    if (!copy) {
                        // Reached only when samples would be replaced. The third option has no
                        // branch: copy stays false and the row is skipped.
                        if (Option1[1]->isChecked())
                            copy = true;
                        else if (Option1[0]->isChecked())
                            copy = forms::MsgBox(question + QLatin1Char('\n') + name
                                                     + QStringLiteral(". Si desidera sovrascrivere i dati preesistenti?"),
                                                 forms::vbYesNo | forms::vbQuestion)
                                   == forms::vbYes;
                        // The old samples go first, or the two sets would be mixed: 40 from the
                        // origin over 25 existing ones must leave 40, not 65. The name is passed
                        // as a parameter, so an apostrophe in it cannot break the statement.
                        if (copy)
                            DestDb->Execute(QStringLiteral("DELETE FROM [") + kind.samples
                                                + QStringLiteral("] WHERE [IDPercorso] = ?"),
                                            {name});
                    }
                    if (copy) {
                        copySamples(job, kind, *destSamples, name, s, where);
                        list->addItem(name);
                        counter = vb::AddI(counter, 1);
                    }
                }
            }
            // Skipped names count as done too, so the progress follows the rows read and not the
            // names imported.
            job.Done(i);
            origin->MoveNext();
        } catch (...) {
            // Which origin, and which of its rows, the failure came from.
            if (where.isEmpty()) {
                where = QStringLiteral("tabella \"%1\", riga %2").arg(kind.header).arg(i);
                if (!name.isEmpty())
                    where += QStringLiteral(" (\"") + name + QStringLiteral("\")");
            }
            // A place already set by copySamples is more exact and is kept; otherwise the text
            // points at the header row, with the name when it is known.
            tools::RethrowAt(tools::PlaceInFile(OriginDb->Name(), where));
        }
    }
    // Reached after a cancel as well, so the phase is also ended then. An exception skips these
    // calls and leaves the recordsets to their owning pointers.
    destSamples->Close();
    origin->Close();
    dest->Close();
    job.EndPhase();
    return counter;
}

// Appends the samples of one name to dest, which belongs to the caller and stays open for the next
// name. The count must come from the same table and name, because the loop has no end-of-file test
// of its own. On failure it fills in where.
void frmImport::copySamples(LongJob &job, const ImportKind &kind, dao::Recordset &dest, const QString &name,
                            int16_t count, QString &where)
{
    auto src = OriginDb->OpenRecordset(QStringLiteral("SELECT * FROM [") + kind.samples
                                           + QStringLiteral("] WHERE [IDPercorso] = ?"),
                                       dao::dbOpenSnapshot, {name});
    const QStringList &fields = ImportKind::SampleFields();
    // The fields are looked up by name once, and each pair shares an index in the two lists. The
    // pointers follow the current record as the recordsets move, so both recordsets must stay open
    // throughout the loop.
    std::vector<dao::Field *> from, to;
    for (const QString &f : fields) {
        from.push_back(&src->Fields(f));
        to.push_back(&dest.Fields(f));
    }
    // A cancel can stop in the middle of a name, leaving only part of its samples written; the
    // caller still lists and counts that name.
    for (int16_t j = 0; j < count && !job.Cancelled(); ++j) {
        try {
            dest.AddNew();
            for (size_t f = 0; f < from.size(); ++f)
                to[f]->setValue(from[f]->Value());
            dest.Update();
        } catch (...) {
            // The failing row is a sample, not the header being imported.
            where = QStringLiteral("tabella \"%1\", campione %2 di \"%3\"").arg(kind.samples).arg(j + 1).arg(name);
            // The original exception goes on unchanged, and importKind adds the place. The sample
            // number is j + 1, so a failure at j = 4 reads "campione 5".
            throw;
        }
        src->MoveNext();
        // Called after each sample and not just after each header, since a single name can carry a
        // long run of samples.
        job.Pump();
    }
    src->Close();
}

/*
 * Takes altimetry text files chosen by the user into a database, through a four-page wizard:
 * files, destination, import, results. The first page fills TxtFiles and TxtCount, the second
 * opens DestDb in the workspace that Form_Load created, and the third runs one LongJob over the
 * files. For each file importFile picks the climb or route tables, adds the header if it is new
 * and hands the samples to readSamples. The sample recordsets are shared between files through
 * samples_ and must be closed before the job's body ends. Errors travel up with a `where` text, so
 * that the message can name the file and the place in it.
 */
#include <cstdio>
#undef EOF   // the C library's macro would hide Recordset::EOF

#include "main/tools/frmTxtImport.h"

#include "main/shell/MDIfrmBike.h"
#include "main/shell/bikeroutine_files.h"
#include "main/shell/bikeroutine_routines.h"
#include "main/shell/bikeroutine_state.h"
#include "main/tools/AltimetryTxt.h"
#include "main/tools/ImportCommon.h"
#include "main/tools/ImportKind.h"
#include "platform/forms/CommonDialog.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Forms.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

using namespace bikeroutine;
using tools::ImportKind;
using tools::LongJob;
using tools::tw;

namespace {

const QString kSection = QStringLiteral("frmTxtImport");
// In the units that tw() converts for Qt, like the coordinates given to the Make helpers below.
constexpr int kPageW = 6120, kPageH = 3300, kButtonY = 2700;

QString setting(const QString &key, const QString &def) { return GetIniString(IniFile, kSection, key, def); }
void saveSetting(const QString &key, const QString &value) { WriteIniString(IniFile, kSection, key, value); }

// Cuts the last four characters, which fits ".txt": "Stelvio.txt" has 11, so the first 7 remain. A
// name of four characters or fewer gives a null string. It serves the list the user sees; the
// import works with the full paths.
QString withoutExtension(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    return name.size() > 4 ? name.left(name.size() - 4) : QString();
}

} // namespace

// Builds the four pages and connects the buttons, but opens nothing: the workspace and the job
// come with Form_Load, which can fail and report it.
frmTxtImport::frmTxtImport(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmTxtImport"));
    // Owned by the main window: no task-bar entry of its own, and it stays above it.
    if (!parent)
        if (MDIfrmBike *main = MDIfrmBike::instance())
            setParent(main, windowFlags());
    setWindowTitle(QStringLiteral("Importa da TXT"));
    setAccessibleName(windowTitle());
    setFixedSize(tw(kPageW), tw(kPageH));

    // The index is the step number, and the click procedures hide and show pages by it, so the
    // order here must match theirs.
    for (int i = 0; i < 4; ++i)
        Picture1[i] = tools::MakePage(this, QStringLiteral("Picture1(%1)").arg(i), kPageW, kPageH);
    // A page is read by its step, not by its control name.
    const char *steps[] = {"File di origine", "File di destinazione", "Importazione", "Risultati"};
    for (int i = 0; i < 4; ++i)
        Picture1[i]->setAccessibleName(QString::fromUtf8(steps[i]));

    // Page 0: the files.
    QWidget *p = Picture1[0];
    tools::MakePicture(p, QStringLiteral(":/shell/pictures/route.svg"));
    tools::MakeText(p,
                    {QStringLiteral("Selezionare i nomi dei file di origine"),
                     QStringLiteral("aprendo la finestra di dialogo.")},
                    1680, 240, 3600, 540, QStringLiteral("Text1"));
    cmdOpenTxt = tools::MakeButton(p, QStringLiteral("cmdOpenTxt"), QString(), 5400, 240, 495, 495);
    cmdOpenTxt->setIcon(QIcon(QStringLiteral(":/shell/icons/Open.svg")));
    cmdOpenTxt->setToolTip(QStringLiteral("Apri i file Altimetrici"));
    cmdOpenTxt->setAccessibleName(cmdOpenTxt->toolTip());
    List1 = new QListWidget(p);
    tools::Name(List1, QStringLiteral("List1"), QStringLiteral("File scelti"));
    List1->setGeometry(tw(1680), tw(840), tw(4215), tw(1620));
    cmd1Exit = tools::MakeButton(p, QStringLiteral("cmd1Exit"), QStringLiteral("&Esci"), 240, kButtonY);
    cmd1Ffw = tools::MakeButton(p, QStringLiteral("cmd1Ffw"), QStringLiteral("&Avanti >>"), 4680, kButtonY);

    // Page 1: the destination.
    p = Picture1[1];
    tools::MakeDestinationPage(p, txtDest, cmdDest);
    cmd2Exit = tools::MakeButton(p, QStringLiteral("cmd2Exit"), QStringLiteral("&Esci"), 240, kButtonY);
    cmd2Fwd = tools::MakeButton(p, QStringLiteral("cmd2Fwd"), QStringLiteral("&Avanti >>"), 4680, kButtonY);

    // Page 2: the import.
    p = Picture1[2];
    tools::MakePicture(p, QStringLiteral(":/shell/pictures/veloxia.svg"));
    tools::MakeJobPage(p, 1320, Label1, ProgressBar1);
    Check1 = new QCheckBox(QStringLiteral("Sovrascrivi dati Altimetrici"), p);
    tools::Name(Check1, QStringLiteral("Check1"), Check1->text());
    Check1->setToolTip(
        QStringLiteral("Selezionare la casella per sovrascrivere eventuali dati altimetrici preesistenti"));
    Check1->setGeometry(tw(1680), tw(900), tw(4200), tw(315));
    cmd3Exit = tools::MakeButton(p, QStringLiteral("cmd3Exit"), QStringLiteral("&Esci"), 240, kButtonY);
    cmdAnnulla = tools::MakeButton(p, QStringLiteral("cmdAnnulla"), QStringLiteral("&Annulla"), 3360, kButtonY);
    cmd3Import = tools::MakeButton(p, QStringLiteral("cmd3Import"), QStringLiteral("Im&porta"), 4680, kButtonY);

    // Page 3: the results.
    p = Picture1[3];
    tools::MakeResultsPage(p, QStringLiteral("List2"), Label2, Label3, List2);
    cmd4Exit = tools::MakeButton(p, QStringLiteral("cmd4Exit"), QStringLiteral("&Fine"), 4680, kButtonY);

    // The filter sees Enter before the text box and the dialog do, so that the key can mean
    // "Avanti" on this page.
    txtDest->installEventFilter(this);
    connect(cmdOpenTxt, &QPushButton::clicked, this, [this] { cmdOpenTxt_Click(); });
    connect(cmd1Ffw, &QPushButton::clicked, this, [this] { cmd1Ffw_Click(); });
    connect(cmdDest, &QPushButton::clicked, this, [this] { cmdDest_Click(); });
    connect(cmd2Fwd, &QPushButton::clicked, this, [this] { cmd2Fwd_Click(); });
    connect(cmd3Import, &QPushButton::clicked, this, [this] { cmd3Import_Click(); });
    connect(cmdAnnulla, &QPushButton::clicked, this, [this] { cmdAnnulla_Click(); });
    connect(cmd1Exit, &QPushButton::clicked, this, [this] { cmd1Exit_Click(); });
    connect(cmd2Exit, &QPushButton::clicked, this, [this] { cmd2Exit_Click(); });
    connect(cmd3Exit, &QPushButton::clicked, this, [this] { cmd3Exit_Click(); });
    connect(cmd4Exit, &QPushButton::clicked, this, [this] { cmd4Exit_Click(); });
}

frmTxtImport::~frmTxtImport() = default;

// Needs the controls of the constructor. The workspace comes first because the job is built on it;
// the job also receives the buttons, labels and lists of the import and result pages.
void frmTxtImport::Form_Load()
{
    LoadFailed = false;
    try {
        ImportSpace = tools::CreateImportSpace();
        job_ = std::make_unique<LongJob>(
            *ImportSpace,
            LongJob::Page{cmd3Import, cmd3Exit, cmdAnnulla, Label1, ProgressBar1, {List2[0], List2[1]}, nullptr,
                          this});
        Picture1[0]->show();
        // The setting is kept as "0" or "1"; a missing entry reads as "0" and leaves the box
        // clear.
        Check1->setChecked(vb::CInt(QVariant(setting(QStringLiteral("OverWrite"), QStringLiteral("0")))) != 0);
        // Centred on its owner: the main window when there is one.
        const QWidget *owner = MDIfrmBike::instance();
        const QRect area = owner ? owner->frameGeometry()
                                 : (screen() ? screen()->availableGeometry() : QRect(0, 0, width(), height()));
        // move() sets the top left corner, so half the dialog is taken from the centre of the
        // area. With the centre at (960, 540) and a dialog of 408 by 220, rect().center() is (203,
        // 109) and the corner goes to (757, 431).
        move(area.center() - rect().center());
    } catch (...) {
        // Set before the unload, because Form_Unload looks at it and then returns at once, leaving
        // the saved setting as it was.
        LoadFailed = true;
        ShowError();
        forms::Forms::unload(this);
    }
}

// Decides whether the window may go. An enabled import button is taken as the sign that no job is
// running; while it is disabled the request is refused with a beep and Cancel set to true, since
// the job still uses the database and the controls.
void frmTxtImport::Form_Unload(bool &Cancel)
{
    if (LoadFailed)
        return;
    if (cmd3Import->isEnabled()) {
        // The database and the sample recordsets are let go before the workspace they were opened
        // in is closed.
        DestDb.reset();
        samples_.clear();
        try {
            if (ImportSpace)
                ImportSpace->Close();
        } catch (...) {
            // The window goes all the same; the setting below is still kept.
        }
        saveSetting(QStringLiteral("OverWrite"), Check1->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    } else {
        forms::Beep();
        Cancel = true;
    }
}

void frmTxtImport::reject()
{
    // Escape closes the window by the same rule as its close box.
    close();
}

// Turns Return and the keypad's Enter in the destination box into a KeyPress call with code 13.
// The procedure answers through its argument: 0 means the key was used, and returning true then
// keeps it from the box and the dialog. Other keys and other events take the usual way.
bool frmTxtImport::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtDest && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            int16_t KeyAscii = 13;
            txtDest_KeyPress(KeyAscii);
            return KeyAscii == 0;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- Pages ----------------------------------------------------------------------------------

void frmTxtImport::cmdOpenTxt_Click()
try {
    forms::CommonDialog &dlg = tools::cmDlg1();
    forms::DialogUse use(dlg);
    try {
        // Several names must fit into one answer, hence more room than the 256 set after the
        // choice.
        dlg.MaxFileSize = 4096;
        dlg.InitDir = setting(QStringLiteral("InitDir"), ProgramFolder());
        dlg.DialogTitle = QStringLiteral("Apri file Altimetrico...");
        dlg.DefaultExt = QStringLiteral("txt");
        dlg.FileName.clear();
        dlg.Filter = QStringLiteral("File Altimetrici (*.txt)|*.txt");
        dlg.Flags = forms::cdlOFNExplorer | forms::cdlOFNFileMustExist | forms::cdlOFNExtensionDifferent
                    | forms::cdlOFNHideReadOnly | forms::cdlOFNAllowMultiselect;
        dlg.ShowOpen();
    } catch (...) {
        // Cancel, or more files than the dialog can hand back: the choice stays as it was.
        return;
    }
    dlg.MaxFileSize = 256;
    // The folder is taken from the process's current directory, not from the chosen paths, so it
    // has to be read right after the dialog.
    saveSetting(QStringLiteral("InitDir"), QDir::currentPath());
    const QStringList chosen = dlg.SelectedFiles();
    // Converted before anything is changed: if the number does not fit in 16 bits and the
    // conversion fails, List1, TxtFiles and TxtCount still agree on the former choice.
    const int16_t count = vb::CInt(static_cast<double>(chosen.size()));
    List1->clear();
    TxtFiles = chosen;
    TxtCount = count;
    for (int i = 0; i < TxtFiles.size(); ++i)
        List1->addItem(QString::number(i + 1) + QStringLiteral(" - ") + withoutExtension(TxtFiles.at(i)));
} catch (...) {
    ShowError();
}

void frmTxtImport::cmd1Ffw_Click()
{
    // List1 has one line for each entry of TxtFiles, so an empty list means there is nothing to
    // import and the page stays.
    if (List1->count() == 0)
        return;
    Picture1[0]->hide();
    Picture1[1]->show();
    txtDest->setText(setting(QStringLiteral("Lastdb"), QString()));
    txtDest->setFocus();
}

// Only fills in the path; the database is opened and checked when the user goes forward.
// Cancelling leaves the box as it was. The path is remembered here and not in cmd2Fwd_Click, so
// one typed by hand is not offered next time.
void frmTxtImport::cmdDest_Click()
{
    forms::CommonDialog &dlg = tools::cmDlg1();
    forms::DialogUse use(dlg);
    try {
        dlg.DialogTitle = QStringLiteral("Tabella di Destinazione...");
        dlg.DefaultExt = QStringLiteral("mdb");
        dlg.InitDir = setting(QStringLiteral("LastDir"), ProgramFolder());
        dlg.FileName.clear();
        dlg.Filter = QStringLiteral("Veloxdb (*.mdb)|*.mdb");
        dlg.Flags = forms::cdlOFNExplorer | forms::cdlOFNFileMustExist | forms::cdlOFNExtensionDifferent
                    | forms::cdlOFNHideReadOnly;
        dlg.ShowOpen();
    } catch (...) {
        return;
    }
    txtDest->setText(dlg.FileName);
    // A path too long for the box is shown whole in its tooltip.
    const bool tooLong = QFontMetrics(font()).horizontalAdvance(txtDest->text()) >= txtDest->width();
    txtDest->setToolTip(tooLong ? txtDest->text() : QString());
    saveSetting(QStringLiteral("LastDir"), QDir::currentPath());
    saveSetting(QStringLiteral("LastDb"), txtDest->text());
}

// Opens the destination, refusing first a path that is also one of the chosen text files. That
// refusal comes before DestDb is assigned, so a database opened earlier stays in place. A null
// result from OpenImportDb becomes false and keeps the user on the page.
bool frmTxtImport::OpenDestDb(const QString &DestDbName)
{
    // The files are compared by SameFile rather than by their text, as two spellings can lead to
    // one file. A destination that is not an existing file skips the comparison and is left to
    // OpenImportDb.
    for (const QString &f : TxtFiles)
        if (QFileInfo(DestDbName).isFile() && tools::SameFile(f, DestDbName)) {
            forms::MsgBox(QStringLiteral("Il file di destinazione coincide con uno dei file da importare.\n"
                                         "Scegliere un altro file."),
                          forms::vbExclamation);
            return false;
        }
    DestDb = tools::OpenImportDb(*ImportSpace, DestDbName, tools::DbRole::Destination);
    return DestDb != nullptr;
}

void frmTxtImport::cmd2Fwd_Click()
{
    // OpenDestDb is handed over as the check for the typed path; the page changes only on true, so
    // the import page is reached with DestDb open.
    if (!tools::StepCheck(txtDest->text(), [this](const QString &p) { return OpenDestDb(p); }))
        return;
    Picture1[1]->hide();
    Label1->setText(QStringLiteral("Pronto."));
    Picture1[2]->show();
    // There is nothing to cancel until the job runs.
    cmdAnnulla->setEnabled(false);
    cmd3Import->setFocus();
}

void frmTxtImport::txtDest_KeyPress(int16_t &KeyAscii)
{
    // The key is marked as used before the step is tried, so Enter goes no further even when the
    // destination is refused.
    if (KeyAscii == 13) {
        KeyAscii = 0;
        cmd2Fwd_Click();
    }
}

// Only asks for the stop. The loops over files and samples look at Cancelled() between one item
// and the next, and Run then reports the outcome. There is no job if Form_Load failed before
// making it.
void frmTxtImport::cmdAnnulla_Click()
{
    if (job_)
        job_->RequestCancel();
}

// The exit buttons unload the window like its other ways out, so Form_Unload can still refuse.
void frmTxtImport::cmd1Exit_Click() { forms::Forms::unload(this); }
void frmTxtImport::cmd2Exit_Click() { forms::Forms::unload(this); }
void frmTxtImport::cmd3Exit_Click() { forms::Forms::unload(this); }
void frmTxtImport::cmd4Exit_Click() { forms::Forms::unload(this); }

// ---- The import job -------------------------------------------------------------------------

void frmTxtImport::cmd3Import_Click()
{
    // Kept outside the job's body, which adds to them by reference, because the result page needs
    // them after Run has returned.
    int16_t climbs = 0, routes = 0;
    const LongJob::Outcome outcome = job_->Run([&](LongJob &job) {
        job.BeginPhase(QStringLiteral("Dati"), TxtCount);
        for (int16_t k = 0; k < TxtCount && !job.Cancelled(); ++k) {
            // New for each file, so an error is never reported with a place left over from the
            // file before.
            QString where;
            try {
                importFile(job, TxtFiles.at(k), climbs, routes, where);
            } catch (...) {
                // With many files chosen, the user must learn which one failed, and where.
                tools::RethrowAt(tools::PlaceInFile(TxtFiles.at(k), where));
            }
            // Counts files finished, from 1: after the third of three it passes 3, the total given
            // to BeginPhase. Files that importFile passes over count too.
            job.Done(k + 1);
        }
        // The recordsets were kept open across the files; they are closed here, while the job's
        // body is still running.
        for (auto &[table, rs] : samples_)
            rs->Close();
        samples_.clear();
        job.EndPhase();
    }, {[this] { return tools::ImportedState(*DestDb); }, DestDb ? DestDb->Name() : QString()});
    // After an error the closing loop above was skipped, so what is left in the map is dropped
    // here. After a normal end it is already empty.
    samples_.clear();
    switch (outcome) {
    case LongJob::Outcome::Committed:
        // The rows are committed by now, so a failure to close must not turn a finished import
        // into an error. After a cancel or a failure DestDb stays open and the import page stays
        // in view.
        try {
            if (DestDb)
                DestDb->Close();
        } catch (...) {
        }
        DestDb.reset();
        job_->ShowCommitted();
        tools::ShowResults(Label2, Label3, climbs, routes);
        Picture1[2]->hide();
        Picture1[3]->show();
        cmd4Exit->setFocus();
        break;
    case LongJob::Outcome::Cancelled:
        break;
    case LongJob::Outcome::Failed:
        job_->ShowFailure();
        break;
    }
}

// Imports one file. A file without the program's mark or without an IDPercorso is passed over
// silently: no error, no line in the results. Otherwise a new name gets a header and its samples,
// while a known name can only get samples. climbs and routes are the running totals of the whole
// job, and `where` holds the place being read whenever an error leaves this method.
void frmTxtImport::importFile(LongJob &job, const QString &file, int16_t &climbs, int16_t &routes, QString &where)
{
    using tools::TxtValue;
    // Only an export of this program is taken, and only when it names its climb or route.
    if (TxtValue(file, QStringLiteral("Prog"), QStringLiteral("Name"), QString()).toLower()
        != QLatin1String("veloxia"))
        return;
    // Just this exact text makes a climb; any other value, a missing one included, is treated as a
    // route.
    const bool climb = TxtValue(file, QStringLiteral("Tab"), QStringLiteral("Name"), QString())
                       == QLatin1String("Dati Salite");
    const ImportKind &kind = climb ? ImportKind::Climbs() : ImportKind::Routes();
    QListWidget *list = List2[climb ? 0 : 1];
    int16_t &counter = climb ? climbs : routes;
    const QString data = QStringLiteral("Data");
    const QString name = TxtValue(file, data, QStringLiteral("IDPercorso"), QString());
    if (name.isEmpty())
        return;
    // A header value read as a number; `where` names it while it is converted.
    const auto entry = [&](const QString &section, const QString &key, const QString &def) {
        where = QStringLiteral("sezione [%1], voce \"%2\"").arg(section, key);
        // `where` is set before the caller converts the value, so a number that cannot be read is
        // reported with its section and entry.
        return QVariant(TxtValue(file, section, key, def));
    };
    // Reads how many samples the file declares, 0 when the entry is missing. The place is cleared
    // once the conversion has worked, or a later error would be blamed on this entry.
    const auto number = [&] {
        const int16_t n = vb::CInt(entry(QStringLiteral("SampleData"), QStringLiteral("Number"), QStringLiteral("0")));
        where.clear();
        return n;
    };

    auto header = DestDb->OpenRecordset(kind.header, dao::dbOpenDynaset);
    // The search moves a clone, so the position of the recordset used for writing is left alone.
    const bool exists = TextFound(*header->Clone(), QStringLiteral("IDPercorso"), name);
    // The entry a text of the file is written from, while it is written.
    const auto text = [&](const QString &key, const QString &value) {
        where = QStringLiteral("sezione [%1], voce \"%2\"").arg(data, key);
        header->Fields(key).setValue(value);
    };
    // A new header is filled from the [Data] section and stored before its samples. The length is
    // divided by 1000: "8450" becomes 8.45 km, and a missing entry counts as "10000", so 10 km.
    if (!exists) {
        header->AddNew();
        text(QStringLiteral("IDPercorso"), name);
        // The length is kept in whole metres in the file, in km in the database.
        header->Fields(QStringLiteral("Lunghezza"))
            .setValue(vb::CSng(entry(data, QStringLiteral("Lunghezza"), QStringLiteral("10000"))) / 1000.0f);
        // Only climbs have the two heights; missing entries give 0 at the start and 100 at the
        // end.
        if (climb) {
            header->Fields(QStringLiteral("Quotainiziale"))
                .setValue(vb::CInt(entry(data, QStringLiteral("Quotainiziale"), QStringLiteral("0"))));
            header->Fields(QStringLiteral("Quotafinale"))
                .setValue(vb::CInt(entry(data, QStringLiteral("Quotafinale"), QStringLiteral("100"))));
        }
        // Each text is both the entry in the file and the field in the table, so the spelling,
        // accents included, must match on both sides.
        for (const char *key : {"Regione", "Località", "Provincia", "E-mail", "Url", "Telefono", "Fax"}) {
            const QString k = QString::fromUtf8(key);
            const QString v = TxtValue(file, data, k, QString());
            // isNull tells a null string from an empty one: a null one is replaced by an empty
            // text before it reaches the field.
            text(k, v.isNull() ? QStringLiteral("") : v);
        }
        where.clear();
        // `where` has just been cleared, so an error while storing the row names the file but no
        // entry. The name is listed and counted after the row is stored, even if the file declares
        // no samples.
        header->Update();
        list->addItem(name);
        counter = vb::AddI(counter, 1);
        const int16_t n = number();
        if (n > 0)
            readSamples(job, file, kind, name, n, where);
    } else {
        // An existing header is never changed; only its samples may be.
        const int16_t n = number();
        // Tested before anything is deleted: a file that declares no samples never empties the
        // ones already stored, even with the overwrite box ticked.
        if (n > 0) {
            const int16_t present = tools::SampleCount(*DestDb, kind.samples, name);
            // Without stored samples the file's are simply added. With 120 present and the box
            // clear, nothing is read, listed or counted; with the box ticked, the 120 are deleted
            // first, so old and new samples never mix.
            bool read = present == 0;
            if (!read && Check1->isChecked()) {
                // The table name comes from the kind, not from the file. The name of the climb or
                // route does come from the file and goes in as a parameter, so an apostrophe in it
                // cannot break the statement.
                DestDb->Execute(QStringLiteral("DELETE FROM [") + kind.samples
                                    + QStringLiteral("] WHERE [IDPercorso] = ?"),
                                {name});
                read = true;
            }
            if (read) {
                readSamples(job, file, kind, name, n, where);
                list->addItem(name);
                counter = vb::AddI(counter, 1);
            }
        }
    }
    header->Close();
}

// Appends up to n samples under the given name, in the order of the file. The caller has made sure
// that n is positive, that the header is stored and that no older samples remain. It stops early
// on a cancel.
void frmTxtImport::readSamples(LongJob &job, const QString &file, const ImportKind &kind, const QString &name,
                               int16_t n, QString &where)
{
    // Stands outside the try block because the handler asks it for the line reached.
    tools::AltimetryTxtReader reader(file);
    try {
        // One recordset per sample table for the whole job: a new one per file
        // would read the keys of the whole table again each time.
        std::unique_ptr<dao::Recordset> &rs = samples_[kind.samples];
        if (!rs)
            rs = DestDb->OpenRecordset(kind.samples, dao::dbOpenDynaset);
        // The fields are looked up by name once and reused for each row; the references belong to
        // the recordset in samples_, which outlives this call.
        dao::Field &id = rs->Fields(QStringLiteral("IDPercorso"));
        dao::Field &dist = rs->Fields(QStringLiteral("DistParz"));
        dao::Field &height = rs->Fields(QStringLiteral("Altezza"));
        dao::Field &note = rs->Fields(QStringLiteral("Note"));
        for (int16_t i = 0; i < n && !job.Cancelled(); ++i) {
            const tools::AltimetryTxtReader::Sample s = reader.Next();
            rs->AddNew();
            id.setValue(name);
            dist.setValue(s.DistParz);
            height.setValue(s.Altezza);
            note.setValue(s.Note);
            rs->Update();
            // Comes after Update, so the job is never pumped with a row half written between
            // AddNew and Update.
            job.Pump();
        }
    } catch (...) {
        where = QStringLiteral("riga %1").arg(std::max(reader.Line(), 1));
        // The same error goes on, while `where` carries the line back to cmd3Import_Click. A
        // reader that has not reached a line yet, at 0, is reported as "riga 1".
        throw;
    }
}

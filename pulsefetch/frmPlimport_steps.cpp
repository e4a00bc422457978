/*
 * Drives the wizard from choosing a recording to writing it. Step 2 fills reader_ and proposes a
 * ride type from the gradient, step 3 fixes the name and may lead through the extra page, step 4
 * opens the database in writer_ and looks for the name, and step 5 runs the import. The database
 * opened in step 4 stays open for step 5, and going back closes it, so step 4 has to be passed
 * again. Failures raised as vb::Error end in a message, or in a beep or silence where nothing has
 * changed, and the user stays on the current page.
 */
#include "pulsefetch/frmPlimport.h"
#include "pulsefetch/frmPlimport_internal.h"

#include "platform/dao/commit_check.h"
#include "platform/dao/password.h"
#include "platform/desktop/desktop.h"
#include "platform/forms/Accessible.h"
#include "platform/forms/CommonDialog.h"
#include "platform/forms/Dialogs.h"
#include "platform/registry/registry.h"
#include "platform/vb/vb.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QScreen>

namespace pulsefetch {

using namespace plimport_internal;

namespace {

// The limit is inclusive: a name of 250 characters passes and one of 251 is refused.
const int kMaxName = 250;
const char *kHomeUrl = "https://veloxia.example/";

// Writes to the same program and section that setting() reads, so a value saved here comes back on
// the next call or the next run.
void saveSetting(const QString &key, const QString &value)
{
    registry::SaveSetting(frmPlimport::kApp, frmPlimport::kSection, key, value);
}

} // namespace

// Leaves the focus alone. Each caller sets it afterwards, or it would stay on a control of the
// page just hidden.
void frmPlimport::showPage(QWidget *hide, QWidget *show)
{
    hide->hide();
    show->show();
}

// Goes through close(), so closeEvent() gets its say just as it does for the title bar's button.
void frmPlimport::cmdExit_Click()
{
    close();
}

void frmPlimport::cmdStep1Ffw_Click()
{
    showPage(Picture1[0], Picture1[1]);
    txtStep2FileName->setFocus();
}

void frmPlimport::cmdStep2Rew_Click()
{
    showPage(Picture1[1], Picture1[0]);
    cmdStep1Ffw->setFocus();
}

// Loads the recording, fills the step 3 labels and picks the ride type. The page changes after all
// values are computed, so a failed load or calculation leaves the user on step 2 with the file
// name still in its box.
void frmPlimport::cmdStep2Ffw_Click()
{
    setBusy(true);
    try {
        const HrmReader::Outcome out = reader_.Load(txtStep2FileName->text());
        if (out.kind != HrmReader::Outcome::Ok) {
            // The busy state ends before a box opens. Outcome Nothing returns without a message,
            // every other failure brings its own text.
            setBusy(false);
            if (out.kind != HrmReader::Outcome::Nothing)
                forms::MsgBox(out.message, forms::vbExclamation);
            return;
        }
        // Keeps the text before the first NUL, so a name padded with NUL characters shows without
        // its padding.
        txtStep3Name->setText(reader_.TripName.section(QChar(0), 0, 0));
        lblStep3Lunghezza->setText(vb::Format(reader_.TripLength, QStringLiteral("0.#0")));
        lblStep3Time->setText(reader_.TripTime);
        lblStep3Qini->setText(QString::number(reader_.StartAltitude));
        lblStep3Qfin->setText(QString::number(reader_.EndAltitude));
        const qint16 rise = vb::SubI(reader_.EndAltitude, reader_.StartAltitude);
        // Metres of rise over ten times the kilometres is the gradient in percent: 300 m over 10
        // km gives 300 / 10 / 10 = 3, a climb. Exactly 2 is not above the limit and gives index 1,
        // a route.
        slope_ = vb::DivSng(vb::DivSng(rise, 10.0f), reader_.TripLength);
        const int index = slope_ > 2 ? 0 : 1;
        Option1[index]->setChecked(true);
        // setChecked() does not emit clicked(), so the handler is called directly to show or hide
        // the altitude labels. Its warning cannot appear here, because index 0 is chosen only when
        // the gradient is above 2.
        Option1_Click(index);
        showPage(Picture1[1], Picture1[2]);
        // A recording with no name of its own waits for one: typing goes to the
        // name box, not to "Avanti >>" (whose Space would press it).
        if (txtStep3Name->text().isEmpty())
            txtStep3Name->setFocus();
        else
            cmdStep3Ffw->setFocus();
        setBusy(false);
    } catch (const vb::Error &e) {
        setBusy(false);
        ShowErrMsg(e.Description());
    }
}

void frmPlimport::Option1_Click(int index)
{
    const bool climb = index == 0;
    for (QWidget *w : {static_cast<QWidget *>(lblStep3LegQini), static_cast<QWidget *>(lblStep3Qini),
                       static_cast<QWidget *>(lblStep3LegQfin), static_cast<QWidget *>(lblStep3Qfin)})
        w->setVisible(climb);
    // Reached when the user picks climb against the proposal. The box only warns: the choice
    // stands and decides the tables used later.
    if (climb && slope_ <= 2)
        forms::MsgBox(QStringLiteral("Attenzione! Il percorso selezionato non è classificabile\n"
                                     "come Salita (la pendenza è minore del 2%).\n"
                                     "Importando i dati nella tabella Dati Salite verranno\n"
                                     "calcolati dei dati errati. Si consiglia di mantenere\n"
                                     "l'opzione predefinita."),
                      forms::vbExclamation);
}

void frmPlimport::cmdStep3Rew_Click()
{
    showPage(Picture1[2], Picture1[1]);
    txtStep2FileName->setFocus();
}

// Checks the name, then takes one of two ways: through the extra page when training data is
// wanted, or straight to step 4.
void frmPlimport::cmdStep3Ffw_Click()
try {
    // The name goes into reader_ because the lookup in step 4 and the import in step 5 take it
    // from there, not from the text box.
    reader_.TripName = txtStep3Name->text();
    if (reader_.TripName.isEmpty()) {
        forms::MsgBox("Il nome del percorso non può essere vuoto!\n"
                      "Digitare un nome identificativo utilizzando\n"
                      "non più di " + QString::number(kMaxName) + " caratteri. Ulteriori note potranno\n"
                      "essere aggiunte in seguito.",
                      forms::vbExclamation);
        return;
    }
    if (reader_.TripName.size() > kMaxName) {
        forms::MsgBox("La lunghezza del nome percorso non può\neccedere i " + QString::number(kMaxName)
                          + " caratteri.",
                      forms::vbExclamation);
        return;
    }
    if (Check1->isChecked() && !reader_.TripTimeValid) {
        // A recording without a readable duration would store a made-up time.
        forms::MsgBox(QStringLiteral("La durata della registrazione non è leggibile:\n"
                                     "il tempo dell'allenamento non verrà importato."),
                      forms::vbExclamation);
        // Unticking the box here makes the next test fail, so the wizard skips the extra page and
        // goes on to step 4.
        Check1->setChecked(false);
    }
    if (Check1->isChecked()) {
        // Gears are asked for climbs only. cmdExtraFwd_Click later tests this same flag to know
        // whether they are required.
        Frame9->setVisible(Option1[0]->isChecked());
        lblExtraName->setText(reader_.TripName);
        lblExtraLung->setText(vb::Format(reader_.TripLength, QStringLiteral("0.#0")));
        lblExtraDate->setText(reader_.TripDate);
        lblExtraTime->setText(reader_.TripTime);
        // Interval times sample count gives the duration in seconds. With 5 s and 720 samples that
        // is 3600 s, and 30 km become 30000 / 3600 * 3.6 = 30 km/h.
        const qint32 span = vb::MulL(reader_.SampleInterval, reader_.HrmSampleCount);
        const double speed = vb::Div(static_cast<double>(vb::ToSingle(reader_.TripLength * 1000.0)), span) * 3.6;
        lblExtraVel->setText(vb::Format(speed, QStringLiteral("0.#0")));
        showPage(Picture1[2], pctExtraData);
        // Not left on the hidden button of step 3, where the keys would reach nothing.
        cmdExtraFwd->setFocus();
        return;
    }
    Picture1[2]->hide();
    enterStep4();
} catch (const vb::Error &e) {
    ShowErrMsg(e.Description());
}

void frmPlimport::cmdExtraRew_Click()
{
    showPage(pctExtraData, Picture1[2]);
    cmdStep3Rew->setFocus();
}

void frmPlimport::cmdExtraFwd_Click()
try {
    // isHidden() reads the frame's own flag as set in step 3, whatever the state of the page
    // around it.
    if (!Frame9->isHidden()) {
        if (txtAnt->text().isEmpty() || txtPost->text().isEmpty()) {
            forms::Beep();
            forms::MsgBox(QStringLiteral("Inserire i rapporti usati!"), forms::vbExclamation);
            return;
        }
        // Text that CInt cannot convert throws to the handler below, and the page stays open
        // because it is hidden only after both conversions.
        FrontGear = vb::CInt(QVariant(txtAnt->text()));
        RearGear = vb::CInt(QVariant(txtPost->text()));
    }
    pctExtraData->hide();
    enterStep4();
} catch (const vb::Error &e) {
    ShowErrMsg(e.Description());
}

// Runs when a gear box loses the focus. Emptying a refused box matters beyond the message:
// cmdExtraFwd_Click does not go on while either box is empty.
void frmPlimport::gearLostFocus(QLineEdit *box, int max)
{
    const QVariant text(box->text());
    if (vb::IsNumeric(text)) {
        qint16 n = 0;
        bool inRange = false;
        try {
            // A number that does not fit 16 bits, such as 40000, makes CInt throw and is treated
            // like any other value out of range.
            n = vb::CInt(text);
            inRange = n >= 1 && n <= max;
        } catch (const vb::Error &) {
            inRange = false;
        }
        if (inRange) {
            box->setText(QString::number(n));
            return;
        }
        forms::Beep();
        box->clear();
        forms::MsgBox(QStringLiteral("Valore non valido!"), forms::vbExclamation);
        return;
    }
    forms::Beep();
    box->clear();
    forms::MsgBox(QStringLiteral("Inserire un numero intero!"), forms::vbExclamation);
}

void frmPlimport::txtAnt_LostFocus()
{
    // Accepts 1 to 60 for the front gear: 53 stays, 61 is cleared.
    gearLostFocus(txtAnt, 60);
}

void frmPlimport::txtPost_LostFocus()
{
    // The rear gear stops at 40.
    gearLostFocus(txtPost, 40);
}

// The caller has already hidden the page it comes from, step 3 or the extra page. The path box is
// refilled from the setting that cmdStep4ShowDlg_Click saves, and is empty if there is none.
void frmPlimport::enterStep4()
{
    txtStep4FileName->setText(setting("RecentMdb", QString()));
    Picture1[3]->show();
    txtStep4FileName->setFocus();
}

void frmPlimport::cmdStep4Rew_Click()
{
    // Check1 sits on the step 3 page and cannot change here, so it still tells which way led to
    // step 4.
    if (Check1->isChecked()) {
        showPage(Picture1[3], pctExtraData);
        cmdExtraRew->setFocus();
    } else {
        showPage(Picture1[3], Picture1[2]);
        cmdStep3Rew->setFocus();
    }
}

// Tests run from cheap to costly: path, extension, existence, opening, then the lookup of the
// name. Each refusal leaves the user on step 4, and success leaves the database open for step 5.
void frmPlimport::cmdStep4Ffw_Click()
{
    setBusy(true);
    try {
        // An earlier pass may have set this after a Yes. Without the reset, a new name would
        // inherit the permission to overwrite.
        writer_.OverwriteData = false;
        cmbFilter->setCurrentIndex(0);
        const QString path = txtStep4FileName->text();
        if (path.isEmpty()) {
            setBusy(false);
            return;
        }
        // The comparison is case-sensitive: a path ending in "MDB" is refused.
        if (path.right(3) != QLatin1String("mdb")) {
            setBusy(false);
            forms::MsgBox(QStringLiteral("Formato del file errato."), forms::vbExclamation);
            return;
        }
        if (!QFileInfo(path).isFile()) {
            setBusy(false);
            forms::MsgBox(QStringLiteral("Il file non esiste!"), forms::vbExclamation);
            return;
        }
        writer_.DestDbFile = path;
        HrmWriter::Message msg;
        const QString password = setting("DatabasePassword", dao::DefaultDatabasePassword());
        if (!writer_.OpenVeloxDbFile(path, password, &msg)) {
            setBusy(false);
            if (msg.errorBox)
                ShowErrMsg(msg.text);
            else if (!msg.text.isEmpty())
                forms::MsgBox(msg.text,
                              msg.icon == HrmWriter::Message::Exclamation ? forms::vbExclamation : forms::vbCritical,
                              msg.title);
            return;
        }
        // The type chosen in step 3 selects the tables before the name is looked up, and the
        // question below names the header table.
        writer_.SetTables(Option1[0]->isChecked() ? HrmWriter::Climb : HrmWriter::Route);
        qint32 n = 0;
        try {
            n = writer_.FindDbCode(reader_.TripName);
        } catch (const vb::Error &e) {
            // Without a count we cannot tell a new name from an existing one, and
            // guessing "new" would write samples without a header: stop here.
            writer_.CloseWorkspace();
            setBusy(false);
            ShowErrMsg(e.Description());
            return;
        }
        if (n >= 1) {
            // The busy state is lifted while the question waits and set again only after a Yes.
            setBusy(false);
            const int answer = forms::MsgBox(
                "Attenzione! Nella tabella " + writer_.HeaderTable + " il nome: \n" + reader_.TripName
                    + " è già esistente!\n"
                      "Se si prosegue nell'importazione eventuali dati altimetrici preesistenti verranno "
                      "sovrascritti.\nSi desidera proseguire?",
                forms::vbYesNo | forms::vbQuestion);
            // Any answer but Yes closes the database and stays on step 4, where the user can pick
            // another file or go back and change the name.
            if (answer != forms::vbYes) {
                writer_.CloseDatabase();
                return;
            }
            writer_.OverwriteData = true;
            setBusy(true);
        }
        prepareStep5();
        setBusy(false);
    } catch (const vb::Error &e) {
        setBusy(false);
        ShowErrMsg(e.Description());
    }
}

void frmPlimport::prepareStep5()
{
    Picture1[3]->hide();
    // The first sample's altitude is the starting value that the plus and minus buttons change.
    // The label itself holds the number until the import reads it.
    lblAdj->setText(QString::number(reader_.samples.at(0).Altitude));
    Picture1[4]->show();
    if (Check1->isChecked()) {
        List1->clear();
        List1->addItems(writer_.AthleteCodes());
        // With no athletes the list stays empty and hidden, and cmdStep5Import_Click then imports
        // without the training time.
        if (List1->count() == 0) {
            lblIdPers->hide();
            List1->hide();
            // The caller is still in its busy state at this point, so it is ended here before the
            // box opens.
            setBusy(false);
            forms::MsgBox(QStringLiteral("Poichè nella tabella selezionata non è presente alcun Atleta,\n"
                                         "non sarà possibile importare il tempo dell'allenamento!"),
                          forms::vbExclamation);
        } else {
            lblIdPers->show();
            List1->show();
            List1->setCurrentRow(0);
        }
    } else {
        lblIdPers->hide();
        List1->hide();
    }
    cmdStep5Import->setFocus();
}

// Reads the number back from the label and adds one. At 32767 the addition throws before setText()
// runs, so the label keeps its value and the user hears a beep.
void frmPlimport::cmdAdjP_Click()
try {
    lblAdj->setText(QString::number(vb::AddI(vb::CInt(QVariant(lblAdj->text())), 1)));
} catch (const vb::Error &) {
    // The start altitude stays at the end of its range.
    forms::Beep();
}

void frmPlimport::cmdAdjM_Click()
try {
    lblAdj->setText(QString::number(vb::SubI(vb::CInt(QVariant(lblAdj->text())), 1)));
} catch (const vb::Error &) {
    forms::Beep();
}

void frmPlimport::cmdStep5Rew_Click()
{
    // The caption tells the button's two roles apart, so this text must match the one set in
    // cmdStep5Import_Click. During an import the click arrives through processEvents() and only
    // raises a flag; the import itself ends the work.
    if (cmdStep5Rew->text() == QLatin1String("&Annulla")) {
        writer_.CancelImport = true;
        return;
    }
    writer_.CloseWorkspace();
    showPage(Picture1[4], Picture1[3]);
    txtStep4FileName->setFocus();
}

// Runs the import inside this handler while events are still pumped. The import and exit buttons
// are disabled first, so a click delivered meanwhile cannot start a second import.
void frmPlimport::cmdStep5Import_Click()
{
    cmdStep5Import->setEnabled(false);
    cmdStep5Exit->setEnabled(false);
    cmdStep5Rew->setText(QStringLiteral("&Annulla"));
    cmdStep5Rew->setFocus();
    // A cancelled run leaves this flag set, and the next one would start out cancelled.
    writer_.CancelImport = false;

    // Puts the page back as it was before the start. It is called on every way out, ahead of any
    // box, so the button already means "back" again when the user returns to it.
    const auto restore = [this] {
        ProgressBar1->hide();
        ProgressBar1->setValue(ProgressBar1->minimum());
        cmdStep5Rew->setText(QStringLiteral("<< &Indietro"));
        cmdStep5Import->setEnabled(true);
        cmdStep5Exit->setEnabled(true);
    };
    try {
        HrmWriter::ImportInput in;
        in.TripName = reader_.TripName;
        in.type = Option1[0]->isChecked() ? HrmWriter::Climb : HrmWriter::Route;
        in.filterIndex = cmbFilter->currentIndex();
        in.startAltitudeCaption = lblAdj->text();
        // The training time needs the tick and a selected athlete. The test for a current item
        // also guards the read of its text.
        in.withTime = Check1->isChecked() && List1->count() > 0 && List1->currentItem();
        if (in.withTime)
            in.athleteCode = List1->currentItem()->text();
        in.FrontGear = FrontGear;
        in.RearGear = RearGear;

        // For 720 samples the bar runs from 0 to 719; the max() keeps the end from going below 0
        // when there are none.
        ProgressBar1->setRange(0, std::max(0, reader_.HrmSampleCount - 1));
        ProgressBar1->setValue(0);
        ProgressBar1->show();
        pumpTimer_.invalidate();
        const auto progress = [this](qint32 i) {
            // Pending events run often enough for "&Annulla" to answer at once,
            // without a repaint for every one of tens of thousands of samples.
            if (!pumpTimer_.isValid() || pumpTimer_.elapsed() >= 15) {
                ProgressBar1->setValue(i);
                QCoreApplication::processEvents();
                // Restarted after the events have run, so slow repaints do not eat into the 15 ms
                // of work between two pumps.
                pumpTimer_.start();
            }
        };
        const HrmWriter::ImportResult result = writer_.Import(reader_, in, progress);
        restore();
        if (result == HrmWriter::ImportResult::Cancelled) {
            forms::MsgBox(QStringLiteral("Operazione annullata dall'utente."), forms::vbExclamation);
            return;
        }
        // The data is in the database in this case, so the user gets a warning and still reaches
        // the final page.
        if (result == HrmWriter::ImportResult::CommittedDespiteDiskError)
            forms::MsgBox(dao::CommittedDespiteDiskErrorText(QFileInfo(writer_.DestDbFile).absoluteFilePath()),
                          forms::vbExclamation);
        Picture1[4]->hide();
        Label5->setText(App::LegalCopyright());
        Picture1[5]->show();
        cmdFineExit->setFocus();
    } catch (const vb::Error &e) {
        restore();
        ShowErrMsg(e.Description());
    } catch (const std::exception &e) {
        restore();
        ShowErrMsg(QString::fromLocal8Bit(e.what()));
    }
}

void frmPlimport::cmdStep2ShowDlg_Click()
try {
    // With CancelError set, Cancel raises an error that jumps past the lines below ShowOpen(), so
    // neither the setting nor the text box changes.
    CommonDialog1->CancelError = true;
    CommonDialog1->InitDir = setting("HrmDir", App::Path());
    CommonDialog1->DialogTitle = QStringLiteral("Importa...");
    CommonDialog1->DefaultExt = QStringLiteral("hrm");
    CommonDialog1->Filter = QStringLiteral("Cardio (*.hrm)|*.hrm");
    CommonDialog1->Flags = 529412;
    CommonDialog1->ShowOpen();
    saveSetting("HrmDir", QFileInfo(CommonDialog1->FileName).absolutePath());
    txtStep2FileName->setText(CommonDialog1->FileName);
} catch (const vb::Error &) {
    // Cancel or a failure of the dialog: nothing changes.
}

void frmPlimport::cmdStep4ShowDlg_Click()
try {
    CommonDialog1->CancelError = true;
    CommonDialog1->InitDir = setting("MdbDir", App::Path());
    CommonDialog1->DialogTitle = QStringLiteral("Apri Tabella Veloxia...");
    CommonDialog1->DefaultExt = QStringLiteral("mdb");
    // The recording picker uses the same dialog object, and its file name would otherwise be
    // offered here.
    CommonDialog1->FileName.clear();
    CommonDialog1->Filter = QStringLiteral("Veloxdb (*.mdb)|*.mdb");
    CommonDialog1->Flags = 529412;
    CommonDialog1->ShowOpen();
    saveSetting("MdbDir", QFileInfo(CommonDialog1->FileName).absolutePath());
    // Remembers the whole path, not just the folder, because enterStep4 fills the box from it.
    saveSetting("RecentMdb", CommonDialog1->FileName);
    txtStep4FileName->setText(CommonDialog1->FileName);
} catch (const vb::Error &) {
}

void frmPlimport::openLink(const QString &address)
try {
    const int r = desktop::ShellExecute(this, QStringLiteral("Open"), address, QString(), App::Path(), 1);
    // ShellExecute reports success with a value above 32; 31 means no program is associated and 0
    // means out of memory.
    if (r > 32)
        return;
    if (r == 31)
        forms::MsgBox(QStringLiteral("Non esiste alcuna associazione!"), forms::vbCritical);
    else if (r == 0)
        forms::MsgBox(QStringLiteral("Out of memory!"), forms::vbCritical);
    else
        forms::MsgBox(QStringLiteral("Errore. Impossibile eseguire l'applicazione!"), forms::vbCritical);
} catch (const vb::Error &e) {
    ShowErrMsg(e.Description());
}

void frmPlimport::Label8_Click()
{
    openLink(setting("MakerUrl", kMakerUrl));
}

void frmPlimport::Label9_Click()
{
    openLink(setting("HomePageUrl", kHomeUrl));
}

} // namespace pulsefetch

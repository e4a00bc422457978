// The climb and route cards' text altimetry export.
#include "main/cards/AltimetryTxtFile.h"
#include "main/cards/CardPrint.h"
#include "main/cards/SchedaPercorso.h"
#include "main/profile/frmAltimetria.h"
#include "main/shell/MDIfrmBike.h"
#include "main/shell/bikeroutine.h"
#include "platform/forms/CommonDialog.h"
#include "platform/forms/DataControl.h"
#include "platform/forms/Dialogs.h"
#include "platform/vb/Files.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

using namespace bikeroutine;

namespace {

// Falls back to a dialog of its own, built on first need and kept until exit, when there is no
// main window or it has no dialog. Either one outlives a call, so Export sets the properties it
// relies on afresh.
forms::CommonDialog &commonDialog()
{
    if (MDIfrmBike *mdi = MDIfrmBike::instance(); mdi && mdi->cmDlg1)
        return *mdi->cmDlg1;
    static forms::CommonDialog own;
    return own;
}

} // namespace

// Finds the first control bound to the column, ignoring letter case, and gives nullptr when there
// is none; BoundText passes that nullptr on to ControlText.
QWidget *SchedaPercorso::BoundTo(const QString &column) const
{
    for (QWidget *w : Navigator()->boundControls())
        if (forms::DataControl::DataField(w).compare(column, Qt::CaseInsensitive) == 0)
            return w;
    return nullptr;
}

QString SchedaPercorso::BoundText(const QString &column) const
{
    return cards::ControlText(BoundTo(column));
}

void SchedaPercorso::Export()
{
    try {
        // The header data comes from the card's controls but the samples from the table, so
        // nothing is exported while cmdUpdate is enabled; otherwise the file could mix unsaved and
        // stored values.
        if (ShownCount() <= 0 || cmdUpdate->isEnabled()) {
            forms::MsgBox(QStringLiteral("Impossibile esportare i dati."), forms::vbCritical);
            return;
        }
    } catch (...) {
        ShowError();
        return;
    }

    const QString section = objectName();
    const QString exportDir = QStringLiteral("ExportDir");
    forms::CommonDialog &dlg = commonDialog();
    forms::DialogUse use(dlg);
    try {
        // Makes Cancel raise an error, which the first handler below tells from real failures by
        // IsUserCancel and passes over in silence.
        dlg.CancelError = true;
        dlg.InitDir = GetIniString(IniFile, section, exportDir, ProgramFolder());
        dlg.DialogTitle = QStringLiteral("Salva file con nome...");
        dlg.DefaultExt = QStringLiteral("txt");
        dlg.Filter = QStringLiteral("File Altimetrici (*.txt)|*.txt");
        dlg.FilterIndex = 1;
        dlg.Flags = forms::cdlOFNOverwritePrompt | forms::cdlOFNHideReadOnly;
        // A name holding a folder separator must not send the proposal elsewhere.
        dlg.FileName = frmAltimetria::SafeFileName(txtFields(0)->text()) + QStringLiteral(".txt");
        dlg.ShowSave();
    } catch (const vb::Error &e) {
        if (!IsUserCancel(e))
            ShowError(e);
        return;
    } catch (...) {
        ShowError();
        return;
    }

    try {
        QString path = dlg.FileName;
        // The folder is remembered before the checks on the target, so a refused file name still
        // sets where the next dialog opens.
        const QString folder = QFileInfo(path).absolutePath();
        // Written only when it changes: a settings write is a durable file replace.
        if (GetIniString(IniFile, section, exportDir, QString()) != folder)
            WriteIniString(IniFile, section, exportDir, folder);
        // Only a lower-case ".txt" counts as the extension.
        if (!path.endsWith(QLatin1String(".txt")))
            path += QStringLiteral(".txt");
        if (vb::IsDatabaseFile(path)) {
            forms::MsgBox(vb::DatabaseTargetRefusal(path), forms::vbExclamation);
            return;
        }
        // Asked about the final path: Giro.TXT has become Giro.TXT.txt by now, a name the dialog's
        // overwrite prompt did not ask about.
        if (!vb::MayReplaceWith(path, vb::FileKind::Text))
            return;

        cards::AltimetryTxtFile file;
        file.Tab = isClimb() ? QStringLiteral("Dati Salite") : QStringLiteral("Dati Percorsi");
        auto samples = DbBike->OpenRecordset(
            QStringLiteral("SELECT [DistParz], [Altezza], [Note] FROM [%1] WHERE [IDPercorso] = ? ORDER BY [DistParz]")
                .arg(extra_.samplesTable),
            dao::dbOpenSnapshot, {StoredKey()});
        file.AddSamples(*samples);
        samples->Close();

        // Metres from the kilometres shown, in single precision as the card holds them.
        const float km = vb::CSng(QVariant(BoundText(QStringLiteral("Lunghezza"))));
        // A shown 12.3 is about 12.3000002 as a single; rounding the product to single again gives
        // exactly 12300 before CLng makes it whole.
        const float metres = vb::ToSingle(double(km) * 1000.0);
        // The order of this list is the order of the entries in file.Data; a climb's two heights
        // go straight after the length.
        QStringList keys{QStringLiteral("IDPercorso"), QStringLiteral("Lunghezza")};
        if (isClimb())
            keys << QStringLiteral("Quotainiziale") << QStringLiteral("Quotafinale");
        keys << QStringLiteral("Telefono") << QStringLiteral("Fax") << QStringLiteral("Regione")
             << QStringLiteral("Provincia") << QStringLiteral("Località") << QStringLiteral("E-mail")
             << QStringLiteral("Url");
        for (const QString &key : keys) {
            const QString value = key == QLatin1String("Lunghezza") ? QString::number(vb::CLng(double(metres)))
                                                                   : BoundText(key);
            file.Data.append({key, value});
        }
        // The file replaces the user's old one only once it is whole.
        cards::SaveTextFile(path, file.Bytes());
    } catch (...) {
        ShowError();
    }
}

/*
 * Shows the common dialogs through the installed handler and settles their result. Each Show
 * method passes its action to show(), which lets the handler write the answer into the object's
 * public properties, then undoes a cancelled choice or completes an accepted file choice. Several
 * files travel in FileName as one NUL-separated string, which setChosenFiles() builds and
 * SelectedFiles() takes apart, so the two must keep the same format. DialogUse brackets a use of a
 * shared dialog and puts the caller's settings back.
 */
#include "platform/forms/CommonDialog.h"

#include "platform/vb/vb.h"

#include <QDir>
#include <QFileInfo>

namespace forms {

namespace {
constexpr int errBufferTooSmall = 20476;
const QChar Nul(QChar::Null);
} // namespace

CommonDialog::CommonDialog(QObject *parent) : QObject(parent) {}
CommonDialog::~CommonDialog() = default;

void CommonDialog::ShowOpen() { show(CommonDialogAction::Open); }
void CommonDialog::ShowSave() { show(CommonDialogAction::Save); }
void CommonDialog::ShowColor() { show(CommonDialogAction::Color); }
void CommonDialog::ShowFont() { show(CommonDialogAction::Font); }
void CommonDialog::ShowPrinter() { show(CommonDialogAction::Printer); }
void CommonDialog::ShowHelp() { show(CommonDialogAction::Help); }

void CommonDialog::show(CommonDialogAction action)
{
    const bool fileDialog = action == CommonDialogAction::Open || action == CommonDialogAction::Save;
    // The handler writes into this object; on cancel nothing it touched may stay.
    const QString oldName = FileName, oldTitle = FileTitle;
    const int oldIndex = FilterIndex;
    const bool ok = dialogHandler().commonDialog(*this, action);
    if (!ok) {
        FileName = oldName;
        FileTitle = oldTitle;
        FilterIndex = oldIndex;
        if (CancelError)
            throw vb::Error(vb::errUserCancel, QStringLiteral("È stato scelto Annulla."),
                            QStringLiteral("CommonDialog"));
        return;
    }
    // The other dialogs end here, so only an accepted file choice can change lastDir_ or the
    // process's current folder.
    if (!fileDialog)
        return;
    // For a multiple choice the length includes the folder and the NULs; a string of exactly
    // MaxFileSize characters still passes.
    if (FileName.size() > MaxFileSize) {
        FileName = oldName;
        FileTitle = oldTitle;
        throw vb::Error(errBufferTooSmall,
                        QStringLiteral("Il buffer dei nomi di file è troppo piccolo per la scelta fatta."),
                        QStringLiteral("CommonDialog"));
    }
    // With DefaultExt "txt", "notes" becomes "notes.txt", while "notes.v2" already has a suffix
    // and stays. A multiple choice is left alone, since the extension would land on its last name
    // only.
    if (action == CommonDialogAction::Save && !DefaultExt.isEmpty() && !FileName.contains(Nul)
        && !FileName.isEmpty() && QFileInfo(FileName).suffix().isEmpty()) {
        FileName += QLatin1Char('.') + DefaultExt;
        FileTitle = QFileInfo(FileName).fileName();
    }
    const QStringList files = SelectedFiles();
    if (!files.isEmpty()) {
        lastDir_ = QFileInfo(files.first()).absolutePath();
        // Like the system's file dialog, a choice makes its folder the current
        // one unless the caller asked otherwise; callers then work "here".
        if (!(Flags & cdlOFNNoChangeDir))
            QDir::setCurrent(lastDir_);
    }
}

QList<CommonDialog::FilterEntry> CommonDialog::ParseFilter(const QString &filter)
{
    QList<FilterEntry> out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Steps by pairs and ignores an unpaired last part: "Text|*.txt;*.csv|" splits into three
    // parts, giving one entry with two patterns.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        FilterEntry e;
        e.description = parts.at(i);
        for (const QString &p : parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts))
            e.patterns << p.trimmed();
        if (e.description.isEmpty() && e.patterns.isEmpty())
            continue;
        out << e;
    }
    return out;
}

QStringList CommonDialog::SelectedFiles() const
{
    if (FileName.isEmpty())
        return {};
    const QStringList parts = FileName.split(Nul, Qt::SkipEmptyParts);
    // A lone part is already the whole path; only from two parts on is the first one the folder.
    if (parts.size() <= 1)
        return parts;
    QStringList out;
    const QDir dir(parts.first());
    for (int i = 1; i < parts.size(); ++i)
        out << dir.filePath(parts.at(i));
    return out;
}

void CommonDialog::setChosenFiles(const QStringList &paths)
{
    if (paths.isEmpty()) {
        FileName.clear();
        FileTitle.clear();
        return;
    }
    if (paths.size() == 1) {
        FileName = QDir::toNativeSeparators(paths.first());
        FileTitle = QFileInfo(paths.first()).fileName();
        return;
    }
    // Only the first path's folder is stored, so all paths must share it.
    QString joined = QDir::toNativeSeparators(QFileInfo(paths.first()).absolutePath());
    for (const QString &p : paths)
        joined += Nul + QFileInfo(p).fileName();
    FileName = joined;
    FileTitle.clear();
}

DialogUse::DialogUse(CommonDialog &dlg)
    : dlg_(dlg), title_(dlg.DialogTitle), filter_(dlg.Filter), flags_(dlg.Flags),
      filterIndex_(dlg.FilterIndex), cancelError_(dlg.CancelError)
{
}

// Runs also when a Show method throws on cancel. The dialog is held by reference and must outlive
// this object.
DialogUse::~DialogUse()
{
    dlg_.DialogTitle = title_;
    dlg_.Filter = filter_;
    dlg_.Flags = flags_;
    dlg_.FilterIndex = filterIndex_;
    dlg_.CancelError = cancelError_;
}

} // namespace forms

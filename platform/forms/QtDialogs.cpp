/*
 * Shows the program's questions as modal Qt dialogs and turns the user's choice into a vb result
 * code, an optional text or new fields of the CommonDialog passed in. commonDialog() is one switch
 * over the action: each branch sets up its dialog from the fields and flags, runs it, and writes
 * the fields back after acceptance only, so a cancelled dialog leaves them as they were. The
 * static helpers translate what Qt words differently: file filters, font styles and font-list
 * limits. No state is kept between calls; parentWindow() looks up the owner afresh for each
 * dialog.
 */
#include "platform/forms/QtDialogs.h"

#include "platform/desktop/HelpWindow.h"
#include "platform/forms/CommonDialog.h"
#include "platform/gdi/Printer.h"
#include "platform/gdi/Surface.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFontDatabase>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QFontInfo>
#include <QPrinter>
#include <QPushButton>

namespace forms {

namespace {

// A modal dialog goes before the active window, so a box raised from inside another dialog belongs
// to that dialog. Null when the application has no active window, which gives a dialog without a
// parent.
QWidget *parentWindow()
{
    QWidget *w = QApplication::activeModalWidget();
    if (!w)
        w = QApplication::activeWindow();
    return w;
}

// The ampersand marks the letter that works as the button's keyboard shortcut. A code outside the
// list gives an empty text.
QString buttonText(int result)
{
    switch (result) {
    case vbOK: return QStringLiteral("OK");
    case vbCancel: return QStringLiteral("Annulla");
    case vbAbort: return QStringLiteral("&Interrompi");
    case vbRetry: return QStringLiteral("&Riprova");
    case vbIgnore: return QStringLiteral("&Ignora");
    case vbYes: return QStringLiteral("&Sì");
    case vbNo: return QStringLiteral("&No");
    }
    return QString();
}

// Roles let Qt place the buttons in the platform's usual order. They don't decide the result:
// msgBox() finds that by the clicked button's position in its own list. Abort, Retry and Ignore
// share the default role.
QMessageBox::ButtonRole buttonRole(int result)
{
    switch (result) {
    case vbOK:
    case vbYes: return QMessageBox::AcceptRole;
    case vbNo: return QMessageBox::NoRole;
    case vbCancel: return QMessageBox::RejectRole;
    default: return QMessageBox::ActionRole;
    }
}

} // namespace

QString QtDialogs::styleOf(const QString &family, bool bold, bool italic)
{
    // The dialog finds its style by the name of a weight ("Normal", and
    // "Normale" in Italian) that few faces use, and takes the first of the
    // list when it finds none: name one of the face's own styles instead.
    const int wanted = bold ? QFont::Bold : QFont::Normal;
    QString best;
    // Has no meaning until best is filled: the isEmpty() test below lets the first style in
    // whatever its score.
    int bestScore = 0;
    for (const QString &style : QFontDatabase::styles(family)) {
        // Oblique counts as italic, as it does for the font the dialog returns.
        const QFont face = QFontDatabase::font(family, style, 10);
        const bool styleItalic = face.style() != QFont::StyleNormal;
        const int weight = face.weight();
        // Italic as asked first, then the nearest weight, then the plainest
        // name (no "Condensed" where a "Book" will do).
        static const QStringList plain = {QStringLiteral("regular"), QStringLiteral("normal"),
                                          QStringLiteral("book"),    QStringLiteral("roman"),
                                          QStringLiteral("bold"),    QStringLiteral("italic"),
                                          QStringLiteral("oblique")};
        // Counts the words of the style name that are not plain, without regard to case: "Bold
        // Condensed" gives 1, "Bold Italic" gives 0.
        int extra = 0;
        for (const QString &word : style.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            if (!plain.contains(word.toLower()))
                ++extra;
        // The lowest score wins and a tie keeps the earlier style. Qt weights run from 1 to 1000,
        // so a weight gap adds less than 10000 and can't outweigh a wrong slant. Asked for bold
        // upright (700): "Bold" scores 0, "Bold Condensed" at 700 scores 1, "Light" at 300 scores
        // 4001 and "Bold Italic" scores 100000.
        const int score = (styleItalic == italic ? 0 : 100000) + qAbs(weight - wanted) * 10 + extra;
        if (best.isEmpty() || score < bestScore) {
            best = style;
            bestScore = score;
        }
    }
    return best;
}

// Returns the code of the button pressed, or a fallback code when the box closes without one.
int QtDialogs::msgBox(const QString &prompt, int style, const QString &title)
{
    QMessageBox box(parentWindow());
    box.setWindowTitle(title);
    // A prompt is text, never markup: names and paths in it show as typed.
    box.setTextFormat(Qt::PlainText);
    // A carriage return alone breaks the line too, as CR LF and LF do.
    box.setText(QString(prompt).replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    switch (MsgBoxIcon(style)) {
    case vbCritical: box.setIcon(QMessageBox::Critical); break;
    case vbQuestion: box.setIcon(QMessageBox::Question); break;
    case vbExclamation: box.setIcon(QMessageBox::Warning); break;
    case vbInformation: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }
    // results and buttons run in parallel: the button at an index stands for the code at the same
    // index. The default, escape and clicked lookups below all depend on this order.
    const QList<int> results = MsgBoxResults(style);
    QList<QPushButton *> buttons;
    for (int r : results)
        buttons << box.addButton(buttonText(r), buttonRole(r));
    // The default button is numbered from 1. A number beyond the last button is pulled back: 3 on
    // a box with two buttons becomes 2, hence index 1.
    const int def = qBound(1, MsgBoxDefaultButton(style), int(buttons.size())) - 1;
    box.setDefaultButton(buttons.at(def));
    // Zero means that no button answers Escape, and Qt is then left to its own choice. A nonzero
    // code must be among results, because its index goes straight to at().
    const int esc = MsgBoxEscapeResult(style);
    if (esc)
        box.setEscapeButton(buttons.at(results.indexOf(esc)));
    box.exec();
    // clickedButton() is null when the box was closed without a button; the lookup then gives -1
    // and the fallback below applies.
    const int chosen = buttons.indexOf(qobject_cast<QPushButton *>(box.clickedButton()));
    if (chosen >= 0)
        return results.at(chosen);
    return esc ? esc : results.last();
}

// An empty optional means cancelled, which callers can tell from OK pressed on an empty text.
std::optional<QString> QtDialogs::inputBox(const QString &prompt, const QString &title,
                                           const QString &defaultText)
{
    QInputDialog dlg(parentWindow());
    dlg.setWindowTitle(title);
    dlg.setLabelText(prompt);
    // QInputDialog has no setter for its label's text format, so the child labels are reached
    // directly. Without this, a prompt that looks like markup would be rendered as such.
    for (QLabel *l : dlg.findChildren<QLabel *>())
        l->setTextFormat(Qt::PlainText);
    dlg.setTextValue(defaultText);
    dlg.setOkButtonText(QStringLiteral("OK"));
    dlg.setCancelButtonText(QStringLiteral("Annulla"));
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.textValue();
}

// Call it before the dialog is run. It replaces the dialog's whole set of options, so options set
// earlier are lost.
void QtDialogs::restrictFonts(QFontDialog &fd, int flags)
{
    // Qt's own dialog is required: the search for the combo box further down works on its child
    // widgets, which a native dialog would not have.
    QFontDialog::FontDialogOptions opts = QFontDialog::DontUseNativeDialog;
    if (flags & (cdlCFTTOnly | cdlCFScalableOnly))
        opts |= QFontDialog::ScalableFonts;
    if (flags & cdlCFFixedPitchOnly)
        opts |= QFontDialog::MonospacedFonts;
    fd.setOptions(opts);
    if (!(flags & cdlCFANSIOnly))
        return;
    // The dialog's own writing-system choice filters its list of faces.
    const QString latin = QFontDatabase::writingSystemName(QFontDatabase::Latin);
    // The writing-system box has no public accessor, so it is recognised by its content: the first
    // combo box with an entry that reads exactly as Qt's name for Latin.
    for (QComboBox *combo : fd.findChildren<QComboBox *>()) {
        const int i = combo->findText(latin);
        if (i >= 0) {
            combo->setCurrentIndex(i);
            // Locked so that the user can't pick another writing system.
            combo->setEnabled(false);
            break;
        }
    }
}

// Gives one Qt filter for each parsed entry, in the same order; commonDialog() relies on that to
// convert FilterIndex to and from a list position.
QStringList QtDialogs::nameFilters(const QString &filter)
{
    QStringList out;
    for (const CommonDialog::FilterEntry &e : CommonDialog::ParseFilter(filter)) {
        const QString patterns = e.patterns.join(QLatin1Char(' '));
        // Qt takes the patterns from the last parentheses of the text, so a
        // description that does not end with them gets them added.
        const QString desc = e.description.trimmed();
        const QString tail = QLatin1Char('(') + patterns + QLatin1Char(')');
        // The description may already show its patterns, parted by spaces or by semicolons. With
        // *.txt and *.doc, "Testi (*.txt;*.doc)" becomes "Testi (*.txt *.doc)", while "Testi" gets
        // the same parentheses appended. An empty description leaves the parentheses alone.
        if (desc.endsWith(tail) || desc.endsWith(QLatin1Char('(') + e.patterns.join(QLatin1Char(';')) + QLatin1Char(')')))
            out << QString(desc).replace(QLatin1Char(';'), QLatin1Char(' '));
        else
            out << (desc.isEmpty() ? tail : desc + QLatin1Char(' ') + tail);
    }
    return out;
}

// True means accepted, with the results in dlg. Help returns true even when no help was found, and
// the print set-up branch writes nothing into dlg.
bool QtDialogs::commonDialog(CommonDialog &dlg, CommonDialogAction action)
{
    switch (action) {
    case CommonDialogAction::Open:
    case CommonDialogAction::Save: {
        const bool save = action == CommonDialogAction::Save;
        QFileDialog fd(parentWindow(), dlg.DialogTitle.isEmpty()
                                           ? (save ? QStringLiteral("Salva con nome")
                                                   : QStringLiteral("Apri"))
                                           : dlg.DialogTitle);
        fd.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // Multiple selection is tested before cdlOFNFileMustExist because ExistingFiles already
        // demands existing files. AnyFile lets the user type the name of a missing file, which the
        // creation question below needs.
        if (save)
            fd.setFileMode(QFileDialog::AnyFile);
        else if (dlg.Flags & cdlOFNAllowMultiselect)
            fd.setFileMode(QFileDialog::ExistingFiles);
        else if (dlg.Flags & (cdlOFNFileMustExist))
            fd.setFileMode(QFileDialog::ExistingFile);
        else
            fd.setFileMode(QFileDialog::AnyFile);
        // The Qt option is worded the other way round, hence the negation: the overwrite question
        // comes only when saving with cdlOFNOverwritePrompt.
        fd.setOption(QFileDialog::DontConfirmOverwrite, !(save && (dlg.Flags & cdlOFNOverwritePrompt)));
        fd.setOption(QFileDialog::DontResolveSymlinks, dlg.Flags & cdlOFNNoDereferenceLinks);
        if (!dlg.DefaultExt.isEmpty())
            fd.setDefaultSuffix(dlg.DefaultExt);
        const QStringList filters = nameFilters(dlg.Filter);
        if (!filters.isEmpty()) {
            fd.setNameFilters(filters);
            // FilterIndex counts from 1. With three filters, 2 selects position 1; 0 selects the
            // first, and so does 9, which is past the end.
            fd.selectNameFilter(filters.value(qMax(1, dlg.FilterIndex) - 1, filters.first()));
        }
        // The starting folder is InitDir, else the folder of the file already chosen if its path
        // is absolute, else LastDir().
        QString dir = dlg.InitDir;
        const QString first = dlg.SelectedFiles().value(0);
        if (dir.isEmpty() && !first.isEmpty() && QFileInfo(first).isAbsolute())
            dir = QFileInfo(first).absolutePath();
        if (dir.isEmpty())
            dir = dlg.LastDir();
        if (!dir.isEmpty())
            fd.setDirectory(dir);
        // Just the name is passed: a full path would move the dialog to that file's folder and
        // override the one set above.
        if (!first.isEmpty())
            fd.selectFile(QFileInfo(first).fileName());
        if (fd.exec() != QDialog::Accepted)
            return false;
        const QStringList chosen = fd.selectedFiles();
        if (chosen.isEmpty())
            return false;
        // Asked for a single missing file only. Any answer but yes counts as cancelling, and it
        // comes before setChosenFiles() so that dlg stays unchanged.
        if (!save && (dlg.Flags & cdlOFNCreatePrompt) && chosen.size() == 1
            && !QFileInfo::exists(chosen.first())) {
            if (msgBox(QStringLiteral("Il file %1 non esiste.\nCrearlo?")
                           .arg(QFileInfo(chosen.first()).fileName()),
                       vbYesNo + vbExclamation, fd.windowTitle())
                != vbYes)
                return false;
        }
        dlg.setChosenFiles(chosen);
        // Back to counting from 1: position 1 is stored as 2. When the filter isn't in the list,
        // for instance because there are no filters, FilterIndex keeps its value.
        const int idx = filters.indexOf(fd.selectedNameFilter());
        if (idx >= 0)
            dlg.FilterIndex = idx + 1;
        return true;
    }
    case CommonDialogAction::Color: {
        QColorDialog cd(parentWindow());
        cd.setWindowTitle(dlg.DialogTitle.isEmpty() ? QStringLiteral("Colori") : dlg.DialogTitle);
        // Without this flag the colour in dlg is ignored and the dialog opens on Qt's own initial
        // colour.
        if (dlg.Flags & cdlCCRGBInit)
            cd.setCurrentColor(gdi::toQColor(dlg.Color));
        if (cd.exec() != QDialog::Accepted)
            return false;
        dlg.Color = gdi::fromQColor(cd.selectedColor());
        return true;
    }
    case CommonDialogAction::Font: {
        QFont f(dlg.FontName.isEmpty() ? QApplication::font().family() : dlg.FontName);
        // Qt accepts only sizes above zero, so an unset size falls back to 8.25 points.
        f.setPointSizeF(dlg.FontSize > 0 ? dlg.FontSize : 8.25);
        f.setBold(dlg.FontBold);
        f.setItalic(dlg.FontItalic);
        f.setUnderline(dlg.FontUnderline);
        f.setStrikeOut(dlg.FontStrikethru);
        // The dialog lists installed families only: name the one that really
        // draws (Liberation Serif for Times New Roman) so OK keeps the font.
        f.setFamily(QFontInfo(f).family());
        // Must follow the change of family, since the styles looked up are those of the face that
        // really draws.
        f.setStyleName(styleOf(f.family(), dlg.FontBold, dlg.FontItalic));
        QFontDialog fd(f, parentWindow());
        fd.setWindowTitle(dlg.DialogTitle.isEmpty() ? QStringLiteral("Carattere") : dlg.DialogTitle);
        restrictFonts(fd, dlg.Flags);
        if (fd.exec() != QDialog::Accepted)
            return false;
        const QFont chosen = fd.selectedFont();
        dlg.FontName = chosen.family();
        dlg.FontSize = chosen.pointSizeF();
        dlg.FontBold = chosen.bold();
        dlg.FontItalic = chosen.italic();
        // Underline and strike-through are only offered with the effects flag.
        if (dlg.Flags & cdlCFEffects) {
            dlg.FontUnderline = chosen.underline();
            dlg.FontStrikethru = chosen.strikeOut();
        }
        return true;
    }
    case CommonDialogAction::Printer: {
        gdi::Printer &current = gdi::CurrentPrinter();
        QPrinter scratch;
        // With PrinterDefault the dialog edits the program's current printer. Otherwise it works
        // on scratch, whose settings are dropped on return, so the caller learns only what is
        // copied into dlg. scratch is declared before the dialogs that point to it and so outlives
        // them.
        QPrinter &target = dlg.PrinterDefault ? current.qprinter() : scratch;
        if (dlg.Flags & cdlPDPrintSetup) {
            if (dlg.PrinterDefault)
                return current.SetupDialog(parentWindow());
            QPageSetupDialog sd(&target, parentWindow());
            return sd.exec() == QDialog::Accepted;
        }
        QPrintDialog pd(&target, parentWindow());
        if (!dlg.DialogTitle.isEmpty())
            pd.setWindowTitle(dlg.DialogTitle);
        QAbstractPrintDialog::PrintDialogOptions opts = pd.options();
        // The cdlPD flags take choices away while Qt's options offer them, so each one is negated.
        // Either of the two print-to-file flags is enough to remove that choice.
        opts.setFlag(QAbstractPrintDialog::PrintSelection, !(dlg.Flags & cdlPDNoSelection));
        opts.setFlag(QAbstractPrintDialog::PrintPageRange, !(dlg.Flags & cdlPDNoPageNums));
        opts.setFlag(QAbstractPrintDialog::PrintToFile,
                     !(dlg.Flags & (cdlPDDisablePrintToFile | cdlPDHidePrintToFile)));
        opts.setFlag(QAbstractPrintDialog::PrintCollateCopies, true);
        pd.setOptions(opts);
        // A Max of zero or less means no page limits were given.
        if (dlg.Max > 0)
            pd.setMinMax(int(dlg.Min), int(dlg.Max));
        if (dlg.FromPage > 0 || dlg.ToPage > 0)
            pd.setFromTo(dlg.FromPage, dlg.ToPage);
        // Zero or negative copies become one.
        target.setCopyCount(qMax(1, dlg.Copies));
        if (pd.exec() != QDialog::Accepted)
            return false;
        // The dialog stores the copy count in the printer it was given, whereas the page range is
        // read from the dialog itself.
        dlg.Copies = target.copyCount();
        dlg.FromPage = pd.fromPage();
        dlg.ToPage = pd.toPage();
        return true;
    }
    case CommonDialogAction::Help:
        // A failed cdlHelpQuit stays silent: the program was closing the help, so the user has
        // nothing to be told.
        if (!desktop::ShowHelp(dlg.HelpFile, dlg.HelpCommand, dlg.HelpKey, dlg.HelpContext)
            && dlg.HelpCommand != cdlHelpQuit)
            msgBox(QStringLiteral("Impossibile trovare la guida %1.").arg(dlg.HelpFile),
                   vbExclamation, QApplication::applicationName());
        return true;
    }
    return false;
}

void QtDialogs::beep()
{
    QApplication::beep();
}

} // namespace forms

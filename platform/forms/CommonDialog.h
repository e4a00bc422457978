#pragma once
// The common dialog control: one object that shows the open, save, colour,
// font, printer and help dialogs. Callers set its properties and call a Show
// method; the answer comes back in the same properties, which keep their
// values from one use to the next. With CancelError on, a cancelled dialog
// raises vb::Error vb::errUserCancel (32755). The dialogs themselves are shown
// by the installed DialogHandler (see Dialogs.h).
#include "platform/forms/Dialogs.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace forms {

// File dialog flags.
enum FileOpenConstants : int {
    cdlOFNReadOnly = 0x1,
    cdlOFNOverwritePrompt = 0x2,
    cdlOFNHideReadOnly = 0x4,
    cdlOFNNoChangeDir = 0x8,
    cdlOFNHelpButton = 0x10,
    cdlOFNNoValidate = 0x100,
    cdlOFNAllowMultiselect = 0x200,
    cdlOFNExtensionDifferent = 0x400,
    cdlOFNPathMustExist = 0x800,
    cdlOFNFileMustExist = 0x1000,
    cdlOFNCreatePrompt = 0x2000,
    cdlOFNShareAware = 0x4000,
    cdlOFNNoReadOnlyReturn = 0x8000,
    cdlOFNNoLongNames = 0x40000,
    cdlOFNExplorer = 0x80000,
    cdlOFNNoDereferenceLinks = 0x100000,
    cdlOFNLongNames = 0x200000,
};

// Colour dialog flags.
enum ColorConstants : int {
    cdlCCRGBInit = 0x1,
    cdlCCFullOpen = 0x2,
    cdlCCPreventFullOpen = 0x4,
    cdlCCHelpButton = 0x8,
};

// Font dialog flags.
enum FontsConstants : int {
    cdlCFScreenFonts = 0x1,
    cdlCFPrinterFonts = 0x2,
    cdlCFBoth = 0x3,
    cdlCFHelpButton = 0x4,
    cdlCFEffects = 0x100,
    cdlCFANSIOnly = 0x400,
    cdlCFNoVectorFonts = 0x800,
    cdlCFNoSimulations = 0x1000,
    cdlCFLimitSize = 0x2000,
    cdlCFFixedPitchOnly = 0x4000,
    cdlCFWYSIWYG = 0x8000,
    cdlCFForceFontExist = 0x10000,
    cdlCFScalableOnly = 0x20000,
    cdlCFTTOnly = 0x40000,
    cdlCFNoFaceSel = 0x80000,
    cdlCFNoStyleSel = 0x100000,
    cdlCFNoSizeSel = 0x200000,
};

// Printer dialog flags.
enum PrinterConstants : int {
    cdlPDAllPages = 0x0,
    cdlPDSelection = 0x1,
    cdlPDPageNums = 0x2,
    cdlPDNoSelection = 0x4,
    cdlPDNoPageNums = 0x8,
    cdlPDCollate = 0x10,
    cdlPDPrintToFile = 0x20,
    cdlPDPrintSetup = 0x40,
    cdlPDNoWarning = 0x80,
    cdlPDReturnDC = 0x100,
    cdlPDReturnIC = 0x200,
    cdlPDReturnDefault = 0x400,
    cdlPDHelpButton = 0x800,
    cdlPDUseDevModeCopies = 0x40000,
    cdlPDDisablePrintToFile = 0x80000,
    cdlPDHidePrintToFile = 0x100000,
};

// Help commands.
enum HelpConstants : int {
    cdlHelpContext = 0x1,
    cdlHelpQuit = 0x2,
    cdlHelpContents = 0x3,
    cdlHelpIndex = 0x3,
    cdlHelpHelpOnHelp = 0x4,
    cdlHelpSetContents = 0x5,
    cdlHelpSetIndex = 0x5,
    cdlHelpContextPopup = 0x8,
    cdlHelpForceFile = 0x9,
    cdlHelpKey = 0x101,
    cdlHelpCommandHelp = 0x102,
    cdlHelpPartialKey = 0x105,
};

class CommonDialog : public QObject
{
    Q_OBJECT
public:
    explicit CommonDialog(QObject *parent = nullptr);
    ~CommonDialog() override;

    // ---- Shared --------------------------------------------------------------------
    QString DialogTitle;
    int Flags = 0;
    bool CancelError = false;

    // ---- File dialogs ----------------------------------------------------------------
    // "Description|pattern|Description|pattern..." (a trailing "|" is allowed;
    // patterns may list several masks separated by ';').
    QString Filter;
    int FilterIndex = 0;        // 1-based; the chosen one after OK
    // The chosen path after OK. With cdlOFNAllowMultiselect and more than one
    // file chosen: the folder, then each file name, separated by NUL characters.
    QString FileName;
    QString FileTitle;          // the chosen file's name without its folder
    QString InitDir;            // empty: the folder of the last use
    QString DefaultExt;         // added (with its dot) to a name typed without one
    int MaxFileSize = 260;      // room for FileName, in characters

    // ---- Colour dialog -----------------------------------------------------------------
    std::int32_t Color = 0;     // RGB with red in the low byte

    // ---- Font dialog ---------------------------------------------------------------------
    QString FontName;
    double FontSize = 8.25;
    bool FontBold = false;
    bool FontItalic = false;
    bool FontUnderline = false;
    bool FontStrikethru = false;
    double Min = 0;             // page range limits (printer) or font size limits (cdlCFLimitSize)
    double Max = 0;

    // ---- Printer dialog ------------------------------------------------------------------
    int Copies = 1;
    int FromPage = 0;
    int ToPage = 0;
    // With it on, the set-up chosen becomes the printer every later printout uses.
    bool PrinterDefault = true;

    // ---- Help ----------------------------------------------------------------------------
    QString HelpFile;
    int HelpCommand = 0;
    QString HelpKey;
    int HelpContext = 0;

    // ---- Methods -------------------------------------------------------------------------
    void ShowOpen();
    void ShowSave();
    void ShowColor();
    void ShowFont();
    void ShowPrinter();
    void ShowHelp();

    // Filter parsed into (description, patterns) pairs.
    struct FilterEntry
    {
        QString description;
        QStringList patterns;   // "*.mdb", "*.txt"
    };
    static QList<FilterEntry> ParseFilter(const QString &filter);
    // The files of FileName: one path, or folder + names for a multiple choice.
    QStringList SelectedFiles() const;
    // The folder the next file dialog opens in when InitDir is empty.
    QString LastDir() const { return lastDir_; }

    // Used by handlers: stores a chosen file list into FileName/FileTitle as the
    // control does (one file: the path; several: folder NUL name NUL name...).
    void setChosenFiles(const QStringList &paths);

private:
    void show(CommonDialogAction action);
    QString lastDir_;
};

// One use of a dialog that several windows share (the main window's): the
// title, flags, filter and its index and the cancel setting that the use sets
// go back as they were when it ends, so the next user (the font dialog after
// "Nuova tabella...") does not show them. The file name, the folder and the
// default extension stay as the dialog left them: callers read them after.
class DialogUse
{
public:
    explicit DialogUse(CommonDialog &dlg);
    ~DialogUse();
    DialogUse(const DialogUse &) = delete;
    DialogUse &operator=(const DialogUse &) = delete;

private:
    CommonDialog &dlg_;
    QString title_;
    QString filter_;
    int flags_;
    int filterIndex_;
    bool cancelError_;
};

} // namespace forms

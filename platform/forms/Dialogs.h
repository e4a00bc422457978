#pragma once
// Every modal question of the system goes through here: the message box, the
// input box and the common dialog all call the one handler installed at the
// time. The program installs QtDialogs (real Qt dialogs in Italian); a test
// installs ScriptedDialogs, which answers from a script and never blocks.
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QObject;
class QWidget;

namespace forms {

class CommonDialog;

// Buttons, icon and default button of a message box (added together).
enum MsgBoxStyle : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton1 = 0,
    vbDefaultButton2 = 256,
    vbDefaultButton3 = 512,
    vbDefaultButton4 = 768,
    vbApplicationModal = 0,
    vbSystemModal = 4096,
};

// The button the user chose.
enum MsgBoxResult : int {
    vbOK = 1,
    vbCancel = 2,
    vbAbort = 3,
    vbRetry = 4,
    vbIgnore = 5,
    vbYes = 6,
    vbNo = 7,
};

// Parts of a style value.
inline int MsgBoxButtons(int style) { return style & 0x0F; }
inline int MsgBoxIcon(int style) { return style & 0x70; }
// 1-based index of the default button.
inline int MsgBoxDefaultButton(int style) { return ((style >> 8) & 0x03) + 1; }
// The results of the buttons of a style, in the order they are shown.
QList<int> MsgBoxResults(int style);
// What Escape or closing the box answers: Cancel where there is one, OK for an
// OK-only box, nothing (0) where the box has no way out but its buttons.
int MsgBoxEscapeResult(int style);

// What a common dialog is asked to show.
enum class CommonDialogAction { Open, Save, Color, Font, Printer, Help };

// The one place modal questions are answered.
class DialogHandler
{
public:
    virtual ~DialogHandler();
    // The chosen button (one of MsgBoxResult). `title` is already defaulted.
    virtual int msgBox(const QString &prompt, int style, const QString &title) = 0;
    // The typed text, or nullopt when the user cancelled.
    virtual std::optional<QString> inputBox(const QString &prompt, const QString &title,
                                            const QString &defaultText) = 0;
    // Shows the dialog for `action` set up from dlg's properties; on OK writes the
    // answer back into dlg (FileName, Color, Font..., printer settings) and
    // returns true; returns false on cancel, leaving dlg as it was.
    virtual bool commonDialog(CommonDialog &dlg, CommonDialogAction action) = 0;
    // The refused-key sound.
    virtual void beep() = 0;
};

// The handler in use. Before anything is installed, QtDialogs is used.
DialogHandler &dialogHandler();
// Installs a handler (not owned); nullptr goes back to the Qt dialogs.
// Returns the previous one so a scope can put it back.
DialogHandler *setDialogHandler(DialogHandler *handler);

// No modal box may run while a focus change or a shortcut is being delivered:
// its event loop would run inside Qt's handling of that event (a menu bar's
// shortcut, say), and whatever the user closes meanwhile is used by Qt when
// the box returns. The code that handles such an event opens a DeferBoxes
// scope: inside it a message box that only informs (OK alone) is not shown
// but queued, MsgBox answers vbOK at once, and the box is shown once the
// event has returned (the same text queued twice is shown once). A queued box
// speaks of the window of `about` (the control whose event it is): when that
// window has been closed or deleted meanwhile, the box is dropped, so no
// warning about a window that is gone stands over what came after it.
class DeferBoxes
{
public:
    explicit DeferBoxes(QWidget *about);
    ~DeferBoxes();
    DeferBoxes(const DeferBoxes &) = delete;
    DeferBoxes &operator=(const DeferBoxes &) = delete;
    // Whether a scope is open now.
    static bool active();
};

// Runs `fn` once the event being delivered has returned, after the boxes
// queued before it; not at all when `context` is gone by then.
void AfterEvent(QObject *context, std::function<void()> fn);

// A message box: the chosen button. An empty title means the program's title.
int MsgBox(const QString &prompt, int buttons = vbOKOnly, const QString &title = QString());
// An input box: the typed text; an empty text when the user cancels.
QString InputBox(const QString &prompt, const QString &title = QString(),
                 const QString &defaultText = QString());
// The system beep (a refused key or text).
void Beep();

} // namespace forms

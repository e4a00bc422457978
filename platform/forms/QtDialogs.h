#pragma once
// The program's dialog handler: real Qt dialogs with Italian buttons, parented
// to the active window. Used whenever no other handler is installed.
#include "platform/forms/Dialogs.h"

class QFontDialog;

namespace forms {

class QtDialogs : public DialogHandler
{
public:
    int msgBox(const QString &prompt, int style, const QString &title) override;
    std::optional<QString> inputBox(const QString &prompt, const QString &title,
                                    const QString &defaultText) override;
    bool commonDialog(CommonDialog &dlg, CommonDialogAction action) override;
    void beep() override;

    // The Qt name filters for a filter text "Desc|*.a;*.b|Desc2|*.c".
    static QStringList nameFilters(const QString &filter);
    // Narrows a font dialog's list as the common dialog's flags ask: scalable
    // or fixed-pitch faces only, and with cdlCFANSIOnly the faces that write
    // Latin text (no symbol fonts). Every installed face can be printed here,
    // so the printer-fonts flag lists them all.
    static void restrictFonts(QFontDialog &fd, int flags);
    // The face's own style that is bold and italic as asked (the nearest
    // weight; empty when the face has no styles).
    static QString styleOf(const QString &family, bool bold, bool italic);
};

} // namespace forms

#pragma once
// The program's dialog handler: real Qt dialogs with Italian buttons, parented
// to the active window. Used whenever no other handler is installed.
#include "platform/forms/Dialogs.h"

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
};

} // namespace forms

#include "platform/forms/Dialogs.h"

#include "platform/forms/QtDialogs.h"
#include "platform/vb/vb.h"

namespace forms {

DialogHandler::~DialogHandler() = default;

namespace {
DialogHandler *g_handler = nullptr;
} // namespace

DialogHandler &dialogHandler()
{
    if (g_handler)
        return *g_handler;
    static QtDialogs qt;
    return qt;
}

DialogHandler *setDialogHandler(DialogHandler *handler)
{
    DialogHandler *old = g_handler;
    g_handler = handler;
    return old;
}

QList<int> MsgBoxResults(int style)
{
    switch (MsgBoxButtons(style)) {
    case vbOKCancel: return {vbOK, vbCancel};
    case vbAbortRetryIgnore: return {vbAbort, vbRetry, vbIgnore};
    case vbYesNoCancel: return {vbYes, vbNo, vbCancel};
    case vbYesNo: return {vbYes, vbNo};
    case vbRetryCancel: return {vbRetry, vbCancel};
    default: return {vbOK};
    }
}

int MsgBoxEscapeResult(int style)
{
    const QList<int> results = MsgBoxResults(style);
    if (results.contains(vbCancel))
        return vbCancel;
    if (results.size() == 1)
        return vbOK;
    return 0;
}

int MsgBox(const QString &prompt, int buttons, const QString &title)
{
    return dialogHandler().msgBox(prompt, buttons, title.isEmpty() ? App::Title() : title);
}

QString InputBox(const QString &prompt, const QString &title, const QString &defaultText)
{
    const auto answer = dialogHandler().inputBox(prompt, title.isEmpty() ? App::Title() : title,
                                                 defaultText);
    return answer.value_or(QString());
}

void Beep()
{
    dialogHandler().beep();
}

} // namespace forms

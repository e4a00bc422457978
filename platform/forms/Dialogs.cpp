#include "platform/forms/Dialogs.h"

#include "platform/forms/QtDialogs.h"
#include "platform/vb/Files.h"
#include "platform/vb/vb.h"

#include <QCoreApplication>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>

#include <utility>

namespace forms {

DialogHandler::~DialogHandler() = default;

namespace {
DialogHandler *g_handler = nullptr;

// Boxes and calls waiting for the event being delivered to return.
struct Deferred
{
    QString prompt;
    int style = 0;
    QString title;
    bool call = false;
    bool hasContext = false;
    QPointer<QObject> context;
    std::function<void()> fn;
    // The window a box speaks of.
    bool hasWindow = false;
    QPointer<QWidget> window;
};

struct DeferState
{
    int depth = 0;
    bool posted = false;
    bool flushing = false;
    QList<Deferred> queue;
    QList<QPointer<QWidget>> about;   // the controls of the open scopes, innermost last
};

// The window a control sits in: its MDI child frame or its top-level window.
QWidget *windowOf(QWidget *control)
{
    for (QWidget *w = control; w; w = w->parentWidget())
        if (w->isWindow() || qobject_cast<QMdiSubWindow *>(w))
            return w;
    return nullptr;
}

// Deleted, or hidden on purpose (a window never shown yet is not gone).
bool windowGone(const Deferred &d)
{
    return d.hasWindow
           && (!d.window || (d.window->isHidden() && d.window->testAttribute(Qt::WA_WState_ExplicitShowHide)));
}

DeferState &deferState()
{
    static DeferState s;
    return s;
}

// A call may open a modal window (a button pressed by Enter opens a preview)
// whose own buttons are pressed by Enter too: what it defers is run by the
// window's loop, as for a call made by a click. What was queued before the
// call still waits until it returns, in order.
void callDeferred(DeferState &s, const Deferred &d)
{
    struct Resume
    {
        DeferState &s;
        QList<Deferred> before;
        ~Resume()
        {
            s.flushing = true;
            s.queue = before + s.queue;
        }
    } resume{s, std::exchange(s.queue, {})};
    s.flushing = false;
    d.fn();
}

void flushDeferred()
{
    DeferState &s = deferState();
    s.posted = false;
    // A box shown here runs its own loop: what it queues meanwhile is taken
    // by this loop, in order, after it.
    if (s.flushing)
        return;
    s.flushing = true;
    while (!s.queue.isEmpty()) {
        const Deferred d = s.queue.takeFirst();
        if (!d.call) {
            if (!windowGone(d))
                dialogHandler().msgBox(d.prompt, d.style, d.title);
        }
        else if (!d.hasContext || d.context)
            callDeferred(s, d);
    }
    s.flushing = false;
}

void postFlush()
{
    DeferState &s = deferState();
    if (s.posted)
        return;
    s.posted = true;
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, &flushDeferred, Qt::QueuedConnection);
}
} // namespace

DeferBoxes::DeferBoxes(QWidget *about)
{
    DeferState &s = deferState();
    ++s.depth;
    s.about << about;
}

DeferBoxes::~DeferBoxes()
{
    DeferState &s = deferState();
    --s.depth;
    s.about.removeLast();
}

bool DeferBoxes::active()
{
    return deferState().depth > 0;
}

void AfterEvent(QObject *context, std::function<void()> fn)
{
    Deferred d;
    d.call = true;
    d.hasContext = context != nullptr;
    d.context = context;
    d.fn = std::move(fn);
    deferState().queue << d;
    postFlush();
}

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

namespace {
// A print or export about to replace a file of another kind asks the user.
[[maybe_unused]] const bool g_replaceAskerSet = (vb::SetReplaceAsker([](const QString &question) {
    return MsgBox(question, vbYesNo | vbExclamation | vbDefaultButton2) == vbYes;
}), true);
} // namespace

int MsgBox(const QString &prompt, int buttons, const QString &title)
{
    const QString shownTitle = title.isEmpty() ? App::Title() : title;
    DeferState &s = deferState();
    if (s.depth > 0 && MsgBoxButtons(buttons) == vbOKOnly && QCoreApplication::instance()) {
        for (const Deferred &d : std::as_const(s.queue))
            if (!d.call && d.prompt == prompt && d.style == buttons && d.title == shownTitle)
                return vbOK;
        Deferred d;
        d.prompt = prompt;
        d.style = buttons;
        d.title = shownTitle;
        d.window = windowOf(s.about.last());
        d.hasWindow = d.window != nullptr;
        s.queue << d;
        postFlush();
        return vbOK;
    }
    return dialogHandler().msgBox(prompt, buttons, shownTitle);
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

#include "platform/forms/Keys.h"

#include "platform/forms/Dialogs.h"

#include <QAction>
#include <QKeySequence>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>

namespace forms {

int16_t ShiftOf(Qt::KeyboardModifiers m)
{
    int16_t s = 0;
    if (m & Qt::ShiftModifier)
        s |= vbShiftMask;
    if (m & Qt::ControlModifier)
        s |= vbCtrlMask;
    if (m & Qt::AltModifier)
        s |= vbAltMask;
    return s;
}

int16_t ButtonOf(Qt::MouseButtons b)
{
    int16_t out = 0;
    if (b & Qt::LeftButton)
        out |= vbLeftButton;
    if (b & Qt::RightButton)
        out |= vbRightButton;
    if (b & Qt::MiddleButton)
        out |= vbMiddleButton;
    return out;
}

int16_t KeyCodeOf(const QKeyEvent *e)
{
    const int k = e->key();
    const bool keypad = e->modifiers() & Qt::KeypadModifier;
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return int16_t(vbKeyA + (k - Qt::Key_A));
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return int16_t((keypad ? vbKeyNumpad0 : vbKey0) + (k - Qt::Key_0));
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return int16_t(vbKeyF1 + (k - Qt::Key_F1));
    switch (k) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return vbKeyReturn;
    case Qt::Key_Backspace: return vbKeyBack;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return vbKeyTab;
    case Qt::Key_Escape: return vbKeyEscape;
    case Qt::Key_Space: return vbKeySpace;
    case Qt::Key_PageUp: return vbKeyPageUp;
    case Qt::Key_PageDown: return vbKeyPageDown;
    case Qt::Key_End: return vbKeyEnd;
    case Qt::Key_Home: return vbKeyHome;
    case Qt::Key_Left: return vbKeyLeft;
    case Qt::Key_Up: return vbKeyUp;
    case Qt::Key_Right: return vbKeyRight;
    case Qt::Key_Down: return vbKeyDown;
    case Qt::Key_Insert: return vbKeyInsert;
    case Qt::Key_Delete: return vbKeyDelete;
    case Qt::Key_Shift: return vbKeyShift;
    case Qt::Key_Control: return vbKeyControl;
    case Qt::Key_Alt: return vbKeyMenu;
    case Qt::Key_Pause: return vbKeyPause;
    case Qt::Key_CapsLock: return vbKeyCapital;
    case Qt::Key_Asterisk: return keypad ? vbKeyMultiply : 0;
    case Qt::Key_Plus: return keypad ? vbKeyAdd : 187;
    case Qt::Key_Minus: return keypad ? vbKeySubtract : 189;
    case Qt::Key_Period: return keypad ? vbKeyDecimal : 190;
    case Qt::Key_Comma: return keypad ? vbKeyDecimal : 188;   // the keypad key of a comma locale
    case Qt::Key_Slash: return keypad ? vbKeyDivide : 191;
    default: return 0;
    }
}

int16_t KeyAsciiOf(const QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return vbKeyReturn;
    case Qt::Key_Backspace: return vbKeyBack;
    case Qt::Key_Escape: return vbKeyEscape;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete: return 0;   // they move or delete, they type nothing
    default: break;
    }
    const QString t = e->text();
    if (t.isEmpty())
        return 0;
    const ushort c = t.at(0).unicode();
    if (c == 0x7F || c > 0x7FFF)
        return 0;
    return int16_t(c);
}

void SendTab()
{
    QWidget *fw = QApplication::focusWidget();
    if (!fw)
        return;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    QApplication::sendEvent(fw, &press);
    if (QWidget *now = QApplication::focusWidget()) {
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
        QApplication::sendEvent(now, &release);
    }
}

namespace {
class ShortcutDeferral : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *obj, QEvent *ev) override
    {
        if (ev->type() != QEvent::Shortcut)
            return false;
        auto *action = qobject_cast<QAction *>(obj);
        if (!action || static_cast<QShortcutEvent *>(ev)->isAmbiguous())
            return false;
        QPointer<QAction> act(action);
        AfterEvent(action, [act] {
            if (act && act->isEnabled())
                act->trigger();
        });
        return true;
    }
};
} // namespace

namespace {
QList<QPointer<QAction>> &deferredActions()
{
    static QList<QPointer<QAction>> actions;
    return actions;
}

// An application-wide filter, installed the first time only. Found by name:
// the filters are no Q_OBJECT, so a typed lookup would match any child.
template <class Filter>
void installAppFilterOnce(const QString &name)
{
    if (qApp->findChild<QObject *>(name, Qt::FindDirectChildrenOnly))
        return;
    auto *filter = new Filter(qApp);
    filter->setObjectName(name);
    qApp->installEventFilter(filter);
}

bool belongsTo(const QObject *object, const QObject *ancestor)
{
    for (const QObject *o = object; o; o = o->parent())
        if (o == ancestor)
            return true;
    return false;
}

// A text box claims some Ctrl keys for its own editing (Ctrl+A selects all,
// Ctrl+U erases the line, Ctrl+E goes to its end): where a menu command of the
// box's window has that key, the command wins, as it does over every other
// control of the window.
class MenuKeysWin : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *obj, QEvent *ev) override
    {
        if (ev->type() != QEvent::ShortcutOverride || obj != QApplication::focusWidget())
            return false;
        auto *ke = static_cast<QKeyEvent *>(ev);
        const QKeySequence pressed(QKeyCombination(ke->modifiers() & ~Qt::KeypadModifier, Qt::Key(ke->key())));
        const QWidget *window = static_cast<QWidget *>(obj)->window();
        for (const QPointer<QAction> &a : std::as_const(deferredActions()))
            if (a && a->isEnabled() && a->isVisible() && a->shortcuts().contains(pressed) && belongsTo(a, window))
                return true;   // left unclaimed, so the shortcut takes the key
        return false;
    }
};
} // namespace

void DeferShortcuts(QAction *action)
{
    // Found by name: the filter is no Q_OBJECT, so a typed lookup would match any child.
    static const QString kName = QStringLiteral("ShortcutDeferral");
    if (!action || action->findChild<QObject *>(kName, Qt::FindDirectChildrenOnly))
        return;
    auto *filter = new ShortcutDeferral(action);
    filter->setObjectName(kName);
    action->installEventFilter(filter);
    auto &actions = deferredActions();
    actions.removeAll(QPointer<QAction>());
    actions << action;
    installAppFilterOnce<MenuKeysWin>(QStringLiteral("MenuKeysWin"));
}

namespace {
class ButtonEnter : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *obj, QEvent *ev) override
    {
        if (ev->type() != QEvent::KeyPress)
            return false;
        auto *ke = static_cast<QKeyEvent *>(ev);
        if ((ke->key() != Qt::Key_Return && ke->key() != Qt::Key_Enter)
            || (ke->modifiers() & ~Qt::KeypadModifier) || obj != QApplication::focusWidget())
            return false;
        auto *button = qobject_cast<QAbstractButton *>(obj);
        if (!button || !button->isEnabled()
            || !(qobject_cast<QPushButton *>(obj) || qobject_cast<QToolButton *>(obj)))
            return false;
        // A dialog's own buttons already answer Enter.
        if (auto *push = qobject_cast<QPushButton *>(obj); push && push->autoDefault())
            return false;
        QPointer<QAbstractButton> b(button);
        AfterEvent(button, [b] {
            if (b && b->isEnabled())
                b->click();
        });
        return true;
    }
};
} // namespace

void EnterClicksButtons()
{
    installAppFilterOnce<ButtonEnter>(QStringLiteral("ButtonEnter"));
}

namespace {
// The system hands a key to a window as a spontaneous event; a key press that
// comes to a window otherwise is a copy handed back after the shortcut phase
// already let it through. Qt sends such a press to the control with a new
// shortcut override first: that one is answered here, so the press goes on to
// the control and nothing else sees the key's override twice.
class HandedBackKeys : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *obj, QEvent *ev) override
    {
        if (ev->type() != QEvent::KeyPress && ev->type() != QEvent::ShortcutOverride)
            return false;
        auto *ke = static_cast<QKeyEvent *>(ev);
        if (ev->type() == QEvent::KeyPress) {
            if (obj->isWindowType()) {
                pending_ = !ev->spontaneous();
                if (pending_) {
                    key_ = ke->key();
                    timestamp_ = ke->timestamp();
                    // Only the delivery of this very copy may carry its override.
                    QTimer::singleShot(0, this, [this] { pending_ = false; });
                }
            } else if (obj->isWidgetType()) {
                pending_ = false;
            }
            return false;
        }
        // Not the modifiers: Qt reads those of a modifier key differently on the override.
        if (!pending_ || ev->spontaneous() || ke->key() != key_ || ke->timestamp() != timestamp_)
            return false;
        pending_ = false;
        ke->accept();
        return true;
    }

private:
    bool pending_ = false;
    int key_ = 0;
    quint64 timestamp_ = 0;
};
} // namespace

void KeysActOnce()
{
    installAppFilterOnce<HandedBackKeys>(QStringLiteral("HandedBackKeys"));
}

namespace {
// Esc that no control of the window used (a cell editor, an open list) ends
// up at the window itself.
class CancelKey : public QObject
{
public:
    CancelKey(QWidget *window, QAbstractButton *button)
        : QObject(window), button_(button), closes_(button == nullptr)
    {
    }
    bool eventFilter(QObject *obj, QEvent *ev) override
    {
        if (ev->type() != QEvent::KeyPress || obj != parent())
            return false;
        auto *ke = static_cast<QKeyEvent *>(ev);
        if (ke->key() != Qt::Key_Escape || (ke->modifiers() & ~Qt::KeypadModifier))
            return false;
        // Closing the window while its key is still being delivered would
        // pull it away under Qt.
        if (closes_) {
            QPointer<QWidget> w(static_cast<QWidget *>(parent()));
            AfterEvent(w, [w] {
                if (w)
                    w->close();
            });
            return true;
        }
        QPointer<QAbstractButton> b(button_);
        AfterEvent(b, [b] {
            if (b && b->isVisible() && b->isEnabled())
                b->click();
        });
        return true;
    }

private:
    QPointer<QAbstractButton> button_;
    bool closes_;
};
} // namespace

void setCancel(QWidget *window, QAbstractButton *button)
{
    window->installEventFilter(new CancelKey(window, button));
}

// ---- ControlEvents -------------------------------------------------------------------------

ControlEvents::ControlEvents(QWidget *control) : QObject(control), control_(control)
{
    setObjectName(QStringLiteral("ControlEvents"));
    control->installEventFilter(this);
    // A control that passes its focus to a part of it types through that part.
    if (QWidget *proxy = control->focusProxy())
        proxy->installEventFilter(this);
}

ControlEvents *ControlEvents::of(QWidget *control)
{
    if (auto *existing = control->findChild<ControlEvents *>(QStringLiteral("ControlEvents"),
                                                             Qt::FindDirectChildrenOnly))
        return existing;
    return new ControlEvents(control);
}

void ControlEvents::addSource(QWidget *w)
{
    if (w && w != control_)
        w->installEventFilter(this);
}

bool ControlEvents::eventFilter(QObject *obj, QEvent *ev)
{
    auto *target = qobject_cast<QWidget *>(obj);
    if (!target)
        return false;
    switch (ev->type()) {
    case QEvent::KeyPress:
        return keyPress(target, static_cast<QKeyEvent *>(ev));
    case QEvent::KeyRelease:
        if (!reinjecting_) {
            auto *ke = static_cast<QKeyEvent *>(ev);
            int16_t code = KeyCodeOf(ke);
            if (code) {
                emit KeyUp(&code, ShiftOf(ke->modifiers()));
                if (!code)
                    return true;
            }
        }
        return false;
    case QEvent::FocusIn:
        if (target == control_ || target == control_->focusProxy()) {
            const auto reason = static_cast<QFocusEvent *>(ev)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason
                && reason != Qt::MenuBarFocusReason)
                emit GotFocus();
        }
        return false;
    case QEvent::FocusOut:
        if (target == control_ || target == control_->focusProxy())
            return focusOut(target, static_cast<QFocusEvent *>(ev));
        return false;
    default:
        return false;
    }
}

bool ControlEvents::keyPress(QWidget *target, QKeyEvent *e)
{
    if (reinjecting_)
        return false;
    int16_t code = KeyCodeOf(e);
    if (code) {
        emit KeyDown(&code, ShiftOf(e->modifiers()));
        if (!code)
            return true;
    }
    const int16_t original = KeyAsciiOf(e);
    if (!original)
        return false;
    int16_t ascii = original;
    QPointer<QWidget> guard(target);
    emit KeyPress(&ascii);
    if (!ascii)
        return true;
    if (ascii == original || !guard)
        return !guard;
    // The handler replaced the character: the control gets the new one.
    Qt::Key key;
    const QString text{QChar(ushort(ascii))};
    switch (ascii) {
    case vbKeyReturn: key = Qt::Key_Return; break;
    case vbKeyBack: key = Qt::Key_Backspace; break;
    case vbKeyTab: key = Qt::Key_Tab; break;
    case vbKeyEscape: key = Qt::Key_Escape; break;
    default: {
        const QChar up = QChar(ushort(ascii)).toUpper();
        key = up.unicode() < 0x80 ? Qt::Key(up.unicode()) : Qt::Key_unknown;
        break;
    }
    }
    QKeyEvent replaced(QEvent::KeyPress, key, e->modifiers() & ~Qt::KeypadModifier, text);
    reinjecting_ = true;
    QApplication::sendEvent(target, &replaced);
    reinjecting_ = false;
    return true;
}

bool ControlEvents::focusOut(QWidget *target, QFocusEvent *e)
{
    // Switching to another program or opening a menu is no leaving.
    const auto reason = e->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || validating_)
        return false;
    // Moving between the control and its own parts is no leaving.
    QWidget *now = QApplication::focusWidget();
    if (now && now != target && (now == control_ || control_->isAncestorOf(now)))
        return false;
    if (reason == Qt::MenuBarFocusReason) {
        // The menu bar holds the focus only while its menus are worked from
        // the keyboard (Alt+F) and gives it back: leaving happens only if the
        // focus goes on from there to another control of this window.
        watchMenuBar();
        return false;
    }
    leave();
    return false;
}

void ControlEvents::leave()
{
    menuBarHolds_ = false;
    // Whatever the handlers report waits until the focus change has returned.
    DeferBoxes defer(control_);
    bool cancel = false;
    validating_ = true;
    emit Validate(&cancel);
    validating_ = false;
    if (cancel) {
        QPointer<QWidget> back(control_);
        AfterEvent(control_, [back] {
            if (back)
                back->setFocus(Qt::OtherFocusReason);
        });
        return;
    }
    emit LostFocus();
}

FocusAfterMenu focusAfterMenu(QWidget *control, QWidget *now)
{
    if (now && (now == control || control->isAncestorOf(now)))
        return FocusAfterMenu::Back;
    if (!now || qobject_cast<QMenuBar *>(now) || qobject_cast<QMenu *>(now) || now->window() != control->window())
        return FocusAfterMenu::InMenu;
    return FocusAfterMenu::OnToAnother;
}

void ControlEvents::watchMenuBar()
{
    menuBarHolds_ = true;
    if (menuWatch_)
        return;
    menuWatch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (!menuBarHolds_)
            return;
        const FocusAfterMenu where = focusAfterMenu(control_, now);
        if (where == FocusAfterMenu::Back)
            menuBarHolds_ = false;   // back where it was: no leaving
        if (where == FocusAfterMenu::OnToAnother)
            leave();
    });
}

// ---- Control arrays -------------------------------------------------------------------------

QString IndexedName(const QString &name, int index)
{
    return name + QLatin1Char('(') + QString::number(index) + QLatin1Char(')');
}

namespace {
const QRegularExpression &indexedRe()
{
    static const QRegularExpression re(QStringLiteral("^(.*)\\((-?\\d+)\\)$"));
    return re;
}
} // namespace

int IndexOf(const QObject *control)
{
    if (!control)
        return -1;
    const auto m = indexedRe().match(control->objectName());
    return m.hasMatch() ? m.captured(2).toInt() : -1;
}

QString ArrayNameOf(const QObject *control)
{
    if (!control)
        return QString();
    const auto m = indexedRe().match(control->objectName());
    return m.hasMatch() ? m.captured(1) : control->objectName();
}

} // namespace forms

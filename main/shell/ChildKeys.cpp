/*
 * Runs the shortcuts of the child window that holds the focus, for keys that come up to the MDI
 * area unclaimed. A handled key passes twice: its ShortcutOverride queues the command and notes
 * the key in swallowKey_. The KeyPress that follows is then eaten, so nothing else acts on it.
 */
#include "main/shell/ChildKeys.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

ChildKeys::ChildKeys(QMdiArea *area) : QObject(area), area_(area)
{
    // The key reaches the area only when no control of the child claimed it.
    area->installEventFilter(this);
}

bool ChildKeys::eventFilter(QObject *obj, QEvent *ev)
{
    if (obj != area_ || (ev->type() != QEvent::ShortcutOverride && ev->type() != QEvent::KeyPress))
        return false;
    auto *ke = static_cast<QKeyEvent *>(ev);
    if (ev->type() == QEvent::KeyPress) {
        if (swallowKey_ && ke->key() == swallowKey_) {
            swallowKey_ = 0;
            return true;
        }
        return false;
    }
    // A new override starts a new key, so an old note cannot eat a later press.
    swallowKey_ = 0;
    const Qt::KeyboardModifiers mods = ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    QWidget *focus = QApplication::focusWidget();
    QMdiSubWindow *sub = nullptr;
    for (QWidget *w = focus; w && !sub; w = w->parentWidget())
        sub = qobject_cast<QMdiSubWindow *>(w);
    if (!sub || !sub->widget())
        return false;
    // Ctrl+F4 closes the child, as its close box does, once the key has returned.
    if (mods == Qt::ControlModifier && ke->key() == Qt::Key_F4) {
        QPointer<QMdiSubWindow> closing(sub);
        QTimer::singleShot(0, sub, [closing] {
            if (closing)
                closing->close();
        });
        swallowKey_ = ke->key();
        // Accepting the override makes Qt send a plain KeyPress instead of firing a main window
        // shortcut.
        ke->accept();
        return true;
    }
    // Shift alone is typing, not a shortcut. Codes from Key_Shift upward are dropped too, which
    // covers the modifier keys themselves and the function keys.
    if (!(mods & (Qt::ControlModifier | Qt::AltModifier)) || ke->key() == 0 || ke->key() >= Qt::Key_Shift)
        return false;
    const QKeySequence pressed(QKeyCombination(mods, Qt::Key(ke->key())));
    QWidget *child = sub->widget();

    for (QAction *a : child->findChildren<QAction *>()) {
        if (a->isEnabled() && a->shortcuts().contains(pressed)) {
            QPointer<QAction> act(a);
            // Queued, the command runs after this event has returned, when the action may be gone
            // or disabled.
            QTimer::singleShot(0, a, [act] {
                if (act && act->isEnabled())
                    act->trigger();
            });
            swallowKey_ = ke->key();
            ke->accept();
            return true;
        }
    }
    return false;
}

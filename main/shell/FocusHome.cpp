#include "main/shell/FocusHome.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

namespace {

bool takesTab(QWidget *w)
{
    return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
}

// The first control inside `root` in the Tab order.
QWidget *firstStop(QWidget *root)
{
    for (QWidget *w = root->nextInFocusChain(); w && w != root; w = w->nextInFocusChain())
        if (takesTab(w) && root->isAncestorOf(w))
            return w;
    return nullptr;
}

QMdiSubWindow *topChild(QMdiArea *area)
{
    if (QMdiSubWindow *sub = area->activeSubWindow(); sub && sub->isVisible() && sub->widget())
        return sub;
    const auto list = area->subWindowList(QMdiArea::StackingOrder);
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if ((*it)->isVisible() && (*it)->widget())
            return *it;
    return nullptr;
}

} // namespace

FocusHome::FocusHome(QMainWindow *window) : QObject(window), window_(window)
{
    bar_ = window->menuBar();
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (!now || now == bar_)
            later();
    });
    // The menu bar keeps the focus it took when its menus are left with no
    // control to give it back to, and says nothing of it.
    for (QMenu *menu : bar_->findChildren<QMenu *>())
        connect(menu, &QMenu::aboutToHide, this, &FocusHome::later);
    bar_->installEventFilter(this);
    window_->installEventFilter(this);
}

bool FocusHome::eventFilter(QObject *obj, QEvent *ev)
{
    if ((ev->type() == QEvent::WindowActivate && obj == window_)
        || (ev->type() == QEvent::KeyRelease && obj == bar_))
        later();
    return false;
}

void FocusHome::later()
{
    if (pending_)
        return;
    pending_ = true;
    QTimer::singleShot(0, this, [this] {
        pending_ = false;
        settle();
    });
}

bool FocusHome::settle()
{
    if (QApplication::activePopupWidget() || QApplication::activeModalWidget()
        || QApplication::activeWindow() != window_)
        return false;
    QWidget *focus = QApplication::focusWidget();
    if (!bar_ || (focus && !(focus == bar_ && !bar_->activeAction())))
        return false;
    auto *area = window_->findChild<QMdiArea *>();
    if (QMdiSubWindow *sub = area ? topChild(area) : nullptr) {
        area->setActiveSubWindow(sub);
        QWidget *form = sub->widget();
        QWidget *target = form->focusWidget();
        if (!target || !takesTab(target) || !form->isAncestorOf(target))
            target = firstStop(form);
        (target ? target : form)->setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (QWidget *first = firstStop(window_)) {
        first->setFocus(Qt::TabFocusReason);
        return true;
    }
    return false;
}

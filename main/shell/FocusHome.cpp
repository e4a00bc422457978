#include "main/shell/FocusHome.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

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
        if (!now || now == bar_ || !now->isVisible() || !now->isEnabled())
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

// With no window open and no panel shown, as with no database open, the
// toolbar is all the window has for the keyboard: its buttons are Tab stops
// then, and only then, so that Tab elsewhere goes round as it always did.
bool FocusHome::toolbarTakesTab(bool bare)
{
    bool holds = false;
    for (QToolBar *toolbar : window_->findChildren<QToolBar *>())
        for (QToolButton *button : toolbar->findChildren<QToolButton *>()) {
            button->setFocusPolicy(bare ? Qt::TabFocus : Qt::NoFocus);
            holds = holds || button->hasFocus();
        }
    return holds;
}

bool FocusHome::settle()
{
    if (QApplication::activePopupWidget() || QApplication::activeModalWidget()
        || QApplication::activeWindow() != window_)
        return false;
    auto *area = window_->findChild<QMdiArea *>();
    QMdiSubWindow *sub = area ? topChild(area) : nullptr;
    QWidget *central = window_->centralWidget();
    QWidget *panelStop = central ? firstStop(central) : nullptr;
    const bool onToolbar = toolbarTakesTab(!sub && !panelStop);
    // A control that was hidden or disabled while it had the focus (the panel
    // when its database closes) keeps it, where no key reaches it.
    QWidget *focus = QApplication::focusWidget();
    const bool lost = !focus || (focus == bar_ && !bar_->activeAction()) || !focus->isVisible()
                      || !focus->isEnabled() || (onToolbar && (sub || panelStop));
    if (!bar_ || !lost)
        return false;
    if (sub) {
        area->setActiveSubWindow(sub);
        QWidget *form = sub->widget();
        QWidget *target = form->focusWidget();
        if (!target || !takesTab(target) || !form->isAncestorOf(target))
            target = firstStop(form);
        (target ? target : form)->setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (QWidget *first = panelStop ? panelStop : firstStop(window_)) {
        first->setFocus(Qt::TabFocusReason);
        return true;
    }
    return false;
}

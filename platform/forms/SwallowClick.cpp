/*
 * Eats one mouse click through a filter on the whole application: the first press, then moves and
 * the release sent to the same widget. SwallowClick creates the filter unless one is still active.
 * It ends on that release, on a further press, or in the AfterEvent callback if no press has
 * arrived.
 */
#include "platform/forms/SwallowClick.h"

#include "platform/forms/Dialogs.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>

namespace forms {

namespace {

class ClickSwallower : public QObject
{
public:
    ClickSwallower() { qApp->installEventFilter(this); }

    bool pressed() const { return pressed_; }
    bool done() const { return done_; }

    void finish()
    {
        if (done_)
            return;
        // Deletion is deferred because eventFilter also calls this; meanwhile done_ keeps the
        // object inert and lets SwallowClick start another.
        done_ = true;
        qApp->removeEventFilter(this);
        deleteLater();
    }

    bool eventFilter(QObject *obj, QEvent *ev) override
    {
        // An application filter also sees events sent to non-widget objects such as windows; these
        // must not become target_.
        if (done_ || !obj->isWidgetType())
            return false;
        switch (ev->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (pressed_) {
                // Another click: the swallowed one's release went elsewhere
                // (a box shown meanwhile took it).
                finish();
                return false;
            }
            pressed_ = true;
            target_ = obj;
            return true;
        case QEvent::MouseMove:
            return pressed_ && obj == target_;
        case QEvent::MouseButtonRelease:
            if (!pressed_ || obj != target_)
                return false;
            finish();
            return true;
        default:
            return false;
        }
    }

private:
    // Becomes null if the widget is destroyed mid-click; then no release matches, and the next
    // press ends the filter.
    QPointer<QObject> target_;
    bool pressed_ = false;
    bool done_ = false;
};

QPointer<ClickSwallower> g_swallower;

} // namespace

void SwallowClick()
{
    if (g_swallower && !g_swallower->done())
        return;
    auto *s = new ClickSwallower;
    g_swallower = s;
    AfterEvent(s, [s] {
        if (!s->pressed())
            s->finish();
    });
}

} // namespace forms

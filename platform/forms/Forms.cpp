#include "platform/forms/Forms.h"

#include "platform/forms/BoundGrid.h"
#include "platform/forms/DataControl.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMetaMethod>
#include <QPointer>
#include <QScreen>
#include <map>

namespace forms {

namespace {

struct Entry
{
    std::type_index type;
    QPointer<QWidget> form;
    QString name;
    std::function<bool()> unloadFn;
    bool unloading = false;
};

std::vector<Entry> &registry()
{
    static std::vector<Entry> r;
    return r;
}

QPointer<QMdiArea> &mdi()
{
    static QPointer<QMdiArea> area;
    return area;
}

void prune()
{
    auto &r = registry();
    r.erase(std::remove_if(r.begin(), r.end(), [](const Entry &e) { return e.form.isNull(); }),
            r.end());
}

Entry *entryOf(QWidget *form)
{
    for (Entry &e : registry())
        if (e.form == form)
            return &e;
    return nullptr;
}

// Closing a registered form's window is an unload: Form_Unload may cancel it.
class CloseWatcher : public QObject
{
public:
    bool eventFilter(QObject *obj, QEvent *ev) override
    {
        if (ev->type() != QEvent::Close)
            return false;
        auto *w = qobject_cast<QWidget *>(obj);
        Entry *e = entryOf(w);
        if (!e || e->unloading)
            return false;
        if (!Forms::unload(w)) {
            ev->ignore();
            return true;
        }
        return false;
    }
};

CloseWatcher &closeWatcher()
{
    static CloseWatcher *watcher = new CloseWatcher;
    return *watcher;
}

} // namespace

QWidget *Forms::entry(std::type_index type)
{
    prune();
    // A form stays loaded until its unload has run: referring to it from its
    // own Form_Unload must not load a second one.
    for (const Entry &e : registry())
        if (e.type == type)
            return e.form;
    return nullptr;
}

void Forms::add(std::type_index type, QWidget *form, const char *name,
                std::function<bool()> unloadFn)
{
    prune();
    QString n = QString::fromLatin1(name);
    const int colons = n.lastIndexOf(QLatin1String("::"));
    if (colons >= 0)
        n = n.mid(colons + 2);
    if (form->objectName().isEmpty())
        form->setObjectName(n);
    registry().push_back(Entry{type, form, form->objectName(), std::move(unloadFn)});
    form->installEventFilter(&closeWatcher());
}

void Forms::discard(QWidget *form)
{
    auto &r = registry();
    r.erase(std::remove_if(r.begin(), r.end(), [form](const Entry &e) { return e.form == form; }),
            r.end());
    QWidget *frame = frameOf(form);
    frame->hide();
    frame->deleteLater();
}

bool Forms::unload(QWidget *form)
{
    prune();
    Entry *e = entryOf(form);
    if (!e || e->unloading)
        return true;
    e->unloading = true;
    bool ok = false;
    try {
        // Bound rows are written before Form_Unload closes the recordsets under them.
        for (BoundGrid *g : form->findChildren<BoundGrid *>())
            if (g->DataChanged())
                g->UpdateRow();
        for (DataControl *dc : form->findChildren<DataControl *>())
            dc->formUnloading();
        ok = e->unloadFn();
    } catch (...) {
        if ((e = entryOf(form)))
            e->unloading = false;
        throw;
    }
    if (!ok) {
        if ((e = entryOf(form)))
            e->unloading = false;
        return false;
    }
    for (BoundGrid *g : form->findChildren<BoundGrid *>())
        g->setDataSource(nullptr);
    for (DataControl *dc : form->findChildren<DataControl *>())
        dc->release();
    // The form is gone for the program at once; the widget itself goes when
    // control returns to the event loop, since the unload may run inside one
    // of its own handlers.
    discard(form);
    return true;
}

QWidget *Forms::byName(const QString &name)
{
    prune();
    for (const Entry &e : registry())
        if (e.name.compare(name, Qt::CaseInsensitive) == 0)
            return e.form;
    return nullptr;
}

QStringList Forms::names()
{
    prune();
    QStringList out;
    for (const Entry &e : registry())
        out << e.name;
    return out;
}

QList<QWidget *> Forms::loaded()
{
    prune();
    QList<QWidget *> out;
    for (const Entry &e : registry())
        out << e.form;
    return out;
}

bool Forms::call(QWidget *form, const char *member, QVariantList args, QVariant *result)
{
    if (!form)
        return false;
    const QMetaObject *mo = form->metaObject();
    for (int i = 0; i < mo->methodCount(); ++i) {
        QMetaMethod m = mo->method(i);
        if (m.name() != member || m.parameterCount() != args.size())
            continue;
        QGenericArgument ga[10];
        for (int a = 0; a < args.size() && a < 10; ++a) {
            if (!args[a].convert(QMetaType(m.parameterType(a))))
                return false;
            ga[a] = QGenericArgument(args[a].typeName(), args[a].constData());
        }
        QVariant ret;
        QGenericReturnArgument gr;
        if (m.returnType() != QMetaType::Void) {
            ret = QVariant(QMetaType(m.returnType()));
            gr = QGenericReturnArgument(ret.typeName(), ret.data());
        }
        const bool ok = m.invoke(form, Qt::DirectConnection, gr, ga[0], ga[1], ga[2], ga[3],
                                 ga[4], ga[5], ga[6], ga[7], ga[8], ga[9]);
        if (ok && result)
            *result = ret;
        return ok;
    }
    return false;
}

QVariant Forms::property(QWidget *form, const QString &path)
{
    if (!form)
        return QVariant();
    const QStringList parts = path.split(QLatin1Char('.'));
    QObject *obj = form;
    for (int i = 0; i + 1 < parts.size(); ++i) {
        obj = obj->findChild<QObject *>(parts.at(i));
        if (!obj)
            return QVariant();
    }
    const QString prop = parts.last();
    if (prop == QLatin1String("Name"))
        return obj->objectName();
    if (auto *w = qobject_cast<QWidget *>(obj)) {
        if (prop == QLatin1String("Visible"))
            return w->isVisible();
        if (prop == QLatin1String("Enabled"))
            return w->isEnabled();
    }
    return obj->property(prop.toLatin1().constData());
}

void Forms::setMdiArea(QMdiArea *area)
{
    mdi() = area;
}

QMdiArea *Forms::mdiArea()
{
    return mdi();
}

QWidget *Forms::activeMdiChild()
{
    QMdiArea *area = mdi();
    if (!area)
        return nullptr;
    QMdiSubWindow *sub = area->activeSubWindow();
    if (!sub)
        sub = area->currentSubWindow();
    if (sub && sub->isHidden())   // an unloaded child waiting to be deleted
        sub = nullptr;
    if (!sub) {
        // With the main window inactive (or not shown yet) no child is active:
        // the top one that is not hidden is the one the user sees in front.
        const auto list = area->subWindowList(QMdiArea::StackingOrder);
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            if (!(*it)->isHidden()) {
                sub = *it;
                break;
            }
    }
    return sub ? sub->widget() : nullptr;
}

void setMDIChild(QWidget *form, bool on)
{
    form->setProperty("MDIChild", on);
}

bool isMDIChild(QWidget *form)
{
    return form->property("MDIChild").toBool();
}

QWidget *frameOf(QWidget *form)
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(form->parentWidget()))
        return sub;
    return form;
}

QRect roomOf(QWidget *frame)
{
    if (QWidget *area = frame->parentWidget())
        return area->rect();
    if (QScreen *screen = frame->screen())
        return screen->availableGeometry();
    return {};
}

// The main window holding w when w lies inside an MDI child, else nullptr.
// Qt counts an MDI child's shortcuts as live while the focus has the child
// among its ancestors, so a modal window parented inside one would let the
// child's menu keys act behind it.
QWidget *outsideMdiChild(QWidget *w)
{
    for (QWidget *p = w; p; p = p->parentWidget())
        if (qobject_cast<QMdiSubWindow *>(p))
            return p->window();
    return nullptr;
}

void Show(QWidget *form, int style, QWidget *owner)
{
    if (style == vbModal) {
        // A modal window inside an MDI child's parent chain is lifted to the
        // main window for as long as it is shown.
        QPointer<QWidget> lent;
        if (QWidget *parent = form->parentWidget(); parent && form->isWindow())
            if (QWidget *top = outsideMdiChild(parent)) {
                lent = parent;
                form->setParent(top, form->windowFlags());
            }
        const auto giveBack = [&lent, guard = QPointer<QWidget>(form)] {
            if (guard && lent)
                guard->setParent(lent, guard->windowFlags());
        };
        if (auto *dlg = qobject_cast<QDialog *>(form)) {
            dlg->exec();
            giveBack();
            return;
        }
        QPointer<QWidget> guard(form);
        // Owned by its caller, keeping the kind of window it is (a tool window
        // stays one); one lying in an MDI child is owned by the main window
        // and remembers its caller.
        if (owner && !form->parentWidget()) {
            QWidget *top = outsideMdiChild(owner);
            form->setParent(top ? top : owner, form->windowFlags() | Qt::Window);
            form->setProperty("vxOwner", QVariant::fromValue<QObject *>(owner));
        }
        form->setWindowModality(Qt::ApplicationModal);
        form->show();
        QEventLoop loop;
        // Hidden, closed or deleted: the modal show returns.
        class HideWatcher : public QObject
        {
        public:
            explicit HideWatcher(QEventLoop *l) : loop_(l) {}
            bool eventFilter(QObject *, QEvent *e) override
            {
                if (e->type() == QEvent::Hide)
                    loop_->quit();
                return false;
            }
            QEventLoop *loop_;
        } watcher(&loop);
        form->installEventFilter(&watcher);
        QObject::connect(form, &QObject::destroyed, &loop, &QEventLoop::quit);
        if (form->isVisible())
            loop.exec(QEventLoop::DialogExec);
        if (guard) {
            guard->removeEventFilter(&watcher);
            guard->setWindowModality(Qt::NonModal);
            guard->setProperty("vxOwner", QVariant());
        }
        giveBack();
        return;
    }
    if (isMDIChild(form) && mdi() && !qobject_cast<QMdiSubWindow *>(form->parentWidget())) {
        // A form placed or sized while it loaded (before it had a frame) keeps
        // that outer geometry in its MDI frame.
        const bool moved = form->testAttribute(Qt::WA_Moved);
        const bool sized = form->testAttribute(Qt::WA_Resized);
        const QRect loaded = form->geometry();
        QMdiSubWindow *sub = mdi()->addSubWindow(form);
        sub->setAttribute(Qt::WA_DeleteOnClose, false);
        if (sized)
            sub->resize(loaded.size().expandedTo(sub->minimumSizeHint()));
        if (moved)
            sub->move(loaded.topLeft());
        sub->show();
    }
    frameOf(form)->show();
    form->show();
    if (auto *sub = qobject_cast<QMdiSubWindow *>(form->parentWidget()))
        if (mdi())
            mdi()->setActiveSubWindow(sub);
    frameOf(form)->raise();
    form->activateWindow();
}

// ---- Form --------------------------------------------------------------------------------

Form::Form(QWidget *parent) : QWidget(parent) {}

double Form::Left() const { return PixelsToTwipsX(frameOf(const_cast<Form *>(this))->frameGeometry().x()); }
double Form::Top() const { return PixelsToTwipsY(frameOf(const_cast<Form *>(this))->frameGeometry().y()); }
double Form::Width() const { return PixelsToTwipsX(frameOf(const_cast<Form *>(this))->frameGeometry().width()); }
double Form::Height() const { return PixelsToTwipsY(frameOf(const_cast<Form *>(this))->frameGeometry().height()); }

void Form::setLeft(double twips) { Move(twips, Top()); }
void Form::setTop(double twips) { Move(Left(), twips); }
void Form::setWidth(double twips) { Move(Left(), Top(), twips, Height()); }
void Form::setHeight(double twips) { Move(Left(), Top(), Width(), twips); }

void Form::Move(double left, double top, double width, double height)
{
    QWidget *frame = frameOf(this);
    frame->move(TwipsToPixelsX(left), TwipsToPixelsY(top));
    if (width >= 0 || height >= 0) {
        // Outer size: take off what the frame adds around the client area.
        const QRect fg = frame->frameGeometry();
        const QRect g = frame->geometry();
        const int w = width >= 0 ? TwipsToPixelsX(width) - (fg.width() - g.width()) : g.width();
        const int h = height >= 0 ? TwipsToPixelsY(height) - (fg.height() - g.height()) : g.height();
        frame->resize(qMax(0, w), qMax(0, h));
    }
}

double Form::ScaleWidth() const { return PixelsToTwipsX(width()); }
double Form::ScaleHeight() const { return PixelsToTwipsY(height()); }

void Form::setMousePointer(int pointer)
{
    mousePointer_ = pointer;
    if (pointer == vbDefault)
        unsetCursor();
    else
        setCursor(CursorOf(pointer));
}

int Form::WindowState() const
{
    const Qt::WindowStates s = frameOf(const_cast<Form *>(this))->windowState();
    if (s & Qt::WindowMinimized)
        return 1;
    if (s & Qt::WindowMaximized)
        return 2;
    return 0;
}

void Form::setWindowState(int state)
{
    QWidget *frame = frameOf(this);
    switch (state) {
    case 1: frame->setWindowState(Qt::WindowMinimized); break;
    case 2: frame->setWindowState(Qt::WindowMaximized); break;
    default: frame->setWindowState(Qt::WindowNoState); break;
    }
}

} // namespace forms

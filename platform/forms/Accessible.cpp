#include "platform/forms/Accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QVariant>

namespace forms {
namespace {

const char *const kCaption = "vxReadoutCaption";
const char *const kHeard = "vxReadoutHeard";
const char *const kDialog = "vxAnnounceAsDialog";
const char *const kLink = "vxLink";

// Reads the label's text whenever it is asked, so the value never lags behind
// what the label shows.
class ReadoutAccessible : public QAccessibleWidget
{
public:
    explicit ReadoutAccessible(QLabel *label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override
    {
        auto *l = static_cast<QLabel *>(widget());
        switch (t) {
        case QAccessible::Name:
            return l->property(kCaption).toString();
        case QAccessible::Description:
        case QAccessible::Value:
            return l->text();
        default:
            return QAccessibleWidget::text(t);
        }
    }
};

// A label with a name of its own tells no one when its text changes: the
// paint that shows a new value is where it is first seen, and a screen reader
// is told then (a label that is not shown has nothing to tell).
class ReadoutWatch : public QObject
{
public:
    static ReadoutWatch *instance()
    {
        static ReadoutWatch *watch = new ReadoutWatch(QCoreApplication::instance());
        return watch;
    }

    bool eventFilter(QObject *obj, QEvent *ev) override
    {
        if (ev->type() == QEvent::Paint)
            if (auto *label = qobject_cast<QLabel *>(obj))
                tell(label);
        return false;
    }

private:
    using QObject::QObject;

    static void tell(QLabel *label)
    {
        const QString text = label->text();
        if (label->property(kHeard).toString() == text)
            return;
        label->setProperty(kHeard, text);
        QAccessibleEvent description(label, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&description);
        QAccessibleValueChangeEvent value(label, text);
        QAccessible::updateAccessibility(&value);
    }
};

class DialogAccessible : public QAccessibleWidget
{
public:
    explicit DialogAccessible(QWidget *w) : QAccessibleWidget(w, QAccessible::Dialog) {}

    QString text(QAccessible::Text t) const override
    {
        QString s = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && s.isEmpty())
            s = widget()->windowTitle();
        return s;
    }
};

// The scroll bars a list, grid or text box makes for itself carry no name of
// their own: they are read by their direction.
class ScrollBarAccessible : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit ScrollBarAccessible(QScrollBar *bar) : QAccessibleWidget(bar, QAccessible::ScrollBar) {}

    QScrollBar *bar() const { return static_cast<QScrollBar *>(widget()); }
    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QString text(QAccessible::Text t) const override
    {
        QString s = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && s.isEmpty())
            s = bar()->orientation() == Qt::Horizontal ? QStringLiteral("Scorrimento orizzontale")
                                                       : QStringLiteral("Scorrimento verticale");
        else if (t == QAccessible::Value)
            s = QString::number(bar()->value());
        return s;
    }
    QVariant currentValue() const override { return bar()->value(); }
    void setCurrentValue(const QVariant &value) override { bar()->setValue(value.toInt()); }
    QVariant maximumValue() const override { return bar()->maximum(); }
    QVariant minimumValue() const override { return bar()->minimum(); }
    QVariant minimumStepSize() const override { return bar()->singleStep(); }
};

// The corner button of a grid selects every cell; it shows nothing to read.
class CornerAccessible : public QAccessibleWidget
{
public:
    explicit CornerAccessible(QWidget *w) : QAccessibleWidget(w, QAccessible::PushButton)
    {
        addControllingSignal(QStringLiteral("clicked()"));
    }
    QString text(QAccessible::Text t) const override
    {
        QString s = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && s.isEmpty())
            s = QStringLiteral("Seleziona tutto");
        return s;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        if (name == pressAction())
            static_cast<QAbstractButton *>(widget())->click();
    }
};

// The keys and the focus look of a link label, and what it opens.
class LinkKeys : public QObject
{
public:
    LinkKeys(QLabel *label, std::function<void()> open) : QObject(label), open_(std::move(open)) {}

    void open() const
    {
        if (open_)
            open_();
    }

    bool eventFilter(QObject *obj, QEvent *ev) override
    {
        auto *label = static_cast<QLabel *>(obj);
        switch (ev->type()) {
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent *>(ev)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
                open();
                return true;
            }
            break;
        }
        case QEvent::FocusIn:
        case QEvent::FocusOut: {
            // Underlined while it holds the focus: a label draws no focus frame.
            QFont f = label->font();
            f.setUnderline(ev->type() == QEvent::FocusIn);
            label->setFont(f);
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    std::function<void()> open_;
};

bool inScrollArea(const QWidget *w)
{
    const QWidget *p = w->parentWidget();
    return p && p->objectName().startsWith(QLatin1String("qt_scrollarea_"));
}

// Asked for each class of the object's hierarchy, most derived first: only the
// first ask decides, so a class further up never gets a second interface.
QAccessibleInterface *factory(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType() || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    auto *w = static_cast<QWidget *>(object);
    if (w->property(kDialog).toBool())
        return new DialogAccessible(w);
    if (auto *label = qobject_cast<QLabel *>(w); label && label->property(kCaption).isValid())
        return new ReadoutAccessible(label);
    if (auto *label = qobject_cast<QLabel *>(w); label && label->property(kLink).toBool())
        return new PressableLabelAccessible(label, QAccessible::Link, [label] {
            if (auto *keys = label->findChild<LinkKeys *>(QString(), Qt::FindDirectChildrenOnly))
                keys->open();
        });
    if (auto *bar = qobject_cast<QScrollBar *>(w); bar && inScrollArea(bar) && bar->accessibleName().isEmpty())
        return new ScrollBarAccessible(bar);
    if (className == QLatin1String("QTableCornerButton"))
        return new CornerAccessible(w);
    return nullptr;
}

// An interface made before the property was set (a label's setText announces
// itself as soon as the label is made) would stay in Qt's cache: drop it, so
// the next ask makes ours.
template <class Ours>
void forget(QObject *object)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object);
    if (iface && !dynamic_cast<Ours *>(iface))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

} // namespace

PressableLabelAccessible::PressableLabelAccessible(QLabel *label, QAccessible::Role role, std::function<void()> press)
    : QAccessibleWidget(label, role), press_(std::move(press))
{
}

QString PressableLabelAccessible::text(QAccessible::Text t) const
{
    QString s = QAccessibleWidget::text(t);
    if (t == QAccessible::Name && s.isEmpty())
        s = static_cast<QLabel *>(widget())->text();
    return s;
}

QStringList PressableLabelAccessible::actionNames() const
{
    return {pressAction()};
}

void PressableLabelAccessible::doAction(const QString &name)
{
    if (name == pressAction() && press_)
        press_();
}

void InstallAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    (void)installed;
}

void NameReadout(QLabel *label, const QString &caption)
{
    InstallAccessibility();
    label->setProperty(kCaption, caption);
    label->setAccessibleName(caption);
    forget<ReadoutAccessible>(label);
    label->setProperty(kHeard, label->text());
    label->installEventFilter(ReadoutWatch::instance());
}

void MakeLink(QLabel *label, std::function<void()> open)
{
    InstallAccessibility();
    label->setProperty(kLink, true);
    forget<PressableLabelAccessible>(label);
    label->setFocusPolicy(Qt::StrongFocus);
    label->installEventFilter(new LinkKeys(label, std::move(open)));
}

void TellCurrentCell(QAbstractItemView *view)
{
    const QModelIndex current = view->currentIndex();
    if (!QAccessible::isActive() || !current.isValid())
        return;
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(view);
    QAccessibleTableInterface *table = iface ? iface->tableInterface() : nullptr;
    QAccessibleInterface *cell = table ? table->cellAt(current.row(), current.column()) : nullptr;
    if (!cell)
        return;
    QAccessibleEvent focus(view, QAccessible::Focus);
    focus.setChild(iface->indexOfChild(cell));
    QAccessible::updateAccessibility(&focus);
}

void AnnounceAsDialog(QWidget *window)
{
    InstallAccessibility();
    window->setProperty(kDialog, true);
    forget<DialogAccessible>(window);
}

} // namespace forms

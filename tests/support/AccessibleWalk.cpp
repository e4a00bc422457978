#include "support/AccessibleWalk.h"

#include <QAccessible>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>
#include <QWidget>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace testenv {
namespace {

bool interactive(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::ScrollBar:
    case QAccessible::List:
    case QAccessible::Table:
    case QAccessible::Tree:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
        return true;
    default:
        return false;
    }
}

QString plain(QString s)
{
    return s.remove(QLatin1Char('&')).simplified();
}

bool reachable(QWidget *w)
{
    if (!w->isVisible())
        return false;
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
    return iface && interactive(iface->role());
}

// A frame that captions a single control names it; a frame around several
// names none of them.
bool holdsSeveral(QWidget *g)
{
    int n = 0;
    for (QWidget *c : g->findChildren<QWidget *>())
        if (reachable(c) && ++n > 1)
            return true;
    return false;
}

} // namespace

QStringList UnnamedControls(QWidget *window)
{
    QStringList out;
    QList<QWidget *> all = window->findChildren<QWidget *>();
    all.prepend(window);
    static const QRegularExpression word(QStringLiteral("[\\p{L}\\p{N}]"));
    for (QWidget *w : all) {
        // A value in a sunken box is read by what it is, the value following
        // (a text that carries its own caption, "km. totali: 12", says both).
        if (auto *l = qobject_cast<QLabel *>(w);
            l && l->isVisible() && l->frameShape() != QFrame::NoFrame && l->frameShadow() == QFrame::Sunken) {
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(l);
            const QString name = iface ? iface->text(QAccessible::Name).simplified() : QString();
            if (name.isEmpty() || (name == l->text().simplified() && !name.contains(QLatin1Char(':'))))
                out << l->objectName() + QStringLiteral(": a readout heard as its bare value \"%1\"").arg(l->text());
            continue;
        }
        if (!reachable(w))
            continue;
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
        const QString name = iface->text(QAccessible::Name).simplified();
        const QString who = w->objectName().isEmpty()
            ? QStringLiteral("%1 in %2").arg(QLatin1String(w->metaObject()->className()),
                                             w->parentWidget() ? w->parentWidget()->objectName() : QString())
            : w->objectName();
        if (name.isEmpty()) {
            out << who + QStringLiteral(": no name");
            continue;
        }
        // A list box is read by the entry it shows (Qt gives it as the name on
        // Linux, whatever its accessible name): a label tied to it, or an entry
        // that names it ("ZOOM 1"), says what it is for.
        if (auto *c = qobject_cast<QComboBox *>(w);
            c && name == c->currentText().simplified() && iface->relations(QAccessible::Label).isEmpty()
            && !(!w->accessibleName().isEmpty() && name.contains(w->accessibleName(), Qt::CaseInsensitive))) {
            out << who + QStringLiteral(": named by its value \"%1\", with no label").arg(name);
            continue;
        }
        if (!name.contains(word)) {
            out << who + QStringLiteral(": only glyphs \"%1\"").arg(name);
            continue;
        }
        for (QWidget *p = w->parentWidget(); p && p != window->parentWidget(); p = p->parentWidget()) {
            // A frame's title, or the name of a pane (a wizard's page, read by its step).
            auto *g = qobject_cast<QGroupBox *>(p);
            const QString group = plain(g ? g->title() : p->accessibleName());
            if (!group.isEmpty() && group == plain(name) && holdsSeveral(p)) {
                out << who + QStringLiteral(": named after its group \"%1\"").arg(name);
                break;
            }
        }
    }
    return out;
}

void ListenAsAScreenReader(bool on)
{
    QPlatformIntegration *platform = QGuiApplicationPrivate::platformIntegration();
    if (QPlatformAccessibility *a = platform ? platform->accessibility() : nullptr)
        a->setActive(on);
}

} // namespace testenv

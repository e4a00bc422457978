/*
 * Makes a label behave as a button: the double click, the keys and the press of a screen reader
 * all end in the DblClick signal. The focus state decides whether the frame is painted, so both
 * focus events ask for a repaint.
 */
#include "main/profile/FontSample.h"
#include "platform/forms/Accessible.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

namespace {

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    // Returning nullptr leaves other classes to Qt's other factories; the name test is what
    // permits the cast below.
    if (className != QLatin1String("FontSample") || !object || !object->isWidgetType())
        return nullptr;
    auto *sample = static_cast<FontSample *>(object);
    return new forms::PressableLabelAccessible(sample, QAccessible::PushButton, [sample] {
        // A press through accessibility does not pass through the widget's events, so the enabled
        // state is tested here.
        if (sample->isEnabled())
            emit sample->DblClick();
    });
}

} // namespace

FontSample::FontSample(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    // The static initialiser runs with the first sample only, so the factory is installed once for
    // all.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    (void)installed;
    setFocusPolicy(Qt::StrongFocus);
}

void FontSample::paintEvent(QPaintEvent *e)
{
    QLabel::paintEvent(e);
    if (!hasFocus())
        return;
    // Only while it has the focus, inside the border: the sample itself looks
    // as it always did.
    QPainter p(this);
    QStyleOptionFocusRect opt;
    opt.initFrom(this);
    opt.rect = rect().adjusted(3, 3, -3, -3);
    opt.backgroundColor = palette().color(backgroundRole());
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &opt, &p, this);
}

void FontSample::keyPressEvent(QKeyEvent *e)
{
    const int k = e->key();
    // Enter on the numeric keypad carries KeypadModifier, which must not count as a modifier.
    if ((k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Space)
        && !(e->modifiers() & ~Qt::KeypadModifier)) {
        e->accept();
        emit DblClick();
        return;
    }
    QLabel::keyPressEvent(e);
}

void FontSample::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) {
        e->accept();
        emit DblClick();
        return;
    }
    QLabel::mouseDoubleClickEvent(e);
}

void FontSample::focusInEvent(QFocusEvent *e)
{
    QLabel::focusInEvent(e);
    update();
}

void FontSample::focusOutEvent(QFocusEvent *e)
{
    QLabel::focusOutEvent(e);
    update();
}

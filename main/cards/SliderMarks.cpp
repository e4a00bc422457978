/*
 * Keeps a column of text labels level with the places a slider's thumb takes at given values. The
 * constructor makes one child label for each mark and filters the slider's events. A resize of
 * either widget, or the slider being moved or shown, runs place(), which asks ThumbCentre for each
 * label's height.
 */
#include "main/cards/SliderMarks.h"

#include <QEvent>
#include <QLabel>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

SliderMarks::SliderMarks(QSlider *slider, const QList<QPair<int, QString>> &marks, QWidget *parent)
    : QWidget(parent), slider_(slider), watched_(slider)
{
    for (const auto &[value, text] : marks) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QStringLiteral("SliderMark"));
        l->adjustSize();
        marks_ << qMakePair(value, l);
    }
    slider->installEventFilter(this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

QSize SliderMarks::sizeHint() const
{
    int w = 0;
    for (const auto &m : marks_)
        w = qMax(w, m.second->sizeHint().width());
    // slider_ turns null once the slider is destroyed, so the height falls back to 0 and
    // ThumbCentre returns 0.
    return QSize(w, slider_ ? slider_->minimumHeight() : 0);
}

int SliderMarks::ThumbCentre(int value) const
{
    if (!slider_)
        return 0;
    QStyleOptionSlider opt;
    opt.initFrom(slider_);
    opt.orientation = slider_->orientation();
    opt.minimum = slider_->minimum();
    opt.maximum = slider_->maximum();
    opt.sliderPosition = value;
    opt.sliderValue = value;
    // The style needs upsideDown set for a vertical slider whose minimum is at the bottom, so
    // inversion clears the flag there but sets it on a horizontal slider.
    opt.upsideDown = slider_->invertedAppearance() != (slider_->orientation() == Qt::Vertical);
    opt.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    const QRect handle = slider_->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, slider_);
    // Slider and labels may have different parents, so the point goes through global coordinates.
    return mapFromGlobal(slider_->mapToGlobal(handle.center())).y();
}

void SliderMarks::place()
{
    for (const auto &[value, label] : marks_) {
        const QSize s = label->sizeHint();
        label->setGeometry(0, ThumbCentre(value) - s.height() / 2, s.width(), s.height());
    }
}

void SliderMarks::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    place();
}

bool SliderMarks::eventFilter(QObject *obj, QEvent *ev)
{
    if (obj == watched_ && (ev->type() == QEvent::Resize || ev->type() == QEvent::Move || ev->type() == QEvent::Show))
        place();
    return QWidget::eventFilter(obj, ev);
}

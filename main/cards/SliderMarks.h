#pragma once
// Scale labels beside a slider, each level with the thumb's centre at its
// value, however tall the slider is drawn.
#include <QList>
#include <QPair>
#include <QPointer>
#include <QWidget>

class QLabel;
class QSlider;

class SliderMarks : public QWidget
{
public:
    // Each mark is a slider value and the text shown level with it.
    SliderMarks(QSlider *slider, const QList<QPair<int, QString>> &marks, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The centre, in this widget's coordinates, where the thumb stands at `value`.
    int ThumbCentre(int value) const;

protected:
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *obj, QEvent *ev) override;

private:
    void place();

    QPointer<QSlider> slider_;
    // The same object as a plain QObject: its events still arrive while it is
    // being destroyed, when it is no longer a slider.
    const QObject *watched_ = nullptr;
    QList<QPair<int, QLabel *>> marks_;
};

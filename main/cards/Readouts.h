#pragma once
// The boxed readouts and sliders of the climb and route simulators, and the
// colour numbers the cards paint their texts with.
#include "main/cards/SimulatoreSalita.h"
#include "platform/forms/Keys.h"

#include <QColor>
#include <QString>
#include <cstdint>
#include <initializer_list>
#include <utility>

class QGroupBox;
class QLabel;
class QWidget;
namespace forms { class Slider; }

namespace cards {

// A panel inside a frame, heard by its own title (or by `name` where it shows
// none): a screen reader would otherwise give it the frame's.
QGroupBox *innerPanel(QWidget *frame, const QString &title, const QString &name = QString());
// A boxed, bold readout.
QLabel *valueLabel(QWidget *parent, const QString &text, const QColor &fore, const QColor &back);
// A colour number as the text colour (a system colour: the button face).
QColor toQColor(std::int32_t colour);
void setFore(QLabel *label, std::int32_t colour);
forms::Slider *simulatorSlider(QWidget *frame, const QString &name, int min, int max, int value, int small,
                               int large);
// One row of caption and readout per output, in the order given.
struct Readout
{
    int index;
    const char *caption;
    const char *design;
    const char *tip;
};
void addReadouts(QGroupBox *box, forms::ControlArray<QLabel> &labels, std::initializer_list<Readout> rows,
                 const QColor &back);
// A slider as the simulators read it.
SliderPos sliderPos(const forms::Slider *s);
// The weight under its slider, which runs upside down.
void showWeight(QLabel *label, const forms::Slider *slider);
// The time, speed and power-per-kg texts are all made before any is shown,
// so a failure leaves every readout to the caller's dashes.
struct Estimate
{
    QLabel *tempo;
    QLabel *velocita;
    QLabel *potenza;
    QLabel *kcal;
    QLabel *wkg;
};
void showEstimate(const Estimate &e, const Durata &durata, double velocitaKmh, int potenza, int kcal,
                  double wkg);
void showPower(const Estimate &e, int potenza, int kcal, double wkg);
void showDashes(std::initializer_list<std::pair<QLabel *, const char *>> dashes);

} // namespace cards

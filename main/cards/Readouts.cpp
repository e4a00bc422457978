/*
 * Builds the sliders and framed value boxes of the simulators and writes results into them.
 * addReadouts lays out a caption and a valueLabel per row and adds each label to the caller's
 * control array; the show functions later replace the texts of such labels. No state is kept here,
 * and the widgets belong to the Qt parent they are created with.
 */
#include "main/cards/Readouts.h"

#include "platform/forms/Accessible.h"
#include "platform/forms/Controls.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPalette>

namespace cards {

QGroupBox *innerPanel(QWidget *frame, const QString &title, const QString &name)
{
    auto *box = new QGroupBox(title, frame);
    // The & that marks an access key would otherwise become part of the spoken name.
    box->setAccessibleName(name.isEmpty() ? QString(title).remove(QLatin1Char('&')) : name);
    return box;
}

QLabel *valueLabel(QWidget *parent, const QString &text, const QColor &fore, const QColor &back)
{
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignCenter);
    l->setFrameShape(QFrame::Box);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, fore);
    p.setColor(QPalette::Window, back);
    l->setPalette(p);
    // A label does not fill its background by default; without this the back colour would not
    // show.
    l->setAutoFillBackground(true);
    return l;
}

QColor toQColor(std::int32_t c)
{
    if (c < 0) {
        // A system colour: only the button face is ever used here.
        return QPalette().color(QPalette::Button);
    }
    // The lowest byte is red: 0x0080FF gives red 255, green 128 and blue 0, an orange.
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

void setFore(QLabel *l, std::int32_t c)
{
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, toQColor(c));
    l->setPalette(p);
}

forms::Slider *simulatorSlider(QWidget *frame, const QString &name, int min, int max, int value, int small,
                               int large)
{
    auto *s = new forms::Slider(Qt::Vertical, frame);
    s->setObjectName(name);
    s->setMin(min);
    s->setMax(max);
    s->setValue(value);
    s->setSmallChange(small);
    s->setLargeChange(large);
    return s;
}

void addReadouts(QGroupBox *box, forms::ControlArray<QLabel> &labels, std::initializer_list<Readout> rows,
                 const QColor &back)
{
    auto *g = new QGridLayout(box);
    int r = 0;
    for (const Readout &o : rows) {
        // The index is the label's place in the control array, not its row: rows follow the order
        // of the list. The design text stays until a result replaces it.
        auto *l = labels.add(o.index, valueLabel(box, QLatin1String(o.design), Qt::yellow, back));
        // A time readout is sized for a whole time, not for its dashes.
        if (qstrcmp(o.design, "--.--.--") == 0)
            l->setMinimumWidth(l->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00")) + 2 * l->frameWidth() + 8);
        if (o.tip)
            l->setToolTip(QString::fromUtf8(o.tip));
        // The readout is named after its caption without the colon, because the visible caption is
        // a separate label.
        forms::NameReadout(l, QString::fromUtf8(o.caption).remove(QLatin1Char(':')).trimmed());
        g->addWidget(new QLabel(QString::fromUtf8(o.caption), box), r, 0);
        g->addWidget(l, r, 1);
        ++r;
    }
}

SliderPos sliderPos(const forms::Slider *s)
{
    return SliderPos{s->Min(), s->Max(), s->Value()};
}

void showWeight(QLabel *label, const forms::Slider *slider)
{
    label->setText(QString::number(sliderPos(slider).quantita()));
}

void showEstimate(const Estimate &e, const Durata &durata, double velocitaKmh, int potenza, int kcal,
                  double wkg)
{
    const QString tempo = salita::TestoTempo(durata);
    const QString velocita = salita::TestoVelocita(velocitaKmh);
    const QString rapporto = salita::TestoRapporto(wkg);
    e.tempo->setText(tempo);
    e.velocita->setText(velocita);
    e.potenza->setText(QString::number(potenza));
    e.kcal->setText(QString::number(kcal));
    e.wkg->setText(rapporto);
}

void showPower(const Estimate &e, int potenza, int kcal, double wkg)
{
    // Time and speed keep what they show; only the three power figures change.
    e.potenza->setText(QString::number(potenza));
    e.kcal->setText(QString::number(kcal));
    e.wkg->setText(salita::TestoRapporto(wkg));
}

void showDashes(std::initializer_list<std::pair<QLabel *, const char *>> dashes)
{
    // Each label comes with its own dash text, so the dashes can match the shape of its value.
    for (const auto &[l, t] : dashes)
        l->setText(QLatin1String(t));
}

} // namespace cards

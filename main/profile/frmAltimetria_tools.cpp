// The profile window's cursor readout and measuring tool, by the mouse and by
// the keys of the drawing, and the time and weight boxes of the measure.
#include "main/profile/frmAltimetria.h"

#include "main/profile/ChartView.h"

#include "main/shell/bikeroutine_routines.h"
#include "main/shell/bikeroutine_state.h"
#include "platform/vb/vb.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

using namespace bikeroutine;
using namespace profile_alti;

// The band lies strictly between the two ends of the profile and reaches L, two text heights,
// above the height range. abs keeps L positive whatever sign TextHeight has in the drawing's
// scale. cursorReadout draws its line to the same height, so change both together.
bool frmAltimetria::inBand(float X, float Y) const
{
    const float L = 2 * float(std::abs(Picture1->TextHeight(QStringLiteral("Z"))));
    const float dx = X - G.OrigX;
    return dx > 0 && dx < DistArrivo && Y >= G.OrigY && Y <= G.OrigY + float(HRange) + L;
}

void frmAltimetria::repaintLabel(QLabel *l, const QString &text)
{
    l->setText(text);
    l->repaint();
}

// Sets the pen mode for the drag; Picture1_MouseUp puts it back, so each press needs its release.
// The left button shows a readout at once, the right one only stores where the measure starts and
// leaves the drawing to the move.
void frmAltimetria::Picture1_MouseDown(int Button, int Shift, float X, float Y)
{
    Picture1->DrawMode(gdi::vbMergePenNot);
    if (Button == gdi::vbLeftButton) {
        if (inBand(X, Y))
            Picture1_MouseMove(Button, Shift, X, Y);
    } else if (Button == gdi::vbRightButton) {
        measX0_ = X;
        measY0_ = Y;
    }
}

void frmAltimetria::Picture1_MouseMove(int Button, int Shift, float X, float Y)
{
    if (Button == gdi::vbLeftButton)
        cursorReadout(X, Y);
    else if (Button == gdi::vbRightButton)
        measure(X, Y);
}

void frmAltimetria::cursorReadout(float X, float Y)
{
    if (!inBand(X, Y))
        return;
    const float L = 2 * float(std::abs(Picture1->TextHeight(QStringLiteral("Z"))));
    Picture1->MousePointer(forms::vbCrosshair);
    Picture1->Cls();
    Picture1->Line(X, G.OrigY, X, G.OrigY + float(HRange) + L, gdi::RGB(255, 0, 0));

    const float d = X - G.OrigX;
    keyDist_ = d;   // the keys go on from where the mouse read
    QString note;
    // Samples count from 1, so the last usable index is size() - 1. With an empty list that is -1,
    // the loop does not run and the former segment stays.
    const int32_t count = std::min<int32_t>(GraphCount, int32_t(AltiSamples.size()) - 1);
    // Each sample at or before d moves the segment on, and the first one past d ends the search.
    // With samples at 0, 5 and 12 km and d = 7, the segment ends as 5 to 12. The note is tested
    // before the break so that a sample less than 0.2 ahead still gives its note.
    for (int32_t i = 1; i <= count; ++i) {
        const AltiSample &s = AltiSamples[size_t(i)];
        if (std::abs(s.DistParz - d) < 0.2f)
            note = s.Note;
        if (d < s.DistParz)
            break;
        // The last sample has no successor, so the segment before it is used; a single sample
        // gives a = 0 and no segment.
        const int32_t a = i < count ? i : i - 1;
        if (a < 1)
            continue;
        segX1_ = AltiSamples[size_t(a)].DistParz;
        segX2_ = AltiSamples[size_t(a) + 1].DistParz;
        segH1_ = AltiSamples[size_t(a)].Altezza;
        segH2_ = AltiSamples[size_t(a) + 1].Altezza;
    }

    QString timeText;
    try {
        if (vb::IsNumeric(AltiVelMedia)) {
            const float vel = vb::CSng(QVariant(AltiVelMedia));
            // A mean speed of zero gives no time to show.
            if (vel > 0) {
                // 30 km at 25 km/h gives 4320 seconds, shown as 01, 12 and 00 with the locale's
                // separator between them.
                const float secs = std::floor(d * 3600.0f / vel);
                const int64_t s = int64_t(secs);
                const int64_t h = s / 3600, m = (s % 3600) / 60, sec = (s % 3600) % 60;
                const QString sep = vb::currentLocale().timeSep;
                auto two = [](int64_t v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
                timeText = two(h) + sep + two(m) + sep + two(sec);
            }
        }
    } catch (...) {
        timeText.clear();
    }

    Panel(QStringLiteral("Distanza"))->setText(QStringLiteral("Distanza: ") + vb::Format(d, QStringLiteral("0.#0")));
    if (segX2_ != segX1_) {
        // Linear between the two samples: 200 m at 5 km and 270 m at 12 km give 220 m at 7 km. The
        // slope divides by 1000 because heights are in metres and distances in kilometres: 70 / 7
        // / 1000 is 0.01, shown as 1.0 %.
        const double h = std::floor(segH1_ + (segH2_ - segH1_) / (segX2_ - segX1_) * (d - segX1_));
        Panel(QStringLiteral("Altezza"))->setText(QStringLiteral("Altezza: ") + QString::number(qint64(h)));
        const float slope = std::abs((segH2_ - segH1_) / (segX2_ - segX1_) / 1000.0f);
        QString pct = vb::Format(slope, QStringLiteral("0.0%"));
        pct.insert(pct.size() - 1, QLatin1Char(' '));
        Panel(QStringLiteral("Pendenza"))->setText(QStringLiteral("Pendenza: ") + pct);
    }
    Panel(QStringLiteral("Tempo"))->setText(QStringLiteral("Tempo: ") + timeText);
    Panel(QStringLiteral("Località"))->setText(QStringLiteral("Località: ") + note);
}

void frmAltimetria::measure(float X, float Y)
{
    measX1_ = X;
    measY1_ = Y;
    Picture1->Cls();
    const gdi::Color magenta = gdi::RGB(255, 0, 255);
    Picture1->DrawWidth(3);
    Picture1->PSet(measX0_, measY0_, magenta);
    Picture1->DrawWidth(1);
    Picture1->Line(measX0_, measY0_, X, Y, magenta);
    Picture1->DrawWidth(3);
    Picture1->PSet(X, Y, magenta);
    Picture1->DrawWidth(1);

    const float dx = X - measX0_;
    const float dy = Y - measY0_;
    repaintLabel(lblDist, vb::Format(std::abs(dx), QStringLiteral("0.#0")));
    repaintLabel(lblDisl, QString::number(qint64(std::abs(std::floor(dy)))));
    if (dx != 0)
        repaintLabel(lblPend, vb::Format(std::abs(dy / dx) / 1000.0f, QStringLiteral("0.0%")));
    else
        repaintLabel(lblPend, QStringLiteral("0%"));

    int32_t t = 0;
    try {
        if (vb::IsDate(QVariant(txtTime->text())))
            t = vb::CLng(double(TimeToSec(txtTime->text())));
    } catch (...) {
        t = 0;
    }
    if (t > 0) {
        // 10 km in 1200 seconds is 30 km/h, and 300 m of climb in the same time is 900 m an hour.
        repaintLabel(lblVel, vb::Format(double(std::abs(dx)) / t * 3600, QStringLiteral("0.#0")));
        repaintLabel(lblVam, QString::number(qint64(std::floor(double(std::abs(dy)) / t * 3600))));
        if (!vb::IsNumeric(QVariant(txtPeso->text())))
            return;
        if (dy >= 0 && dx > 0) {
            try {
                const float weight = vb::CSng(QVariant(txtPeso->text()));
                const float v = dx / float(t) * 1000.0f;
                // For 6 km and 300 m up in 1200 seconds with a weight of 80: v is 5 m/s, the slope
                // 0.05, and (0.021 * 25 + 80 * 0.06) * 5 * 9.81 gives 261.
                const int32_t P = vb::CLng((0.021 * double(v) * double(v) +
                                            double(weight) * (double(dy / dx / 1000.0f) + 0.01)) *
                                           double(v) * 9.81);
                repaintLabel(lblPotenza, QString::number(P));
            } catch (...) {
                repaintLabel(lblPotenza, QStringLiteral("--"));
            }
        } else {
            repaintLabel(lblPotenza, QStringLiteral("--"));
        }
    } else {
        repaintLabel(lblVel, QStringLiteral("--"));
        repaintLabel(lblVam, QStringLiteral("--"));
        repaintLabel(lblPotenza, QStringLiteral("--"));
    }
}

// Ends the pen mode set by Picture1_MouseDown. Only the left button's readout changes the pointer,
// so only that button resets it.
void frmAltimetria::Picture1_MouseUp(int Button, int Shift, float X, float Y)
{
    Picture1->DrawMode(gdi::vbCopyPen);
    if (Button == gdi::vbLeftButton)
        Picture1->MousePointer(forms::vbDefault);
}

// HBase maps to OrigY: with HBase 100 and OrigY 10, a height of 220 m gives 130. When no stretch
// holds d, the result is the bottom of the band. clamp needs HRange not to be negative.
float frmAltimetria::profileY(float d) const
{
    // The height of the profile at d, in the drawing's scale, kept within the
    // readout's band.
    float h = float(HBase);
    const int32_t count = std::min<int32_t>(GraphCount, int32_t(AltiSamples.size()) - 1);
    for (int32_t i = 1; i < count; ++i) {
        const AltiSample &a = AltiSamples[size_t(i)];
        const AltiSample &b = AltiSamples[size_t(i) + 1];
        if (d >= a.DistParz && d <= b.DistParz) {
            // Two samples at the same distance would divide by zero; the later one's height is
            // taken.
            h = b.DistParz > a.DistParz ? a.Altezza + (b.Altezza - a.Altezza) * (d - a.DistParz) / (b.DistParz - a.DistParz)
                                        : float(b.Altezza);
            break;
        }
    }
    return std::clamp(h - float(HBase) + G.OrigY, G.OrigY, G.OrigY + float(HRange));
}

// Drives the mouse handlers with made-up events, so keys and mouse give the same readout and
// measure. Returns true when the key was used. The first check makes sure the step below is not
// zero.
bool frmAltimetria::Picture1_KeyDown(int key)
{
    if (GraphCount < 2 || !(DistArrivo > 0))
        return false;
    const float X = G.OrigX + keyDist_;
    // The first press fixes the start, the second ends the measure. The move sent right after the
    // down draws the start point without waiting for an arrow key.
    if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (!keyMeasuring_) {
            Picture1_MouseDown(gdi::vbRightButton, 0, X, profileY(keyDist_));
            Picture1_MouseMove(gdi::vbRightButton, 0, X, profileY(keyDist_));
        } else {
            Picture1_MouseUp(gdi::vbRightButton, 0, X, profileY(keyDist_));
        }
        keyMeasuring_ = !keyMeasuring_;
        return true;
    }
    float d = keyDist_;
    const float step = DistArrivo / 100;
    // On a 50 km profile the step is 0.5: from 12.3, Right goes to 13 and Left to 12.
    switch (key) {
    // Steps land on whole hundredths of the length, so the readout shows round distances.
    case Qt::Key_Right: d = (std::round(d / step) + 1) * step; break;
    case Qt::Key_Left: d = (std::round(d / step) - 1) * step; break;
    case Qt::Key_Home: d = 0; break;
    case Qt::Key_End: d = DistArrivo; break;
    default: return false;
    }
    // The readout answers strictly inside the profile, never on its two ends.
    const float edge = DistArrivo / 1000;
    keyDist_ = std::clamp(d, edge, DistArrivo - edge);
    const float x = G.OrigX + keyDist_;
    const float y = profileY(keyDist_);
    // At a zoom the cursor may be out of the viewport: the pan brings it in.
    chartview::KeepInSight(Picture2, Picture1, HScroll1, Picture1->toPixels(x, y).x());
    // While measuring, the pen mode of the first press is still on, so a move is enough. Otherwise
    // a full press and release makes one readout and restores the pen.
    if (keyMeasuring_) {
        Picture1_MouseMove(gdi::vbRightButton, 0, x, y);
    } else {
        Picture1_MouseDown(gdi::vbLeftButton, 0, x, y);
        Picture1_MouseUp(gdi::vbLeftButton, 0, x, y);
    }
    return true;
}

bool frmAltimetria::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != txtPeso && watched != txtTime)
        return forms::Form::eventFilter(watched, event);
    auto *box = static_cast<QLineEdit *>(watched);
    if (event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        if (box == txtPeso)
            LastKeyCode = KeyDownCode(ke);
        const QString typed = ke->text();
        // Tab moves on; it types nothing the filters could refuse.
        if (typed.isEmpty() || ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab
            || (ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        // The filters change KeyAscii in place: 0 refuses the character, another value replaces
        // it, and an unchanged one goes on to the box.
        int16_t KeyAscii = int16_t(typed.at(0).unicode());
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter)
            KeyAscii = 13;
        if (box == txtPeso) {
            if (LastKeyCode == 110)
                KeyAscii = 110;
            KeyPressDecimal(KeyAscii);
        } else {
            KeyPressTime(KeyAscii, box->text());
        }
        if (KeyAscii == 0)
            return true;
        // The replacement is inserted here and the typed key swallowed; otherwise both would
        // appear.
        if (KeyAscii != int16_t(typed.at(0).unicode())) {
            box->insert(QString(QChar(KeyAscii)));
            return true;
        }
        return false;
    }
    // The value is checked on leaving, but the event still goes on, as the line edit needs it too.
    if (event->type() == QEvent::FocusOut) {
        if (box == txtPeso)
            txtPeso_LostFocus();
        else
            txtTime_LostFocus();
    }
    return false;
}

void frmAltimetria::txtPeso_LostFocus()
{
    ValidateSingle(txtPeso);
}

void frmAltimetria::txtTime_LostFocus()
{
    ValidateTime(txtTime);
}

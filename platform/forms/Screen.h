#pragma once
// The screen and twips: the screen's size, the application's mouse pointer,
// and the conversions between twips and pixels.
#include <QWidget>

namespace forms {

// Mouse pointers of the screen and of forms.
enum MousePointerConstants : int {
    vbDefault = 0,
    vbArrow = 1,
    vbCrosshair = 2,
    vbIbeam = 3,
    vbSizePointer = 5,
    vbSizeNESW = 6,
    vbSizeNS = 7,
    vbSizeNWSE = 8,
    vbSizeWE = 9,
    vbUpArrow = 10,
    vbHourglass = 11,
    vbNoDrop = 12,
    vbArrowHourglass = 13,
    vbArrowQuestion = 14,
    vbSizeAll = 15,
};

// ---- The screen and twips ------------------------------------------------------------
namespace Screen {
double TwipsPerPixelX();     // 1440 / logical dpi: 15 at 96 dpi
double TwipsPerPixelY();
double Width();              // the primary screen, in twips
double Height();
// The application-wide pointer: 0 default, 11 hourglass, 13 arrow and hourglass...
int MousePointer();
void setMousePointer(int pointer);
} // namespace Screen

// Places a control by its position and size in twips (a negative size keeps it).
void MoveTwips(QWidget *w, double left, double top, double width = -1, double height = -1);

// Twips <-> pixels, rounded to the nearest pixel.
int TwipsToPixelsX(double twips);
int TwipsToPixelsY(double twips);
double PixelsToTwipsX(int pixels);
double PixelsToTwipsY(int pixels);

// The cursor shape of a mouse pointer constant.
Qt::CursorShape CursorOf(int pointer);

} // namespace forms

/*
 * Converts between twips and pixels by the primary screen's logical dpi, and shows the
 * application's pointer through Qt's override cursor. The dpi is read again at each conversion, so
 * there is no cached scale to refresh. g_pointer remembers the pointer last set, and
 * setMousePointer() relies on it to keep at most one cursor of its own on Qt's stack.
 */
#include "platform/forms/Screen.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace forms {

namespace {

double logicalDpiX()
{
    // Without a screen, 96 dpi gives 15 twips per pixel and keeps the divisions valid.
    QScreen *s = QGuiApplication::primaryScreen();
    return s ? s->logicalDotsPerInchX() : 96.0;
}

double logicalDpiY()
{
    QScreen *s = QGuiApplication::primaryScreen();
    return s ? s->logicalDotsPerInchY() : 96.0;
}

int g_pointer = 0;

} // namespace

// ---- Screen ------------------------------------------------------------------------------

namespace Screen {
double TwipsPerPixelX() { return 1440.0 / logicalDpiX(); }
double TwipsPerPixelY() { return 1440.0 / logicalDpiY(); }

// A screen 1920 pixels wide at 96 dpi gives 28800.
double Width()
{
    QScreen *s = QGuiApplication::primaryScreen();
    return s ? s->geometry().width() * TwipsPerPixelX() : 0.0;
}

double Height()
{
    QScreen *s = QGuiApplication::primaryScreen();
    return s ? s->geometry().height() * TwipsPerPixelY() : 0.0;
}

int MousePointer() { return g_pointer; }

// Qt stacks override cursors and each one set needs one restore. Going from 11 to 13 therefore
// changes the top entry, and only 0 removes it.
void setMousePointer(int pointer)
{
    if (pointer == g_pointer)
        return;
    const bool had = g_pointer != vbDefault;
    g_pointer = pointer;
    if (pointer == vbDefault) {
        if (had)
            QGuiApplication::restoreOverrideCursor();
    } else if (had) {
        QGuiApplication::changeOverrideCursor(QCursor(CursorOf(pointer)));
    } else {
        QGuiApplication::setOverrideCursor(QCursor(CursorOf(pointer)));
    }
}
} // namespace Screen

// Halves round away from zero: at 15 twips per pixel, 22.5 gives 2 and -22.5 gives -2.
int TwipsToPixelsX(double twips) { return int(std::lround(twips / Screen::TwipsPerPixelX())); }
int TwipsToPixelsY(double twips) { return int(std::lround(twips / Screen::TwipsPerPixelY())); }
double PixelsToTwipsX(int pixels) { return pixels * Screen::TwipsPerPixelX(); }
double PixelsToTwipsY(int pixels) { return pixels * Screen::TwipsPerPixelY(); }

void MoveTwips(QWidget *w, double left, double top, double width, double height)
{
    w->move(TwipsToPixelsX(left), TwipsToPixelsY(top));
    w->resize(width >= 0 ? TwipsToPixelsX(width) : w->width(),
              height >= 0 ? TwipsToPixelsY(height) : w->height());
}

Qt::CursorShape CursorOf(int pointer)
{
    switch (pointer) {
    case vbCrosshair: return Qt::CrossCursor;
    case vbIbeam: return Qt::IBeamCursor;
    case vbSizePointer:
    case vbSizeAll: return Qt::SizeAllCursor;
    case vbSizeNESW: return Qt::SizeBDiagCursor;
    case vbSizeNS: return Qt::SizeVerCursor;
    case vbSizeNWSE: return Qt::SizeFDiagCursor;
    case vbSizeWE: return Qt::SizeHorCursor;
    case vbUpArrow: return Qt::UpArrowCursor;
    case vbHourglass: return Qt::WaitCursor;
    case vbNoDrop: return Qt::ForbiddenCursor;
    case vbArrowHourglass: return Qt::BusyCursor;
    case vbArrowQuestion: return Qt::WhatsThisCursor;
    default: return Qt::ArrowCursor;
    }
}

} // namespace forms

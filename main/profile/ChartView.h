#pragma once
// What the two chart windows (the altimetry profile and the performance chart)
// share: a drawing surface inside a viewport that zooms from x1 to x10 and
// pans, status panels by key, an "&Opzioni" menu that also lists the open
// windows, the main window's common dialog, and printing the drawing on one page.
#include <QMap>
#include <QString>

#include <QList>
#include <functional>
#include <utility>

class QImage;
class QWidget;
class QLabel;
class QMenu;
class QScrollBar;
class QStatusBar;
namespace forms { class CommonDialog; }
namespace gdi { class PictureBox; }

namespace chartview {

// The main window's shared common dialog, or one of the window's own (cancel
// error on) when there is no main window.
forms::CommonDialog &cmDlg1();

// Keeps the open MDI windows listed at the end of the menu whenever it opens.
void ListWindows(QMenu *menu);

// A status panel with its text and tooltip, kept in `panels` under `key`.
QLabel *AddPanel(QStatusBar *bar, QMap<QString, QLabel *> &panels, const QString &key, const QString &text,
                 const QString &tip);

// The surface becomes `zoom` times the viewport's width (its height stays); at
// x1 the pan goes back to the left edge, otherwise the pan position applies.
void Zoom(gdi::PictureBox *viewport, gdi::PictureBox *surface, QScrollBar *zoom, QScrollBar *pan);
// Surface left = -(pan / maximum) x (surface width - viewport width).
void Pan(gdi::PictureBox *viewport, gdi::PictureBox *surface, QScrollBar *pan);

// Pans so that the surface's pixel column x is in the viewport, centred when
// it has to move; nothing while the surface fits the viewport.
void KeepInSight(gdi::PictureBox *viewport, gdi::PictureBox *surface, QScrollBar *pan, double x);

// Prints the picture stretched over the printable area of one page of the
// current printer, the area scaled to width x height twips; a failure drops
// the job and shows the error box.
void PrintPicture(const QImage &picture, double widthTwips, double heightTwips);

// Saves the picture to path (its final name) as a BMP (kind 1) or a JPEG of
// quality 90 (kind 2), written beside any old file and put in its place only
// when whole; other kinds save nothing. A database is never written over: the
// user is told so; a file that is not a picture of that format is replaced
// only when the user says Yes to the question that names it. A failure shows
// "Failed to save the picture to the file: '<path>'" with its reason, and
// leaves the old file.
void SaveChartPicture(const QImage &picture, const QString &path, int kind);

// The bar takes the focus by Tab and moves by the arrow keys too (Qt's own
// answers only PgUp, PgDn, Home and End on a horizontal bar).
void KeyboardBar(QScrollBar *bar);

// The drawing takes the focus by Tab and hands its keys without modifiers to
// `keyDown`, which says whether it used them.
void DrawingKeys(QWidget *surface, std::function<bool(int key)> keyDown);

// A frame around a control of `form` while it has the focus (or around the
// control paired with it, for one that is partly out of sight): a window's
// own controls seldom show the focus well, a drawing surface not at all. The
// frame is a widget of its own, never part of a drawing.
void ShowFocus(QWidget *form, const QList<std::pair<QWidget *, QWidget *>> &controls);

} // namespace chartview

/*
 * Works a chart window's zoom, pan, status panels, window list, keys and focus frame, and prints
 * or saves its picture. The pan bar's value is the one record of the horizontal position: Zoom and
 * KeepInSight set or reapply it, and Pan turns it into an offset of the surface. The window must
 * therefore connect the pan bar's change to Pan, or setting the value moves nothing. Printing and
 * saving catch standard exceptions here and tell the user, so their callers get no result back.
 */
#include "main/profile/ChartView.h"
#include "platform/forms/Accessible.h"

#include "main/profile/cDIBSection.h"
#include "main/profile/mIntelJPEGLibrary.h"
#include "main/shell/MDIfrmBike.h"
#include "main/shell/bikeroutine_routines.h"
#include "platform/forms/CommonDialog.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Forms.h"
#include "platform/gdi/PictureBox.h"
#include "platform/gdi/Printer.h"
#include "platform/vb/Files.h"
#include "platform/vb/vb.h"

#include <QAction>
#include <QApplication>
#include <QFocusFrame>
#include <QKeyEvent>
#include <QPointer>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScrollBar>
#include <QStatusBar>
#include <algorithm>
#include <cmath>

namespace chartview {

forms::CommonDialog &cmDlg1()
{
    if (MDIfrmBike *mdi = MDIfrmBike::instance())
        if (mdi->cmDlg1)
            return *mdi->cmDlg1;
    static forms::CommonDialog own;
    // Set at each call, so a change made by one user of the fallback dialog does not reach the
    // next.
    own.CancelError = true;
    return own;
}

void ListWindows(QMenu *menu)
{
    // The list is rebuilt at each opening. The "windowItem" property marks the entries of the last
    // time, separator included, so the menu's own actions stay. The loop runs over a copy of the
    // action list, which lets it remove entries on the way.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] {
        for (QAction *a : menu->actions())
            if (a->property("windowItem").toBool())
                menu->removeAction(a), a->deleteLater();
        QMdiArea *area = forms::Forms::mdiArea();
        if (!area || area->subWindowList().isEmpty())
            return;
        menu->addSeparator()->setProperty("windowItem", true);
        int n = 1;
        for (QMdiSubWindow *sw : area->subWindowList()) {
            QAction *a = menu->addAction(QStringLiteral("&%1 %2").arg(n++).arg(sw->windowTitle()));
            a->setProperty("windowItem", true);
            a->setCheckable(true);
            a->setChecked(sw == area->activeSubWindow());
            QObject::connect(a, &QAction::triggered, area, [area, sw] { area->setActiveSubWindow(sw); });
        }
    });
}

QLabel *AddPanel(QStatusBar *bar, QMap<QString, QLabel *> &panels, const QString &key, const QString &text,
                 const QString &tip)
{
    auto *l = new QLabel(text, bar);
    l->setObjectName(QStringLiteral("Panel(%1)").arg(key));
    l->setToolTip(tip);
    forms::NameReadout(l, key);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    // Names of climbs and routes come from the database: never read as markup.
    l->setTextFormat(Qt::PlainText);
    bar->addWidget(l, 1);
    panels.insert(key, l);
    return l;
}

void Zoom(gdi::PictureBox *viewport, gdi::PictureBox *surface, QScrollBar *zoom, QScrollBar *pan)
{
    // Hidden while its size and place change, so that no half-way state is painted.
    surface->hide();
    surface->SetSize(zoom->value() * viewport->PixelWidth(), surface->height());
    // setValue signals only a real change. With the pan already at its minimum no handler would
    // run, so that case goes to Pan directly.
    if (zoom->value() == zoom->minimum() && pan->value() != pan->minimum())
        pan->setValue(pan->minimum());   // its change handler places the surface
    else
        Pan(viewport, surface, pan);
    surface->show();
}

void Pan(gdi::PictureBox *viewport, gdi::PictureBox *surface, QScrollBar *pan)
{
    // With a viewport of 600, a surface of 1800 and the pan at 50 of 100, left is -0.5 x 1200 =
    // -600, the middle of the drawing. The pan bar's maximum must not be 0. The viewport's border
    // is added afterwards, since the surface is placed in widget coordinates.
    const double left =
        -(double(pan->value()) / pan->maximum()) * double(surface->width() - viewport->PixelWidth());
    surface->move(int(std::nearbyint(left)) + viewport->contentsRect().left(), viewport->contentsRect().top());
}

void KeepInSight(gdi::PictureBox *viewport, gdi::PictureBox *surface, QScrollBar *pan, double x)
{
    const int over = surface->width() - viewport->PixelWidth();
    if (over <= 0 || pan->isHidden())
        return;
    // Takes the border off again, so left is the offset that Pan computed and x + left is a column
    // of the view.
    const double left = surface->x() - viewport->contentsRect().left();
    const int view = viewport->PixelWidth();
    if (x + left >= 0 && x + left < view)
        return;
    // For a view of 600, a surface of 1800 and x = 1000, wanted is 300 - 1000 = -700 and a pan bar
    // of 0..100 goes to 58. Near the right end, x = 1750 would ask for -1450; the clamp holds it
    // at -1200, pan 100, so no empty strip shows.
    const double wanted = std::clamp(view / 2.0 - x, double(-over), 0.0);
    pan->setValue(int(std::nearbyint(-wanted / over * pan->maximum())));
}

void PrintPicture(const QImage &picture, double widthTwips, double heightTwips)
{
    gdi::Printer &printer = gdi::CurrentPrinter();
    try {
        printer.Scale(0, 0, widthTwips, heightTwips);
        printer.PaintPicture(picture, 0, 0, widthTwips, heightTwips);
        printer.EndDoc();
        printer.Scale();
    } catch (const std::exception &e) {
        // A second failure while the job is dropped is swallowed, so the user sees the error that
        // started it.
        try {
            printer.KillDoc();
            printer.Scale();
        } catch (...) {
        }
        bikeroutine::ShowError(e);
    }
}

void SaveChartPicture(const QImage &picture, const QString &path, int kind)
{
    if (kind != 1 && kind != 2)
        return;
    // Tested before the question about replacing, so a Yes there cannot let a database be
    // overwritten.
    if (vb::IsDatabaseFile(path)) {
        forms::MsgBox(vb::DatabaseTargetRefusal(path), forms::vbExclamation);
        return;
    }
    if (!vb::MayReplaceWith(path, kind == 1 ? vb::FileKind::Bmp : vb::FileKind::Jpeg))
        return;
    try {
        if (kind == 1) {
            gdi::SavePicture(picture, path);
        } else {
            cDIBSection dib;
            dib.CreateFromPicture(picture);
            WriteJpegFile(dib, path, 90, false);
        }
    } catch (const std::exception &e) {
        // A picture the user asked for and did not get is said, BMP or JPEG, with the reason.
        const auto *err = dynamic_cast<const vb::Error *>(&e);
        // The reason is added only for a vb::Error with a description; other exceptions show the
        // path alone.
        QString text = QStringLiteral("Failed to save the picture to the file: '") + path + QStringLiteral("'");
        if (err && !err->Description().isEmpty())
            text += QStringLiteral("\n\n") + err->Description();
        forms::MsgBox(text, forms::vbExclamation | forms::vbOKOnly);
    }
}

namespace {
// Turns plain arrow keys into single steps of the bar. Returning true keeps the bar from handling
// the key again. It may be installed on a QScrollBar only, because the watched object is cast
// without a test.
class BarKeys : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *obj, QEvent *ev) override
    {
        if (ev->type() != QEvent::KeyPress)
            return false;
        auto *bar = static_cast<QScrollBar *>(obj);
        const auto *ke = static_cast<QKeyEvent *>(ev);
        // Arrows of the numeric keypad carry KeypadModifier, so that one is ignored; with Ctrl,
        // Shift or Alt the key goes on to the bar.
        if (ke->modifiers() & ~Qt::KeypadModifier)
            return false;
        switch (ke->key()) {
        case Qt::Key_Right:
        case Qt::Key_Down: bar->triggerAction(QAbstractSlider::SliderSingleStepAdd); return true;
        case Qt::Key_Left:
        case Qt::Key_Up: bar->triggerAction(QAbstractSlider::SliderSingleStepSub); return true;
        default: return false;
        }
    }
};

// Offers key presses to a callback. A key it declines, or one with a modifier, continues to the
// widget as usual.
class SurfaceKeys : public QObject
{
public:
    SurfaceKeys(QObject *parent, std::function<bool(int)> keyDown) : QObject(parent), keyDown_(std::move(keyDown)) {}
    bool eventFilter(QObject *, QEvent *ev) override
    {
        if (ev->type() != QEvent::KeyPress)
            return false;
        const auto *ke = static_cast<QKeyEvent *>(ev);
        return !(ke->modifiers() & ~Qt::KeypadModifier) && keyDown_(ke->key());
    }

private:
    std::function<bool(int)> keyDown_;
};
} // namespace

void DrawingKeys(QWidget *surface, std::function<bool(int key)> keyDown)
{
    surface->setFocusPolicy(Qt::StrongFocus);
    // The surface owns the filter, so whatever keyDown captures must live as long as the surface.
    surface->installEventFilter(new SurfaceKeys(surface, std::move(keyDown)));
}

void KeyboardBar(QScrollBar *bar)
{
    bar->setFocusPolicy(Qt::StrongFocus);
    bar->installEventFilter(new BarKeys(bar));
}

void ShowFocus(QWidget *form, const QList<std::pair<QWidget *, QWidget *>> &controls)
{
    auto *frame = new QFocusFrame(form);
    frame->setObjectName(QStringLiteral("focusFrame"));
    frame->hide();
    QPointer<QFocusFrame> guard(frame);
    // One application-wide signal serves all the listed controls. When the focus goes to a widget
    // outside the list, or to none, the frame is detached and hidden.
    QObject::connect(qApp, &QApplication::focusChanged, frame, [guard, controls](QWidget *, QWidget *now) {
        if (!guard)
            return;
        for (const auto &[control, around] : controls) {
            if (control == now) {
                guard->setWidget(around ? around : control);
                guard->show();
                guard->raise();
                return;
            }
        }
        guard->setWidget(nullptr);
        guard->hide();
    });
}

} // namespace chartview

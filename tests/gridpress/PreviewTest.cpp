/*
 * Drives the print preview as a user would, through its named controls, and checks pages, zoom,
 * panning, closing and accessible names. Most tests go through Anteprima, which fills a table,
 * arranges for an action to run once the preview is laid out, and opens it from the control. That
 * call returns when the modal window closes, so the checks sit inside the action. Layout passes
 * run later from a timer, so a test that changes zoom or size waits for the pass before measuring.
 */
#include "Fixture.h"
#include "gridpress/frmPreView.h"
#include "platform/gdi/PictureBox.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <cmath>
#include <functional>

using namespace gridpress;
using fixture::Banco;

namespace {
// Must be called before the modal window opens, since the caller is then held until it closes. A
// timer polls every 5 ms from the window's own event loop and runs the action once, when the
// preview is visible with no layout pending. The action is captured by value because this function
// returns before the first tick.
void QuandoPronta(std::function<void(frmPreView &)> azione)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, azione] {
        auto *p = qobject_cast<frmPreView *>(QApplication::activeModalWidget());
        if (!p || !p->isVisible() || p->LayoutPendente())
            return;
        // Stopped before the action, which may run the event loop again through Attendi: another
        // tick would start the action a second time.
        timer->stop();
        timer->deleteLater();
        azione(*p);
    });
    timer->start();
}

// Waits for the pending layout pass of the preview to run.
void Attendi(frmPreView &p)
{
    ASSERT_TRUE(QTest::qWaitFor([&p] { return !p.LayoutPendente(); }, 10000));
}

// Looks the control up by object name and type, at any depth; null if none matches.
template <class W> W *Figlio(QWidget &p, const char *nome) { return p.findChild<W *>(QString::fromLatin1(nome)); }

// A job of `righe` one-line rows on the bench's printer, previewed with `azione`.
void Anteprima(Banco &b, int righe, std::function<void(frmPreView &)> azione)
{
    fixture::Db db;
    db.Exec(QStringLiteral("CREATE TABLE [T] ([Nome] TEXT(20))"));
    for (int i = 1; i <= righe; ++i)
        db.Exec(QStringLiteral("INSERT INTO [T] VALUES (?)"), {QStringLiteral("r%1").arg(i)});
    QuandoPronta([azione](frmPreView &p) {
        // A failed ASSERT in the action leaves just the action, so the click below still closes
        // the window and lets StartPreviewSQL return. An action that has closed the window itself
        // skips the click.
        azione(p);
        if (p.isVisible())
            Figlio<QPushButton>(p, "cmdChiudi")->click();
    });
    b.control.StartPreviewSQL(db.db.get(), QStringLiteral("SELECT * FROM [T]"), QString());
}
} // namespace

TEST(Preview, PageBarAndLabel)
{
    Banco b(1070, 660);   // 20 lines of body: 160 rows need more than seven pages
    Anteprima(b, 160, [](frmPreView &p) {
        auto *bar = Figlio<QScrollBar>(p, "scrPagina");
        auto *label = Figlio<QLabel>(p, "panPagina");
        const int n = p.NrPagine();
        ASSERT_GE(n, 7);
        EXPECT_EQ(QStringLiteral(" Pagina : 1/%1").arg(n), label->text());
        EXPECT_EQ(n - 1, bar->maximum());
        EXPECT_EQ(5, bar->pageStep());
        EXPECT_EQ(1, bar->singleStep());
        // The bar counts pages from 0, the label from 1.
        bar->setValue(2);
        EXPECT_EQ(QStringLiteral(" Pagina : 3/%1").arg(n), label->text());
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        EXPECT_EQ(7, bar->value());
        // Two steps back from 7 go to 2 and then stop at 0, the bar's minimum.
        bar->triggerAction(QAbstractSlider::SliderPageStepSub);
        bar->triggerAction(QAbstractSlider::SliderPageStepSub);
        EXPECT_EQ(0, bar->value());
    });
}

TEST(Preview, PageLabelHoldsFourDigitPagesBesideItsButtons)
{
    frmPreView p;
    auto *label = Figlio<QLabel>(p, "panPagina");
    label->setText(QStringLiteral(" Pagina : 1180/1180"));
    // The frame takes room on both sides, so the text must fit in what is left between them.
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()) + 2 * label->frameWidth(), label->width());
    EXPECT_LT(label->geometry().right(), Figlio<QPushButton>(p, "cmdStampa")->x());
    EXPECT_LT(Figlio<QPushButton>(p, "cmdStampa")->geometry().right(), Figlio<QPushButton>(p, "cmdChiudi")->x());
    EXPECT_LE(Figlio<QPushButton>(p, "cmdChiudi")->geometry().right(), p.width());
}

TEST(Preview, OnePageJob)
{
    Banco b;
    Anteprima(b, 2, [](frmPreView &p) {
        EXPECT_EQ(1, p.NrPagine());
        EXPECT_EQ(0, Figlio<QScrollBar>(p, "scrPagina")->maximum());
        EXPECT_EQ(QStringLiteral(" Pagina : 1/1"), Figlio<QLabel>(p, "panPagina")->text());
        EXPECT_EQ(QStringLiteral("Anteprima di stampa"), p.windowTitle());
    });
}

TEST(Preview, ZoomSizesTheSheetToThePage)
{
    Banco portrait;   // 10700 x 15000 twips
    Anteprima(portrait, 2, [](frmPreView &p) {
        auto *foglio = Figlio<QWidget>(p, "picFoglio");
        auto *vista = Figlio<QWidget>(p, "panFoglio");
        // Sizes are worked out in twips, 15 to a pixel. A view 600 pixels high is 9000 twips;
        // 0.965 of it is 8685, a sheet of 579 pixels, and the page's proportions make it about 413
        // wide. Rounding to whole pixels accounts for the tolerance of 1.
        const double H = vista->height() * 15.0;
        const double A = std::nearbyint(H * 0.965);
        EXPECT_NEAR(A / 15.0, foglio->height(), 1.0);
        EXPECT_NEAR(10700.0 / 15000.0 * A / 15.0, foglio->width(), 1.0);
        // The first pass centres the sheet.
        auto *vert = Figlio<QScrollBar>(p, "scrVert");
        EXPECT_NEAR((vert->minimum() + vert->maximum()) / 2.0, vert->value(), 1.0);

        // A zoom change keeps the pixel offset and replays the page at the new size.
        Figlio<QComboBox>(p, "cboZoom")->setCurrentIndex(2);
        Attendi(p);
        EXPECT_NEAR(std::nearbyint(H * 2.0) / 15.0, foglio->height(), 1.0);
    });

    // On a landscape page the zoom is taken from the view's width: a view of 800 pixels gives a
    // sheet 1600 wide and about 1141 high.
    Banco landscape(1500, 1070);
    Anteprima(landscape, 2, [](frmPreView &p) {
        Figlio<QComboBox>(p, "cboZoom")->setCurrentIndex(2);
        Attendi(p);
        auto *foglio = Figlio<QWidget>(p, "picFoglio");
        const double W = Figlio<QWidget>(p, "panFoglio")->width() * 15.0;
        EXPECT_NEAR(std::nearbyint(W * 2.0) / 15.0, foglio->width(), 1.0);
        EXPECT_NEAR(std::nearbyint(W * 2.0) * 10700.0 / 15000.0 / 15.0, foglio->height(), 1.0);
    });
}

TEST(Preview, DraggingTheSheetPansIt)
{
    Banco b;
    Anteprima(b, 2, [](frmPreView &p) {
        Figlio<QComboBox>(p, "cboZoom")->setCurrentIndex(3);
        Attendi(p);
        auto *drag = Figlio<QLabel>(p, "lblDrag");
        auto *oriz = Figlio<QScrollBar>(p, "scrOriz");
        auto *vert = Figlio<QScrollBar>(p, "scrVert");
        const int x0 = oriz->value(), y0 = vert->value();
        QTest::mousePress(drag, Qt::LeftButton, {}, QPoint(200, 200));
        // The left button is passed as still held, which is what marks this move as part of a
        // drag. The pointer goes 50 pixels left and 30 up, so both bars must grow.
        QMouseEvent move(QEvent::MouseMove, QPointF(150, 170), drag->mapToGlobal(QPointF(150, 170)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(drag, &move);
        QTest::mouseRelease(drag, Qt::LeftButton, {}, QPoint(150, 170));
        // The sheet follows the pointer left and up.
        EXPECT_GT(oriz->value(), x0);
        EXPECT_GT(vert->value(), y0);
        // A move after the release does nothing.
        const int x1 = oriz->value();
        QMouseEvent libero(QEvent::MouseMove, QPointF(10, 10), drag->mapToGlobal(QPointF(10, 10)), Qt::NoButton,
                           Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(drag, &libero);
        EXPECT_EQ(x1, oriz->value());
    });
}

TEST(Preview, TooSmallAWindowKeepsTheLayoutPending)
{
    Banco b;
    Anteprima(b, 2, [](frmPreView &p) {
        p.setWindowState(Qt::WindowNoState);
        // The spy is attached before the resize so that no timeout is missed. A second timeout
        // shows that the pass at the small size did not settle the layout and was tried again.
        QSignalSpy passes(Figlio<QTimer>(p, "TimerResize"), &QTimer::timeout);
        p.resize(400, 10);   // below the tool bar's height
        // The pass has run at the small size and is still pending.
        ASSERT_TRUE(QTest::qWaitFor([&] { return passes.count() >= 2; }, 10000));
        EXPECT_TRUE(p.LayoutPendente());
        p.resize(600, 500);
        Attendi(p);
        EXPECT_FALSE(p.LayoutPendente());
        EXPECT_TRUE(Figlio<QWidget>(p, "picFoglio")->isVisible());
    });
}

// Escape closes the preview as "Chiudi" does, wherever the focus is.
TEST(Preview, EscapeClosesItFromAnyControl)
{
    for (const char *nome : {"cboZoom", "scrPagina", "cmdStampa", "cmdChiudi"}) {
        Banco b;
        bool chiusa = false;
        Anteprima(b, 2, [&](frmPreView &p) {
            QWidget *w = Figlio<QWidget>(p, nome);
            w->setFocus(Qt::TabFocusReason);
            // The key goes to whichever widget really holds the focus, or to the control itself if
            // none does.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, Qt::Key_Escape);
            // Read at once, before Anteprima could close the window with its own click.
            chiusa = !p.isVisible();
        });
        EXPECT_TRUE(chiusa) << nome;
    }
}

// The tool bar is named, and the zoom list is read with its caption.
TEST(Preview, TheToolBarAndTheZoomListAreNamed)
{
    frmPreView p;
    QAccessible::setActive(true);
    auto *bar = Figlio<QWidget>(p, "panTool");
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(bar)->text(QAccessible::Name).isEmpty());
    auto *zoom = Figlio<QComboBox>(p, "cboZoom");
    const auto labels = QAccessible::queryAccessibleInterface(zoom)->relations(QAccessible::Label);
    // The caption must be tied to the list as its label, not merely stand beside it; the check
    // also guards first() below.
    ASSERT_FALSE(labels.isEmpty());
    EXPECT_EQ(labels.first().first->text(QAccessible::Name).toStdString(), "Zoom:");
    auto *caption = Figlio<QLabel>(p, "lblZoom");
    EXPECT_LE(caption->geometry().right(), zoom->x());
    EXPECT_LE(Figlio<QPushButton>(p, "cmdChiudi")->geometry().right(), p.width());
}

/*
 * Shows a recorded print job in a modal window, one page at a time. Apri borrows the job, collects
 * its page starts and runs the dialog; closing it goes through Chiudi, which unloads once and ends
 * exec. Resizes and zoom changes just restart TimerResize, whose handler computes the geometry,
 * sets the scroll ranges and replays the current page. Page turns and exposures replay through
 * MostraPagina without a new layout. Dragging sets the scroll bars, and their handlers move the
 * sheet, so the bar values stay the single record of the pan position.
 */
#include "gridpress/frmPreView.h"

#include "gridpress/Globale.h"
#include "gridpress/clsImpaginatore.h"
#include "gridpress/tykTPrt.h"
#include "platform/gdi/PictureBox.h"
#include "platform/vb/vb.h"

#include <QFrame>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <cmath>
#include <initializer_list>

namespace gridpress {

namespace {
double TppX() { return gdi::ScreenTwipsPerPixelX(); }
double TppY() { return gdi::ScreenTwipsPerPixelY(); }
// Rounds to the nearest pixel using the screen's own scale. At 15 twips per pixel, 7725 twips
// become 515 pixels and 6285 become 419.
int PxX(double twips) { return static_cast<int>(std::lround(twips / TppX())); }
int PxY(double twips) { return static_cast<int>(std::lround(twips / TppY())); }
// Position and size are rounded separately: at 15 twips per pixel, (75, 15, 1308, 315) becomes (5,
// 1, 87, 21), the width coming from 87.2.
QRect Design(int l, int t, int w, int h) { return QRect(PxX(l), PxY(t), PxX(w), PxY(h)); }

// Rounds to int, with halves going to the even neighbour in the default rounding mode: 2.5 gives 2
// and 3.5 gives 4. For NaN, infinity or a value outside int it returns false and leaves out
// untouched, so callers keep what they had.
bool Whole(double x, int &out)
{
    const double r = std::nearbyint(x);
    if (!std::isfinite(r) || r < INT_MIN || r > INT_MAX)
        return false;
    out = static_cast<int>(r);
    return true;
}

void Errore(const std::exception &e)
{
    // A vb::Error carries its text as a QString; what() is narrow text and has to be decoded from
    // the local 8-bit encoding.
    const auto *ve = dynamic_cast<const vb::Error *>(&e);
    Globale::MsgBoxOk(QStringLiteral("Errore durante la stampa:\n\n")
                      + (ve ? ve->Description() : QString::fromLocal8Bit(e.what())));
}
} // namespace

frmPreView::frmPreView(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPreView"));
    setWindowTitle(QStringLiteral("Anteprima di stampa"));
    // No control box: no close, minimise or maximise button and no system menu.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setSizeGripEnabled(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    setPalette(pal);
    QFont f = font();
    f.setPointSizeF(8.25);
    f.setBold(true);
    setFont(f);
    // Qt holds the resize event of a hidden window back until it is shown. By then panTool exists,
    // which resizeEvent needs.
    resize(PxX(7725), PxY(6285));

    panTool = new QFrame(this);
    panTool->setObjectName(QStringLiteral("panTool"));
    panTool->setFrameStyle(QFrame::Box | QFrame::Plain);   // flat, single border
    panTool->setLineWidth(1);
    panTool->setGeometry(0, 0, width(), PxY(390));
    panTool->setAccessibleName(QStringLiteral("Barra dell'anteprima"));

    cboZoom = new QComboBox(panTool);
    cboZoom->setObjectName(QStringLiteral("cboZoom"));
    cboZoom->setEditable(false);
    cboZoom->setAccessibleName(QStringLiteral("Zoom"));
    cboZoom->setGeometry(Design(75, 15, 1308, 315));

    scrPagina = new QScrollBar(Qt::Horizontal, panTool);
    scrPagina->setObjectName(QStringLiteral("scrPagina"));
    scrPagina->setAccessibleName(QStringLiteral("Pagina"));
    scrPagina->setGeometry(Design(1560, 30, 960, 288));
    scrPagina->setRange(0, 0);
    scrPagina->setSingleStep(1);
    scrPagina->setPageStep(5);
    // Dragging the thumb turns the page only when it is released.
    scrPagina->setTracking(false);

    panPagina = new QLabel(panTool);
    panPagina->setObjectName(QStringLiteral("panPagina"));
    panPagina->setFrameStyle(QFrame::Box | QFrame::Plain);
    panPagina->setGeometry(Design(2520, 60, 1410, 255));

    cmdStampa = new QPushButton(QStringLiteral("&Stampa"), panTool);
    cmdStampa->setObjectName(QStringLiteral("cmdStampa"));
    cmdStampa->setGeometry(Design(4020, 45, 1260, 270));
    // Buttons in a dialog are auto-default unless told otherwise; with this off, Enter pressed in
    // another control does not start a print.
    cmdStampa->setAutoDefault(false);

    cmdChiudi = new QPushButton(QStringLiteral("&Chiudi"), panTool);
    cmdChiudi->setObjectName(QStringLiteral("cmdChiudi"));
    cmdChiudi->setGeometry(Design(5355, 45, 1485, 270));
    cmdChiudi->setAutoDefault(false);

    // The zoom list is captioned, as a list must be to be read by what it is
    // for: the caption takes the list's place and the rest moves right by as much.
    lblZoom = new QLabel(QStringLiteral("Zoom:"), panTool);
    lblZoom->setObjectName(QStringLiteral("lblZoom"));
    lblZoom->setBuddy(cboZoom);
    lblZoom->adjustSize();
    lblZoom->move(cboZoom->x(), cboZoom->y() + (cboZoom->height() - lblZoom->height()) / 2);
    // The caption's width plus a gap of 75 twips, so a 40-pixel caption at 15 twips per pixel
    // shifts the five controls by 45.
    const int zoomShift = lblZoom->width() + PxX(75);
    for (QWidget *w : std::initializer_list<QWidget *>{cboZoom, scrPagina, panPagina, cmdStampa, cmdChiudi})
        w->move(w->x() + zoomShift, w->y());

    // The tool bar was drawn for a narrower bold face than ours: the page label gets
    // room for a four-digit page and count, and the two buttons move right by as much.
    const int serve = panPagina->fontMetrics().horizontalAdvance(QStringLiteral(" Pagina : 8888/8888 "))
                      + 2 * panPagina->frameWidth();
    // A label that is already wide enough stays as it is. At 15 twips per pixel it starts 94
    // pixels wide; if the text needs 130, dx is 36 and both buttons move by that.
    if (const int dx = serve - panPagina->width(); dx > 0) {
        panPagina->resize(serve, panPagina->height());
        cmdStampa->move(cmdStampa->x() + dx, cmdStampa->y());
        cmdChiudi->move(cmdChiudi->x() + dx, cmdChiudi->y());
    }

    // The nesting does the clipping: panFoglio is the viewport, and picFoglio, its child, can be
    // larger and sit at negative positions without painting over the scroll bars. All of it stays
    // hidden until the first layout pass has given it a size.
    panMain = new QWidget(this);
    panMain->setObjectName(QStringLiteral("panMain"));
    panMain->hide();
    panFoglio = new QWidget(panMain);
    panFoglio->setObjectName(QStringLiteral("panFoglio"));
    panFoglio->hide();
    picFoglio = new gdi::PictureBox(panFoglio);
    picFoglio->setObjectName(QStringLiteral("picFoglio"));
    picFoglio->BorderStyle(1);
    picFoglio->AutoRedraw(false);
    picFoglio->hide();
    lblDrag = new QLabel(QStringLiteral("label Drag"), picFoglio);
    lblDrag->setObjectName(QStringLiteral("lblDrag"));
    lblDrag->setAttribute(Qt::WA_TranslucentBackground);
    // The transparent label covers the whole sheet and so receives its mouse events; eventFilter
    // turns them into panning.
    lblDrag->installEventFilter(this);
    scrOriz = new QScrollBar(Qt::Horizontal, panMain);
    scrOriz->setObjectName(QStringLiteral("scrOriz"));
    scrOriz->setAccessibleName(QStringLiteral("Scorrimento orizzontale della pagina"));
    scrOriz->hide();
    scrVert = new QScrollBar(Qt::Vertical, panMain);
    scrVert->setObjectName(QStringLiteral("scrVert"));
    scrVert->setAccessibleName(QStringLiteral("Scorrimento verticale della pagina"));
    scrVert->hide();

    // Room for the whole tool bar, should the window ever stand at its design size.
    if (const int right = cmdChiudi->geometry().right() + PxX(75); right > width())
        resize(right, height());

    TimerResize = new QTimer(this);
    TimerResize->setObjectName(QStringLiteral("TimerResize"));
    // The timer repeats. A layout pass that cannot finish leaves it running and is tried again on
    // the next tick; a pass that completes stops it.
    TimerResize->setInterval(1);

    connect(cboZoom, &QComboBox::currentIndexChanged, this, [this] { cboZoom_Click(); });
    connect(TimerResize, &QTimer::timeout, this, [this] { TimerResize_Timer(); });
    connect(scrPagina, &QScrollBar::valueChanged, this, [this] { scrPagina_Change(); });
    connect(picFoglio, &gdi::PictureBox::Paint, this, [this] { picFoglio_Paint(); });
    connect(cmdStampa, &QPushButton::clicked, this, [this] { cmdStampa_Click(); });
    connect(cmdChiudi, &QPushButton::clicked, this, [this] { cmdChiudi_Click(); });
    connect(scrOriz, &QScrollBar::valueChanged, this, [this] { scrOriz_Change(); });
    connect(scrVert, &QScrollBar::valueChanged, this, [this] { scrVert_Change(); });
}

frmPreView::~frmPreView() = default;

// True from a resize or zoom change until a layout pass has run to its end.
bool frmPreView::LayoutPendente() const
{
    return TimerResize->isActive();
}

// The job stays the caller's and must outlive this call. The pointer is held while exec runs and
// dropped afterwards, so handlers that test it do nothing outside that time.
void frmPreView::Apri(clsImpaginatore &locIp)
{
    Impaginatore = &locIp;
    Impaginatore->Stampante->GetNrPagine(InizioPagine);
    Form_Load();
    // Bar values are zero-based page indexes: twelve pages give 0 to 11, and a job without pages
    // gives 0 to 0.
    scrPagina->setRange(0, std::max(NrPagine() - 1, 0));
    panPagina->setText(QStringLiteral(" Pagina : 1/") + QString::number(NrPagine()));
    // Must follow Form_Load, which clears the flag. The first completed layout pass, run inside
    // exec, uses it to centre the sheet and clears it again.
    PrimoLayout = true;
    exec();
    Impaginatore = nullptr;
}

void frmPreView::Form_Load()
{
    TimerResize->start();
    PrimoLayout = false;
    {
        // Clearing and refilling the list changes the current index; blocked signals keep those
        // changes from calling cboZoom_Click, which is called once below instead.
        const QSignalBlocker b(cboZoom);
        cboZoom->clear();
        for (int i = 1; i <= 5; ++i)
            cboZoom->addItem(QStringLiteral("ZOOM %1").arg(i));
        cboZoom->setCurrentIndex(0);
    }
    cboZoom_Click();
    if (QScreen *s = QGuiApplication::primaryScreen()) {
        const QRect g = s->availableGeometry();
        // Centred across, but with a quarter of the spare height above: a 419-pixel window on 1080
        // pixels starts at 165.
        move((g.width() - width()) / 2, (g.height() - height()) / 4);
    }
    setWindowState(windowState() | Qt::WindowMaximized);
}

// Releases what the preview holds of the job. It runs while Impaginatore is still set, because
// Apri clears the pointer after exec returns.
void frmPreView::Form_Unload()
{
    if (Impaginatore)
        Impaginatore->Stampante->EliminaStampa();
    // Leaves one entry rather than none, so NrPagine() gives 1 and the clamp in MostraPagina keeps
    // a valid upper bound.
    InizioPagine.assign(1, 0);
    lblDrag->unsetCursor();
    Trascinamento = false;
    // No layout pass may start once the recorded print has been dropped.
    TimerResize->stop();
}

// Can be called more than once, by the button, by Escape or by a cancelled job; scaricata makes
// the unloading happen a single time. The permission flag is raised before done(), so that a close
// event sent while the dialog ends is accepted.
void frmPreView::Chiudi()
{
    if (!scaricata) {
        Form_Unload();
        scaricata = true;
    }
    chiusuraConsentita = true;
    done(0);
}

void frmPreView::closeEvent(QCloseEvent *e)
{
    // Only "&Chiudi", a print that asks to close, or the control close the window.
    if (chiusuraConsentita)
        e->accept();
    else
        e->ignore();
}

// Escape, wherever the focus is, closes the preview as "&Chiudi" does.
void frmPreView::reject()
{
    if (chiusuraConsentita)
        QDialog::reject();
    else
        cmdChiudi_Click();
}

// Only the tool bar follows at once. Restarting a running timer resets its interval, so resize
// events in quick succession can share one layout pass.
void frmPreView::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    panTool->setGeometry(0, 0, width(), panTool->height());
    TimerResize->start();
}

void frmPreView::cboZoom_Click()
{
    TimerResize->start();
}

// Sizes the viewport, then the sheet, then the scroll ranges, and draws the page last. The early
// returns come before the timer is stopped, which is what makes an unfinished pass run again.
void frmPreView::TimerResize_Timer()
{
    if (!Impaginatore)
        return;
    const double tppX = TppX(), tppY = TppY();
    // Steps 1 to 3: a client area too small leaves the pass pending.
    const int mainH = height() - panTool->height();
    const int oriz = scrOriz->sizeHint().height();
    const int vert = scrVert->sizeHint().width();
    const int hPx = mainH - oriz;
    const int wPx = width() - vert;
    if (mainH < 0 || hPx < 0 || wPx < 0)
        return;
    panMain->setGeometry(0, panTool->height(), width(), mainH);
    panFoglio->setGeometry(0, 0, wPx, hPx);
    scrOriz->setGeometry(0, hPx, wPx, oriz);
    scrVert->setGeometry(wPx, 0, vert, hPx);
    const double H = hPx * tppY;
    const double W = wPx * tppX;

    const int zoom = std::clamp(cboZoom->currentIndex(), 0, 4);
    const float z = Zoom[zoom];
    // The zoom factor applies to the viewport, not to the paper's physical size. A portrait sheet
    // is fitted by height and a landscape one by width. For a 210 by 297 page in a viewport 600
    // pixels high at 15 twips per pixel, H is 9000, A is 8685 at factor 0.965 and the width is
    // about 6141, so the sheet measures 409 by 579 pixels.
    const double A = std::nearbyint(H * z);
    const double B = std::nearbyint(W * z);
    const double realW = Impaginatore->Stampante->RealWidth();
    const double realH = Impaginatore->Stampante->RealHeight();
    // A page without a height is treated as square, which avoids the division by zero.
    const float r = realH > 0 ? static_cast<float>(realW / realH) : 1.0f;
    double larghezza, altezza;
    if (r > 1) {
        larghezza = B;
        altezza = B / r;
    } else {
        altezza = A;
        larghezza = r * A;
    }
    picFoglio->resize(std::max(PxX(larghezza), 1), std::max(PxY(altezza), 1));
    lblDrag->setGeometry(0, 0, picFoglio->width(), picFoglio->height());
    // The sheet's coordinates run over the real page size at each zoom level, so replayed drawing
    // and mouse positions both work in page units. A zero size would give no usable scale.
    if (realW > 0 && realH > 0)
        picFoglio->Scale(0, 0, realW, realH);
    picFoglio->setUpdatesEnabled(false);   // shown again once the page is on it
    picFoglio->Cls();

    const bool centra = zoom == 0 || PrimoLayout;
    // Bar values are pixels, with twips divided out by t. A viewport of 600 and a sheet of 580
    // pixels give o = 10, a range of -590 to 570 and a centred value of -10, which puts the sheet
    // at +10. A sheet of 1200 gives o = -300, a range of -900 to 1500 and a centred value of 300.
    auto barra = [centra](QScrollBar *bar, double viewport, double foglio, double t) {
        // The middle of the range centres the sheet; it can move its whole size either way.
        const double o = ((viewport - foglio) / 2.0) / t;
        int massimo = 0, minimo = 0, grande = 0, piccolo = 0, valore = 0;
        if (!Whole(foglio / t, massimo) || !Whole(-massimo - o, minimo) || !Whole(massimo - o, massimo))
            return;
        // Setting the range can clamp the value and emit valueChanged, which would move the sheet
        // halfway through the pass. Both handlers are called once after the two bars are set.
        const QSignalBlocker b(bar);
        // Read before setRange can clamp it. When the sheet is not recentred this value is put
        // back, limited to the new range.
        const int prima = bar->value();
        bar->setRange(minimo, massimo);
        if (Whole(foglio / 5.0 / t, grande))
            bar->setPageStep(grande);
        if (Whole(foglio / 40.0 / t, piccolo))
            bar->setSingleStep(piccolo);
        if (centra && Whole(-o, valore))
            bar->setValue(valore);
        else
            bar->setValue(prima);
    };
    // Uses the sheet's rounded pixel size rather than the computed twips, so the ranges match the
    // widget that moves.
    barra(scrVert, H, picFoglio->height() * tppY, tppY);
    barra(scrOriz, W, picFoglio->width() * tppX, tppX);
    scrOriz_Change();
    scrVert_Change();

    if (picFoglio->isHidden()) {
        lblDrag->setText(QString());
        panMain->show();
        panFoglio->show();
        picFoglio->show();
        scrVert->show();
        scrOriz->show();
    }
    // Stopped before updates are enabled again, because picFoglio_Paint ignores exposures while
    // the timer is active.
    TimerResize->stop();
    MostraPagina();
    picFoglio->setUpdatesEnabled(true);
    PrimoLayout = false;
}

// Replays one page onto the sheet, handing over that page's entry in InizioPagine as the starting
// point. Exceptions are reported here because this runs from Qt event handlers, and they must not
// pass through the event loop.
void frmPreView::MostraPagina()
{
    if (!Impaginatore || InizioPagine.empty())
        return;
    // After Form_Unload a single entry is left, so a bar still standing at 7 selects entry 0.
    const int pagina = std::clamp(scrPagina->value(), 0, NrPagine() - 1);
    try {
        SuperficieGdi foglio(*picFoglio);
        Impaginatore->Stampante->AttuaStampaPicture(foglio, InizioPagine[static_cast<size_t>(pagina)]);
    } catch (const std::exception &e) {
        Errore(e);
    }
}

void frmPreView::scrPagina_Change()
{
    panPagina->setText(QStringLiteral(" Pagina : ") + QString::number(scrPagina->value() + 1) + QStringLiteral("/")
                       + QString::number(NrPagine()));
    // The sheet shows only the finished page: no blank sheet flashes between.
    picFoglio->setUpdatesEnabled(false);
    picFoglio->Cls();
    MostraPagina();
    picFoglio->setUpdatesEnabled(true);
}

void frmPreView::picFoglio_Paint()
{
    // While a layout pass is pending it replays the page itself. An exposure
    // starts from a blank sheet already, so the page is drawn without a clear.
    if (TimerResize->isActive())
        return;
    MostraPagina();
}

void frmPreView::cmdStampa_Click()
{
    if (!Impaginatore)
        return;
    // The host can set the flag in its handler; the preview then prints nothing and stays open.
    bool flag = false;
    if (Impaginatore->TPrt)
        Impaginatore->TPrt->RaisePrintRequest(&flag);
    if (flag)
        return;
    Globale::IniziaAttesa();
    // Lets waiting repaints through before printing occupies the thread. Other handlers can run
    // here too, hence the new tests of Impaginatore below.
    QCoreApplication::processEvents();
    bool riuscita = false;
    try {
        riuscita = Impaginatore && Impaginatore->Stampante->AttuaStampaStampante();
    } catch (const std::exception &e) {
        // The wait ends before the message box opens, on this path as on the others, so the user
        // does not answer it under a busy pointer.
        Globale::FineAttesa();
        Errore(e);
        return;
    }
    Globale::FineAttesa();
    if (!riuscita) {
        // A document that could not be written is not reported as printed.
        const QString motivo = Impaginatore ? Impaginatore->Stampante->MotivoFineMancata() : QString();
        Globale::MsgBoxOk(QStringLiteral("Errore durante la stampa: il documento non è stato completato.")
                          + (motivo.isEmpty() ? QString() : QStringLiteral("\n\n") + motivo));
        return;
    }
    // Reused for the second question, asked after a successful print: a host that sets it here has
    // the preview closed.
    flag = false;
    if (Impaginatore && Impaginatore->TPrt)
        Impaginatore->TPrt->RaiseEndPrint(&flag);
    if (flag)
        Chiudi();
}

void frmPreView::cmdChiudi_Click()
{
    Chiudi();
}

// The sheet moves against the bar: value 300 places it at -300, and a negative value such as -10
// leaves a gap of 10 pixels on the left.
void frmPreView::scrOriz_Change()
{
    picFoglio->move(static_cast<int>(std::lround(-(scrOriz->value() * TppX()) / TppX())), picFoglio->y());
}

void frmPreView::scrVert_Change()
{
    picFoglio->move(picFoglio->x(), static_cast<int>(std::lround(-(scrVert->value() * TppY()) / TppY())));
}

// The label starts at the sheet's origin and has its size, so a position on the label can be
// converted by picFoglio directly. Handled mouse events return true and go no further.
bool frmPreView::eventFilter(QObject *o, QEvent *e)
{
    if (o == lblDrag) {
        switch (e->type()) {
        case QEvent::MouseButtonPress: {
            const QPointF p = static_cast<QMouseEvent *>(e)->position();
            lblDrag_MouseDown(picFoglio->fromPixels(p.x(), p.y()));
            return true;
        }
        case QEvent::MouseMove: {
            const QPointF p = static_cast<QMouseEvent *>(e)->position();
            lblDrag_MouseMove(picFoglio->fromPixels(p.x(), p.y()));
            return true;
        }
        case QEvent::MouseButtonRelease:
            lblDrag_MouseUp();
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(o, e);
}

// Remembers the grabbed point in page units. It stays fixed for the whole drag, because later
// positions are measured on the sheet, which moves along with the pointer.
void frmPreView::lblDrag_MouseDown(QPointF p)
{
    Whole(p.x(), DragX);
    Whole(p.y(), DragY);
    lblDrag->setCursor(Qt::CrossCursor);
    Trascinamento = true;
}

// With the sheet at -300 pixels, 15 twips per pixel, a grab at 2000 and the pointer now at 2300,
// left is -4500 + 300 = -4200. The bar value becomes 280, and the sheet moves 20 pixels to the
// right.
void frmPreView::lblDrag_MouseMove(QPointF p)
{
    if (!Trascinamento)
        return;
    int x = 0, y = 0, left = 0, top = 0;
    if (!Whole(p.x(), x) || !Whole(p.y(), y))
        return;
    // Page twips and viewport twips are mixed 1:1, as the sheet has always panned.
    if (!Whole(picFoglio->x() * TppX() - (DragX - x), left) || !Whole(picFoglio->y() * TppY() - (DragY - y), top))
        return;
    int v = 0;
    // A target outside the range is dropped, not clamped, so the sheet stays at its last accepted
    // position. The two axes are tested apart, and one can go on moving while the other is
    // stopped.
    if (Whole(-left / TppX(), v) && v >= scrOriz->minimum() && v <= scrOriz->maximum())
        scrOriz->setValue(v);
    if (Whole(-top / TppY(), v) && v >= scrVert->minimum() && v <= scrVert->maximum())
        scrVert->setValue(v);
}

void frmPreView::lblDrag_MouseUp()
{
    lblDrag->unsetCursor();
    Trascinamento = false;
}

} // namespace gridpress

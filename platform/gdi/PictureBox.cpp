#include "platform/gdi/PictureBox.h"
#include "platform/gdi/VectorState.h"

#include "platform/vb/vb.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QResizeEvent>
#include <cstdlib>

namespace gdi {

// Pixel memory that outlives one size of the picture: a zoom changes the size
// at every step, and fresh memory costs a page fault for every 4 KB drawn on.
struct PictureBox::PixelBlock
{
    explicit PixelBlock(size_t n) : data(static_cast<uchar *>(std::malloc(n))), size(data ? n : 0) {}
    ~PixelBlock() { std::free(data); }
    PixelBlock(const PixelBlock &) = delete;
    PixelBlock &operator=(const PixelBlock &) = delete;
    uchar *data;
    size_t size;
};

// Each image made on a block holds it until the image's last copy is gone.
void PictureBox::releaseBlock(void *info)
{
    delete static_cast<std::shared_ptr<PixelBlock> *>(info);
}

QImage PictureBox::makeImage(QSize size)
{
    size = size.expandedTo(QSize(1, 1));
    // Rows are an odd number of cache lines long: with an even number, the
    // pixels of one column fall in a few cache sets only, and drawing column
    // by column (filled profiles, vertical guide lines) keeps evicting them.
    qsizetype lines = (qsizetype(size.width()) * 4 + 63) / 64;
    if (lines % 2 == 0)
        ++lines;
    const qsizetype stride = lines * 64;
    const size_t need = size_t(stride) * size_t(size.height());
    // A block that no image holds now, the smallest that is large enough; one
    // too small is given up for a larger one. The picture before a resize may
    // still be held while the new one is drawn, so two blocks take turns.
    std::shared_ptr<PixelBlock> *pick = nullptr, *idle = nullptr;
    for (std::shared_ptr<PixelBlock> &b : blocks_) {
        if (b.use_count() != 1)
            continue;
        if (b->size >= need && (!pick || b->size < (*pick)->size))
            pick = &b;
        if (!idle || b->size < (*idle)->size)
            idle = &b;
    }
    std::shared_ptr<PixelBlock> block;
    if (pick) {
        block = *pick;
    } else {
        // Half as large again: the next zoom step in is larger still, and
        // memory not drawn on yet costs nothing.
        block = std::make_shared<PixelBlock>(need + need / 2);
        if (!block->data)
            block = std::make_shared<PixelBlock>(need);
        if (idle)
            *idle = block;
        else if (blocks_.size() < 2)
            blocks_.push_back(block);
    }
    QImage img = block->data ? QImage(block->data, size.width(), size.height(), stride, QImage::Format_RGB32,
                                      releaseBlock, new std::shared_ptr<PixelBlock>(block))
                             : QImage(size, QImage::Format_RGB32);
    // Fonts given in points must come out as many pixels as on the screen.
    img.setDotsPerMeterX(int(std::nearbyint(dpiX() / 0.0254)));
    img.setDotsPerMeterY(int(std::nearbyint(dpiY() / 0.0254)));
    return img;
}

PictureBox::PictureBox(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The client area is asked for every point drawn; margins are only the
    // border's, never a screen's safe area, and asking for that is dear.
    setAttribute(Qt::WA_ContentsMarginsRespectsSafeArea, false);
    setMouseTracking(true);
    Surface::BackColor(vbWhite);
    image_ = makeImage(QSize(1, 1));
    fillBackground(image_);
    lastSize_ = QSize(-1, -1);
}

PictureBox::~PictureBox()
{
    flushColumns();
    endPainting();
}

double PictureBox::dpiX() const { return 1440.0 / ScreenTwipsPerPixelX(); }
double PictureBox::dpiY() const { return 1440.0 / ScreenTwipsPerPixelY(); }

// As the surface makes them from the density, without two divisions a point.
double PictureBox::TwipsPerPixelX() const
{
    const double t = ScreenTwipsPerPixelX();
    if (t != screenTwipsX_) {
        screenTwipsX_ = t;
        twipsX_ = 1440.0 / dpiX();
    }
    return twipsX_;
}

double PictureBox::TwipsPerPixelY() const
{
    const double t = ScreenTwipsPerPixelY();
    if (t != screenTwipsY_) {
        screenTwipsY_ = t;
        twipsY_ = 1440.0 / dpiY();
    }
    return twipsY_;
}

// Asked for every point drawn: the box's only margins are its border's (see
// BorderStyle), so the client area is the widget less the border.
int PictureBox::PixelWidth() const { return width() - (borderStyle_ ? 2 : 0); }
int PictureBox::PixelHeight() const { return height() - (borderStyle_ ? 2 : 0); }

void PictureBox::endPainting() const
{
    if (painter_.isActive())
        painter_.end();
    painterTarget_ = nullptr;
}

void PictureBox::fillBackground(QImage &img) const
{
    img.fill(toQColor(BackColor()));
    if (!picture_.isNull()) {
        QPainter p(&img);
        p.drawImage(0, 0, picture_);
    }
}

void PictureBox::settle() const
{
    if (!pendingClear_ && !pendingGrow_)
        return;
    fillBackground(image_);
    if (pendingGrow_ && !pendingClear_) {
        // What was drawn stays where it was; new room gets the background.
        QPainter p(&image_);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, previous_);
    }
    pendingClear_ = pendingGrow_ = false;
    previous_ = QImage();
    clearUpperVectors();
}

void PictureBox::clearLater()
{
    // The whole picture is to be filled: what was there before a resize is no longer wanted.
    pendingClear_ = true;
    pendingGrow_ = false;
    previous_ = QImage();
}

bool PictureBox::fillsWhole(const QRect &rect, Color color)
{
    // An opaque fill over the whole retained picture replaces a clear still
    // to be made: the picture is filled once, with its last colour.
    ensureSize();
    if (!autoRedraw_ || !pendingClear_ || !rect.contains(image_.rect()))
        return false;
    flushColumns();
    endPainting();
    pendingClear_ = pendingGrow_ = false;
    previous_ = QImage();
    image_.fill(toQColor(color));
    touched(rect);
    return true;
}

void PictureBox::ensureSize()
{
    const QSize want(std::max(1, PixelWidth()), std::max(1, PixelHeight()));
    if (image_.size() == want)
        return;
    flushColumns();
    endPainting();
    if (pendingGrow_)
        settle();   // a second size before the first was filled in
    // What was drawn is put back when the picture is next drawn on or shown:
    // a chart drawn again at each size clears it first, and nothing is copied.
    if (!pendingClear_) {
        previous_ = image_;
        pendingGrow_ = true;
    }
    image_ = makeImage(want);
    screenStale_ = true;
    dirty_.clear();
}

void PictureBox::syncScreen() const
{
    flushColumns();
    if (!screenStale_)
        return;
    settle();
    if (painterTarget_ == &screen_)
        endPainting();
    screen_ = image_.copy();
    dirty_.clear();
    screenStale_ = false;
}

QPainter *PictureBox::painter()
{
    ensureSize();
    settle();
    QImage *target = autoRedraw_ ? &image_ : &screen_;
    if (!autoRedraw_)
        syncScreen();
    if (painterTarget_ != target || !painter_.isActive()) {
        endPainting();
        painter_.begin(target);
        painterTarget_ = target;
    }
    return &painter_;
}

QImage *PictureBox::rasterTarget()
{
    return painter_.isActive() && painterTarget_ && painterTarget_->format() == QImage::Format_RGB32
               ? painterTarget_
               : nullptr;
}

QPaintDevice *PictureBox::metricsDevice() const
{
    return &image_;
}

void PictureBox::requestUpdate()
{
    if (!updateQueued_) {
        updateQueued_ = true;
        update();
    }
}

void PictureBox::touched(const QRect &r)
{
    // Every drawing reports here once done, Qt's among them: what its fills
    // and strokes leave in the vector registers goes (see VectorState.h).
    clearUpperVectors();
    if (painterTarget_ == &screen_)
        dirty_ << r.intersected(screen_.rect());
    else
        screenStale_ = true;
    requestUpdate();
}

void PictureBox::clearDevice()
{
    ensureSize();
    if (autoRedraw_) {
        endPainting();
        // Filled when next drawn on or shown: a drawing that starts by
        // covering the whole picture spares it.
        clearLater();
        screenStale_ = true;
        dirty_.clear();
    } else if (!screenStale_ && !dirty_.isEmpty()) {
        // Only what was drawn over the retained image goes back to it.
        settle();
        if (painterTarget_ != &screen_ || !painter_.isActive()) {
            endPainting();
            painter_.begin(&screen_);
            painterTarget_ = &screen_;
        }
        painter_.save();
        painter_.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect &r : std::as_const(dirty_))
            if (!r.isEmpty())
                painter_.drawImage(r.topLeft(), image_, r);
        painter_.restore();
        dirty_.clear();
    }
    requestUpdate();
}

void PictureBox::Cls()
{
    Surface::Cls();
}

void PictureBox::AutoRedraw(bool on)
{
    if (autoRedraw_ == on)
        return;
    flushColumns();
    endPainting();
    autoRedraw_ = on;
    if (!on)
        screenStale_ = true;   // the screen now shows the retained image as drawn
}

void PictureBox::BackColor(Color c)
{
    Surface::BackColor(c);
    flushColumns();
    endPainting();
    ensureSize();
    clearLater();
    screenStale_ = true;
    dirty_.clear();
    requestUpdate();
}

void PictureBox::Picture(const QImage &picture)
{
    flushColumns();
    endPainting();
    picture_ = picture.isNull() ? QImage() : picture.convertToFormat(QImage::Format_RGB32);
    ensureSize();
    clearLater();
    screenStale_ = true;
    dirty_.clear();
    requestUpdate();
}

void PictureBox::LoadBackground(const QString &path)
{
    Picture(LoadPicture(path));
}

QImage PictureBox::Image() const
{
    flushColumns();
    endPainting();
    settle();
    return image_.copy();
}

QImage PictureBox::ScreenImage() const
{
    syncScreen();
    endPainting();
    return screen_.copy();
}

void PictureBox::MousePointer(int pointer)
{
    mousePointer_ = pointer;
    switch (pointer) {
    case 0: unsetCursor(); break;
    case 1: setCursor(Qt::ArrowCursor); break;
    case 2: setCursor(Qt::CrossCursor); break;
    case 3: setCursor(Qt::IBeamCursor); break;
    case 11: setCursor(Qt::WaitCursor); break;
    case 15: setCursor(Qt::SizeAllCursor); break;
    default: setCursor(Qt::ArrowCursor); break;
    }
}

void PictureBox::BorderStyle(int style)
{
    borderStyle_ = style;
    setContentsMargins(style ? 1 : 0, style ? 1 : 0, style ? 1 : 0, style ? 1 : 0);
    handleResize();
    update();
}

void PictureBox::Refresh()
{
    paintPending_ = true;
    update();
}

void PictureBox::SetSize(int width, int height)
{
    resize(width, height);
    handleResize();
}

void PictureBox::handleResize()
{
    if (size() == lastSize_)
        return;
    lastSize_ = size();
    ensureSize();
    paintPending_ = true;
    emit Resize();
}

void PictureBox::resizeEvent(QResizeEvent *)
{
    handleResize();
}

void PictureBox::paintEvent(QPaintEvent *ev)
{
    flushColumns();
    updateQueued_ = false;
    if (paintPending_ && !autoRedraw_ && !inPaint_) {
        paintPending_ = false;
        // An exposure starts from the background and the retained drawing, as
        // the window system erases an exposed area before the Paint event.
        endPainting();
        screenStale_ = true;
        inPaint_ = true;
        try {
            emit Paint();
        } catch (...) {
        }
        inPaint_ = false;
    }
    endPainting();
    flushColumns();
    settle();
    // With nothing drawn over the retained image since it last changed, the
    // screen shows that image itself: a copy of it is made only when
    // something is drawn over it.
    const QImage &shown = screenStale_ ? image_ : screen_;
    QPainter wp(this);
    const QPoint off = contentsRect().topLeft();
    const QRect r = ev->rect().translated(-off).intersected(shown.rect());
    if (!r.isEmpty())
        wp.drawImage(r.topLeft() + off, shown, r);
    if (borderStyle_) {
        wp.setPen(QColor(0, 0, 0));
        wp.setBrush(Qt::NoBrush);
        wp.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

int PictureBox::buttonState(Qt::MouseButtons b) const
{
    int r = 0;
    if (b & Qt::LeftButton)
        r |= vbLeftButton;
    if (b & Qt::RightButton)
        r |= vbRightButton;
    if (b & Qt::MiddleButton)
        r |= vbMiddleButton;
    return r;
}

int PictureBox::shiftState(Qt::KeyboardModifiers m) const
{
    int r = 0;
    if (m & Qt::ShiftModifier)
        r |= vbShiftMask;
    if (m & Qt::ControlModifier)
        r |= vbCtrlMask;
    if (m & Qt::AltModifier)
        r |= vbAltMask;
    return r;
}

void PictureBox::mousePressEvent(QMouseEvent *e)
{
    const QPointF p = fromPixels(e->position().x() - contentsRect().left(), e->position().y() - contentsRect().top());
    emit MouseDown(buttonState(e->button()), shiftState(e->modifiers()), p.x(), p.y());
}

void PictureBox::mouseMoveEvent(QMouseEvent *e)
{
    const QPointF p = fromPixels(e->position().x() - contentsRect().left(), e->position().y() - contentsRect().top());
    emit MouseMove(buttonState(e->buttons()), shiftState(e->modifiers()), p.x(), p.y());
}

void PictureBox::mouseReleaseEvent(QMouseEvent *e)
{
    const QPointF p = fromPixels(e->position().x() - contentsRect().left(), e->position().y() - contentsRect().top());
    emit MouseUp(buttonState(e->button()), shiftState(e->modifiers()), p.x(), p.y());
}

void PictureBox::mouseDoubleClickEvent(QMouseEvent *)
{
    emit DblClick();
}

} // namespace gdi

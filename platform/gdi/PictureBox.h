#pragma once
// The picture box: a widget that is a drawing Surface.
//
// Two layers, as on the picture objects the forms were designed for:
// - the retained image (Image()): what is drawn while AutoRedraw is on; it
//   survives repaints and is what printing and export take;
// - the screen layer: the retained image plus whatever is drawn while
//   AutoRedraw is off (cursor lines, measuring marks, a replayed preview
//   page). Cls with AutoRedraw off wipes only that drawing and shows the
//   retained image again; Cls with AutoRedraw on clears both.
// Raster mode vbMergePenNot works against what the screen layer shows.
// The Paint signal asks the owner to draw again (AutoRedraw off): it comes
// after a resize and after Refresh().
#include "platform/gdi/Surface.h"

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <memory>
#include <vector>

namespace gdi {

class PictureBox : public QWidget, public Surface
{
    Q_OBJECT
public:
    explicit PictureBox(QWidget *parent = nullptr);
    ~PictureBox() override;

    int PixelWidth() const override;
    int PixelHeight() const override;
    double TwipsPerPixelX() const override;
    double TwipsPerPixelY() const override;

    // Drawing goes to the retained image while on, to the screen layer while off.
    bool AutoRedraw() const { return autoRedraw_; }
    void AutoRedraw(bool on);
    // Clears the layer(s) as described above.
    void Cls() override;
    // Background colour; changing it clears the picture as VB does.
    void BackColor(Color c) override;
    using Surface::BackColor;

    // Background picture, drawn at its own size from the top-left corner under
    // every Cls. A null image removes it.
    QImage Picture() const { return picture_; }
    void Picture(const QImage &picture);
    // Loads the background picture from a file (errors as gdi::LoadPicture);
    // an empty path removes it.
    void LoadBackground(const QString &path);

    // The retained image as it stands (a copy).
    QImage Image() const;
    // What the screen shows now: the retained image with the non-retained
    // drawing over it.
    QImage ScreenImage() const;

    // Mouse pointer: 0 default, 2 cross, 11 hourglass (VB numbers).
    int MousePointer() const { return mousePointer_; }
    void MousePointer(int pointer);

    // Border: 0 none, 1 fixed single (a thin frame inside the widget edge).
    int BorderStyle() const { return borderStyle_; }
    void BorderStyle(int style);

    // Asks for a Paint signal and repaints.
    void Refresh();

    // Sets the size in pixels and runs the Resize signal at once when the size
    // changed, also while the box is hidden (Qt would wait until it is shown).
    void SetSize(int width, int height);

signals:
    void Resize();
    void Paint();
    // Positions in the current scale; Button as vbLeftButton..., Shift as vbShiftMask...
    void MouseDown(int Button, int Shift, double X, double Y);
    void MouseMove(int Button, int Shift, double X, double Y);
    void MouseUp(int Button, int Shift, double X, double Y);
    void DblClick();

protected:
    QPainter *painter() override;
    QPaintDevice *metricsDevice() const override;
    QImage *rasterTarget() override;
    void touched(const QRect &r) override;
    double dpiX() const override;
    double dpiY() const override;
    void clearDevice() override;

    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void mouseDoubleClickEvent(QMouseEvent *) override;

private:
    struct PixelBlock;
    static void releaseBlock(void *info);
    // An image of that size on pixel memory kept from earlier sizes where it fits.
    QImage makeImage(QSize size);
    void endPainting() const;
    void ensureSize();
    void syncScreen() const;
    void fillBackground(QImage &img) const;
    // Makes a clear that was left to be done (see clearDevice).
    void settle() const;
    void clearLater();
    bool fillsWhole(const QRect &rect, Color color) override;
    int buttonState(Qt::MouseButtons b) const;
    void handleResize();
    void requestUpdate();
    QSize lastSize_;
    bool updateQueued_ = false;
    int shiftState(Qt::KeyboardModifiers m) const;

    // The twips per pixel made from the screen's (as 1440 / dpi), with the
    // screen's figure they were made from.
    mutable double screenTwipsX_ = 0, screenTwipsY_ = 0, twipsX_ = 0, twipsY_ = 0;
    bool autoRedraw_ = false;
    int mousePointer_ = 0;
    int borderStyle_ = 0;
    bool paintPending_ = true;
    bool inPaint_ = false;
    QImage picture_;
    std::vector<std::shared_ptr<PixelBlock>> blocks_;   // see makeImage
    mutable QImage image_;          // retained
    mutable bool pendingClear_ = false;   // image_ is still to be filled with the background
    mutable bool pendingGrow_ = false;    // image_ is still to be made of the background and previous_
    mutable QImage previous_;             // the picture before the last resize, while pendingGrow_
    mutable QImage screen_;         // retained + non-retained drawing
    mutable bool screenStale_ = true;   // screen_ must be copied again from image_
    mutable QVector<QRect> dirty_;      // screen_ areas that differ from image_
    mutable QPainter painter_;
    mutable QImage *painterTarget_ = nullptr;
};

} // namespace gdi

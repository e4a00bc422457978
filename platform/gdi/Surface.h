#pragma once
// The one drawing surface of the program: the picture box, the printer and the
// recording surface of the layout tests all speak these members, with the
// names and the rules of the picture and printer objects the forms draw on.
//
// Coordinates: every position and length is in the surface's current scale
// (ScaleMode): twips by default, or a user scale set by Scale(x1, y1, x2, y2)
// whose Y may grow upward. Widths of pens (DrawWidth) are device pixels.
// Colours are RGB numbers with red in the low byte (see Color below).
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QLineF>
#include <QPen>
#include <QBrush>
#include <QPointF>
#include <QRect>
#include <QSizeF>
#include <QString>
#include <QVector>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>

class QPainter;
class QPaintDevice;

namespace gdi {

class FastText;

// An RGB number: red in the low byte, green in the second, blue in the third
// (the value the settings file stores as decimal text).
using Color = std::int32_t;

constexpr Color RGB(int r, int g, int b)
{
    return Color((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int RedOf(Color c) { return c & 0xFF; }
constexpr int GreenOf(Color c) { return (c >> 8) & 0xFF; }
constexpr int BlueOf(Color c) { return (c >> 16) & 0xFF; }
QColor toQColor(Color c);
Color fromQColor(const QColor &c);

constexpr Color vbBlack = 0;
constexpr Color vbWhite = 0xFFFFFF;
constexpr Color vbRed = 0x0000FF;

enum ScaleModeKind : int {
    vbUser = 0,
    vbTwips = 1,
    vbPoints = 2,
    vbPixels = 3,
    vbCharacters = 4,   // 120 twips across, 240 down
    vbInches = 5,
    vbMillimeters = 6,
    vbCentimeters = 7,
};

// Pen styles; a pen wider than one pixel always draws solid.
enum DrawStyleKind : int {
    vbSolid = 0,
    vbDash = 1,
    vbDot = 2,
    vbDashDot = 3,
    vbDashDotDot = 4,
    vbInvisible = 5,
    vbInsideSolid = 6,
};

// Raster modes in use: copy pen, and pen OR (NOT destination), which shows a
// mark over any background and vanishes when the picture below is restored.
enum DrawModeKind : int {
    vbCopyPen = 13,
    vbMergePenNot = 14,
};

enum FillStyleKind : int {
    vbFSSolid = 0,
    vbFSTransparent = 1,
    vbHorizontalLine = 2,
    vbVerticalLine = 3,
    vbUpwardDiagonal = 4,
    vbDownwardDiagonal = 5,
    vbCross = 6,
    vbDiagonalCross = 7,
};

// Line(...) forms: a straight line, a box outline (B), a solid box (BF).
enum class LineKind { Line, Box, BoxFilled };

// Print(...) endings: stay at the end of the text on the same line (Print t;)
// or go to the start of the next line (Print t).
enum class PrintEnd { SameLine, NewLine };

// Mouse buttons and shift state as the mouse events report them.
enum MouseButtonKind : int { vbLeftButton = 1, vbRightButton = 2, vbMiddleButton = 4 };
enum ShiftKind : int { vbShiftMask = 1, vbCtrlMask = 2, vbAltMask = 4 };

// Error numbers raised by the surfaces (vb::Error): a bad file name, a missing
// file, a picture that cannot be read, a value the surface refuses.
enum GdiError : int {
    errBadFileName = 52,
    errFileNotFound = 53,
    errInvalidPropertyValue = 380,
    errInvalidPicture = 481,
    errPrinterError = 482,
};

// One call on a surface, as a RecordingSurface keeps it (see RecordingSurface.h).
// State is the surface's drawing state at the moment of the call.
struct SurfaceState
{
    Color foreColor = 0;
    Color backColor = vbWhite;
    Color fillColor = 0;
    int fillStyle = vbFSTransparent;
    int drawWidth = 1;
    int drawStyle = vbSolid;
    int drawMode = vbCopyPen;
    QString fontName;
    double fontSize = 8;
    bool fontBold = false;
    bool fontItalic = false;
    bool fontUnderline = false;
    bool fontStrikethru = false;
    bool fontTransparent = true;
    double currentX = 0;
    double currentY = 0;
};

struct SurfaceCall
{
    QString op;            // member name: "Line", "Print", "ForeColor", "Scale", ...
    QVector<double> args;  // numbers in call order (scale units unless the member says otherwise)
    QString text;          // the text of Print/PrintRotated/TextWidth, a font name
    SurfaceState state;    // state when the call was made (before its own effect)
};

class Surface
{
public:
    Surface();
    virtual ~Surface();
    Surface(const Surface &) = delete;
    Surface &operator=(const Surface &) = delete;

    // --- Scale -----------------------------------------------------------------
    // User scale by two corners: (x1, y1) is the top-left corner of the client
    // area, (x2, y2) the bottom-right one; y2 < y1 makes Y grow upward.
    void Scale(double x1, double y1, double x2, double y2);
    // Back to twips with the origin at the top-left corner.
    void Scale();
    int ScaleMode() const { return scaleMode_; }
    void ScaleMode(int mode);                    // a non-user mode resets left/top to 0
    double ScaleLeft() const { return scaleLeft_; }
    double ScaleTop() const { return scaleTop_; }
    double ScaleWidth() const;
    double ScaleHeight() const;
    void ScaleLeft(double v);                    // each of these makes the scale a user scale
    void ScaleTop(double v);
    void ScaleWidth(double v);
    void ScaleHeight(double v);
    // Converts a width (ScaleX) or height (ScaleY) between units; vbUser means
    // this surface's current user scale.
    double ScaleX(double value, int fromMode, int toMode) const;
    double ScaleY(double value, int fromMode, int toMode) const;

    // Client area in device pixels, and the size of one pixel in twips.
    virtual int PixelWidth() const = 0;
    virtual int PixelHeight() const = 0;
    virtual double TwipsPerPixelX() const;
    virtual double TwipsPerPixelY() const;

    // Position of a point of the current scale in device pixels (fractional)
    // and back.
    QPointF toPixels(double x, double y) const;
    // The whole device pixel drawing puts the point on.
    QPoint toPixel(double x, double y) const;
    QPointF fromPixels(double px, double py) const;
    // toPixel for a caller placing thousands of points in one scale: place()
    // gives exactly what toPixel gives, for as long as the scale and the size
    // stay as they were when it was asked for.
    struct Placement
    {
        double left = 0, top = 0, ux = 1, uy = 1;
        QPoint place(double x, double y) const { return QPoint(whole((x - left) * ux), whole((y - top) * uy)); }
        // Halves to the even neighbour, as std::nearbyint in the default
        // rounding mode, without a library call for the usual sizes.
        static int whole(double v)
        {
            constexpr double shift = 6755399441055744.0;   // 1.5 x 2^52
            return std::abs(v) < 1073741824.0 ? int((v + shift) - shift) : int(std::nearbyint(v));
        }
    };
    Placement PixelPlacement() const;

    // --- State -----------------------------------------------------------------
    double CurrentX() const { return st_.currentX; }
    double CurrentY() const { return st_.currentY; }
    void CurrentX(double v);
    void CurrentY(double v);
    Color ForeColor() const { return st_.foreColor; }
    void ForeColor(Color c);
    Color BackColor() const { return st_.backColor; }
    virtual void BackColor(Color c);             // the picture box also clears itself, as VB does
    Color FillColor() const { return st_.fillColor; }
    void FillColor(Color c);
    int FillStyle() const { return st_.fillStyle; }
    void FillStyle(int s);                       // 0..7, other values raise 380
    int DrawWidth() const { return st_.drawWidth; }
    void DrawWidth(int w);                       // below 1 raises 380
    int DrawStyle() const { return st_.drawStyle; }
    void DrawStyle(int s);                       // 0..6
    int DrawMode() const { return st_.drawMode; }
    void DrawMode(int m);                        // 1..16
    bool FontTransparent() const { return st_.fontTransparent; }
    void FontTransparent(bool on);               // off paints the text cell in BackColor

    // --- Font ------------------------------------------------------------------
    QString FontName() const { return st_.fontName; }
    // Raises 380 when the surface has no such face (the font keeps its face).
    void FontName(const QString &name);
    // The same without the error: false when the face is refused.
    bool TrySetFontName(const QString &name);
    // The size the surface really uses, in points (rounded to the device's
    // whole pixel heights, four decimals), as a font object reads it back.
    double FontSize() const { return st_.fontSize; }
    void FontSize(double points);                // 0 or below raises 380
    bool FontBold() const { return st_.fontBold; }
    void FontBold(bool on);
    bool FontItalic() const { return st_.fontItalic; }
    void FontItalic(bool on);
    bool FontUnderline() const { return st_.fontUnderline; }
    void FontUnderline(bool on);
    bool FontStrikethru() const { return st_.fontStrikethru; }
    void FontStrikethru(bool on);
    // The current font as a QFont (face resolved, size as FontSize()).
    QFont Font() const;

    // --- Drawing ---------------------------------------------------------------
    // Line (x1, y1)-(x2, y2) [, color] [, B | BF]. A box outline's inside is
    // painted by FillStyle/FillColor; BF fills with the line's colour. Without a
    // colour the line takes ForeColor. CurrentX/Y move to (x2, y2).
    void Line(double x1, double y1, double x2, double y2);
    void Line(double x1, double y1, double x2, double y2, Color color, LineKind kind = LineKind::Line);
    void Line(double x1, double y1, double x2, double y2, LineKind kind);
    // Several separate lines in ForeColor, as Line draws them one by one, but
    // stroked together (a table's cell box is one stroke, not four). CurrentX/Y
    // move to the end of the last line.
    void Lines(const QVector<QLineF> &lines);
    // Line -(x2, y2): from the current position.
    void LineTo(double x2, double y2);
    void LineTo(double x2, double y2, Color color);
    // Circle with centre and radius (radius in horizontal units), outline in
    // ForeColor or color, inside by FillStyle/FillColor.
    void Circle(double x, double y, double radius);
    void Circle(double x, double y, double radius, Color color);
    // A point DrawWidth pixels wide; CurrentX/Y move to it.
    void PSet(double x, double y);
    void PSet(double x, double y, Color color);
    // Closed polygon outlined in ForeColor, filled by FillStyle/FillColor;
    // points in the current scale or, for the Px form, in device pixels.
    void Polygon(const QVector<QPointF> &points);
    void PolygonPx(const QVector<QPoint> &points);
    // Solid rectangle in device pixels (a brush fill: no outline, no raster mode).
    void FillRectPx(const QRect &rect, Color color);
    // Text with its top-left corner at the current position, in ForeColor.
    // Several lines (\n or \r\n) go one under the other from CurrentX.
    void Print(const QString &text, PrintEnd end = PrintEnd::NewLine);
    // Print for a caller that draws the text itself: each non-empty line is
    // handed over with the top-left corner Print would paint it at (device
    // pixels) and its width in pixels; the position moves as Print moves it.
    void PrintTo(const QString &text, PrintEnd end,
                 const std::function<void(const QString &line, QPoint topLeft, double widthPx)> &draw);
    // Text rotated by angle degrees counter-clockwise around its start at the
    // current position; the font settings stay as they are, the current
    // position moves to the end of the text along its direction.
    void PrintRotated(double angleDegrees, const QString &text);
    // Width of the longest line and height of all lines in the current font, in
    // the current scale (positive). The height is the line height, not the ink.
    double TextWidth(const QString &text) const;
    double TextHeight(const QString &text) const;
    // Draws a picture at (x, y) with width w and height h (current scale; a
    // negative w or h means the picture's own size); the source rectangle is in
    // the picture's pixels (a negative size means up to the picture's edge).
    void PaintPicture(const QImage &picture, double x, double y, double w = -1, double h = -1,
                      double srcX = 0, double srcY = 0, double srcW = -1, double srcH = -1);
    // Clears to BackColor (and the background picture, where there is one);
    // CurrentX/Y return to the top-left corner of the scale.
    virtual void Cls();

    // Between BeginColumnBatch and EndColumnBatch the one-pixel copy-pen lines
    // and the solid vertical-sided areas that go straight into a raster image
    // are collected and written at the end, column by column, each pixel once
    // with what the last of them to cover it leaves there: a profile of
    // thousands of samples paints every column many times over otherwise.
    // Anything else drawn meanwhile first writes what was collected, so the
    // picture is the one the calls make one by one. Batches may nest; the
    // surface keeps its size while a batch is open.
    void BeginColumnBatch();
    void EndColumnBatch();
    // Plain pieces of a drawing of thousands of them, in pixels, straight into
    // the open column batch of a raster image: true when the surface can take
    // them now (a batch open on a 32-bit image, copy mode, solid style), for
    // as long as nothing else is drawn. PieceLinePx paints what a one-pixel
    // Line in that colour and DrawStyle paints; PieceAreaPx what PolygonPx of (a, base)
    // (a, ya) (c, yc) (c, base) paints with a solid fill and its outline in
    // the same colour. Neither changes the state nor is recorded.
    bool RasterPieces();
    void PieceLinePx(QPoint a, QPoint b, Color color, int style = vbSolid);
    void PieceAreaPx(int a, int ya, int c, int yc, int base, Color color);
    // A profile of thousands of samples drawn in one call: for each segment in
    // turn, PieceAreaPx from its first sample to the next with its colour (or
    // PieceLinePx in its colour, without areas), PieceLinePx of the mark line
    // over it, and a guide up from the baseline row to the sample the area
    // starts at (the line ends at). Paints what those calls paint. Samples
    // placed left to right (as a route's are) are worked out column by
    // column; others are drawn piece by piece.
    struct ProfilePieces
    {
        const int *lx = nullptr, *ly = nullptr;   // each sample where Line puts it
        const int *ax = nullptr, *ay = nullptr;   // where an area's corner puts it
        const Color *color = nullptr;             // of the segment from sample i to i + 1
        const unsigned *segment = nullptr;        // the samples segments start at, in order
        size_t segments = 0;
        bool areas = true;
        int base = 0;                             // the areas' baseline row
        bool markLine = false;
        Color markColor = 0;
        bool guides = false;
        int guideStyle = vbSolid, guideBase = 0;  // the guides' style and first row
        Color guideColor = 0;
    };
    void PieceProfilePx(const ProfilePieces &profile);

    // Drops the text sizes remembered for every font (a job is over, or the
    // device may have changed).
    void ClearMeasurements();
    // The current font's ascent in device pixels, and its quick glyph source
    // when the device measures that way (see FastText), else nullptr.
    double FontAscentPx() const;
    const class FastText *QuickText() const;
    // The device text is measured on (nullptr for a surface measuring its own way).
    QPaintDevice *MeasuringDevice() const { return metricsDevice(); }

    // The calls made so far are kept only by a RecordingSurface.
    bool IsRecording() const { return recording_; }

protected:
    // The device behind the surface. painter() gives an active painter on the
    // layer that drawing goes to now, or nullptr where nothing is painted.
    virtual QPainter *painter() = 0;
    // Device used to measure text (a font's pixel size depends on it).
    virtual QPaintDevice *metricsDevice() const = 0;
    virtual double dpiX() const;
    virtual double dpiY() const;
    // The 32-bit image that painter() draws on, when it is one: plain lines and
    // solid vertical-sided areas are then written straight into its pixels.
    virtual QImage *rasterTarget() { return nullptr; }
    // A device may take an opaque fill of all of it more cheaply than the
    // painter; true when it did.
    virtual bool fillsWhole(const QRect &, Color) { return false; }
    // Called after something was drawn over the rectangle (device pixels).
    virtual void touched(const QRect &) {}
    // Clears the drawing to the background.
    virtual void clearDevice() = 0;
    // Size of a text in device pixels: width of the longest line and the line
    // height times the number of lines.
    virtual QSizeF measurePx(const QString &text) const;
    // Height of a text in device pixels (as measurePx, without measuring widths).
    double heightPx(const QString &text) const;
    // Whether plain texts are measured from the font's glyph advances
    // (FastText) rather than laid out: exact on a device whose fonts are not
    // hinted, as a printer's.
    virtual bool quickText() const { return false; }
    // Whether a face exists on this device.
    virtual bool acceptsFace(const QString &name) const;
    // The point size this device really renders for a requested size.
    virtual double realizedSize(double points) const;
    // Keeps a call when recording.
    virtual void record(SurfaceCall &&) {}
    void setRecording(bool on) { recording_ = on; }
    void rec(const char *op, std::initializer_list<double> args, const QString &text = QString());
    void setInRange(const char *op, int v, int lo, int hi, int &member);
    const SurfaceState &state() const { return st_; }
    // A font changed: the cached QFont is rebuilt at the next use.
    void fontChanged() { fontDirty_ = true; metrics_ = nullptr; }
    // Writes what a column batch has collected so far (before the image is
    // read, copied, resized or drawn on in another way).
    void flushColumns() const;

private:
    void setFontStyle(const char *op, bool SurfaceState::*style, bool on);
    void drawLinePx(QPointF a, QPointF b, Color color);
    bool fastLine(QPoint a, QPoint b, Color color);
    bool fastTrapezoid(const QVector<QPoint> &points);
    // A box outlined with a plain one-pixel pen, filled solid or not.
    bool fastBox(const QRect &r, Color color);
    // A small polygon in copy mode written from the stamp of its shape (see
    // SurfaceStamps.cpp); false where the painter must draw it.
    bool stampPolygon(const QVector<QPoint> &points);
    struct PolygonStamps;
    struct StampsDeleter
    {
        void operator()(PolygonStamps *s) const;
    };
    std::unique_ptr<PolygonStamps, StampsDeleter> stamps_;
    // A 32-bit image's pixels as the raster paths write them.
    struct RasterView
    {
        QRgb *bits = nullptr;
        qsizetype stride = 0;
        int w = 0, h = 0;
        bool batched = false;
    };
    RasterView viewOf(QImage *img);
    // Both return the rectangle they drew over (for touched()).
    QRect linePx(const RasterView &v, QPoint a, QPoint b, QRgb value, int style);
    QRect trapezoidPx(const RasterView &v, int a, int ta, int c, int tc, int base, QRgb value);
    // The pieces' target while RasterPieces holds, and whether they were
    // reported drawn on it.
    QImage *piecesTarget_ = nullptr;
    RasterView piecesView_;
    bool piecesReported_ = false;
    void pieceTouched(const QRect &r);
    void drawBoxPx(QPointF a, QPointF b, Color color, LineKind kind);
    void paintPolygon(QPainter &p, const QVector<QPoint> &points);
    // The rectangle between two points grown by pad pixels.
    static QRect spanRect(QPoint a, QPoint b, int pad);
    // A rectangle grown by the pen's reach, for touched().
    QRect penReach(const QRect &r) const;
    // Sets one member of the user scale, turning the scale to the user's.
    void setUserScale(double &member, double v);
    void preparePen(QPainter &p, Color color) const;
    void prepareBrush(QPainter &p, bool fill, Color solid) const;
    void applyMode(QPainter &p) const;
    double unitTwipsX(int mode) const;
    double unitTwipsY(int mode) const;
    // The same for a known size of a pixel in twips (asked once per call).
    double unitTwipsX(int mode, double twipsPerPixel) const;
    double unitTwipsY(int mode, double twipsPerPixel) const;
    // Device pixels in one unit of the current scale, along X and along Y.
    QPointF pixelsPerUnit() const;

    // Collects a run of pixels of one column (see BeginColumnBatch); false when
    // no batch is open on this image.
    struct ColumnBatch;
    bool batching(QImage *img);
    void batchSpan(int x, int y0, int y1, QRgb value, int m0 = 0, int s = 0, unsigned period = 1, unsigned on = 1);
    std::unique_ptr<ColumnBatch> batch_;
    int batchDepth_ = 0;

    struct PixelsPerUnit
    {
        bool valid = false;
        int mode = 0;
        double tx = 0, ty = 0;
        int pw = 0, ph = 0;
        double userWidth = 0, userHeight = 0;
        QPointF value;
        unsigned batch = 0;   // the column batch it was made in
    };
    mutable PixelsPerUnit pixelsPerUnit_;
    mutable unsigned batchSerial_ = 0;

    SurfaceState st_;
    int scaleMode_ = vbTwips;
    double scaleLeft_ = 0;
    double scaleTop_ = 0;
    double userWidth_ = 1;
    double userHeight_ = 1;
    bool recording_ = false;
    mutable bool fontDirty_ = true;
    mutable QFont font_;

    // Text sizes are a pure function of the font, the device and the text, and
    // a table prints and measures the same texts again and again: each font
    // keeps its metrics and the sizes it measured last (shaping a text is the
    // dear part).
    struct Metrics
    {
        ~Metrics();
        std::unique_ptr<QFontMetricsF> fm;
        double height = 0;   // the metrics' line height and ascent, asked for every text
        double ascent = 0;
        std::unique_ptr<FastText> quick;   // only when usable
        QHash<QString, QSizeF> sizes;
        // Texts shaped for drawing on a raster image, with their baseline at y 0.
        QHash<QString, QList<QGlyphRun>> shaped;
    };
    // The glyphs of a line of text in the current font, shaped once.
    const QList<QGlyphRun> &shapedLine(const QString &line) const;
    Metrics &metrics() const;
    mutable QHash<QString, std::shared_ptr<Metrics>> metricsByFont_;
    mutable Metrics *metrics_ = nullptr;
    // The pen and brush last made, with what they were made from.
    struct PaintKey
    {
        bool valid = false;
        Color color = 0;
        int width = 0, style = 0;
    };
    mutable QPen pen_;
    mutable QBrush brush_;
    mutable PaintKey penKey_, brushKey_;
    // The painter's font as this surface last set it, so an unchanged font is
    // not set again for every text.
    QFont painterFontSet_;
    QFont painterFontWanted_;
};

// True for a path that no file can have (control characters or one of
// < > | " * ?): what the file functions reject as a bad file name (52).
bool IsBadFileName(const QString &path);

// Loads a picture file for a surface (bmp, gif, jpg, png, ico and what else
// Qt reads). Raises 52 for a malformed path, 53 when the file does not exist
// and 481 when it is not a picture Qt can read (metafiles included).
QImage LoadPicture(const QString &path);

// Writes a picture as a 24-bit Windows bitmap. The file is written beside the
// target and renamed over it only when complete; a failure leaves any old file
// as it was and raises a vb::Error (number 75, with the reason).
void SavePicture(const QImage &picture, const QString &path);

// Twips per pixel of the screen (15 at 96 dpi).
double ScreenTwipsPerPixelX();
double ScreenTwipsPerPixelY();

// The face that a program font name stands for on this system ("Arial" is
// drawn with its metric twin where the original face is missing).
QString ResolveFace(const QString &name);

} // namespace gdi

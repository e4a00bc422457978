#pragma once
// A PDF file written straight from drawing calls in device pixels: lines,
// rectangles, circles and text, for documents of hundreds of thousands of
// table cells. The painter's PDF engine places every glyph with its own move
// and compresses all of it hard; here a text is one string with kerning
// adjustments only where they move a glyph by a pixel, a box is one
// rectangle, and pages are compressed on a thread of their own (the file is
// written page by page).
//
// Geometry is the printer's: device pixels at `dpi` from the top-left corner
// of the printable area, which lies `originPt` from the paper's corner.
// TrueType and CFF fonts are embedded as subsets made by HarfBuzz's
// subsetter; every glyph carries its text (a ToUnicode entry where one glyph
// stands for one character, an /ActualText span around the glyphs of a
// cluster that does not), so the file reads back what was printed. A face
// with neither kind of outlines is drawn as filled glyph outlines.
#include "platform/gdi/Surface.h"

#include <QByteArray>
#include <QFile>
#include <QFont>
#include <QHash>
#include <QLine>
#include <QPointF>
#include <QRawFont>
#include <QVector>
#include <QRect>
#include <QSizeF>
#include <QString>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

class QPaintDevice;

namespace gdi {

class FastText;

class PdfWriter
{
public:
    PdfWriter();
    ~PdfWriter();
    PdfWriter(const PdfWriter &) = delete;
    PdfWriter &operator=(const PdfWriter &) = delete;

    // Creates the file, which must not exist yet, and starts the first page;
    // false (with error()) when it cannot be created.
    bool open(const QString &path, QSizeF paperPt, QPointF originPt, double dpi, const QString &title);
    bool isOpen() const { return file_.isOpen(); }
    QString error() const { return error_; }

    void newPage();

    // Pen of the following lines, rectangles and circles: width in pixels and
    // a DrawStyle; a pen wider than one pixel has round ends and joins.
    void setPen(Color color, int widthPx, int drawStyle);
    void line(QPoint a, QPoint b);
    void lines(const QLine *l, int n);
    // The four sides of a box, left, top, right, bottom: one rectangle where
    // that paints the same (a solid pen with round ends, whose ends cover the
    // corners as round joins do), four strokes otherwise.
    void box(const QLine (&sides)[4]);
    // A dot as wide as the pen.
    void point(QPoint p);
    // The outline of a rectangle from its top-left pixel, w by h.
    void strokeRect(const QRect &r);
    void fillRect(const QRect &r, Color color);
    void ellipse(QPointF centre, double radius, bool stroke, bool fill, Color fillColor);

    // One line of text with its baseline starting at `baseline`. `quick`
    // (when not null) gives the font's glyphs the way the device measured
    // them; otherwise the text is laid out on `device`.
    void text(const QFont &font, const FastText *quick, QPaintDevice *device, QPointF baseline, const QString &text,
              Color color);

    // Writes fonts, page tree and cross-reference table and closes the file;
    // false when something could not be written.
    bool finish();
    // Closes and removes the file.
    void abort();

private:
    struct Face;
    struct Size;
    Face &face(const QRawFont &raw);
    // Glyphs with the text they stand for: `uni` (when not null) the one
    // character of each glyph; `spans` glyph ranges whose text is `text`.
    struct Span
    {
        int first = 0;
        int count = 0;
        QString text;
    };
    void glyphs(Face &f, double pixelSize, QPointF baseline, const quint32 *g, const QPointF *pos, int n,
                const char32_t *uni, const std::vector<Span> &spans, Color color);
    void layoutText(const QFont &font, QPaintDevice *device, QPointF baseline, const QString &text, Color color);
    void outlineGlyphs(Face &f, double pixelSize, QPointF baseline, const quint32 *g, const QPointF *pos, int n,
                       Color color);
    // Lines may go before texts only in the texts' colour.
    void inkLikeText();
    // Texts in `color` follow: strokes of another colour go first.
    void flushInkFor(Color color);
    void endText();
    void flushInk();
    void endPage();
    int reserve();
    // `into`: where the writer's thread notes the object's place.
    void beginObject(int id, std::vector<std::pair<int, qint64>> *into = nullptr);
    void write(const QByteArray &b);
    void writeStream(int id, const QByteArray &data, int level, const QByteArray &extraDict = QByteArray(),
                     std::vector<std::pair<int, qint64>> *into = nullptr);
    void writeFont(Face &f);

    QFile file_;
    QString error_;
    bool failed_ = false;
    qint64 offset_ = 0;
    std::vector<qint64> offsets_;   // by object number; 0 = not written
    int pagesId_ = 0;
    int resourcesId_ = 0;
    int infoId_ = 0;
    std::vector<int> pageIds_;
    QSizeF paper_;
    QPointF origin_;
    double dpi_ = 600;
    QString title_;
    bool pageOpen_ = false;

    // Page content: what is final, the strokes and the texts not yet placed
    // in it. Lines and texts of one colour may change order (ink on ink);
    // anything else places both first.
    QByteArray content_;
    QByteArray path_;
    QByteArray text_;
    Color strokeColor_ = -1;
    double penWidth_ = -1;
    int penStyle_ = -1;
    bool roundPen_ = false;
    Color penColor_ = 0;
    Color textColor_ = -1;
    Color fillColor_ = -1;
    int textFace_ = -1;
    double textSize_ = -1;
    QPointF textAt_;

    std::vector<std::unique_ptr<Face>> faces_;
    QHash<QString, Face *> faceByKey_;
    QRawFont lastRaw_;
    Face *lastFace_ = nullptr;
    QVector<QPointF> positions_;
    std::vector<char32_t> chars_;
    std::string run_;
    QByteArray array_;
    bool cffFaces_ = false;
    // A glyph is moved to where the layout put it when the widths would bring
    // it half a device pixel or more away: a smaller move lands it on the same
    // pixel, and would only cost bytes.
    static constexpr double kerningStep = 0.5;
    // Measured on a table's pages: level 4 makes them 11% smaller than level
    // 1 for half as much time again (0.15 against 0.1 ms a page, on the
    // writer's own thread, well inside the time a page takes to lay out);
    // the levels above it save 1-5% more for two to four times the time.
    static constexpr int pageLevel = 4;

    // Pages on their way to the file: the writer's thread owns the file and
    // its offsets from the first finished page until finish() or abort().
    struct Pagina
    {
        int contentId = 0;
        int pageId = 0;
        QByteArray content;
        QByteArray dict;
    };
    void scriviPagine();
    void fermaPagine();
    std::thread worker_;
    std::mutex mutex_;
    std::condition_variable pronta_;
    std::condition_variable spazio_;
    std::deque<Pagina> coda_;
    bool fine_ = false;
    std::vector<std::pair<int, qint64>> scritti_;
};

} // namespace gdi

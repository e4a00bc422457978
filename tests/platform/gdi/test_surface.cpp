#include "platform/gdi/PictureBox.h"
#include "platform/gdi/Printer.h"
#include "platform/gdi/RecordingSurface.h"
#include "platform/vb/vb.h"
#include "tests/support/testenv.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QApplication>
#include <QImageWriter>
#include <QPrintDialog>
#include <QPainter>
#include <QPrinter>
#include <QTimer>
#include <QTest>
#include <gtest/gtest.h>
#if defined(__x86_64__)
#include <cpuid.h>
#endif

using namespace gdi;

namespace {

using testenv::errorOf;

} // namespace

TEST(Surface, UserScaleWithYUpwardMapsCornersAndLengths)
{
    RecordingSurface s(200, 100);
    s.Scale(0, 50, 10, 0);   // 10 km across, 50 m up
    EXPECT_EQ(s.ScaleMode(), vbUser);
    EXPECT_DOUBLE_EQ(s.ScaleWidth(), 10);
    EXPECT_DOUBLE_EQ(s.ScaleHeight(), -50);
    EXPECT_EQ(s.toPixels(0, 50), QPointF(0, 0));
    EXPECT_EQ(s.toPixels(10, 0), QPointF(200, 100));
    EXPECT_EQ(s.toPixels(5, 25), QPointF(100, 50));
    // 20 pixels are 1 km across and -10 m down (signed, as the scale runs).
    EXPECT_DOUBLE_EQ(s.ScaleX(20, vbPixels, vbUser), 1);
    EXPECT_DOUBLE_EQ(s.ScaleY(10, vbPixels, vbUser), -5);
    EXPECT_DOUBLE_EQ(s.ScaleX(1440, vbTwips, vbMillimeters), 25.4);
    EXPECT_EQ(errorOf([&] { s.Scale(0, 10, 0, 0); }), vb::errInvalidProcedureCall);
    s.Scale();
    EXPECT_EQ(s.ScaleMode(), vbTwips);
    EXPECT_DOUBLE_EQ(s.ScaleWidth(), 200 * 15);
}

// The placement asked for once puts every point on the pixel toPixel puts it
// on: halves to the even neighbour on both sides of zero, and sizes past the
// quick rounding's range.
TEST(Surface, PixelPlacementPlacesAsToPixel)
{
    RecordingSurface s(200, 100);
    s.Scale(0, 50, 10, 0);
    const Surface::Placement p = s.PixelPlacement();
    const double xs[] = {0, 0.025, 0.075, -0.025, -0.075, 0.0251, 3.3333, 1e8, -1e8};
    const double ys[] = {50, 49.75, 49.25, 50.25, 50.75, 0.1, 1e8};
    for (double x : xs)
        for (double y : ys)
            EXPECT_EQ(p.place(x, y), s.toPixel(x, y)) << x << " " << y;
}

TEST(Surface, RecordingMetricsAndPrintMovesTheCurrentPosition)
{
    RecordingSurface s(200, 100);   // 15 twips per pixel
    s.FontSize(8);
    EXPECT_DOUBLE_EQ(s.TextWidth("abc"), 240);    // 3 x 8 x 10 twips
    EXPECT_DOUBLE_EQ(s.TextHeight("Z"), 160);     // 8 x 20 twips: line height
    EXPECT_DOUBLE_EQ(s.TextHeight("a\nb"), 320);
    s.Scale(0, 100, 200, 0);                      // one unit per pixel, Y up
    EXPECT_NEAR(s.TextHeight("Z"), 160.0 / 15, 1e-9);
    s.CurrentX(10);
    s.CurrentY(90);
    s.Print("ab", PrintEnd::SameLine);
    EXPECT_NEAR(s.CurrentX(), 10 + 160.0 / 15, 1e-9);
    EXPECT_DOUBLE_EQ(s.CurrentY(), 90);
    s.Print("ab");
    EXPECT_DOUBLE_EQ(s.CurrentX(), 0);
    EXPECT_NEAR(s.CurrentY(), 90 - 160.0 / 15, 1e-9);   // one line lower with Y up
    const auto prints = s.calls("Print");
    ASSERT_EQ(prints.size(), 2);
    EXPECT_EQ(prints[0].text, "ab");
    EXPECT_DOUBLE_EQ(prints[0].state.currentX, 10);
}

TEST(Surface, RefusedValuesRaiseAndKeepTheState)
{
    RecordingSurface s;
    s.refuseFace("Nessuna");
    s.FontName("Times New Roman");
    EXPECT_FALSE(s.TrySetFontName("Nessuna"));
    EXPECT_EQ(errorOf([&] { s.FontName("Nessuna"); }), errInvalidPropertyValue);
    EXPECT_EQ(s.FontName(), "Times New Roman");
    EXPECT_EQ(errorOf([&] { s.FillStyle(8); }), errInvalidPropertyValue);
    EXPECT_EQ(errorOf([&] { s.DrawWidth(0); }), errInvalidPropertyValue);
    EXPECT_EQ(errorOf([&] { s.FontSize(0); }), errInvalidPropertyValue);
    EXPECT_EQ(s.FillStyle(), vbFSTransparent);
    EXPECT_EQ(s.DrawWidth(), 1);
}

TEST(PictureBox, FontSizeReadsBackInWholeScreenPixels)
{
    PictureBox pb;
    // 96 dpi: 8 pt is 10.67 px, drawn 11 px high, which is 8.25 pt.
    if (std::abs(pb.TwipsPerPixelY() - 15.0) > 1e-9)
        GTEST_SKIP() << "screen is not 96 dpi";
    pb.FontSize(8);
    EXPECT_DOUBLE_EQ(pb.FontSize(), 8.25);
    pb.FontSize(10);
    EXPECT_DOUBLE_EQ(pb.FontSize(), 9.75);
}

TEST(PictureBox, RetainedImageAndOverlayThatClsWipes)
{
    PictureBox pb;
    pb.SetSize(40, 20);
    pb.AutoRedraw(true);
    pb.Cls();
    pb.Line(0, 150, 40 * 15, 150, RGB(0, 0, 255));   // blue across row 10
    pb.AutoRedraw(false);
    const QImage retained = pb.Image();
    EXPECT_EQ(retained.pixel(5, 10), qRgb(0, 0, 255));
    EXPECT_EQ(retained.pixel(5, 5), qRgb(255, 255, 255));

    // Pen OR NOT destination: red over white shows red, over blue shows
    // (255,0,0) | (255,255,0) = yellow.
    pb.DrawMode(vbMergePenNot);
    pb.Line(5 * 15, 0, 5 * 15, 19 * 15, RGB(255, 0, 0));
    const QImage screen = pb.ScreenImage();
    EXPECT_EQ(screen.pixel(5, 5), qRgb(255, 0, 0));
    EXPECT_EQ(screen.pixel(5, 10), qRgb(255, 255, 0));
    EXPECT_EQ(pb.Image().pixel(5, 5), qRgb(255, 255, 255));   // not retained

    pb.Cls();
    const QImage after = pb.ScreenImage();
    EXPECT_EQ(after.pixel(5, 5), qRgb(255, 255, 255));
    EXPECT_EQ(after.pixel(5, 10), qRgb(0, 0, 255));           // the profile stays
}

// An exposure starts from the retained drawing, so a Paint handler that
// draws its page again without clearing never draws over its last page.
TEST(PictureBox, PaintStartsFromTheRetainedDrawing)
{
    PictureBox pb;
    pb.SetSize(40, 20);
    pb.AutoRedraw(false);
    QList<QRgb> before;
    QObject::connect(&pb, &PictureBox::Paint, [&pb, &before] {
        before << pb.ScreenImage().pixel(5, 10);
        pb.Line(0, 150, 40 * 15, 150, RGB(0, 0, 255));
    });
    pb.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pb));
    for (int i = 0; i < 2; ++i) {
        pb.Refresh();
        pb.repaint();
    }
    ASSERT_GE(before.size(), 2);
    EXPECT_EQ(before.last(), qRgb(255, 255, 255));
    EXPECT_EQ(pb.ScreenImage().pixel(5, 10), qRgb(0, 0, 255));
}

TEST(PictureBox, FillPatternsAndBoxes)
{
    PictureBox pb;
    pb.SetSize(40, 40);
    pb.AutoRedraw(true);
    pb.Scale(0, 0, 40, 40);   // one unit per pixel
    pb.FillColor(RGB(255, 0, 0));
    pb.FillStyle(vbFSSolid);
    pb.Line(0, 0, 19, 19, RGB(0, 0, 0), LineKind::Box);
    QImage img = pb.Image();
    EXPECT_EQ(img.pixel(0, 0), qRgb(0, 0, 0));       // outline
    EXPECT_EQ(img.pixel(19, 19), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(10, 10), qRgb(255, 0, 0));   // inside
    EXPECT_EQ(img.pixel(20, 20), qRgb(255, 255, 255));

    pb.FillStyle(vbHorizontalLine);
    pb.Line(20, 20, 39, 39, RGB(0, 0, 0), LineKind::Box);
    img = pb.Image();
    int red = 0, white = 0;
    for (int y = 21; y < 39; ++y) {
        const QRgb c = img.pixel(30, y);
        red += c == qRgb(255, 0, 0);
        white += c == qRgb(255, 255, 255);
    }
    EXPECT_GT(red, 0);     // hatch lines
    EXPECT_GT(white, 0);   // with the background between them

    pb.Line(0, 20, 9, 29, RGB(0, 255, 0), LineKind::BoxFilled);
    EXPECT_EQ(pb.Image().pixel(5, 25), qRgb(0, 255, 0));
}

TEST(Pictures, LoadPictureErrorsAndFormats)
{
    testenv::Scratch dir;
    QImage img(4, 3, QImage::Format_RGB32);
    img.fill(Qt::green);
    for (const char *fmt : {"png", "bmp", "jpg", "gif", "ico"}) {
        const QString path = dir.file(QString("p.") + fmt);
        if (!QImageWriter::supportedImageFormats().contains(fmt))
            continue;
        ASSERT_TRUE(img.save(path, fmt)) << fmt;
        EXPECT_EQ(LoadPicture(path).size(), QSize(4, 3)) << fmt;
    }
    QFile bad(dir.file("x.wmf"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a metafile");
    bad.close();
    QFile::copy(dir.file("x.wmf"), dir.file("x.jpg"));
    EXPECT_EQ(errorOf([&] { LoadPicture(dir.file("x.wmf")); }), errInvalidPicture);
    EXPECT_EQ(errorOf([&] { LoadPicture(dir.file("x.jpg")); }), errInvalidPicture);
    EXPECT_EQ(errorOf([&] { LoadPicture(dir.file("none.bmp")); }), errFileNotFound);
    EXPECT_EQ(errorOf([&] { LoadPicture(dir.file("a|b.bmp")); }), errBadFileName);
    EXPECT_TRUE(LoadPicture("").isNull());
}

TEST(Pictures, SavePictureWrites24BitBitmapAndKeepsOldFileOnFailure)
{
    testenv::Scratch dir;
    QImage img(3, 2, QImage::Format_ARGB32);
    img.fill(qRgb(10, 20, 30));
    const QString path = dir.file("a.bmp");
    SavePicture(img, path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray b = f.readAll();
    f.close();
    ASSERT_GE(b.size(), 54);
    EXPECT_EQ(b.left(2), "BM");
    EXPECT_EQ(quint8(b[28]), 24);   // bits per pixel
    // Bottom-up rows of blue, green, red, each padded to 4 bytes: 3 px -> 12 bytes.
    EXPECT_EQ(b.size(), 54 + 2 * 12);
    EXPECT_EQ(quint8(b[54]), 30);
    EXPECT_EQ(quint8(b[56]), 10);

    EXPECT_NE(errorOf([&] { SavePicture(QImage(), path); }), 0);
    EXPECT_NE(errorOf([&] { SavePicture(img, dir.file("a.bmp/inside.bmp")); }), 0);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), b);   // untouched
}

TEST(Printer, PdfDocumentEndsInAFileAndKillDocDropsIt)
{
    testenv::Scratch dir;
    Printer &p = CurrentPrinter();
    if (!p.IsPdf())
        GTEST_SKIP() << "a real printer is installed";
    EXPECT_NEAR(p.TwipsPerPixelX(), 2.4, 1e-9);
    EXPECT_GT(p.Width(), p.ScaleWidth());   // paper wider than the printable area
    EXPECT_NEAR(p.Width() / 1440 * 25.4, p.PaperWidthMm(), 0.5);
    p.ScaleMode(vbMillimeters);
    EXPECT_NEAR(p.ScaleWidth(), p.PrintableWidthMm(), 0.01);
    p.ScaleMode(vbTwips);

    const QString out = dir.file("doc.pdf");
    p.SetOutputFileName(out);
    p.FontName("Arial");
    p.FontSize(12);
    p.CurrentX(1440);
    p.CurrentY(1440);
    p.Print("Veloxia");
    p.Line(0, 0, 2880, 2880);
    p.NewPage();
    p.Circle(2000, 2000, 500);
    EXPECT_TRUE(p.HasDocument());
    p.EndDoc();
    EXPECT_FALSE(p.HasDocument());
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("%PDF"));
    f.close();

    const QString dropped = dir.file("dropped.pdf");
    p.SetOutputFileName(dropped);
    p.Line(0, 0, 100, 100);
    p.KillDoc();
    EXPECT_FALSE(QFile::exists(dropped));
    p.SetOutputFileName(QString());
}

TEST(PictureBox, SolidAreaUnderASegmentAndDottedLinesPixelByPixel)
{
    PictureBox pb;
    pb.SetSize(40, 40);
    pb.AutoRedraw(true);
    pb.Cls();
    pb.FillStyle(vbFSSolid);
    pb.ForeColor(RGB(255, 0, 0));
    pb.FillColor(RGB(255, 0, 0));
    // From (10,10) down to (20,20) above the baseline y = 30.
    pb.PolygonPx({QPoint(10, 30), QPoint(10, 10), QPoint(20, 20), QPoint(20, 30), QPoint(10, 30)});
    QImage img = pb.Image();
    const QRgb red = qRgb(255, 0, 0), white = qRgb(255, 255, 255);
    EXPECT_EQ(img.pixel(10, 10), red);
    EXPECT_EQ(img.pixel(15, 15), red);    // on the segment
    EXPECT_EQ(img.pixel(15, 13), white);  // above it
    EXPECT_EQ(img.pixel(15, 30), red);    // the baseline belongs to the area
    EXPECT_EQ(img.pixel(15, 31), white);
    EXPECT_EQ(img.pixel(20, 25), red);
    EXPECT_EQ(img.pixel(21, 25), white);
    EXPECT_EQ(img.pixel(9, 25), white);

    // Outline and fill of different colours keep the outline.
    pb.ForeColor(RGB(0, 0, 0));
    pb.PolygonPx({QPoint(25, 30), QPoint(25, 20), QPoint(35, 20), QPoint(35, 30), QPoint(25, 30)});
    img = pb.Image();
    EXPECT_EQ(img.pixel(25, 25), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(30, 25), red);

    // A dotted column: one pixel on, two off, from its start.
    pb.Scale(0, 0, 40, 40);
    pb.DrawStyle(vbDot);
    pb.Line(2, 0, 2, 9, RGB(0, 0, 255));
    img = pb.Image();
    for (int y = 0; y <= 9; ++y)
        EXPECT_EQ(img.pixel(2, y) == qRgb(0, 0, 255), y % 3 == 0) << y;
}

namespace {

// One-pixel copy-pen lines as a plain step-by-step plotter draws them: every
// step along the longer axis, the dash pattern counted from the line's start.
void plotReference(QImage &img, QPoint a, QPoint b, int style, QRgb value)
{
    const int adx = std::abs(b.x() - a.x()), ady = std::abs(b.y() - a.y());
    const int sx = b.x() > a.x() ? 1 : b.x() < a.x() ? -1 : 0;
    const int sy = b.y() > a.y() ? 1 : b.y() < a.y() ? -1 : 0;
    int x = a.x(), y = a.y(), err = (adx > ady ? adx : -ady) / 2;
    for (int k = 0; k <= std::max(adx, ady); ++k) {
        bool on = style != vbInvisible;
        switch (style) {
        case vbDash: on = k % 6 < 4; break;
        case vbDot: on = k % 3 == 0; break;
        case vbDashDot: on = k % 9 < 4 || k % 9 == 6; break;
        case vbDashDotDot: on = k % 12 < 4 || k % 12 == 6 || k % 12 == 9; break;
        default: break;
        }
        if (on && img.rect().contains(x, y))
            img.setPixel(x, y, value);
        const int e = err;
        if (e > -adx) {
            err -= ady;
            x += sx;
        }
        if (e < ady) {
            err += adx;
            y += sy;
        }
    }
}

} // namespace

// Rows, columns (the ones a profile draws by the thousand), slants, lines
// running past every edge and single points, in every pen style, at widths
// whose rows are an even and an odd number of cache lines.
TEST(PictureBox, OnePixelLinesMatchAStepByStepPlotter)
{
    const QList<QLine> lines = {
        {5, 3, 5, 40},   {5, 40, 5, 3},    {3, 7, 44, 7},    {44, 8, 3, 8},    {9, -20, 9, 70},
        {10, 70, 10, -20}, {-30, 9, 90, 9}, {90, 10, -30, 10}, {-1, 5, -1, 30},  {12, 60, 30, 60},
        {20, 20, 20, 20}, {-3, -3, -3, -3}, {0, 0, 31, 45},  {31, 45, 0, 0},   {2, 40, 40, 38},
        {-10, 50, 60, -5}, {47, 0, 47, 44}, {0, 44, 47, 44},
    };
    for (int width : {48, 32}) {
        PictureBox pb;
        pb.SetSize(width, 45);
        pb.AutoRedraw(true);
        pb.ScaleMode(vbPixels);
        const QRgb ink = qRgb(200, 10, 30);
        for (int style = vbSolid; style <= vbInsideSolid; ++style) {
            for (const QLine &l : lines) {
                pb.DrawStyle(vbSolid);
                pb.Cls();
                pb.DrawStyle(style);
                pb.Line(l.x1(), l.y1(), l.x2(), l.y2(), RGB(200, 10, 30));
                QImage want(width, 45, QImage::Format_RGB32);
                want.fill(Qt::white);
                plotReference(want, l.p1(), l.p2(), style, ink);
                EXPECT_EQ(pb.Image(), want) << "width " << width << " style " << style << " line " << l.x1() << ","
                                            << l.y1() << " - " << l.x2() << "," << l.y2();
            }
        }
    }
}

TEST(Printer, WithoutANamedFileEachDocumentGoesToTheDocumentsFolder)
{
    Printer &p = CurrentPrinter();
    if (!p.IsPdf())
        GTEST_SKIP() << "a real printer is installed";
    testenv::Scratch home;
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    p.SetOutputFileName(QString());
    // The program is told where each of these documents went.
    QStringList told;
    Printer::SetPdfNotice([&told](const QString &f, const QString &requested) {
        EXPECT_TRUE(requested.isEmpty());
        told << f;
    });
    QStringList files;
    for (int i = 0; i < 2; ++i) {
        p.Print("pagina");
        p.EndDoc();
        files << p.LastOutputFile();
    }
    // A file the user named himself needs no telling.
    p.SetOutputFileName(home.file("scelto.pdf"));
    p.Print("pagina");
    p.EndDoc();
    p.SetOutputFileName(QString());
    Printer::SetPdfNotice({});
    qputenv("HOME", savedHome);
    EXPECT_EQ(told, files);
    ASSERT_EQ(files.size(), 2);
    EXPECT_NE(files[0], files[1]);   // a second document never overwrites the first
    for (const QString &f : files) {
        EXPECT_TRUE(f.startsWith(home.path() + "/Documents/")) << f.toStdString();
        EXPECT_TRUE(QRegularExpression("/test_platform_gdi-\\d{8}-\\d{6}(-\\d+)?\\.pdf$").match(f).hasMatch())
            << f.toStdString();
        EXPECT_TRUE(QFileInfo(f).size() > 0);
    }
    EXPECT_TRUE(p.OutputFileName().isEmpty());
}

TEST(Printer, SetUpAcceptedUnchangedKeepsAFreshFileForEachDocument)
{
    Printer &p = CurrentPrinter();
    if (!p.IsPdf())
        GTEST_SKIP() << "a real printer is installed";
    testenv::Scratch home;
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    p.SetOutputFileName(QString());
    // The set-up dialog is accepted as it comes up.
    QString proposed;
    QTimer::singleShot(0, [&proposed] {
        if (auto *dlg = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget())) {
            proposed = dlg->printer()->outputFileName();
            dlg->accept();
        }
    });
    ASSERT_TRUE(p.SetupDialog());
    EXPECT_TRUE(proposed.startsWith(home.path() + "/Documents/")) << proposed.toStdString();
    EXPECT_TRUE(p.OutputFileName().isEmpty());
    QStringList files;
    for (int i = 0; i < 2; ++i) {
        p.Print("pagina");
        p.EndDoc();
        files << p.LastOutputFile();
    }
    qputenv("HOME", savedHome);
    EXPECT_NE(files[0], files[1]);
    EXPECT_FALSE(files[0].endsWith("/print.pdf"));
}

// A file named for the printer takes the next document; a later document
// never overwrites it: it goes to the next free name beside it, and the
// program is told where, with the file it would have replaced. Naming the
// file again hands it to the next document as it is.
TEST(Printer, ALaterDocumentNeverOverwritesTheNamedFile)
{
    Printer &p = CurrentPrinter();
    if (!p.IsPdf())
        GTEST_SKIP() << "a real printer is installed";
    testenv::Scratch dir;
    const QString mio = dir.file("mio.pdf");
    QList<QStringList> told;
    Printer::SetPdfNotice([&told](const QString &f, const QString &requested) { told << QStringList{f, requested}; });
    auto print = [&p](const char *text) {
        p.Print(text);
        p.EndDoc();
        return p.LastOutputFile();
    };
    auto bytes = [](const QString &f) {
        QFile file(f);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    p.SetOutputFileName(mio);
    EXPECT_EQ(print("uno"), mio);
    EXPECT_TRUE(told.isEmpty());   // the file the user named: nothing to tell
    const QByteArray first = bytes(mio);
    ASSERT_TRUE(first.startsWith("%PDF"));
    EXPECT_EQ(print("due"), dir.file("mio-2.pdf"));
    EXPECT_EQ(print("tre"), dir.file("mio-3.pdf"));
    EXPECT_EQ(bytes(mio), first);
    EXPECT_EQ(told, (QList<QStringList>{{dir.file("mio-2.pdf"), mio}, {dir.file("mio-3.pdf"), mio}}));
    EXPECT_TRUE(bytes(dir.file("mio-3.pdf")).startsWith("%PDF"));
    EXPECT_EQ(p.OutputFileName(), mio);

    // A document dropped takes only its own file away.
    p.Print("quattro");
    p.KillDoc();
    EXPECT_FALSE(QFile::exists(dir.file("mio-4.pdf")));
    EXPECT_EQ(bytes(mio), first);
    // A document its caller writes itself goes to the free name as well,
    // written beside it first.
    const QString own = p.BeginFileDocument();
    EXPECT_EQ(QFileInfo(own).absolutePath(), dir.path());
    EXPECT_FALSE(QFile::exists(own));
    {
        QFile f(own);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\n");
    }
    p.EndDoc();
    EXPECT_EQ(p.LastOutputFile(), dir.file("mio-4.pdf"));
    EXPECT_EQ(bytes(dir.file("mio-4.pdf")), "%PDF-1.4\n");
    EXPECT_FALSE(QFile::exists(own));
    EXPECT_EQ(told.size(), 3);
    EXPECT_EQ(bytes(mio), first);

    // The named file gone, the next document may take it again.
    QFile::remove(mio);
    EXPECT_EQ(print("cinque"), mio);
    // Named again: the caller asks for that file, and gets it.
    p.SetOutputFileName(dir.file("mio-2.pdf"));
    EXPECT_EQ(print("sei"), dir.file("mio-2.pdf"));
    EXPECT_EQ(told.size(), 3);
    p.SetOutputFileName(QString());
    Printer::SetPdfNotice({});
}

// Texts on a picture are drawn from glyphs shaped once: the pixels must be
// the ones the painter draws for the text itself, in several faces, sizes and
// styles, and for the same text drawn a second time.
TEST(PictureBox, ShapedTextPaintsWhatThePainterPaints)
{
    const QStringList texts = {QStringLiteral("1"), QStringLiteral(" 1999 "), QStringLiteral("ZZZZ"),
                               QString::fromUtf8("Prestazioni in Salita di Verdi Anna - Grafico velocità [km/h]"),
                               QString::fromUtf8("Ågç ffi fl Wa T.  -12,5%"), QStringLiteral("Tab\there"),
                               QString::fromUtf8("soft\u00ADhyphen")};
    const struct
    {
        const char *face;
        double size;
        bool bold, italic;
    } fonts[] = {{"Arial", 8, false, false}, {"Arial", 10, true, false}, {"Times New Roman", 12, false, true},
                 {"Courier New", 9, true, true}};
    for (const auto &font : fonts) {
        PictureBox pb;
        pb.SetSize(420, 40);
        pb.AutoRedraw(true);
        pb.ScaleMode(vbPixels);
        pb.FontName(QString::fromLatin1(font.face));
        pb.FontSize(font.size);
        pb.FontBold(font.bold);
        pb.FontItalic(font.italic);
        for (int again = 0; again < 2; ++again) {
            for (const QString &text : texts) {
                pb.Cls();
                pb.CurrentX(3);
                pb.CurrentY(7);
                pb.ForeColor(RGB(20, 40, 200));
                pb.Print(text);
                const QImage got = pb.Image();
                QImage want(got.size(), got.format());
                want.setDotsPerMeterX(got.dotsPerMeterX());
                want.setDotsPerMeterY(got.dotsPerMeterY());
                want.fill(Qt::white);
                {
                    QPainter p(&want);
                    p.setFont(pb.Font());
                    p.setPen(QColor(20, 40, 200));
                    p.drawText(QPointF(3, 7) + QPointF(0, QFontMetricsF(pb.Font(), &want).ascent()), text);
                }
                EXPECT_EQ(got, want) << font.face << " " << font.size << " " << qPrintable(text);
            }
        }
    }
}

// The client area is read for every point drawn, without asking the widget:
// it must stay the widget's contents rectangle, with and without a border.
TEST(PictureBox, ClientAreaIsTheContentsRectangle)
{
    PictureBox pb;
    for (const QSize size : {QSize(50, 30), QSize(2, 2), QSize(1, 1), QSize(0, 0)}) {
        for (int border : {0, 1, 0}) {
            pb.BorderStyle(border);
            pb.SetSize(size.width(), size.height());
            EXPECT_EQ(pb.PixelWidth(), pb.contentsRect().width()) << size.width() << " border " << border;
            EXPECT_EQ(pb.PixelHeight(), pb.contentsRect().height()) << size.height() << " border " << border;
        }
    }
}

// A clear is filled only when the picture is next drawn on or shown: what
// each step shows is what an immediate fill shows, whatever comes after it
// (a whole fill, a part fill, a new background colour or picture, a resize,
// drawing on the screen layer, a second clear).
TEST(PictureBox, ClearLeftForLaterShowsWhatAnImmediateFillShows)
{
    auto start = [](PictureBox &pb) {
        pb.SetSize(30, 20);
        pb.AutoRedraw(true);
        pb.Line(0, 0, 29 * 15, 19 * 15, RGB(0, 0, 255));
        pb.Cls();
    };
    auto filled = [](QSize size, QRgb c) {
        QImage img(size, QImage::Format_RGB32);
        img.fill(c);
        return img;
    };
    const QRgb white = qRgb(255, 255, 255);
    {
        PictureBox pb;
        start(pb);
        EXPECT_EQ(pb.Image(), filled({30, 20}, white));
        EXPECT_EQ(pb.ScreenImage(), filled({30, 20}, white));
    }
    {
        PictureBox pb;
        start(pb);
        pb.FillRectPx(QRect(-5, -5, 50, 50), RGB(1, 2, 3));
        EXPECT_EQ(pb.Image(), filled({30, 20}, qRgb(1, 2, 3)));
        pb.Cls();
        pb.FillRectPx(QRect(0, 0, 10, 20), RGB(1, 2, 3));   // a part: the rest is the background
        QImage want = filled({30, 20}, white);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 10; ++x)
                want.setPixel(x, y, qRgb(1, 2, 3));
        EXPECT_EQ(pb.Image(), want);
    }
    {
        PictureBox pb;
        start(pb);
        pb.BackColor(RGB(9, 9, 9));
        pb.Picture(QImage());
        pb.PSet(0, 0, RGB(255, 0, 0));
        QImage want = filled({30, 20}, qRgb(9, 9, 9));
        want.setPixel(0, 0, qRgb(255, 0, 0));
        EXPECT_EQ(pb.Image(), want);
    }
    {
        PictureBox pb;
        start(pb);
        pb.SetSize(40, 25);   // the new room and the old both show the background
        EXPECT_EQ(pb.Image(), filled({40, 25}, white));
    }
    {
        // A resize keeps what was drawn where it was, through two sizes in a
        // row and under what is drawn next; a clear after it drops it.
        PictureBox pb;
        pb.SetSize(30, 20);
        pb.AutoRedraw(true);
        pb.BackColor(RGB(5, 6, 7));
        pb.PSet(15 * 27, 15 * 17, RGB(255, 0, 0));
        pb.SetSize(25, 15);
        pb.SetSize(40, 25);   // (27, 17) was cut off by the smaller size
        pb.PSet(15 * 2, 15 * 2, RGB(0, 255, 0));
        QImage want = filled({40, 25}, qRgb(5, 6, 7));
        want.setPixel(2, 2, qRgb(0, 255, 0));
        EXPECT_EQ(pb.Image(), want);
        pb.PSet(15 * 3, 15 * 3, RGB(255, 0, 0));
        pb.SetSize(50, 30);
        want = filled({50, 30}, qRgb(5, 6, 7));
        want.setPixel(2, 2, qRgb(0, 255, 0));
        want.setPixel(3, 3, qRgb(255, 0, 0));
        EXPECT_EQ(pb.ScreenImage(), want);
        pb.SetSize(60, 30);
        pb.Cls();
        EXPECT_EQ(pb.Image(), filled({60, 30}, qRgb(5, 6, 7)));
        pb.SetSize(70, 30);
        pb.FillRectPx(QRect(0, 0, 70, 30), RGB(8, 8, 8));
        pb.SetSize(80, 30);
        want = filled({80, 30}, qRgb(5, 6, 7));
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 70; ++x)
                want.setPixel(x, y, qRgb(8, 8, 8));
        EXPECT_EQ(pb.Image(), want);
    }
    {
        PictureBox pb;
        start(pb);
        pb.AutoRedraw(false);
        pb.PSet(15, 15, RGB(0, 255, 0));   // on the screen layer, over the cleared picture
        QImage want = filled({30, 20}, white);
        want.setPixel(1, 1, qRgb(0, 255, 0));
        EXPECT_EQ(pb.ScreenImage(), want);
        pb.Cls();   // the screen layer goes back to the retained picture
        EXPECT_EQ(pb.ScreenImage(), filled({30, 20}, white));
    }
}

// Whether the upper halves of the AVX registers are in use, where the
// processor can tell; -1 where it cannot.
static int upperVectorsInUse()
{
#if defined(__x86_64__)
    unsigned a, b, c, d;
    if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_OSXSAVE) || !(c & bit_AVX))
        return -1;
    if (!__get_cpuid_count(0xD, 1, &a, &b, &c, &d) || !(a & 4))
        return -1;
    unsigned lo, hi;
    __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(1));
    return (lo >> 2) & 1;
#else
    return -1;
#endif
}

TEST(PictureBox, DrawingLeavesNoUpperVectorStateBehind)
{
    // Qt's fills and strokes can leave it in use, slowing every SSE
    // instruction drawn after them; the picture clears it once they are done.
    if (upperVectorsInUse() < 0)
        GTEST_SKIP() << "the processor does not say";
    PictureBox pb;
    pb.SetSize(300, 200);
    pb.AutoRedraw(true);
    pb.Cls();
    pb.PSet(15, 15, RGB(255, 0, 0));   // the clear left for later is made here
    EXPECT_EQ(upperVectorsInUse(), 0);
    pb.DrawWidth(3);
    pb.Line(0, 0, 299 * 15, 199 * 15, RGB(0, 0, 255));
    EXPECT_EQ(upperVectorsInUse(), 0);
    pb.DrawWidth(1);
    pb.Cls();
    pb.FillRectPx(QRect(0, 0, 300, 200), RGB(1, 2, 3));   // a fill over the whole picture
    EXPECT_EQ(upperVectorsInUse(), 0);
}

/*
 * Checks the bitmap class that holds a picture as raw 24-bit rows, and the JPEG writer that takes
 * such a bitmap. Pictures go in through CreateFromPicture and come back through ToImage or a
 * decoded file, so a flipped row order or swapped colour bytes shows as a wrong pixel. The writer
 * tests work in a scratch folder and also look at file times, error texts and what remains of a
 * file after a failed save.
 */
#include "main/profile/cDIBSection.h"
#include "main/profile/mIntelJPEGLibrary.h"
#include "platform/forms/ScriptedDialogs.h"
#include "platform/vb/vb.h"
#include "tests/support/testenv.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// A picture with a distinct colour at each corner.
QImage corners(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(qRgb(128, 128, 128));
    img.setPixel(0, 0, qRgb(255, 0, 0));
    img.setPixel(w - 1, 0, qRgb(0, 255, 0));
    img.setPixel(0, h - 1, qRgb(0, 0, 255));
    img.setPixel(w - 1, h - 1, qRgb(255, 255, 0));
    return img;
}

} // namespace

TEST(DIBSection, RowLengthAndBottomUpBlueGreenRedLayout)
{
    // Three bytes a pixel, rounded up to a multiple of four: 5 pixels need 15 bytes and take 16,
    // 101 need 303 and take 304.
    struct Case
    {
        int width, bytes;
    } cases[] = {{1, 4}, {2, 8}, {3, 12}, {5, 16}, {100, 300}, {101, 304}, {102, 308}};
    for (const Case &c : cases) {
        cDIBSection d;
        ASSERT_TRUE(d.Create(c.width, 2));
        EXPECT_EQ(d.BytesPerScanLine(), c.bytes) << c.width;
    }

    cDIBSection dib;
    dib.CreateFromPicture(corners(101, 50));
    ASSERT_NE(dib.DIBSectionBitsPtr(), nullptr);
    EXPECT_EQ(dib.Width(), 101);
    EXPECT_EQ(dib.Height(), 50);
    EXPECT_NE(dib.hdc(), 0u);
    const uint8_t *bits = dib.DIBSectionBitsPtr();
    // The top-left pixel starts memory row 49; bytes are blue, green, red.
    const uint8_t *topLeft = bits + 49 * 304;
    EXPECT_EQ(topLeft[0], 0);
    EXPECT_EQ(topLeft[1], 0);
    EXPECT_EQ(topLeft[2], 255);
    const uint8_t *bottomLeft = bits;
    EXPECT_EQ(bottomLeft[0], 255);
    EXPECT_EQ(bottomLeft[2], 0);
    // Row 0 in memory is the bottom of the picture, so its last pixel, number 100, starts at byte
    // 300. Yellow is stored as 0, 255, 255.
    const uint8_t *bottomRight = bits + 3 * 100;
    EXPECT_EQ(bottomRight[1], 255);
    EXPECT_EQ(bottomRight[2], 255);
    EXPECT_EQ(dib.ToImage(), corners(101, 50));

    dib.ClearUp();
    EXPECT_EQ(dib.DIBSectionBitsPtr(), nullptr);
    EXPECT_EQ(dib.Width(), 101);   // the header stays
    // A second call finds nothing left to release and must do no harm.
    dib.ClearUp();
    EXPECT_FALSE(dib.Create(0, 10));
}

TEST(DIBSection, ResampleKeepsUniformColourAndCopiesTheSameSize)
{
    cDIBSection src;
    src.CreateFromPicture(corners(100, 50));
    // The height comes first, then the width.
    auto same = src.Resample(50, 100);
    ASSERT_TRUE(same);
    EXPECT_EQ(same->ToImage(), src.ToImage());

    QImage flat(100, 50, QImage::Format_RGB32);
    flat.fill(qRgb(10, 200, 30));
    cDIBSection uni;
    uni.CreateFromPicture(flat);
    auto wide = uni.Resample(50, 200);
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->Width(), 200);
    EXPECT_EQ(wide->Height(), 50);
    const QImage out = wide->ToImage();
    // Blending equal neighbours must give back exactly their colour, so no rounding loss is
    // allowed at any probed pixel.
    for (int y = 0; y < 50; y += 7)
        for (int x = 0; x < 200; x += 13)
            ASSERT_EQ(out.pixel(x, y), qRgb(10, 200, 30));

    // One pixel wide: the edge serves as its own neighbour.
    QImage thin(1, 3, QImage::Format_RGB32);
    thin.fill(qRgb(7, 7, 7));
    cDIBSection t;
    t.CreateFromPicture(thin);
    // The result is 4 wide and 6 high, so pixel (3, 5) is its last corner.
    auto grown = t.Resample(6, 4);
    ASSERT_TRUE(grown);
    EXPECT_EQ(grown->ToImage().pixel(3, 5), qRgb(7, 7, 7));
}

TEST(DIBSection, ClipboardAsDibOnlyShowsTheMessage)
{
    forms::ScriptedDialogs dialogs;
    dialogs.msgBox(forms::vbOK, "I don't know how to put a DIB on the clipboard!");
    cDIBSection d;
    d.CreateFromPicture(corners(4, 4));
    EXPECT_FALSE(d.CopyToClipboard(true));
    // Nothing remaining means the scripted message was really shown.
    EXPECT_EQ(dialogs.remaining(), 0);
}

TEST(JpegWriter, WritesAnUprightPictureThatDecodesBack)
{
    testenv::Scratch dir;
    // At 101 pixels each row carries a padding byte, so a writer that ignored the row length would
    // skew the picture.
    QImage img(101, 40, QImage::Format_RGB32);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 101; ++x)
            img.setPixel(x, y, y < 20 ? qRgb(200, 30, 30) : qRgb(30, 30, 200));
    cDIBSection dib;
    dib.CreateFromPicture(img);
    const QString path = dir.file("Colle.jpg");
    EXPECT_TRUE(SaveDibAsJpeg(dib, path, 90));
    QImage back(path, "JPG");
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.size(), QSize(101, 40));
    // Red on top, blue below, as on the screen.
    const QColor top = back.pixelColor(50, 5), bottom = back.pixelColor(50, 35);
    // JPEG is lossy, so the limits are wide and the probes at rows 5 and 35 keep clear of the
    // colour edge at row 20.
    EXPECT_GT(top.red(), 150);
    EXPECT_LT(top.blue(), 80);
    EXPECT_GT(bottom.blue(), 150);
    EXPECT_LT(bottom.red(), 80);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A JPEG stream opens with the bytes FF D8.
    EXPECT_TRUE(f.read(2) == QByteArray("\xFF\xD8", 2));
}

TEST(JpegWriter, ReplacingKeepsTheOldTimesAndAFailureKeepsTheOldFile)
{
    testenv::Scratch dir;
    const QString path = dir.file("old.jpg");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("previous");
        // Setting the time needs the file open, and the text must be written out before it: a
        // buffered write on closing would change the time again.
        f.flush();
        f.setFileTime(QDateTime(QDate(2025, 3, 1), QTime(10, 0)), QFileDevice::FileModificationTime);
    }
    cDIBSection dib;
    dib.CreateFromPicture(corners(8, 8));
    EXPECT_TRUE(SaveDibAsJpeg(dib, path, 90));
    EXPECT_EQ(QFileInfo(path).lastModified(), QDateTime(QDate(2025, 3, 1), QTime(10, 0)));
    EXPECT_FALSE(QImage(path).isNull());

    // The exports write a fresh file: no old times.
    EXPECT_TRUE(WriteJpegFile(dib, path, 90, false));
    // The new file takes the current time, so the machine's clock must stand past this date.
    EXPECT_GT(QFileInfo(path).lastModified(), QDateTime(QDate(2026, 1, 1), QTime(0, 0)));

    // An empty picture and an unwritable place fail with 26001; the old file stays.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Read after the last successful save, as the content both failures must leave in place.
    const QByteArray before = f.readAll();
    f.close();
    cDIBSection empty;
    struct Case
    {
        const cDIBSection *dib;
        QString path;
        QString text;
    } cases[] = {
        {&empty, path, "Failed to save to JPG -1"},
        {&dib, dir.file("old.jpg/inside.jpg"), "Failed to save to JPG -2"},
    };
    for (const Case &c : cases) {
        try {
            SaveDibAsJpeg(*c.dib, c.path, 90);
            // Reached only when the save returns without raising.
            ADD_FAILURE() << "no error for " << c.text.toStdString();
        } catch (const vb::Error &e) {
            EXPECT_EQ(e.Number(), 26001);
            // A file that could not be written also says why.
            EXPECT_TRUE(e.Description().startsWith(c.text)) << e.Description().toStdString();
            EXPECT_TRUE(e.Source().endsWith(".mIntelJPEGLibrary"));
        }
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

/*
 * Keeps a picture as 24-bit pixels in ordinary memory and copies it to and from QImage, resamples
 * it or fills it with noise. Rows are stored bottom-up and padded to whole 4-byte units, so the
 * copies to and from QImage flip the row number. Create sets the size and allocates; the copying
 * methods take an empty bits_ as "no picture" and do nothing. The two handles are only numbers,
 * with 0 for none.
 */
#include "main/profile/cDIBSection.h"

#include "platform/forms/Dialogs.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <algorithm>
#include <cmath>

namespace {

// Counts up from 0x1001, so a token given out differs from the 0 that means no handle.
uintptr_t nextToken()
{
    static uintptr_t token = 0x1000;
    return ++token;
}

// Combines one colour byte with another. The operations are bitwise, so working byte by byte
// equals working on the whole pixel: SRCAND of 0xF0 and 0x3C gives 0x30. A code not listed here
// copies the source.
inline uint8_t rop(uint8_t dst, uint8_t src, int32_t eRop)
{
    switch (eRop) {
    case SRCPAINT: return uint8_t(dst | src);
    case SRCAND: return uint8_t(dst & src);
    case SRCINVERT: return uint8_t(dst ^ src);
    case NOTSRCCOPY: return uint8_t(~src);
    case BLACKNESS: return 0;
    case WHITENESS: return 255;
    default: return src;
    }
}

// Rounds a half to the even number under the default rounding mode: 2.5 gives 2, 3.5 gives 4.
int whole(double v) { return int(std::nearbyint(v)); }

} // namespace

int32_t cDIBSection::BytesPerScanLine() const
{
    // Rounds the row up to a multiple of 4 bytes: width 5 needs 15 and gets 16, width 4 needs 12
    // and stays at 12.
    return (width_ * 3 + 3) & ~3;
}

void cDIBSection::ClearUp()
{
    bits_.clear();
    // clear() alone would keep the capacity; this asks for the memory back.
    bits_.shrink_to_fit();
    hdc_ = 0;
    hDib_ = 0;
}

bool cDIBSection::CreateDIB(int32_t lWidth, int32_t lHeight, uintptr_t &hDib)
{
    // Stored before the allocation because BytesPerScanLine reads width_.
    width_ = lWidth;
    height_ = lHeight;
    hDib = 0;
    if (lWidth <= 0 || lHeight <= 0)
        return false;
    // Computed in 64 bits: 40000 x 40000 pixels need 4.8 billion bytes, beyond int32_t.
    const int64_t size = int64_t(BytesPerScanLine()) * lHeight;
    try {
        bits_.assign(size_t(size), 0);
    } catch (const std::bad_alloc &) {
        bits_.clear();
        return false;
    }
    hDib = nextToken();
    return true;
}

bool cDIBSection::Create(int32_t lWidth, int32_t lHeight)
{
    ClearUp();
    hdc_ = nextToken();
    // On failure CreateDIB has already set hDib_ to 0, so only hdc_ is left to reset.
    if (!CreateDIB(lWidth, lHeight, hDib_)) {
        hdc_ = 0;
        return false;
    }
    return true;
}

void cDIBSection::CreateFromPicture(const QImage &picThis)
{
    if (picThis.isNull())
        return;
    if (!Create(picThis.width(), picThis.height()))
        return;
    LoadPictureBlt(picThis, 0, 0, -1, -1, SRCCOPY);
}

void cDIBSection::LoadPictureBlt(const QImage &srcImage, int32_t lSrcLeft, int32_t lSrcTop, int32_t lSrcWidth,
                                 int32_t lSrcHeight, int32_t eRop)
{
    if (bits_.empty() || srcImage.isNull())
        return;
    // Brings any source to 32 bits per pixel, which the QRgb pointer below relies on.
    const QImage src = srcImage.convertToFormat(QImage::Format_RGB32);
    // A negative size means the section's own, and a larger one is cut to it. Pixels outside the
    // source are skipped in the loops and keep their old value.
    const int32_t w = std::min(lSrcWidth < 0 ? width_ : lSrcWidth, width_);
    const int32_t h = std::min(lSrcHeight < 0 ? height_ : lSrcHeight, height_);
    const int32_t stride = BytesPerScanLine();
    for (int32_t y = 0; y < h; ++y) {
        const int32_t sy = lSrcTop + y;
        if (sy < 0 || sy >= src.height())
            continue;
        const QRgb *line = reinterpret_cast<const QRgb *>(src.constScanLine(sy));
        // Image row 0 is the top and goes to the last stored row: with a height of 10, y = 0
        // writes row 9.
        uint8_t *row = bits_.data() + size_t(height_ - 1 - y) * size_t(stride);
        for (int32_t x = 0; x < w; ++x) {
            const int32_t sx = lSrcLeft + x;
            if (sx < 0 || sx >= src.width())
                continue;
            const QRgb c = line[sx];
            uint8_t *p = row + 3 * x;
            // The bytes of a pixel lie in the order blue, green, red.
            p[0] = rop(p[0], uint8_t(qBlue(c)), eRop);
            p[1] = rop(p[1], uint8_t(qGreen(c)), eRop);
            p[2] = rop(p[2], uint8_t(qRed(c)), eRop);
        }
    }
}

void cDIBSection::PaintPicture(QImage &dest, int32_t lDestLeft, int32_t lDestTop, int32_t lDestWidth,
                               int32_t lDestHeight, int32_t lSrcLeft, int32_t lSrcTop, int32_t eRop) const
{
    if (bits_.empty() || dest.isNull())
        return;
    // Other formats are replaced in the caller's image itself, since the loop writes QRgb values
    // straight into its rows.
    if (dest.format() != QImage::Format_RGB32 && dest.format() != QImage::Format_ARGB32)
        dest = dest.convertToFormat(QImage::Format_RGB32);
    const int32_t w = lDestWidth < 0 ? width_ : lDestWidth;
    const int32_t h = lDestHeight < 0 ? height_ : lDestHeight;
    const int32_t stride = BytesPerScanLine();
    for (int32_t y = 0; y < h; ++y) {
        const int32_t sy = lSrcTop + y, dy = lDestTop + y;
        if (sy < 0 || sy >= height_ || dy < 0 || dy >= dest.height())
            continue;
        const uint8_t *row = bits_.data() + size_t(height_ - 1 - sy) * size_t(stride);
        QRgb *out = reinterpret_cast<QRgb *>(dest.scanLine(dy));
        for (int32_t x = 0; x < w; ++x) {
            const int32_t sx = lSrcLeft + x, dx = lDestLeft + x;
            if (sx < 0 || sx >= width_ || dx < 0 || dx >= dest.width())
                continue;
            const uint8_t *p = row + 3 * sx;
            const QRgb d = out[dx];
            // qRgb sets alpha to 255, so each pixel written to an ARGB32 image becomes opaque.
            out[dx] = qRgb(rop(uint8_t(qRed(d)), p[2], eRop), rop(uint8_t(qGreen(d)), p[1], eRop),
                           rop(uint8_t(qBlue(d)), p[0], eRop));
        }
    }
}

QImage cDIBSection::ToImage() const
{
    if (bits_.empty())
        return QImage();
    QImage img(width_, height_, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, and PaintPicture reads the destination before it
    // combines.
    img.fill(Qt::black);
    PaintPicture(img);
    return img;
}

bool cDIBSection::CopyToClipboard(bool bAsDIB)
{
    if (bAsDIB) {
        forms::MsgBox(QStringLiteral("I don't know how to put a DIB on the clipboard! Copy as bitmap instead!!!"),
                      forms::vbOKOnly);
        return false;
    }
    if (bits_.empty())
        return false;
    QClipboard *cb = QGuiApplication::clipboard();
    if (!cb)
        return false;
    cb->setImage(ToImage());
    return true;
}

// Needs a section already created, as it writes to the rows without testing bits_. The seed is the
// millisecond of the day, so two calls within the same millisecond give the same noise. In colour
// mode blue stays 0 and only green and red vary.
void cDIBSection::RandomiseBits(bool bGray)
{
    QRandomGenerator rng(quint32(QTime::currentTime().msecsSinceStartOfDay()));
    auto value = [&] { return uint8_t(whole(rng.generateDouble() * 255)); };
    const int32_t stride = BytesPerScanLine();
    for (int32_t y = 0; y < height_; ++y) {
        uint8_t *row = bits_.data() + size_t(y) * size_t(stride);
        for (int32_t x = 0; x < width_; ++x) {
            uint8_t *p = row + 3 * x;
            if (bGray) {
                const uint8_t v = value();
                p[0] = p[1] = p[2] = v;
            } else {
                p[0] = 0;
                p[1] = value();
                p[2] = value();
            }
        }
    }
}

// Takes the height first, while Create takes the width first. The result is a new section owned by
// the caller, or null when it cannot be created.
std::unique_ptr<cDIBSection> cDIBSection::Resample(int32_t lNewHeight, int32_t lNewWidth) const
{
    auto out = std::make_unique<cDIBSection>();
    if (!out->Create(lNewWidth, lNewHeight))
        return nullptr;
    if (lNewWidth == width_ && lNewHeight == height_)
        out->bits_ = bits_;
    else
        ResampleBilinear(*out);
    return out;
}

void cDIBSection::ResampleBilinear(cDIBSection &target) const
{
    const int32_t SW = width_, SH = height_, DW = target.width_, DH = target.height_;
    if (bits_.empty() || target.bits_.empty())
        return;
    // Steps by (SW - 1) / DW: from 4 columns to 8 the step is 0.375, so x = 7 reads at 2.625,
    // between columns 2 and 3.
    const float xs = float(SW - 1) / float(DW);
    const float ys = float(SH - 1) / float(DH);
    const int32_t sStride = BytesPerScanLine(), dStride = target.BytesPerScanLine();
    auto s = [&](int32_t row, int32_t byte) -> double {
        // A source one pixel wide or high has no neighbour: the edge pixel serves.
        row = std::min(row, SH - 1);
        // Clamps to the last pixel but keeps the channel: in a source one pixel wide, byte 4
        // becomes byte 1, green again.
        byte = std::min(byte, 3 * (SW - 1) + byte % 3);
        return bits_[size_t(row) * size_t(sStride) + size_t(byte)];
    };
    for (int32_t y = 0; y < DH; ++y) {
        const float fy = float(y) * ys;
        const int32_t iy = int32_t(std::floor(fy));
        const float dy = fy - float(iy);
        uint8_t *out = target.bits_.data() + size_t(y) * size_t(dStride);
        for (int32_t x = 0; x < DW; ++x) {
            const float fx = float(x) * xs;
            const int32_t ix = int32_t(std::floor(fx));
            const float dx = fx - float(ix);
            for (int c = 0; c < 3; ++c) {
                // Blends vertically in columns ix and ix + 1, rounding each, then horizontally:
                // left 100, right 200 and dx 0.625 give 162.5, stored as 162.
                const int left = whole((1 - dy) * s(iy, 3 * ix + c) + dy * s(iy + 1, 3 * ix + c));
                const int right = whole((1 - dy) * s(iy, 3 * ix + 3 + c) + dy * s(iy + 1, 3 * ix + 3 + c));
                int v = whole((1 - dx) * left + dx * right);
                v = std::clamp(v, 0, 255);
                out[3 * x + c] = uint8_t(v);
            }
        }
    }
}

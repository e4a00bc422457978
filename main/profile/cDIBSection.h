#pragma once
// The program's in-memory picture: a 24-bit device-independent bitmap.
// Pixels are blue, green, red; each row is padded to a multiple of four bytes
// (BytesPerScanLine); rows lie bottom-up, memory row 0 being the bottom line
// of the picture. The JPEG writer reads Width, Height, BytesPerScanLine and
// DIBSectionBitsPtr; the image exports fill one with CreateFromPicture.
//
// Pictures come and go as QImage (top-down): LoadPictureBlt copies from one,
// PaintPicture copies into one. hdc and hDib are non-zero tokens while the
// object holds a bitmap.
#include <QImage>
#include <cstdint>
#include <memory>
#include <vector>

// Raster operations of the bit-block copies (the system passes SRCCOPY).
constexpr int32_t SRCCOPY = 13369376;     // 0x00CC0020
constexpr int32_t SRCPAINT = 15597702;    // 0x00EE0086
constexpr int32_t SRCAND = 8913094;       // 0x008800C6
constexpr int32_t SRCINVERT = 6684742;    // 0x00660046
constexpr int32_t NOTSRCCOPY = 3342344;   // 0x00330008
constexpr int32_t BLACKNESS = 66;         // 0x00000042
constexpr int32_t WHITENESS = 16711778;   // 0x00FF0062

class cDIBSection
{
public:
    cDIBSection() = default;
    ~cDIBSection() { Class_Terminate(); }
    cDIBSection(const cDIBSection &) = delete;
    cDIBSection &operator=(const cDIBSection &) = delete;

    // Puts a copy of the picture on the clipboard as a bitmap; asking for a DIB
    // shows a message and gives false.
    bool CopyToClipboard(bool bAsDIB = true);
    // Fills the header for the size and makes the bitmap; hDib gets its token.
    bool CreateDIB(int32_t lWidth, int32_t lHeight, uintptr_t &hDib);
    // A bitmap of the picture's size holding the picture; empty when the
    // picture is null.
    void CreateFromPicture(const QImage &picThis);
    // Frees what the object holds and makes a new, uninitialised bitmap; false
    // for a size of 0 or less.
    bool Create(int32_t lWidth, int32_t lHeight);
    int32_t BytesPerScanLine() const;
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    // Copies the rectangle of src at (lSrcLeft, lSrcTop) into the bitmap at
    // (0, 0); a negative size means the bitmap's own.
    void LoadPictureBlt(const QImage &src, int32_t lSrcLeft = 0, int32_t lSrcTop = 0, int32_t lSrcWidth = -1,
                        int32_t lSrcHeight = -1, int32_t eRop = SRCCOPY);
    // Copies the rectangle of the bitmap at (lSrcLeft, lSrcTop) into dest at
    // (lDestLeft, lDestTop); a negative size means the bitmap's own.
    void PaintPicture(QImage &dest, int32_t lDestLeft = 0, int32_t lDestTop = 0, int32_t lDestWidth = -1,
                      int32_t lDestHeight = -1, int32_t lSrcLeft = 0, int32_t lSrcTop = 0,
                      int32_t eRop = SRCCOPY) const;
    uintptr_t hdc() const { return hdc_; }
    uintptr_t hDib() const { return hDib_; }
    uint8_t *DIBSectionBitsPtr() { return bits_.empty() ? nullptr : bits_.data(); }
    const uint8_t *DIBSectionBitsPtr() const { return bits_.empty() ? nullptr : bits_.data(); }
    // Noise: grey (all three bytes equal) or green and red only.
    void RandomiseBits(bool bGray = false);
    void ClearUp();
    // A resized copy (bilinear); nullptr when it cannot be made.
    std::unique_ptr<cDIBSection> Resample(int32_t lNewHeight, int32_t lNewWidth) const;
    void Class_Terminate() { ClearUp(); }

    // The picture as a top-down image (a copy).
    QImage ToImage() const;

private:
    void ResampleBilinear(cDIBSection &target) const;

    int32_t width_ = 0;
    int32_t height_ = 0;
    uintptr_t hdc_ = 0;
    uintptr_t hDib_ = 0;
    std::vector<uint8_t> bits_;
};

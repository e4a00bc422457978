/*
 * Compresses a bitmap in memory to JPEG with libjpeg, then puts the finished bytes on disk through
 * vb::ReplaceFileWith, so an encoding error never touches the target file. Library errors come
 * back by longjmp into WriteJpegFile, which frees its resources and throws vb::Error like the
 * other failures. Callers therefore get true or an exception, never false.
 */
#include "main/profile/mIntelJPEGLibrary.h"

#include "main/profile/cDIBSection.h"
#include "platform/vb/Files.h"
#include "platform/vb/vb.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

extern "C" {
#include <jpeglib.h>
}

namespace {

// Status numbers of this encoder (the library's own codes are negated).
constexpr int kNoPicture = -1;
constexpr int kFileNotWritten = -2;

// pub must stay the first member: libjpeg knows only its address, and onJpegError casts that back
// to the whole structure.
struct ErrorManager
{
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

extern "C" void onJpegError(j_common_ptr cinfo)
{
    // An encoder failure comes back here instead of ending the program.
    auto *err = reinterpret_cast<ErrorManager *>(cinfo->err);
    std::longjmp(err->jump, 1);
}

// Replaces the library's default output of messages to stderr.
extern "C" void onJpegMessage(j_common_ptr) {}

[[noreturn]] void fail(const QString &description)
{
    throw vb::Error(errJpegLibrary, description, App::EXEName() + QStringLiteral(".mIntelJPEGLibrary"));
}

// Library code 42 becomes -42; without a positive code the result is -1000.
int statusOf(const ErrorManager &err)
{
    return err.pub.msg_code > 0 ? -err.pub.msg_code : -1000;
}

} // namespace

bool WriteJpegFile(const cDIBSection &dibSource, const QString &sPath, int32_t lJpegQuality, bool keepStamp)
{
    // Everything the encoder touches lives outside the jump, so nothing is
    // left half-built when it reports an error.
    jpeg_compress_struct cinfo{};
    ErrorManager err{};
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = onJpegError;
    err.pub.output_message = onJpegMessage;
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    // Changed after setjmp, so without volatile its value would be indeterminate after the jump.
    // It tells whether there is a compressor to destroy and which message applies.
    volatile bool created = false;

    // A longjmp skips destructors, so no C++ object that needs one may be created between here and
    // the end of compression.
    if (setjmp(err.jump)) {
        const int status = statusOf(err);
        if (created)
            jpeg_destroy_compress(&cinfo);
        std::free(buffer);
        if (!created)
            fail(QStringLiteral("Failed to initialise the IJL library: ") + QString::number(status));
        fail(QStringLiteral("Failed to save to JPG ") + QString::number(status));
    }
    jpeg_create_compress(&cinfo);
    created = true;

    const uint8_t *bits = dibSource.DIBSectionBitsPtr();
    const int32_t w = dibSource.Width(), h = dibSource.Height();
    if (!bits || w <= 0 || h <= 0) {
        jpeg_destroy_compress(&cinfo);
        fail(QStringLiteral("Failed to save to JPG ") + QString::number(kNoPicture));
    }
    const int32_t stride = dibSource.BytesPerScanLine();

    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(w);
    cinfo.image_height = JDIMENSION(h);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);
    // Quality 0 becomes 1 and 150 becomes 100.
    jpeg_set_quality(&cinfo, std::clamp(int(lJpegQuality), 1, 100), TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // The bitmap lies bottom-up; the file starts with the top line.
        const int32_t memoryRow = h - 1 - int32_t(cinfo.next_scanline);
        JSAMPROW row = const_cast<JSAMPROW>(bits + size_t(memoryRow) * size_t(stride));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    created = false;

    // The bytes are copied, so the library's malloc buffer, which jpeg_destroy_compress does not
    // release, can be freed at once.
    const QByteArray data(reinterpret_cast<const char *>(buffer), qsizetype(size));
    std::free(buffer);

    // The times have to be read before the replacement, while the old file is still at this path.
    const QFileInfo old(sPath);
    const bool replacing = old.exists() && old.isFile();
    const QDateTime accessed = replacing ? old.lastRead() : QDateTime();
    const QDateTime modified = replacing ? old.lastModified() : QDateTime();

    // The old file's stamp goes on the new one before it takes the old one's place.
    const QString why = vb::ReplaceFileWith(sPath, data, [&](const QString &temp) {
        if (!replacing || !keepStamp)
            return;
        QFile f(temp);
        // Append opens the file for writing without truncating the new data; setFileTime needs an
        // open file. If opening fails, the save goes on without the old times.
        if (f.open(QIODevice::Append)) {
            f.setFileTime(accessed, QFileDevice::FileAccessTime);
            f.setFileTime(modified, QFileDevice::FileModificationTime);
            f.close();
        }
    });
    if (!why.isEmpty())
        fail(QStringLiteral("Failed to save to JPG ") + QString::number(kFileNotWritten) + QStringLiteral(": ") + why);
    return true;
}

bool SaveDibAsJpeg(const cDIBSection &dibSource, const QString &sPath, int32_t lJpegQuality)
{
    return WriteJpegFile(dibSource, sPath, lJpegQuality, true);
}

// Picture files for the surfaces: loading with the surfaces' errors, and
// saving as a Windows bitmap without ever leaving half a file.
#include "platform/gdi/Surface.h"

#include "platform/vb/Files.h"
#include "platform/vb/vb.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>

namespace gdi {

namespace {

[[noreturn]] void fail(int number, const QString &text)
{
    throw vb::Error(number, text);
}

} // namespace

bool IsBadFileName(const QString &path)
{
    static const QString badChars = QStringLiteral("<>|\"*?");
    for (QChar ch : path) {
        if (ch.unicode() < 32 || badChars.contains(ch))
            return true;
    }
    return false;
}

QImage LoadPicture(const QString &path)
{
    if (path.isEmpty())
        return QImage();
    if (IsBadFileName(path))
        fail(errBadFileName, QStringLiteral("Nome o numero di file non valido"));
    QFileInfo fi(path);
    if (!fi.exists() || !fi.isFile())
        fail(errFileNotFound, QStringLiteral("Impossibile trovare il file"));
    const QString ext = fi.suffix().toLower();
    // Metafiles have no reader here: they take the bad-picture road.
    if (ext == QLatin1String("wmf") || ext == QLatin1String("emf"))
        fail(errInvalidPicture, QStringLiteral("Immagine non valida"));
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    QImage img = reader.read();
    if (img.isNull())
        fail(errInvalidPicture, QStringLiteral("Immagine non valida"));
    return img;
}

void SavePicture(const QImage &picture, const QString &path)
{
    if (picture.isNull())
        fail(errInvalidPicture, QStringLiteral("Immagine non valida"));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // No alpha channel, so the bitmap is written with 24 bits per pixel.
    if (!picture.convertToFormat(QImage::Format_RGB32).save(&buffer, "BMP"))
        fail(errInvalidPicture, QStringLiteral("Immagine non valida"));
    const QString why = vb::ReplaceFileWith(path, bytes);
    if (!why.isEmpty())
        fail(vb::errPathFileAccess, QStringLiteral("Errore di accesso al percorso/file: ") + why);
}

} // namespace gdi

/*
 * Switches on the recording that Surface::rec checks, so calls reach record() and can be read back
 * in order, and answers measuring and face questions by arithmetic and a list, without a device.
 */
#include "platform/gdi/RecordingSurface.h"

namespace gdi {

RecordingSurface::RecordingSurface(int widthPx, int heightPx, double twipsPerPixel)
    : w_(widthPx), h_(heightPx), tpp_(twipsPerPixel)
{
    setRecording(true);
}

QVector<SurfaceCall> RecordingSurface::calls(const QString &op) const
{
    QVector<SurfaceCall> out;
    for (const SurfaceCall &c : calls_)
        if (c.op == op)
            out << c;
    return out;
}

QStringList RecordingSurface::ops() const
{
    QStringList out;
    for (const SurfaceCall &c : calls_)
        out << c.op;
    return out;
}

QSizeF RecordingSurface::measurePx(const QString &text) const
{
    const QStringList lines = QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n'));
    qsizetype longest = 0;
    for (const QString &l : lines)
        longest = std::max(longest, l.size());
    const double size = FontSize();
    // At size 8 and 15 twips per pixel, ten characters measure 53.3 by 10.7 pixels; an empty text
    // still counts as one line.
    return QSizeF(double(longest) * size * 10.0 / tpp_, double(lines.size()) * size * 20.0 / tpp_);
}

bool RecordingSurface::acceptsFace(const QString &name) const
{
    return !name.trimmed().isEmpty() && !refused_.contains(name.trimmed().toLower());
}

} // namespace gdi

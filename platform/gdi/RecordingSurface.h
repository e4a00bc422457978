#pragma once
// A surface that draws nothing and keeps every call, with fixed metrics so that
// layout tests give the same numbers on any machine:
// - the client area is widthPx x heightPx pixels of twipsPerPixel twips;
// - every face is accepted except those named by refuseFace();
// - the size read back is the size set (no rounding to device pixels);
// - a text is FontSize x 10 twips wide per character (longest line) and
//   FontSize x 20 twips high per line, whatever the face or style.
// Calls are kept under the member's name; the three Line forms are "Line"
// (four numbers, or five with an explicit colour), "LineB" and "LineBF" (five);
// a property set is kept under the property's name with its value.
#include "platform/gdi/Surface.h"

#include <QSet>
#include <QStringList>

namespace gdi {

class RecordingSurface : public Surface
{
public:
    explicit RecordingSurface(int widthPx = 640, int heightPx = 480, double twipsPerPixel = 15.0);

    int PixelWidth() const override { return w_; }
    int PixelHeight() const override { return h_; }
    double TwipsPerPixelX() const override { return tpp_; }
    double TwipsPerPixelY() const override { return tpp_; }
    void Resize(int widthPx, int heightPx) { w_ = widthPx; h_ = heightPx; }

    // Faces this surface refuses (a printer that lacks them).
    void refuseFace(const QString &name) { refused_.insert(name.toLower()); }

    const QVector<SurfaceCall> &calls() const { return calls_; }
    // Only the calls of one member, in order.
    QVector<SurfaceCall> calls(const QString &op) const;
    // The members called, in order ("Line", "Print", ...), for a quick look.
    QStringList ops() const;
    void clear() { calls_.clear(); }

protected:
    QPainter *painter() override { return nullptr; }
    QPaintDevice *metricsDevice() const override { return nullptr; }
    double dpiX() const override { return 1440.0 / tpp_; }
    double dpiY() const override { return 1440.0 / tpp_; }
    void clearDevice() override {}
    QSizeF measurePx(const QString &text) const override;
    bool acceptsFace(const QString &name) const override;
    double realizedSize(double points) const override { return points; }
    void record(SurfaceCall &&call) override { calls_.push_back(std::move(call)); }

private:
    int w_;
    int h_;
    double tpp_;
    QSet<QString> refused_;
    QVector<SurfaceCall> calls_;
};

} // namespace gdi

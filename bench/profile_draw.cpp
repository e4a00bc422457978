// Profile window timings: a whole drawing of a long profile on a full-HD
// surface, and one move of the measuring tool over a profile zoomed x10
// (only the non-retained marks are redrawn). The whole drawing is also set
// beside its floor: a plain QPainter drawing the profile's line alone.
#include "bench/BenchSupport.h"
#include "main/profile/frmAltimetria.h"
#include "main/shell/bikeroutine_state.h"
#include "platform/forms/Forms.h"
#include "platform/vb/vb.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <QScrollBar>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>

using namespace bikeroutine;

namespace {

void longProfile(int count)
{
    GraphCount = count;
    AltiSamples.assign(size_t(count) + 1, AltiSample{});
    int16_t lo = 32767, hi = -32768;
    for (int i = 1; i <= count; ++i) {
        AltiSample &s = AltiSamples[size_t(i)];
        s.DistParz = float(i - 1) * 0.01f;   // 100 km
        s.Altezza = int16_t(800 + 600 * std::sin(i / 700.0) + 40 * std::sin(i / 37.0));
        if (i % 50 == 0)
            s.Note = QStringLiteral("Nota %1").arg(i);
        lo = std::min(lo, s.Altezza);
        hi = std::max(hi, s.Altezza);
    }
    DistArrivo = AltiSamples[size_t(count)].DistParz;
    HBase = int16_t(std::nearbyint(lo / 100.0 * 95));
    HRange = int16_t(hi - HBase);
    AltiTitle = QStringLiteral("Giro lungo");
    AltiTempo = QStringLiteral("04:10:00");
    AltiVelMedia = QStringLiteral("24,00");
    AltiLunghezza = QStringLiteral("100");
    AltiVam = QStringLiteral(" --- ");
    AltiPendMedia = QStringLiteral(" --- ");
}

frmAltimetria *openProfile()
{
    static QTemporaryDir dir;
    IniFile = dir.filePath(QStringLiteral("veloxia.ini"));
    longProfile(10000);
    return forms::Forms::get<frmAltimetria>();
}

// The profile filled, with its mark line, notes, flags and legend, on a
// full-HD surface.
frmAltimetria *openFilledFullHd()
{
    frmAltimetria *f = openProfile();
    f->Graph_Type = 0;
    f->Graph_FillStyle = 0;
    f->DrawMarkLine = 1;
    f->DrawNote = 1;
    f->DrawFlag = 1;
    f->DrawLegend = 1;
    f->Picture1->SetSize(1920, 1080);
    return f;
}

void BM_DrawFilledProfile10k(benchmark::State &state)
{
    frmAltimetria *f = openFilledFullHd();
    for (auto _ : state)
        f->Picture1_Resize();
    state.counters["px"] = double(f->Picture1->PixelWidth()) * f->Picture1->PixelHeight();
    forms::Forms::unload<frmAltimetria>();
}
BENCHMARK(BM_DrawFilledProfile10k)->Unit(benchmark::kMillisecond);

void BM_MeasureDragAtZoom10(benchmark::State &state)
{
    frmAltimetria *f = openProfile();
    f->resize(1300, 700);
    f->HScroll2->setValue(10);
    const float X0 = f->G.OrigX + 10, Y0 = f->G.OrigY + 100;
    f->Picture1_MouseDown(gdi::vbRightButton, 0, X0, Y0);
    int i = 0;
    for (auto _ : state) {
        const float X = X0 + 0.5f + float(i % 200) * 0.05f;
        const float Y = Y0 + float(i % 37) * 5;
        f->Picture1_MouseMove(gdi::vbRightButton, 0, X, Y);
        ++i;
    }
    f->Picture1_MouseUp(gdi::vbRightButton, 0, X0, Y0);
    state.counters["width"] = f->Picture1->PixelWidth();
    forms::Forms::unload<frmAltimetria>();
}
BENCHMARK(BM_MeasureDragAtZoom10)->Unit(benchmark::kMicrosecond);

// The whole drawing of the filled profile of 10,000 samples at 1920 x 1080, as
// the window makes it, beside the floor: one drawPolyline of the profile's own
// line (the same 10,000 points, in the pixels the profile puts them on) with
// the pen the profile draws that line with (its mark line: width, colour, no
// antialiasing, flat caps) onto an image of the same size and format, cleared
// first to white as the profile's drawing also starts from a cleared picture.
void compareProfileWithFloor()
{
    frmAltimetria *f = openFilledFullHd();
    f->Picture1_Resize();

    // The drawing leaves its scale set: the points as it placed them.
    QPolygon line;
    for (int32_t i = 1; i <= GraphCount; ++i) {
        const AltiSample &a = AltiSamples[size_t(i)];
        line << f->Picture1->toPixel(a.DistParz + f->G.OrigX, float(a.Altezza - HBase) + f->G.OrigY);
    }
    const QImage own = f->Picture1->Image();
    QImage floor(own.size(), own.format());
    QPen pen(gdi::toQColor(f->MarkLineColor));
    pen.setWidth(f->MarkLineWidth);
    pen.setCapStyle(f->MarkLineWidth > 1 ? Qt::RoundCap : Qt::FlatCap);
    pen.setJoinStyle(f->MarkLineWidth > 1 ? Qt::RoundJoin : Qt::MiterJoin);
    bench::Compare("profile_10k", 30, [f] { f->Picture1_Resize(); }, [&] {
        floor.fill(Qt::white);
        QPainter p(&floor);
        p.setPen(pen);
        p.drawPolyline(line);
    });
    forms::Forms::unload<frmAltimetria>();
}

} // namespace

int main(int argc, char **argv)
{
    // The comparison runs once the benchmarks are done, while the application lives.
    return bench::RunWidgetBenchmarks(argc, argv, compareProfileWithFloor);
}

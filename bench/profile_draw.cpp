// Profile window timings: a whole drawing of a long profile on a full-HD
// surface, and one move of the measuring tool over a profile zoomed x10
// (only the non-retained marks are redrawn).
#include "bench/BenchSupport.h"
#include "main/profile/frmAltimetria.h"
#include "main/shell/bikeroutine_state.h"
#include "platform/forms/Forms.h"
#include "platform/vb/vb.h"

#include <QApplication>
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

void BM_DrawFilledProfile10k(benchmark::State &state)
{
    frmAltimetria *f = openProfile();
    f->Graph_Type = 0;
    f->Graph_FillStyle = 0;
    f->DrawMarkLine = 1;
    f->DrawNote = 1;
    f->DrawFlag = 1;
    f->DrawLegend = 1;
    f->Picture1->SetSize(1920, 1080);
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

} // namespace

int main(int argc, char **argv)
{
    return bench::RunWidgetBenchmarks(argc, argv);
}

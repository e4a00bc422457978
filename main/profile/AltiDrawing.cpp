#include "main/profile/AltiDrawing.h"

#include "main/shell/bikeroutine_state.h"
#include "platform/vb/vb.h"

#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <climits>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace bikeroutine;

namespace profile_alti {

void ApplyFont(gdi::Surface &s, const FontGroup &g)
{
    s.FontBold(g.FontBold != 0);
    s.FontItalic(g.FontItalic != 0);
    // A face that is no longer installed leaves the drawing in the face it
    // had rather than stopping it.
    s.TrySetFontName(g.FontName);
    s.FontSize(g.FontSize);
    s.FontStrikethru(g.FontStrikethru != 0);
    s.FontUnderline(g.FontUnderline != 0);
}

QString NumberText(float v)
{
    return QLatin1Char(' ') + vb::CStr(v) + QLatin1Char(' ');
}

// ---------------------------------------------------------------------------

void PrintAngleText(int16_t Angle, gdi::Surface &Target, float X, float Y, const QString &Text)
{
    // The rotated face is a copy of the target's font; the target keeps its own settings.
    Target.CurrentX(X);
    Target.CurrentY(Y);
    Target.PrintRotated(Angle, Text);
}

void MakeGradient(std::vector<gdi::Color> &Colors, gdi::Color Color1, gdi::Color Color2)
{
    if (Colors.size() < 2)
        return;   // no upper bound to divide by
    const int n = int(Colors.size()) - 1;
    double r = gdi::RedOf(Color1), g = gdi::GreenOf(Color1), b = gdi::BlueOf(Color1);
    const double sr = (double(gdi::RedOf(Color2)) - r) / n;
    const double sg = (double(gdi::GreenOf(Color2)) - g) / n;
    const double sb = (double(gdi::BlueOf(Color2)) - b) / n;
    auto clamp = [](double &c) {
        if (c > 255)
            c = 255;
        else if (c < 0)
            c = 0;
    };
    for (int i = 0; i <= n; ++i) {
        r += sr;
        g += sg;
        b += sb;
        clamp(r);
        clamp(g);
        clamp(b);
        Colors[size_t(i)] = gdi::RGB(vb::CInt(r), vb::CInt(g), vb::CInt(b));
    }
}

void DrawGradient(gdi::Surface &dc, int32_t Offset, int32_t Width, int32_t Height, gdi::Color Color1,
                  gdi::Color Color2)
{
    if (Height <= 0)
        return;   // no band to paint
    const int32_t Bands = Height;
    std::vector<gdi::Color> colors(size_t(Bands) + 1);
    MakeGradient(colors, Color1, Color2);
    const int32_t step = Height / Bands;
    QRect band(QPoint(Offset, Offset), QPoint(Offset + Width - 1, Offset + step - 1));
    // Rows of one colour next to each other are one fill (all of them when
    // both colours are the same, as by default).
    QRect run;
    gdi::Color runColor = 0;
    bool open = false;
    for (int32_t i = 0; i < Bands; ++i) {
        const gdi::Color c = colors[size_t(i)];
        if (open && c == runColor && band.top() == run.bottom() + 1) {
            run.setBottom(band.bottom());
        } else {
            if (open)
                dc.FillRectPx(run, runColor);
            run = band;
            runColor = c;
            open = true;
        }
        band.translate(0, step);
        if (i == Bands - 2)
            band.setBottom(Offset + Height - 1);
    }
    if (open)
        dc.FillRectPx(run, runColor);
}

// ---------------------------------------------------------------------------

AltiDrawer::AltiDrawer(gdi::Surface &pic, AltiCanvas &canvas, AltiSettings &settings, AltiGeometry &geometry)
    : pic_(pic), canvas_(canvas), S(settings), G(geometry)
{
}

float AltiDrawer::lineHeight() const
{
    return float(std::abs(pic_.TextHeight(QStringLiteral("Z"))));
}

float AltiDrawer::lineWidthKm() const
{
    return std::abs(G.PixPerM * lineHeight() / G.PixPerKm);
}

void AltiDrawer::Draw()
{
    // User scale: Y grows upward from the bottom edge.
    const float scaleW = S.PercX * DistArrivo;
    const float scaleH = S.PercY * float(HRange);
    pic_.Scale(0, scaleH, scaleW, 0);

    G.ClientRect[0] = 0;
    G.ClientRect[1] = 0;
    G.ClientRect[2] = pic_.PixelWidth();
    G.ClientRect[3] = pic_.PixelHeight();
    G.PixPerKm = float(G.ClientRect[2] / pic_.ScaleWidth());
    G.PixPerM = float(std::abs(G.ClientRect[3] / pic_.ScaleHeight()));
    canvas_.setSizeText(QStringLiteral("Size: ") + QString::number(G.ClientRect[2]) + QStringLiteral(" x ") +
                        QString::number(std::abs(G.ClientRect[3])));
    G.OrigX = S.X0Perc * DistArrivo;
    G.OrigY = S.Y0Perc * float(HRange);

    canvas_.setAutoRedraw(true);
    pic_.Cls();
    if (G.ClientRect[2] <= 0 || G.ClientRect[3] <= 0) {
        canvas_.setAutoRedraw(false);
        return;   // no room to draw in yet
    }

    // Background.
    if (S.DrawWall == 0) {
        canvas_.setBackgroundPicture(QString());
    } else if (S.PaintBackBmp != 0) {
        // A path no file can have fails the existence test itself.
        if (gdi::IsBadFileName(S.BackBmp))
            throw vb::Error(gdi::errBadFileName, QStringLiteral("Nome o numero di file non valido"));
        if (!S.BackBmp.isEmpty() && !QFileInfo::exists(S.BackBmp))
            S.BackBmp.clear();
        canvas_.setBackgroundPicture(S.BackBmp);
    } else {
        canvas_.setBackgroundPicture(QString());
        DrawGradient(pic_, 0, G.ClientRect[2], G.ClientRect[3], S.GradColor1, S.GradColor2);
    }

    pic_.DrawWidth(1);
    ApplyFont(pic_, S.AY_);
    pic_.ForeColor(S.AY_.Color);
    referenceHeights();

    pic_.DrawWidth(1);
    segments();

    pic_.DrawWidth(1);
    ApplyFont(pic_, S.AX_);
    pic_.ForeColor(S.AX_.Color);
    Tachimetro(G.OrigX, G.OrigY, DistArrivo, 5, S.TacInt, S.TacColor1, S.TacColor2);

    // Y axis up to the last reference height.
    pic_.Line(G.OrigX, G.OrigY, G.OrigX, G.OrigY + YTop - float(HBase), S.YColor);

    if (S.DrawTitle != 0) {
        ApplyFont(pic_, S.T_);
        pic_.ForeColor(S.T_.Color);
        pic_.CurrentX(0.2f * scaleW);
        pic_.CurrentY(0.95f * scaleH);
        pic_.Print(AltiTitle);
    }

    if (S.DrawNote != 0)
        notes();
    if (S.DrawLegend != 0)
        legend();

    canvas_.setAutoRedraw(false);
    pic_.DrawWidth(1);
}

void AltiDrawer::referenceHeights()
{
    const float Q = S.Q_Int;
    // Below one metre the interval cannot be stepped through (a zero or
    // negative one would never reach the top).
    if (!(Q >= 1.0f))
        throw vb::Error(vb::errInvalidProcedureCall,
                        QStringLiteral("Intervallo altimetrico non valido: ") + vb::CStr(Q));
    const int32_t qi = vb::CLng(double(Q));
    float v;
    if (vb::Mod(HBase, qi) == 0)
        v = float(HBase);
    else
        v = Q * float(vb::IDiv(HBase, qi));
    const int16_t top = vb::AddI(HBase, HRange);
    const float lh = lineHeight();
    while (v < float(top)) {
        v = v + Q;
        const float Y = G.OrigY + v - float(HBase);
        if (S.DrawQRif != 0) {
            pic_.DrawStyle(gdi::vbDot);
            pic_.DrawMode(gdi::vbMergePenNot);
            pic_.Line(G.OrigX, Y, G.OrigX + DistArrivo, Y, S.AltRifColor);
            pic_.DrawStyle(gdi::vbSolid);
            pic_.DrawMode(gdi::vbCopyPen);
        } else {
            Draw_TacY(G.OrigX, Y);
        }
        pic_.CurrentX(G.OrigX - float(pic_.TextWidth(vb::CStr(v) + QStringLiteral("Z"))));
        pic_.CurrentY(Y + lh / 2);
        pic_.Print(NumberText(float(std::floor(v))));
    }
    YTop = v;
}

void AltiDrawer::segments()
{
    // Thousands of samples paint each column many times over: the surface
    // writes each pixel once, with the colour the last of them leaves there.
    struct Batch
    {
        gdi::Surface &s;
        explicit Batch(gdi::Surface &s) : s(s) { s.BeginColumnBatch(); }
        ~Batch() { s.EndColumnBatch(); }
    } batch(pic_);
    if (plainSegments())
        return;
    for (int32_t i = 1; i <= GraphCount - 1; ++i) {
        const AltiSample &a = AltiSamples[size_t(i)];
        const AltiSample &b = AltiSamples[size_t(i) + 1];
        const float dd = b.DistParz - a.DistParz;
        if (dd == 0.0f)
            continue;
        const int16_t dh = vb::SubI(b.Altezza, a.Altezza);
        const float s = std::abs(float(dh) / dd / 1000.0f);
        const gdi::Color c = SlopeColor(S, s);
        pic_.ForeColor(c);
        pic_.FillColor(c);
        const float x1 = a.DistParz + G.OrigX;
        const float y1 = float(vb::SubI(a.Altezza, HBase)) + G.OrigY;
        const float x2 = b.DistParz + G.OrigX;
        const float y2 = float(vb::SubI(b.Altezza, HBase)) + G.OrigY;
        if (S.Graph_Type != 0) {
            pic_.DrawWidth(1);
            pic_.Line(x1, y1, x2, y2);
        } else {
            pic_.FillStyle(S.Graph_FillStyle);
            Draw_Poly(x1, y1, x2, y2, G.OrigY);
            if (S.DrawMarkLine != 0) {
                pic_.DrawWidth(S.MarkLineWidth);
                pic_.Line(x1, y1, x2, y2, S.MarkLineColor);
            }
        }
        if (S.DrawPend != 0) {
            ApplyFont(pic_, S.P_);
            pic_.ForeColor(S.P_.Color);
            const float t = std::abs((y2 - y1) / (x1 - x2) / 10.0f);
            const QString text = vb::Format(t, QStringLiteral("0.0"));
            const float tw = float(pic_.TextWidth(text));
            if (x2 - x1 > 1.05f * tw) {
                pic_.CurrentX((x1 + x2) / 2 - tw / 2);
                pic_.CurrentY(G.OrigY + float(pic_.TextHeight(text)));
                pic_.Print(text);
            }
        }
        if (S.GuideLines != 0) {
            pic_.DrawWidth(1);
            pic_.DrawStyle(S.GuideLinesStyle);
            if (S.Graph_Type != 0)
                pic_.Line(x2, G.OrigY, x2, y2, S.QRifColor);
            else
                pic_.Line(x1, G.OrigY, x1, y1, S.QRifColor);
            pic_.DrawStyle(gdi::vbSolid);
        }
    }
}

// A whole pixel as CLng makes it, the overflow included; placed for
// thousands of samples, so the usual sizes take no library call.
static inline int32_t wholePixel(double v)
{
    return std::abs(v) < 1073741824.0 ? gdi::Surface::Placement::whole(v) : vb::CLng(v);
}

// The pixel an area's corner falls on, as the areas place them.
int32_t AltiDrawer::areaX(float X) const
{
    return wholePixel(double(X * G.PixPerKm));
}

int32_t AltiDrawer::areaY(float Y) const
{
    return wholePixel(double(float(G.ClientRect[3]) - Y * G.PixPerM));
}

namespace {

// Where every sample falls and the colour of every segment, worked out in
// plain loops before anything is drawn. Kept across drawings, so that a long
// profile does not ask for fresh memory each time.
struct PlacedSamples
{
    std::vector<int32_t> lx, ly;   // as Line places it
    std::vector<int32_t> ax, ay;   // as the area's corners place it
    std::vector<float> dist;       // each sample's distance and height, side by side
    std::vector<int32_t> alt;
    std::vector<gdi::Color> color; // of the segment that starts there
    std::vector<unsigned> segment; // the samples a segment starts at
    size_t segments = 0;
};

PlacedSamples &placedSamples()
{
    static thread_local PlacedSamples placed;
    return placed;
}

// The whole number nearest v, halves to the even neighbour (as nearbyint in
// the default rounding mode), or INT_MIN when v is no number or out of the
// int range: one instruction where the processor has it, so that the loops
// placing thousands of samples have no branch.
inline int32_t nearWhole(double v)
{
#if defined(__SSE2__)
    return _mm_cvtsd_si32(_mm_set_sd(v));
#else
    return std::abs(v) < 2147483647.0 ? int32_t(std::nearbyint(v)) : INT32_MIN;
#endif
}

} // namespace

bool AltiDrawer::plainSegments()
{
    // Areas and one-pixel lines only (no slope texts): on a
    // raster picture they go straight to the surface in pixels, each sample
    // placed once, painting what the calls one by one paint.
    const bool filled = S.Graph_Type == 0;
    if (!PiecesInPixels || S.DrawPend != 0 || pic_.DrawWidth() != 1)
        return false;
    if (filled && (S.Graph_FillStyle != gdi::vbFSSolid || (S.DrawMarkLine != 0 && S.MarkLineWidth != 1)))
        return false;
    if (GraphCount < 1 || !pic_.RasterPieces())
        return false;
    const int32_t base = areaY(G.OrigY);
    const bool mark = filled && S.DrawMarkLine != 0;
    const bool guides = S.GuideLines != 0;
    // A pixel row depends on the height alone: the baseline's is found once.
    const int guideBase = pic_.toPixel(G.OrigX, G.OrigY).y();
    const gdi::Surface::Placement placement = pic_.PixelPlacement();

    // Every sample placed, as areaX and areaY and Line place it, and every
    // segment's colour, in plain loops. A height that does not fit SubI
    // leaves the drawing to the calls one by one, which raise the overflow
    // where it falls.
    const size_t n = size_t(GraphCount);
    PlacedSamples &P = placedSamples();
    P.lx.resize(n + 1);
    P.ly.resize(n + 1);
    P.ax.resize(n + 1);
    P.ay.resize(n + 1);
    P.color.resize(n + 1);
    P.segment.resize(n);
    const AltiSample *samples = AltiSamples.data();
    const float origX = G.OrigX, origY = G.OrigY;
    const float pixPerKm = G.PixPerKm, pixPerM = G.PixPerM, bottom = float(G.ClientRect[3]);
    int32_t *lx = P.lx.data(), *ly = P.ly.data(), *ax = P.ax.data(), *ay = P.ay.data();
    P.dist.resize(n + 1);
    P.alt.resize(n + 1);
    {
        float *dist = P.dist.data();
        int32_t *alt = P.alt.data();
        const double left = placement.left, top = placement.top, ux = placement.ux, uy = placement.uy;
        const int hBase = HBase;
        int lowH = 0, highH = 0;
        int32_t lowest = 0;
        size_t i = 1;
#if defined(__SSE2__)
        // Four samples at a time, in the same operations as one by one: the
        // line's places in double precision, the areas' in single, each
        // rounded by the processor's nearest-even conversion.
        {
            const __m128 offX = _mm_set1_ps(origX), offY = _mm_set1_ps(origY), perKm = _mm_set1_ps(pixPerKm),
                         perM = _mm_set1_ps(pixPerM), bottomRow = _mm_set1_ps(bottom);
            const __m128d leftD = _mm_set1_pd(left), topD = _mm_set1_pd(top), uxD = _mm_set1_pd(ux), uyD = _mm_set1_pd(uy);
            const __m128i baseH = _mm_set1_epi32(hBase), low = _mm_set1_epi32(-32768), high = _mm_set1_epi32(32767),
                          invalid = _mm_set1_epi32(INT32_MIN);
            __m128i out = _mm_setzero_si128(), bad = _mm_setzero_si128();
            // Both halves of a line's place, rounded as doubles.
            auto place = [](__m128 v, __m128d origin, __m128d unit) {
                const __m128i lo = _mm_cvtpd_epi32(_mm_mul_pd(_mm_sub_pd(_mm_cvtps_pd(v), origin), unit));
                const __m128i hi = _mm_cvtpd_epi32(
                    _mm_mul_pd(_mm_sub_pd(_mm_cvtps_pd(_mm_movehl_ps(v, v)), origin), unit));
                return _mm_unpacklo_epi64(lo, hi);
            };
            for (; i + 3 <= n; i += 4) {
                const AltiSample *a = samples + i;
                const __m128 d = _mm_setr_ps(a[0].DistParz, a[1].DistParz, a[2].DistParz, a[3].DistParz);
                const __m128i h = _mm_setr_epi32(a[0].Altezza, a[1].Altezza, a[2].Altezza, a[3].Altezza);
                const __m128i dh = _mm_sub_epi32(h, baseH);
                out = _mm_or_si128(out, _mm_or_si128(_mm_cmplt_epi32(dh, low), _mm_cmpgt_epi32(dh, high)));
                _mm_storeu_ps(dist + i, d);
                _mm_storeu_si128(reinterpret_cast<__m128i *>(alt + i), h);
                const __m128 x = _mm_add_ps(d, offX), y = _mm_add_ps(_mm_cvtepi32_ps(dh), offY);
                const __m128i px = place(x, leftD, uxD), py = place(y, topD, uyD);
                const __m128i qx = _mm_cvtps_epi32(_mm_mul_ps(x, perKm));
                const __m128i qy = _mm_cvtps_epi32(_mm_sub_ps(bottomRow, _mm_mul_ps(y, perM)));
                _mm_storeu_si128(reinterpret_cast<__m128i *>(lx + i), px);
                _mm_storeu_si128(reinterpret_cast<__m128i *>(ly + i), py);
                _mm_storeu_si128(reinterpret_cast<__m128i *>(ax + i), qx);
                _mm_storeu_si128(reinterpret_cast<__m128i *>(ay + i), qy);
                bad = _mm_or_si128(bad, _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi32(px, invalid), _mm_cmpeq_epi32(py, invalid)),
                                                     _mm_or_si128(_mm_cmpeq_epi32(qx, invalid), _mm_cmpeq_epi32(qy, invalid))));
            }
            if (_mm_movemask_epi8(out) != 0)
                return false;
            if (_mm_movemask_epi8(bad) != 0)
                lowest = INT32_MIN;
        }
#endif
        for (; i <= n; ++i) {
            const int dh = int(samples[i].Altezza) - hBase;
            lowH = std::min(lowH, dh);
            highH = std::max(highH, dh);
            dist[i] = samples[i].DistParz;
            alt[i] = samples[i].Altezza;
            const float x = samples[i].DistParz + origX;
            const float y = float(dh) + origY;
            lx[i] = nearWhole((double(x) - left) * ux);
            ly[i] = nearWhole((double(y) - top) * uy);
            ax[i] = nearWhole(double(x * pixPerKm));
            ay[i] = nearWhole(double(bottom - y * pixPerM));
            lowest = std::min(lowest, std::min(std::min(lx[i], ly[i]), std::min(ax[i], ay[i])));
        }
        if (lowH < -32768 || highH > 32767)
            return false;
        // NaN or a place out of the int range: the same placing, one by one.
        if (lowest == INT32_MIN) {
            for (size_t i = 1; i <= n; ++i) {
                const float x = samples[i].DistParz + origX;
                const float y = float(int(samples[i].Altezza) - hBase) + origY;
                const QPoint l = placement.place(x, y);
                lx[i] = l.x();
                ly[i] = l.y();
                if (filled) {
                    ax[i] = wholePixel(double(x * pixPerKm));
                    ay[i] = wholePixel(double(bottom - y * pixPerM));
                }
            }
        }
    }
    // A segment joins each sample to the next one along the route (a zero
    // step has none), in the colour of its slope's class, found without a
    // branch: a slope that is no number falls in the steepest class, as
    // SlopeClass puts it.
    size_t segments = 0;
    {
        const gdi::Color classColor[4] = {S.Pend4_Color, S.Pend7_Color, S.Pend10_Color, S.PendH_Color};
        gdi::Color *color = P.color.data();
        unsigned *segment = P.segment.data();
        const float *dist = P.dist.data();
        const int32_t *alt = P.alt.data();
        bool overflow = false;
        size_t i = 1;
#if defined(__SSE2__)
        // Four segments at a time: the two divisions a slope takes are most
        // of the work, and the processor makes four at once the same way.
        const __m128 thousand = _mm_set1_ps(1000.0f), bound4 = _mm_set1_ps(0.04f), bound7 = _mm_set1_ps(0.07f),
                     bound10 = _mm_set1_ps(0.1f), zero = _mm_setzero_ps();
        const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
        const __m128i lowest = _mm_set1_epi32(-32768), highest = _mm_set1_epi32(32767);
        const __m128i color4 = _mm_set1_epi32(classColor[0]), color7 = _mm_set1_epi32(classColor[1]),
                      color10 = _mm_set1_epi32(classColor[2]), steepest = _mm_set1_epi32(classColor[3]),
                      firstFour = _mm_setr_epi32(0, 1, 2, 3);
        __m128i out = _mm_setzero_si128();
        for (; i + 3 < n; i += 4) {
            const __m128 dd = _mm_sub_ps(_mm_loadu_ps(dist + i + 1), _mm_loadu_ps(dist + i));
            const __m128i dh = _mm_sub_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(alt + i + 1)),
                                             _mm_loadu_si128(reinterpret_cast<const __m128i *>(alt + i)));
            out = _mm_or_si128(out, _mm_or_si128(_mm_cmplt_epi32(dh, lowest), _mm_cmpgt_epi32(dh, highest)));
            const __m128 slope = _mm_and_ps(_mm_div_ps(_mm_div_ps(_mm_cvtepi32_ps(dh), dd), thousand), magnitude);
            // Each bound's class where the slope lies within it, the
            // steepest where it lies within none (a NaN among them).
            __m128i c = steepest;
            const __m128i in10 = _mm_castps_si128(_mm_cmple_ps(slope, bound10)),
                          in7 = _mm_castps_si128(_mm_cmple_ps(slope, bound7)),
                          in4 = _mm_castps_si128(_mm_cmple_ps(slope, bound4));
            c = _mm_or_si128(_mm_and_si128(in10, color10), _mm_andnot_si128(in10, c));
            c = _mm_or_si128(_mm_and_si128(in7, color7), _mm_andnot_si128(in7, c));
            c = _mm_or_si128(_mm_and_si128(in4, color4), _mm_andnot_si128(in4, c));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(color + i), c);
            const int steps = _mm_movemask_ps(_mm_cmpneq_ps(dd, zero));
            if (steps == 15) {
                // Segments never outnumber the samples before them: four more fit.
                _mm_storeu_si128(reinterpret_cast<__m128i *>(segment + segments),
                                 _mm_add_epi32(_mm_set1_epi32(int(i)), firstFour));
                segments += 4;
            } else {
                for (int j = 0; j < 4; ++j) {
                    segment[segments] = unsigned(i) + unsigned(j);
                    segments += size_t((steps >> j) & 1);
                }
            }
        }
        overflow = _mm_movemask_epi8(out) != 0;
#endif
        for (; i < n; ++i) {
            const float dd = dist[i + 1] - dist[i];
            const int dh = alt[i + 1] - alt[i];
            overflow |= dh < -32768 || dh > 32767;
            const float s = std::abs(float(dh) / dd / 1000.0f);
            const int k = 3 - int(s <= 0.04f) - int(s <= 0.07f) - int(s <= 0.1f);
            color[i] = classColor[k];
            segment[segments] = unsigned(i);
            segments += dd != 0.0f;
        }
        if (overflow)
            return false;
    }

    gdi::Surface::ProfilePieces pp;
    pp.lx = lx;
    pp.ly = ly;
    pp.ax = ax;
    pp.ay = ay;
    pp.color = P.color.data();
    pp.segment = P.segment.data();
    pp.segments = segments;
    pp.areas = filled;
    pp.base = base;
    pp.markLine = mark;
    pp.markColor = S.MarkLineColor;
    pp.guides = guides;
    pp.guideStyle = S.GuideLinesStyle;
    pp.guideBase = guideBase;
    pp.guideColor = S.QRifColor;
    pic_.PieceProfilePx(pp);

    // The state the calls one by one leave behind: the last segment's colour,
    // and the last point a line went to.
    if (segments > 0) {
        const size_t p = P.segment[segments - 1], q = p + 1;
        const AltiSample &at = samples[guides ? (filled ? p : q) : q];
        pic_.ForeColor(P.color[p]);
        pic_.FillColor(P.color[p]);
        if (filled)
            pic_.FillStyle(S.Graph_FillStyle);
        if (!filled || mark) {
            pic_.CurrentX(at.DistParz + origX);
            pic_.CurrentY(float(vb::SubI(at.Altezza, HBase)) + origY);
        }
    }
    return true;
}

void AltiDrawer::notes()
{
    ApplyFont(pic_, S.N_);
    pic_.ForeColor(S.N_.Color);
    const float lw = lineWidthKm();
    // A height that does not fit SubI raises its overflow here, whether the
    // sample has a note or not; the others take no call.
    auto height = [](const AltiSample &a) {
        const int dh = int(a.Altezza) - int(HBase);
        return dh < -32768 || dh > 32767 ? int(vb::SubI(a.Altezza, HBase)) : dh;
    };
    if (S.DrawFlag != 0) {
        // Flags stand on the few samples with a note: the others are only
        // looked at, not placed.
        for (int32_t i = 1; i <= GraphCount; ++i) {
            const AltiSample &a = AltiSamples[size_t(i)];
            const int dh = height(a);
            if (!a.Note.isEmpty())
                Draw_Flag(a.DistParz + G.OrigX, float(dh) + G.OrigY);
        }
        return;
    }
    for (int32_t i = 1; i <= GraphCount; ++i) {
        const AltiSample &a = AltiSamples[size_t(i)];
        const float px = a.DistParz + G.OrigX;
        const float py = float(height(a)) + G.OrigY;
        const bool hasNote = !a.Note.isEmpty();
        QString text = QString::number(a.Altezza);
        if (hasNote)
            text += QStringLiteral(" - ") + a.Note;
        if (i < GraphCount && !(AltiSamples[size_t(i) + 1].DistParz + G.OrigX - px > lw))
            continue;
        PrintAngleText(90, pic_, px, py + 10.0f / G.PixPerM, text);
    }
}

void AltiDrawer::legend()
{
    ApplyFont(pic_, S.L_);
    pic_.ForeColor(S.L_.Color);
    pic_.DrawWidth(1);
    const float lh = lineHeight();
    const float x = G.OrigX + DistArrivo + 2 * lineWidthKm();
    const float y0 = 0.8f * S.PercY * float(HRange);
    const QStringList lines = {
        QStringLiteral("Data: ") + vb::Format(vb::Today(), QStringLiteral("Short Date")),
        QStringLiteral("Tempo: ") + AltiTempo,
        QStringLiteral("Velocità media: ") + AltiVelMedia + QStringLiteral(" km/h"),
        QStringLiteral("Lunghezza: ") + AltiLunghezza + QStringLiteral(" km"),
        QStringLiteral("VAM: ") + AltiVam + QStringLiteral(" m/h"),
        QStringLiteral("Pendenza media: ") + AltiPendMedia,
        QStringLiteral("Dislivello effettivo: ") + QString::number(DislEffettivo) + QStringLiteral(" m"),
        QStringLiteral("km in salita: ") + vb::Format(KmSalita, QStringLiteral("0.#0")),
    };
    for (int k = 0; k < lines.size(); ++k) {
        pic_.CurrentX(x);
        pic_.CurrentY(y0 - float(k) * lh);
        pic_.Print(lines.at(k));
    }
}

void AltiDrawer::Tachimetro(float CurX, float CurY, float dim_X, float dim_Y, float int_X, gdi::Color Color1,
                            gdi::Color Color2)
{
    // A block length of zero or less would never cover the route.
    if (!(int_X > 0.0f))
        throw vb::Error(vb::errInvalidProcedureCall,
                        QStringLiteral("Intervallo del tachimetro non valido: ") + vb::CStr(int_X));
    const int savedFillStyle = pic_.FillStyle();
    const gdi::Color savedFillColor = pic_.FillColor();
    pic_.FillStyle(gdi::vbFSSolid);
    const float barBottom = CurY - dim_Y / G.PixPerM;
    const float labelTop = barBottom - lineHeight() / 2;
    auto label = [&](float x, float value) {
        const QString digits = vb::CStr(value);
        pic_.CurrentX(x - float(pic_.TextWidth(digits)) / 2);
        pic_.CurrentY(labelTop);
        pic_.Print(NumberText(value));
    };
    const bool everyBlock = float(pic_.TextWidth(vb::Format(dim_X, QStringLiteral("0.0")))) < int_X;
    if (!everyBlock) {
        pic_.CurrentX(CurX - float(pic_.TextWidth(QStringLiteral("0"))) / 2);
        pic_.CurrentY(labelTop);
        pic_.Print(QStringLiteral("0"));
    }
    int16_t n = 0;
    float covered = 0;
    while (covered < dim_X) {
        n = vb::AddI(n, 1);
        pic_.FillColor(n % 2 != 0 ? Color1 : Color2);
        const gdi::Color fore = pic_.ForeColor();
        pic_.ForeColor(gdi::vbBlack);
        pic_.Line(CurX, CurY, CurX + int_X, barBottom, gdi::vbBlack, gdi::LineKind::Box);
        pic_.ForeColor(fore);
        if (everyBlock)
            label(CurX, float(n - 1) * int_X);
        CurX = CurX + int_X;
        covered = covered + int_X;
    }
    label(CurX, float(n) * int_X);
    pic_.FillStyle(savedFillStyle);
    pic_.FillColor(savedFillColor);
}

void AltiDrawer::Draw_Flag(float Ini_X, float Ini_Y)
{
    const int savedWidth = pic_.DrawWidth();
    const gdi::Color savedFore = pic_.ForeColor();
    const gdi::Color savedFill = pic_.FillColor();
    const int savedStyle = pic_.FillStyle();
    pic_.FillStyle(gdi::vbFSSolid);
    pic_.ForeColor(S.Flag_Color);
    pic_.FillColor(S.Flag_Color);
    pic_.DrawWidth(1);
    const int32_t x = vb::CLng(double(G.PixPerKm * Ini_X));
    const int32_t y = vb::CLng(double(std::abs(G.PixPerM * float(pic_.ScaleHeight())) - G.PixPerM * Ini_Y));
    pic_.PolygonPx({QPoint(x, y), QPoint(x, y - 26), QPoint(x + 8, y - 22), QPoint(x, y - 18)});
    pic_.DrawWidth(savedWidth);
    pic_.ForeColor(savedFore);
    pic_.FillColor(savedFill);
    pic_.FillStyle(savedStyle);
}

void AltiDrawer::Draw_Poly(float Ini_X, float Ini_Y, float Fin_X, float Fin_Y, float Y_Orig)
{
    const int savedWidth = pic_.DrawWidth();
    pic_.DrawWidth(1);
    // One list of points for every area: a profile draws thousands of them.
    const int32_t x1 = areaX(Ini_X), x2 = areaX(Fin_X), base = areaY(Y_Orig);
    poly_.resize(5);
    poly_[0] = QPoint(x1, base);
    poly_[1] = QPoint(x1, areaY(Ini_Y));
    poly_[2] = QPoint(x2, areaY(Fin_Y));
    poly_[3] = QPoint(x2, base);
    poly_[4] = poly_[0];
    pic_.PolygonPx(poly_);
    pic_.DrawWidth(savedWidth);
}

void AltiDrawer::Draw_TacY(float Ini_X, float Ini_Y)
{
    pic_.Line(Ini_X, Ini_Y, Ini_X + 4.0f / G.PixPerKm, Ini_Y, gdi::vbRed);
    pic_.PSet(Ini_X, Ini_Y);
}

} // namespace profile_alti

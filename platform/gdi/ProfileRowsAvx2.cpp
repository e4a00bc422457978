// The rows of a profile's segments worked out eight at a time (see
// Surface::ColumnBatch::rowsEightAtATime). Built for AVX2 and called only
// where the processor has it; it uses nothing but the intrinsics and the
// batch's own plain structs, so that no shared inline code is built here.
#include "platform/gdi/Surface.h"
#include "platform/gdi/ColumnBatch.h"

#include <climits>

#if defined(__x86_64__)
#include <immintrin.h>

namespace gdi {

// Fills rows[j] onward with the columns and rows each segment covers for its guide, line and area,
// and returns the first index left undone. It goes on only while eight segments start at eight
// neighbouring samples, so that one load fetches their starts and another, one sample further on,
// their ends. Each field is worked out for eight segments at once, stored in out, then dealt to
// the SegmentRows. A column of -1 means nothing to draw there, and a spread flag marks a segment
// more than one column wide. The flag ordered is only ever cleared here, so it has to come in
// true.
size_t Surface::ColumnBatch::rowsEightAtATime(const EightIn &in, size_t j, SegmentRows *rows, bool &ordered)
{
    const __m256i zero = _mm256_setzero_si256(), one = _mm256_set1_epi32(1), none = _mm256_set1_epi32(-1);
    const __m256i width = _mm256_set1_epi32(in.w), lastRow = _mm256_set1_epi32(in.h - 1);
    const __m256i base = _mm256_set1_epi32(in.base), guideBase = _mm256_set1_epi32(in.guideBase);
    const __m256i opaqueBits = _mm256_set1_epi32(int(0xFF000000u));
    // Red and blue change places, each lane's top byte is cleared.
    const __m256i swapRB = _mm256_setr_epi8(2, 1, 0, -1, 6, 5, 4, -1, 10, 9, 8, -1, 14, 13, 12, -1,   //
                                            2, 1, 0, -1, 6, 5, 4, -1, 10, 9, 8, -1, 14, 13, 12, -1);
    // Lane k takes lane k - 1; lane 0 wraps round to lane 7 and has to be replaced by the last
    // segment of the group before.
    const __m256i previous = _mm256_setr_epi32(7, 0, 1, 2, 3, 4, 5, 6);
    auto inside = [&](__m256i x) {   // 0 <= x < w
        return _mm256_andnot_si256(_mm256_cmpgt_epi32(zero, x), _mm256_cmpgt_epi32(width, x));
    };
    // Column x's rows lo..hi clipped to the picture, x -1 where the column
    // lies outside it or no row is left.
    auto part = [&](__m256i x, __m256i lo, __m256i hi, __m256i &X, __m256i &Y0, __m256i &Y1) {
        Y0 = _mm256_max_epi32(lo, zero);
        Y1 = _mm256_min_epi32(hi, lastRow);
        // With h = 100, rows -5..120 become 0..99, while 100..120 become 100..99, which is empty
        // and turns the column to -1.
        const __m256i shows = _mm256_andnot_si256(_mm256_cmpgt_epi32(Y0, Y1), inside(x));
        X = _mm256_blendv_epi8(none, x, shows);
    };
    // Color has red in the low byte and QRgb has blue there: 0x0000FF becomes 0xFFFF0000.
    auto opaque = [&](__m256i c) { return _mm256_or_si256(_mm256_shuffle_epi8(c, swapRB), opaqueBits); };
    // -1 <= d <= 1, as d + 1 in 0..2: a segment within one column or across two.
    auto near = [&](__m256i d) {
        const __m256i up = _mm256_add_epi32(d, one);
        return _mm256_and_si256(_mm256_cmpgt_epi32(_mm256_set1_epi32(3), up), _mm256_cmpgt_epi32(up, none));
    };
    auto load = [](const int *a) { return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(a)); };
    // Fields 0 and 1 are the segment's extent, 2 to 5 the guide, 6 to 13 the line, 14 to 21 the
    // area. The aligned store in keep needs the 32-byte alignment.
    alignas(32) int out[22][8];   // each field of the eight segments
    auto keep = [&](int field, __m256i v) { _mm256_store_si256(reinterpret_cast<__m256i *>(out[field]), v); };

    int lastFrom = j > 0 ? rows[j - 1].from : INT_MIN, lastTo = j > 0 ? rows[j - 1].to : INT_MIN;
    // The segment starts ascend, so a difference of 7 over eight entries means no sample is
    // skipped. Sample p0 + 8 is read too, as the last segment's end.
    while (j + 8 <= in.count && in.segment[j + 7] - in.segment[j] == 7) {
        const unsigned p0 = in.segment[j];
        const __m256i lxp = load(in.lx + p0), lxq = load(in.lx + p0 + 1);
        const __m256i lyp = load(in.ly + p0), lyq = load(in.ly + p0 + 1);
        __m256i from = _mm256_min_epi32(lxp, lxq), to = _mm256_max_epi32(lxp, lxq);
        __m256i axp = zero, axq = zero, ayp = zero, ayq = zero;
        if (in.areas) {
            axp = load(in.ax + p0);
            axq = load(in.ax + p0 + 1);
            ayp = load(in.ay + p0);
            ayq = load(in.ay + p0 + 1);
            from = _mm256_min_epi32(from, _mm256_min_epi32(axp, axq));
            to = _mm256_max_epi32(to, _mm256_max_epi32(axp, axq));
        }
        // Both ends only move right: each segment against the one before.
        const __m256i fromBefore =
            _mm256_blend_epi32(_mm256_permutevar8x32_epi32(from, previous), _mm256_set1_epi32(lastFrom), 1);
        const __m256i toBefore =
            _mm256_blend_epi32(_mm256_permutevar8x32_epi32(to, previous), _mm256_set1_epi32(lastTo), 1);
        const __m256i back = _mm256_or_si256(_mm256_cmpgt_epi32(fromBefore, from), _mm256_cmpgt_epi32(toBefore, to));
        // Equal columns still count as ordered; one step back in any group leaves the flag false
        // for good.
        ordered &= _mm256_testz_si256(back, back) != 0;
        keep(0, from);
        keep(1, to);
        lastFrom = _mm256_extract_epi32(from, 7);
        lastTo = _mm256_extract_epi32(to, 7);
        __m256i X, Y0, Y1;
        if (in.guides) {
            const __m256i gx = in.areas ? lxp : lxq, gy = in.areas ? lyp : lyq;
            part(gx, _mm256_min_epi32(guideBase, gy), _mm256_max_epi32(guideBase, gy), X, Y0, Y1);
            keep(2, X);
            keep(3, Y0);
            keep(4, Y1);
            // A guide whose sample lies on the base row is a single row and is kept undotted.
            keep(5, in.dotted ? _mm256_xor_si256(_mm256_cmpeq_epi32(gy, guideBase), none) : zero);
        } else {
            keep(2, none);
        }
        if (in.lines) {
            const __m256i dx = _mm256_sub_epi32(lxq, lxp);
            const __m256i nearLine = near(dx);
            const __m256i same = _mm256_cmpeq_epi32(dx, zero);
            // Across two columns the walk takes half its steps, rounded down, in the first.
            const __m256i dy = _mm256_sub_epi32(lyq, lyp);
            const __m256i sy = _mm256_sub_epi32(_mm256_cmpgt_epi32(zero, dy), _mm256_cmpgt_epi32(dy, zero));
            const __m256i half = _mm256_srai_epi32(_mm256_abs_epi32(dy), 1);
            // From row 10 to 15, dy is 5 and half is 2, so the first column gets 10..12 and the
            // second 13..15. From 15 to 10 they get 13..15 and 10..12: no row is painted in both.
            const __m256i mid = _mm256_add_epi32(lyp, _mm256_sign_epi32(half, dy));
            const __m256i endA = _mm256_blendv_epi8(mid, lyq, same);
            part(_mm256_blendv_epi8(none, lxp, nearLine), _mm256_min_epi32(lyp, endA), _mm256_max_epi32(lyp, endA), X,
                 Y0, Y1);
            keep(6, X);
            keep(7, Y0);
            keep(8, Y1);
            const __m256i startB = _mm256_add_epi32(mid, sy);
            // The second column exists only when the ends differ by exactly one; a vertical line
            // is already whole in the first part.
            part(_mm256_blendv_epi8(none, lxq, _mm256_andnot_si256(same, nearLine)), _mm256_min_epi32(startB, lyq),
                 _mm256_max_epi32(startB, lyq), X, Y0, Y1);
            keep(9, X);
            keep(10, Y0);
            keep(11, Y1);
            keep(12, in.areas ? _mm256_set1_epi32(int(in.markValue)) : opaque(load(in.color + p0)));
            // A wider line has both its columns at -1, so this flag alone tells it from a line
            // outside the picture.
            keep(13, _mm256_xor_si256(nearLine, none));
        } else {
            // These three are copied below without asking in.lines, so they need a value even when
            // there are no lines.
            keep(6, none);
            keep(9, none);
            keep(13, zero);
        }
        if (in.areas) {
            const __m256i dx = _mm256_sub_epi32(axq, axp);
            const __m256i nearArea = near(dx);
            const __m256i same = _mm256_cmpeq_epi32(dx, zero);
            // The height at the edge two columns share: the mean of the ends,
            // rounded half to even, without a sum that could overflow.
            const __m256i halves = _mm256_add_epi32(_mm256_srai_epi32(ayp, 1), _mm256_srai_epi32(ayq, 1));
            const __m256i down = _mm256_add_epi32(halves, _mm256_and_si256(_mm256_and_si256(ayp, ayq), one));
            const __m256i mid = _mm256_add_epi32(
                down, _mm256_and_si256(_mm256_and_si256(_mm256_xor_si256(ayp, ayq), down), one));
            const __m256i endA = _mm256_blendv_epi8(mid, ayq, same);
            // The baseline always belongs to the span. With rows 3 and 6 and base 10, the first
            // column is filled 3..10 and the second 4..10, both reaching the shared edge height 4.
            part(_mm256_blendv_epi8(none, axp, nearArea), _mm256_min_epi32(_mm256_min_epi32(ayp, endA), base),
                 _mm256_max_epi32(_mm256_max_epi32(ayp, endA), base), X, Y0, Y1);
            keep(14, X);
            keep(15, Y0);
            keep(16, Y1);
            part(_mm256_blendv_epi8(none, axq, _mm256_andnot_si256(same, nearArea)),
                 _mm256_min_epi32(_mm256_min_epi32(mid, ayq), base), _mm256_max_epi32(_mm256_max_epi32(mid, ayq), base),
                 X, Y0, Y1);
            keep(17, X);
            keep(18, Y0);
            keep(19, Y1);
            keep(20, opaque(load(in.color + p0)));
            keep(21, _mm256_xor_si256(nearArea, none));
        } else {
            keep(14, none);
            keep(17, none);
            keep(21, zero);
        }
        // The narrowing to qint16 keeps its values only for pictures of at most 32768 pixels a
        // side. Where a column is -1 its rows mean nothing. Fields of a part that is switched off
        // were never stored in out, hence the tests before reading them.
        for (int k = 0; k < 8; ++k) {
            SegmentRows &r = rows[j + size_t(k)];
            r.from = out[0][k];
            r.to = out[1][k];
            r.guideX = qint16(out[2][k]);
            if (in.guides) {
                r.guideY0 = qint16(out[3][k]);
                r.guideY1 = qint16(out[4][k]);
                r.guideDot = out[5][k] != 0;
            }
            r.lineX = qint16(out[6][k]);
            r.line2X = qint16(out[9][k]);
            r.lineSpread = out[13][k] != 0;
            if (in.lines) {
                r.lineY0 = qint16(out[7][k]);
                r.lineY1 = qint16(out[8][k]);
                r.line2Y0 = qint16(out[10][k]);
                r.line2Y1 = qint16(out[11][k]);
                r.lineValue = QRgb(out[12][k]);
            }
            r.areaX = qint16(out[14][k]);
            r.area2X = qint16(out[17][k]);
            r.areaSpread = out[21][k] != 0;
            if (in.areas) {
                r.areaValue = QRgb(out[20][k]);
                r.areaY0 = qint16(out[15][k]);
                r.areaY1 = qint16(out[16][k]);
                r.area2Y0 = qint16(out[18][k]);
                r.area2Y1 = qint16(out[19][k]);
            }
        }
        j += 8;
    }
    // This may stop well short of in.count, at the first gap between samples as well as at a
    // remainder below eight.
    return j;
}

} // namespace gdi
#endif

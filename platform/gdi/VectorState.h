#pragma once
// Qt's raster fills and strokes (QImage::fill, a painter's line, rectangle or
// polyline) return with the upper halves of the AVX registers still in use.
// Until that state is cleared, every SSE instruction after them runs several
// times slower on the processors that keep it (a loop of them measured 4x
// slower here), and the code drawing after Qt, this library's and its
// callers', is SSE. One vzeroupper clears it; without AVX there is none.

namespace gdi {

inline void clearUpperVectors()
{
#if defined(__AVX__)
    __builtin_ia32_vzeroupper();
#elif defined(__x86_64__) && defined(__GNUC__)
    static const bool avx = (__builtin_cpu_init(), __builtin_cpu_supports("avx"));
    // Only the upper halves change, but the compiler is told the whole
    // registers do, so that it keeps nothing in them across.
    if (avx)
        __asm__ volatile("vzeroupper" ::: "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8",
                         "xmm9", "xmm10", "xmm11", "xmm12", "xmm13", "xmm14", "xmm15");
#endif
}

} // namespace gdi

#pragma once
// Checked arithmetic for the cards' computations. The simulators and
// indicators keep the program's own precision rules: a "whole" value is rounded
// half to even and must fit its integer width, a single stays a float, and a
// division by zero or an overflow is a run-time error the caller shows as
// dashes. Plain C++ would give inf, NaN or a wrapped integer instead.
#include "platform/vb/vb.h"

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace cards::arit {

// Half to even, whatever rounding mode a library may have left behind.
inline double halfEven(double x)
{
    const int mode = std::fegetround();
    if (mode != FE_TONEAREST)
        std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(x);
    if (mode != FE_TONEAREST)
        std::fesetround(mode);
    return r;
}

inline std::int16_t Whole16(double x)
{
    if (!std::isfinite(x))
        vb::Raise(vb::errOverflow);
    const double r = halfEven(x);
    if (r < -32768.0 || r > 32767.0)
        vb::Raise(vb::errOverflow);
    return static_cast<std::int16_t>(r);
}

inline std::int32_t Whole32(double x)
{
    if (!std::isfinite(x))
        vb::Raise(vb::errOverflow);
    const double r = halfEven(x);
    if (r < -2147483648.0 || r > 2147483647.0)
        vb::Raise(vb::errOverflow);
    return static_cast<std::int32_t>(r);
}

// A whole number already (floor, a difference) that must fit 16 bits.
inline std::int16_t Fit16(double x)
{
    if (!std::isfinite(x) || x < -32768.0 || x > 32767.0)
        vb::Raise(vb::errOverflow);
    return static_cast<std::int16_t>(x);
}

inline std::int16_t Sub16(std::int16_t a, std::int16_t b)
{
    return Fit16(static_cast<double>(a) - static_cast<double>(b));
}

inline std::int16_t Mul16(std::int16_t a, std::int16_t b)
{
    return Fit16(static_cast<double>(a) * static_cast<double>(b));
}

// A double stored into a single: out of the float range is an overflow.
inline float Sng(double x)
{
    if (!std::isfinite(x) || std::fabs(x) > static_cast<double>(std::numeric_limits<float>::max()))
        vb::Raise(vb::errOverflow);
    return static_cast<float>(x);
}

inline double Dbl(double x)
{
    if (!std::isfinite(x))
        vb::Raise(vb::errOverflow);
    return x;
}

// 0/0 is an overflow, x/0 a division by zero, as the runtime reports them.
inline double Div(double a, double b)
{
    if (b == 0.0)
        vb::Raise(a == 0.0 ? vb::errOverflow : vb::errDivisionByZero);
    return Dbl(a / b);
}

inline float DivS(float a, float b)
{
    if (b == 0.0f)
        vb::Raise(a == 0.0f ? vb::errOverflow : vb::errDivisionByZero);
    return Sng(static_cast<double>(a / b));
}

inline float MulS(float a, float b)
{
    return Sng(static_cast<double>(a * b));
}

// The platform's colour number: red in the low byte, then green, then blue.
inline std::int32_t RGB(int r, int g, int b)
{
    return r + g * 256 + b * 65536;
}

} // namespace cards::arit

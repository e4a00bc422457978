#pragma once
// Checked arithmetic for the cards' computations, in the runtime's rules: a
// "whole" value is rounded half to even and must fit its integer width, a
// single stays a float, and a division by zero or an overflow is a run-time
// error the caller shows as dashes. Plain C++ would give inf, NaN or a
// wrapped integer instead.
#include "platform/vb/vb.h"

#include <cmath>
#include <cstdint>

namespace cards::arit {

inline std::int16_t Whole16(double x) { return vb::CInt(x); }
inline std::int32_t Whole32(double x) { return vb::CLng(x); }
inline std::int16_t Sub16(std::int16_t a, std::int16_t b) { return vb::SubI(a, b); }
inline std::int16_t Mul16(std::int16_t a, std::int16_t b) { return vb::MulI(a, b); }
// A double stored into a single: out of the float range is an overflow.
inline float Sng(double x) { return vb::ToSingle(x); }
inline double Dbl(double x) { return vb::Checked(x); }
// 0/0 is an overflow, x/0 a division by zero.
inline double Div(double a, double b) { return vb::Div(a, b); }
inline float DivS(float a, float b) { return vb::DivSng(a, b); }
inline float MulS(float a, float b) { return vb::ToSingle(static_cast<double>(a * b)); }

// A whole number already (a floor) that must fit 16 bits.
inline std::int16_t Fit16(double x)
{
    if (!std::isfinite(x) || x < -32768.0 || x > 32767.0)
        vb::Raise(vb::errOverflow);
    return static_cast<std::int16_t>(x);
}

// The platform's colour number: red in the low byte, then green, then blue.
inline std::int32_t RGB(int r, int g, int b)
{
    return r + g * 256 + b * 65536;
}

} // namespace cards::arit

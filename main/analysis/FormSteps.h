#pragma once
// Small helpers of the analysis windows.
#include "platform/forms/Forms.h"

#include <functional>

namespace analysisforms {

// One step of a load, an unload or a move: a failure skips that step only.
inline void step(const std::function<void()> &f)
{
    try {
        f();
    } catch (...) {
    }
}

inline int px(double twips) { return forms::TwipsToPixelsX(twips); }
inline int py(double twips) { return forms::TwipsToPixelsY(twips); }

} // namespace analysisforms

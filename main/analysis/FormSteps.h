#pragma once
// Small helpers of the analysis windows.
#include "platform/forms/Forms.h"

namespace analysisforms {

inline int px(double twips) { return forms::TwipsToPixelsX(twips); }
inline int py(double twips) { return forms::TwipsToPixelsY(twips); }

} // namespace analysisforms

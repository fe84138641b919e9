#pragma once
// The math value types the engine layer uses. They are shared with the module and live in
// core/types once that header exists; until then a small local subset with the same names and
// meaning stands in, so that the layer's code does not change when the shared header arrives.
#if __has_include("core/types/MathTypes.h")
#include "core/types/MathTypes.h"
#include "core/types/Colour.h"
#else
#include "zeph_math_fallback.h"
#endif

#pragma once
// The math value types the engine layer uses: the ones it shares with the module.
#include "core/types/Colour.h"
#include "core/types/MathTypes.h"

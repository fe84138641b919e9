#pragma once
// The math value types the engine layer uses: the ones it shares with the module.
#include "types/Colour.h"
#include "types/MathTypes.h"

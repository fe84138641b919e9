#include "fog/WarfogQuery.h"

namespace {
constexpr int kVisible = 2;
}

// No map's fog exists yet in this module: every point is visible.
int IsPointInWarfog(float /*x*/, float /*y*/) { return kVisible; }

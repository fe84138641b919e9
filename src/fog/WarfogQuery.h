#pragma once
// The fog state at a ground point, as every reader of the fog asks it.

// 0 off the map, 2 visible (also while fog is switched off or no map's fog exists), 3 in fog.
int IsPointInWarfog(float x, float y);

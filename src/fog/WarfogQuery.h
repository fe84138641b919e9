#pragma once
// The fog state at a ground point, as every reader of the fog asks it, and what it means for the
// local player's sight of a unit.
class CPlayer;

// 0 off the map, 2 visible (also while fog is switched off or no map's fog exists), 3 in fog.
int IsPointInWarfog(float x, float y);

// Friendly, detected, or neither stealthed nor in fog.
bool IsRoleOutOfFog(CPlayer* unit);

#pragma once
// The world's side of the battle link: navigation frames to the navigation map, lock-step frames
// parked on the world, the battle user id, and the natively presented skills of simple units.
// Installed by the world for its lifetime.
class CGameObj;

void InstallWorldBattleSink(CGameObj* world);
void RemoveWorldBattleSink();

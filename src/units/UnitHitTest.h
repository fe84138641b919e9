#pragma once
// The hit rule every skill effect object shares: only the owner's own client reports hits, over
// a copy of the unit table, and a unit counts as hit when it is a hero or a simple unit, alive,
// not excluded from hits, of a camp the effect's filter admits and its box meets the effect's.
// Callers add their own further conditions (distance, angle). Main thread only.
#include <cstdint>
#include <vector>

#include "types/MathTypes.h"
#include "types/Referenced.h"

class CPlayer;

// Camp filters of skill effects against the local hero's camp.
constexpr int kHitAnyCamp = 0;
constexpr int kHitOwnCamp = 1;
constexpr int kHitOtherCamps = 2;

// 0 admits every camp, 1 the local camp, 2 the other camps; any other filter admits none.
bool PassesCampFilter(int campFilter, int unitCamp, int localCamp);

// Kind 1 or 2, life above 0, attribute 2500 at 0 and a camp the filter admits.
bool IsHittableUnit(const CPlayer& unit, int campFilter, int localCamp);

// The local hero when it is the effect's owner; null otherwise (no hero, or another owner), so
// that only the owner's client reports.
ref_ptr<CPlayer> LocalHeroOwning(uint64_t ownerId);

// The ids, in id order, of the units of a copy of the unit table other than the owner that are
// hittable and whose world box meets the hit box.
std::vector<uint64_t> CollectUnitsHit(uint64_t ownerId, int campFilter, int localCamp, const zeph::AxisAlignedBox& hitBox);

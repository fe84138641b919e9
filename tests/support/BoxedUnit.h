#pragma once
// A unit of the registry for tests of the world's screen work: a 2x2x2 box standing at the
// point, of the given kind, camp and life.
#include "units/PlayerMgr.h"

namespace gctest {

inline ref_ptr<CPlayer> AddBoxedUnit(uint64_t id, const zeph::Vector3& pos, int kind, int camp, int life)
{
    ref_ptr<CPlayer> unit(new CPlayer());
    unit->SetBoundingBox(zeph::AxisAlignedBox(zeph::Vector3(-1, -1, 0), zeph::Vector3(1, 1, 2)));
    unit->SetPos(pos);
    unit->SetInfo(2101, kind);
    unit->SetInfo(1044, camp);
    unit->SetInfo(2007, life);
    unit->SetID(id);
    CPlayerMgr::GetInstance()->AddPlayer(id, unit.get());
    return unit;
}

}  // namespace gctest

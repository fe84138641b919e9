#pragma once
// A hit box bound to a projectile effect the scripts made for a unit: it hangs under the effect
// and lives as long as the effect is in the scene; the world draws it when hit-box drawing is
// on. The world keeps the processes per unit and steps them every frame. Main thread only.
#include <cstdint>

#include "types/MathTypes.h"
#include "types/Referenced.h"

namespace zeph {
class CNode;
}

class CBulletHitProcess : public CReferenced {
public:
    CBulletHitProcess() = default;

    // False unless the effect is an engine effect and a unit has the id; the hit box of half
    // width boxHalfWidth (0 to 15 high) is hung 10 below the effect's origin.
    bool Start(uint64_t unitId, int boxKey, float boxHalfWidth, int kept1, float keptFloat, int kept2, int kept3,
               zeph::CNode* effect);
    // True once the effect has left the scene; a process whose unit is gone goes on.
    bool Update();

    float m_fElapsed = 0.0f;  // ms since the start, advanced by the world
    uint8_t m_bRunning = 0;   // the world drops a process that is not running

    zeph::CNode* GetHitNode() const { return m_pHitNode.get(); }

protected:
    ~CBulletHitProcess() override;

private:
    void Clear();

    uint64_t m_nUnitId = 0;
    zeph::Vector3 m_vUnitPos{0, 0, 0};
    int m_nBoxKey = 0;
    int m_nKept1 = 0;
    int m_nKept2 = 0;
    float m_fKeptFloat = 0.0f;
    int m_nKept3 = 0;
    ref_ptr<zeph::CNode> m_pEffect;
    ref_ptr<zeph::CNode> m_pHitNode;
};

#pragma once
// Rigid-body resources: the collision geometry a model's mesh carries, as the rigid-body loader
// fills it in and the game physics layer turns it into shapes.
#include <cstdint>

#include "types/Referenced.h"

namespace zeph {

class RigidRes : public CReferenced {
protected:
    ~RigidRes() override = default;
};

class RigidConvex : public RigidRes {
public:
    int m_nStride = 0;         // bytes from one vertex to the next
    int m_nVertexLength = 0;   // bytes in m_pVertices
    uint8_t* m_pVertices = nullptr;
    int m_nIndexSize = 0;      // bytes per index
    int m_nIndexLength = 0;    // bytes in m_pIndices
    uint8_t* m_pIndices = nullptr;

protected:
    ~RigidConvex() override
    {
        delete[] m_pVertices;
        delete[] m_pIndices;
    }
};

class RigidCapsule : public RigidRes {
public:
    float m_vPoint0[4] = {0, 0, 0, 0};
    float m_vPoint1[4] = {0, 0, 0, 0};
    float m_fRadius = 0;
};

}  // namespace zeph

struct RigidBodyEntry {
    enum { KIND_NONE = 0, KIND_CONVEX = 1, KIND_CAPSULE = 2 };
    int m_nKind = KIND_NONE;
    ref_ptr<zeph::RigidRes> m_pRes;

    void SetRes(ref_ptr<zeph::RigidRes> res) { m_pRes = res; }
    void Reset() { m_pRes = nullptr; }
};

RigidBodyEntry* NewRigidBodyEntry();

// 200 role controllers moved once each (one frame's controller work) beside 200 bare convex
// sweeps of the same capsules over the same displacements, on one world in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "engine/src/phyXBullet/vq_BulletPhysics.h"
#include "engine/src/phyXBullet/vq_BulletRoleController.h"

namespace {

// Builds one world, lets the roles settle, then times two passes in each iteration: first every
// role moves through its controller, then every phantom's shape is swept once for the same
// requested displacement. The role pass always runs first, so each sweep starts from where that
// frame's move left the ghost object.
void BM_RoleControllersBesideBareSweeps(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    auto* world = static_cast<zeph::VqBulletPhysics*>(zeph::CreateVqBulletPhysics());
    zeph::PhyxActorDesc floor;
    floor.mesh = world->CreateBoxMesh(400, 400, 1);
    floor.position[2] = -0.5f;
    floor.group = 1;
    world->CreatePhyxActor(floor);
    // Scattered crates the roles walk into and along.
    for (int i = 0; i < 100; ++i) {
        zeph::PhyxActorDesc crate;
        crate.mesh = world->CreateBoxMesh(1.5f, 1.5f, 1.5f);
        // A 10 by 10 grid, 6 apart: crate 37 stands at x = 7 * 6 + 1.5 = 43.5 and y = 3 * 6 + 1.5
        // = 19.5.
        crate.position[0] = static_cast<float>(i % 10) * 6.0f + 1.5f;
        crate.position[1] = static_cast<float>(i / 10) * 6.0f + 1.5f;
        crate.position[2] = 0.75f;
        crate.group = 1;
        world->CreatePhyxActor(crate);
    }
    const zeph::Vector3 min(-0.4f, -0.4f, 0), max(0.4f, 0.4f, 1.8f);
    std::vector<void*> roles;
    for (int i = 0; i < count; ++i) {
        // Twenty roles to a row, with rows 6 apart like the crates: role 45 starts at x = 15, y =
        // 12. The crates' centres lie 1.5 beyond each row line, so the roles start beside them,
        // not inside.
        const zeph::Vector3 foot(static_cast<float>(i % 20) * 3.0f, static_cast<float>(i / 20) * 6.0f, 0);
        roles.push_back(world->CreatePhyxController(&min, &max, &foot, 0, i));
    }
    const float t = 1.0f / 30.0f;
    zeph::RoleMoveResult result;
    // Settle on the floor first.
    for (int k = 0; k < 5; ++k)
        for (void* role : roles) {
            zeph::Vector3 still;
            world->MoveRoleController(role, &still, t, &result);
        }
    btDiscreteDynamicsWorld* bare = world->GetDynamicsWorld();
    double rolesSeconds = 0, bareSeconds = 0;
    int frame = 0;
    for (auto _ : state) {
        // Walk back and forth so the roles keep meeting crates.
        const float dir = (frame++ / 60) % 2 ? -1.0f : 1.0f;
        // Frames 0 to 59 walk forward and 60 to 119 back. Unblocked, one leg covers 60 * 3 / 30 =
        // 6 in x, one crate spacing, and 2 in y.
        const zeph::Vector3 walk(3.0f * dir, 1.0f * dir, 0);
        auto start = std::chrono::steady_clock::now();
        for (void* role : roles) {
            // A fresh copy for each role, since the call takes a mutable pointer and the sweeps
            // below still need the original walk.
            zeph::Vector3 v = walk;
            benchmark::DoNotOptimize(world->MoveRoleController(role, &v, t, &result));
        }
        auto middle = std::chrono::steady_clock::now();
        for (void* role : roles) {
            zeph::VqBulletRoleController* controller = world->GetController(role);
            zeph::ShapePhantom* phantom = controller->GetPhantom();
            const btVector3 from = phantom->m_pGhostObject->getWorldTransform().getOrigin();
            const btVector3 to = from + btVector3(walk.x, walk.y, walk.z) * t;
            btCollisionWorld::ClosestConvexResultCallback callback(from, to);
            // The phantom's own group and mask let the bare sweep filter by the same values as the
            // role's ghost.
            callback.m_collisionFilterGroup = phantom->m_nGroup;
            callback.m_collisionFilterMask = phantom->m_nMask;
            bare->convexSweepTest(phantom->m_pConvexShape, btTransform(btQuaternion::getIdentity(), from),
                                  btTransform(btQuaternion::getIdentity(), to), callback, 0);
            benchmark::DoNotOptimize(callback.hasHit());
        }
        auto end = std::chrono::steady_clock::now();
        rolesSeconds += std::chrono::duration<double>(middle - start).count();
        bareSeconds += std::chrono::duration<double>(end - middle).count();
    }
    // Microseconds per frame for all roles together; divide by count for one role.
    state.counters["roles_us"] = rolesSeconds * 1e6 / static_cast<double>(state.iterations());
    state.counters["bare_us"] = bareSeconds * 1e6 / static_cast<double>(state.iterations());
    state.counters["ratio"] = bareSeconds > 0 ? rolesSeconds / bareSeconds : 0;
    world->Release();
}
BENCHMARK(BM_RoleControllersBesideBareSweeps)->Arg(200);

}  // namespace

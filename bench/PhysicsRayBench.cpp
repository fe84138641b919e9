// A picking ray through the physics operator beside a bare Bullet ray test on the same world:
// a height-field ground and a grid of box-mesh models. Each round casts one ray both ways, the
// order turning from round to round so that neither always meets the caches the other warmed;
// "ratio" is the median over the rounds of the operator's time over the bare test's.
#include <benchmark/benchmark.h>

#include <vector>

#include "BenchRounds.h"

#include "engine/src/phyXBullet/vq_BulletPhysics.h"
#include "physics/GamePhyX.h"
#include "physics/PhysOper.h"

namespace {

void BuildWorld(zeph::CGamePhyX* layer, int models)
{
    layer->SetTerrainParams(0, 64, 64, 4.0f);
    std::vector<float> heights(65 * 65);
    for (size_t i = 0; i < heights.size(); ++i) heights[i] = static_cast<float>(i % 7) * 0.1f;
    zeph::PhyxTerrainDesc ground;
    ground.heights = heights.data();
    layer->CreateTerrain(ground);
    const float v[8][3] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}, {-1, -1, 3}, {1, -1, 3}, {1, 1, 3}, {-1, 1, 3}};
    const uint16_t t[36] = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                            1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7};
    zeph::IQ7PhyxWorld* world = layer->GetWorld();
    zeph::HPHYXMESH mesh = world->CreateTriangleMesh(8, &v[0][0], 36, t, nullptr);
    for (int i = 0; i < models; ++i) {
        zeph::PhyxActorDesc desc;
        desc.mesh = mesh;
        desc.position[0] = 8.0f + static_cast<float>(i % 30) * 8.0f;
        desc.position[1] = 8.0f + static_cast<float>(i / 30) * 8.0f;
        desc.group = 1;
        world->CreatePhyxActor(desc);
    }
}

void BM_PickingRayThroughOperator(benchmark::State& state)
{
    zeph::CGamePhyX* layer = zeph::GetGamePhyX();
    BuildWorld(layer, static_cast<int>(state.range(0)));
    zeph::CPhysOper* oper = GetPhysOperGlobal().get();
    btDiscreteDynamicsWorld* bare = static_cast<zeph::VqBulletPhysics*>(layer->GetWorld())->GetDynamicsWorld();
    // A round lasts microseconds: the wall clock, whose read costs far less than the thread's.
    benchrounds::Rounds rounds(benchrounds::WallSeconds);
    int hits = 0;
    int i = 0;
    for (auto _ : state) {
        // A slanted camera ray, as picking casts it, over a different part of the map each time.
        const float x = 4.0f + static_cast<float>(i++ % 60) * 4.0f;
        const zeph::Vector3 from(x, -50, 120), to(x, 250, -20);
        rounds.Run(
            [&] {
                zeph::PhysNodeHit hit;
                hits += oper->RaycastClosest(&from, &to, &hit, zeph::kRaycastTerrainAndObjects);
            },
            [&] {
                btCollisionWorld::ClosestRayResultCallback callback(btVector3(from.x, from.y, from.z),
                                                                    btVector3(to.x, to.y, to.z));
                callback.m_collisionFilterGroup = 1;
                callback.m_collisionFilterMask = 134;
                bare->rayTest(callback.m_rayFromWorld, callback.m_rayToWorld, callback);
                benchmark::DoNotOptimize(callback.hasHit());
            });
    }
    rounds.Report(state, "operator_us", "bare_us", 1e6);
    state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
    zeph::DeleteGamePhyX();
}
BENCHMARK(BM_PickingRayThroughOperator)->Arg(100)->Arg(600);

}  // namespace

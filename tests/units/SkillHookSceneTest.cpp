// A hook's pieces in the scene: the head and the links hang under the scene root while the hook
// lives, point along its way, and are gone when it ends or starts again.
#include <algorithm>
#include <cmath>
#include <vector>

#include "SkillEffectFixture.h"
#include "Ludrack/skills/SkillHook.h"
#include "zeph_entity.h"
#include "zeph_scene.h"

namespace unitstest {
namespace {

using HookScene = SkillEffectTest;

constexpr float kSpacing = 0.32f;
const zeph::Vector3 kWay(std::sqrt(0.5f), std::sqrt(0.5f), 0.0f);  // towards (100, 100) from the origin

zeph::CNode* Root() { return zeph::GetSceneManager(0)->GetRootNode(); }

std::vector<zeph::CNode*> Children()
{
    std::vector<zeph::CNode*> children;
    for (int i = 0; i < Root()->GetChildCount(); ++i) children.push_back(Root()->GetChild(i));
    return children;
}

// The root's children that were not there before the hook.
std::vector<zeph::CNode*> Added(const std::vector<zeph::CNode*>& before)
{
    std::vector<zeph::CNode*> added;
    for (zeph::CNode* child : Children())
        if (std::find(before.begin(), before.end(), child) == before.end()) added.push_back(child);
    return added;
}

ref_ptr<CSkillHook> StartHook(float length)
{
    ref_ptr<CSkillHook> hook(new CSkillHook());
    EXPECT_TRUE(hook->Start(zeph::Vector3(100, 100, 0), zeph::Vector3(0, 0, 0), 3.2f, length, 1, 3.2f));
    return hook;
}

float Along(const zeph::Vector3& at) { return at.x * kWay.x + at.y * kWay.y; }

}  // namespace

TEST_F(HookScene, HeadAndLinksHangInTheSceneUntilTheHookEnds)
{
    const std::vector<zeph::CNode*> before = Children();
    ref_ptr<CSkillHook> hook = StartHook(1.0f);
    ref_ptr<zeph::CEntity> head = hook->GetHead();
    ASSERT_TRUE(head);
    EXPECT_EQ(head->GetParent(), Root());
    EXPECT_EQ(Added(before), std::vector<zeph::CNode*>{head.get()});

    EXPECT_FALSE(hook->Update(1050));
    ASSERT_EQ(hook->GetLinkCount(), 5);
    std::vector<zeph::CNode*> links = Added(before);
    links.erase(std::remove(links.begin(), links.end(), head.get()), links.end());
    ASSERT_EQ(links.size(), 5u) << "every link hangs under the root";
    std::vector<float> places;
    for (zeph::CNode* link : links) {
        places.push_back(Along(link->GetPos()));
        // The link model lies along -z; turned, it points along the hook's way.
        const zeph::Vector3 axis = link->GetRotate() * zeph::Vector3(0, 0, -1);
        EXPECT_NEAR(axis.x, kWay.x, 1e-4f);
        EXPECT_NEAR(axis.y, kWay.y, 1e-4f);
        EXPECT_NEAR(axis.z, 0.0f, 1e-4f);
    }
    std::sort(places.begin(), places.end());
    for (size_t i = 0; i < places.size(); ++i) EXPECT_NEAR(places[i], kSpacing * static_cast<float>(i), 1e-4f) << i;

    // On the way back the head rides the last link left, pointing as it does.
    bool over = false;
    for (int step = 0; step < 20 && !over; ++step) {
        over = hook->Update(101);
        if (over) break;
        const int count = hook->GetLinkCount();
        ASSERT_GT(count, 0);
        EXPECT_NEAR(Along(head->GetPos()), kSpacing * static_cast<float>(count - 1), 1e-4f) << count;
        EXPECT_EQ(Added(before).size(), static_cast<size_t>(count) + 1) << count;
        const zeph::Vector3 axis = head->GetRotate() * zeph::Vector3(0, 0, -1);
        EXPECT_NEAR(axis.x, kWay.x, 1e-4f) << count;
    }
    EXPECT_TRUE(over);
    EXPECT_TRUE(Added(before).empty()) << "neither head nor links stay in the scene";
    EXPECT_EQ(head->GetParent(), nullptr);
}

TEST_F(HookScene, StartingAgainLeavesNoOldLinks)
{
    const std::vector<zeph::CNode*> before = Children();
    ref_ptr<CSkillHook> hook = StartHook(100.0f);
    ref_ptr<zeph::CEntity> oldHead = hook->GetHead();
    hook->Update(1050);
    ASSERT_EQ(hook->GetLinkCount(), 11);
    ASSERT_TRUE(hook->Start(zeph::Vector3(100, 100, 0), zeph::Vector3(0, 0, 0), 3.2f, 100.0f, 1, 3.2f));
    EXPECT_EQ(hook->GetLinkCount(), 0);
    EXPECT_EQ(oldHead->GetParent(), nullptr);
    EXPECT_EQ(Added(before), std::vector<zeph::CNode*>{hook->GetHead()});
    hook->Update(250);
    EXPECT_EQ(hook->GetLinkCount(), 3) << "the new hook lays its own links from the start";
    EXPECT_NEAR(Along(hook->GetHead()->GetPos()), 2 * kSpacing, 1e-4f);
}

}  // namespace unitstest

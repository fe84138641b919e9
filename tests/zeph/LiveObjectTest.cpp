// The layer's live-object counts: each counted class counts its objects while they exist, a
// derived object counting for its base class too.
#include <gtest/gtest.h>

#include "zeph.h"

TEST(LiveObjects, EachClassCountsItsObjectsWhileTheyExist)
{
    using zeph::LiveObjectCount;
    const long nodes = LiveObjectCount(zeph::LIVE_NODE);
    const long effects = LiveObjectCount(zeph::LIVE_EFFECT);
    {
        ref_ptr<zeph::CEffect> effect(new zeph::CEffect("fx/a.eff"));
        ref_ptr<zeph::CNode> node(zeph::CreateNode());
        EXPECT_EQ(LiveObjectCount(zeph::LIVE_NODE), nodes + 2);
        EXPECT_EQ(LiveObjectCount(zeph::LIVE_EFFECT), effects + 1);
        ref_ptr<zeph::CNode> again(effect.get());
        EXPECT_EQ(LiveObjectCount(zeph::LIVE_EFFECT), effects + 1) << "a second reference is no second object";
    }
    EXPECT_EQ(LiveObjectCount(zeph::LIVE_NODE), nodes);
    EXPECT_EQ(LiveObjectCount(zeph::LIVE_EFFECT), effects);
    EXPECT_EQ(LiveObjectCount(zeph::LIVE_CLASS_COUNT), 0);
}

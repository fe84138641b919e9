#include <gtest/gtest.h>

#include <random>

#include "Ludrack/view/HeadTopBoxHeight.h"
#include "zeph_node.h"

namespace {

// What the display lifted units by before: the whole world box, then its height.
float WholeBoxHeight(const zeph::CNode& node)
{
    const zeph::AxisAlignedBox box = node.GetWorldBoundingBox();
    return box.isFinite() ? box.getMaximum().z - box.getMinimum().z : 0.0f;
}

}  // namespace

// Nodes turned, scaled and moved, alone and under turned parents: the height of the corners' z
// is the whole box's to the last bit; boxes that are not finite have none.
TEST(HeadTopBoxHeight, TheCornersGiveTheWholeBoxsHeight)
{
    std::mt19937 random(3121);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
    for (int i = 0; i < 500; ++i) {
        ref_ptr<zeph::CNode> parent(new zeph::CNode());
        ref_ptr<zeph::CNode> node(new zeph::CNode());
        if (i % 2) parent->AddChild(node.get());
        parent->SetRotate(uniform(-3.2f, 3.2f), uniform(-3.2f, 3.2f), uniform(-3.2f, 3.2f));
        parent->SetScale(uniform(0.1f, 3.0f), uniform(0.1f, 3.0f), uniform(0.1f, 3.0f));
        parent->SetPos(uniform(-500, 500), uniform(-500, 500), uniform(-50, 50));
        node->SetRotate(zeph::Quaternion(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1), uniform(-1, 1)));
        node->SetScale(uniform(0.1f, 4.0f), uniform(0.1f, 4.0f), uniform(0.1f, 4.0f));
        node->SetPos(uniform(-1000, 1000), uniform(-1000, 1000), uniform(-100, 100));
        const zeph::Vector3 lo(uniform(-5, 0), uniform(-5, 0), uniform(-5, 0));
        node->SetBoundingBox(zeph::AxisAlignedBox(lo, lo + zeph::Vector3(uniform(0, 9), uniform(0, 9), uniform(0, 9))));
        const float want = WholeBoxHeight(*node);
        const float got = HeadTopBoxHeight(*node);
        ASSERT_TRUE(got == want) << i << ": " << got << " for " << want;
    }
    ref_ptr<zeph::CNode> bare(new zeph::CNode());
    bare->SetBoundingBox(zeph::AxisAlignedBox());
    EXPECT_EQ(HeadTopBoxHeight(*bare), 0.0f) << "null box";
    bare->SetBoundingBox(zeph::AxisAlignedBox(zeph::AxisAlignedBox::EXTENT_INFINITE));
    EXPECT_EQ(HeadTopBoxHeight(*bare), 0.0f) << "infinite box";
}

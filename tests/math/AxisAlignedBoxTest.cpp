/*
 * Checks the box type's three kinds, null, finite and infinite, and how they behave when copied,
 * intersected, merged and transformed. The kind is decided before the corners: null meets nothing
 * and adds nothing to a size, while infinite absorbs what is merged with it. Corners matter for
 * finite boxes alone, and the tests build them from small whole numbers so that results can be
 * followed by hand.
 */
#include <gtest/gtest.h>
#include <cmath>

#include "types/MathUtil.h"

using zeph::AxisAlignedBox;
using zeph::Vector3;

TEST(AxisAlignedBox, CopyKeepsKindAndTakesCornersOnlyFromFiniteBoxes)
{
    AxisAlignedBox finite(Vector3(-2, -3, -4), Vector3(2, 3, 4));
    AxisAlignedBox copy(finite);
    EXPECT_TRUE(copy.isFinite());
    EXPECT_EQ(copy.getMinimum(), Vector3(-2, -3, -4));

    for (AxisAlignedBox::Extent kind : {AxisAlignedBox::EXTENT_NULL, AxisAlignedBox::EXTENT_INFINITE}) {
        AxisAlignedBox source(Vector3(5, 5, 5), Vector3(6, 6, 6));
        // The source had corners 5 to 6 while finite. Neither these nor the assigned box's earlier
        // corners may show through in the copies.
        if (kind == AxisAlignedBox::EXTENT_NULL) source.setNull(); else source.setInfinite();
        const AxisAlignedBox constructed(source);
        AxisAlignedBox assigned(finite);
        assigned = source;
        // The cast gives both pointers one type; a braced list of mixed pointer types cannot be
        // deduced in a range-for.
        for (const AxisAlignedBox* b : {&constructed, static_cast<const AxisAlignedBox*>(&assigned)}) {
            EXPECT_EQ(b->getExtent(), kind);
            EXPECT_EQ(b->getMinimum(), Vector3(0, 0, 0));
            EXPECT_EQ(b->getMaximum(), Vector3(1, 1, 1));
            // A height taken from the copy of a box that is not finite reads 1.
            EXPECT_EQ(b->getMaximum().z - b->getMinimum().z, 1.0f);
        }
    }
}

TEST(AxisAlignedBox, IntersectionRules)
{
    const AxisAlignedBox unit(Vector3(0, 0, 0), Vector3(1, 1, 1));
    const AxisAlignedBox touching(Vector3(1, 0, 0), Vector3(2, 1, 1));
    const AxisAlignedBox apart(Vector3(1.01f, 0, 0), Vector3(2, 1, 1));
    const AxisAlignedBox apartInZ(Vector3(0, 0, 2), Vector3(1, 1, 3));
    const AxisAlignedBox none;
    const AxisAlignedBox all(AxisAlignedBox::EXTENT_INFINITE);

    // Sharing only the face x = 1 counts as meeting, as the bounds are inclusive; a gap of 0.01
    // does not.
    EXPECT_TRUE(unit.intersects(touching));
    EXPECT_TRUE(touching.intersects(unit));
    EXPECT_FALSE(unit.intersects(apart));
    EXPECT_FALSE(unit.intersects(apartInZ));
    EXPECT_FALSE(unit.intersects(none));
    // Null wins over infinite.
    EXPECT_FALSE(all.intersects(none));
    EXPECT_FALSE(none.intersects(none));
    EXPECT_TRUE(all.intersects(unit));
    EXPECT_TRUE(unit.intersects(all));
    EXPECT_TRUE(all.intersects(all));
}

TEST(AxisAlignedBox, MergeAndTransform)
{
    AxisAlignedBox box;
    box.merge(AxisAlignedBox(Vector3(1, 1, 1), Vector3(2, 2, 2)));
    // The first merge replaces the null box outright. The point then stretches x down to -1 and y
    // up to 5, while z = 1.5 already lies inside.
    box.merge(Vector3(-1, 5, 1.5f));
    EXPECT_TRUE(box.isFinite());
    EXPECT_EQ(box.getMinimum(), Vector3(-1, 1, 1));
    EXPECT_EQ(box.getMaximum(), Vector3(2, 5, 2));
    EXPECT_EQ(box.getSize(), Vector3(3, 4, 1));
    EXPECT_EQ(AxisAlignedBox().getSize(), Vector3(0, 0, 0));

    // A quarter turn about z and a shift: x extent becomes y extent.
    AxisAlignedBox moved(Vector3(0, 0, 0), Vector3(2, 1, 1));
    // Cosine and sine of 45 degrees, half the quarter turn. The turn maps (x, y) to (-y, x), so y
    // 0..1 becomes x -1..0 and, shifted by 10, 9..10.
    const float h = std::sqrt(0.5f);
    moved.transformAffine(zeph::Matrix4::makeTransform(Vector3(10, 0, 0), Vector3(1, 1, 1),
                                                       zeph::Quaternion(h, 0, 0, h)));
    EXPECT_NEAR(moved.getMinimum().x, 9, 1e-5f);
    EXPECT_NEAR(moved.getMaximum().x, 10, 1e-5f);
    EXPECT_NEAR(moved.getMinimum().y, 0, 1e-5f);
    EXPECT_NEAR(moved.getMaximum().y, 2, 1e-5f);

    AxisAlignedBox all(AxisAlignedBox::EXTENT_INFINITE);
    all.merge(AxisAlignedBox(Vector3(0, 0, 0), Vector3(1, 1, 1)));
    EXPECT_TRUE(all.isInfinite());
    box.merge(all);
    EXPECT_TRUE(box.isInfinite());
}

#include <gtest/gtest.h>

#include "types/Referenced.h"

namespace {
struct Node : CReferenced {
    explicit Node(int* deleted) : m_pDeleted(deleted) {}
    ~Node() override { ++*m_pDeleted; }
    int* m_pDeleted;
    ref_ptr<Node> m_pNext;
};
}  // namespace

TEST(Referenced, LastUnrefDeletesAndReturnsZero)
{
    int deleted = 0;
    auto* n = new Node(&deleted);
    EXPECT_EQ(n->ref(), 1);
    EXPECT_EQ(n->ref(), 2);
    EXPECT_EQ(n->unref(), 1);
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(n->unref(), 0);
    EXPECT_EQ(deleted, 1);
}

// Replacing a pointer by one that the old object owns must not lose the new object, whether the
// new one is copied or moved in.
TEST(Referenced, AssignFromPointerOwnedByTheReleasedObject)
{
    for (bool move : {false, true}) {
        int deleted = 0;
        ref_ptr<Node> head(new Node(&deleted));
        Node* second = new Node(&deleted);
        head->m_pNext = second;
        if (move)
            head = std::move(head->m_pNext);
        else
            head = head->m_pNext;
        EXPECT_EQ(deleted, 1) << "move " << move;
        ASSERT_EQ(head.get(), second);
        EXPECT_EQ(second->refCount(), 1);
        head.release();
        EXPECT_EQ(deleted, 2);
    }
}

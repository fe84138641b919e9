/*
 * Checks the reference counting of ref_ptr and CReferenced with an object whose destructor raises
 * a counter kept by the test.
 */
#include <gtest/gtest.h>
#include "types/Referenced.h"

namespace {
struct Counted : CReferenced {
    explicit Counted(int* deleted) : m_pDeleted(deleted) {}
    ~Counted() override { ++*m_pDeleted; }
    int* m_pDeleted;
};
}

TEST(RefPtr, CopyAndReleaseBalanceTheCount)
{
    int deleted = 0;
    ref_ptr<Counted> a(new Counted(&deleted));
    {
        ref_ptr<Counted> b = a;
        EXPECT_EQ(a->refCount(), 2);
        b = b;  // self-assignment keeps the object
        EXPECT_EQ(a->refCount(), 2);
    }
    EXPECT_EQ(a->refCount(), 1);
    RefPtrRelease(a);
    EXPECT_FALSE(a);
    EXPECT_EQ(deleted, 1);
}

TEST(RefPtr, UnrefBelowZeroNeverDestroys)
{
    int deleted = 0;
    auto* c = new Counted(&deleted);
    // A new object starts at zero, so this goes to -1 without destroying it, and the test has to
    // delete it itself.
    EXPECT_EQ(c->unref(), -1);
    EXPECT_EQ(deleted, 0);
    delete c;
}

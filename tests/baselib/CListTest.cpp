/*
 * Checks the untyped pointer array and the typed list for order, bounds and ownership. The array
 * tests store made-up addresses and compare whole contents after a series of edits. The list tests
 * store objects that count their own destruction, so each step shows whether the list deleted an
 * element or merely let go of it.
 */
#include "BaseLib/CList.h"
#include "BaseLib/CStdPtrArray.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

using BaseLib::CList;
using BaseLib::CStdPtrArray;

namespace {

// The count lives outside the object so it can be read after the object is gone; it must outlive
// every instance.
struct Tracked {
    explicit Tracked(int* counter) : m_pDestroyed(counter) {}
    ~Tracked() { ++*m_pDestroyed; }
    int* m_pDestroyed;
};

std::vector<void*> Contents(const CStdPtrArray& array)
{
    std::vector<void*> out;
    for (int i = 0; i < array.GetSize(); ++i) out.push_back(array.GetAt(i));
    return out;
}

// Gives distinct values that are compared but never dereferenced: Ptr(3) is address 12. Ptr(0)
// would be null, which GetAt also returns for a bad index.
void* Ptr(int n)
{
    return reinterpret_cast<void*>(static_cast<uintptr_t>(n) * 4);
}

} // namespace

TEST(CStdPtrArray, GrowsInsertsAndRemovesInOrder)
{
    CStdPtrArray array;
    EXPECT_TRUE(array.IsEmpty());
    EXPECT_EQ(array.GetAt(0), nullptr);
    for (int i = 1; i <= 1000; ++i) ASSERT_TRUE(array.Add(Ptr(i)));
    EXPECT_EQ(array.GetSize(), 1000);
    EXPECT_EQ(array.GetAt(999), Ptr(1000));
    EXPECT_EQ(array[500], Ptr(501));

    // With 1000 elements the last valid index is 999, so 1000 is the first one past the end.
    const int outOfRange[] = {-1, 1000, 1 << 30};
    for (int index : outOfRange) {
        EXPECT_EQ(array.GetAt(index), nullptr);
        EXPECT_FALSE(array.SetAt(index, Ptr(7)));
        EXPECT_FALSE(array.Remove(index));
    }
    // Inserting at the size itself appends, so 1001 is the first index refused here.
    EXPECT_FALSE(array.InsertAt(-1, Ptr(7)));
    EXPECT_FALSE(array.InsertAt(1001, Ptr(7)));
    EXPECT_EQ(array.GetSize(), 1000);

    array.Empty();
    EXPECT_TRUE(array.IsEmpty());
    ASSERT_TRUE(array.Add(Ptr(2)));
    // The array grows from {2} to {1,2}, {1,2,4} by appending at index 2, then {1,2,3,4}.
    ASSERT_TRUE(array.InsertAt(0, Ptr(1)));
    ASSERT_TRUE(array.InsertAt(2, Ptr(4)));
    ASSERT_TRUE(array.InsertAt(2, Ptr(3)));
    ASSERT_TRUE(array.Add(nullptr));
    EXPECT_EQ(Contents(array), (std::vector<void*>{Ptr(1), Ptr(2), Ptr(3), Ptr(4), nullptr}));
    EXPECT_EQ(array.Find(Ptr(3)), 2);
    EXPECT_EQ(array.Find(nullptr), 4);
    EXPECT_EQ(array.Find(Ptr(9)), -1);
    ASSERT_TRUE(array.Remove(0));
    ASSERT_TRUE(array.SetAt(1, Ptr(9)));
    EXPECT_EQ(Contents(array), (std::vector<void*>{Ptr(2), Ptr(9), Ptr(4), nullptr}));
}

TEST(CList, OwningListDeletesItsNonNullElements)
{
    int destroyed = 0;
    {
        CList<Tracked> list;
        ASSERT_TRUE(list.IsOwner());
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(list.Add(new Tracked(&destroyed)));
        ASSERT_TRUE(list.Add(nullptr));
        // The null takes a slot like any element: three, the null and this one make five.
        ASSERT_TRUE(list.InsertAt(0, new Tracked(&destroyed)));
        EXPECT_EQ(list.GetSize(), 5);

        ASSERT_TRUE(list.Delete(0));
        EXPECT_EQ(destroyed, 1);
        EXPECT_FALSE(list.Delete(10));
        // Detach passes ownership to the caller, so the count moves only when the unique_ptr is
        // reset.
        std::unique_ptr<Tracked> detached(list.Detach(0));
        EXPECT_EQ(destroyed, 1);
        EXPECT_EQ(list.GetSize(), 3);
        detached.reset();
        EXPECT_EQ(destroyed, 2);

        list.Empty();
        // Two objects and the null remained; the null adds nothing to the count.
        EXPECT_EQ(destroyed, 4);
        EXPECT_TRUE(list.IsEmpty());
        ASSERT_TRUE(list.Add(new Tracked(&destroyed)));
    }
    EXPECT_EQ(destroyed, 5);   // the destructor empties the list
}

TEST(CList, NonOwningListDeletesNothing)
{
    int destroyed = 0;
    Tracked a(&destroyed), b(&destroyed);
    {
        CList<Tracked> list(false);
        ASSERT_TRUE(list.Add(&a));
        ASSERT_TRUE(list.Add(&b));
        EXPECT_EQ(list.Find(&b), 1);
        EXPECT_EQ(list[1], &b);
        ASSERT_TRUE(list.Delete(0));
        EXPECT_EQ(list.GetAt(0), &b);
        list.Empty();
        // Leaves an element in place so that the destructor is tested as well as Delete and Empty.
        ASSERT_TRUE(list.Add(&a));
    }
    EXPECT_EQ(destroyed, 0);
}

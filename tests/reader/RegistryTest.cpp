/*
 * Tests two containers directly, without loading the plug-in: the registry that finds readers by
 * identifier, and an owning list with a built-in cursor. Each test builds its own module or list,
 * so the order of tests does not matter. The registry tests pin down which identifiers match and
 * who may remove an entry; the list tests follow the cursor through walks and removals.
 */
#include "reader/DllModule.h"
#include "reader/IListImpl.h"
#include "reader/Locker.h"
#include <gtest/gtest.h>
#include <string>

namespace {

// Readers are only compared, never used, by the registry.
int g_readerA, g_readerB;
CQuillbox* const kReaderA = reinterpret_cast<CQuillbox*>(&g_readerA);
CQuillbox* const kReaderB = reinterpret_cast<CQuillbox*>(&g_readerB);

// Identifiers compare as text, not as numbers: "00123" does not find "123", nor does a prefix or a
// longer string. Empty and null identifiers find nothing.
TEST(RegistryTest, FindsByWholeCaseSensitiveIdentifier)
{
    DllModule module;
    module.AddReader(L"123", kReaderA);
    module.AddReader(L"Act", kReaderB);
    struct Case {
        const wchar_t* pszId;
        CQuillbox* pExpected;
    } cases[] = {
        {L"123", kReaderA}, {L"00123", nullptr}, {L"12", nullptr}, {L"1234", nullptr},
        {L"Act", kReaderB}, {L"act", nullptr}, {L"ACT", nullptr}, {L"", nullptr}, {nullptr, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.pExpected, module.FindReader(c.pszId)) << (c.pszId ? testing::PrintToString(std::wstring(c.pszId)) : "null");
}

TEST(RegistryTest, DuplicateAddLeavesTheFirstEntry)
{
    DllModule module;
    module.AddReader(L"7", kReaderA);
    module.AddReader(L"7", kReaderB);
    // Repeating the first pair exactly must not add a second entry either.
    module.AddReader(L"7", kReaderA);
    EXPECT_EQ(1, module.GetReaderCount());
    EXPECT_EQ(kReaderA, module.FindReader(L"7"));
}

TEST(RegistryTest, RemoveTakesOnlyTheMatchingEntry)
{
    DllModule module;
    module.AddReader(L"1", kReaderA);
    module.AddReader(L"2", kReaderB);
    module.AddReader(L"3", kReaderA);
    module.RemoveReader(L"2");
    // Unknown and null identifiers are ignored, so three entries less the one for "2" leave 2.
    module.RemoveReader(L"9");
    module.RemoveReader(nullptr);
    EXPECT_EQ(2, module.GetReaderCount());
    EXPECT_EQ(nullptr, module.FindReader(L"2"));
    EXPECT_EQ(kReaderA, module.FindReader(L"1"));
    EXPECT_EQ(kReaderA, module.FindReader(L"3"));
}

// RemoveReaderEntry needs both the identifier and the reader to match, so a reader that never got
// the entry cannot remove another's.
TEST(RegistryTest, OwnerRemovalLeavesAnotherReadersEntry)
{
    DllModule module;
    module.AddReader(L"5", kReaderB);
    module.RemoveReaderEntry(L"5", kReaderA);
    EXPECT_EQ(kReaderB, module.FindReader(L"5"));
    module.RemoveReaderEntry(L"5", kReaderB);
    EXPECT_EQ(nullptr, module.FindReader(L"5"));
}

// A cut identifier would let a long one find, or remove, the entry of its prefix.
TEST(RegistryTest, OverlongIdentifiersAreRefusedConsistently)
{
    DllModule module;
    // The limit lies between these two: 511 characters are accepted, 512 refused.
    std::wstring id511(511, L'1');
    std::wstring id512(512, L'1');
    std::wstring id100k(100000, L'1');
    module.AddReader(id511.c_str(), kReaderA);
    module.AddReader(id512.c_str(), kReaderB);
    module.AddReader(id100k.c_str(), kReaderB);
    EXPECT_EQ(1, module.GetReaderCount());
    EXPECT_EQ(kReaderA, module.FindReader(id511.c_str()));
    EXPECT_EQ(nullptr, module.FindReader(id512.c_str()));
    EXPECT_EQ(nullptr, module.FindReader(id100k.c_str()));
    module.RemoveReader(id512.c_str());
    // Passes the reader that does own the 511-character entry, so only the refused identifier can
    // be what keeps that entry in place.
    module.RemoveReaderEntry(id100k.c_str(), kReaderA);
    EXPECT_EQ(kReaderA, module.FindReader(id511.c_str()));
    EXPECT_TRUE(DllModule::IsValidId(id511.c_str()));
    EXPECT_FALSE(DllModule::IsValidId(id512.c_str()));
}

struct Item {
    explicit Item(int value) : m_nValue(value) {}
    int m_nValue;
};

using ItemList = base::IListImpl<Item, base::Locker>;

// The list takes ownership; the returned pointer serves for comparing and removing, and is good
// only while the list keeps the item.
Item* AddItem(ItemList& list, int value)
{
    auto item = std::make_unique<Item>(value);
    Item* raw = item.get();
    list.Add(std::move(item));
    return raw;
}

TEST(IListImplTest, CursorWalkAndBounds)
{
    ItemList list;
    EXPECT_EQ(nullptr, list.First());
    // A Next that finds nothing must not move the cursor: after the two additions below, the walk
    // still starts at the first item.
    EXPECT_EQ(nullptr, list.Next());
    Item* first = AddItem(list, 1);
    AddItem(list, 2);
    EXPECT_EQ(0, list.GetUserValue());
    EXPECT_EQ(first, list.First());
    EXPECT_EQ(first, list.Next()) << "First does not advance the cursor";
    EXPECT_EQ(2, list.Next()->m_nValue);
    EXPECT_EQ(nullptr, list.Next());
    list.ResetCursor();
    EXPECT_EQ(first, list.Next());
    EXPECT_EQ(nullptr, list.GetAt(2));
    EXPECT_EQ(nullptr, list.GetAt(-1));
    EXPECT_EQ(2, list.GetAt(1)->m_nValue);
}

// Items hold 1 to 4, and the cursor acts as the index Next reads. After two Next calls it is 2;
// removing index 0 leaves 2, 3, 4 and moves it to 1, so Next gives 3. Removing index 2, right at
// the cursor, also moves it back, so 2 is given a second time. Removing index 3 lies beyond it and
// changes nothing. A cursor at 0 stays there.
TEST(IListImplTest, RemoveMovesTheCursorBackWhenAtOrPastTheEntry)
{
    struct Case {
        int nAdvance;   // Next calls before the removal
        int nRemove;    // index removed
        int nExpected;  // value Next gives afterwards (0: end)
    } cases[] = {
        {2, 0, 3}, {2, 1, 3}, {2, 2, 2}, {2, 3, 3}, {0, 0, 2}, {4, 3, 0}, {1, 0, 2},
    };
    for (const Case& c : cases) {
        ItemList list;
        Item* items[4];
        for (int i = 0; i < 4; ++i) items[i] = AddItem(list, i + 1);
        list.ResetCursor();
        for (int i = 0; i < c.nAdvance; ++i) list.Next();
        // Remove returns the count that is left.
        EXPECT_EQ(3, list.Remove(items[c.nRemove]));
        Item* next = list.Next();
        EXPECT_EQ(c.nExpected, next ? next->m_nValue : 0) << c.nAdvance << "/" << c.nRemove;
    }
}

TEST(IListImplTest, RemovingAStrangerOrClearing)
{
    ItemList list;
    AddItem(list, 1);
    // Lives on the stack, so Remove must leave an item it does not hold untouched and return the
    // unchanged count.
    Item stranger(9);
    EXPECT_EQ(1, list.Remove(&stranger));
    EXPECT_EQ(1, list.Remove(nullptr));
    list.Clear();
    EXPECT_EQ(0, list.GetCount());
    EXPECT_EQ(nullptr, list.First());
}

} // namespace

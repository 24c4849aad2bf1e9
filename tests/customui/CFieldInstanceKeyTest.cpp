#include "CFieldInstanceKey.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <unordered_map>

namespace {

// The buckets a container's table of shown cells uses for a form of this shape, and the
// most keys that share one.
struct Spread {
    size_t used = 0, largest = 0, keys = 0;
};

Spread SpreadOf(int plainFields, int groupFields, int groupRows)
{
    std::unordered_map<CFieldInstanceKey, int, CFieldInstanceKey::Hash> table;
    for (int f = 0; f < plainFields; ++f) table[{f, 0}] = f;
    for (int f = 0; f < groupFields; ++f)
        for (int r = 0; r < groupRows; ++r) table[{plainFields + f, r}] = r;
    Spread s;
    s.keys = table.size();
    for (size_t b = 0; b < table.bucket_count(); ++b) {
        const size_t n = table.bucket_size(b);
        s.used += n > 0 ? 1 : 0;
        s.largest = std::max(s.largest, n);
    }
    return s;
}

} // namespace

// Fields outside groups all have row 0: they once shared a single bucket, which made a large
// form's cells take quadratic time to build and each look-up a walk through all of them.
TEST(CFieldInstanceKey, ShownCellsSpreadOverTheBuckets)
{
    const struct {
        int plain, groupFields, rows;
    } forms[] = {{2000, 0, 0}, {5000, 0, 0}, {100, 20, 200}, {0, 3, 1000}};
    for (const auto& form : forms) {
        const Spread s = SpreadOf(form.plain, form.groupFields, form.rows);
        SCOPED_TRACE(testing::Message() << form.plain << " plain fields, " << form.groupFields << " x " << form.rows << " group cells");
        EXPECT_LE(s.largest, 8u);
        EXPECT_GE(s.used * 2, s.keys) << "fewer buckets in use than half the keys";
    }
}

TEST(CFieldInstanceKey, FieldAndRowBothTellKeysApart)
{
    std::unordered_map<CFieldInstanceKey, int, CFieldInstanceKey::Hash> table;
    table[{1, 0}] = 10;
    table[{0, 1}] = 1;
    table[{1, 1}] = 11;
    EXPECT_EQ(table.size(), 3u);
    EXPECT_EQ((table[{1, 0}]), 10);
    EXPECT_EQ((table[{0, 1}]), 1);
    EXPECT_EQ(table.count({2, 0}), 0u);
}

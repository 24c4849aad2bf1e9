/*
 * Checks the text class against fixed expected values. The first test walks a table in which each
 * row builds one string through a lambda, and a single loop compares its text and length. A row
 * that has to prove more than one thing therefore folds its findings into the string it returns.
 * The second test calls the searches and comparisons directly, on an empty string and on one path.
 */
#include <DuiLib/UIlib.h>
#include <gtest/gtest.h>
#include <functional>
#include <string>

using DuiLib::CDuiString;

namespace {

struct StringCase {
    const char* what;
    std::function<CDuiString()> make;
    const wchar_t* expected;
};

} // namespace

TEST(CDuiString, EditsGiveTheExpectedText)
{
    const StringCase cases[] = {
        {"null", [] { return CDuiString(nullptr); }, L""},
        {"length limit", [] { return CDuiString(L"abcdef", 3); }, L"abc"},
        {"length past the end", [] { return CDuiString(L"ab", 10); }, L"ab"},
        {"one character", [] { return CDuiString(L'x'); }, L"x"},
        {"append grows", [] {
             // A hundred appends of two characters give 200, so Mid(196) returns the last four.
             // The text must survive every growth of the buffer on the way there.
             CDuiString s;
             for (int i = 0; i < 100; ++i) s += L"ab";
             return s.Mid(196);
         }, L"abab"},
        {"append itself", [] {
             CDuiString s(L"abc");
             // The source of both appends is the string's own buffer, which may move while it
             // grows. "abc" becomes "abcabc", and offset 4 of that adds "bc".
             s += s;
             s += s.GetData() + 4;
             return s;
         }, L"abcabcbc"},
        {"assign part of itself", [] {
             CDuiString s(L"hello world");
             // The source overlaps the target: index 6 is the "w" of "world", inside the buffer
             // being overwritten.
             s = s.GetData() + 6;
             return s;
         }, L"world"},
        {"assign a shorter text keeps nothing of the longer", [] {
             CDuiString s(L"a long first text");
             s = L"ab";
             // The length travels back as a character, because a row can only return one string.
             return s + L"|" + CDuiString(s.GetLength() == 2 ? L"2" : L"?");
         }, L"ab|2"},
        {"copy then change the copy", [] {
             CDuiString a(L"same");
             CDuiString b(a);
             b.SetAt(0, L'S');
             return a + b;
         }, L"sameSame"},
        {"move leaves the source empty", [] {
             CDuiString a(L"moved");
             CDuiString b(std::move(a));
             return b + L"|" + a;
         }, L"moved|"},
        {"mid, left and right at their bounds", [] {
             CDuiString s(L"abcdef");
             // A start of -1 counts as 0 with the count kept, a count past the end is cut, a start
             // at the length gives nothing, and a negative count for Right gives nothing.
             return s.Mid(-1, 2) + L"|" + s.Mid(4, 99) + L"|" + s.Mid(6) + L"|" + s.Left(10) + L"|" + s.Right(2) + L"|" + s.Right(-1);
         }, L"ab|ef||abcdef|ef|"},
        {"replace longer, shorter and absent", [] {
             CDuiString s(L"a-b-c");
             s.Replace(L"-", L"--");
             CDuiString t(L"xxyxx");
             t.Replace(L"xx", L"");
             CDuiString u(L"none");
             return CDuiString(s) + L"|" + t + L"|" + CDuiString(u.Replace(L"z", L"y") == 0 ? L"0" : L"?");
         }, L"a--b--c|y|0"},
        {"format longer than any small buffer", [] {
             CDuiString s;
             s.Format(L"%ls-%d-%ls", std::wstring(600, L'x').c_str(), 42, L"end");
             return s.Right(7);
         }, L"-42-end"},
        {"upper and lower", [] {
             CDuiString s(L"MiXeD");
             CDuiString t(s);
             s.MakeUpper();
             t.MakeLower();
             return s + t;
         }, L"MIXEDmixed"},
    };
    for (const StringCase& c : cases) {
        const CDuiString s = c.make();
        EXPECT_STREQ(s.GetData(), c.expected) << c.what;
        // EXPECT_STREQ stops at the terminator, so a wrong stored length would only show here.
        EXPECT_EQ(s.GetLength(), static_cast<int>(wcslen(c.expected))) << c.what;
    }
}

TEST(CDuiString, QueriesOnEmptyAndFullStrings)
{
    const CDuiString empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_STREQ(static_cast<LPCTSTR>(empty), L"");
    EXPECT_EQ(empty.GetAt(0), L'\0');
    EXPECT_EQ(empty.Find(L'a'), -1);
    EXPECT_EQ(empty.ReverseFind(L'a'), -1);
    EXPECT_TRUE(empty == nullptr);
    EXPECT_EQ(empty.Compare(L""), 0);

    const CDuiString s(L"path\\to\\file.txt");
    EXPECT_EQ(s.Find(L'\\'), 4);
    // The search begins at index 5, just past the backslash at 4, and the result still counts from
    // the start of the string.
    EXPECT_EQ(s.Find(L'\\', 5), 7);
    EXPECT_EQ(s.Find(L'\\', 99), -1);
    EXPECT_EQ(s.Find(L"to"), 5);
    EXPECT_EQ(s.Find(L"to", 6), -1);
    // An empty pattern matches at the start index itself.
    EXPECT_EQ(s.Find(L"", 3), 3);
    EXPECT_EQ(s.ReverseFind(L'\\'), 7);
    EXPECT_EQ(s.CompareNoCase(L"PATH\\TO\\FILE.TXT"), 0);
    EXPECT_TRUE(s < L"q");
    // The text has 16 characters; an index beyond them reads as the terminator.
    EXPECT_EQ(s[100], L'\0');
}

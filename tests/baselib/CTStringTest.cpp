/*
 * Compares CTString results with std::wstring values and literals. Pattern makes a text of a
 * chosen length and ExpectText checks length, content and terminator together, so the
 * length-driven tests mainly supply sizes on both sides of the switch from inline to heap storage.
 * StoredInside tells the two storages apart by address, which the move test relies on. The tests
 * share no mutable state and can run in any order.
 */
#include "BaseLib/CTString.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>

using BaseLib::CTString;

namespace {

std::wstring Pattern(int length)
{
    std::wstring text;
    // Neighbouring characters differ and no NUL occurs, so a shifted or cut copy shows up.
    // Pattern(4) is 中, b, c and the character three after 中.
    for (int i = 0; i < length; ++i) text += static_cast<wchar_t>(i % 3 == 0 ? L'中' + i % 50 : L'a' + i % 26);
    return text;
}

void ExpectText(const CTString& s, const std::wstring& expected)
{
    // An ASSERT in a helper leaves only the helper; the calling test goes on to its next step.
    ASSERT_EQ(s.GetLength(), static_cast<int>(expected.size()));
    EXPECT_EQ(std::wstring(s.GetData()), expected);
    EXPECT_EQ(s.GetData()[s.GetLength()], L'\0');
}

bool StoredInside(const CTString& s)
{
    // Compared as byte addresses: an inline text starts within the object's own sizeof bytes, a
    // heap text does not.
    auto p = reinterpret_cast<const char*>(s.GetData());
    auto self = reinterpret_cast<const char*>(&s);
    return p >= self && p < self + sizeof(CTString);
}

// Lengths around the inline buffer (59 characters and the NUL) and far beyond it.
const int kLengths[] = {0, 1, 58, 59, 60, 61, 120, 100000};

} // namespace

TEST(CTString, AssignCopyAndAppendAcrossInlineBoundary)
{
    for (int length : kLengths) {
        SCOPED_TRACE(length);
        std::wstring text = Pattern(length);
        CTString assigned(text.c_str());
        ExpectText(assigned, text);
        CTString copy(assigned);
        ExpectText(copy, text);
        // Half the length also covers a count of zero: length 1 gives 0 and must yield an empty
        // text, while 59 gives 29.
        CTString counted(text.c_str(), length / 2);
        ExpectText(counted, text.substr(0, length / 2));

        CTString grown(L"abc");
        // The final length is 2 * length + 4. With 58 the first append already reaches 61
        // characters and leaves the inline buffer; with 1 the text ends at 6 and stays inside.
        grown += text.c_str();
        grown += L'!';
        grown += copy;
        ExpectText(grown, L"abc" + text + L"!" + text);

        CTString reused(Pattern(200).c_str());
        // The old 200 characters are on the heap, so shorter texts must leave no tail behind and
        // the longest one must outgrow the existing buffer.
        reused = text.c_str();
        ExpectText(reused, text);
    }
}

TEST(CTString, NullTextsAreEmpty)
{
    CTString fromNull(nullptr);
    ExpectText(fromNull, L"");
    CTString s(L"text");
    s = static_cast<const wchar_t*>(nullptr);
    ExpectText(s, L"");
    s = L"keep";
    s += static_cast<const wchar_t*>(nullptr);
    // A null text makes the count meaningless: the 5 here and the 10 below must not cause a read.
    s.Append(nullptr, 5);
    ExpectText(s, L"keep");
    EXPECT_EQ(CTString().Compare(nullptr), 0);
    EXPECT_EQ(CTString(nullptr, 10).GetLength(), 0);
}

TEST(CTString, CountedAssignStopsAtTheTextsEnd)
{
    // A count longer than the text must not read past its terminator.
    CTString s(L"abc", 1000);
    ExpectText(s, L"abc");
}

TEST(CTString, FormatUsesWideStringsAndGrowsForLongResults)
{
    CTString s;
    s.Format(L"%s-%d-%c", L"中文", 42, L'x');
    ExpectText(s, L"中文-42-x");
    // 12.3 takes four characters, so the width of 5 adds one leading space.
    s.Format(L"%5.1f%%", 12.345);
    ExpectText(s, L" 12.3%");
    for (int length : kLengths) {
        SCOPED_TRACE(length);
        std::wstring text = Pattern(length);
        // The brackets add two characters, so 58 gives 60 and is the first length in the list
        // whose result no longer fits inline.
        s.Format(L"[%s]", text.c_str());
        ExpectText(s, L"[" + text + L"]");
    }
    s.Format(nullptr);
    ExpectText(s, L"");
}

TEST(CTString, SelfAssignmentAndAliasedArgumentsAreSafe)
{
    for (int length : {10, 59, 100, 5000}) {
        SCOPED_TRACE(length);
        std::wstring text = Pattern(length);
        CTString s(text.c_str());
        CTString& alias = s;
        s = alias;
        ExpectText(s, text);

        // The source lies inside the target's own buffer and overlaps the destination, so the text
        // must not be cleared or freed before it is read.
        s = s.GetData() + 3;
        ExpectText(s, text.substr(3));

        s = text.c_str();
        s.Assign(s.GetData() + 1, 4);
        ExpectText(s, text.substr(1, 4));

        s = text.c_str();
        // With length 59 the result has 118 characters: storage moves from inline to heap while
        // the argument still refers to the old text.
        s += s;
        ExpectText(s, text + text);

        s = text.c_str();
        s += s.GetData() + length - 2;
        ExpectText(s, text + text.substr(length - 2));

        s = text.c_str();
        // Both arguments point into the buffer being written, so the result has to be complete
        // before it replaces the old text.
        s.Format(L"%s|%s", s.GetData(), s.GetData());
        ExpectText(s, text + L"|" + text);

        s = text.c_str();
        EXPECT_EQ(s.Replace(s.GetData(), s.GetData()), 1);
        ExpectText(s, text);
    }
}

TEST(CTString, MoveTakesInlineAndHeapTexts)
{
    for (int length : {0, 30, 59, 60, 500}) {
        SCOPED_TRACE(length);
        std::wstring text = Pattern(length);
        auto source = std::make_unique<CTString>(text.c_str());
        // Taken before the move, so that a heap text can be shown to change owner without being
        // copied.
        const wchar_t* sourceBuffer = source->GetData();
        CTString moved(std::move(*source));
        ExpectText(*source, L"");
        *source += L"reusable";
        ExpectText(*source, L"reusable");
        source.reset();   // the moved text must not depend on the source's buffer
        ExpectText(moved, text);
        EXPECT_EQ(StoredInside(moved), length < 60);
        if (length >= 60) {
            EXPECT_EQ(moved.GetData(), sourceBuffer);
        }

        CTString target(Pattern(300).c_str());
        target = std::move(moved);
        ExpectText(target, text);
        ExpectText(moved, L"");
        CTString& same = target;
        // Moving an object onto itself must keep the text and not empty it as a normal move
        // empties its source.
        target = std::move(same);
        ExpectText(target, text);
    }
}

TEST(CTString, SearchAndSlicing)
{
    CTString s(L"a,b,,c");
    EXPECT_EQ(s.Find(L','), 1);
    EXPECT_EQ(s.Find(L',', 2), 3);
    EXPECT_EQ(s.Find(L',', 99), -1);
    EXPECT_EQ(s.Find(L",,"), 3);
    EXPECT_EQ(s.Find(L""), -1);
    EXPECT_EQ(s.ReverseFind(L','), 4);
    EXPECT_EQ(s.ReverseFind(L'x'), -1);
    EXPECT_EQ(s.GetAt(0), L'a');
    EXPECT_EQ(s.GetAt(-1), L'\0');
    EXPECT_EQ(s.GetAt(6), L'\0');

    // Holds the result by value, since the slices are temporaries that would be gone before the
    // comparison loop.
    struct Slice { CTString actual; const wchar_t* expected; };
    // Out-of-range arguments are clamped: Mid(-5, 2) starts at 0 and still takes two characters,
    // and a count past the end stops there.
    const Slice slices[] = {
        {s.Left(1), L"a"},      {s.Left(100), L"a,b,,c"}, {s.Left(-1), L""},
        {s.Mid(2), L"b,,c"},    {s.Mid(2, 1), L"b"},      {s.Mid(-5, 2), L"a,"},
        {s.Mid(6), L""},        {s.Mid(2, 100), L"b,,c"}, {s.Right(2), L",c"},
        {s.Right(100), L"a,b,,c"}, {s.Right(0), L""},
    };
    for (const Slice& slice : slices) EXPECT_STREQ(slice.actual, slice.expected);
}

TEST(CTString, EditingOperations)
{
    CTString s(L"xAx");
    // Pattern(40) itself has an x at index 23, so a count of 2 also shows that inserted text is
    // not searched again. The result has 81 characters and leaves the inline buffer.
    EXPECT_EQ(s.Replace(L"x", Pattern(40).c_str()), 2);
    ExpectText(s, Pattern(40) + L"A" + Pattern(40));
    EXPECT_EQ(s.Replace(L"", L"y"), 0);
    EXPECT_EQ(s.Replace(L"A", nullptr), 1);
    ExpectText(s, Pattern(40) + Pattern(40));

    s = L"a-b-c";
    EXPECT_EQ(s.Remove(L'-'), 2);
    ExpectText(s, L"abc");

    s = L" \t 中 文 \r\n";
    s.Trim();
    ExpectText(s, L"中 文");

    s = L"MiXeD 中";
    s.MakeUpper();
    ExpectText(s, L"MIXED 中");
    s.MakeLower();
    ExpectText(s, L"mixed 中");
    EXPECT_EQ(s.CompareNoCase(L"MIXED 中"), 0);
    EXPECT_NE(s.Compare(L"MIXED 中"), 0);
    EXPECT_TRUE(s == CTString(L"mixed 中"));
    EXPECT_TRUE(s != L"mixed");
}

TEST(CTString, Utf8RoundTrip)
{
    const std::wstring texts[] = {L"", L"abc", L"中文测试", L"报表 form-01.xlsx", L"\U0001F600 emoji", Pattern(100000)};
    for (const std::wstring& text : texts) {
        SCOPED_TRACE(text.size());
        CTString s(text.c_str());
        // A null buffer asks for the size in bytes including the NUL, so even the empty text gives
        // 1.
        int size = s.ToUtf8(nullptr, 0);
        ASSERT_GT(size, 0);
        // Filled with x so that the closing NUL checked below must have been written by the call.
        std::string bytes(static_cast<size_t>(size), 'x');
        ASSERT_EQ(s.ToUtf8(&bytes[0], size), size);
        EXPECT_EQ(bytes.back(), '\0');
        ExpectText(CTString::FromUtf8(bytes.c_str()), text);
        ExpectText(CTString::FromUtf8(bytes.c_str(), size - 1), text);
    }

    char bytes[16];
    ASSERT_EQ(CTString(L"中").ToUtf8(bytes, sizeof bytes), 4);
    EXPECT_EQ(std::string(bytes), "\xE4\xB8\xAD");
    EXPECT_EQ(CTString(L"中").ToUtf8(bytes, 3), 0);   // no room for the NUL
    // The earlier call left the first byte of 中 here; the failed one must leave an empty string,
    // not a partial character.
    EXPECT_EQ(bytes[0], '\0');
    ExpectText(CTString::FromUtf8(nullptr), L"");
    ExpectText(CTString::FromUtf8("\xE4\xB8\xAD\xE6\x96\x87", 3), L"中");
}

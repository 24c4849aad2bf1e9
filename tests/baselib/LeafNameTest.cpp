/*
 * Runs two name checks over tables of accepted and refused texts. IsPlainLeafName judges a single
 * file name, and IsPlainRelativePath is expected to hold every piece between separators to the
 * same standard.
 */
#include "BaseLib/BaseLib.h"
#include <gtest/gtest.h>

namespace {

struct LeafCase {
    const wchar_t* name;
    bool plain;
};

// Device names count regardless of case and extension, so con.txt and Nul.tar.gz are refused,
// while COM0, COM10 and a bare LPT are ordinary names. The last entry ends in a superscript one,
// which Windows treats like COM1.
const LeafCase kCases[] = {
    {L"补丁说明.pdf", true},
    {L"report.tar.gz", true},
    {L".profile", true},
    {L"CONSOLE.txt", true},      // only the exact device words are reserved
    {L"COM0", true},
    {L"COM10.log", true},
    {L"LPT", true},
    {L"a b.txt", true},
    {nullptr, false},
    {L"", false},
    {L".", false},
    {L"..", false},
    {L"..\\evil.txt", false},
    {L"sub/evil.txt", false},
    {L"C:evil.txt", false},
    {L"evil.txt:stream", false},
    {L"a<b", false},
    {L"a>b", false},
    {L"a\"b", false},
    {L"a|b", false},
    {L"a?b", false},
    {L"a*b", false},
    {L"tab\there", false},
    {L"del\x7F", false},
    {L"trailing.", false},
    {L"trailing ", false},
    {L"CON", false},
    {L"con.txt", false},
    {L"Nul.tar.gz", false},
    {L"aux", false},
    {L"PRN.", false},
    {L"COM1", false},
    {L"lpt9.log", false},
    {L"AUX .txt", false},        // Windows drops the spaces before the dot: still AUX
    {L"COM\x00B9.txt", false},
};

TEST(LeafName, AcceptsOnlyPlainLeafNames)
{
    for (const LeafCase& c : kCases) {
        // A std::wstring cannot be built from null, so the null case gets its own failure text.
        EXPECT_EQ(IsPlainLeafName(c.name), c.plain)
            << (c.name ? testing::PrintToString(std::wstring(c.name)) : "null");
    }
}

} // namespace

TEST(LeafName, RelativePathsOfPlainNamesStayInsideTheirFolder)
{
    for (const wchar_t* inside : {L"a.xml", L"sub\\a.xml", L"sub/deeper/a.xml"})
        EXPECT_TRUE(IsPlainRelativePath(inside)) << inside;
    // A doubled or trailing separator leaves an empty piece, which is refused as an empty leaf
    // name is.
    for (const wchar_t* outside : {L"", L"..\\a.xml", L"sub\\..\\..\\a.xml", L"\\a.xml", L"C:\\a.xml", L"C:a.xml",
                                   L"sub\\\\a.xml", L"sub\\", L"a.xml:stream", L"sub\\NUL"})
        EXPECT_FALSE(IsPlainRelativePath(outside)) << outside;
    EXPECT_FALSE(IsPlainRelativePath(nullptr));
}

/*
 * Checks how requirement lists and their JSON parameters are read. Fill turns short literals into
 * a CRequirement list, and a CRequirementQuery over it answers by id or for the list as a whole;
 * CParamsDocument, which parses a single parameter text, is also tested directly. Much of it pins
 * down what happens with null entries and unreadable JSON, because the queries differ there: some
 * stop at the first one, others pass over it.
 */
#include "data/CActivityInfo.h"
#include "data/CParamsDocument.h"
#include "data/CRequirementQuery.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct Req {
    int nId;
    int nType;
    const wchar_t* pszParams; // null puts a null entry in the list
};

// Keeps the order given, which matters because the queries walk the list from the front. For a
// null entry the id and type are ignored.
void Fill(BaseLib::CList<CRequirement>& list, const std::vector<Req>& requirements)
{
    for (const Req& r : requirements) {
        if (!r.pszParams) {
            list.Add(nullptr);
            continue;
        }
        auto* requirement = new CRequirement();
        requirement->m_nId = r.nId;
        requirement->m_nType = r.nType;
        requirement->m_strParams = r.pszParams;
        list.Add(requirement);
    }
}

TEST(CRequirementQueryTest, TypeTestsAndParamsUseTheFirstMatchAndStopAtNull)
{
    BaseLib::CList<CRequirement> list;
    // Id 1 occurs twice, as type 2 and then as type 3. The first entry decides, so it is a form
    // and not an upload, and its parameters are the ones returned.
    Fill(list, {{1, 2, L"{\"a\":1}"}, {1, 3, L"second"}, {2, 3, L"{}"}, {0, 0, nullptr}, {4, 2, L"{}"}});
    CRequirementQuery query(list);
    EXPECT_TRUE(query.IsFormRequirement(1));
    EXPECT_FALSE(query.IsUploadRequirement(1));
    EXPECT_TRUE(query.IsUploadRequirement(2));
    EXPECT_FALSE(query.IsFormRequirement(2));
    EXPECT_STREQ(L"{\"a\":1}", query.GetRequirementParams(1).GetData());
    // Behind the null entry: never seen.
    EXPECT_FALSE(query.IsFormRequirement(4));
    EXPECT_TRUE(query.GetRequirementParams(4).IsEmpty());
    EXPECT_TRUE(query.GetRequirementParams(99).IsEmpty());
}

TEST(CRequirementQueryTest, FormNameFromEveryDeliveredShape)
{
    // Each text is escaped once more for C++. The second case really reads "{\"formName\":\"季报\"}"
    // with its outer quotes, a JSON string that holds a JSON document, and has to be unwrapped
    // before the name can be found. Texts with only part of that wrapping are accepted too. Where
    // there is no name to find, the result is empty.
    struct Case {
        const wchar_t* pszParams;
        const wchar_t* pszName;
    } cases[] = {
        {L"{\"formName\":\"增值税申报表\"}", L"增值税申报表"},
        {L"\"{\\\"formName\\\":\\\"季报\\\"}\"", L"季报"},                // quoted, escaped
        {L"\"{\\\"formName\\\":\\\"\\\\u5b63\\\\u62a5\\\"}\"", L"季报"},  // quoted, escaped \u inside
        {L"{\"formName\":\"\\u5e74\\u62a5\"}", L"年报"},
        {L"{\\\"formName\\\":\\\"half\\\"}", L"half"},                    // escaped, no outer quotes
        {L"\"{\\\"formName\\\":\\\"open\\\"}", L"open"},                  // leading quote only
        {L"{\"other\":\"x\"}", L""},
        {L"not json", L""},
        {L"", L""},
        {L"\"just a string\"", L""},
    };
    for (const Case& c : cases) {
        BaseLib::CList<CRequirement> list;
        Fill(list, {{5, 2, c.pszParams}});
        EXPECT_STREQ(c.pszName, CRequirementQuery(list).GetFormName(5).GetData()) << c.pszParams;
    }
}

TEST(CRequirementQueryTest, FileNameAndExtReadOnlyPlainDocuments)
{
    // The fourth case is the quoted shape that GetFormName unwraps. Here it is not unwrapped, so
    // both results stay empty.
    struct Case {
        const wchar_t* pszParams;
        const wchar_t* pszName;
        const wchar_t* pszExt;
    } cases[] = {
        {L"{\"fileName\":\"营业执照\",\"ext\":\"pdf|jpg\"}", L"营业执照", L"pdf|jpg"},
        {L"{\"fileName\":\"\\u5408\\u540c\"}", L"合同", L""},
        {L"{\"ext\":\"doc\"}", L"", L"doc"},
        {L"\"{\\\"fileName\\\":\\\"quoted\\\"}\"", L"", L""},
        {L"{broken", L"", L""},
    };
    for (const Case& c : cases) {
        BaseLib::CList<CRequirement> list;
        Fill(list, {{3, 3, c.pszParams}});
        // Filled beforehand to prove that both results are overwritten, even when the document is
        // broken or lacks the member.
        BaseLib::CTString name(L"stale"), ext(L"stale");
        CRequirementQuery(list).GetFileNameAndExt(3, name, ext);
        EXPECT_STREQ(c.pszName, name.GetData()) << c.pszParams;
        EXPECT_STREQ(c.pszExt, ext.GetData()) << c.pszParams;
    }
}

TEST(CRequirementQueryTest, SeveralFormsAndUploadsFollowFileType)
{
    // With type 100 or 101, the digits in fileType decide: 1 stands for forms and 0 for uploads,
    // so "01" gives both and "2" neither. The third case from the end has an empty text, which
    // counts as unreadable JSON and ends the walk before the good entry. A null entry in front
    // ends it as well.
    struct Case {
        std::vector<Req> requirements;
        bool bForms;
        bool bUploads;
    } cases[] = {
        {{{1, 100, L"{\"fileType\":\"01\"}"}}, true, true},
        {{{1, 101, L"{\"fileType\":\"1\"}"}}, true, false},
        {{{1, 100, L"{\"fileType\":\"0\"}"}}, false, true},
        {{{1, 100, L"{\"fileType\":\"2\"}"}}, false, false},
        {{{1, 2, L"{\"fileType\":\"01\"}"}}, false, false},                      // not an option type
        {{{1, 3, L"{}"}, {2, 101, L"{\"fileType\":\"1\"}"}}, true, false},
        // A document that is not JSON ends the walk whatever its type.
        {{{1, 3, L"not json"}, {2, 101, L"{\"fileType\":\"1\"}"}}, false, false},
        {{{1, 3, L""}, {2, 100, L"{\"fileType\":\"01\"}"}}, false, false},
        {{{0, 0, nullptr}, {2, 100, L"{\"fileType\":\"01\"}"}}, false, false},
        {{}, false, false},
    };
    // Printed on failure, since a list of requirements has no readable form of its own.
    int index = 0;
    for (const Case& c : cases) {
        BaseLib::CList<CRequirement> list;
        Fill(list, c.requirements);
        CRequirementQuery query(list);
        EXPECT_EQ(c.bForms, query.HasSeveralForms()) << "case " << index;
        EXPECT_EQ(c.bUploads, query.HasSeveralUploads()) << "case " << index;
        ++index;
    }
}

TEST(CRequirementQueryTest, UploadFileCountFollowsAtolRules)
{
    // The count is the number at the start of the text, and anything but zero passes: " 2" gives
    // 2, "3 files" gives 3 and "-1" passes too, while "x2" and "" give 0. A zero does not end the
    // search, so a later upload with "4" still counts. Unlike the walk for several forms, this one
    // goes past null entries.
    struct Case {
        std::vector<Req> requirements;
        bool bExpected;
    } cases[] = {
        {{{1, 3, L"{\"fileCount\":\"2\"}"}}, true},
        {{{1, 3, L"{\"fileCount\":\" 2\"}"}}, true},
        {{{1, 3, L"{\"fileCount\":\"+2\"}"}}, true},
        {{{1, 3, L"{\"fileCount\":\"-1\"}"}}, true},
        {{{1, 3, L"{\"fileCount\":\"3 files\"}"}}, true},
        {{{1, 3, L"{\"fileCount\":\"x2\"}"}}, false},
        {{{1, 3, L"{\"fileCount\":\"0\"}"}}, false},
        {{{1, 3, L"{\"fileCount\":\"\"}"}}, false},
        {{{1, 3, L"{}"}}, false},
        {{{1, 2, L"{\"fileCount\":\"2\"}"}}, false},                                     // not an upload
        {{{0, 0, nullptr}, {1, 3, L"{\"fileCount\":\"1\"}"}}, true},                       // null skipped
        {{{1, 2, L"not json"}, {2, 3, L"{\"fileCount\":\"1\"}"}}, true},                   // only uploads parsed
        {{{1, 3, L"not json"}, {2, 3, L"{\"fileCount\":\"1\"}"}}, false},                  // failed parse stops
        {{{1, 3, L"{\"fileCount\":\"0\"}"}, {2, 3, L"{\"fileCount\":\"4\"}"}}, true},
    };
    int index = 0;
    for (const Case& c : cases) {
        CActivityInfo record;
        Fill(record.m_lstRequirement, c.requirements);
        EXPECT_EQ(c.bExpected, CRequirementQuery::HasUploadFileCount(&record)) << "case " << index;
        ++index;
    }
    // A missing record is answered with false, so callers need not check first.
    EXPECT_FALSE(CRequirementQuery::HasUploadFileCount(nullptr));
}

// Deep nesting used to be parsed recursively until the thread's stack ran out.
TEST(CRequirementQueryTest, MalformedAndDeeplyNestedDocumentsAreAbsent)
{
    // Opened and never closed, so a parser that calls itself for each level would go 100000 calls
    // deep.
    std::wstring deepArray(100000, L'[');
    std::wstring deepObject;
    for (int i = 0; i < 20000; ++i) deepObject += L"{\"a\":";
    // Forty arrays inside the object make 41 levels. This must still parse, so that a limit on
    // depth does not refuse moderate nesting.
    std::wstring justDeepEnough = L"{\"fileCount\":\"1\",\"x\":" + std::wstring(40, L'[') + std::wstring(40, L']') + L"}";
    // After the two deep texts come a document cut off after the colon, one without its closing
    // brace, half of a surrogate pair in front of an object, and a closing brace alone.
    const std::wstring bad[] = {deepArray, deepObject, L"{\"fileCount\":", L"{\"fileCount\":\"1\"", L"\xD800{}", L"}"};
    for (const std::wstring& text : bad) {
        CParamsDocument document;
        EXPECT_FALSE(document.Parse(text.c_str())) << text.size();
        // The fourth text does contain a fileCount, but a failed parse must not leave the part
        // already read behind.
        EXPECT_TRUE(document.GetText("fileCount").IsEmpty());
        CActivityInfo record;
        // The second upload alone would give true. False therefore proves that the search ended at
        // the unreadable first one.
        Fill(record.m_lstRequirement, {{1, 3, text.c_str()}, {2, 3, L"{\"fileCount\":\"1\"}"}});
        EXPECT_FALSE(CRequirementQuery::HasUploadFileCount(&record));
        EXPECT_TRUE(CRequirementQuery(record.m_lstRequirement).GetFormName(1).IsEmpty());
    }
    CParamsDocument document;
    EXPECT_TRUE(document.Parse(justDeepEnough.c_str()));
    // The value is the text "1", which GetNumber converts.
    EXPECT_EQ(1, document.GetNumber("fileCount"));
    // The document held a good parse before, and a null text still reports failure.
    EXPECT_FALSE(document.Parse(nullptr));
}

TEST(CParamsDocumentTest, NonTextValuesAndNonObjectRoots)
{
    CParamsDocument document;
    // Plain values come back as their JSON spelling, so 5 gives "5" and true gives "true".
    // Objects, arrays and null have no text and give an empty one.
    ASSERT_TRUE(document.Parse(L"{\"n\":5,\"b\":true,\"o\":{},\"a\":[1],\"z\":null}"));
    EXPECT_STREQ(L"5", document.GetText("n").GetData());
    EXPECT_EQ(5, document.GetNumber("n"));
    EXPECT_STREQ(L"true", document.GetText("b").GetData());
    EXPECT_TRUE(document.GetText("o").IsEmpty());
    EXPECT_TRUE(document.GetText("a").IsEmpty());
    EXPECT_TRUE(document.GetText("z").IsEmpty());
    // Has tells a member that is null from one that is absent, which GetText cannot do.
    EXPECT_TRUE(document.Has("z"));
    EXPECT_FALSE(document.Has("missing"));

    // An array is valid JSON, so parsing succeeds, but it has no named members and lookups find
    // nothing.
    ASSERT_TRUE(document.Parse(L"[1,2]"));
    EXPECT_FALSE(document.Has("fileCount"));
    EXPECT_TRUE(document.GetText("fileCount").IsEmpty());
}

} // namespace

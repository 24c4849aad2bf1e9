// The examples of docs/forms.md are real: the template and the definition build a form, and
// the data file loads into it. A change of a format that forgets the page fails here.
#include "FormEngine/CFormDataFile.h"
#include "FormEngine/CFormModel.h"
#include "TestUtil.h"
#include <gtest/gtest.h>
#include <fstream>
#include <sstream>
#include <windows.h>

using namespace FormEngine;

namespace {

using TestUtil::Wide;
using TestUtil::Utf8;

// The page's ```xml blocks, in order.
std::vector<std::wstring> XmlExamples()
{
    std::ifstream page((TestUtil::FolderFromEnvironment(L"QUILL_SOURCE_DIR") + L"\\docs\\forms.md").c_str(), std::ios::binary);
    std::stringstream all;
    all << page.rdbuf();
    const std::string text = all.str();
    std::vector<std::wstring> blocks;
    for (size_t at = text.find("```xml\n"); at != std::string::npos; at = text.find("```xml\n", at)) {
        const size_t start = at + 7, end = text.find("```", start);
        if (end == std::string::npos) break;
        blocks.push_back(Wide(text.substr(start, end - start)));
        at = end + 3;
    }
    return blocks;
}

} // namespace

TEST(FormatsPageTest, ExamplesBuildAFormAndLoadItsData)
{
    const std::vector<std::wstring> examples = XmlExamples();
    ASSERT_EQ(examples.size(), 3u) << "template, definition, data file";
    CFormTemplate tmpl;
    CFormDefinition def;
    CFormModel model;
    std::wstring error;
    ASSERT_TRUE(tmpl.LoadText(examples[0], error)) << Utf8(error);
    ASSERT_TRUE(def.LoadText(examples[1], error)) << Utf8(error);
    ASSERT_TRUE(model.Build(std::move(def), std::move(tmpl), error)) << Utf8(error);
    model.Reset();
    ASSERT_TRUE(CFormDataFile::ReadText(examples[2], L"data.xml", model, error)) << Utf8(error);
    EXPECT_EQ(model.Text(model.FindField(L"profit")), L"1200000.00");
    EXPECT_EQ(model.Text(model.FindField(L"total")), L"10.10");
}

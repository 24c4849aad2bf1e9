// Opening files that came from the channel service, observed through the shell: a made-up
// document type is registered to the recorder program, and a "downloaded program" is a copy
// of the recorder itself, which logs its own path when the shell runs it.
#include "OpenRecording.h"
#include "TempFolder.h"
#include "TestDriver.h"
#include "TestUtil.h"
#include "MsgBox/SMessageBoxEx.h"
#include "dialogs/ServiceFileOpener.h"

#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <cwctype>

namespace fs = std::filesystem;

namespace {

using TestUtil::Utf8;

class ServiceFileOpenerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_recording.IsRegistered());
        m_folder = m_root / L"下载";
        fs::create_directories(m_folder);
    }
    void TearDown() override { TestDriver::CancelAnswers(); }

    static void Touch(const fs::path& path) { std::ofstream(path) << "x"; }

    std::wstring Folder() const { return m_folder.wstring(); }

    // Answers the next message box of ours with the button whose id is the answer.
    static void AnswerBox(int answer)
    {
        TestDriver::AnswerNextWindow(TestDriver::IsMessageBox(), TestDriver::PressButton(answer));
    }

    OpenRecording m_recording{L"qbxdoc"};
    TempFolder m_root{L"quill-opener"};
    fs::path m_folder;
};

} // namespace

TEST_F(ServiceFileOpenerTest, ADocumentOpensThroughTheShellInItsFolder)
{
    Touch(m_folder / L"审核 意见.qbxdoc");
    for (const std::wstring& folder : {Folder(), Folder() + L"\\"}) {
        SCOPED_TRACE(Utf8(folder.c_str()));
        m_recording.Clear();
        EXPECT_TRUE(OpenServiceFile(folder.c_str(), L"审核 意见.qbxdoc"));
        ASSERT_TRUE(m_recording.WaitForOpened(1));
        EXPECT_EQ(fs::path(m_recording.Opened()[0]), m_folder / L"审核 意见.qbxdoc");
        EXPECT_TRUE(fs::equivalent(fs::path(m_recording.WorkingFolders()[0]), m_folder));
    }
    EXPECT_EQ(TestDriver::PendingAnswers(), 0) << "a document is opened without a question";
}

TEST_F(ServiceFileOpenerTest, NamesThatAreNotPlainFileNamesOpenNothing)
{
    // Each of these names a file that exists, but outside the folder or as something else.
    Touch(m_root / L"x.qbxdoc");
    Touch(m_folder / L"a");
    const std::wstring tooLong = std::wstring(5000, L'长') + L".qbxdoc";
    const wchar_t* names[] = {
        L"..\\x.qbxdoc", L"../x.qbxdoc", L"a/b.qbxdoc", L"a\\b.qbxdoc", L"C:\\Windows\\x.dll",
        L"x.qbxdoc:stream", L"CON.qbxdoc", L"nul", L"COM1", L"LPT9.qbxdoc", L"", L".", L"..",
        L"x.qbxdoc.", L"x.qbxdoc ", L"a?.qbxdoc", L"a\t.qbxdoc", tooLong.c_str(), nullptr,
    };
    for (const wchar_t* name : names) {
        EXPECT_FALSE(OpenServiceFile(Folder().c_str(), name)) << Utf8(name);
    }
    EXPECT_FALSE(OpenServiceFile(L"", L"x.qbxdoc")) << "no folder: the name alone is not a path";
    EXPECT_FALSE(OpenServiceFile(nullptr, L"x.qbxdoc"));
    EXPECT_TRUE(m_recording.NothingOpened());
}

TEST_F(ServiceFileOpenerTest, ProgramsAndScriptsAreRecognisedByTheirType)
{
    const struct {
        const wchar_t* name;
        bool runnable;
    } cases[] = {
        {L"补丁.exe", true}, {L"SETUP.EXE", true}, {L"a.Msi", true}, {L"a.bat", true}, {L"a.cmd", true},
        {L"a.js", true}, {L"a.vbs", true}, {L"a.ps1", true}, {L"a.hta", true}, {L"a.lnk", true},
        {L"a.scr", true}, {L"a.reg", true}, {L"a.jar", true}, {L"a.dll", true}, {L"a.cpl", true},
        {L"a.pdf.exe", true}, {L"说明.pdf", false}, {L"a.txt", false}, {L"a.exe.txt", false},
        {L"exe", false}, {L"a.exex", false}, {L"a.qbxdoc", false}, {L"", false}, {nullptr, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsRunnableFileType(c.name), c.runnable) << Utf8(c.name);
    }
}

// The whole list of types the shell runs as code, in any letter case: a type dropped from it
// (".com" once was) opens without the question, and the table above samples only a few.
TEST(RunnableFileTypes, EveryProgramAndScriptTypeOfTheList)
{
    const wchar_t* const kTypes[] = {
        L"exe", L"com", L"scr", L"pif", L"cpl", L"dll", L"ocx", L"sys", L"drv",
        L"bat", L"cmd", L"vbs", L"vbe", L"vb", L"js", L"jse", L"wsf", L"wsh", L"ws", L"wsc",
        L"ps1", L"ps1xml", L"ps2", L"ps2xml", L"psc1", L"psc2", L"psm1", L"psd1", L"msh", L"msh1",
        L"msh2", L"mshxml", L"msh1xml", L"msh2xml",
        L"msi", L"msp", L"mst", L"msc", L"appx", L"appxbundle", L"msix", L"msixbundle",
        L"application", L"appref-ms", L"gadget", L"xbap", L"xll",
        L"hta", L"chm", L"hlp", L"inf", L"ins", L"isp", L"reg", L"scf", L"sct", L"shb", L"shs",
        L"lnk", L"url", L"website", L"settingcontent-ms", L"library-ms", L"search-ms", L"diagcab",
        L"jar", L"py", L"pyw",
    };
    for (const wchar_t* type : kTypes) {
        std::wstring upper = type;
        for (wchar_t& c : upper) c = static_cast<wchar_t>(towupper(c));
        for (const std::wstring& ext : {std::wstring(type), upper}) {
            EXPECT_TRUE(IsRunnableFileType((L"补丁." + ext).c_str())) << Utf8(ext.c_str());
            EXPECT_FALSE(IsRunnableFileType((L"补丁." + ext + L".txt").c_str())) << Utf8(ext.c_str());
        }
    }
}

// A name from the service is joined to a folder only up to the longest leaf a file system
// stores: 255 characters (UTF-16 units), whatever script they are in.
TEST(ServiceFileNames, LeafNamesUpTo255Characters)
{
    for (wchar_t c : {L'a', L'长'}) {
        EXPECT_TRUE(IsServiceFileName((std::wstring(251, c) + L".pdf").c_str()));
        EXPECT_FALSE(IsServiceFileName((std::wstring(252, c) + L".pdf").c_str()));
    }
}

TEST_F(ServiceFileOpenerTest, AnUnsignedProgramRunsOnlyAfterTheUserSaysYes)
{
    const fs::path program = m_folder / L"补丁安装.exe";
    fs::copy_file(OpenRecording::RecorderPath(), program);
    ASSERT_FALSE(HasValidSignature(program.c_str())) << "the recorder is not signed";

    AnswerBox(SMB_NO);
    EXPECT_FALSE(OpenServiceFile(Folder().c_str(), L"补丁安装.exe"));
    EXPECT_TRUE(TestDriver::AllAnswered()) << "the user was asked";
    EXPECT_TRUE(m_recording.NothingOpened());

    AnswerBox(SMB_CLOSED);
    EXPECT_FALSE(OpenServiceFile(Folder().c_str(), L"补丁安装.exe")) << "closing the box is no yes";
    EXPECT_TRUE(TestDriver::AllAnswered());
    EXPECT_TRUE(m_recording.NothingOpened());

    AnswerBox(SMB_YES);
    EXPECT_TRUE(OpenServiceFile(Folder().c_str(), L"补丁安装.exe"));
    EXPECT_TRUE(TestDriver::AllAnswered());
    ASSERT_TRUE(m_recording.WaitForOpened(1));
    EXPECT_TRUE(fs::equivalent(fs::path(m_recording.Opened()[0]), program));
}

TEST_F(ServiceFileOpenerTest, AFileTheShellCannotOpenIsAFailure)
{
    Touch(m_folder / L"data.qbxnone");
    EXPECT_FALSE(OpenServiceFile(Folder().c_str(), L"data.qbxnone")) << "no program for the type";
    EXPECT_FALSE(OpenServiceFile(Folder().c_str(), L"missing.qbxdoc")) << "no such file";
    EXPECT_TRUE(m_recording.NothingOpened());
}

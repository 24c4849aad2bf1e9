// The Win32-bound parsers WineFuzz feeds: requirement parameter documents and the queries on
// them, the reference service's store documents read through its channel interface, skin XML
// built into a real window and painted, and the markup of labels and texts painted.
#include "IFuzzTarget.h"
#include "BaseLib/CLog.h"
#include "BaseLib/CTString.h"
#include "DuiLib/UIlib.h"
#include "ModulePath.h"
#include "TestDriver.h"
#include "TestUtil.h"
#include "UniqueHandle.h"
#include "data/CActivityInfo.h"
#include "data/CRequirementQuery.h"
#include "data/Records.h"
#include "reader/IChannelProxy.h"
#include "window/PluginControls.h"
#include <cstdio>
#include <windows.h>

namespace {

// Besides ordinary keys and punctuation these hold edge cases for a JSON reader: a lone surrogate
// escape, a number beyond the range of a double, and openings that are never closed.
// RequirementParams and the store targets share the list.
const std::vector<std::string> kJsonTokens = {"{", "}", "[", "]", "\"", ":", ",", "null", "true", "false", "\\u0000",
                                              "\\ud800", "\\\"", "1e999", "-0.0", "\"fileCount\":", "\"formName\":",
                                              "\"fileType\":\"01\"", "\"params\":", "\"files\":[", "\"state\":",
                                              "\"localFolder\":\"%STORE%\\\\..\\\\\"", "[[[[[[[[[[", "{\"a\":{\"a\":"};
// Attribute pieces start with a space so that they can land inside an existing tag and still
// parse. Sizes and corners are negative or at the limit of a 32-bit integer.
const std::vector<std::string> kXmlTokens = {"<", ">", "</", "/>", "=\"", "\"", "&amp;", "&#x10FFFF;", "&#0;", "<![CDATA[",
                                             "]]>", "<!--", "-->", "<?xml version=\"1.0\"?>", " width=\"-99999\"",
                                             " height=\"2147483647\"", " pos=\"1,2,3\"", " bkimage=\"file='x.png' corner='-1,-1,-1,-1'\"",
                                             " showhtml=\"true\"", " text=\"{b}{c #F00}x{/c}{/b}\"", "<VerticalLayout>",
                                             "</VerticalLayout>", "<Label/>", "<List><ListHeader/></List>", "<Font size=\"-1\"/>"};
// Valid tags stand beside ones with a colour that is not hexadecimal or very large numbers, and
// beside lone braces. The last two entries are UTF-8 for characters of three and four bytes; the
// latter becomes a surrogate pair in UTF-16.
const std::vector<std::string> kMarkupTokens = {"{b}", "{/b}", "{i}", "{/i}", "{u}", "{/u}", "{c #FF0000}", "{c #zz}", "{/c}",
                                                "{f 1}", "{f 99999}", "{/f}", "{a http://x}", "{a}", "{/a}", "{n}", "{p}",
                                                "{x 20}", "{x -99999}", "{y 999999}", "{", "}", " ", "\r\n", "\t",
                                                "\xE4\xB8\xAD", "\xF0\x9F\x98\x80"};

std::wstring Wide(const std::string& bytes)
{
    // As the skins and the services' texts arrive: UTF-8, with anything else replaced.
    if (bytes.empty()) return std::wstring();
    // The first call only measures. As the byte count is passed explicitly, null bytes inside the
    // input are converted too and no terminator is counted, so the string's size is exactly n.
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring text(static_cast<size_t>(std::max(n, 0)), L'\0');
    if (n > 0) ::MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), &text[0], n);
    return text;
}

// Every question the plug-in asks of an activity's requirements.
void AskRequirements(const BaseLib::CList<CRequirement>& requirements)
{
    // The query works on the caller's list, which has to outlive it.
    CRequirementQuery query(requirements);
    for (int i = 0; i < requirements.GetSize(); ++i) {
        const CRequirement* r = requirements.GetAt(i);
        // The list may hold null entries, and the calls below need the requirement's id.
        if (!r) continue;
        (void)query.IsFormRequirement(r->m_nId);
        (void)query.IsUploadRequirement(r->m_nId);
        (void)query.GetFormName(r->m_nId);
        BaseLib::CTString name, ext;
        query.GetFileNameAndExt(r->m_nId, name, ext);
    }
    (void)query.HasSeveralForms();
    (void)query.HasSeveralUploads();
}

// Puts the same text into one requirement of each of four types within a single activity, so each
// input goes through the handling of every one of these types, and the questions about several
// forms or uploads have a mixed list to look at.
class RequirementParams : public IFuzzTarget {
public:
    std::vector<std::wstring> SeedFolders() const override { return {L"tests\\fuzz\\corpus\\RequirementParams"}; }
    std::vector<std::string> Tokens() const override { return kJsonTokens; }
    void Run(const std::string& input) override
    {
        const std::wstring text = Wide(input);
        CActivityInfo activity;
        for (int type : {CRequirement::kForm, CRequirement::kUpload, CRequirement::kOptions, CRequirement::kOptionsAlt}) {
            auto* r = new CRequirement();
            // The type doubles as the id, so a question asked by id is also one asked about that
            // type.
            r->m_nId = type;
            r->m_nType = type;
            // Only a pointer is handed over, so the parameters end at the first null character of
            // the text.
            r->m_strParams = text.c_str();
            activity.m_lstRequirement.Add(r);
        }
        AskRequirements(activity.m_lstRequirement);
        (void)CRequirementQuery::HasUploadFileCount(&activity);
    }
};

// The reference service over a store of this run, loaded as the plug-in loads it. Each input
// replaces one document; its write time moves on with every input, so the service's cache of
// parsed documents never answers with the previous one.
class StoreTarget : public IFuzzTarget {
public:
    // Prepares the store and sets LINKAGENT_STORE before the library is loaded, so that the
    // setting is in place however early the library reads it. The order of these steps matters.
    explicit StoreTarget(const wchar_t* document) : m_strDocument(document)
    {
        m_strStore = FuzzFolder() + L"\\store";
        std::error_code error;
        std::filesystem::create_directories(m_strStore + L"\\activities", error);
        std::filesystem::create_directories(m_strStore + L"\\files", error);
        const std::wstring sample = TestUtil::SampleStoreFolder();
        // These give the service a working store around the document under test. Neither
        // state.json nor activity 7 is copied; they come into being with the first call of
        // Replace.
        for (const wchar_t* file : {L"activities\\1001.json", L"activities\\1030.json", L"history.json", L"account.json"})
            std::filesystem::copy_file(sample + L"\\" + file, m_strStore + L"\\" + file, error);
        CLog::Instance()->SetFilePath((FuzzFolder() + L"\\service.log").c_str());
        ::SetEnvironmentVariableW(L"LINKAGENT_STORE", m_strStore.c_str());
        m_channel = Handles::LoadLibraryBeside((TestUtil::ExeFolder() + L"\\LinkAgent.dll").c_str());
        // GetProcAddress returns a generic function pointer; going through void* avoids the
        // compiler's warning about a cast between unlike function types.
        auto get = m_channel ? reinterpret_cast<GetChannelProxyFn>(reinterpret_cast<void*>(::GetProcAddress(m_channel.Get(), "GetChannelProxy")))
                             : nullptr;
        m_pProxy = get ? get() : nullptr;
        // Reached alike when the library is missing, when it lacks the export and when the export
        // returns null. Without a proxy no input could be run, so the process ends here.
        if (!m_pProxy) {
            std::fprintf(stderr, "WineFuzz: LinkAgent.dll did not load\n");
            ::ExitProcess(125);
        }
    }
    ~StoreTarget() override
    {
        // The proxy comes from the library, so the pointer is dropped before the library is
        // released.
        m_pProxy = nullptr;
        m_channel.Reset();
        ::SetEnvironmentVariableW(L"LINKAGENT_STORE", nullptr);
    }

    std::vector<std::string> Tokens() const override { return kJsonTokens; }

protected:
    // Must come before the reads in each Run: it writes the input over the target's document and
    // then stamps the file's time.
    void Replace(const std::string& input)
    {
        const std::wstring path = m_strStore + L"\\" + m_strDocument;
        WriteFuzzFile(path, input);
        // Access to the attributes is enough to set a time, and the full sharing flags let this
        // open succeed beside other handles that permit it.
        Handles::unique_file file(::CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                                nullptr, OPEN_EXISTING, 0, nullptr));
        ULARGE_INTEGER t;
        // FILETIME counts units of 100 nanoseconds, so 10000000 of them are one second: the first
        // write is stamped one second after the base, the second two seconds after. The system
        // clock could give two quick writes the same time.
        t.QuadPart = 130000000000000000ull + ++m_nWrites * 10000000ull;
        FILETIME written = {t.LowPart, t.HighPart};
        ::SetFileTime(file.Get(), nullptr, nullptr, &written);
    }
    void ReadActivity(int number)
    {
        CActivityInfo info;
        // The requirements are examined only when the service reports success, whereas the upload
        // question below is also put to an info that a failed call left behind.
        if (m_pProxy->GetActivityInfo(number, &info)) AskRequirements(info.m_lstRequirement);
        (void)CRequirementQuery::HasUploadFileCount(&info);
    }
    void ReadHistory(int contextCode)
    {
        // Fresh lists and a fresh counter for each call keep one query's results out of the next.
        BaseLib::CList<CUploadHistoryInfo> history;
        BaseLib::CList<CDownLoadFileInfo> downloads;
        int unread = 0;
        (void)m_pProxy->QueryHistory(504, L"ctx", contextCode, &unread, &history, &downloads);
    }

    std::wstring m_strDocument;
    std::wstring m_strStore;
    Handles::unique_hmodule m_channel;
    // Valid only while m_channel keeps the library loaded.
    IChannelProxy* m_pProxy = nullptr;
    // Counts up for the life of the target and is never reset, since a repeated value would repeat
    // a file time.
    unsigned long long m_nWrites = 0;
};

class StoreActivity : public StoreTarget {
public:
    // The number in this name and the one passed to ReadActivity belong together and have to be
    // changed together.
    StoreActivity() : StoreTarget(L"activities\\7.json") {}
    std::vector<std::wstring> SeedFolders() const override
    {
        return {L"libs\\LinkAgent\\sample-store\\activities", L"tests\\fuzz\\corpus\\StoreActivity"};
    }
    void Run(const std::string& input) override
    {
        Replace(input);
        ReadActivity(7);
    }
};

// Here the input is not an activity itself: it is the state document that lies beside the two
// sample activities copied by the base class, and reading those is what brings it into play.
class StoreState : public StoreTarget {
public:
    StoreState() : StoreTarget(L"state.json") {}
    std::vector<std::wstring> SeedFolders() const override { return {L"tests\\fuzz\\corpus\\StoreState"}; }
    void Run(const std::string& input) override
    {
        Replace(input);
        ReadActivity(1001);
        ReadActivity(1030);
    }
};

// The first input overwrites the copied sample history. Each input is then queried under two
// context codes, so that entries can be matched against more than one.
class StoreHistory : public StoreTarget {
public:
    StoreHistory() : StoreTarget(L"history.json") {}
    std::vector<std::wstring> SeedFolders() const override
    {
        // The pattern takes in every JSON document at the top of the sample store, not just the
        // history, so some seeds have another document's structure.
        return {L"libs\\LinkAgent\\sample-store\\*.json", L"tests\\fuzz\\corpus\\StoreHistory"};
    }
    void Run(const std::string& input) override
    {
        Replace(input);
        ReadHistory(3104);
        ReadHistory(1);
    }
};

// A skinned window as the plug-in's windows are: its skin from a file, its controls from the
// plug-in's table first.
class FuzzWindow : public DuiLib::WindowImplBase {
public:
    explicit FuzzWindow(std::wstring skin) : m_strSkin(std::move(skin)) {}
    DuiLib::CControlUI* CreateControl(LPCTSTR pstrClass) override { return CreatePluginControl(pstrClass); }
    DuiLib::CPaintManagerUI& Manager() { return m_PaintManager; }

protected:
    DuiLib::CDuiString GetSkinFolder() override { return L""; }
    // May be a path, as from SkinXml, or the XML itself, as from Markup; DuiLib takes a text that
    // starts with "<" as XML and anything else as a file name.
    DuiLib::CDuiString GetSkinFile() override { return m_strSkin.c_str(); }
    LPCTSTR GetWindowClassName() const override { return L"QuillFuzzWindow"; }

private:
    std::wstring m_strSkin;
};

class SkinXml : public IFuzzTarget {
public:
    // DuiLib uses this module handle to register window classes, so it has to be set before the
    // first window is created.
    SkinXml() { DuiLib::CPaintManagerUI::SetInstance(::GetModuleHandleW(nullptr)); }
    std::vector<std::wstring> SeedFolders() const override
    {
        return {L"plugin\\skin\\Quillbox\\*.xml", L"tools\\SkinViewer\\samples\\*.xml", L"tests\\fuzz\\corpus\\SkinXml"};
    }
    std::vector<std::string> Tokens() const override { return kXmlTokens; }
    void Run(const std::string& input) override
    {
        // Beside the product's images, so that the skins' pictures load as they do in use.
        const std::wstring path = TestUtil::ExeFolder() + L"\\skin\\Quillbox\\~fuzz-" + std::to_wstring(::GetCurrentProcessId()) + L".xml";
        WriteFuzzFile(path, input);
        // The resource path is global to DuiLib. Setting it for each input means that relative
        // image names resolve here, whatever an earlier input did.
        DuiLib::CPaintManagerUI::SetResourcePath((TestUtil::ExeFolder() + L"\\skin\\Quillbox\\").c_str());
        FuzzWindow window(path);
        // An input that gives no window skips the painting but still reaches the message pump and
        // the removal of its file.
        if (window.Create(nullptr, L"fuzz", WS_POPUP, 0, 0, 0, 400, 300)) {
            // Lets messages posted during creation take effect before the picture is drawn.
            TestDriver::PumpPending();
            (void)TestDriver::Render(window.GetHWND());
            ::DestroyWindow(window.GetHWND());
        }
        // Handles what the destruction left in the queue while the window object still exists.
        TestDriver::PumpPending();
        ::DeleteFileW(path.c_str());
    }
};

// Opens one window in the constructor and keeps it for the whole run; an input changes only the
// texts and causes one painting. That is cheaper than a window per input, but control state
// carries over from one input to the next.
class Markup : public IFuzzTarget {
public:
    Markup()
    {
        DuiLib::CPaintManagerUI::SetInstance(::GetModuleHandleW(nullptr));
        // The three names are the ones Run looks up, so a control renamed here must be renamed
        // there too. Each has showhtml set, without which the braces would be drawn as plain text.
        m_window = std::make_unique<FuzzWindow>(
            L"<Window size=\"400,300\"><VerticalLayout bkcolor=\"#FFFFFFFF\"><Label name=\"label\" height=\"40\" showhtml=\"true\"/>"
            L"<Text name=\"text\" height=\"200\" showhtml=\"true\"/><Button name=\"button\" height=\"30\" showhtml=\"true\"/></VerticalLayout></Window>");
        if (!m_window->Create(nullptr, L"fuzz", WS_POPUP, 0, 0, 0, 400, 300)) {
            std::fprintf(stderr, "WineFuzz: the markup window did not open\n");
            ::ExitProcess(125);
        }
        TestDriver::PumpPending();
    }
    ~Markup() override
    {
        ::DestroyWindow(m_window->GetHWND());
        // The object behind m_window is freed only after this body, so late messages still find
        // it.
        TestDriver::PumpPending();
    }
    std::vector<std::wstring> SeedFolders() const override { return {L"tests\\fuzz\\corpus\\Markup"}; }
    std::vector<std::string> Tokens() const override { return kMarkupTokens; }
    void Run(const std::string& input) override
    {
        const std::wstring text = Wide(input);
        // All three controls get the same text, so the single painting below covers the markup
        // drawing of each kind of control.
        for (LPCTSTR name : {L"label", L"text", L"button"}) m_window->Manager().FindControl(name)->SetText(text.c_str());
        (void)TestDriver::Render(m_window->GetHWND());
    }

private:
    std::unique_ptr<FuzzWindow> m_window;
};

// Gives each target a factory of the same signature, so the table can hold plain function
// pointers. Nothing is constructed until a name is chosen, which matters because constructors here
// load a library or open a window and may end the process.
template <typename T>
std::unique_ptr<IFuzzTarget> Make()
{
    return std::make_unique<T>();
}

struct TargetEntry {
    const wchar_t* name;
    std::unique_ptr<IFuzzTarget> (*make)();
};

// A new target needs an entry here; both the lookup and the list of names are taken from this
// table.
const TargetEntry kTargets[] = {
    {L"RequirementParams", &Make<RequirementParams>}, {L"StoreActivity", &Make<StoreActivity>},
    {L"StoreState", &Make<StoreState>},               {L"StoreHistory", &Make<StoreHistory>},
    {L"SkinXml", &Make<SkinXml>},                     {L"Markup", &Make<Markup>},
};

} // namespace

std::unique_ptr<IFuzzTarget> MakeFuzzTarget(const std::wstring& name)
{
    // The name must match exactly, including case.
    for (const TargetEntry& t : kTargets)
        if (name == t.name) return t.make();
    return nullptr;
}

std::wstring FuzzTargetNames()
{
    std::wstring names;
    // The separator goes before each name but the first, giving
    // "RequirementParams|StoreActivity|StoreState" and so on in table order.
    for (const TargetEntry& t : kTargets) names += (names.empty() ? L"" : L"|") + std::wstring(t.name);
    return names;
}

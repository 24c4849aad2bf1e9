#include "PluginFixture.h"
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

struct ModuleImage {
    ULONG_PTR nBase = 0;
    SIZE_T nSize = 0;
    bool Holds(ULONG_PTR address) const { return address >= nBase && address - nBase < nSize; }
};

// Where a loaded module's image lies, read from its own headers.
ModuleImage ImageOf(const wchar_t* name)
{
    ModuleImage image;
    const auto* base = reinterpret_cast<const BYTE*>(::GetModuleHandleW(name));
    if (!base) return image;
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    image.nBase = reinterpret_cast<ULONG_PTR>(base);
    image.nSize = nt->OptionalHeader.SizeOfImage;
    return image;
}

// Address space held so that a library cannot be loaded there again.
class ReservedRange {
public:
    explicit ReservedRange(const ModuleImage& image)
        : m_pRange(::VirtualAlloc(reinterpret_cast<void*>(image.nBase), image.nSize, MEM_RESERVE, PAGE_NOACCESS)) {}
    ~ReservedRange() { if (m_pRange) ::VirtualFree(m_pRange, 0, MEM_RELEASE); }
    ReservedRange(const ReservedRange&) = delete;
    ReservedRange& operator=(const ReservedRange&) = delete;
    bool IsHeld() const { return m_pRange != nullptr; }

private:
    void* m_pRange;
};

class PluginReloadTest : public PluginFixture {
protected:
    // Loads the plug-in, shows an activity, and answers the window that shows it.
    HWND ShowActivity()
    {
        LoadRecordingWithActivity();
        if (HasFatalFailure()) return nullptr;
        m_reader = std::make_unique<ReaderRef>(NewReader());
        if (!(*m_reader)->ShowActivity(L"host", 0, L"1001")) return nullptr;
        const std::vector<HWND> windows = VisibleDetailWindows();
        return windows.empty() ? nullptr : windows.front();
    }

    // Closes everything and unloads the plug-in with the libraries it brought.
    void Unload()
    {
        m_reader.reset();
        PluginFixture::TearDown();
        m_recording = RecordingControl();
    }

    void TearDown() override
    {
        m_reader.reset();
        PluginFixture::TearDown();
    }

    std::unique_ptr<ReaderRef> m_reader;
};

// DuiLib registers its window classes under the plug-in's instance, and the system keeps a
// class after the library that registered it is gone. Loaded again at its old address
// while DuiLib had to go elsewhere, the plug-in used to accept the old class and create its
// window with a procedure in the unloaded image.
TEST_F(PluginReloadTest, WindowOpensAfterAReloadThatMovesDuiLib)
{
    ASSERT_EQ(nullptr, ::GetModuleHandleW(L"DuiLib.dll")) << "this suite must not keep DuiLib loaded";
    ASSERT_NE(nullptr, ShowActivity());
    const ModuleImage first = ImageOf(L"DuiLib.dll");
    ASSERT_NE(0u, first.nBase);
    Unload();
    ASSERT_EQ(nullptr, ::GetModuleHandleW(L"DuiLib.dll")) << "DuiLib must unload with the plug-in";

    ReservedRange oldImage(first);
    ASSERT_TRUE(oldImage.IsHeld()) << ::GetLastError();
    HWND window = ShowActivity();
    ASSERT_NE(nullptr, window);
    const ModuleImage second = ImageOf(L"DuiLib.dll");
    ASSERT_NE(first.nBase, second.nBase);
    EXPECT_TRUE(second.Holds(static_cast<ULONG_PTR>(::GetClassLongPtrW(window, GCLP_WNDPROC))));
    // The window works: its procedure answers a message after creation.
    EXPECT_EQ(L"信息报送", [window] {
        wchar_t caption[32] = {};
        ::SendMessageW(window, WM_GETTEXT, 32, reinterpret_cast<LPARAM>(caption));
        return std::wstring(caption);
    }());
}

} // namespace

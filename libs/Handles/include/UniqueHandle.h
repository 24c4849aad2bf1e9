#pragma once
// Owning wrappers for Win32 handles. Every handle the project creates is held by one of
// these from the moment it exists, so the matching close call lives only in this file.
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <utility>

namespace Handles {

template <typename T, typename Traits>
class UniqueHandle {
public:
    UniqueHandle() noexcept = default;
    explicit UniqueHandle(T value) noexcept : m_value(value) {}
    ~UniqueHandle() { Reset(); }

    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    UniqueHandle(UniqueHandle&& other) noexcept : m_value(other.Release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept
    {
        if (this != &other) Reset(other.Release());
        return *this;
    }

    T Get() const noexcept { return m_value; }
    explicit operator bool() const noexcept { return Traits::IsValid(m_value); }

    [[nodiscard]] T Release() noexcept { return std::exchange(m_value, Traits::Invalid()); }
    void Reset(T value = Traits::Invalid()) noexcept
    {
        T old = std::exchange(m_value, value);
        if (Traits::IsValid(old)) Traits::Close(old);
    }
    // For out-parameters of Win32 calls: releases the current handle first.
    T* Put() noexcept { Reset(); return &m_value; }

private:
    T m_value = Traits::Invalid();
};

template <typename T, auto CloseFn>
struct NullTraits {
    static constexpr T Invalid() noexcept { return nullptr; }
    static bool IsValid(T v) noexcept { return v != nullptr; }
    static void Close(T v) noexcept { CloseFn(v); }
};

struct FileHandleTraits {
    static HANDLE Invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static bool IsValid(HANDLE v) noexcept { return v != INVALID_HANDLE_VALUE && v != nullptr; }
    static void Close(HANDLE v) noexcept { ::CloseHandle(v); }
};

struct FindHandleTraits {
    static HANDLE Invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static bool IsValid(HANDLE v) noexcept { return v != INVALID_HANDLE_VALUE && v != nullptr; }
    static void Close(HANDLE v) noexcept { ::FindClose(v); }
};

inline void CloseKernelHandle(HANDLE h) noexcept { ::CloseHandle(h); }
inline void FreeModuleHandle(HMODULE h) noexcept { ::FreeLibrary(h); }
inline void DeleteGdiObject(HGDIOBJ h) noexcept { ::DeleteObject(h); }
inline void DeleteMemoryDC(HDC h) noexcept { ::DeleteDC(h); }
inline void DestroyIconHandle(HICON h) noexcept { ::DestroyIcon(h); }
inline void DestroyWindowHandle(HWND h) noexcept { ::DestroyWindow(h); }
inline void DestroyMenuHandle(HMENU h) noexcept { ::DestroyMenu(h); }
inline void FinishDrop(HDROP h) noexcept { ::DragFinish(h); }
inline void CloseDesktopHandle(HDESK h) noexcept { ::CloseDesktop(h); }

using unique_handle = UniqueHandle<HANDLE, NullTraits<HANDLE, CloseKernelHandle>>;
using unique_file = UniqueHandle<HANDLE, FileHandleTraits>;
using unique_hmodule = UniqueHandle<HMODULE, NullTraits<HMODULE, FreeModuleHandle>>;
using unique_hdc = UniqueHandle<HDC, NullTraits<HDC, DeleteMemoryDC>>;
using unique_hicon = UniqueHandle<HICON, NullTraits<HICON, DestroyIconHandle>>;
using unique_find = UniqueHandle<HANDLE, FindHandleTraits>;
using unique_hwnd = UniqueHandle<HWND, NullTraits<HWND, DestroyWindowHandle>>;
using unique_hmenu = UniqueHandle<HMENU, NullTraits<HMENU, DestroyMenuHandle>>;
using unique_hdesk = UniqueHandle<HDESK, NullTraits<HDESK, CloseDesktopHandle>>;
// The files of one WM_DROPFILES; the receiver of the message owns them.
using unique_hdrop = UniqueHandle<HDROP, NullTraits<HDROP, FinishDrop>>;

template <typename T>
using unique_gdi = UniqueHandle<T, NullTraits<T, DeleteGdiObject>>;
using unique_hbitmap = unique_gdi<HBITMAP>;
using unique_hfont = unique_gdi<HFONT>;
using unique_hbrush = unique_gdi<HBRUSH>;
using unique_hpen = unique_gdi<HPEN>;
using unique_hrgn = unique_gdi<HRGN>;

// A DC borrowed with GetDC, given back with ReleaseDC.
class unique_window_dc {
public:
    explicit unique_window_dc(HWND hwnd) noexcept : m_hwnd(hwnd), m_hdc(::GetDC(hwnd)) {}
    ~unique_window_dc() { if (m_hdc) ::ReleaseDC(m_hwnd, m_hdc); }
    unique_window_dc(const unique_window_dc&) = delete;
    unique_window_dc& operator=(const unique_window_dc&) = delete;
    HDC Get() const noexcept { return m_hdc; }
private:
    HWND m_hwnd;
    HDC m_hdc;
};

// BeginPaint / EndPaint as one scope.
class unique_paint {
public:
    explicit unique_paint(HWND hwnd) noexcept : m_hwnd(hwnd) { m_hdc = ::BeginPaint(hwnd, &m_ps); }
    ~unique_paint() { ::EndPaint(m_hwnd, &m_ps); }
    unique_paint(const unique_paint&) = delete;
    unique_paint& operator=(const unique_paint&) = delete;
    HDC Get() const noexcept { return m_hdc; }
    const PAINTSTRUCT& Info() const noexcept { return m_ps; }
private:
    HWND m_hwnd;
    HDC m_hdc = nullptr;
    PAINTSTRUCT m_ps{};
};

// SelectObject that always puts the previous object back.
class select_object {
public:
    select_object(HDC hdc, HGDIOBJ obj) noexcept : m_hdc(hdc), m_old(obj ? ::SelectObject(hdc, obj) : nullptr) {}
    ~select_object() { if (m_old) ::SelectObject(m_hdc, m_old); }
    select_object(const select_object&) = delete;
    select_object& operator=(const select_object&) = delete;
private:
    HDC m_hdc;
    HGDIOBJ m_old;
};

// One reference to a COM interface, released at the end of its scope.
template <typename T>
class com_ptr {
public:
    com_ptr() noexcept = default;
    ~com_ptr() { if (m_p) m_p->Release(); }
    com_ptr(const com_ptr&) = delete;
    com_ptr& operator=(const com_ptr&) = delete;
    T* Get() const noexcept { return m_p; }
    // For out-parameters of COM calls: releases the current reference first.
    T** Put() noexcept
    {
        if (m_p) m_p->Release();
        m_p = nullptr;
        return &m_p;
    }
    T* operator->() const noexcept { return m_p; }
    explicit operator bool() const noexcept { return m_p != nullptr; }
private:
    T* m_p = nullptr;
};

// COM on the calling thread as a single-threaded apartment for one scope. A thread that
// already has another apartment keeps it (COM stays usable there) and is left as it was.
class com_apartment {
public:
    com_apartment() noexcept : m_hr(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~com_apartment() { if (SUCCEEDED(m_hr)) ::CoUninitialize(); }
    com_apartment(const com_apartment&) = delete;
    com_apartment& operator=(const com_apartment&) = delete;
    // RPC_E_CHANGED_MODE: the thread already runs another apartment, which serves as well.
    bool Usable() const noexcept { return SUCCEEDED(m_hr) || m_hr == RPC_E_CHANGED_MODE; }
private:
    HRESULT m_hr;
};

} // namespace Handles

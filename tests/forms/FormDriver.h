#pragma once
// Acting on the form editing window as a user does: click a cell, type into its editor with
// keyboard messages, leave it with Tab, read what the cells show.
#include "CustomUI/CFormContainer.h"
#include "TestDriver.h"
#include <string>
#include <windows.h>

namespace FormDriver {

// The editing window: our skinned window with the form's OK and cancel buttons.
inline bool IsEditingWindow(HWND window)
{
    wchar_t name[64] = L"";
    ::GetClassNameW(window, name, 64);
    return wcscmp(name, L"DuiMainFrame") == 0 && TestDriver::FindControl(window, L"BtnCancel") != nullptr;
}

inline CFormContainer* FormOf(HWND window)
{
    DuiLib::CControlUI* control = TestDriver::FindControl(window, L"form");
    return control ? static_cast<CFormContainer*>(control->GetInterface(L"FormContainer")) : nullptr;
}

// Pumps until the window's form has been loaded (or has shown why it could not be).
inline bool WaitForForm(HWND window)
{
    return TestDriver::PumpUntil([window] {
        CFormContainer* form = FormOf(window);
        return form != nullptr && (form->IsFormLoaded() || !form->GetErrorText().IsEmpty());
    });
}

inline std::wstring FieldText(HWND window, const wchar_t* field)
{
    CFormContainer* form = FormOf(window);
    return form ? std::wstring(form->GetFieldText(field).GetData()) : L"<no form>";
}

// Posts one key press with its character (when it has one) to the focused editor, as the
// keyboard does, and lets the window's loop handle it.
inline void PressKey(HWND target, WORD key, wchar_t character = 0, bool shift = false)
{
    if (shift) ::PostMessageW(target, WM_KEYDOWN, VK_SHIFT, 1);
    ::PostMessageW(target, WM_KEYDOWN, key, 1);
    if (character) ::PostMessageW(target, WM_CHAR, character, 1);
    ::PostMessageW(target, WM_KEYUP, key, 0xC0000001);
    if (shift) ::PostMessageW(target, WM_KEYUP, VK_SHIFT, 0xC0000001);
    TestDriver::PumpPending();
}

// Clicks the field's cell, replaces what its editor holds by text, typed one key at a time.
// False when the cell or its editor is missing.
inline bool TypeInto(HWND window, const wchar_t* field, const std::wstring& text)
{
    CFormContainer* form = FormOf(window);
    if (!form || !TestDriver::Click(form->FindFieldCell(field))) return false;
    HWND editor = form->GetEditorWindow();
    if (!editor || !::IsWindowVisible(editor)) return false;
    ::SendMessageW(editor, EM_SETSEL, 0, -1);
    PressKey(editor, VK_DELETE);
    for (wchar_t c : text) PressKey(editor, static_cast<WORD>(::VkKeyScanW(c) & 0xFF), c);
    return true;
}

// Tab out of the cell being edited, so its value is checked and the next cell takes the focus.
inline void PressTab(HWND window, bool shift = false)
{
    CFormContainer* form = FormOf(window);
    HWND editor = form ? form->GetEditorWindow() : nullptr;
    PressKey(editor ? editor : window, VK_TAB, 0, shift);
}

} // namespace FormDriver

#pragma once
// Acting on the form editing window as a user does: click a cell, type into its editor with
// keyboard messages, leave it with Tab, read what the cells show.
#include "CustomUI/CFormContainer.h"
#include "TestDriver.h"
#include "window/WindowClasses.h"
#include <string>
#include <windows.h>

namespace FormDriver {

// The editing window: our skinned window with the form's OK and cancel buttons.
inline bool IsEditingWindow(HWND window)
{
    wchar_t name[64] = L"";
    ::GetClassNameW(window, name, 64);
    return wcscmp(name, kFormWindowClass) == 0 && TestDriver::FindControl(window, L"BtnCancel") != nullptr;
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

// Posts one key press to the focused editor, as the keyboard does; the window's loop
// translates it into its character.
inline void PressKey(HWND target, WORD key, bool shift = false)
{
    if (shift) ::PostMessageW(target, WM_KEYDOWN, VK_SHIFT, 1);
    ::PostMessageW(target, WM_KEYDOWN, key, 1);
    ::PostMessageW(target, WM_KEYUP, key, 0xC0000001);
    if (shift) ::PostMessageW(target, WM_KEYUP, VK_SHIFT, 0xC0000001);
    TestDriver::PumpPending();
}

// A character with a key of its own is pressed; any other (Chinese text) arrives as the
// input method delivers it, as a character message.
inline void TypeCharacter(HWND target, wchar_t c)
{
    const SHORT key = ::VkKeyScanW(c);
    if (key != -1 && (key & 0xFF00) == 0) {
        PressKey(target, static_cast<WORD>(key & 0xFF));
        return;
    }
    ::PostMessageW(target, WM_CHAR, c, 1);
    TestDriver::PumpPending();
}

// Clicks the field's cell, replaces what its editor holds by text, typed one key at a time.
// False when the cell or its editor is missing.
inline bool TypeInto(HWND window, const wchar_t* field, const std::wstring& text)
{
    CFormContainer* form = FormOf(window);
    if (!form) return false;
    // A form built again (read-only switched, a line added) lays its new cells out first.
    TestDriver::PumpUntil([form, field] {
        DuiLib::CControlUI* cell = form->FindFieldCell(field);
        return cell && cell->GetPos().right > cell->GetPos().left;
    }, 2000);
    if (!TestDriver::Click(form->FindFieldCell(field))) return false;
    HWND editor = form->GetEditorWindow();
    if (!editor || !::IsWindowVisible(editor)) return false;
    ::SendMessageW(editor, EM_SETSEL, 0, -1);
    PressKey(editor, VK_DELETE);
    for (wchar_t c : text) TypeCharacter(editor, c);
    return true;
}

// Tab out of the cell being edited, so its value is checked and the next cell takes the focus.
inline void PressTab(HWND window, bool shift = false)
{
    CFormContainer* form = FormOf(window);
    HWND editor = form ? form->GetEditorWindow() : nullptr;
    PressKey(editor ? editor : window, VK_TAB, shift);
}

} // namespace FormDriver

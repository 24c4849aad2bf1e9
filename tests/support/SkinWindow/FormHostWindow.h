#pragma once
// A real window that hosts one CFormContainer as the form editing window does: the skin
// names the container's class, the window resolves names against the form folder and hands
// the container's messages back to it (not in read-only mode). Destroyed with the object.
#include "BaseLib/BaseLib.h"
#include "CustomUI/CFormContainer.h"
#include "SkinWindow.h"
#include <cwchar>
#include <string>
#include <vector>

class FormHostWindow : public SkinWindow, public IExtCallBack {
public:
    explicit FormHostWindow(std::wstring folder) : SkinWindow(std::wstring()), m_folder(std::move(folder))
    {
        onCreateControl = [this](LPCTSTR pstrClass) -> DuiLib::CControlUI* {
            if (_wcsicmp(pstrClass, L"FormContainer") == 0) return m_pForm = new CFormContainer;
            return nullptr;
        };
    }

    bool Open(int cx = 720, int cy = 480)
    {
        m_skin = L"<Window size=\"" + std::to_wstring(cx) + L"," + std::to_wstring(cy) +
                 L"\"><Font id=\"0\" name=\"Microsoft YaHei\" size=\"12\" default=\"true\"/>"
                 L"<VerticalLayout><FormContainer name=\"form\"/></VerticalLayout></Window>";
        if (SkinWindow::Open(cx, cy) == nullptr || !m_pForm) return false;
        m_pForm->Init(this);
        Relayout();
        return true;
    }

    CFormContainer& Form() { return *m_pForm; }
    void SetForwarding(bool bForward) { m_bForward = bForward; }

    std::vector<std::wstring> m_resolved; // names the container asked for
    int m_nNotified = 0;
    int m_nForwarded = 0;
    WPARAM m_lastWParam = 0; // the words of the last message handed back
    LPARAM m_lastLParam = 0;

    void ResolveFilePath(LPCTSTR pstrName, DuiLib::CDuiString& strPath) override
    {
        m_resolved.push_back(pstrName);
        strPath = JoinPath(m_folder.c_str(), pstrName).GetData();
    }
    void OnContainerNotify(LPVOID) override { ++m_nNotified; }

protected:
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override
    {
        if (!m_bForward || !m_pForm) return 0;
        int code = uMsg == WM_FORM_VALUECHANGED ? FormEventValueChanged
                   : uMsg == WM_FORM_CELLLEFT   ? FormEventCellLeft
                   : uMsg == WM_FORM_GROUPCOMMAND ? FormEventGroupCommand
                                                  : 0;
        if (code == 0) return 0;
        if (LPVOID tag = m_pForm->QueryEventTag(wParam, lParam)) {
            m_pForm->FireEvent(tag, wParam, lParam, code);
            ++m_nForwarded;
            m_lastWParam = wParam;
            m_lastLParam = lParam;
            bHandled = TRUE;
        }
        return 0;
    }

private:
    std::wstring m_folder;
    CFormContainer* m_pForm = nullptr; // owned by the control tree
    bool m_bForward = true;
};

#pragma once
// Reads and drives windows as a screen reader does: through the system's oleacc, from the
// window's client object down with AccessibleChildren, asking each object for its name,
// role, state and value, and acting with accDoDefaultAction and accSelect.
#include "UniqueHandle.h"
#include <windows.h>
#include <oleacc.h>
#include <functional>
#include <string>
#include <vector>

namespace ScreenReader {

struct Node {
    IAccessible* pAcc = nullptr; // one reference, held by the tree
    LONG nChild = CHILDID_SELF;  // a simple element of pAcc, or the object itself
    std::wstring strName;
    std::wstring strValue;
    long nRole = 0;
    long nState = 0;
    int nParent = -1; // index in the tree, -1 for the window's client object

    bool IsVisible() const { return (nState & STATE_SYSTEM_INVISIBLE) == 0; }
};

inline std::wstring TakeBstr(BSTR text)
{
    std::wstring out = text ? std::wstring(text, ::SysStringLen(text)) : std::wstring();
    ::SysFreeString(text);
    return out;
}

inline VARIANT Child(LONG id)
{
    VARIANT v;
    v.vt = VT_I4;
    v.lVal = id;
    return v;
}

inline VARIANT Self() { return Child(CHILDID_SELF); }

// Name, role, state and value of one object or simple element.
inline void Describe(IAccessible* acc, Node& node, LONG child = CHILDID_SELF)
{
    node.nChild = child;
    BSTR text = nullptr;
    if (SUCCEEDED(acc->get_accName(Child(child), &text))) node.strName = TakeBstr(text);
    text = nullptr;
    if (SUCCEEDED(acc->get_accValue(Child(child), &text))) node.strValue = TakeBstr(text);
    VARIANT v;
    ::VariantInit(&v);
    if (SUCCEEDED(acc->get_accRole(Child(child), &v)) && v.vt == VT_I4) node.nRole = v.lVal;
    ::VariantClear(&v);
    if (SUCCEEDED(acc->get_accState(Child(child), &v)) && v.vt == VT_I4) node.nState = v.lVal;
    ::VariantClear(&v);
}

// What the reader does with an object or element: its default action.
inline HRESULT DoDefault(const Node* node)
{
    return node ? node->pAcc->accDoDefaultAction(Child(node->nChild)) : E_POINTER;
}

// The whole tree of a window, walked once, parents before children in reading order.
class Tree {
public:
    explicit Tree(HWND window)
    {
        IAccessible* root = nullptr;
        m_hr = ::AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible, reinterpret_cast<void**>(&root));
        if (FAILED(m_hr) || !root) return;
        Add(root, -1);
    }
    ~Tree()
    {
        for (Node& n : m_nodes) n.pAcc->Release();
    }
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    HRESULT Result() const { return m_hr; }
    const std::vector<Node>& Nodes() const { return m_nodes; }
    const Node* Root() const { return m_nodes.empty() ? nullptr : &m_nodes[0]; }

    // The first shown object with that role (any role for 0) whose name passes the test.
    const Node* Find(long role, const std::function<bool(const std::wstring&)>& name) const
    {
        for (const Node& n : m_nodes)
            if (n.IsVisible() && (role == 0 || n.nRole == role) && name(n.strName)) return &n;
        return nullptr;
    }
    const Node* Find(long role, const std::wstring& name) const
    {
        return Find(role, [&](const std::wstring& s) { return s == name; });
    }
    std::vector<const Node*> All(long role, const Node* within = nullptr) const
    {
        std::vector<const Node*> out;
        for (const Node& n : m_nodes)
            if (n.IsVisible() && n.nRole == role && (!within || Inside(&n, within))) out.push_back(&n);
        return out;
    }
    const Node* Parent(const Node* node) const { return node->nParent < 0 ? nullptr : &m_nodes[static_cast<size_t>(node->nParent)]; }
    bool Inside(const Node* node, const Node* ancestor) const
    {
        for (const Node* p = Parent(node); p; p = Parent(p))
            if (p == ancestor) return true;
        return false;
    }

private:
    void Add(IAccessible* acc, int parent)
    {
        Node node;
        node.pAcc = acc;
        node.nParent = parent;
        Describe(acc, node);
        m_nodes.push_back(node);
        const int self = static_cast<int>(m_nodes.size()) - 1;
        long count = 0;
        if (FAILED(acc->get_accChildCount(&count)) || count <= 0) return;
        std::vector<VARIANT> children(static_cast<size_t>(count));
        long got = 0;
        if (FAILED(::AccessibleChildren(acc, 0, count, children.data(), &got))) return;
        for (long i = 0; i < got; ++i) {
            VARIANT& v = children[static_cast<size_t>(i)];
            IAccessible* child = nullptr;
            if (v.vt == VT_DISPATCH && v.pdispVal) v.pdispVal->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&child));
            if (v.vt == VT_I4) {
                Node element;
                acc->AddRef();
                element.pAcc = acc;
                element.nParent = self;
                Describe(acc, element, v.lVal);
                m_nodes.push_back(element);
            }
            ::VariantClear(&v);
            if (child) Add(child, self);
        }
    }

    HRESULT m_hr = E_FAIL;
    std::vector<Node> m_nodes;
};

// The object that has the keyboard focus in the window, asked as a reader asks after a focus
// event: the client object's accFocus. Its name, or empty when nothing inside has the focus.
inline std::wstring FocusedName(HWND window)
{
    Handles::com_ptr<IAccessible> root;
    if (FAILED(::AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible, reinterpret_cast<void**>(root.Put()))))
        return L"";
    VARIANT v;
    ::VariantInit(&v);
    if (FAILED(root->get_accFocus(&v))) return L"";
    std::wstring name;
    BSTR text = nullptr;
    if (v.vt == VT_DISPATCH && v.pdispVal) {
        Handles::com_ptr<IAccessible> focus;
        if (SUCCEEDED(v.pdispVal->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(focus.Put()))) &&
            SUCCEEDED(focus->get_accName(Self(), &text)))
            name = TakeBstr(text);
    } else if (v.vt == VT_I4 && SUCCEEDED(root->get_accName(v, &text))) {
        name = TakeBstr(text);
    }
    ::VariantClear(&v);
    return name;
}

// The window events of this process, heard as a reader hears them: each resolved at once to
// the object it names (AccessibleObjectFromEvent) and kept as event, window and that name.
class EventLog {
public:
    struct Event {
        DWORD dwEvent;
        HWND hWnd;
        LONG idObject;
        std::wstring strName;
    };

    EventLog()
    {
        s_pLog = this;
        m_hHook = ::SetWinEventHook(EVENT_MIN, EVENT_MAX, nullptr, &EventLog::OnEvent, ::GetCurrentProcessId(), 0,
                                    WINEVENT_OUTOFCONTEXT);
    }
    ~EventLog()
    {
        if (m_hHook) ::UnhookWinEvent(m_hHook);
        s_pLog = nullptr;
    }
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    bool IsHooked() const { return m_hHook != nullptr; }
    bool Heard(DWORD dwEvent, const std::wstring& name) const
    {
        for (const auto& h : m_heard)
            if (h.dwEvent == dwEvent && h.strName == name) return true;
        return false;
    }
    bool HeardFor(DWORD dwEvent, const std::function<bool(HWND)>& window) const
    {
        for (const auto& h : m_heard)
            if (h.dwEvent == dwEvent && window(h.hWnd)) return true;
        return false;
    }

private:
    static void CALLBACK OnEvent(HWINEVENTHOOK, DWORD dwEvent, HWND hWnd, LONG idObject, LONG idChild, DWORD, DWORD)
    {
        if (!s_pLog || !hWnd) return;
        Event heard{dwEvent, hWnd, idObject, L""};
        if (idObject == OBJID_CLIENT) {
            Handles::com_ptr<IAccessible> acc;
            VARIANT child;
            ::VariantInit(&child);
            if (SUCCEEDED(::AccessibleObjectFromEvent(hWnd, static_cast<DWORD>(idObject), static_cast<DWORD>(idChild), acc.Put(), &child)) && acc) {
                BSTR name = nullptr;
                if (SUCCEEDED(acc->get_accName(child, &name))) heard.strName = TakeBstr(name);
            }
            ::VariantClear(&child);
        }
        s_pLog->m_heard.push_back(heard);
    }

    HWINEVENTHOOK m_hHook = nullptr;
    std::vector<Event> m_heard;
    static inline EventLog* s_pLog = nullptr;
};

} // namespace ScreenReader

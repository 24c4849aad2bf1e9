#pragma once
// What every IAccessible of ours shares: the reference count, the interfaces it answers, an
// IDispatch that offers no type information (clients call through the vtable), and text
// answered as a BSTR the way MSAA expects (S_FALSE and null for no text). Header only, so the
// libraries that answer screen readers need no common DLL for it.
#include <windows.h>
#include <oleacc.h>
#include <string>

namespace Handles {

class AccessibleObject : public IAccessible {
public:
    AccessibleObject(const AccessibleObject&) = delete;
    AccessibleObject& operator=(const AccessibleObject&) = delete;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IAccessible) {
            *ppv = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(::InterlockedIncrement(&m_cRef)); }
    STDMETHODIMP_(ULONG) Release() override
    {
        LONG n = ::InterlockedDecrement(&m_cRef);
        if (n == 0) delete this;
        return static_cast<ULONG>(n);
    }
    STDMETHODIMP GetTypeInfoCount(UINT* pctinfo) override
    {
        if (!pctinfo) return E_POINTER;
        *pctinfo = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) override
    {
        if (ppTInfo) *ppTInfo = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }

    static HRESULT ToBstr(const wchar_t* text, size_t length, BSTR* pOut)
    {
        if (!pOut) return E_POINTER;
        *pOut = nullptr;
        if (!text || length == 0) return S_FALSE;
        *pOut = ::SysAllocStringLen(text, static_cast<UINT>(length));
        return *pOut ? S_OK : E_OUTOFMEMORY;
    }
    static HRESULT ToBstr(const std::wstring& text, BSTR* pOut) { return ToBstr(text.c_str(), text.size(), pOut); }

    // What none of our objects has: help, a shortcut, a name or value a client may set. The
    // answer still tells a detached object or an unknown child apart (CheckChild).
    STDMETHODIMP get_accHelp(VARIANT varChild, BSTR* pszHelp) override
    {
        if (pszHelp) *pszHelp = nullptr;
        return Nothing(varChild);
    }
    STDMETHODIMP get_accHelpTopic(BSTR* pszHelpFile, VARIANT varChild, long* pidTopic) override
    {
        if (pszHelpFile) *pszHelpFile = nullptr;
        if (pidTopic) *pidTopic = 0;
        return Nothing(varChild);
    }
    STDMETHODIMP get_accKeyboardShortcut(VARIANT varChild, BSTR* pszKeyboardShortcut) override
    {
        if (pszKeyboardShortcut) *pszKeyboardShortcut = nullptr;
        return Nothing(varChild);
    }
    STDMETHODIMP put_accName(VARIANT varChild, BSTR) override { return Unsettable(varChild); }
    STDMETHODIMP put_accValue(VARIANT varChild, BSTR) override { return Unsettable(varChild); }

protected:
    AccessibleObject() = default;
    virtual ~AccessibleObject() = default;

    // S_OK for a child id the object answers for, E_INVALIDARG for one it does not have,
    // CO_E_OBJNOTCONNECTED once the object outlived what it stands for.
    virtual HRESULT CheckChild(const VARIANT& varChild) const = 0;
    // For setters: a detached object says so before anything else.
    virtual bool IsConnected() const = 0;

private:
    HRESULT Nothing(const VARIANT& varChild) const
    {
        const HRESULT hr = CheckChild(varChild);
        return FAILED(hr) ? hr : S_FALSE;
    }
    HRESULT Unsettable(const VARIANT&) const { return IsConnected() ? DISP_E_MEMBERNOTFOUND : CO_E_OBJNOTCONNECTED; }

    LONG m_cRef = 1;
};

} // namespace Handles

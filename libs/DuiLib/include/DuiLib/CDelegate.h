#pragma once
#include "UIDefine.h"
#include <memory>
#include <vector> // users of the library expect it here

namespace DuiLib {

// A callable taking one pointer and answering whether handling should go on.
class UILIB_API CDelegateBase {
public:
    virtual ~CDelegateBase();
    virtual CDelegateBase* Copy() const = 0;
    virtual bool Equals(const CDelegateBase& other) const = 0;
    bool operator()(void* param) { return Invoke(param); }

protected:
    virtual bool Invoke(void* param) = 0;
};

class CDelegateStatic : public CDelegateBase {
public:
    typedef bool (*Fn)(void*);
    explicit CDelegateStatic(Fn pFn) : m_pFn(pFn) {}
    CDelegateBase* Copy() const override { return new CDelegateStatic(*this); }
    bool Equals(const CDelegateBase& other) const override
    {
        auto p = dynamic_cast<const CDelegateStatic*>(&other);
        return p && p->m_pFn == m_pFn;
    }

protected:
    bool Invoke(void* param) override { return m_pFn(param); }

private:
    Fn m_pFn;
};

template <class O, class T>
class CDelegate : public CDelegateBase {
public:
    typedef bool (T::*Fn)(void*);
    CDelegate(O* pObj, Fn pFn) : m_pObject(pObj), m_pFn(pFn) {}
    CDelegateBase* Copy() const override { return new CDelegate(*this); }
    bool Equals(const CDelegateBase& other) const override
    {
        auto p = dynamic_cast<const CDelegate*>(&other);
        return p && p->m_pObject == m_pObject && p->m_pFn == m_pFn;
    }

protected:
    bool Invoke(void* param) override { return (m_pObject->*m_pFn)(param); }

private:
    O* m_pObject;
    Fn m_pFn;
};

template <class O, class T>
CDelegate<O, T> MakeDelegate(O* pObject, bool (T::*pFn)(void*))
{
    return CDelegate<O, T>(pObject, pFn);
}

inline CDelegateStatic MakeDelegate(bool (*pFn)(void*))
{
    return CDelegateStatic(pFn);
}

// An ordered list of delegates. Calling it runs them in order and stops with false at the
// first that answers false. Delegates may be added or removed while it runs.
class UILIB_API CEventSource {
public:
    typedef bool (*FnType)(void*);
    CEventSource();
    ~CEventSource();
    CEventSource(const CEventSource&) = delete;
    CEventSource& operator=(const CEventSource&) = delete;

    explicit operator bool() const;
    void operator+=(const CDelegateBase& d);
    void operator+=(FnType pFn);
    void operator-=(const CDelegateBase& d);
    void operator-=(FnType pFn);
    bool operator()(void* param);
    int GetCount() const;

private:
    struct Delegates;
    // Every control carries three sources and most never get a delegate: the list lives
    // out of line, made by the first +=.
    std::unique_ptr<Delegates> m_pDelegates;
};

} // namespace DuiLib

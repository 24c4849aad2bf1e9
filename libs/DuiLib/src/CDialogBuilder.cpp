/*
 * Turns the XML of a skin into a tree of controls. Create has Load read the document from a module
 * resource, a literal string or a file, hands the window's settings, fonts and default attributes
 * to the manager, and then lets CBuilder walk the elements. That order matters, because the
 * builder asks the manager for the defaults while it makes each control. Failures come back as a
 * null control with a text in m_sError.
 */
#include <DuiLib/CDialogBuilder.h>
#include <DuiLib/UIlib.h>
#include "UIParse.h"
#include <pugixml.hpp>
#include <shlwapi.h>
#include <functional>

namespace DuiLib {

namespace {

// The one place where a skin tag becomes a control class.
struct TControlFactory {
    LPCTSTR pstrTag;
    CControlUI* (*pfnCreate)();
};

// The lambdas capture nothing, so they convert to plain function pointers; the cast gives them the
// common CControlUI* return type that pfnCreate needs. A new control class needs a line here to be
// usable from a skin without a callback.
const TControlFactory kFactories[] = {
    {L"Control", [] { return static_cast<CControlUI*>(new CControlUI); }},
    {L"Container", [] { return static_cast<CControlUI*>(new CContainerUI); }},
    {L"VerticalLayout", [] { return static_cast<CControlUI*>(new CVerticalLayoutUI); }},
    {L"HorizontalLayout", [] { return static_cast<CControlUI*>(new CHorizontalLayoutUI); }},
    {L"TabLayout", [] { return static_cast<CControlUI*>(new CTabLayoutUI); }},
    {L"List", [] { return static_cast<CControlUI*>(new CListUI); }},
    {L"ListHeader", [] { return static_cast<CControlUI*>(new CListHeaderUI); }},
    {L"ListHeaderItem", [] { return static_cast<CControlUI*>(new CListHeaderItemUI); }},
    {L"ListContainerElement", [] { return static_cast<CControlUI*>(new CListContainerElementUI); }},
    {L"Label", [] { return static_cast<CControlUI*>(new CLabelUI); }},
    {L"Text", [] { return static_cast<CControlUI*>(new CTextUI); }},
    {L"Button", [] { return static_cast<CControlUI*>(new CButtonUI); }},
    {L"Option", [] { return static_cast<CControlUI*>(new COptionUI); }},
    {L"Progress", [] { return static_cast<CControlUI*>(new CProgressUI); }},
    {L"Edit", [] { return static_cast<CControlUI*>(new CEditUI); }},
    {L"RichEdit", [] { return static_cast<CControlUI*>(new CRichEditUI); }},
    {L"ActiveX", [] { return static_cast<CControlUI*>(new CActiveXUI); }},
    {L"ScrollBar", [] { return static_cast<CControlUI*>(new CScrollBarUI); }},
};

bool IsTag(const pugi::xml_node& node, LPCTSTR tag)
{
    return _wcsicmp(node.name(), tag) == 0;
}

// Tags that describe the window rather than a control.
bool IsResourceTag(const pugi::xml_node& node)
{
    return IsTag(node, L"Font") || IsTag(node, L"Default") || IsTag(node, L"Image") || IsTag(node, L"Include");
}

void ApplyWindowAttributes(const pugi::xml_node& window, CPaintManagerUI* pManager)
{
    // Attribute names must match in case, unlike tags, which IsTag compares without regard to
    // case. Unknown names are ignored.
    for (const pugi::xml_attribute& a : window.attributes()) {
        LPCTSTR name = a.name();
        LPCTSTR value = a.value();
        if (wcscmp(name, L"size") == 0) {
            SIZE sz = ParseSize(value);
            pManager->SetInitSize(sz.cx, sz.cy);
        } else if (wcscmp(name, L"sizebox") == 0) {
            pManager->SetSizeBox(ParseRect(value));
        } else if (wcscmp(name, L"caption") == 0) {
            pManager->SetCaptionRect(ParseRect(value));
        } else if (wcscmp(name, L"roundcorner") == 0) {
            SIZE sz = ParseSize(value);
            pManager->SetRoundCorner(sz.cx, sz.cy);
        } else if (wcscmp(name, L"mininfo") == 0) {
            SIZE sz = ParseSize(value);
            pManager->SetMinInfo(sz.cx, sz.cy);
        } else if (wcscmp(name, L"maxinfo") == 0) {
            SIZE sz = ParseSize(value);
            pManager->SetMaxInfo(sz.cx, sz.cy);
        } else if (wcscmp(name, L"alpha") == 0) {
            pManager->SetTransparent(ParseInt(value, 255));
        }
    }
    for (const pugi::xml_node& node : window.children()) {
        if (IsTag(node, L"Font")) {
            // empty() is true here when the attribute is missing, so a font without an id is added
            // as -1.
            int id = node.attribute(L"id").empty() ? -1 : ParseInt(node.attribute(L"id").value(), -1);
            LPCTSTR face = node.attribute(L"name").value();
            int size = ParseInt(node.attribute(L"size").value(), 12);
            bool bold = ParseBool(node.attribute(L"bold").value());
            bool underline = ParseBool(node.attribute(L"underline").value());
            bool italic = ParseBool(node.attribute(L"italic").value());
            pManager->AddFont(id, face, size, bold, underline, italic);
            if (ParseBool(node.attribute(L"default").value())) pManager->SetDefaultFont(face, size, bold, underline, italic);
        } else if (IsTag(node, L"Default")) {
            LPCTSTR name = node.attribute(L"name").value();
            // pugixml answers an empty string, not null, for a missing attribute, so reading the
            // first character is enough to skip a Default without a name.
            if (*name) pManager->AddDefaultAttributeList(name, node.attribute(L"value").value());
        }
    }
}

class CBuilder {
public:
    CBuilder(IDialogBuilderCallback* pCallback, CPaintManagerUI* pManager) : m_pCallback(pCallback), m_pManager(pManager) {}

    // Builds the control children of node into pParent; answers the first one made.
    CControlUI* Parse(const pugi::xml_node& node, CControlUI* pParent, int depth = 0)
    {
        // A hostile skin nested deeper than any real one would exhaust the stack.
        if (depth > kMaxDepth) return nullptr;
        CControlUI* pFirst = nullptr;
        // Without a parent this stays null, and the loop below then keeps a single top-level
        // control instead of adding to a container.
        IContainerUI* pContainer = pParent ? static_cast<IContainerUI*>(pParent->GetInterface(L"IContainer")) : nullptr;
        for (const pugi::xml_node& child : node.children()) {
            // Text between tags also shows up as child nodes. A nested Window is skipped together
            // with everything inside it.
            if (child.type() != pugi::node_element || IsResourceTag(child) || IsTag(child, L"Window")) continue;
            CControlUI* pControl = Create(child.name());
            // A tag that nobody can create drops its whole subtree, since the children are parsed
            // only after their control exists.
            if (!pControl) continue;
            // Children go in before the control joins its own parent and before its attributes are
            // set. For a VerticalLayout holding a Label, the Label is made, added to the layout
            // and given its attributes first; then the layout is added to pParent and gets its
            // own.
            if (pControl->GetInterface(L"IContainer") && child.first_child()) Parse(child, pControl, depth + 1);
            if (pParent) {
                // A control that the parent cannot take still belongs to the builder, so it is
                // deleted here and never becomes the answer.
                if (!pContainer || !pContainer->Add(pControl)) {
                    delete pControl;
                    continue;
                }
            } else if (pFirst) {
                delete pControl; // only the first top-level control is answered
                continue;
            }
            // Defaults come before the element's own attributes, so that a value written on the
            // element is applied last and has the final word.
            if (m_pManager)
                if (LPCTSTR defaults = m_pManager->GetDefaultAttributeList(child.name())) pControl->ApplyAttributeList(defaults);
            for (const pugi::xml_attribute& a : child.attributes()) pControl->SetAttribute(a.name(), a.value());
            if (!pFirst) pFirst = pControl;
        }
        return pFirst;
    }

private:
    static constexpr int kMaxDepth = 200;

    CControlUI* Create(LPCTSTR pstrTag)
    {
        // Built-in tags win: the callback is asked only for names missing from kFactories and
        // cannot replace a built-in control.
        if (CControlUI* c = CreateBuiltinControl(pstrTag)) return c;
        return m_pCallback ? m_pCallback->CreateControl(pstrTag) : nullptr;
    }

    IDialogBuilderCallback* m_pCallback;
    CPaintManagerUI* m_pManager;
};

pugi::xml_parse_result Load(pugi::xml_document& doc, STRINGorID xml, LPCTSTR type)
{
    const unsigned options = pugi::parse_default;
    // A resource id travels as a pointer with a value below 65536. It must never be read as a
    // string, so this test comes before the look at the first character.
    if (IS_INTRESOURCE(xml.m_lpstr)) {
        HINSTANCE inst = CPaintManagerUI::GetInstance();
        HRSRC res = ::FindResourceW(inst, xml.m_lpstr, type ? type : L"XML");
        // Resource handles belong to the module and are never freed.
        HGLOBAL data = res ? ::LoadResource(inst, res) : nullptr;
        const void* bytes = data ? ::LockResource(data) : nullptr;
        if (!bytes) {
            pugi::xml_parse_result r;
            // Reported with the status of a missing file, so the caller handles all three sources
            // alike.
            r.status = pugi::status_file_not_found;
            return r;
        }
        return doc.load_buffer(bytes, ::SizeofResource(inst, res), options, pugi::encoding_auto);
    }
    // Only a string whose very first character is '<' counts as the skin itself; with a blank in
    // front it would be taken for a path.
    if (xml.m_lpstr[0] == L'<') return doc.load_string(xml.m_lpstr, options);
    CDuiString path = xml.m_lpstr;
    // The two parts are joined as they are, so the resource path has to bring its own trailing
    // separator.
    if (::PathIsRelativeW(path)) path = CPaintManagerUI::GetResourcePath() + path;
    return doc.load_file(path.GetData(), options, pugi::encoding_auto);
}

} // namespace

// Searches the table in order, ignoring case. The caller owns the new control; null means an
// unknown or missing tag.
CControlUI* CreateBuiltinControl(LPCTSTR pstrTag)
{
    if (!pstrTag) return nullptr;
    for (const auto& f : kFactories)
        if (_wcsicmp(f.pstrTag, pstrTag) == 0) return f.pfnCreate();
    return nullptr;
}

CDialogBuilder::CDialogBuilder() = default;
CDialogBuilder::~CDialogBuilder() = default;

const CDuiString& CDialogBuilder::GetLastErrorMessage() const { return m_sError; }

CControlUI* CDialogBuilder::Create(STRINGorID xml, LPCTSTR type, IDialogBuilderCallback* pCallback,
                                   CPaintManagerUI* pManager, CControlUI* pParent)
{
    m_sError.Empty();
    try {
        // The order of the tests keeps a resource id from being dereferenced. The null test also
        // turns away an id of 0.
        if (!xml.m_lpstr || (!IS_INTRESOURCE(xml.m_lpstr) && !*xml.m_lpstr)) {
            m_sError = L"no skin given";
            return nullptr;
        }
        // The nodes and strings passed to the builder point into this document, which is gone when
        // the function returns.
        pugi::xml_document doc;
        pugi::xml_parse_result result = Load(doc, xml, type);
        if (!result) {
            // description() gives narrow characters, hence %hs in a wide format.
            m_sError.Format(L"skin not read: %hs at offset %d", result.description(), static_cast<int>(result.offset));
            return nullptr;
        }
        pugi::xml_node root = doc.document_element();
        if (!root) {
            m_sError = L"skin has no element";
            return nullptr;
        }
        CBuilder builder(pCallback, pManager);
        // Under a Window root the controls are its children. Any other root is itself the control,
        // so the document is passed and the root is visited as its child: a bare VerticalLayout
        // and one inside a Window give the same result.
        if (IsTag(root, L"Window")) {
            if (pManager) ApplyWindowAttributes(root, pManager);
            // With pParent the answered control already sits in that container; without it the
            // caller receives a control that has no parent.
            CControlUI* pControl = builder.Parse(root, pParent);
            if (!pControl) m_sError = L"skin has no control";
            return pControl;
        }
        CControlUI* pControl = builder.Parse(doc, pParent);
        if (!pControl) m_sError = L"skin has no control";
        return pControl;
    } catch (...) {
        m_sError = L"skin could not be built";
        return nullptr;
    }
}

} // namespace DuiLib

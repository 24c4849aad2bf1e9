/*
 * Answers questions about an activity's requirements by walking its list and, where needed,
 * parsing their JSON parameters. The queries by id go through Find and use the first requirement
 * with that id, while the two "several" queries share AnyOptionFileType. HasUploadFileCount is
 * static and walks the list of the record it is given. The object keeps only a reference to its
 * list, so the list must outlive it. Nothing is cached: each query scans again, and a failed
 * lookup or parse ends in false or an empty text.
 */
#include "data/CRequirementQuery.h"
#include "data/CActivityInfo.h"
#include "data/CParamsDocument.h"

// The result still belongs to the list. With the entries 4, null, 7, asking for 7 gives null,
// because the walk ends at the gap.
const CRequirement* CRequirementQuery::Find(int id) const
{
    for (int i = 0; i < m_requirements.GetSize(); ++i) {
        const CRequirement* requirement = m_requirements.GetAt(i);
        if (!requirement) return nullptr;
        if (requirement->m_nId == id) return requirement;
    }
    return nullptr;
}

bool CRequirementQuery::IsFormRequirement(int id) const
{
    const CRequirement* requirement = Find(id);
    return requirement && requirement->m_nType == CRequirement::kForm;
}

bool CRequirementQuery::IsUploadRequirement(int id) const
{
    const CRequirement* requirement = Find(id);
    return requirement && requirement->m_nType == CRequirement::kUpload;
}

BaseLib::CTString CRequirementQuery::GetRequirementParams(int id) const
{
    const CRequirement* requirement = Find(id);
    return requirement ? requirement->m_strParams : BaseLib::CTString();
}

// Form documents arrive either as a plain object or as a JSON string holding the object
// with its quotes escaped. Parsing the string form properly keeps escapes such as \u4e2d
// inside the name; stripping every backslash is only the fallback for texts that are
// neither (for example an escaped object without its outer quotes).
BaseLib::CTString CRequirementQuery::GetFormName(int id) const
{
    BaseLib::CTString params = GetRequirementParams(id);
    if (params.IsEmpty()) return params;

    CParamsDocument document;
    BaseLib::CTString inner;
    // A plain object parses but is no string root, so it falls to the next test and, if it has
    // formName, goes straight to the final GetText.
    if (document.Parse(params) && document.GetStringRoot(inner)) {
        if (!document.Parse(inner)) return BaseLib::CTString();
    } else if (!document.Has("formName")) {
        // {\"formName\":\"A\"} fails to parse as it stands; without its backslashes it is a normal
        // object. A valid object that lacks formName also comes through here.
        params.Remove(L'\\');
        if (params.GetLength() > 0 && params.GetAt(0) == L'"') {
            params = params.Mid(1);
            if (params.GetLength() > 0 && params.GetAt(params.GetLength() - 1) == L'"')
                params = params.Left(params.GetLength() - 1);
        }
        if (!document.Parse(params)) return BaseLib::CTString();
    }
    return document.GetText("formName");
}

void CRequirementQuery::GetFileNameAndExt(int id, BaseLib::CTString& name, BaseLib::CTString& ext) const
{
    // Cleared first, so an unknown id or an unreadable document gives two empty texts and not the
    // caller's old values.
    name.Empty();
    ext.Empty();
    CParamsDocument document;
    if (!document.Parse(GetRequirementParams(id))) return;
    if (document.Has("fileName")) name = document.GetText("fileName");
    if (document.Has("ext")) ext = document.GetText("ext");
}

bool CRequirementQuery::AnyOptionFileType(const wchar_t* first, const wchar_t* second) const
{
    for (int i = 0; i < m_requirements.GetSize(); ++i) {
        const CRequirement* requirement = m_requirements.GetAt(i);
        if (!requirement) return false;
        // Every document is parsed, so one that is not JSON ends the walk whatever its type.
        CParamsDocument document;
        if (!document.Parse(requirement->m_strParams)) return false;
        if (requirement->m_nType != CRequirement::kOptions && requirement->m_nType != CRequirement::kOptionsAlt)
            continue;
        BaseLib::CTString fileType = document.GetText("fileType");
        // Compared as text, so a JSON number 1 matches L"1" too. The first match returns, and
        // later documents are not parsed.
        if (fileType == first || fileType == second) return true;
    }
    return false;
}

bool CRequirementQuery::HasSeveralForms() const
{
    return AnyOptionFileType(L"1", L"01");
}

bool CRequirementQuery::HasSeveralUploads() const
{
    // "01" is accepted here and in HasSeveralForms, so a single option requirement can make both
    // true.
    return AnyOptionFileType(L"0", L"01");
}

bool CRequirementQuery::HasUploadFileCount(const CActivityInfo* record)
{
    if (!record) return false;
    const BaseLib::CList<CRequirement>& requirements = record->m_lstRequirement;
    for (int i = 0; i < requirements.GetSize(); ++i) {
        const CRequirement* requirement = requirements.GetAt(i);
        // The type is tested before parsing, so a bad document in another kind of requirement does
        // not end this walk.
        if (!requirement || requirement->m_nType != CRequirement::kUpload) continue;
        CParamsDocument document;
        if (!document.Parse(requirement->m_strParams)) return false;
        // A missing or non-numeric fileCount reads as 0 and the search goes on; 2 or "2" answers
        // true.
        if (document.GetNumber("fileCount") != 0) return true;
    }
    return false;
}

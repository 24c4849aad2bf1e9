/*
 * Shows a form built from a template and a definition as rows of DuiLib controls, lets the user
 * edit it through one shared edit window, and saves the values to a data file. Loading fills a
 * model; the template's lines then become queued steps, and running a step makes its controls.
 * Typed text goes to the cell, then a posted message with the container's cookie and the cell's id
 * leads through FireEvent to the model, which names the field instances to refresh. The cell maps,
 * active cell and queued steps point into the control tree or the model, so they are dropped
 * before either is replaced.
 */
#include "CustomUI/CFormContainer.h"
#include "CFormCellUI.h"
#include "CFieldInstanceKey.h"
#include "BaseLib/BaseLib.h"
#include "FormEngine/AtomicFile.h"
#include "FormEngine/CFormDataFile.h"
#include "FormEngine/CFormModel.h"
#include "FormEngine/CXmlSource.h"
#include "FileIdentity.h"
#include "ModulePath.h"
#include "UniqueHandle.h"
#include <algorithm>
#include <atomic>
#include <memory>
#include <unordered_map>
#include <vector>

using namespace FormEngine;
using DuiLib::CDuiString;

namespace {

// Also the height of one queued step, so the spacer for 200 unbuilt lines is 200 * 30 = 6000 high.
constexpr int kLineHeight = 30;
constexpr int kTitleHeight = 44;
// Added to a section's width when it has a group line and the form can be edited.
constexpr int kButtonColumn = 56;
// Validate lists this many messages and counts the others: 8 problems give five messages and a
// last line that speaks of 3 more.
constexpr size_t kProblemsListed = 5;
// A form with more lines than this shows its first screen at once and builds the rest
// right after that screen is painted.
constexpr size_t kLinesBuiltAtOnce = 100;

// Colours are 0xAARRGGBB, and all of these are fully opaque.
constexpr DWORD kBorder = 0xFFB8C4D0;
constexpr DWORD kText = 0xFF333333;
constexpr DWORD kLabelBack = 0xFFF7F9FC;
constexpr DWORD kHeaderBack = 0xFFE6EDF5;
constexpr DWORD kSectionBack = 0xFFD9E4F0;
constexpr DWORD kValueBack = 0xFFFFFFFF;
constexpr DWORD kComputedBack = 0xFFFFF7DC;
constexpr DWORD kFixedBack = 0xFFF0F0F0;
constexpr DWORD kLinkText = 0xFF2F6FC0;
constexpr DWORD kErrorText = 0xFFC02020;

std::wstring Str(const CDuiString& s) { return std::wstring(s.GetData()); }

// The path itself when the system cannot make it full.
std::wstring FullPath(const std::wstring& path)
{
    std::wstring full = Handles::FullPathOf(path);
    return full.empty() ? path : full;
}

bool SamePath(const std::wstring& a, const std::wstring& b)
{
    return Handles::IsSamePath(a, b);
}

// Looks at the last part of the path and ignores case, so Form.CLL in any folder counts as a
// template file.
bool IsTemplateFileName(const std::wstring& path)
{
    const std::wstring leaf = LeafName(path);
    for (const wchar_t* name : {L"form.cll", L"form-definition.xml"})
        if (::CompareStringOrdinal(leaf.c_str(), -1, name, -1, TRUE) == CSTR_EQUAL) return true;
    return false;
}

// The form for names has no colons, which Windows does not allow in a file name. The other form is
// ISO 8601, with the Z that marks UTC.
std::wstring UtcStamp(bool forName)
{
    SYSTEMTIME t;
    ::GetSystemTime(&t);
    // With a four-digit year the longer form takes 20 characters and the terminator.
    wchar_t buf[40];
    if (forName) swprintf(buf, 40, L"%04u%02u%02u-%02u%02u%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
    else swprintf(buf, 40, L"%04u-%02u-%02uT%02u:%02u:%02uZ", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
    return buf;
}

UINT NextCookie()
{
    // Distinct per container in the process, so a message meant for one is never taken by another.
    static std::atomic<UINT> s_next{0x464D0001u};
    // The atomic increment hands back the old value, so two containers made on different threads
    // still get different cookies.
    return s_next++;
}

// A registered message number is the same for this string in the whole session and lies outside
// the WM_USER and WM_APP ranges, so it cannot clash with the host window's own messages. All
// containers share it; the cookie in wParam tells them apart.
UINT BuildRestMessage()
{
    static const UINT msg = ::RegisterWindowMessageW(L"QuillFormContainer.BuildRest");
    return msg;
}

} // namespace

// The state and work behind CFormContainer, and the owner that cells call on focus, blur and
// action. A cell is found in two ways: by id in cells, which is what posted messages carry, and by
// field and row in shown, which is how a change in the model reaches the screen.
struct CFormContainer::Impl : IFormCellOwner {
    explicit Impl(CFormContainer& self) : self(self), cookie(NextCookie()) {}

    // IFormCellOwner
    bool IsReadOnly() const override { return bReadOnly; }
    void OnCellFocus(CFormCellUI* pCell) override;
    void OnCellBlur(CFormCellUI* pCell) override;
    void OnCellAction(CFormCellUI* pCell) override;
    DuiLib::CDuiString CellLabel(const CFormCellUI* pCell) const override;

    void Clear();
    void ShowError(const std::wstring& message);
    bool Load(const std::wstring& templatePath, int kind, const std::wstring& dataPath);
    bool Resolve(const std::wstring& name, std::wstring& path);
    // Whether path names the template or the definition: by its name, or by the file it
    // opens, so that a short name, another case or a second link of one is known too.
    bool NamesTemplateFile(const std::wstring& path) const;
    // deferRows: a long form builds the lines below its first screen after the first paint.
    void Rebuild(bool deferRows = false);
    void BuildRest();
    void AddTitle(const std::wstring& title);
    void AddSection(const CTemplateSection& section);
    void AddLine(const CTemplateSection& section, const CTemplateLine& line, int group, int row, int width);
    void AddButtonLine(int group, int width);
    // Each line of the form is made by one step, in order. A step is plain data: a form of
    // thousands of lines made a closure on the heap for each.
    struct LineStep {
        enum Kind { SectionTitle, ColumnTitles, Line, Buttons } kind;
        const CTemplateSection* section;
        const CTemplateLine* line;
        // group is -1 for a line outside any group. row counts from 0 within the group. width is
        // that of the whole section, with the button column if there is one.
        int group, row, width;
        bool buttons;
    };
    // Makes no control yet: Rebuild queues the whole form first and then decides how many steps to
    // run.
    void Emit(const LineStep& step) { steps.push_back(step); }
    void RunStep(const LineStep& step);
    void AddSectionTitle(const CTemplateSection& section, int width);
    void AddColumnTitles(const CTemplateSection& section, int width, bool buttons);
    DuiLib::CHorizontalLayoutUI* NewRow(int width, int height);
    DuiLib::CLabelUI* AddLabel(DuiLib::CHorizontalLayoutUI* row, const std::wstring& text, int width, DWORD back, bool first,
                               CellAlign align = CellAlign::Left, bool bold = false);
    CFormCellUI* AddCell(DuiLib::CHorizontalLayoutUI* row, CFormCellUI::Kind kind, int field, int rowIndex, int width, bool first);
    void StyleCell(DuiLib::CLabelUI* cell, int width, DWORD back, bool first, CellAlign align);
    std::wstring DisplayText(int field, int row) const;
    std::wstring ModelText(const CFormCellUI& cell) const;
    void Commit(CFormCellUI& cell, bool normalize);
    // Takes every cell's text; normalize also writes each value the field's way.
    void CommitAll(bool normalize = false);
    void ShowInstance(const CFieldRef& ref);
    void Post(UINT message, const CFormCellUI& cell);
    void EnsureVisible(CFormCellUI& cell);
    void PlaceEditor();
    void HideEditor();
    void SetEditorText(const std::wstring& text);
    void PickChoice(CFormCellUI& cell);
    CFormCellUI* FindCell(int field, int row) const;
    CFormCellUI* FirstInputOfRow(int group, int row) const;
    void RunGroupCommand(CFormCellUI& cell);

    CFormContainer& self;
    const UINT cookie;
    IExtCallBack* pCallBack = nullptr; // borrowed from the host
    std::wstring strAccount, strTenant;
    // Null from the start of a load until it succeeds, so code that reads it tests bLoaded or the
    // pointer first.
    std::unique_ptr<CFormModel> pModel;
    bool bLoaded = false;
    bool bReadOnly = false;
    int nFileForm = FormFileDefault;
    // The last reason for a failed load, a refused row command or a failed save. A successful load
    // empties it.
    std::wstring strError;
    // strSavePath is empty while the form has no data file. The first Save then picks a name, and
    // later ones write to the same file.
    std::wstring strTemplatePath, strFolder, strDefinitionPath, strSavePath;
    // Clear does not reset this. A message still queued for a deleted cell therefore finds no
    // cell, rather than a new one that took over its id.
    int nNextId = 1;
    std::unordered_map<int, CFormCellUI*> cells;                    // by id; the tree owns them
    // A list per instance, because a template may show the same field in more than one place.
    std::unordered_map<CFieldInstanceKey, std::vector<CFormCellUI*>, CFieldInstanceKey::Hash> shown; // by field instance
    CFormCellUI* pActive = nullptr;                                 // the cell the editor edits
    // One window serves all cells. It is a child of the paint window and is destroyed with it, so
    // the handle is tested with IsWindow before use.
    Handles::unique_hwnd editor;
    // True while code, not the user, writes the editor's text, so that the resulting EN_CHANGE is
    // not taken for typing.
    bool bSettingEditor = false;
    std::vector<LineStep> steps; // lines not built yet; they read pModel's template
    DuiLib::CControlUI* pSpacer = nullptr;     // stands for them meanwhile; owned by the tree
    // Stops repeated layouts from posting the build message again while one is still queued.
    bool bBuildRestPosted = false;
};

// ---- loading -------------------------------------------------------------------------

void CFormContainer::Impl::Clear()
{
    // Pointers into the tree are dropped before RemoveAll deletes the controls, so a callback
    // during the removal finds neither an active cell nor a known id. The steps go as well,
    // because they point into the template of a model that may be about to go.
    steps.clear();
    pSpacer = nullptr;
    HideEditor();
    pActive = nullptr;
    cells.clear();
    shown.clear();
    self.RemoveAll();
}

// Replaces the whole form with one text. bLoaded turns false here, and from then on the public
// calls that need a model return early.
void CFormContainer::Impl::ShowError(const std::wstring& message)
{
    bLoaded = false;
    strError = message;
    Clear();
    auto* text = new DuiLib::CTextUI;
    text->SetText((L"无法显示表单:\n" + message).c_str());
    text->SetTextColor(kErrorText);
    text->SetTextPadding(RECT{16, 16, 16, 16});
    text->SetName(L"FormError");
    self.Add(text);
}

bool CFormContainer::Impl::Resolve(const std::wstring& name, std::wstring& path)
{
    path.clear();
    // Checked before the callback, so the host is not asked about a name that is too long or is
    // not a plain relative path.
    if (name.size() > 200 || !IsPlainRelativePath(name.c_str())) return false;
    if (pCallBack) {
        CDuiString resolved;
        pCallBack->ResolveFilePath(name.c_str(), resolved);
        path = Str(resolved);
    } else {
        path = strFolder + name;
    }
    // An empty answer from the callback counts as a refusal. Load and Save both stop on it.
    return !path.empty();
}

bool CFormContainer::Impl::NamesTemplateFile(const std::wstring& path) const
{
    if (path.empty()) return false;
    if (IsTemplateFileName(path)) return true;
    // Load must have resolved strDefinitionPath before this is asked; with that path empty, a
    // definition is known by its standard name alone.
    for (const std::wstring* file : {&strTemplatePath, &strDefinitionPath})
        if (!file->empty() && (SamePath(path, *file) || Handles::IsSameFile(path, *file))) return true;
    return false;
}

bool CFormContainer::Impl::Load(const std::wstring& templatePath, int kind, const std::wstring& dataPath)
{
    Clear(); // the lines not built yet read the model about to go
    pModel.reset();
    bLoaded = false;
    strTemplatePath = templatePath;
    strFolder = FolderOf(templatePath);
    // Forgotten before the load can fail, so the last form's data file does not carry over to this
    // one.
    strSavePath.clear();
    if (kind != FormShowNew && kind != FormShowData) {
        ShowError(L"未知的显示方式 " + std::to_wstring(kind));
        return false;
    }
    std::wstring error;
    CFormTemplate tmpl;
    if (!tmpl.LoadFile(templatePath, error)) {
        ShowError(error);
        return false;
    }
    if (!Resolve(tmpl.DefinitionName(), strDefinitionPath)) {
        ShowError(tmpl.SourceName() + L": 定义文件名 \"" + tmpl.DefinitionName() + L"\" 不在表单文件夹内, 已拒绝");
        return false;
    }
    CFormDefinition def;
    // Filled on the side and moved into pModel when template, definition and data have all been
    // read. Any failure before that leaves pModel null.
    auto model = std::make_unique<CFormModel>();
    // Bound before Build, whose reset then fills them in: no second reset of 2,000 fields.
    model->SetBinding(FieldBinding::Account, strAccount);
    model->SetBinding(FieldBinding::Tenant, strTenant);
    // Build runs only if the definition has loaded, and it takes both parts by move, so def and
    // tmpl must not be read after this line.
    if (!def.LoadFile(strDefinitionPath, error) || !model->Build(std::move(def), std::move(tmpl), error)) {
        ShowError(error);
        return false;
    }
    // A new form and a data path that names the template files both start from the defaults,
    // and saving them makes a new data file: the template files are never written.
    const bool namesTemplate = NamesTemplateFile(dataPath);
    const bool fromDefaults = kind == FormShowNew || dataPath.empty() || namesTemplate;
    if (!fromDefaults) {
        if (!IsPathFind(dataPath.c_str())) {
            ShowError(LeafName(dataPath) + L": 数据文件不存在");
            return false;
        }
        if (!CFormDataFile::Read(dataPath, *model, error)) {
            ShowError(error);
            return false;
        }
    }
    // A new form given a data path starts from the defaults but still saves to that path. A path
    // that names a template file is dropped, and Save then makes up a name.
    if (!dataPath.empty() && !namesTemplate) strSavePath = dataPath;
    pModel = std::move(model);
    bLoaded = true;
    strError.clear();
    // Comes after pModel and bLoaded are set, because Rebuild draws nothing without them. Only
    // loading defers lines; the other callers build the whole form at once.
    Rebuild(true);
    return true;
}

// ---- building the cells ----------------------------------------------------------------

void CFormContainer::Impl::Rebuild(bool deferRows)
{
    // Read before Clear empties the container and put back at the end, so a rebuild after adding a
    // row does not jump to the top.
    const SIZE scroll = self.GetScrollPos();
    Clear();
    if (!bLoaded) return;
    const CFormTemplate& t = pModel->Template();
    AddTitle(t.Title().empty() ? pModel->Definition().Title() : t.Title());
    for (const CTemplateSection& section : t.Sections()) AddSection(section);
    size_t now = steps.size();
    if (deferRows && steps.size() > kLinesBuiltAtOnce) {
        const int height = self.GetHeight() > 0 ? self.GetHeight() : 1000;
        // A height of 600 gives 600 / 30 + 2 = 22 steps, one screen and two lines to spare. Before
        // the first layout the height is 0, and the assumed 1000 gives 35.
        now = std::min(steps.size(), static_cast<size_t>(height / kLineHeight + 2));
    }
    for (size_t i = 0; i < now; ++i) RunStep(steps[i]);
    // What is left in steps is exactly what has no controls yet. SetPos tests this to decide
    // whether to post the build message.
    steps.erase(steps.begin(), steps.begin() + now);
    if (!steps.empty()) {
        // Keeps the scroll range of the whole form until its lines exist.
        pSpacer = new DuiLib::CControlUI;
        pSpacer->SetFixedHeight(static_cast<int>(steps.size()) * kLineHeight);
        self.Add(pSpacer);
    }
    self.SetScrollPos(scroll);
    self.NeedUpdate();
}

// Builds the deferred lines. Validate and FindFieldCell call it without waiting for the posted
// message, so that message may later find nothing to do.
void CFormContainer::Impl::BuildRest()
{
    bBuildRestPosted = false;
    if (steps.empty()) return;
    std::vector<LineStep> rest;
    // Swapped out first, so that steps is already empty while controls are added and a layout in
    // between does not ask for another build.
    rest.swap(steps);
    // The spacer is the last child, so rows appended after its removal land where it stood and
    // keep the form's order.
    if (pSpacer) self.Remove(pSpacer);
    pSpacer = nullptr;
    for (const LineStep& step : rest) RunStep(step);
    self.NeedUpdate();
}

// Appends the row to the container, which owns it from then on. The order of calls is therefore
// the order on screen.
DuiLib::CHorizontalLayoutUI* CFormContainer::Impl::NewRow(int width, int height)
{
    auto* row = new DuiLib::CHorizontalLayoutUI;
    row->SetFixedWidth(width);
    row->SetFixedHeight(height);
    self.Add(row);
    return row;
}

void CFormContainer::Impl::AddTitle(const std::wstring& title)
{
    auto* label = new DuiLib::CLabelUI;
    label->SetName(L"FormTitle");
    label->SetShowHtml(true);
    label->SetText((L"{b}" + title + L"{/b}").c_str());
    label->SetTextStyle(DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    label->SetTextColor(kText);
    label->SetFixedHeight(kTitleHeight);
    self.Add(label);
}

void CFormContainer::Impl::StyleCell(DuiLib::CLabelUI* cell, int width, DWORD back, bool first, CellAlign align)
{
    cell->SetFixedWidth(width);
    cell->SetBkColor(back);
    cell->SetBorderColor(kBorder);
    // Each cell draws its right and bottom edges, and the first of a row its left edge too, so
    // neighbours share one line instead of drawing it twice.
    cell->SetBorderSize(RECT{first ? 1 : 0, 0, 1, 1});
    cell->SetTextColor(kText);
    cell->SetDisabledTextColor(0xFF909090);
    cell->SetTextPadding(RECT{6, 0, 6, 0});
    UINT h = align == CellAlign::Center ? DT_CENTER : align == CellAlign::Right ? DT_RIGHT : DT_LEFT;
    cell->SetTextStyle(h | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
}

DuiLib::CLabelUI* CFormContainer::Impl::AddLabel(DuiLib::CHorizontalLayoutUI* row, const std::wstring& text, int width, DWORD back,
                                                 bool first, CellAlign align, bool bold)
{
    auto* label = new DuiLib::CLabelUI;
    StyleCell(label, width, back, first, align);
    // Markup is switched on for bold text alone, so braces in an ordinary label are shown as they
    // are.
    if (bold) {
        label->SetShowHtml(true);
        label->SetText((L"{b}" + text + L"{/b}").c_str());
    } else {
        label->SetText(text.c_str());
    }
    row->Add(label);
    return label;
}

// Makes a cell, enters it in cells and, if it shows a field, in shown. The text comes from the
// model at this moment, so a line built late still shows current values.
CFormCellUI* CFormContainer::Impl::AddCell(DuiLib::CHorizontalLayoutUI* row, CFormCellUI::Kind kind, int field, int rowIndex,
                                           int width, bool first)
{
    auto* cell = new CFormCellUI(this, nNextId++, kind, field, rowIndex);
    cells[cell->Id()] = cell;
    // For the two button kinds, field holds a group index. They return before the field lookup and
    // are not entered in shown, where a group index could pass for a field.
    if (kind == CFormCellUI::AddLine || kind == CFormCellUI::RemoveLine) {
        StyleCell(cell, width, kLabelBack, first, CellAlign::Center);
        cell->SetTextColor(kLinkText);
        cell->SetText(kind == CFormCellUI::AddLine ? L"+ 添加一行" : L"删除");
        row->Add(cell);
        return cell;
    }
    const CFieldDef& f = pModel->Field(field);
    const bool computed = f.IsComputed();
    // Among cells that take no input, a computed value is told apart from a fixed one by its
    // colour.
    DWORD back = kind == CFormCellUI::Fixed ? (computed ? kComputedBack : kFixedBack) : kValueBack;
    StyleCell(cell, width, back, first, f.IsNumeric() && f.type != FieldType::Check ? CellAlign::Right : CellAlign::Left);
    // Keeps the text off the right 22 units. PlaceEditor likewise ends the edit window 20 units
    // short of the edge in a choice cell.
    if (kind == CFormCellUI::Choice) cell->SetTextPadding(RECT{6, 0, 22, 0});
    // Row 0 gets no suffix: a field qty is named field:qty in its first row and field:qty:2 in its
    // third.
    cell->SetName((L"field:" + f.id + (rowIndex > 0 ? L":" + std::to_wstring(rowIndex) : L"")).c_str());
    cell->SetText(DisplayText(field, rowIndex).c_str());
    shown[CFieldInstanceKey{field, rowIndex}].push_back(cell);
    row->Add(cell);
    return cell;
}

// Queues a section as its title, its column titles and then its lines, with a group line repeated
// for each row and followed by an add button. The width is settled here because all rows of the
// section share it: columns of 100 and 200 with a group give 300, or 356 when the form can be
// edited. The steps keep the addresses of the section and its lines, so the template must stay in
// place until they have run.
void CFormContainer::Impl::AddSection(const CTemplateSection& section)
{
    bool repeats = false;
    int width = 0;
    for (const CTemplateColumn& c : section.columns) width += c.width;
    for (const CTemplateLine& l : section.lines) repeats = repeats || !l.group.empty();
    const bool buttons = repeats && !bReadOnly;
    if (buttons) width += kButtonColumn;
    if (!section.title.empty()) Emit({LineStep::SectionTitle, &section, nullptr, -1, 0, width, buttons});
    bool titled = false;
    // One titled column is enough to get the header row; the untitled ones then have an empty
    // header.
    for (const CTemplateColumn& c : section.columns) titled = titled || !c.title.empty();
    if (titled) Emit({LineStep::ColumnTitles, &section, nullptr, -1, 0, width, buttons});
    for (const CTemplateLine& line : section.lines) {
        if (line.group.empty()) {
            Emit({LineStep::Line, &section, &line, -1, 0, width, buttons});
            continue;
        }
        const int group = pModel->Definition().FindGroup(line.group);
        // The row count is taken when the steps are queued, so adding or removing a row has to be
        // followed by a Rebuild.
        for (int r = 0; r < pModel->RowCount(group); ++r) Emit({LineStep::Line, &section, &line, group, r, width, buttons});
        if (buttons) Emit({LineStep::Buttons, &section, nullptr, group, 0, width, buttons});
    }
}

void CFormContainer::Impl::RunStep(const LineStep& step)
{
    switch (step.kind) {
    case LineStep::SectionTitle: AddSectionTitle(*step.section, step.width); break;
    case LineStep::ColumnTitles: AddColumnTitles(*step.section, step.width, step.buttons); break;
    case LineStep::Line: AddLine(*step.section, *step.line, step.group, step.row, step.width); break;
    case LineStep::Buttons: AddButtonLine(step.group, step.width); break;
    }
}

void CFormContainer::Impl::AddSectionTitle(const CTemplateSection& section, int width)
{
    auto* row = NewRow(width, kLineHeight);
    DuiLib::CLabelUI* title = AddLabel(row, section.title, width, kSectionBack, true, CellAlign::Left, true);
    // StyleCell leaves out the top edge, which normally comes from the row above. A section title
    // starts a new grid and draws all four sides.
    title->SetBorderSize(RECT{1, 1, 1, 1});
}

void CFormContainer::Impl::AddColumnTitles(const CTemplateSection& section, int width, bool buttons)
{
    auto* row = NewRow(width, kLineHeight);
    bool first = true;
    for (const CTemplateColumn& c : section.columns) {
        AddLabel(row, c.title, c.width, kHeaderBack, first, CellAlign::Center, true);
        first = false;
    }
    // An empty header over the button column, so the header row is as wide as the lines below it.
    if (buttons) AddLabel(row, L"", kButtonColumn, kHeaderBack, false);
}

// Walks the section's columns from left to right. Number and unit columns are filled from the line
// itself, and plain columns take the line's template cells in order. Plain columns left over get
// empty labels, so the grid has no holes.
void CFormContainer::Impl::AddLine(const CTemplateSection& section, const CTemplateLine& line, int group, int rowIndex, int width)
{
    auto* row = NewRow(width, kLineHeight);
    size_t next = 0; // the template cell that fills the next plain column
    int spanLeft = 0;
    bool first = true;
    const auto& columns = section.columns;
    for (size_t c = 0; c < columns.size(); ++c) {
        const CTemplateColumn& col = columns[c];
        if (col.role == ColumnRole::LineNumber) {
            // In a group, row 0 shows 1. Outside one, the template's number is shown, and zero or
            // less leaves the cell blank.
            std::wstring no = group >= 0 ? std::to_wstring(rowIndex + 1) : line.number > 0 ? std::to_wstring(line.number) : L"";
            AddLabel(row, no, col.width, kLabelBack, first, CellAlign::Center);
        } else if (col.role == ColumnRole::Unit) {
            AddLabel(row, line.unit, col.width, kLabelBack, first, CellAlign::Center);
        } else if (spanLeft > 0) {
            --spanLeft; // taken by the previous cell's span
            continue;
        } else if (next < line.cells.size()) {
            const CTemplateCell& cell = line.cells[next++];
            // A span covers the following plain columns (and the special ones among them).
            int w = col.width;
            int plain = 1;
            // Take columns Plain 100, Unit 50, Plain 80 and a cell with span 2. w grows to 230,
            // plain reaches 2 and c moves to the last of them, so the outer loop goes on after the
            // span. The unit column inside it gets no label of its own. A span longer than the
            // columns left ends at the last column.
            for (size_t k = c + 1; k < columns.size() && plain < cell.span; ++k) {
                w += columns[k].width;
                if (columns[k].role == ColumnRole::Plain) ++plain;
                c = k;
            }
            if (cell.field.empty()) {
                AddLabel(row, cell.text, w, kLabelBack, first, cell.align, cell.bold);
            } else {
                const int field = pModel->FindField(cell.field);
                const CFieldDef& f = pModel->Field(field);
                // The test for input comes first, so a choice or check field that takes no input
                // is shown as a fixed cell.
                CFormCellUI::Kind kind = !f.IsInput() ? CFormCellUI::Fixed : f.type == FieldType::Choice ? CFormCellUI::Choice
                                                                      : f.type == FieldType::Check   ? CFormCellUI::Check
                                                                                                     : CFormCellUI::Input;
                // A field outside any group is stored and looked up as row 0.
                AddCell(row, kind, field, group >= 0 ? rowIndex : 0, w, first);
            }
        } else {
            AddLabel(row, L"", col.width, kLabelBack, first);
        }
        first = false;
    }
    // The button carries the group index and the row, which is what RunGroupCommand passes to
    // RemoveRow.
    if (group >= 0 && !bReadOnly) AddCell(row, CFormCellUI::RemoveLine, group, rowIndex, kButtonColumn, false);
    else if (group < 0 && !bReadOnly && width > 0) {
        // In a section with a button column, a line outside any group has no button, so a label
        // without borders fills the 56 units left. Without that column used equals width and
        // nothing is added.
        int used = 0;
        for (const CTemplateColumn& c : columns) used += c.width;
        if (used < width) AddLabel(row, L"", width - used, kValueBack, false)->SetBorderSize(RECT{0, 0, 0, 0});
    }
}

void CFormContainer::Impl::AddButtonLine(int group, int width)
{
    auto* row = NewRow(width, kLineHeight);
    // The group index goes in as the cell's field. The row is 0 and is not read when a row is
    // added.
    CFormCellUI* button = AddCell(row, CFormCellUI::AddLine, group, 0, width, true);
    button->SetName((L"addline:" + pModel->Definition().Groups()[group].id).c_str());
}

// ---- values ------------------------------------------------------------------------------

std::wstring CFormContainer::Impl::DisplayText(int field, int row) const
{
    const CFieldDef& f = pModel->Field(field);
    const std::wstring& text = pModel->Text(field, row);
    // A value that matches no option is shown as it is, so an unexpected value from a data file
    // stays visible.
    if (f.type == FieldType::Choice)
        for (const CFieldOption& o : f.options)
            if (o.value == text) return o.label;
    return text;
}

// The value a cell's text stands for. A choice cell shows its option's text: while it still
// shows the text of the value the model holds, it stands for that value (one option's text
// may be another's value); typed text is matched against the texts first, then the values.
std::wstring CFormContainer::Impl::ModelText(const CFormCellUI& cell) const
{
    std::wstring text = Str(cell.GetText());
    const CFieldDef& f = pModel->Field(cell.Field());
    if (f.type != FieldType::Choice) return text;
    // Say the model holds 5, which is no option's value, while the option with value 1 has the
    // text 5. The cell shows 5 and this test keeps 5, where the search by text below would turn it
    // into 1.
    if (text == DisplayText(cell.Field(), cell.Row())) return pModel->Text(cell.Field(), cell.Row());
    for (const CFieldOption& o : f.options)
        if (o.label == text) return o.value;
    for (const CFieldOption& o : f.options)
        if (o.value == text) return o.value;
    // Text that matches no option goes on as typed.
    return text;
}

// Writes the model's value into the cells that show this instance. An instance without a cell is
// skipped; if its line is still to be built, AddCell will read the value then.
void CFormContainer::Impl::ShowInstance(const CFieldRef& ref)
{
    auto it = shown.find(CFieldInstanceKey{ref.field, ref.row});
    if (it == shown.end()) return;
    const std::wstring text = DisplayText(ref.field, ref.row);
    for (CFormCellUI* cell : it->second) {
        if (Str(cell->GetText()) != text) cell->SetText(text.c_str());
        // The editor holds its own copy of the text and has to follow. Setting it moves the caret
        // to the start, which would disturb someone typing.
        if (cell == pActive) SetEditorText(text);
    }
}

// Stores a cell's text in the model and refreshes the instances that SetText reports. With
// normalize, used when a cell is left or the form is saved, the value is also rewritten the
// field's way, shown again and checked.
void CFormContainer::Impl::Commit(CFormCellUI& cell, bool normalize)
{
    if (!bLoaded || cell.Field() < 0 || !cell.IsEditable()) return;
    const CFieldDef& f = pModel->Field(cell.Field());
    std::wstring text = ModelText(cell);
    if (normalize) text = NormalizeFieldValue(f, text);
    for (const CFieldRef& ref : pModel->SetText(cell.Field(), cell.Row(), text)) {
        if (ref.field == cell.Field() && ref.row == cell.Row() && !normalize) continue; // the one being typed
        ShowInstance(ref);
    }
    if (normalize) {
        ShowInstance({cell.Field(), cell.Row()});
        cell.SetProblem(pModel->CheckInstance({cell.Field(), cell.Row()}).c_str());
    } else if (cell.HasProblem() && pModel->CheckInstance({cell.Field(), cell.Row()}).empty()) {
        cell.SetProblem(L"");
    }
}

// Picks up text whose change message is still in the queue. It has to run before the model is
// validated or saved and before a rebuild that would refill the cells from older values.
void CFormContainer::Impl::CommitAll(bool normalize)
{
    if (!bLoaded) return;
    // Collected first, so that the commits do not run inside a walk over the map.
    std::vector<CFormCellUI*> inputs;
    for (auto& entry : cells)
        if (entry.second->Field() >= 0 && entry.second->IsEditable()) inputs.push_back(entry.second);
    for (CFormCellUI* cell : inputs) {
        std::wstring text = ModelText(*cell);
        if (normalize) text = NormalizeFieldValue(pModel->Field(cell->Field()), text);
        // Cells that agree with the model are left alone: they cause no work in the model, and
        // their problem marks stay as they are.
        if (text != pModel->Text(cell->Field(), cell->Row())) Commit(*cell, normalize);
    }
}

// ---- the editor --------------------------------------------------------------------------

void CFormContainer::Impl::SetEditorText(const std::wstring& text)
{
    if (!editor) return;
    // SetWindowText sends EN_CHANGE before it returns, so the flag needs to be up for this one
    // call only.
    bSettingEditor = true;
    ::SetWindowTextW(editor.Get(), text.c_str());
    bSettingEditor = false;
}

void CFormContainer::Impl::HideEditor()
{
    if (editor && ::IsWindow(editor.Get())) ::ShowWindow(editor.Get(), SW_HIDE);
}

// Lays the edit window over the active cell, creating it on first use, or hides it when there is
// nothing to type into. It runs after each layout, so the window follows a cell that has moved.
void CFormContainer::Impl::PlaceEditor()
{
    DuiLib::CPaintManagerUI* pm = self.GetManager();
    if (!pActive || !pm || !pm->GetPaintWindow() || !pActive->IsEditable() || pActive->CellKind() == CFormCellUI::Check) {
        HideEditor();
        return;
    }
    if (!editor || !::IsWindow(editor.Get())) {
        (void)editor.Release(); // destroyed with the window it lived in
        editor.Reset(::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | ES_AUTOHSCROLL | ES_LEFT, 0, 0, 0, 0, pm->GetPaintWindow(),
                                       nullptr, DuiLib::CPaintManagerUI::GetInstance(), nullptr));
        if (!editor) return;
        ::SendMessageW(editor.Get(), WM_SETFONT, reinterpret_cast<WPARAM>(pm->GetFont(-1)), FALSE);
        LONG style = ::GetWindowLongW(pm->GetPaintWindow(), GWL_STYLE);
        // Without this style the parent's own painting would draw over the edit window.
        if (!(style & WS_CLIPCHILDREN)) ::SetWindowLongW(pm->GetPaintWindow(), GWL_STYLE, style | WS_CLIPCHILDREN);
    }
    RECT rc = pActive->GetPos();
    const int inset = pm->ScaleValue(3);
    rc.left += pm->ScaleValue(4);
    rc.right -= pActive->CellKind() == CFormCellUI::Choice ? pm->ScaleValue(20) : pm->ScaleValue(4);
    const int textHeight = pm->ScaleValue(18);
    // Centres a box 18 high in the row. Unscaled, a row from 0 to 30 gives a top of max(3, 6) = 6
    // and a bottom of min(27, 24) = 24. In a lower row the inset of 3 wins and the box shrinks.
    rc.top = std::max<LONG>(rc.top + inset, (rc.top + rc.bottom - textHeight) / 2);
    rc.bottom = std::min<LONG>(rc.bottom - inset, rc.top + textHeight);
    RECT visible = rc;
    // DuiLib's layouts do not clip a real child window, so it is cut down to each ancestor's area
    // here. Otherwise it would float over whatever surrounds the scrolled form.
    for (DuiLib::CControlUI* p = pActive->GetParent(); p; p = p->GetParent()) ::IntersectRect(&visible, &visible, &p->GetPos());
    const bool show = !::IsRectEmpty(&visible) && self.IsVisible();
    ::SetWindowPos(editor.Get(), HWND_TOP, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                   SWP_NOACTIVATE | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    if (show) {
        // The region is in the window's own coordinates: an editor with its top at 90 that is
        // visible from 100 down gets a region starting at 10. When all of it is visible, a null
        // region removes any earlier cut.
        const bool whole = ::EqualRect(&visible, &rc) != FALSE;
        // The system owns a region given to SetWindowRgn.
        HRGN rgn = whole ? nullptr : ::CreateRectRgn(visible.left - rc.left, visible.top - rc.top, visible.right - rc.left, visible.bottom - rc.top);
        ::SetWindowRgn(editor.Get(), rgn, TRUE);
    }
}

// ---- cell events ---------------------------------------------------------------------------

void CFormContainer::Impl::EnsureVisible(CFormCellUI& cell)
{
    // Scrolls no further than needed: a cell ending at 650 in a view ending at 600 moves the
    // position by 50, and a cell already in view does not move it.
    RECT content = self.GetContentRect();
    RECT rc = cell.GetPos();
    SIZE pos = self.GetScrollPos();
    SIZE was = pos;
    if (rc.top < content.top) pos.cy -= content.top - rc.top;
    else if (rc.bottom > content.bottom) pos.cy += rc.bottom - content.bottom;
    // To the right, the step stops where the cell's left edge meets the view's, so a cell wider
    // than the view still shows its beginning.
    if (rc.left < content.left) pos.cx -= content.left - rc.left;
    else if (rc.right > content.right) pos.cx += std::min(rc.right - content.right, rc.left - content.left);
    if (pos.cx != was.cx || pos.cy != was.cy) self.SetScrollPos(pos);
}

// Makes the cell active and, if it is one to type into, opens the editor with all its text
// selected. Scrolling comes before PlaceEditor, which reads the cell's position.
void CFormContainer::Impl::OnCellFocus(CFormCellUI* pCell)
{
    if (!cells.count(pCell->Id())) return;
    // A second focus on the cell being edited just returns the keyboard to the editor. Going on
    // would select all the text, and the next key would replace it.
    if (pCell == pActive && editor && ::IsWindowVisible(editor.Get())) {
        ::SetFocus(editor.Get());
        return;
    }
    pActive = pCell;
    EnsureVisible(*pCell);
    if (!pCell->IsEditable() || pCell->CellKind() == CFormCellUI::Check) {
        HideEditor();
        return;
    }
    PlaceEditor();
    if (!editor) return;
    SetEditorText(Str(pCell->GetText()));
    // A field without a maximum length of its own gets the limit of the data file.
    const CFieldDef& f = pModel->Field(pCell->Field());
    ::SendMessageW(editor.Get(), EM_LIMITTEXT, f.maxLength > 0 ? f.maxLength : CFormDataFile::kMaxValueLength, 0);
    ::SendMessageW(editor.Get(), EM_SETSEL, 0, -1);
    ::SetFocus(editor.Get());
}

DuiLib::CDuiString CFormContainer::Impl::CellLabel(const CFormCellUI* pCell) const
{
    // Relies on the button kinds coming last in the enum. Their Field() is a group index and must
    // not be looked up as a field.
    if (!pModel || pCell->CellKind() >= CFormCellUI::AddLine) return DuiLib::CDuiString();
    return DuiLib::CDuiString(pModel->Field(pCell->Field()).label.c_str());
}

// Ends the editing of the active cell. The value is not committed here: the posted message leads
// to a Commit with normalize once the focus change is over.
void CFormContainer::Impl::OnCellBlur(CFormCellUI* pCell)
{
    if (pCell != pActive) return;
    pActive = nullptr;
    HideEditor();
    if (cells.count(pCell->Id()) && pCell->IsEditable()) Post(WM_FORM_CELLLEFT, *pCell);
}

void CFormContainer::Impl::OnCellAction(CFormCellUI* pCell)
{
    if (bReadOnly || !cells.count(pCell->Id())) return;
    switch (pCell->CellKind()) {
    case CFormCellUI::Check:
        // Anything but 1, an empty value included, is switched to 1.
        pCell->SetText(Str(pCell->GetText()) == L"1" ? L"0" : L"1");
        Post(WM_FORM_VALUECHANGED, *pCell);
        break;
    case CFormCellUI::Choice: PickChoice(*pCell); break;
    // Posted rather than run here, because the command rebuilds the form and deletes the very cell
    // whose handler is still on the stack.
    case CFormCellUI::AddLine:
    case CFormCellUI::RemoveLine: Post(WM_FORM_GROUPCOMMAND, *pCell); break;
    default: break;
    }
}

void CFormContainer::Impl::PickChoice(CFormCellUI& cell)
{
    DuiLib::CPaintManagerUI* pm = self.GetManager();
    const CFieldDef& f = pModel->Field(cell.Field());
    Handles::unique_hmenu menu(::CreatePopupMenu());
    if (!pm || !menu) return;
    // The tick is set by comparing values, since the cell itself shows an option's text.
    const std::wstring current = ModelText(cell);
    // Ids are the index plus 1, because TrackPopupMenu returns 0 when nothing is picked. The third
    // option has id 3 and is read back as options[2].
    for (size_t i = 0; i < f.options.size(); ++i)
        ::AppendMenuW(menu.Get(), MF_STRING | (f.options[i].value == current ? MF_CHECKED : 0), i + 1, f.options[i].label.c_str());
    POINT pt = {cell.GetPos().left, cell.GetPos().bottom};
    ::ClientToScreen(pm->GetPaintWindow(), &pt);
    const UINT id = ::TrackPopupMenu(menu.Get(), TPM_RETURNCMD | TPM_NONOTIFY | TPM_LEFTALIGN, pt.x, pt.y, 0, pm->GetPaintWindow(), nullptr);
    if (id == 0 || id > f.options.size() || !cells.count(cell.Id())) return;
    // The cell takes the option's text, and ModelText turns it back into the value when the change
    // is committed.
    cell.SetText(f.options[id - 1].label.c_str());
    if (&cell == pActive) SetEditorText(f.options[id - 1].label);
    Post(WM_FORM_VALUECHANGED, cell);
}

// Sends the cookie and the cell's id, not a pointer, so a message that outlives its cell simply
// finds nothing in QueryEventTag. Without a paint window nothing is sent.
void CFormContainer::Impl::Post(UINT message, const CFormCellUI& cell)
{
    DuiLib::CPaintManagerUI* pm = self.GetManager();
    if (pm && pm->GetPaintWindow()) ::PostMessageW(pm->GetPaintWindow(), message, cookie, cell.Id());
}

// Gives the first cell built for the instance. A line still waiting to be built has no cell, so
// the callers run BuildRest or a full Rebuild beforehand.
CFormCellUI* CFormContainer::Impl::FindCell(int field, int row) const
{
    auto it = shown.find(CFieldInstanceKey{field, row});
    return it == shown.end() || it->second.empty() ? nullptr : it->second.front();
}

// Goes by the order of the fields in the group's definition, which need not be the order of the
// columns on screen.
CFormCellUI* CFormContainer::Impl::FirstInputOfRow(int group, int row) const
{
    for (int f : pModel->Definition().Groups()[group].fields) {
        CFormCellUI* cell = FindCell(f, row);
        if (cell && cell->IsEditable()) return cell;
    }
    return nullptr;
}

void CFormContainer::Impl::RunGroupCommand(CFormCellUI& cell)
{
    const int group = cell.Field();
    const bool add = cell.CellKind() == CFormCellUI::AddLine;
    // Typed text goes into the model first, because the rebuild below fills the new cells from
    // there.
    CommitAll();
    if (add ? !pModel->AddRow(group) : !pModel->RemoveRow(group, cell.Row())) {
        const CGroupDef& g = pModel->Definition().Groups()[group];
        ::MessageBeep(MB_ICONWARNING);
        // At the row limit nothing is rebuilt; the reason is left for GetErrorText.
        strError = add ? g.label + L"最多 " + std::to_wstring(g.maxRows) + L" 行" : g.label + L"至少要有 " + std::to_wstring(g.minRows) + L" 行";
        return;
    }
    // After an add this is the last row. After a removal it is the row that moved up: removing row
    // 2 of three leaves two rows, and min(2, 1) gives 1. With no rows left it is -1 and no cell
    // gets the focus.
    const int focusRow = add ? pModel->RowCount(group) - 1 : std::min(cell.Row(), pModel->RowCount(group) - 1);
    Rebuild(); // the cell is gone from here on
    self.GetManager()->NeedUpdate();
    if (focusRow >= 0)
        if (CFormCellUI* next = FirstInputOfRow(group, focusRow)) next->SetFocus();
}

// ---- the control -----------------------------------------------------------------------------

CFormContainer::CFormContainer() : m_pImpl(std::make_unique<Impl>(*this))
{
    EnableScrollBar(true, true);
    SetBkColor(0xFFFFFFFF);
    SetInset(RECT{12, 4, 12, 12});
}

CFormContainer::~CFormContainer()
{
    // The manager holds a plain pointer to this filter and would go on calling it after the
    // control is gone.
    if (m_pManager) m_pManager->RemoveMessageFilter(this);
    // The window may already have been destroyed with its parent. The handle is then given up, so
    // that its owner does not try to destroy it again.
    if (m_pImpl->editor && !::IsWindow(m_pImpl->editor.Get())) (void)m_pImpl->editor.Release();
    m_pImpl->cells.clear();
    m_pImpl->pActive = nullptr;
}

LPCTSTR CFormContainer::GetClass() const { return L"FormContainerUI"; }

LPVOID CFormContainer::GetInterface(LPCTSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, L"FormContainer") == 0) return this;
    return CVerticalLayoutUI::GetInterface(pstrName);
}

// Belongs before ShowForm: without a callback, names are resolved against the template's own
// folder.
void CFormContainer::Init(IExtCallBack* pCallBack) { m_pImpl->pCallBack = pCallBack; }

// Null counts as empty. With no form loaded the text is only kept, and Load binds it; with one
// loaded, the model is updated and the cells are built again.
void CFormContainer::SetAccount(LPCTSTR pstrAccount)
{
    m_pImpl->strAccount = pstrAccount ? pstrAccount : L"";
    if (!m_pImpl->bLoaded) return;
    m_pImpl->pModel->SetBinding(FieldBinding::Account, m_pImpl->strAccount);
    m_pImpl->Rebuild();
}

void CFormContainer::SetTenant(LPCTSTR pstrTenant)
{
    m_pImpl->strTenant = pstrTenant ? pstrTenant : L"";
    if (!m_pImpl->bLoaded) return;
    m_pImpl->pModel->SetBinding(FieldBinding::Tenant, m_pImpl->strTenant);
    m_pImpl->Rebuild();
}

// Null paths become empty ones, and an empty data path starts the form from its defaults.
bool CFormContainer::ShowForm(LPCTSTR pstrTemplatePath, int nKind, LPCTSTR pstrDataPath)
{
    try {
        return m_pImpl->Load(pstrTemplatePath ? pstrTemplatePath : L"", nKind, pstrDataPath ? pstrDataPath : L"");
    } catch (const std::exception&) {
        // Only memory can run out here; the form area says so instead of the host going down.
        m_pImpl->pModel.reset();
        m_pImpl->ShowError(L"内存不足");
        return false;
    }
}

void CFormContainer::SetFormReadOnly(bool bReadOnly)
{
    if (m_pImpl->bReadOnly == bReadOnly) return;
    // Done before the flag changes, while the cells can still be edited, and before the rebuild
    // replaces them. The rebuild is needed because the buttons and their column depend on the
    // flag.
    m_pImpl->CommitAll();
    m_pImpl->bReadOnly = bReadOnly;
    m_pImpl->Rebuild();
}

bool CFormContainer::IsFormReadOnly() const { return m_pImpl->bReadOnly; }

// A code out of range is refused and the current one stays. Save hands the code to
// CFormDataFile::Write.
bool CFormContainer::SetFileForm(int nCode)
{
    if (nCode < 0 || nCode > FormFileAll) return false;
    m_pImpl->nFileForm = nCode;
    return true;
}

int CFormContainer::GetFileForm() const { return m_pImpl->nFileForm; }

// Checks the whole model, marks the cells concerned and moves the focus to the first one that can
// be corrected. True means no problems, and then strMessage is empty.
bool CFormContainer::Validate(DuiLib::CDuiString& strMessage)
{
    Impl& d = *m_pImpl;
    if (!d.bLoaded) {
        strMessage = (L"无法显示表单: " + d.strError).c_str();
        return false;
    }
    // The deferred lines must exist by now, or a problem in one of them would have no cell to mark
    // or focus.
    d.BuildRest();
    d.CommitAll();
    const std::vector<CProblem> all = d.pModel->Validate(SIZE_MAX);
    // Old marks are wiped first, since a value corrected in the meantime no longer appears in the
    // new list.
    for (auto& entry : d.cells)
        if (entry.second->Field() >= 0 && entry.second->IsEditable()) entry.second->SetProblem(L"");
    std::wstring text;
    for (size_t i = 0; i < all.size(); ++i) {
        if (i < kProblemsListed) text += (i ? L"\n" : L"") + all[i].message;
        // A problem with a negative field belongs to no single cell and appears in the message
        // text alone.
        if (all[i].where.field < 0) continue;
        // The cell gets what follows the first colon and space, so "Amount: too large" marks it
        // with "too large". The list keeps the whole message.
        if (CFormCellUI* cell = d.FindCell(all[i].where.field, all[i].where.row))
            cell->SetProblem(all[i].message.substr(all[i].message.find(L": ") + 2).c_str());
    }
    if (all.size() > kProblemsListed) text += L"\n还有 " + std::to_wstring(all.size() - kProblemsListed) + L" 处问题";
    strMessage = text.c_str();
    if (all.empty()) return true;
    // Problems are tried in order, and those in cells that cannot be edited are passed over.
    for (const CProblem& p : all) {
        CFormCellUI* cell = p.where.field >= 0 ? d.FindCell(p.where.field, p.where.row) : nullptr;
        if (cell && cell->IsEditable()) {
            cell->SetFocus();
            break;
        }
    }
    return false;
}

// Returns the path written, or an empty string with the reason in strError when naming or writing
// fails. Deferred lines need not be built first: nobody can have typed in them, and the model
// already holds their values.
DuiLib::CDuiString CFormContainer::Save()
{
    Impl& d = *m_pImpl;
    if (!d.bLoaded) return L"";
    // The data file is what gets reported: amounts with their cents, dates written one way.
    d.CommitAll(true);
    std::wstring target = d.strSavePath;
    if (target.empty()) {
        const std::wstring stem = d.pModel->Definition().Id() + L"-" + UtcStamp(true);
        // Tries the stem, then the stem with -2, -3 and so on up to -999, for forms saved within
        // the same second. A name that Resolve refuses ends the search at once.
        for (int n = 1; n < 1000 && target.empty(); ++n) {
            std::wstring candidate;
            if (!d.Resolve(stem + (n > 1 ? L"-" + std::to_wstring(n) : L"") + L".xml", candidate)) break;
            if (!IsPathFind(candidate.c_str())) target = candidate;
        }
        if (target.empty()) {
            d.strError = L"无法在表单文件夹中为数据文件取名";
            return L"";
        }
    }
    // Asked again just before the write: the file the path names may have changed since.
    if (d.NamesTemplateFile(target)) {
        d.strError = L"不能把数据写入模板文件";
        return L"";
    }
    std::wstring error;
    if (!WriteFileAtomically(target, CFormDataFile::Write(*d.pModel, d.nFileForm, UtcStamp(false)), error)) {
        d.strError = error;
        return L"";
    }
    // Set after a successful write, so a failed one does not change where the form saves. The full
    // path keeps later saves on this file even if the current directory changes.
    d.strSavePath = FullPath(target);
    return d.strSavePath.c_str();
}

// Turns a posted message back into its cell. The result is null when the cookie is another
// container's or the cell no longer exists.
LPVOID CFormContainer::QueryEventTag(WPARAM wParam, LPARAM lParam)
{
    if (wParam != m_pImpl->cookie) return nullptr;
    auto it = m_pImpl->cells.find(static_cast<int>(lParam));
    return it == m_pImpl->cells.end() ? nullptr : it->second;
}

bool CFormContainer::FireEvent(LPVOID pTag, WPARAM wParam, LPARAM lParam, int nCode)
{
    Impl& d = *m_pImpl;
    // The tag is looked up again and compared before it is used, so one whose cell was rebuilt
    // away since QueryEventTag is refused without being read.
    if (!pTag || pTag != QueryEventTag(wParam, lParam) || d.bReadOnly || !d.bLoaded) return false;
    CFormCellUI& cell = *static_cast<CFormCellUI*>(pTag);
    const bool isButton = cell.CellKind() == CFormCellUI::AddLine || cell.CellKind() == CFormCellUI::RemoveLine;
    switch (nCode) {
    case FormEventValueChanged:
    case FormEventCellLeft:
        if (isButton || !cell.IsEditable()) return false;
        // A change while typing is just stored; leaving the cell also normalizes and checks the
        // value.
        d.Commit(cell, nCode == FormEventCellLeft);
        break;
    case FormEventGroupCommand:
        if (!isButton) return false;
        // The cell may be deleted by this call and must not be used below it.
        d.RunGroupCommand(cell);
        break;
    default: return false;
    }
    // The host is also told when a row command was refused at the limit, and can then read the
    // reason from GetErrorText.
    if (d.pCallBack) d.pCallBack->OnContainerNotify(this);
    return true;
}

bool CFormContainer::IsFormLoaded() const { return m_pImpl->bLoaded; }
DuiLib::CDuiString CFormContainer::GetErrorText() const { return m_pImpl->strError.c_str(); }

DuiLib::CDuiString CFormContainer::GetFormTitle() const
{
    if (!m_pImpl->bLoaded) return L"";
    const std::wstring& t = m_pImpl->pModel->Template().Title();
    return (t.empty() ? m_pImpl->pModel->Definition().Title() : t).c_str();
}

// Gives the value the model holds, which for a choice is not the text on screen. Typing whose
// message is still queued is not in it yet. A negative row counts as 0.
DuiLib::CDuiString CFormContainer::GetFieldText(LPCTSTR pstrFieldId, int nRow) const
{
    if (!m_pImpl->bLoaded || !pstrFieldId) return L"";
    const int field = m_pImpl->pModel->FindField(pstrFieldId);
    return field < 0 ? L"" : m_pImpl->pModel->Text(field, std::max(nRow, 0)).c_str();
}

DuiLib::CControlUI* CFormContainer::FindFieldCell(LPCTSTR pstrFieldId, int nRow) const
{
    if (!m_pImpl->bLoaded || !pstrFieldId) return nullptr;
    // Changes the control tree although the method is const: without it, a field in a deferred
    // line would look as if it had no cell.
    m_pImpl->BuildRest();
    const int field = m_pImpl->pModel->FindField(pstrFieldId);
    return field < 0 ? nullptr : m_pImpl->FindCell(field, std::max(nRow, 0));
}

int CFormContainer::GetGroupRowCount(LPCTSTR pstrGroupId) const
{
    if (!m_pImpl->bLoaded || !pstrGroupId) return 0;
    const int group = m_pImpl->pModel->Definition().FindGroup(pstrGroupId);
    return group < 0 ? 0 : m_pImpl->pModel->RowCount(group);
}

HWND CFormContainer::GetEditorWindow() const { return m_pImpl->editor.Get(); }

void CFormContainer::SetPos(RECT rc, bool bNeedInvalidate)
{
    // The base class moves the cells first, because PlaceEditor takes the editor's place from
    // them.
    CVerticalLayoutUI::SetPos(rc, bNeedInvalidate);
    m_pImpl->PlaceEditor();
    // Laid out for its first paint: the rest of a long form is built once that is on screen.
    Impl& d = *m_pImpl;
    // If posting fails the flag stays false, so the next layout tries again. Without a paint
    // window the request likewise waits for a later layout.
    if (!d.steps.empty() && !d.bBuildRestPosted && m_pManager && m_pManager->GetPaintWindow())
        d.bBuildRestPosted = ::PostMessageW(m_pManager->GetPaintWindow(), BuildRestMessage(), d.cookie, 0) != FALSE;
}

void CFormContainer::SetManager(DuiLib::CPaintManagerUI* pManager, DuiLib::CControlUI* pParent, bool bInit)
{
    // Done while m_pManager is still the old manager; the base call below replaces it.
    if (m_pManager && m_pManager != pManager) m_pManager->RemoveMessageFilter(this);
    CVerticalLayoutUI::SetManager(pManager, pParent, bInit);
    if (pManager) pManager->AddMessageFilter(this);
}

// Sees the paint window's messages as a filter. It takes its own build message and the editor's
// notifications, and lets the rest pass with bHandled untouched.
LRESULT CFormContainer::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled)
{
    Impl& d = *m_pImpl;
    if (uMsg == BuildRestMessage() && wParam == d.cookie) {
        bHandled = true;
        d.BuildRest();
        return 0;
    }
    if (uMsg != WM_COMMAND || !d.editor || reinterpret_cast<HWND>(lParam) != d.editor.Get()) return 0;
    bHandled = true;
    if (HIWORD(wParam) != EN_CHANGE || d.bSettingEditor || !d.pActive) return 0;
    const int n = ::GetWindowTextLengthW(d.editor.Get());
    // One character more than the text, for the terminator that GetWindowText writes; resize cuts
    // it off again.
    std::wstring text(static_cast<size_t>(n) + 1, L'\0');
    ::GetWindowTextW(d.editor.Get(), &text[0], n + 1);
    text.resize(static_cast<size_t>(n));
    // The cell's text changes at once, the model when the posted message is handled. CommitAll
    // covers the time between.
    d.pActive->SetText(text.c_str());
    d.Post(WM_FORM_VALUECHANGED, *d.pActive);
    return 0;
}

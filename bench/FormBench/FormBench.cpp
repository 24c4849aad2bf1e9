// A form of 2,000 value cells, 500 of them computed, measured side by side in one run:
//   FormBench [--runs N] [--check]   (N opens, default 15, each after 5 parses of the files)
// - the model: both files read and bound (what ShowForm does before it builds a cell),
//   against pugixml parsing the template and the definition alone (goal: at most 1.5x);
// - opening: ShowForm up to the first painted frame, against the same parse (goal: at most 3x);
// - one edit: the recomputation after one typed value, against evaluating all 500 formulas
//   (goal: at most 0.1x; only the dependents of the edited field are recomputed);
// - growth: forms of 1,000 to 5,000 cells opened until every row is built and painted
//   (goal: the time per cell at 5,000 at most 1.25x that at 1,000).
// --check exits with 1 when a goal is missed.
#include "CustomUI/CFormContainer.h"
#include "FormEngine/CFormModel.h"
#include "TempFolder.h"
#include "TestUtil.h"
#include "UniqueHandle.h"
#include <pugixml.hpp>
#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <iterator>
#include <string>
#include <vector>

namespace {

using TestUtil::Median;
using TestUtil::NowMs;

constexpr int kInputs = 1500;
constexpr int kComputed = 500;
constexpr int kSumEvery = 25; // every 25th computed field totals the 24 before it
// Forms of these sizes (a quarter computed, as above) show how opening grows.
constexpr int kGrowthCells[] = {1000, 2000, 3000, 5000};

std::wstring Formula(int k)
{
    if (k % kSumEvery == kSumEvery - 1) {
        std::wstring f = L"SUM(";
        for (int j = k - (kSumEvery - 1); j < k; ++j) f += (j > k - (kSumEvery - 1) ? L", c" : L"c") + std::to_wstring(j);
        return f + L")";
    }
    // Line references, a rounded product and plain fields, as a return's lines use them.
    return L"ROUND(L" + std::to_wstring(3 * k + 1) + L" * 1.13, 2) + a" + std::to_wstring(3 * k + 1) + L" - a" + std::to_wstring(3 * k + 2);
}

std::wstring DefinitionXml(int inputs = kInputs, int computed = kComputed)
{
    std::wstring xml = L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<form-definition version=\"1\" id=\"bench\" title=\"基准表\">\n";
    for (int i = 0; i < inputs; ++i)
        xml += L"  <field id=\"a" + std::to_wstring(i) + L"\" label=\"项目" + std::to_wstring(i) + L"\" type=\"amount\" min=\"0\"/>\n";
    for (int k = 0; k < computed; ++k)
        xml += L"  <field id=\"c" + std::to_wstring(k) + L"\" label=\"计算" + std::to_wstring(k) + L"\" type=\"amount\" formula=\"" + Formula(k) + L"\"/>\n";
    return xml + L"</form-definition>\n";
}

std::wstring TemplateXml(int inputs = kInputs, int computed = kComputed)
{
    std::wstring xml = L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<form-template version=\"1\" form=\"bench\" title=\"基准表\">\n"
                       L"  <columns><column role=\"line\" width=\"60\"/><column width=\"300\"/><column width=\"200\"/></columns>\n"
                       L"  <section title=\"全部项目\">\n";
    for (int n = 1; n <= inputs + computed; ++n) {
        const std::wstring id = n <= inputs ? L"a" + std::to_wstring(n - 1) : L"c" + std::to_wstring(n - 1 - inputs);
        xml += L"    <line no=\"" + std::to_wstring(n) + L"\"><cell text=\"第 " + std::to_wstring(n) + L" 项\"/><cell field=\"" + id + L"\"/></line>\n";
    }
    return xml + L"  </section>\n</form-template>\n";
}

// The file's full path, or empty when it could not be written whole.
std::wstring WriteUtf8(const TempFolder& folder, const std::wstring& name, const std::wstring& text)
{
    const std::string bytes = TestUtil::Utf8(text);
    const std::wstring path = folder.WriteFile(name, bytes);
    return TempFolder::ReadFile(path) == bytes ? path : std::wstring();
}

// A bare window whose root control is one form container; counts its painted frames.
class FormWindow : public DuiLib::CWindowWnd {
public:
    CFormContainer* Form() const { return m_pForm; }
    int Paints() const { return m_nPaints; }

protected:
    LPCTSTR GetWindowClassName() const override { return L"FormBenchWindow"; }
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override
    {
        if (uMsg == WM_CREATE) {
            m_PaintManager.Init(m_hWnd);
            m_pForm = new CFormContainer; // owned by the control tree from here on
            m_PaintManager.AttachDialog(m_pForm);
            return 0;
        }
        if (uMsg == WM_PAINT) ++m_nPaints;
        LRESULT lRes = 0;
        if (m_PaintManager.MessageHandler(uMsg, wParam, lParam, lRes)) return lRes;
        return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
    }

private:
    DuiLib::CPaintManagerUI m_PaintManager;
    CFormContainer* m_pForm = nullptr;
    int m_nPaints = 0;
};

// Each run parses the files this many times: one parse is about a millisecond, so a single
// one per run let one slow parse move the baseline, and with it the ratio.
constexpr int kParsesPerRun = 5;

struct OpenFigures {
    double msModel = 0; // both files read and bound into a model, as ShowForm does first
    double msOpen = 0;  // ShowForm to the first painted frame
    double msWhole = 0; // ... and on until the rows below the first screen are built and painted
    std::vector<double> msParses;
    bool bShown = false;
};

void PumpMessages()
{
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

double MeasureModel(const std::wstring& tmplPath, const std::wstring& defPath)
{
    const double t0 = NowMs();
    FormEngine::CFormTemplate tmpl;
    FormEngine::CFormDefinition def;
    FormEngine::CFormModel model;
    std::wstring error;
    const bool built = tmpl.LoadFile(tmplPath, error) && def.LoadFile(defPath, error) && model.Build(std::move(def), std::move(tmpl), error);
    const double ms = NowMs() - t0;
    if (!built) fwprintf(stderr, L"FormBench: %ls\n", error.c_str());
    return built ? ms : 0;
}

OpenFigures MeasureOpen(const std::wstring& tmpl, const std::wstring& def)
{
    OpenFigures figures;
    bool parsed = true;
    for (int n = 0; n < kParsesPerRun; ++n) {
        const double t0 = NowMs();
        for (const std::wstring& path : {tmpl, def}) {
            pugi::xml_document doc;
            parsed = doc.load_file(path.c_str()) && parsed;
        }
        figures.msParses.push_back(NowMs() - t0);
    }

    figures.msModel = MeasureModel(tmpl, def);
    FormWindow window;
    HWND hWnd = window.Create(nullptr, L"FormBench", WS_POPUP | WS_VISIBLE, 0, 0, 0, 800, 600);
    if (!hWnd || !window.Form()) return figures; // not shown: no window to show it in
    figures.bShown = parsed;
    const int paints = window.Paints();
    const double t0 = NowMs();
    figures.bShown = window.Form()->ShowForm(tmpl.c_str(), FormShowNew, def.c_str()) && figures.bShown;
    ::RedrawWindow(hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    figures.msOpen = NowMs() - t0;
    figures.bShown = figures.bShown && window.Paints() > paints;
    PumpMessages();
    ::RedrawWindow(hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    figures.msWhole = NowMs() - t0;
    ::DestroyWindow(hWnd);
    return figures;
}

struct EditFigures {
    double usEdit = 0, usFull = 0;
    size_t evaluatedPerEdit = 0;
};

EditFigures MeasureEdits(const std::wstring& tmplText, const std::wstring& defText)
{
    EditFigures figures;
    FormEngine::CFormTemplate tmpl;
    FormEngine::CFormDefinition def;
    FormEngine::CFormModel model;
    std::wstring error;
    if (!tmpl.LoadText(tmplText, error) || !def.LoadText(defText, error) || !model.Build(std::move(def), std::move(tmpl), error)) {
        fwprintf(stderr, L"FormBench: %ls\n", error.c_str());
        return figures;
    }
    model.Reset();
    for (int i = 0; i < kInputs; ++i) (void)model.SetText(i, 0, std::to_wstring(1000 + i) + L".25");
    std::vector<double> edits, fulls;
    for (int n = 0; n < 2000; ++n) {
        const int field = (n * 7) % kInputs;
        const std::wstring value = std::to_wstring(n % 97) + L"." + std::to_wstring(n % 10);
        const double t0 = NowMs();
        (void)model.SetText(field, 0, value);
        edits.push_back((NowMs() - t0) * 1000);
        figures.evaluatedPerEdit = std::max(figures.evaluatedPerEdit, model.LastEvaluationCount());
    }
    for (int n = 0; n < 200; ++n) {
        const double t0 = NowMs();
        model.EvaluateAll();
        fulls.push_back((NowMs() - t0) * 1000);
    }
    figures.usEdit = Median(edits);
    figures.usFull = Median(fulls);
    return figures;
}

struct OpenMedians {
    double msModel = 0, msOpen = 0, msWhole = 0, msParse = 0;
    bool bShown = false;
};

// Writes a form of this size and opens it nRuns times.
bool MeasureSize(const TempFolder& folder, int inputs, int computed, int nRuns, OpenMedians& medians)
{
    const std::wstring tmplPath = WriteUtf8(folder, L"form.cll", TemplateXml(inputs, computed));
    const std::wstring defPath = WriteUtf8(folder, L"form-definition.xml", DefinitionXml(inputs, computed));
    if (tmplPath.empty() || defPath.empty()) {
        fwprintf(stderr, L"FormBench: cannot write the form into %ls\n", folder.Path().c_str());
        return false;
    }
    std::vector<double> models, opens, wholes, parses;
    medians.bShown = true;
    for (int r = 0; r < nRuns; ++r) {
        OpenFigures f = MeasureOpen(tmplPath, defPath);
        medians.bShown = medians.bShown && f.bShown && f.msModel > 0;
        models.push_back(f.msModel);
        opens.push_back(f.msOpen);
        wholes.push_back(f.msWhole);
        parses.insert(parses.end(), f.msParses.begin(), f.msParses.end());
    }
    medians.msModel = Median(models);
    medians.msOpen = Median(opens);
    medians.msWhole = Median(wholes);
    medians.msParse = Median(parses);
    return true;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    int runs = 15;
    bool check = false;
    for (int i = 1; i < argc; ++i) {
        if (wcscmp(argv[i], L"--runs") == 0 && i + 1 < argc) runs = std::max(1, _wtoi(argv[++i]));
        else if (wcscmp(argv[i], L"--check") == 0) check = true;
    }
    DuiLib::CPaintManagerUI::SetInstance(::GetModuleHandleW(nullptr));

    const TempFolder folder(L"quill-formbench");
    const std::wstring tmplText = TemplateXml(), defText = DefinitionXml();
    OpenMedians main;
    if (!MeasureSize(folder, kInputs, kComputed, runs, main)) return 2;
    const EditFigures edit = MeasureEdits(tmplText, defText);

    const double modelRatio = main.msParse > 0 ? main.msModel / main.msParse : 0;
    const double openRatio = main.msParse > 0 ? main.msOpen / main.msParse : 0;
    const double editRatio = edit.usFull > 0 ? edit.usEdit / edit.usFull : 0;
    wprintf(L"form: %d value cells, %d formulas; medians of %d opens and %d parses\n", kInputs + kComputed, kComputed, runs,
            runs * kParsesPerRun);
    wprintf(L"model ready to paint        %9.2f ms   pugixml parse of both files %8.2f ms   ratio %6.2fx (goal <= 1.5x)\n",
            main.msModel, main.msParse, modelRatio);
    wprintf(L"open to first painted frame %9.2f ms   pugixml parse of both files %8.2f ms   ratio %6.2fx (goal <= 3x)%ls\n",
            main.msOpen, main.msParse, openRatio, main.bShown ? L"" : L"  NOT SHOWN");
    wprintf(L"one edit's recomputation    %9.2f us   full evaluation             %8.2f us   ratio %6.3fx (goal <= 0.1x), "
            L"at most %u formulas per edit\n",
            edit.usEdit, edit.usFull, editRatio, static_cast<unsigned>(edit.evaluatedPerEdit));

    // Growth: each step's time per 1,000 cells, and the whole open's against the smallest form's.
    const int growthRuns = std::max(3, runs / 3);
    wprintf(L"growth, ms per 1,000 cells (medians of %d): cells, parse, model, first frame, all rows built and painted\n", growthRuns);
    double firstPerCell = 0, growthRatio = 0;
    bool growthShown = true;
    for (int cells : kGrowthCells) {
        OpenMedians m;
        if (!MeasureSize(folder, cells * 3 / 4, cells / 4, growthRuns, m)) return 2;
        const double k = 1000.0 / cells;
        if (firstPerCell == 0) firstPerCell = m.msWhole * k;
        growthRatio = firstPerCell > 0 ? m.msWhole * k / firstPerCell : 0;
        growthShown = growthShown && m.bShown;
        wprintf(L"  %5d %8.2f %8.2f %8.2f %8.2f   x%.2f\n", cells, m.msParse * k, m.msModel * k, m.msOpen * k, m.msWhole * k, growthRatio);
    }
    wprintf(L"whole open per cell at %d cells against %d cells: %.2fx (goal <= 1.25x)\n", kGrowthCells[std::size(kGrowthCells) - 1],
            kGrowthCells[0], growthRatio);
    const bool met = main.bShown && growthShown && modelRatio <= 1.5 && openRatio <= 3.0 && editRatio <= 0.1 && growthRatio <= 1.25;
    return check && !met ? 1 : 0;
}

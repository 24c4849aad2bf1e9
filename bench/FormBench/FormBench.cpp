// Forms of value cells, a quarter of them computed, measured side by side in one run:
//   FormBench [--runs N] [--check]   (N opens per form, default 15, each after 5 parses)
// For the form of 2,000 cells, against pugixml parsing its template and definition alone:
// - the model ready to paint (both files read, the model built) at most 1.5x the parse;
// - ShowForm up to the first painted frame at most 3x the parse;
// - one edit's recomputation at most 0.1x evaluating all 500 formulas (only the dependents of
//   the edited field are recomputed).
// And growth: ShowForm until every row is built (the rows after the first frame included),
// per cell, for 5,000 cells at most 1.25x that for 1,000 cells.
#include "BenchReport.h"
#include "PumpMessages.h"
#include "CustomUI/CFormContainer.h"
#include "FormEngine/CFormDefinition.h"
#include "FormEngine/CFormModel.h"
#include "FormEngine/CFormTemplate.h"
#include "TempFolder.h"
#include "TestUtil.h"
#include "UniqueHandle.h"
#include <pugixml.hpp>
#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

namespace {

using TestUtil::Median;
using TestUtil::NowMs;

constexpr int kSumEvery = 25; // every 25th computed field totals the 24 before it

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

// A form of cells value cells: three inputs to each computed field.
struct CFormSize {
    int inputs;
    int computed;
    explicit CFormSize(int cells) : inputs(cells / 4 * 3), computed(cells / 4) {}
    int Cells() const { return inputs + computed; }
};

std::wstring DefinitionXml(const CFormSize& size)
{
    std::wstring xml = L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<form-definition version=\"1\" id=\"bench\" title=\"基准表\">\n";
    for (int i = 0; i < size.inputs; ++i)
        xml += L"  <field id=\"a" + std::to_wstring(i) + L"\" label=\"项目" + std::to_wstring(i) + L"\" type=\"amount\" min=\"0\"/>\n";
    for (int k = 0; k < size.computed; ++k)
        xml += L"  <field id=\"c" + std::to_wstring(k) + L"\" label=\"计算" + std::to_wstring(k) + L"\" type=\"amount\" formula=\"" + Formula(k) + L"\"/>\n";
    return xml + L"</form-definition>\n";
}

std::wstring TemplateXml(const CFormSize& size)
{
    std::wstring xml = L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<form-template version=\"1\" form=\"bench\" title=\"基准表\">\n"
                       L"  <columns><column role=\"line\" width=\"60\"/><column width=\"300\"/><column width=\"200\"/></columns>\n"
                       L"  <section title=\"全部项目\">\n";
    for (int n = 1; n <= size.Cells(); ++n) {
        const std::wstring id = n <= size.inputs ? L"a" + std::to_wstring(n - 1) : L"c" + std::to_wstring(n - 1 - size.inputs);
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

// One form's files on disk, and their text.
struct CFormFiles {
    explicit CFormFiles(int cells)
        : size(cells), folder(L"quill-formbench"), tmplText(TemplateXml(size)), defText(DefinitionXml(size)),
          tmplPath(WriteUtf8(folder, L"form.cll", tmplText)), defPath(WriteUtf8(folder, L"form-definition.xml", defText))
    {
    }
    bool Written() const { return !tmplPath.empty() && !defPath.empty(); }
    std::wstring LastField() const { return L"c" + std::to_wstring(size.computed - 1); }

    CFormSize size;
    TempFolder folder;
    std::wstring tmplText, defText, tmplPath, defPath;
};

struct COpenFigures {
    std::vector<double> msParses;
    double msModel = 0;  // both files read and the model built, as the container does
    double msFirst = 0;  // ShowForm to the first painted frame
    double msAll = 0;    // ShowForm until every row is built
    bool bShown = false;
};

COpenFigures MeasureOpen(const CFormFiles& form)
{
    COpenFigures figures;
    bool bOk = true;
    for (int n = 0; n < kParsesPerRun; ++n) {
        const double t0 = NowMs();
        for (const std::wstring& path : {form.tmplPath, form.defPath}) {
            pugi::xml_document doc;
            bOk = doc.load_file(path.c_str()) && bOk;
        }
        figures.msParses.push_back(NowMs() - t0);
    }
    {
        std::wstring error;
        const double t0 = NowMs();
        FormEngine::CFormTemplate tmpl;
        FormEngine::CFormDefinition def;
        FormEngine::CFormModel model;
        bOk = tmpl.LoadFile(form.tmplPath, error) && def.LoadFile(form.defPath, error) &&
              model.Build(std::move(def), std::move(tmpl), error) && bOk;
        figures.msModel = NowMs() - t0;
    }

    FormWindow window;
    HWND hWnd = window.Create(nullptr, L"FormBench", WS_POPUP | WS_VISIBLE, 0, 0, 0, 800, 600);
    if (!hWnd || !window.Form()) return figures; // not shown: no window to show it in
    const int paints = window.Paints();
    const double t0 = NowMs();
    bOk = window.Form()->ShowForm(form.tmplPath.c_str(), FormShowNew, form.defPath.c_str()) && bOk;
    ::RedrawWindow(hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    figures.msFirst = NowMs() - t0;
    // The rows below the first screen are built from a posted message; asking for the last
    // cell builds whatever is left, so the figure holds every row either way.
    PumpMessages();
    const bool bLastBuilt = window.Form()->FindFieldCell(form.LastField().c_str()) != nullptr;
    figures.msAll = NowMs() - t0;
    figures.bShown = bOk && bLastBuilt && window.Paints() > paints;
    ::DestroyWindow(hWnd);
    PumpMessages();
    return figures;
}

struct CEditFigures {
    double usEdit = 0, usFull = 0;
    size_t evaluatedPerEdit = 0;
};

CEditFigures MeasureEdits(const CFormFiles& form)
{
    CEditFigures figures;
    FormEngine::CFormTemplate tmpl;
    FormEngine::CFormDefinition def;
    FormEngine::CFormModel model;
    std::wstring error;
    if (!tmpl.LoadText(form.tmplText, error) || !def.LoadText(form.defText, error) ||
        !model.Build(std::move(def), std::move(tmpl), error)) {
        fwprintf(stderr, L"FormBench: %ls\n", error.c_str());
        return figures;
    }
    model.Reset();
    const int inputs = form.size.inputs;
    for (int i = 0; i < inputs; ++i) (void)model.SetText(i, 0, std::to_wstring(1000 + i) + L".25");
    std::vector<double> edits, fulls;
    for (int n = 0; n < 2000; ++n) {
        const int field = (n * 7) % inputs;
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

} // namespace

int wmain(int argc, wchar_t** argv)
{
    const int runs = std::max(1, TestUtil::ArgInt(argc, argv, L"--runs", 15));
    BenchReport report(L"FormBench", argc, argv);
    DuiLib::CPaintManagerUI::SetInstance(::GetModuleHandleW(nullptr));

    const int sizes[] = {2000, 1000, 5000};
    std::vector<std::unique_ptr<CFormFiles>> forms;
    for (int cells : sizes) {
        forms.push_back(std::make_unique<CFormFiles>(cells));
        if (!forms.back()->Written()) return report.Fail(L"cannot write the forms into the temporary folder");
    }
    // The forms take turns, so a slow moment of the machine weighs on all of them alike.
    std::vector<double> parses, models, firsts, alls[3];
    bool shown = true;
    for (int r = 0; r < runs && shown && !report.Interrupted(); ++r) {
        for (size_t f = 0; f < forms.size(); ++f) {
            const COpenFigures figures = MeasureOpen(*forms[f]);
            shown = shown && figures.bShown;
            alls[f].push_back(figures.msAll);
            if (f != 0) continue;
            parses.insert(parses.end(), figures.msParses.begin(), figures.msParses.end());
            models.push_back(figures.msModel);
            firsts.push_back(figures.msFirst);
        }
    }
    if (!shown || report.Interrupted()) return report.Fail(L"a form was not shown whole; the figures mean nothing");
    const CEditFigures edit = MeasureEdits(*forms[0]);

    const CSpread parse = BenchReport::SpreadOf(parses), model = BenchReport::SpreadOf(models);
    const CSpread first = BenchReport::SpreadOf(firsts);
    wprintf(L"FormBench: forms with a quarter of their cells computed; %d opens each, %d parses; median (fastest-slowest)\n",
            runs, runs * kParsesPerRun);
    BenchReport::PrintSpread(L"2000 cells: pugixml parse of both files", parse);
    BenchReport::PrintSpread(L"2000 cells: model ready (files read, model built)", model);
    BenchReport::PrintSpread(L"2000 cells: ShowForm to the first painted frame", first);
    CSpread all[3];
    for (size_t f = 0; f < forms.size(); ++f) {
        all[f] = BenchReport::SpreadOf(alls[f]);
        const std::wstring label = std::to_wstring(sizes[f]) + L" cells: ShowForm until every row is built";
        BenchReport::PrintSpread(label.c_str(), all[f]);
    }
    wprintf(L"  %-50ls %10.2f us\n", L"one edit's recomputation", edit.usEdit);
    wprintf(L"  %-50ls %10.2f us  (at most %u formulas per edit)\n", L"full evaluation of every formula", edit.usFull,
            static_cast<unsigned>(edit.evaluatedPerEdit));
    report.Goal(L"model ready / parse, 2,000 cells", BenchReport::Ratio(model.median, parse.median), 1.5);
    report.Goal(L"first painted frame / parse, 2,000 cells", BenchReport::Ratio(first.median, parse.median), 3.0);
    const double perCell1000 = all[1].median / sizes[1], perCell5000 = all[2].median / sizes[2];
    report.Goal(L"every row built, per cell: 5,000 / 1,000 cells", BenchReport::Ratio(perCell5000, perCell1000), 1.25);
    report.Goal(L"one edit / full evaluation", BenchReport::Ratio(edit.usEdit, edit.usFull), 0.1);
    return report.Finish();
}

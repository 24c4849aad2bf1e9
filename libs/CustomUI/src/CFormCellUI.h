#pragma once
#include "DuiLib/UIlib.h"

class IFormCellOwner;

// One cell of a form that shows a value, or one of a line group's buttons. It draws its
// text itself; while it has the focus the container's single editor lies over it.
class CFormCellUI : public DuiLib::CLabelUI {
public:
    enum Kind {
        Input,     // typed into the editor
        Choice,    // typed, or picked from a menu at its arrow
        Check,     // toggled by a click or the space bar
        Fixed,     // computed or bound: never edited
        AddLine,   // a group's "add a line"
        RemoveLine // a group line's "remove"
    };

    CFormCellUI(IFormCellOwner* pOwner, int nId, Kind kind, int nField, int nRow);

    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR pstrName) override;
    UINT GetControlFlags() const override;
    void DoEvent(DuiLib::TEventUI& event) override;
    void PaintText(HDC hDC) override;
    void PaintBorder(HDC hDC) override;
    // A screen reader hears the field's label as the name, the shown text as the value and
    // the check message, if any, as the description; computed and bound cells are read-only.
    long GetAccessibleRole() const override;
    DuiLib::CDuiString GetAccessibleName() const override;
    DuiLib::CDuiString GetAccessibleValue() const override;
    DuiLib::CDuiString GetAccessibleDescription() const override;
    DWORD GetAccessibleState() const override;
    DuiLib::CDuiString GetDefaultAction() const override;
    bool DoDefaultAction() override;

    int Id() const { return m_nId; }
    Kind CellKind() const { return m_kind; }
    int Field() const { return m_nField; }
    int Row() const { return m_nRow; }
    bool IsEditable() const;
    void SetProblem(const DuiLib::CDuiString& strProblem);
    bool HasProblem() const { return !m_sProblem.IsEmpty(); }
    RECT ArrowRect() const;

private:
    IFormCellOwner* m_pOwner; // the container, which owns the tree this cell lives in
    int m_nId;
    Kind m_kind;
    int m_nField;
    int m_nRow;
    DuiLib::CDuiString m_sProblem;
};

// What a cell tells its container.
class IFormCellOwner {
public:
    virtual bool IsReadOnly() const = 0;
    virtual void OnCellFocus(CFormCellUI* pCell) = 0;
    virtual void OnCellBlur(CFormCellUI* pCell) = 0;
    // A click or key that changes a check box, opens a choice's menu or runs a group button.
    virtual void OnCellAction(CFormCellUI* pCell) = 0;
    // The label of the cell's field, which names the cell for assistive technology.
    virtual DuiLib::CDuiString CellLabel(const CFormCellUI* pCell) const = 0;

protected:
    ~IFormCellOwner() = default;
};

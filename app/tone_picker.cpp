/*
 * Lets the user pick a tone from three grids, one CTCSS and two DCS, and returns the picked text.
 * The entries come from the hidden-style source list lbValue, whose "number-value-code" lines are
 * split and laid out in column groups each time the form shows. The radio buttons decide which
 * grid is visible. A double-click on a value column stores the cell text in Code and closes the
 * form, and PickTone hands Code back. The layout and the picking share one mark, the BackText in
 * row 1 of pickable columns.
 */
#include "app/tone_picker.h"

#include "framework/rtl/win32.h"

#include <memory>

#include "app/app_state.h"
#include "app/localise_form.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/string_lists.h"
#include "framework/rtl/strings.h"
#include "framework/vcl/buttons.h"
#include "framework/vcl/list_controls.h"
#include "framework/vcl/std_controls.h"
#include "grid/cell_grid.h"

QV_DEFINE_CLASS(TfToneOption) {
    using T = TfToneOption;
    c.Field(L"GroupBox1", &T::GroupBox1);
    c.Field(L"rCTCSS", &T::rCTCSS);
    c.Field(L"rDCSN", &T::rDCSN);
    c.Field(L"rDCSI", &T::rDCSI);
    c.Field(L"lbSel", &T::lbSel);
    c.Field(L"gbList", &T::gbList);
    c.Field(L"gvCtcss", &T::gvCtcss);
    c.Field(L"gvDcsN", &T::gvDcsN);
    c.Field(L"gvDcsI", &T::gvDcsI);
    c.Field(L"lbValue", &T::lbValue);
    c.Method(L"FormShow", &T::FormShow);
    c.Method(L"FormKeyDown", &T::FormKeyDown);
    c.Method(L"rCTCSSClick", &T::rCTCSSClick);
    c.Method(L"gvCtcssDblClick", &T::gvCtcssDblClick);
    c.Method(L"gvDcsNDblClick", &T::gvDcsNDblClick);
    c.Method(L"gvDcsIDblClick", &T::gvDcsIDblClick);
}

namespace {

// The CTCSS table: five groups of number, frequency and code, nine rows each.
constexpr Integer kCtcssGroups = 5;
// Five groups of nine rows use entries 0 to 44, which is why the DCS entries start at 45. Changing
// either count moves that start.
constexpr Integer kCtcssRows = 9;
constexpr Integer kCtcssRowHeight = 24;
// The DCS tables: eight groups of number and code, eleven rows each, from
// entry 45 of the code list on.
constexpr Integer kDcsGroups = 8;
// Eight groups of eleven rows use 88 entries, 45 to 132.
constexpr Integer kDcsRows = 11;
constexpr Integer kDcsRowHeight = 20;
constexpr Integer kDcsFirstEntry = 45;

constexpr Integer kNumberWidth = 32;
constexpr Integer kValueWidth = 43;
constexpr Integer kCodeWidth = 32;
constexpr Integer kDcsNumberWidth = 25;

const TColor kNumberColor = static_cast<TColor>(RGB(249, 141, 227));
const TColor kCodeColor = static_cast<TColor>(RGB(225, 249, 112));
const TColor kDcsNumberColor = static_cast<TColor>(RGB(47, 231, 220));

// The row-1 value text that marks a column whose cells can be picked.
const wchar_t* const kPickable = L"1";

// Cells are addressed from 1, so cols and rows are one more than the columns and rows filled: rows
// = 10 sets the heights of rows 1 to 9.
void PrepareGrid(TCellGrid* grid, Integer cols, Integer rows, Integer rowHeight) {
    grid->SetColCount(cols);
    grid->SetRowCount(rows);
    grid->SetDefaultRowHeight(rowHeight);
    for (Integer row = 1; row < rows; ++row) grid->SetRowHeights(row, rowHeight);
    grid->SetAllCellProp(cpAlignMode, TAlignMode::taCenter);
    for (TCellProp line : {cpTopLine, cpLeftLine, cpRightLine, cpBottomLine}) grid->SetAllCellProp(line, 1);
}

void ValueColumn(TCellGrid* grid, Integer col, Integer width) {
    grid->SetColWidths(col, width);
    grid->SetColCellProp(col, cpColor, static_cast<Integer>(clWhite));
    grid->SetColCellProp(col, cpFontStyle, TFontStyles{fsBold});
    // One mark in row 1 stands for the whole column; PickFrom looks it up there for whichever row
    // was clicked.
    grid->CellAt(col, 1).BackText = kPickable;
}

void PlainColumn(TCellGrid* grid, Integer col, Integer width, TColor color) {
    grid->SetColWidths(col, width);
    grid->SetColCellProp(col, cpColor, static_cast<Integer>(color));
}

}  // namespace

// "1-67.0-01" gives number "1", value "67.0" and code "01". "5-023" has no second hyphen, so "023"
// is both value and code, and text without a hyphen is a number alone. Any further hyphens stay in
// the code.
TToneEntry SplitToneEntry(const String& entry) {
    TToneEntry parts;
    const size_t first = entry.find(L'-');
    if (first == String::npos) {
        parts.Number = entry;
        return parts;
    }
    parts.Number = entry.substr(0, first);
    const String rest = entry.substr(first + 1);
    const size_t second = rest.find(L'-');
    if (second == String::npos) {
        parts.Value = rest;
        parts.Code = rest;
    } else {
        parts.Value = rest.substr(0, second);
        parts.Code = rest.substr(second + 1);
    }
    return parts;
}

TfToneOption::TfToneOption(TComponent* AOwner) : TForm(AOwner) {}

void TfToneOption::FormShow(TObject*) {
    FillGrids();
    // Emptied on each show, so leaving without a pick returns an empty text.
    Code.clear();
    LocaliseInCurrentLanguage(this, false);
    // Shows the grid of the radio button already checked. The form itself is the sender, so its
    // own Tag chooses the group caption.
    rCTCSSClick(this);
}

void TfToneOption::FormKeyDown(TObject*, Word& Key, TShiftState Shift) {
    if (Key != VK_ESCAPE || !Shift.Empty()) return;
    Key = 0;
    SetModalResult(mrCancel);
}

void TfToneOption::FillGrids() {
    TStrings* entries = lbValue->Items();
    auto entry = [&](Integer index) {
        // Past the end of the list an empty entry is used, so a short list leaves blank cells.
        return index < entries->Count() ? SplitToneEntry(entries->Strings(index)) : TToneEntry{};
    };
    {
        gvCtcss->SetAutoUpdate(false);
        // Turns updating on again when the block ends, even if filling raises an exception.
        TScopeExit update([this] { gvCtcss->SetAutoUpdate(true); });
        PrepareGrid(gvCtcss, 3 * kCtcssGroups + 1, kCtcssRows + 1, kCtcssRowHeight);
        for (Integer g = 1; g <= kCtcssGroups; ++g) {
            // Group 1 takes columns 1, 2 and 3, group 5 columns 13, 14 and 15.
            PlainColumn(gvCtcss, 3 * g - 2, kNumberWidth, kNumberColor);
            ValueColumn(gvCtcss, 3 * g - 1, kValueWidth);
            PlainColumn(gvCtcss, 3 * g, kCodeWidth, kCodeColor);
            for (Integer row = 1; row <= kCtcssRows; ++row) {
                // Entries run down a group before the next begins: group 2, row 1 is entry 9 * 1 +
                // 1 - 1 = 9.
                const TToneEntry e = entry(kCtcssRows * (g - 1) + row - 1);
                gvCtcss->CellAt(3 * g - 2, row).ForeText = e.Number;
                gvCtcss->CellAt(3 * g - 1, row).ForeText = e.Value;
                gvCtcss->CellAt(3 * g, row).ForeText = e.Code;
            }
        }
    }
    for (TCellGrid* grid : {gvDcsN, gvDcsI}) {
        // Both DCS grids show the same entries and differ only in the letter added to the value.
        const wchar_t* polarity = grid == gvDcsN ? L"N" : L"I";
        grid->SetAutoUpdate(false);
        TScopeExit update([grid] { grid->SetAutoUpdate(true); });
        PrepareGrid(grid, 2 * kDcsGroups + 1, kDcsRows + 1, kDcsRowHeight);
        for (Integer g = 1; g <= kDcsGroups; ++g) {
            PlainColumn(grid, 2 * g - 1, kDcsNumberWidth, kDcsNumberColor);
            ValueColumn(grid, 2 * g, kValueWidth);
            for (Integer row = 1; row <= kDcsRows; ++row) {
                // Group 3, row 2 is entry 45 + 11 * 2 + 2 - 1 = 68.
                const TToneEntry e = entry(kDcsFirstEntry + kDcsRows * (g - 1) + row - 1);
                grid->CellAt(2 * g - 1, row).ForeText = e.Number;
                // A missing value stays empty, so that a blank cell does not show a lone letter.
                grid->CellAt(2 * g, row).ForeText = e.Value.empty() ? String() : e.Value + polarity;
            }
        }
    }
}

void TfToneOption::rCTCSSClick(TObject* Sender) {
    gbList->SetEnabled(false);
    // Enables the group again on leaving, also when an exception ends the switch early.
    TScopeExit enable([this] { gbList->SetEnabled(true); });
    gvCtcss->SetVisible(rCTCSS->Checked());
    gvDcsN->SetVisible(rDCSN->Checked());
    gvDcsI->SetVisible(rDCSI->Checked());
    // The cast is unchecked, so the sender must be a TComponent, as the form and its controls are.
    const Integer index = static_cast<TComponent*>(Sender)->Tag();
    TStrings* captions = lbSel->Items();
    // A Tag outside the caption list leaves the caption as it was.
    if (index >= 0 && index < captions->Count()) gbList->SetCaption(captions->Strings(index));
}

void TfToneOption::PickFrom(TCellGrid* grid) {
    const TPoint cell = grid->CurrentCell();
    // A double-click in a number or code column is ignored and the form stays open.
    if (grid->CellAt(cell.X, 1).BackText != kPickable) return;
    // For DCS the text includes the polarity letter, as in "023N". Setting the modal result then
    // ends ShowModal.
    Code = grid->CellAt(cell.X, cell.Y).ForeText;
    SetModalResult(mrOk);
}

void TfToneOption::gvCtcssDblClick(TObject*) { PickFrom(gvCtcss); }
void TfToneOption::gvDcsNDblClick(TObject*) { PickFrom(gvDcsN); }
void TfToneOption::gvDcsIDblClick(TObject*) { PickFrom(gvDcsI); }

String PickTone(TComponent* owner) {
    const std::unique_ptr<TfToneOption> picker(CreateForm<TfToneOption>(owner));
    picker->ShowModal();
    // The modal result need not be checked, since Code is empty after Escape. It is copied out
    // before the picker is destroyed.
    return picker->Code;
}

// A grid on a shown form, with number and date settings of a known locale. The
// grid's message boxes are answered by a DialogDriver in each test that shows one.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/vcl/forms.h"
#include "grid/cell_grid.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/form_fixture.h"
#include "tests/support/locale_guard.h"
#include "tests/support/test_support.h"

// Records the text events of a grid.
class TGridEventLog : public TObject {
public:
    std::vector<std::wstring> events;
    void ForeText(TObject*, Integer ACol, Integer ARow, String& Value) {
        events.push_back(L"fore " + std::to_wstring(ACol) + L"," + std::to_wstring(ARow) + L"=" + Value);
    }
    void BackText(TObject*, Integer ACol, Integer ARow, String& Value) {
        events.push_back(L"back " + std::to_wstring(ACol) + L"," + std::to_wstring(ARow) + L"=" + Value);
    }
};

// Points as decimal separators, days before months.
inline qvtest::TestLocale GridLocale() {
    qvtest::TestLocale locale = qvtest::MonthFirstLocale();
    locale.shortDateFormat = L"d/m/yyyy";
    return locale;
}

class GridTest : public qvtest::ShownFormTest {
protected:
    void SetUp() override {
        ShownFormTest::SetUp();
        form->SetBounds(20, 20, 640, 480);
        grid = new TCustomCellGrid(form);
        grid->SetParent(form);
        grid->SetBounds(0, 0, 600, 400);
    }
    void Show() {
        ShownFormTest::Show();
        grid->Update();
    }

    qvtest::LocaleGuard locale{GridLocale()};
    TCustomCellGrid* grid = nullptr;
};

// Records the events of a grid in the order they fire.
class TInputLog : public TObject {
public:
    std::vector<std::wstring> events;
    TPoint veto{-1, -1};
    void Click(TObject*) { events.push_back(L"click"); }
    void Select(TObject*, Integer ACol, Integer ARow, bool& CanSelect) {
        events.push_back(L"select " + std::to_wstring(ACol) + L"," + std::to_wstring(ARow));
        if (TPoint(ACol, ARow) == veto) CanSelect = false;
    }
    void SetEdit(TObject*, Integer ACol, Integer ARow, const String& Value) {
        events.push_back(L"setedit " + std::to_wstring(ACol) + L"," + std::to_wstring(ARow) + L"=" + Value);
    }
    void HideEdit(TObject*, Integer ACol, Integer ARow, const String& Value) {
        events.push_back(L"hide " + std::to_wstring(ACol) + L"," + std::to_wstring(ARow) + L"=" + Value);
    }
    void Moved(TObject*, const TRect&, const TRect& Dest) {
        events.push_back(L"moved " + std::to_wstring(Dest.Left) + L"," + std::to_wstring(Dest.Top));
    }
    void Filled(TObject*, const TRect&, const TRect& Dest) {
        events.push_back(L"filled " + std::to_wstring(Dest.Top) + L"-" + std::to_wstring(Dest.Bottom));
    }
    void MouseDown(TObject*, TMouseButton, TShiftState, Integer, Integer) { events.push_back(L"mousedown"); }
    void MouseUp(TObject*, TMouseButton, TShiftState, Integer, Integer) { events.push_back(L"mouseup"); }
};

// A shown, focused grid of 7 columns and 12 rows whose events are logged.
class GridInputTest : public GridTest {
protected:
    void SetUp() override {
        GridTest::SetUp();
        grid->SetBorderStyle(bsNone);
        grid->SetScrollBars(ssNone);
        grid->SetColCount(7);
        grid->SetRowCount(12);
        grid->SetDefaultRowHeight(28);
        grid->OnClick = TNotifyEvent(&log, &TInputLog::Click);
        grid->OnSelectCell = TSelectCellEvent(&log, &TInputLog::Select);
        grid->OnSetEditText = TSetEditEvent(&log, &TInputLog::SetEdit);
        grid->OnHideEdit = TSetEditEvent(&log, &TInputLog::HideEdit);
        grid->OnCopyMoveCells = TCopyMoveCellsEvent(&log, &TInputLog::Moved);
        grid->OnFillCells = TFillCellsEvent(&log, &TInputLog::Filled);
        Show();
        form->SetActiveControl(grid);
        ASSERT_TRUE(qvtest::PumpUntil([&] { return GetFocus() == grid->Handle(); }));
    }
    // After a real message box: the form comes back in front with the grid
    // focused, as the user would click it, and the row goes on once it is seen
    // there.
    void BackInFront() {
        Show();
        form->SetActiveControl(grid);
        ASSERT_TRUE(
            qvtest::PumpUntil([&] { return GetForegroundWindow() == form->Handle() && GetFocus() == grid->Handle(); }));
    }
    TPoint Centre(Integer col, Integer row) {
        const TRect r = grid->CellRect(col, row);
        return TPoint(r.Left + r.Width() / 2, r.Top + r.Height() / 2);
    }
    TInputLog log;
};

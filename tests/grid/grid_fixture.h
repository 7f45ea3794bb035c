// A grid on a shown form, with the grid's message boxes answered and recorded,
// and number and date settings of a known locale.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/rtl/format_settings.h"
#include "framework/vcl/forms.h"
#include "grid/cell_grid.h"
#include "tests/support/test_support.h"

struct ShownBox {
    std::wstring text;
    std::wstring caption;
    UINT flags;
};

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

class GridTest : public testing::Test {
protected:
    void SetUp() override {
        DecimalSeparator = L'.';
        ThousandSeparator = L',';
        DateSeparator = L'/';
        TimeSeparator = L':';
        ShortDateFormat = L"d/m/yyyy";
        GridMessageBoxHandler = [this](const String& text, const String& caption, UINT flags) {
            boxes.push_back({text, caption, flags});
            return answer;
        };
        form = CreateForm<TForm>(nullptr);
        form->SetBounds(20, 20, 640, 480);
        grid = new TCustomCellGrid(form);
        grid->SetParent(form);
        grid->SetBounds(0, 0, 600, 400);
    }
    void TearDown() override {
        delete form;
        qvtest::PumpPending();
        GridMessageBoxHandler = nullptr;
    }
    void Show() {
        form->Show();
        ASSERT_TRUE(qvtest::PumpUntil([&] { return IsWindowVisible(grid->Handle()) != FALSE; }));
        grid->Update();
    }

    TFormatSettingsSnapshot settings;
    std::vector<ShownBox> boxes;
    Integer answer = IDOK;
    TForm* form = nullptr;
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
    TPoint Centre(Integer col, Integer row) {
        const TRect r = grid->CellRect(col, row);
        return TPoint(r.Left + r.Width() / 2, r.Top + r.Height() / 2);
    }
    TInputLog log;
};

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

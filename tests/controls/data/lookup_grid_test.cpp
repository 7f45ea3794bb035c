// The lookup grid on a shown form, driven by real keys and mouse: the row
// geometry and the full last page, grid lines on pixels, header clicks sorting
// with Ctrl and Shift, a drag below the rows scrolling on its own, keys moving
// the focus, hot tracking in popup mode, and the column width rules.
#include "controls/data/lookup/lookup_grid.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "controls/data/lookup/lookup_grid_view_info.h"
#include "framework/rtl/strings.h"
#include "tests/support/bitmap_fixture.h"
#include "tests/support/form_fixture.h"
#include "tests/support/test_support.h"

namespace {

// A pause the auto-scroll timer (50 ms) would tick in three times over.
constexpr DWORD kAutoScrollQuietMs = 150;

// Records the close requests of a grid.
struct CloseLog : TObject {
    std::vector<bool> accepts;
    void CloseUp(TObject*, bool AAccept) { accepts.push_back(AAccept); }
};

struct LookupGridTest : qvtest::ShownFormTest {
    void SetUp() override {
        ShownFormTest::SetUp();
        grid = new TqxCustomLookupGrid(form);
        grid->SetParent(form);
        grid->SetLeft(10);
        grid->SetTop(10);
        grid->LookAndFeel()->SetKind(lfStandard);
        // Tahoma 12 pixels: a header 20 high and rows of 18 without horizontal lines.
        grid->Font()->SetName(L"Tahoma");
        grid->Font()->SetHeight(-12);
        grid->Options()->SetGridLines(glVertical);
        grid->OnCloseUp = TqxLookupGridCloseUpEvent(&log, &CloseLog::CloseUp);
    }
    // Sets the height that gives the client area AHeight.
    void SetClientHeight(Integer AHeight) { grid->SetHeight(AHeight + 2 * grid->OuterBorderWidth()); }
    TqxLookupGridColumn* AddColumn(const String& ACaption) {
        TqxLookupGridColumn* column = grid->Columns()->Add();
        column->SetCaption(ACaption);
        column->SetValueTypeClass(TqxValueTypeClass::Of<TqxStringValueType>());
        return column;
    }
    // One record per row of texts, a text per column.
    void Fill(const std::vector<std::vector<String>>& ARows) {
        TqxCustomDataController* dc = grid->DataController();
        dc->BeginUpdate();
        for (const auto& row : ARows) {
            const Integer record = dc->AppendRecord();
            for (size_t i = 0; i < row.size(); ++i) dc->SetValue(record, static_cast<Integer>(i), Variant(row[i]));
        }
        dc->EndUpdate();
    }
    void FillRows(Integer ACount) {
        std::vector<std::vector<String>> rows;
        for (Integer i = 0; i < ACount; ++i) rows.push_back({L"Row " + IntToStr(i)});
        Fill(rows);
    }
    String TextAt(Integer ARowIndex, Integer AColumnIndex) {
        TqxCustomDataController* dc = grid->DataController();
        return dc->GetDisplayTextByItem(dc->GetRowInfo(ARowIndex).RecordIndex, AColumnIndex);
    }
    TqxLookupGridViewInfo* Info() { return grid->ViewInfo(); }
    TqxLookupGridRowViewInfo* Row(Integer ARowIndex) {
        TqxLookupGridRowViewInfo* row = Info()->FindRow(ARowIndex);
        EXPECT_NE(row, nullptr) << "row " << ARowIndex << " is not built";
        return row;
    }
    TPoint CellCentre(Integer ARowIndex, Integer AColumnIndex = 0) {
        const TRect& r = Row(ARowIndex)->Cells[AColumnIndex]->Bounds;
        return TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    TPoint HeaderCentre(Integer AColumnIndex) {
        const TRect& r = Info()->Columns[AColumnIndex]->Bounds;
        return TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    void ClickHeader(Integer AColumnIndex, std::initializer_list<WORD> AModifiers = {}) {
        const TPoint p = HeaderCentre(AColumnIndex);
        qvtest::ClickAt(grid->Handle(), p.X, p.Y, AModifiers);
    }
    void ShowGrid() {
        Show();
        ASSERT_TRUE(qvtest::PumpUntil([&] { return !Info()->Columns.empty(); }));
    }

    TqxCustomLookupGrid* grid = nullptr;
    CloseLog log;
};

TEST_F(LookupGridTest, WholeRowsPartlyVisibleRowAndTheFullLastPage) {
    AddColumn(L"Name");
    FillRows(20);
    struct Case {
        Integer client;
        Integer visible;
        size_t built;
        Integer lastPageFirst;
    };
    // The first row that passes the client bottom is built too (at 200 wholly below it).
    const Case cases[] = {{190, 9, 10, 11}, {200, 10, 11, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "client " << c.client);
        SetClientHeight(c.client);
        grid->SetFirstVisibleRow(0);
        ShowGrid();
        ASSERT_EQ(Info()->ClientBounds.Height(), c.client);
        EXPECT_EQ(Info()->HeaderHeightValue, 20);
        EXPECT_EQ(Info()->RowHeightValue, 18);
        EXPECT_EQ(grid->VisibleRowCount(), c.visible);
        ASSERT_EQ(Info()->Rows.size(), c.built);
        EXPECT_EQ(Info()->Rows[0]->Bounds.Top, Info()->ClientBounds.Top + 20);
        ASSERT_TRUE(grid->VScrollBar()->Visible());
        EXPECT_EQ(grid->VScrollBar()->Max(), 19);
        EXPECT_EQ(grid->VScrollBar()->PageSize(), c.visible);
        // Past the end: the last page is full, row 19 at its bottom.
        grid->SetFirstVisibleRow(100);
        EXPECT_EQ(grid->FirstVisibleRow(), c.lastPageFirst);
        EXPECT_EQ(Info()->Rows.back()->RowIndex, 19);
        EXPECT_EQ(grid->VScrollBar()->Position(), c.lastPageFirst);
        // A row inside the last page moves back to it.
        grid->SetFirstVisibleRow(15);
        EXPECT_EQ(grid->FirstVisibleRow(), c.lastPageFirst);
    }
    EXPECT_EQ(grid->FitHeightToRows(100), 92);
    EXPECT_EQ(grid->HeightForRows(4), 92);
    EXPECT_EQ(grid->FitHeightToRows(1000), 20 + 20 * 18);
    // Without the header the rows start at the top: ten whole rows in 190.
    struct Counter : TObject {
        int changes = 0;
        void Changed(TObject*) { ++changes; }
    } counter;
    grid->Options()->OnChanged = TNotifyEvent(&counter, &Counter::Changed);
    SetClientHeight(190);
    grid->Options()->SetShowHeader(false);
    EXPECT_EQ(counter.changes, 1);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return Info()->HeaderHeightValue == 0; }));
    EXPECT_EQ(Info()->Rows[0]->Bounds.Top, Info()->ClientBounds.Top);
    EXPECT_EQ(grid->VisibleRowCount(), 10);
    EXPECT_EQ(grid->HitTest(TPoint(20, Info()->ClientBounds.Top + 2)).Kind, lghtCell);
}

TEST_F(LookupGridTest, WithoutRowsOneRowFitsAndWithoutColumnsNothingIsBuilt) {
    Show();
    EXPECT_TRUE(Info()->HeadersRect.IsEmpty());
    EXPECT_TRUE(Info()->Rows.empty());
    AddColumn(L"Name");
    EXPECT_EQ(grid->FitHeightToRows(100), 38);
    EXPECT_TRUE(Info()->Rows.empty());
    EXPECT_FALSE(grid->IsRowAt(TPoint(20, 30)));
}

TEST_F(LookupGridTest, GridLinesOnPixels) {
    AddColumn(L"Name")->SetWidth(100);
    AddColumn(L"City")->SetWidth(100);
    FillRows(20);
    SetClientHeight(190);
    grid->SetColor(clWhite);
    ShowGrid();
    const TColor line = qvtest::Rgb(clBtnFace);
    const TColor white = qvtest::Rgb(clWhite);
    struct Case {
        TqxGridLines lines;
        bool vertical, horizontal, rowEnd;
    };
    const Case cases[] = {{glBoth, true, true, true},
                          {glNone, false, false, false},
                          {glVertical, true, false, true},
                          {glHorizontal, false, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "lines " << static_cast<int>(c.lines));
        grid->Options()->SetGridLines(c.lines);
        ASSERT_TRUE(qvtest::PumpUntil([&] { return Info()->Rows.size() > 3; }));
        qvtest::PumpPending();
        const qvtest::Pixels pixels = qvtest::CaptureClient(grid->Handle());
        TqxLookupGridRowViewInfo* row = Row(3);
        const TRect first = row->Cells[0]->Bounds;
        const int midY = (row->ContentBounds.Top + row->ContentBounds.Bottom) / 2;
        const int betweenCells = first.Right - 1;
        const int rowEnd = row->Bounds.Right - 1;
        const int bottomY = row->Bounds.Bottom - 1;
        const int emptyX = first.Right - 4;  // right of the text, inside the first cell
        EXPECT_EQ(pixels.At(betweenCells, midY), c.vertical ? line : white);
        EXPECT_EQ(pixels.At(rowEnd, midY), c.rowEnd ? line : white);
        EXPECT_EQ(pixels.At(emptyX, bottomY), c.horizontal ? line : white);
        EXPECT_EQ(pixels.At(emptyX, midY), white);
        // Horizontal lines make the rows one pixel higher.
        EXPECT_EQ(Info()->RowHeightValue, c.horizontal ? 19 : 18);
    }
}

TEST_F(LookupGridTest, HeaderClicksSortWithCtrlAndShift) {
    AddColumn(L"Name");
    AddColumn(L"City");
    Fill({{L"Carol", L"Rome"}, {L"Alice", L"Oslo"}, {L"Bob", L"Rome"}, {L"Dave", L"Lima"}});
    SetClientHeight(190);
    ShowGrid();
    TqxLookupGridColumn* name = grid->Columns()->Items(0);
    TqxLookupGridColumn* city = grid->Columns()->Items(1);
    ClickHeader(0);
    EXPECT_EQ(name->SortOrder(), soAscending);
    EXPECT_EQ(TextAt(0, 0), L"Alice");
    ClickHeader(0);
    EXPECT_EQ(name->SortOrder(), soDescending);
    EXPECT_EQ(TextAt(0, 0), L"Dave");
    // Shift adds a column and keeps the others.
    ClickHeader(1, {VK_SHIFT});
    EXPECT_EQ(city->SortOrder(), soAscending);
    EXPECT_EQ(name->SortOrder(), soDescending);
    EXPECT_EQ(TextAt(0, 0), L"Dave");
    EXPECT_EQ(TextAt(3, 0), L"Alice");
    // A plain click on an ascending column makes it descending and clears the others.
    ClickHeader(1);
    EXPECT_EQ(city->SortOrder(), soDescending);
    EXPECT_EQ(name->SortOrder(), soNone);
    EXPECT_EQ(TextAt(0, 1), L"Rome");
    EXPECT_EQ(TextAt(3, 1), L"Lima");
    // Ctrl takes the sort off.
    ClickHeader(1, {VK_CONTROL});
    EXPECT_EQ(city->SortOrder(), soNone);
    EXPECT_EQ(TextAt(0, 0), L"Carol");
    // Neither a column without Sorting nor a grid without ColumnSorting sorts.
    name->SetSorting(false);
    ClickHeader(0);
    EXPECT_EQ(name->SortOrder(), soNone);
    name->SetSorting(true);
    grid->Options()->SetColumnSorting(false);
    ClickHeader(0);
    EXPECT_EQ(name->SortOrder(), soNone);
    // The sort mark sits at the right of a sorted header.
    grid->Options()->SetColumnSorting(true);
    ClickHeader(0);
    EXPECT_EQ(Info()->Columns[0]->SortOrder, soAscending);
    EXPECT_TRUE(log.accepts.empty());
}

TEST_F(LookupGridTest, ADragBelowTheRowsScrollsUntilTheMouseReturns) {
    AddColumn(L"Name");
    FillRows(40);
    SetClientHeight(190);
    ShowGrid();
    HWND h = grid->Handle();
    // A press and release in a cell chooses the row.
    TPoint p = CellCentre(2);
    qvtest::ClickAt(h, p.X, p.Y);
    EXPECT_EQ(grid->FocusedRowIndex(), 2);
    ASSERT_EQ(log.accepts, std::vector<bool>{true});
    // Pressed in a cell and dragged below the last whole row.
    p = CellCentre(3);
    qvtest::MoveMouseTo(h, p.X, p.Y);
    qvtest::PressMouseButton();
    const Integer below = Row(grid->VisibleRowCount() - 1)->Bounds.Bottom + 3;
    qvtest::MoveMouseTo(h, p.X, below);
    EXPECT_EQ(grid->AutoScrollDirection(), kqxLookupGridScrollDown);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return grid->FirstVisibleRow() >= 6; }));
    EXPECT_GT(grid->FocusedRowIndex(), grid->FirstVisibleRow());
    // Back over the rows: the scrolling stops.
    p = CellCentre(grid->FirstVisibleRow() + 2);
    qvtest::MoveMouseTo(h, p.X, p.Y);
    EXPECT_EQ(grid->AutoScrollDirection(), kqxLookupGridScrollNone);
    const Integer first = grid->FirstVisibleRow();
    qvtest::PumpFor(kAutoScrollQuietMs);
    EXPECT_EQ(grid->FirstVisibleRow(), first);
    EXPECT_EQ(grid->FocusedRowIndex(), first + 2);
    // Above the rows it scrolls up; released outside the cells it closes refusing.
    qvtest::MoveMouseTo(h, p.X, Info()->HeadersRect.Top + 2);
    EXPECT_EQ(grid->AutoScrollDirection(), kqxLookupGridScrollUp);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return grid->FirstVisibleRow() < first; }));
    qvtest::MoveMouseTo(h, p.X, grid->Height() + 30);
    qvtest::ReleaseMouseButton();
    EXPECT_EQ(grid->AutoScrollDirection(), kqxLookupGridScrollNone);
    EXPECT_EQ(log.accepts, (std::vector<bool>{true, false}));
}

TEST_F(LookupGridTest, KeysMoveTheFocus) {
    AddColumn(L"Name");
    AddColumn(L"City");
    FillRows(30);
    SetClientHeight(190);  // nine whole rows
    ShowGrid();
    grid->SetFocus();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return GetFocus() == grid->Handle(); }));
    grid->SetFocusedRowIndex(0);
    struct Step {
        WORD key;
        WORD modifier;
        Integer focused;
        Integer first;
    };
    const Step steps[] = {
        {VK_DOWN, 0, 1, 0},  {VK_DOWN, 0, 2, 0},  {VK_UP, 0, 1, 0},    {VK_NEXT, 0, 8, 0},  // to the last whole row
        {VK_NEXT, 0, 16, 8},  // on it: a page less one row of overlap
        {VK_PRIOR, 0, 8, 8}, {VK_PRIOR, 0, 0, 0}, {VK_END, 0, 29, 21}, {VK_UP, 0, 28, 21}, {VK_HOME, VK_CONTROL, 0, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "key " << s.key << " to row " << s.focused);
        if (s.modifier)
            qvtest::PressKey(s.key, {s.modifier});
        else
            qvtest::PressKey(s.key);
        EXPECT_EQ(grid->FocusedRowIndex(), s.focused);
        EXPECT_EQ(grid->FirstVisibleRow(), s.first);
        EXPECT_TRUE(grid->DataController()->IsRowSelected(s.focused));
    }
    // Without RowSelect the arrows and Home and End move between the columns.
    grid->Options()->SetRowSelect(false);
    qvtest::PressKey(VK_RIGHT);
    ASSERT_NE(grid->FocusedColumn(), nullptr);
    EXPECT_EQ(grid->FocusedColumn()->Index(), 0);
    qvtest::PressKey(VK_RIGHT);
    EXPECT_EQ(grid->FocusedColumn()->Index(), 1);
    qvtest::PressKey(VK_RIGHT);
    EXPECT_EQ(grid->FocusedColumn()->Index(), 1);
    qvtest::PressKey(VK_HOME);
    EXPECT_EQ(grid->FocusedColumn()->Index(), 0);
    EXPECT_EQ(grid->FocusedRowIndex(), 0);
    grid->Options()->SetRowSelect(true);
    EXPECT_EQ(grid->FocusedColumn(), nullptr);
    qvtest::PressKey(VK_RETURN);
    EXPECT_EQ(log.accepts, std::vector<bool>{true});
}

TEST_F(LookupGridTest, PopupModeHotTracksAfterTheSkippedFirstMove) {
    AddColumn(L"Name");
    FillRows(20);
    SetClientHeight(190);
    grid->SetPopupMode(true);
    EXPECT_EQ(grid->OuterBorderWidth(), 0);
    ShowGrid();
    grid->SetFocusedRowIndex(0);
    grid->SkipMouseMoves(true);
    TPoint p = CellCentre(4);
    qvtest::MoveMouseTo(grid->Handle(), p.X, p.Y);
    EXPECT_EQ(grid->FocusedRowIndex(), 0);
    EXPECT_EQ(grid->MouseMoveSkipCount(), 0);
    p = CellCentre(5);
    qvtest::MoveMouseTo(grid->Handle(), p.X, p.Y);
    EXPECT_EQ(grid->FocusedRowIndex(), 5);
    EXPECT_TRUE(grid->DataController()->IsRowSelected(5));
    // The focused row is drawn in the selection colour without the focus.
    qvtest::PumpPending();
    const qvtest::Pixels pixels = qvtest::CaptureClient(grid->Handle());
    const TRect& cell = Row(5)->Cells[0]->Bounds;
    EXPECT_EQ(pixels.At(cell.Right - 4, (cell.Top + cell.Bottom) / 2), qvtest::Rgb(Info()->SelectionColor()));
    grid->SkipMouseMoves(false);
    EXPECT_EQ(grid->MouseMoveSkipCount(), 0);
}

TEST(LookupGridColumnTest, MinWidthAndWidthRules) {
    TqxCustomLookupGrid grid(nullptr);
    TqxLookupGridColumn* column = grid.Columns()->Add();
    EXPECT_EQ(column->Width(), 64);
    EXPECT_FALSE(column->IsWidthStored());
    column->SetWidth(30);
    column->SetMinWidth(50);
    EXPECT_EQ(column->Width(), 50);
    column->SetMinWidth(-5);
    EXPECT_EQ(column->MinWidth(), 0);
    column->SetWidth(-3);
    EXPECT_EQ(column->Width(), 0);
    // Assign copies what the source has assigned.
    TqxLookupGridColumn* copy = grid.Columns()->Add();
    column->SetCaption(L"Code");
    column->SetWidth(80);
    column->SetFixed(true);
    copy->Assign(column);
    EXPECT_EQ(copy->Caption(), L"Code");
    EXPECT_EQ(copy->Width(), 80);
    EXPECT_TRUE(copy->Fixed());
    EXPECT_EQ(copy->MinWidth(), 0);
    // Each column is an item of the data controller, in order.
    ASSERT_EQ(grid.DataController()->GetItemCount(), 2);
    EXPECT_EQ(grid.DataController()->GetItem(1), copy);
    delete column;
    ASSERT_EQ(grid.DataController()->GetItemCount(), 1);
    EXPECT_EQ(grid.DataController()->GetItem(0), copy);
}

}  // namespace

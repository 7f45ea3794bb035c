// The mouse on a shown grid with real pointer input: selecting by dragging,
// title presses with Shift, moving, copying and filling the selection by its
// border and corner, sizing rows, and the pointer shape over each spot.
#include "framework/rtl/scope_guard.h"
#include "framework/vcl/screen.h"
#include "grid/inplace_edit.h"
#include "tests/grid/grid_fixture.h"

using qvtest::MoveMouseTo;
using qvtest::PressMouseButton;
using qvtest::PumpUntil;
using qvtest::ReleaseMouseButton;
using qvtest::THeldKey;

namespace {

class GridMouseTest : public GridInputTest {
protected:
    void SetUp() override {
        GridInputTest::SetUp();
        grid->OnMouseDown = TMouseEvent(&log, &TInputLog::MouseDown);
        grid->OnMouseUp = TMouseEvent(&log, &TInputLog::MouseUp);
    }
    // Presses at From (with the modifiers: the grid reads them as the press
    // comes), moves to To and releases.
    void Drag(TPoint From, TPoint To, std::initializer_list<WORD> Modifiers = {}) {
        MoveMouseTo(grid->Handle(), From.X, From.Y);
        PressMouseButton(Modifiers);
        MoveMouseTo(grid->Handle(), (From.X + To.X) / 2, (From.Y + To.Y) / 2);
        MoveMouseTo(grid->Handle(), To.X, To.Y);
        ReleaseMouseButton();
        ASSERT_TRUE(PumpUntil([&] { return grid->MouseState() == gsIdle; }));
    }
    // The pointer shape the grid sets with the mouse at client point P.
    HCURSOR CursorAt(TPoint P, WORD Modifier = 0) {
        MoveMouseTo(grid->Handle(), P.X, P.Y);
        THeldKey held(Modifier);

        SendMessageW(grid->Handle(), WM_SETCURSOR, reinterpret_cast<WPARAM>(grid->Handle()),
                     MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        return GetCursor();
    }
    // The selection's frame with lines, where move, copy and fill start.
    TRect Frame() { return grid->CellRangeRect(grid->SelectedRange(), true); }
    void Select(const TRect& Range) {
        grid->SetCurrentCell(Range.Left, Range.Top, true, true);
        grid->SetSelectedRange(Range);
        log.events.clear();
    }
};

}  // namespace

TEST_F(GridMouseTest, DraggingOverCellsSelectsARange) {
    Drag(Centre(2, 2), Centre(4, 5));
    EXPECT_EQ(TRect(2, 2, 4, 5), grid->SelectedRange());
    EXPECT_EQ(TPoint(2, 2), grid->CurrentCell());
    EXPECT_EQ(TPoint(4, 5), grid->AnchorCell());
    EXPECT_EQ((std::vector<std::wstring>{L"select 2,2", L"click", L"mousedown", L"click", L"mouseup"}), log.events);

    // A press on the current cell moves nothing: OnClick fires on the release only.
    // (Away from the last press, which would make it a double-click.)
    log.events.clear();
    Drag(TPoint(Centre(2, 2).X + 20, Centre(2, 2).Y), Centre(2, 2));
    EXPECT_EQ((std::vector<std::wstring>{L"mousedown", L"click", L"mouseup"}), log.events);
    EXPECT_EQ(TRect(2, 2, 2, 2), grid->SelectedRange());

    // A fixed cell takes no press at all.
    grid->SetFixedCols(1);
    log.events.clear();
    Drag(Centre(1, 4), Centre(1, 4));
    EXPECT_EQ((std::vector<std::wstring>{L"mouseup"}), log.events);
    EXPECT_EQ(TPoint(2, 1), grid->CurrentCell());
}

TEST_F(GridMouseTest, ShiftOnTitlesExtendsFromTheCurrentCell) {
    Select(TRect(2, 3, 2, 3));
    Drag(Centre(4, 0), Centre(4, 0), {VK_SHIFT});
    EXPECT_EQ(TRect(2, 1, 4, 11), grid->SelectedRange()) << "columns 2 to 4, every row";
    EXPECT_EQ(TPoint(2, 3), grid->CurrentCell());
    EXPECT_EQ((std::vector<std::wstring>{L"mousedown", L"mouseup"}), log.events) << "a title press clicks nothing";
    log.events.clear();
    Drag(Centre(0, 6), Centre(0, 6), {VK_SHIFT});
    EXPECT_EQ(TRect(1, 3, 6, 6), grid->SelectedRange()) << "rows 3 to 6, every column";
    EXPECT_EQ(TPoint(2, 3), grid->CurrentCell());
    // The same range again (away from the last press, which would double-click):
    // the press ends at once, without OnMouseDown.
    log.events.clear();
    Drag(TPoint(Centre(0, 6).X - 20, Centre(0, 6).Y), Centre(0, 6), {VK_SHIFT});
    EXPECT_EQ((std::vector<std::wstring>{L"mouseup"}), log.events);
    // Without Shift the title selects its whole row and focuses its first cell.
    log.events.clear();
    Drag(Centre(0, 8), Centre(0, 8));
    EXPECT_EQ(TRect(1, 8, 6, 8), grid->SelectedRange());
    EXPECT_EQ((std::vector<std::wstring>{L"select 1,8", L"click", L"mousedown", L"mouseup"}), log.events);
}

TEST_F(GridMouseTest, DraggingTheBorderMovesOrCopiesTheSelection) {
    grid->SetForeText(2, 2, L"a");
    grid->SetForeText(3, 3, L"b");
    Select(TRect(2, 2, 3, 3));
    // Move: press on the left border, drop two columns right and one down.
    const TRect r = Frame();
    const TPoint from(r.Left + 1, (r.Top + r.Bottom) / 2);
    Drag(from, TPoint(from.X + (Centre(4, 3).X - Centre(2, 3).X), from.Y + (Centre(2, 3).Y - Centre(2, 2).Y)));
    EXPECT_EQ(L"a", grid->GetForeText(4, 3));
    EXPECT_EQ(L"b", grid->GetForeText(5, 4));
    EXPECT_EQ(L"", grid->GetForeText(2, 2)) << "moved away";
    EXPECT_EQ(TRect(4, 3, 5, 4), grid->SelectedRange());
    EXPECT_EQ(TPoint(4, 3), grid->CurrentCell());
    EXPECT_EQ((std::vector<std::wstring>{L"select 4,3", L"click", L"moved 4,3", L"mouseup"}), log.events)
        << "the press itself reaches no OnMouseDown";

    // Copy: Control held over the border; the source stays.
    log.events.clear();
    const TRect moved = Frame();
    const TPoint top((moved.Left + moved.Right) / 2, moved.Top + 1);
    Drag(top, TPoint(top.X, top.Y + 3 * (Centre(2, 3).Y - Centre(2, 2).Y)), {VK_CONTROL});
    EXPECT_EQ(L"a", grid->GetForeText(4, 3));
    EXPECT_EQ(L"a", grid->GetForeText(4, 6));
    EXPECT_EQ(L"b", grid->GetForeText(5, 7));
    EXPECT_EQ((std::vector<std::wstring>{L"select 4,6", L"click", L"moved 4,6", L"mouseup"}), log.events);

    // A drop onto text asks; Cancel keeps everything and skips OnMouseUp.
    log.events.clear();
    const TRect f = Frame();
    const TPoint left(f.Left + 1, (f.Top + f.Bottom) / 2);
    qvtest::DialogDriver driver;
    driver.AnswerMessageBox(IDCANCEL);
    Drag(left, TPoint(left.X, left.Y - 3 * (Centre(2, 3).Y - Centre(2, 2).Y)));
    ASSERT_EQ(1u, driver.AnsweredBoxes().size());
    EXPECT_EQ(LoadResString(SOverwriteCells), driver.AnsweredBoxes()[0].text);
    EXPECT_EQ(L"a", grid->GetForeText(4, 6));
    EXPECT_TRUE(log.events.empty());
}

TEST_F(GridMouseTest, DraggingTheCornerFillsFromTheSelection) {
    grid->SetForeText(4, 4, L"10");
    grid->SetForeText(4, 5, L"11");
    Select(TRect(4, 4, 4, 5));
    const TRect r = Frame();
    // The frame's right and bottom pixels are grid lines: the handle's cell pixel is inside.
    const TPoint corner(r.Right - 2, r.Bottom - 2);
    Drag(corner, Centre(4, 8));
    const wchar_t* down[] = {L"10", L"11", L"10"};
    for (Integer row = 6; row <= 8; ++row) EXPECT_EQ(down[row - 6], grid->GetForeText(4, row)) << row;
    EXPECT_EQ(L"", grid->GetForeText(4, 9));
    EXPECT_EQ(TRect(4, 4, 4, 8), grid->SelectedRange());
    EXPECT_EQ((std::vector<std::wstring>{L"filled 4-8", L"mouseup"}), log.events);

    // Released inside the source: nothing filled, no OnFillCells.
    log.events.clear();
    const TRect f = Frame();
    {
        qvtest::DialogDriver driver;  // answers a box, should one show
        driver.AnswerMessageBox(IDOK);
        Drag(TPoint(f.Right - 2, f.Bottom - 2), Centre(4, 5));
        EXPECT_TRUE(driver.AnsweredBoxes().empty());
    }
    EXPECT_EQ((std::vector<std::wstring>{L"mouseup"}), log.events);

    // With fill switched off the corner starts an ordinary selection, not a move.
    grid->SetGridCanFill(false);
    Select(TRect(2, 2, 2, 3));
    const TRect g = Frame();
    Drag(TPoint(g.Right - 2, g.Bottom - 2), TPoint(g.Right - 2, g.Bottom - 2));
    EXPECT_EQ(TPoint(2, 3), grid->CurrentCell());
    EXPECT_EQ(TRect(2, 3, 2, 3), grid->SelectedRange());
    EXPECT_EQ(L"", grid->GetForeText(2, 4));
}

TEST_F(GridMouseTest, DraggingARowBorderSizesOrHidesTheRow) {
    grid->SetOptions(grid->Options() + goRowSizing);
    const TRect title = grid->CellRect(0, 3);
    const TPoint border(title.Width() / 2, title.Bottom);
    Drag(border, TPoint(border.X, border.Y + 20));
    EXPECT_EQ(48, grid->GetRowHeights(3));
    EXPECT_EQ(28, grid->GetRowHeights(4));
    EXPECT_EQ((std::vector<std::wstring>{L"mouseup"}), log.events) << "a sizing press reaches no OnMouseDown";
    // Above the row's top the row is hidden.
    const TRect moved = grid->CellRect(0, 3);
    Drag(TPoint(border.X, moved.Bottom), TPoint(border.X, moved.Top - 5));
    EXPECT_EQ(-1, grid->GetRowHeights(3));
    // Without ClientSizeable a data cell's border sizes nothing.
    const TRect cell = grid->CellRect(2, 5);
    Drag(TPoint(cell.Left + 10, cell.Bottom), TPoint(cell.Left + 10, cell.Bottom + 20));
    EXPECT_EQ(28, grid->GetRowHeights(5));
}

TEST_F(GridMouseTest, PointerShapesShowWhatAPressWouldStart) {
    // Distinct shapes for the drag cursors, which the system does not have.
    ASSERT_EQ(Screen->Cursors(crArrow), Screen->Cursors(crDrag));
    ASSERT_EQ(Screen->Cursors(crArrow), Screen->Cursors(crMultiDrag));
    Screen->SetCursors(crDrag, CopyCursor(LoadCursorW(nullptr, IDC_CROSS)));
    Screen->SetCursors(crMultiDrag, CopyCursor(LoadCursorW(nullptr, IDC_UPARROW)));
    TScopeExit unregister([] {
        Screen->SetCursors(crDrag, nullptr);
        Screen->SetCursors(crMultiDrag, nullptr);
    });
    grid->SetOptions(grid->Options() + goColSizing + goRowSizing);
    Select(TRect(3, 3, 4, 4));
    const TRect f = Frame();
    const TRect title = grid->CellRect(2, 0);
    const TRect rowTitle = grid->CellRect(0, 6);
    struct Case {
        const char* spot;
        TPoint at;
        TCursor shape;
    };
    const Case cases[] = {
        {"a cell", Centre(1, 8), crGridCell},
        {"inside the selection", Centre(3, 3), crGridCell},
        {"a column border in the title", TPoint(title.Right, title.Top + 5), crHSplit},
        {"a row border in the title", TPoint(rowTitle.Left + 5, rowTitle.Bottom), crVSplit},
        {"the selection's left border", TPoint(f.Left + 1, (f.Top + f.Bottom) / 2), crHandPoint},
        {"the selection's corner", TPoint(f.Right - 2, f.Bottom - 2), crMultiDrag},
    };
    for (const Case& c : cases) EXPECT_EQ(Screen->Cursors(c.shape), CursorAt(c.at)) << c.spot;
    EXPECT_EQ(Screen->Cursors(crDrag), CursorAt(TPoint(f.Left + 1, (f.Top + f.Bottom) / 2), VK_CONTROL));
    EXPECT_EQ(Screen->Cursors(crDrag), CursorAt(TPoint(f.Right - 2, f.Bottom - 2), VK_CONTROL)) << "Control copies";
    // The cell pointer is the grid's own cursor resource.
    EXPECT_NE(Screen->Cursors(crArrow), Screen->Cursors(crGridCell));
    for (TCursor registered : {crGridCell, crGridZoomIn, crGridZoomOut}) {
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(Screen->Cursors(registered), &info)) << registered;
        EXPECT_FALSE(info.fIcon);
        if (info.hbmMask) DeleteObject(info.hbmMask);
        if (info.hbmColor) DeleteObject(info.hbmColor);
    }
}

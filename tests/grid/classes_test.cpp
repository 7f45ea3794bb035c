// The grid as forms see it: loading from form text, the column widths and row
// heights streamed with it, and the window re-created for a new look.
#include "framework/rtl/form_text.h"
#include "tests/grid/grid_fixture.h"
#include "tests/support/cpu_time.h"

#include <chrono>
#include <memory>

namespace {

// Hands the loaded grid to the caller as its owner. A root of another class gives null, so callers
// check the result before using it, while text that cannot be read leaves through the reader's
// exception.
std::unique_ptr<TCellGrid> ReadGrid(const String& Text) {
    std::unique_ptr<TComponent> read(ReadComponentText(Text, nullptr));
    auto* grid = dynamic_cast<TCellGrid*>(read.get());
    // Ownership moves only once the cast has succeeded: without the release both pointers would
    // delete the same grid, and after a failed cast the component is still freed here.
    if (grid) read.release();
    return std::unique_ptr<TCellGrid>(grid);
}

}  // namespace

// Properties take effect in the order of the text, so CellAllowNegative is deliberately placed
// before ColCount: it meets the five columns a new grid starts with, not the twelve it ends with.
TEST(GridClasses, GridLoadsFromFormText) {
    std::unique_ptr<TComponent> grid(
        ReadComponentText(L"object Grid1: TCellGrid\n"
                          L"  CellAllowNegative = False\n"
                          L"  ColCount = 12\n"
                          L"  RowCount = 2\n"
                          L"  Options = [goVertLine, goEditing]\n"
                          L"end\n",
                          nullptr));
    auto* g = dynamic_cast<TCellGrid*>(grid.get());
    ASSERT_NE(nullptr, g);
    EXPECT_EQ(12, g->ColCount());
    EXPECT_EQ(2, g->RowCount());
    EXPECT_EQ(0, g->FixedCols());
    // The set read from the text replaces the options a new grid has; it is not added to them.
    EXPECT_EQ((TCellGridOptions{goVertLine, goEditing}), g->Options());
    // The default reached the cells that existed then; later columns take InitCell's.
    EXPECT_FALSE(g->CellAt(4, 1).AllowNegative);
    // Column 4 is the last of the initial columns 0 to 4, and column 5 the first that ColCount =
    // 12 adds, so the two checks sit on either side of that border.
    EXPECT_TRUE(g->CellAt(5, 1).AllowNegative);
}

// A grid writes its sizes only after one of them has been set, and then as a list by position. The
// test goes through text and back, with a changed size beside untouched ones, so a list shifted by
// one entry would show.
TEST(GridClasses, SizesTravelWithTheForm) {
    TCellGrid grid(nullptr);
    grid.SetName(L"Grid1");
    grid.SetColCount(4);
    grid.SetRowCount(3);
    EXPECT_EQ(String::npos, WriteComponentText(&grid).find(L"ColWidths")) << "no size list, nothing written";
    grid.SetColWidths(2, 50);
    // -1 is the lowest size a grid accepts, so it has to survive the trip as a negative number.
    grid.SetColWidths(3, -1);
    grid.SetRowHeights(1, 40);
    const String text = WriteComponentText(&grid);
    EXPECT_NE(String::npos, text.find(L"ColWidths = (")) << std::string(text.begin(), text.end());
    const std::unique_ptr<TCellGrid> copy = ReadGrid(text);
    ASSERT_NE(nullptr, copy);
    for (Integer col = 0; col < 4; ++col) EXPECT_EQ(grid.GetColWidths(col), copy->GetColWidths(col)) << col;
    for (Integer row = 0; row < 3; ++row) EXPECT_EQ(grid.GetRowHeights(row), copy->GetRowHeights(row)) << row;
    // The loops above only compare the two grids with each other; these fixed values also catch a
    // setter that stored nothing, which would leave both grids equal at their defaults.
    EXPECT_EQ(-1, copy->GetColWidths(3));
    EXPECT_EQ(40, copy->GetRowHeights(1));
}

// A size list must have exactly one entry per column or row, each within range. Every case damages
// one list, and the read must end in an EReadError that also names the place in the text.
TEST(GridClasses, SizeListsThatDoNotFitTheGridAreRefused) {
    struct Case {
        const char* damage;
        const wchar_t* lists;
        const wchar_t* message;
    };
    const Case cases[] = {
        {"too few", L"  ColWidths = (\n    80\n    80)\n", L"Fewer sizes than the grid's 3 columns"},
        {"too many", L"  RowHeights = (\n    30\n    30\n    30)\n", L"More sizes than the grid's 2 rows"},
        {"negative", L"  ColWidths = (\n    80\n    -2\n    80)\n", L"Size -2 out of range"},
        {"huge", L"  RowHeights = (\n    30\n    2000000000)\n", L"Size 2000000000 out of range"},
        {"not a number", L"  ColWidths = (\n    80\n    'wide'\n    80)\n", L""},
        {"not a list", L"  ColWidths = 80\n", L""},
    };
    for (const Case& c : cases) {
        // The counts stand before the list because the list is measured against the grid as it is
        // when the list is read: two widths are too few for 3 columns, three heights too many for
        // 2 rows.
        const String text = String(L"object Grid1: TCellGrid\n  ColCount = 3\n  RowCount = 2\n") + c.lists + L"end\n";
        try {
            // Only the exception matters here; a grid that did load would be freed at once and the
            // next line would report it. An exception of another type is not caught and fails the
            // test.
            ReadGrid(text);
            ADD_FAILURE() << c.damage << ": read";
        } catch (const EReadError& e) {
            const String message = e.Message();
            EXPECT_NE(String::npos, message.find(c.message))
                << c.damage << ": " << std::string(message.begin(), message.end());
            EXPECT_NE(String::npos, message.find(L"line")) << c.damage << ": the place is named";
        }
    }
}

// The border styles belong to the window, so a new look destroys the old window and makes another.
// A window handle kept from before the change is dead afterwards and has to be asked for again.
TEST_F(GridTest, ChangingTheLookRecreatesTheWindow) {
    Show();
    const HWND before = grid->Handle();
    ASSERT_TRUE(GetWindowLongW(before, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
    // The grid stops following its parent's look before it is given its own.
    grid->SetParentCtl3D(false);
    grid->SetCtl3D(false);
    const HWND after = grid->Handle();
    EXPECT_FALSE(IsWindow(before));
    EXPECT_FALSE(GetWindowLongW(after, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
    EXPECT_TRUE(GetWindowLongW(after, GWL_STYLE) & WS_BORDER) << "a plain border";
    // The grid was on screen before the change, so the new window must be shown too, not merely
    // created.
    EXPECT_TRUE(IsWindowVisible(after));
}

TEST(GridClasses, TheGridPublishesItsListInItsOrder) {
    // Both the names and their order are compared: a property that is missing, added or swapped
    // with its neighbour fails the test, so a newly published one needs its entry at the right
    // position here.
    const std::vector<String> expected = {
        L"Name", L"Tag", L"Left", L"Top", L"Width", L"Height", L"Cursor", L"Hint",
        // The grid's own.
        L"AlwaysDrawFocus", L"AutoUpdate", L"BorderStyle", L"ClientSizeable", L"CellDataStyle", L"CellAlignMode",
        L"CellShowForeText", L"CellReadOnly", L"CellAutoWordBreak", L"CellLineWidth", L"CellPenStyle",
        L"CellAllowNegative", L"CellTrailingZero", L"CellZeroNull", L"CellThousandSep", L"CellMaxLength",
        L"CellIntLength", L"CellDecLength", L"CellColor", L"CellFontSize", L"CellFontColor", L"CellFontStyle",
        L"ColCount", L"RowCount", L"DefaultColWidth", L"DefaultRowHeight", L"DefaultDrawing", L"FixedLineColor",
        L"ClientLineColor", L"FixedCols", L"FixedRows", L"GridLineWidth", L"Options", L"GridCanCopyMove",
        L"GridCanFill", L"ScrollBars", L"ShowPopup", L"VisibleColCount", L"VisibleRowCount", L"HighLightColor",
        L"HighLightTextColor", L"TitleColor", L"ShowColTitle", L"ShowRowTitle", L"FocusedTitleColor",
        // The platform's.
        L"Align", L"Anchors", L"BiDiMode", L"Color", L"Constraints", L"Ctl3D", L"DragCursor", L"DragKind", L"DragMode",
        L"Enabled", L"Font", L"ParentBiDiMode", L"ParentColor", L"ParentCtl3D", L"ParentFont", L"ParentShowHint",
        L"PopupMenu", L"ShowHint", L"TabOrder", L"TabStop", L"Visible",
        // Events.
        L"OnClick", L"OnDblClick", L"OnDrawCell", L"OnGetEditMask", L"OnGetEditText", L"OnSetEditText", L"OnHideEdit",
        L"OnSelectCell", L"OnSetForeText", L"OnSetBackText", L"OnTopLeftChanged", L"OnCopyMoveCells", L"OnFillCells",
        L"OnKeyDown", L"OnKeyPress", L"OnKeyUp", L"OnMouseDown", L"OnMouseMove", L"OnMouseUp", L"OnMouseWheelDown",
        L"OnMouseWheelUp", L"OnEnter", L"OnExit", L"OnDragDrop", L"OnDragOver", L"OnStartDrag", L"OnEndDrag",
        L"OnStartDock", L"OnEndDock", L"BeforeSetCellProp", L"AfterSetCellProp", L"OnInsertCol", L"OnInsertRow",
        L"OnDeleteCol", L"OnDeleteRow", L"OnInsertCellRight", L"OnInsertCellDown", L"OnDeleteCellRight",
        L"OnDeleteCellDown", L"OnPasteCells", L"OnCutCells"};
    std::vector<String> names;
    for (const TPropInfo* prop : TCellGrid::StaticClass()->Properties()) names.push_back(prop->Name);
    EXPECT_EQ(expected, names);
    // The base only declares: forms see nothing of it but the platform's own.
    std::vector<String> base;
    for (const TPropInfo* prop : TCustomCellGrid::StaticClass()->Properties()) base.push_back(prop->Name);
    // The 8 is the number of names in the first row of the list, Name to Hint. A property added to
    // that shared group has to raise it.
    EXPECT_EQ(std::vector<String>(expected.begin(), expected.begin() + 8), base);
}

// A refused property ends the read, but those before it stay applied and the cells keep their
// contents. The second half takes the same limits through the setters and checks that sizes at the
// very ends of the range can be written and read back.
TEST(GridClasses, FormsAskingForMoreThanAGridHoldsAreRefusedQuickly) {
    // Refused before anything grows: well under this bound of processor time.
    constexpr auto kRefusalBound = std::chrono::seconds(2);
    struct Case {
        const char* damage;
        const wchar_t* properties;
        const wchar_t* message;
        Integer cols, rows;  // as the properties before the refused one left them
    };
    // A new grid is 5 by 5, and the limit concerns the number of cells, not the rows alone: 5 ×
    // 2000 = 10,000 is accepted, while 256 × 2000 = 512,000 is refused whichever count comes
    // first. The later of the two properties is the one that fails, which is why the two mixed
    // cases leave different counts behind.
    const Case cases[] = {
        {"a million rows", L"  RowCount = 1000000\n", L"Grid too large for operation", 5, 5},
        {"ten million rows", L"  RowCount = 10000000\n", L"Grid too large for operation", 5, 5},
        {"all columns, many rows", L"  ColCount = 256\n  RowCount = 2000\n", L"Grid too large for operation", 256, 5},
        {"many rows, all columns", L"  RowCount = 2000\n  ColCount = 256\n", L"Grid too large for operation", 5, 2000},
        {"default width past the size lists' range", L"  DefaultColWidth = 40000\n", L"Grid size out of range", 5, 5},
        {"default height below it", L"  DefaultRowHeight = -2\n", L"Grid size out of range", 5, 5},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh grid, since a failed read leaves its earlier properties in
        // place.
        TCellGrid grid(nullptr);
        grid.SetName(L"Grid1");
        // This text shows whether a refused change of the counts has already cleared or rebuilt
        // the cells.
        grid.SetForeText(1, 1, L"kept");
        const String text = String(L"object Grid1: TCellGrid\n") + c.properties + L"end\n";
        // Processor time of this thread is measured instead of elapsed time, so a busy machine
        // does not fail the test.
        const auto start = qvtest::ThreadCpuTime();
        try {
            // Reading into an existing grid keeps it alive after the exception, so its state can
            // be examined below.
            ReadComponentText(text, &grid);
            ADD_FAILURE() << c.damage << ": read";
        } catch (const EReadError& e) {
            const String message = e.Message();
            EXPECT_NE(String::npos, message.find(c.message)) << c.damage << ": " << ToUtf8(message);
        }
        EXPECT_LT(qvtest::ThreadCpuTime() - start, kRefusalBound) << c.damage;
        EXPECT_EQ(c.cols, grid.ColCount()) << c.damage;
        EXPECT_EQ(c.rows, grid.RowCount()) << c.damage;
        EXPECT_EQ(80, grid.DefaultColWidth()) << c.damage;
        EXPECT_EQ(30, grid.DefaultRowHeight()) << c.damage;
        EXPECT_EQ(L"kept", grid.CellAt(1, 1).ForeText) << c.damage;
    }
    // The largest that fits, and every size a grid accepts is one it reads back.
    const std::unique_ptr<TCellGrid> wide =
        ReadGrid(L"object Grid1: TCellGrid\n  ColCount = 256\n  RowCount = 1024\nend\n");
    // 256 × 1024 = 262,144 cells.
    ASSERT_NE(nullptr, wide);
    EXPECT_EQ(1024, wide->RowCount());
    TCellGrid grid(nullptr);
    grid.SetName(L"Grid1");
    // Sizes run from -1 to 32767, so 32768 and -2 are the nearest values outside.
    EXPECT_THROW(grid.SetColWidths(1, 32768), EInvalidGridOperation);
    EXPECT_THROW(grid.SetRowHeights(1, -2), EInvalidGridOperation);
    EXPECT_THROW(grid.SetDefaultColWidth(-2), EInvalidGridOperation);
    EXPECT_EQ(80, grid.DefaultColWidth());
    const String refused = WriteComponentText(&grid);
    EXPECT_EQ(String::npos, refused.find(L"ColWidths")) << "a refused size makes no list";
    EXPECT_EQ(String::npos, refused.find(L"RowHeights")) << "a refused size makes no list";
    // Both defaults are set while no size list exists. The list is made by the next call and
    // filled from the default of that moment, so the widths become 32767, 10, 32767, 32767, 32767,
    // and column 2 and row 1 below show the defaults.
    grid.SetDefaultColWidth(32767);
    grid.SetDefaultRowHeight(-1);
    grid.SetColWidths(1, 10);
    grid.SetRowHeights(2, 32767);
    const std::unique_ptr<TCellGrid> copy = ReadGrid(WriteComponentText(&grid));
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(32767, copy->DefaultColWidth());
    EXPECT_EQ(32767, copy->GetColWidths(2));
    EXPECT_EQ(-1, copy->GetRowHeights(1));
    EXPECT_EQ(32767, copy->GetRowHeights(2));
}

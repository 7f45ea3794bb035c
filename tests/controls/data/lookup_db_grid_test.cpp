// The database lookup grid on a shown form over an in-memory record set: columns
// made from list field names, captions and widths taken from the fields (and
// without them while the data set is closed), the records' texts drawn in the
// cells, and in grid mode the scroll bar following the data set's record number.
#include "controls/data/lookup/lookup_db_grid.h"

#include <gtest/gtest.h>

#include "controls/data/lookup/edit_repository_items.h"
#include "controls/data/lookup/lookup_grid_view_info.h"
#include "controls/editcore/text_edit_view_info.h"
#include "controls/editors/buttonspin/currency_edit.h"
#include "framework/rtl/scope_guard.h"
#include "tests/controls/data/db_fixture.h"
#include "tests/support/bitmap_fixture.h"
#include "tests/support/form_fixture.h"
#include "tests/support/test_support.h"

namespace {

struct LookupDBGridTest : qvtest::ShownFormTest {
    void SetUp() override {
        ShownFormTest::SetUp();
        grid = new TqxLookupDBGrid(form);
        grid->SetParent(form);
        grid->SetLeft(10);
        grid->SetTop(10);
        grid->SetWidth(360);
        grid->LookAndFeel()->SetKind(lfStandard);
        grid->Font()->SetName(L"Tahoma");
        grid->Font()->SetHeight(-12);
        grid->SetColor(clWhite);
    }
    void TearDown() override {
        // The grid goes before the data it shows.
        delete grid;
        ShownFormTest::TearDown();
    }
    TqxLookupGridViewInfo* Info() { return grid->ViewInfo(); }
    String TextAt(Integer ARowIndex, Integer AColumnIndex) {
        TqxCustomDataController* dc = grid->DataController();
        return dc->GetDisplayTextByItem(dc->GetRowInfo(ARowIndex).RecordIndex, AColumnIndex);
    }
    Integer ZeroWidth() {
        TqxScreenCanvas canvas;
        canvas.SetFont(grid->Font());
        return canvas.TextWidth(L"0");
    }

    qv_test::ShopData shop{20};
    TqxLookupDBGrid* grid = nullptr;
};

TEST_F(LookupDBGridTest, ShowsTheFieldsOfTheRecordSet) {
    grid->SetListFieldNames(L"Name;City");
    grid->SetKeyFieldNames(L"ID");
    grid->SetDataSource(shop.customerSource.get());
    Show();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return Info()->Rows.size() > 2; }));
    TqxLookupDBGridColumns* columns = grid->Columns();
    ASSERT_EQ(columns->Count(), 2);
    EXPECT_EQ(columns->Items(0)->FieldName(), L"Name");
    EXPECT_EQ(columns->Items(1)->FieldName(), L"City");
    EXPECT_EQ(columns->ColumnByFieldName(L"city"), columns->Items(1));
    EXPECT_EQ(columns->ColumnByFieldName(L"Balance"), nullptr);
    EXPECT_EQ(columns->Items(1)->Field(), shop.customers->FieldByName(L"City"));
    EXPECT_EQ(columns->Items(0)->Caption(), L"Name");
    EXPECT_EQ(grid->DataSource(), shop.customerSource.get());
    EXPECT_EQ(grid->KeyFieldNames(), L"ID");
    // The width of "0" times the display width, plus 4.
    EXPECT_EQ(columns->Items(0)->Width(), ZeroWidth() * 30 + 4);
    EXPECT_EQ(columns->Items(1)->Width(), ZeroWidth() * 20 + 4);
    ASSERT_EQ(grid->RowCount(), 20);
    EXPECT_EQ(TextAt(0, 0), L"Customer 1");
    EXPECT_EQ(TextAt(2, 1), L"Oslo");
    // The texts are drawn in their cells.
    qvtest::PumpPending();
    const qvtest::Pixels pixels = qvtest::CaptureClient(grid->Handle());
    const TColor white = qvtest::Rgb(clWhite);
    for (Integer column = 0; column < 2; ++column) {
        SCOPED_TRACE(testing::Message() << "column " << column);
        const TRect cell = Info()->FindRow(3)->Cells[column]->ContentBounds;
        int ink = 0;
        for (int y = cell.Top + 1; y < cell.Bottom - 1; ++y)
            for (int x = cell.Left + 1; x < cell.Right - 1; ++x)
                if (static_cast<TColor>(pixels.At(x, y)) != white) ++ink;
        EXPECT_GT(ink, 20);
    }
    // A MinWidth above the field's width wins.
    columns->Items(1)->SetMinWidth(200);
    EXPECT_EQ(columns->Items(1)->Width(), 200);
    // New list field names make new columns.
    grid->SetListFieldNames(L"City");
    ASSERT_EQ(columns->Count(), 1);
    EXPECT_EQ(columns->Items(0)->FieldName(), L"City");
    EXPECT_EQ(TextAt(0, 0), L"Paris");
}

TEST_F(LookupDBGridTest, ACurrencyColumnShowsItsEditorsFormat) {
    // A currency field's text is kept for editors that show currency as the field
    // does; the currency editor formats the value its own way.
    static_cast<TFloatField*>(shop.customers->FieldByName(L"Balance"))->SetCurrency(true);
    TqxEditRepositoryCurrencyItem currency(nullptr);
    currency.Properties()->SetDisplayFormat(L"0.000");
    grid->SetListFieldNames(L"Name;Balance");
    grid->SetKeyFieldNames(L"ID");
    grid->SetDataSource(shop.customerSource.get());
    TScopeExit detach([&] { grid->Columns()->Items(1)->SetRepositoryItem(nullptr); });
    grid->Columns()->Items(1)->SetRepositoryItem(&currency);
    Show();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return Info()->Rows.size() > 2; }));
    auto* text = dynamic_cast<TqxCustomTextEditViewInfo*>(Info()->FindRow(1)->Cells[1]->EditViewInfo.get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Text, L"1.500");
}

TEST_F(LookupDBGridTest, ClosedDataSetGivesFieldNamesAndDefaultWidths) {
    grid->SetListFieldNames(L"Name;Balance");
    grid->SetDataSource(shop.customerSource.get());
    shop.customers->FieldByName(L"Name")->SetDisplayLabel(L"Customer name");
    EXPECT_EQ(grid->Columns()->Items(0)->Caption(), L"Customer name");
    shop.customers->Close();
    for (int i = 0; i < 2; ++i) {
        TqxLookupDBGridColumn* column = grid->Columns()->Items(i);
        SCOPED_TRACE(column->FieldName());
        EXPECT_EQ(column->Field(), nullptr);
        EXPECT_EQ(column->Caption(), column->FieldName());
        EXPECT_EQ(column->Width(), 64);
    }
    EXPECT_EQ(grid->RowCount(), 0);
}

TEST_F(LookupDBGridTest, GridModeScrollBarFollowsTheRecordNumber) {
    qv_test::ShopData many(100);
    TScopeExit unbind([&] { grid->SetDataSource(nullptr); });
    grid->SetListFieldNames(L"Name");
    grid->Options()->SetGridLines(glVertical);  // rows of 18
    grid->SetHeight(20 + 10 * 18 + 2 * grid->OuterBorderWidth());
    grid->DBDataController()->DataModeController()->SetGridModeBufferCount(20);
    grid->DBDataController()->DataModeController()->SetGridMode(true);
    grid->SetDataSource(many.customerSource.get());
    Show();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return grid->VisibleRowCount() == 10; }));
    TqxControlScrollBar* bar = grid->VScrollBar();
    ASSERT_TRUE(bar->Visible());
    EXPECT_EQ(bar->Min(), 0);
    EXPECT_EQ(bar->Max(), 108);
    EXPECT_EQ(bar->PageSize(), 10);
    // Dragging the thumb moves nothing; releasing it at 50 goes to record 51.
    Integer position = 50;
    bar->OnScroll(bar, scTrack, position);
    EXPECT_EQ(many.customers->RecNo(), 1);
    position = 50;
    bar->OnScroll(bar, scPosition, position);
    EXPECT_EQ(many.customers->RecNo(), 51);
    EXPECT_EQ(position, 50);
    // A line down moves the focus and the data set one record on.
    position = bar->Position();
    bar->OnScroll(bar, scLineDown, position);
    EXPECT_EQ(many.customers->RecNo(), 52);
    EXPECT_EQ(position, 51);
}

}  // namespace

// The printed radio image's report prepared inside the main window as the program
// starts it, read back page by page. (Apart from the window tests: the report's
// alignment names clash with the controls' in one unit.)
#include "tests/app/main_window_fixture.h"

#include <vector>

#include "app/channel_table.h"
#include "app/print_image.h"
#include "framework/rtl/datetime.h"
#include "grid/cell_grid.h"
#include "report/model/memo_view.h"
#include "report/model/pages.h"
#include "report/model/report.h"
#include "report/model/report_datasets.h"
#include "report/prepared/preview_pages.h"

namespace {

// A memo of a prepared page: its name and text.
struct PreparedRow {
    String Object;
    String Text;
};
using PreparedPage = std::vector<PreparedRow>;

// The memos of each prepared page, from the stored page objects.
std::vector<PreparedPage> PreparedPages(TrpReport* Report) {
    std::vector<PreparedPage> pages;
    TrpCustomPreviewPages* prepared = Report->PreviewPages();
    for (Integer i = 0; i < prepared->PageCount(); ++i) {
        PreparedPage rows;
        if (TrpReportPage* page = prepared->PageObject(i))
            for (TrpComponent* object : page->AllObjects())
                if (auto* memo = dynamic_cast<TrpCustomMemoView*>(object)) {
                    String text = memo->Text();
                    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r')) text.pop_back();
                    rows.push_back({object->Name(), text});
                }
        pages.push_back(std::move(rows));
    }
    return pages;
}

// The texts of a prepared page's memos by object name.
String TextOf(const PreparedPage& Page, const wchar_t* Object) {
    for (const PreparedRow& row : Page)
        if (row.Object == Object) return row.Text;
    return L"<none>";
}

std::vector<String> Texts(const PreparedPage& Page, const wchar_t* Object) {
    std::vector<String> texts;
    for (const PreparedRow& row : Page)
        if (row.Object == Object) texts.push_back(row.Text);
    return texts;
}

class PrintReportTest : public MainWindowTest {
protected:
    void UseChannel(int channel) {
        const String mhz = IntToStr(static_cast<Integer>(AppState->BandLow) + channel);
        fChInfo->gvData->SetForeText(kColRx, channel + 1, mhz);
    }
};

TEST_F(PrintReportTest, PreparedPagesHaveTheHeaderAPagePerGroupAndPageNumbers) {
    Start();
    UseChannel(1);
    AppState->Modified = 0;
    const TRadioImage image = AppState->Image;
    ASSERT_TRUE(PrepareImageReport()) << ToUtf8(fMaindb->rpReport->ErrorLog()->Text());
    const std::vector<PreparedPage> pages = PreparedPages(fMaindb->rpReport);
    ASSERT_EQ(2u, pages.size());
    const String today = FormatDateTime(L"yyyy/mm/dd", Now());
    for (size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(i);
        const PreparedPage& page = pages[i];
        EXPECT_EQ(AppState->Title, TextOf(page, L"mmTitle"));
        EXPECT_EQ(L"Model Type", TextOf(page, L"mmAField"));
        EXPECT_EQ(AppState->ModelName, TextOf(page, L"mmAValue"));
        EXPECT_EQ(L"Frequency[MHz]", TextOf(page, L"mmBField"));
        EXPECT_EQ(AppState->BandText, TextOf(page, L"mmBValue"));
        EXPECT_EQ(L"Serial Number", TextOf(page, L"mmCField"));
        EXPECT_EQ(today, TextOf(page, L"mmDate"));
        const String time = TextOf(page, L"mmTime");
        ASSERT_EQ(8u, time.size()) << ToUtf8(time);
        EXPECT_EQ(L':', time[2]);
        EXPECT_EQ(L':', time[5]);
        EXPECT_EQ(IntToStr(static_cast<Integer>(i + 1)), TextOf(page, L"mmPage"));
    }
    EXPECT_EQ(L"Function Setting", TextOf(pages[0], L"mmTypeName"));
    EXPECT_EQ(15u, Texts(pages[0], L"mmRowAField").size());
    EXPECT_EQ(L"Squelch level", Texts(pages[0], L"mmRowAField")[0]);
    EXPECT_EQ(Messages->Channel + Messages->Info, TextOf(pages[1], L"mmTypeName"));
    EXPECT_EQ((std::vector<String>{L"", L"Channel No.1", L"RX Frequency", L"QT/DQT Dec", L"TX Power", L"Scan Add",
                                   L"Scrambler"}),
              Texts(pages[1], L"mmRowAField"));
    EXPECT_EQ((std::vector<String>{L"", L"", L"TX Frequency", L"QT/DQT Enc", L"W/N", L"Compander", L"Busy Lock"}),
              Texts(pages[1], L"mmRowBField"));
    // Preparing changed nothing in the image.
    EXPECT_EQ(0, AppState->Modified);
    EXPECT_EQ(image, AppState->Image);

    // Prepared again after a change: the current image, the same page count.
    UseChannel(2);
    ASSERT_TRUE(PrepareImageReport());
    const std::vector<PreparedPage> again = PreparedPages(fMaindb->rpReport);
    ASSERT_EQ(2u, again.size());
    EXPECT_EQ(13u, Texts(again[1], L"mmRowAField").size());
}

TEST_F(PrintReportTest, TheLayoutComesFromTheDataModulesFormFile) {
    Start();
    TrpReport* report = fMaindb->rpReport;
    ASSERT_EQ(1, report->PageCount());
    auto* page = static_cast<TrpReportPage*>(report->PageAt(0));
    EXPECT_DOUBLE_EQ(215.9, static_cast<double>(page->PaperWidth()));
    EXPECT_DOUBLE_EQ(279.4, static_cast<double>(page->PaperHeight()));
    EXPECT_EQ((std::vector<double>{10, 10, 2, 10}),
              (std::vector<double>{static_cast<double>(page->LeftMargin()), static_cast<double>(page->RightMargin()),
                                   static_cast<double>(page->TopMargin()), static_cast<double>(page->BottomMargin())}));
    EXPECT_EQ(L"宋体", page->Font()->Name());
    EXPECT_EQ(-13, page->Font()->Height());
    EXPECT_EQ(L"PascalScript", report->ScriptLanguage());
    EXPECT_EQ(L"\r\nbegin\r\n\r\nend.\r\n", report->ScriptText()->Text());
    EXPECT_EQ((TrpPreviewButtons{pbPrint, pbZoom, pbNavigator, pbExportQuick}), report->PreviewOptions()->Buttons);
    ASSERT_EQ(2, report->Datasets()->Count());
    EXPECT_EQ(L"rpMainData", report->Datasets()->Items(0)->DataSetName());
    EXPECT_EQ(L"rpDataset", report->Datasets()->Items(1)->DataSetName());
}

}  // namespace

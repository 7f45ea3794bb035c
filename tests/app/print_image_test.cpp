// Printing the radio image inside the main window as the program starts it: the
// record sets filled from the windows, made hidden for the moment when closed.
#include "tests/app/main_window_fixture.h"

#include <ctime>
#include <vector>

#include "app/channel_table.h"
#include "app/function_settings.h"
#include "app/info_msg.h"
#include "app/print_image.h"
#include "controls/editors/buttonspin/spin_edit.h"
#include "controls/editors/checkradio/check_box.h"
#include "controls/editors/dropdown/combo_box.h"
#include "framework/data/record_set.h"
#include "framework/vcl/std_controls.h"
#include "grid/cell_grid.h"
#include "tests/support/window_watch.h"

namespace {

// One record of myAdo: TypeID, TypeName, AField, AValue, BField, BValue.
struct BodyRow {
    Integer TypeID;
    String TypeName, AField, AValue, BField, BValue;
    friend bool operator==(const BodyRow&, const BodyRow&) = default;
};

void PrintTo(const BodyRow& Row, std::ostream* Out) {
    *Out << Row.TypeID << " " << ToUtf8(Row.TypeName) << " | " << ToUtf8(Row.AField) << " | " << ToUtf8(Row.AValue)
         << " | " << ToUtf8(Row.BField) << " | " << ToUtf8(Row.BValue);
}

std::vector<BodyRow> BodyRows() {
    std::vector<BodyRow> rows;
    TDataSet* set = fMaindb->myAdo;
    auto text = [set](const wchar_t* name) { return set->FieldByName(name)->AsString(); };
    for (set->First(); !set->Eof(); set->Next())
        rows.push_back({set->FieldByName(L"TypeID")->AsInteger(), text(L"TypeName"), text(L"AField"), text(L"AValue"),
                        text(L"BField"), text(L"BValue")});
    return rows;
}

std::vector<String> HeaderRecord() {
    TDataSet* set = fMaindb->myMain;
    std::vector<String> values;
    EXPECT_EQ(1, set->RecordCount());
    set->First();
    for (const wchar_t* name :
         {L"Title", L"AField", L"AValue", L"BField", L"BValue", L"CField", L"CValue", L"DFiled", L"DValue"})
        values.push_back(set->FieldByName(name)->AsString());
    return values;
}

// The names of the children the main window shows.
std::vector<TCustomForm*> OpenChildren() {
    std::vector<TCustomForm*> children;
    for (int i = 0; i < fMainFrm->MDIChildCount(); ++i) children.push_back(fMainFrm->MDIChildren(i));
    return children;
}

class PrintImageTest : public MainWindowTest {
protected:
    // Channel n in use: its receive frequency typed into the table as the user does.
    void UseChannel(int channel) {
        const String mhz = IntToStr(static_cast<Integer>(AppState->BandLow) + channel);
        fChInfo->gvData->SetForeText(kColRx, channel + 1, mhz);
    }

    // The function rows of the English window for the new image, in order.
    std::vector<BodyRow> FunctionRows() {
        std::vector<BodyRow> rows;
        auto add = [&](const wchar_t* field, const String& value) {
            rows.push_back({9, L"Function Setting", field, value, L"", L""});
        };
        // The values are those the window shows, read from a window opened by the user.
        RunAndWait(kCmdFunctionSettings);
        TfBFunSet* w = fBFunSet;
        add(L"Squelch level", w->cbSQvelch->Text());
        add(L"Side Key", w->cbMonikey->Text());
        add(L"TX Time Out", w->cbTxTimeout->Text());
        add(L"Scan", w->qxScan->Text());
        add(L"Voice", w->qxWaveof->Text());
        add(L"Voice Annunciation", w->cbVoice->Text());
        add(L"Incept Alarm", w->qxAlt->Text());
        add(L"FM", w->qxFM->Text());
        add(L"Battery Save", w->qxRate->Text());
        add(L"Epilogue", w->qxRevTx->Text());
        add(L"Clew Voice", w->cbBeepTone->Checked() ? Messages->Open : Messages->Close);
        add(L"High Vol Inhibit Tx", w->cbVolhigh->Checked() ? Messages->Open : Messages->Close);
        add(L"Low Vol Inhibit Tx", w->cbVolLow->Checked() ? Messages->Open : Messages->Close);
        add(L"VOX Function", w->chVoxFun->Checked() ? Messages->Open : Messages->Close);
        add(L"VOX Gain Level", w->seVoxLevel->Text());
        for (const BodyRow& row : rows) EXPECT_FALSE(row.AValue.empty()) << ToUtf8(row.AField);
        w->Close();
        EXPECT_TRUE(qvtest::PumpUntil([] { return fBFunSet == nullptr; }));
        return rows;
    }

    void RunAndWait(Integer command) {
        fMainFrm->RunCommand(command);
        qvtest::PumpPending();
    }
};

TEST_F(PrintImageTest, NoChannelInUseGivesTheHeaderFifteenFunctionRowsAndTheChannelGroup) {
    Start();
    const std::vector<BodyRow> functions = FunctionRows();
    AppState->Modified = 0;
    const TRadioImage image = AppState->Image;
    const std::vector<TCustomForm*> children = OpenChildren();
    const HWND focus = GetFocus();

    qvtest::WindowWatch watch;
    FillPrintRecords();
    std::vector<BodyRow> expected = functions;
    expected.push_back({8, Messages->Channel + Messages->Info, L"", L"", L"", L""});
    EXPECT_EQ(expected, BodyRows());
    const std::vector<String> header = HeaderRecord();
    EXPECT_EQ((std::vector<String>{AppState->Title, L"Model Type", AppState->ModelName, L"Frequency[MHz]",
                                   AppState->BandText, L"Serial Number", header[6], L"", L""}),
              header);
    EXPECT_EQ(16u, header[6].size());

    // The windows made for the moment are gone; nothing showed, took focus or
    // changed. Read without a native window, they made and destroyed none.
    EXPECT_EQ(std::vector<std::wstring>{}, watch.Created());
    EXPECT_EQ(std::vector<std::wstring>{}, watch.Destroyed());
    EXPECT_EQ(0, watch.Activations());
    EXPECT_EQ(0, watch.FocusChanges());
    EXPECT_EQ(nullptr, fInfoMsg);
    EXPECT_EQ(nullptr, fBFunSet);
    EXPECT_EQ(children, OpenChildren());
    EXPECT_EQ(focus, GetFocus());
    EXPECT_EQ(0, AppState->Modified);
    EXPECT_EQ(image, AppState->Image);

    // Filled again, the record sets hold the same rows, not twice as many.
    FillPrintRecords();
    EXPECT_EQ(expected, BodyRows());

    // With the channel table closed too, it is read from a table made hidden,
    // again without a native window.
    fChInfo->Close();
    ASSERT_TRUE(qvtest::PumpUntil([] { return fChInfo == nullptr; }));
    qvtest::WindowWatch closed;
    FillPrintRecords();
    EXPECT_EQ(expected, BodyRows());
    EXPECT_EQ(std::vector<std::wstring>{}, closed.Created());
    EXPECT_EQ(std::vector<std::wstring>{}, closed.Destroyed());
    EXPECT_EQ(nullptr, fChInfo);
}

TEST_F(PrintImageTest, ChannelsOneAndThreeGiveSixRowsEachInChannelOrder) {
    Start();
    UseChannel(3);
    UseChannel(1);
    AppState->Modified = 0;
    // A closed channel table is made for the moment too.
    fChInfo->Close();
    ASSERT_TRUE(qvtest::PumpUntil([] { return fChInfo == nullptr; }));
    FillPrintRecords();
    EXPECT_EQ(nullptr, fChInfo);
    EXPECT_EQ(0, AppState->Modified);
    const std::vector<BodyRow> rows = BodyRows();
    ASSERT_EQ(15u + 1 + 6 + 6, rows.size());
    for (size_t i = 0; i < 15; ++i) EXPECT_EQ(9, rows[i].TypeID);
    const String group = Messages->Channel + Messages->Info;
    auto channel = [&](int n, const String& rx) {
        return std::vector<BodyRow>{{8, group, L"Channel No." + IntToStr(n), L"", L"", L""},
                                    {8, group, L"RX Frequency", rx, L"TX Frequency", rx},
                                    {8, group, L"QT/DQT Dec", L"None", L"QT/DQT Enc", L"None"},
                                    {8, group, L"TX Power", L"High", L"W/N", L"Wide"},
                                    {8, group, L"Scan Add", L"No", L"Compander", L"No"},
                                    {8, group, L"Scrambler", L"No", L"Busy Lock", L"No"}};
    };
    std::vector<BodyRow> expected{{8, group, L"", L"", L"", L""}};
    for (int n : {1, 3}) {
        const String rx = L"?";
        for (BodyRow row : channel(n, rx)) expected.push_back(row);
    }
    const std::vector<BodyRow> got(rows.begin() + 15, rows.end());
    // Frequencies as the table shows them.
    ASSERT_EQ(expected.size(), got.size());
    for (size_t i = 0; i < got.size(); ++i) {
        if (expected[i].AValue == L"?") {
            EXPECT_FALSE(got[i].AValue.empty());
            expected[i].AValue = expected[i].BValue = got[i].AValue;
        }
        EXPECT_EQ(expected[i], got[i]) << i;
    }
}

// The English file's Channel and Info joined read as two words.
TEST_F(PrintImageTest, TheEnglishChannelGroupTitleReadsChannelInformation) {
    CopyLanguageFile(L"English.Ini");
    Start("[SysInfo]\r\nLanguage=Chinese|English\r\nDefaultLanguage=1\r\n");
    ASSERT_EQ(L"English", AppState->LanguageName);
    UseChannel(2);
    FillPrintRecords();
    const std::vector<BodyRow> rows = BodyRows();
    ASSERT_EQ(15u + 1 + 6, rows.size());
    for (size_t i = 15; i < rows.size(); ++i) EXPECT_EQ(L"Channel Information", rows[i].TypeName) << i;
}

TEST_F(PrintImageTest, ChineseCaptionsComeFromTheLanguageFile) {
    CopyLanguageFile(L"Chinese.Ini");
    Start("[SysInfo]\r\nLanguage=English|Chinese\r\nDefaultLanguage=1\r\n");
    UseChannel(2);
    FillPrintRecords();
    const std::vector<BodyRow> rows = BodyRows();
    ASSERT_EQ(15u + 1 + 6, rows.size());
    EXPECT_EQ(Messages->Channel + Messages->Info, rows[15].TypeName);
    EXPECT_NE(L"ChannelInformation", rows[15].TypeName);
    EXPECT_EQ(fChInfo->gvData->CellAt(kColNumber, 1).ForeText + L"2", rows[16].AField);
    EXPECT_EQ(L"信道号2", rows[16].AField);
    EXPECT_EQ(fChInfo->lNone->Caption(), rows[18].AValue);
    EXPECT_EQ(L"无", rows[18].AValue);
    for (size_t i = 0; i < 15; ++i) EXPECT_NE(L"Function Setting", rows[i].TypeName);
    EXPECT_EQ(Messages->Open == rows[10].AValue || Messages->Close == rows[10].AValue, true);
    EXPECT_NE(L"Model Type", HeaderRecord()[1]);
}

}  // namespace

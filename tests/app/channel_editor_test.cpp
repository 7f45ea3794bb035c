// The channel editor inside the main window, opened from the command tree or
// the Edit menu and driven by clicks and keys: it follows the current channel,
// stores every change at once and keeps the channel table's row in step.
#include "tests/app/app_fixture.h"
#include "tests/app/main_window_fixture.h"

#include <algorithm>
#include <array>
#include <map>
#include <vector>

#include "app/channel_codec.h"
#include "app/channel_editor.h"
#include "app/channel_table.h"
#include "app/tone_picker.h"
#include "controls/editcore/text_edit.h"
#include "controls/editors/buttonspin/spin_edit.h"
#include "controls/editors/checkradio/check_box.h"
#include "controls/editors/dropdown/combo_box.h"
#include "controls/editors/textmedia/tree_view.h"
#include "framework/vcl/buttons.h"
#include "framework/vcl/tree_view.h"
#include "grid/cell_grid.h"
#include "tests/app/channel_records.h"
#include "tests/support/locale_guard.h"

namespace {

using qvtest::DialogDriver;

TTreeNode* ChannelNode(int channel) { return fMainFrm->qxZN7341->Items()->GetFirstNode()->Item(1)->Item(channel - 1); }

String TableCell(Integer col, int channel) { return fChInfo->gvData->CellAt(col, channel + 1).ForeText; }

bool EditorShown() { return fBInfoEdit && fBInfoEdit->HandleAllocated() && IsWindowVisible(fBInfoEdit->Handle()); }

// Clicks into an editor, replaces its text with `text` (none: emptied) and
// leaves it with Tab, which posts the value.
void Retype(TWinControl* editor, const std::wstring& text) {
    qvtest::ClickAt(editor->Handle(), editor->Width() / 4, editor->Height() / 2);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return editor->Focused(); }));
    qvtest::PressKey(VK_END);
    qvtest::PressKey(VK_HOME, {VK_SHIFT});
    if (text.empty())
        qvtest::PressKey(VK_DELETE);
    else
        qvtest::TypeText(text);
    qvtest::PressKey(VK_TAB);
    qvtest::PumpPending();
}

// Clicks into an editor and types `text` over its whole text; the focus stays.
void TypeOver(TWinControl* editor, const std::wstring& text) {
    qvtest::ClickAt(editor->Handle(), editor->Width() / 4, editor->Height() / 2);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return editor->Focused(); }));
    qvtest::PressKey(VK_END);
    qvtest::PressKey(VK_HOME, {VK_SHIFT});
    qvtest::TypeText(text);
}

std::string RecordBytes(const TRecord& record) { return std::string(record.begin(), record.end()); }

// The tone picker the editor opened, while it shows.
TfToneOption* Picker() {
    auto* picker = fBInfoEdit ? dynamic_cast<TfToneOption*>(fBInfoEdit->FindComponent(L"fToneOption")) : nullptr;
    return picker && picker->HandleAllocated() && IsWindowVisible(picker->Handle()) ? picker : nullptr;
}

// Types `text` over the spin's value and takes it with Enter.
void TypeChannelNumber(const std::wstring& text) {
    TqxSpinEdit* spin = fBInfoEdit->sexd;
    qvtest::ClickAt(spin->Handle(), 10, spin->Height() / 2);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return spin->Focused(); }));
    qvtest::PressKey(VK_END);
    qvtest::PressKey(VK_HOME, {VK_SHIFT});
    qvtest::TypeText(text);
    qvtest::PressKey(VK_RETURN);
    qvtest::PumpPending();
}

class ChannelEditorTest : public MainWindowTest {
protected:
    void OpenOn(int channel) {
        DoubleClickNode(ChannelNode(channel));
        ASSERT_TRUE(qvtest::PumpUntil([] { return EditorShown(); }));
    }
};

// The window in sight: its middle lies inside the client area of each window
// it lies in, up to the editor (a window beyond its parent's edge is clipped).
bool InSight(HWND window) {
    RECT r{};
    if (!IsWindowVisible(window) || !GetWindowRect(window, &r)) return false;
    const POINT middle{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    for (HWND w = window; w && w != fBInfoEdit->Handle(); w = GetParent(w)) {
        const HWND parent = GetParent(w);
        POINT p = middle;
        ScreenToClient(parent, &p);
        if (ChildWindowFromPointEx(parent, p, CWP_SKIPINVISIBLE) != w) return false;
    }
    return true;
}

// Opened from the Edit menu or the tree, on a channel in use or an empty one,
// the editor has the focus in the receive frequency: what the user types goes
// there and Enter stores it.
TEST_F(ChannelEditorTest, OpensWithTheFocusInTheReceiveFrequency) {
    Start();
    struct Case {
        const char* way;
        int channel;
        bool inUse;
    };
    const Case cases[] = {{"tree", 5, true}, {"menu", 4, true}, {"menu", 6, false}, {"tree", 7, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.way << ", channel " << c.channel);
        if (c.inUse) SetRecord(c.channel, kUhfChannel);
        if (*c.way == 't') {
            OpenOn(c.channel);
        } else {
            AppState->CurrentChannel = c.channel;
            ASSERT_TRUE(Choose(L"E1"));
            ASSERT_TRUE(qvtest::PumpUntil([] { return EditorShown(); }));
        }
        ASSERT_EQ(c.channel, AppState->CurrentChannel);
        // Focused with its text selected, so that typing replaces it.
        TqxTextEdit* rx = fBInfoEdit->eRx;
        ASSERT_TRUE(qvtest::PumpUntil([&] { return rx->Focused(); }));
        ASSERT_EQ(static_cast<Integer>(rx->Text().size()), rx->SelLength()) << rx->SelStart();
        DialogDriver none;
        qvtest::TypeText(L"456.1");
        qvtest::PressKey(VK_RETURN);
        EXPECT_TRUE(none.Done() && none.AnsweredBoxes().empty());
        ASSERT_TRUE(
            qvtest::PumpUntil([&] { return RecordOf(c.channel)[3] == 0x45 && RecordOf(c.channel)[2] == 0x61; }));
        EXPECT_EQ(L"456.10000", fBInfoEdit->eRx->Text());
        EXPECT_EQ(0x00, RecordOf(c.channel)[0]);
        EXPECT_EQ(0x00, RecordOf(c.channel)[1]);
        EXPECT_EQ(L"456.10000", TableCell(kColRx, c.channel));
        fBInfoEdit->Close();
        ASSERT_TRUE(qvtest::PumpUntil([] { return fBInfoEdit == nullptr; }));
    }
}

// Tab goes round the controls in sight and back to the receive frequency;
// the Beat Shift box beyond the page's right edge never takes the focus, by
// Tab nor by the arrow keys.
TEST_F(ChannelEditorTest, TabVisitsOnlyTheControlsInSight) {
    Start();
    SetRecord(3, kUhfChannel);
    OpenOn(3);
    ASSERT_TRUE(qvtest::PumpUntil([] { return fBInfoEdit->eRx->Focused(); }));
    ASSERT_FALSE(InSight(fBInfoEdit->chpppy->Handle()));
    for (bool forward : {true, false}) {
        SCOPED_TRACE(forward ? "Tab" : "Shift+Tab");
        const HWND start = GetFocus();
        std::vector<HWND> visited;
        for (int press = 0; press < 30 && (visited.empty() || visited.back() != start); ++press) {
            const HWND before = GetFocus();
            if (forward)
                qvtest::PressKey(VK_TAB);
            else
                qvtest::PressKey(VK_TAB, {VK_SHIFT});
            ASSERT_TRUE(qvtest::PumpUntil([&] { return GetFocus() != before; })) << "press " << press;
            visited.push_back(GetFocus());
            EXPECT_TRUE(InSight(GetFocus())) << "press " << press;
            EXPECT_FALSE(fBInfoEdit->chpppy->Focused()) << "press " << press;
        }
        ASSERT_EQ(start, visited.back());
        // Every control of the page the user sees is on the way.
        for (TWinControl* control : std::initializer_list<TWinControl*>{
                 fBInfoEdit->eTX, fBInfoEdit->cbQT, fBInfoEdit->cbDQT, fBInfoEdit->cbkz, fBInfoEdit->cbfsgl,
                 fBInfoEdit->chsmtj, fBInfoEdit->chfm, fBInfoEdit->chCp, fBInfoEdit->chSr, fBInfoEdit->sexd})
            EXPECT_TRUE(std::any_of(visited.begin(), visited.end(), [&](HWND w) {
                return w == control->Handle() || IsChild(control->Handle(), w);
            })) << control->Name().size();
    }
    // Nor do the arrow keys from the last box in sight take the focus there.
    TqxCheckBox* scrambler = fBInfoEdit->chSr;
    for (WORD key : {VK_RIGHT, VK_DOWN}) {
        for (int press = 0; press < 12 && !scrambler->Focused(); ++press) qvtest::PressKey(VK_TAB);
        ASSERT_TRUE(scrambler->Focused());
        qvtest::PressKey(key);
        qvtest::PumpPending();
        EXPECT_TRUE(InSight(GetFocus())) << key;
        EXPECT_FALSE(fBInfoEdit->chpppy->Focused()) << key;
    }
    EXPECT_EQ(0, AppState->Modified);
}

TEST_F(ChannelEditorTest, TreeDoubleClickOpensTheChannelAndTheSpinMovesTheTree) {
    Start();
    SetRecord(7, kUhfChannel);
    OpenOn(7);
    EXPECT_EQ(7, AppState->CurrentChannel);
    EXPECT_EQ(7, static_cast<int>(fBInfoEdit->sexd->Value().AsDouble()));
    EXPECT_EQ(L"455.01250", fBInfoEdit->eRx->Text());
    EXPECT_EQ(L"455.01250", fBInfoEdit->eTX->Text());
    EXPECT_EQ(L"67.0", fBInfoEdit->cbQT->Text());
    EXPECT_EQ(L"D023N", fBInfoEdit->cbDQT->Text());
    EXPECT_EQ(0, fBInfoEdit->cbfsgl->ItemIndex());
    EXPECT_EQ(0, fBInfoEdit->cbkz->ItemIndex());
    for (TqxCheckBox* box : {fBInfoEdit->chsmtj, fBInfoEdit->chfm, fBInfoEdit->chCp, fBInfoEdit->chSr})
        EXPECT_TRUE(box->Checked()) << box->Name().size();
    EXPECT_TRUE(fBInfoEdit->cbDQT->Enabled());
    EXPECT_EQ(0, AppState->Modified);

    // Two steps down: channel 5, empty, and the tree follows.
    TqxSpinEdit* spin = fBInfoEdit->sexd;
    qvtest::ClickAt(spin->Handle(), 10, spin->Height() / 2);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return spin->Focused(); }));
    qvtest::PressKey(VK_DOWN);
    qvtest::PressKey(VK_DOWN);
    ASSERT_TRUE(qvtest::PumpUntil([] { return AppState->CurrentChannel == 5; }));
    EXPECT_EQ(ChannelNode(5), fMainFrm->qxZN7341->GetSelectedNode());
    EXPECT_EQ(L"", fBInfoEdit->eRx->Text());
    EXPECT_FALSE(fBInfoEdit->eTX->Enabled());
    EXPECT_FALSE(fBInfoEdit->cbQT->Enabled());
    EXPECT_TRUE(fBInfoEdit->eRx->Enabled());
    EXPECT_EQ(Filled({}), RecordOf(5));
    EXPECT_EQ(0, AppState->Modified);

    // The same command again shows the same window once, on its channel, with
    // the tree (moved meanwhile by a click) on that channel again.
    TfBInfoEdit* first = fBInfoEdit;
    TTreeNode* clicked = ChannelNode(9);
    const TRect r = clicked->DisplayRect(true);
    qvtest::ClickAt(fMainFrm->qxZN7341->InnerTreeView()->Handle(), (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return fMainFrm->qxZN7341->GetSelectedNode() == clicked; }));
    ASSERT_TRUE(Choose(L"E1"));
    EXPECT_EQ(first, fBInfoEdit);
    EXPECT_EQ(2, fMainFrm->MDIChildCount());
    EXPECT_EQ(5, fBInfoEdit->Channel());
    EXPECT_EQ(ChannelNode(5), fMainFrm->qxZN7341->GetSelectedNode());
}

TEST_F(ChannelEditorTest, TypedReceiveFrequencyFillsTheChannelAndTheTableRow) {
    Start();
    OpenOn(3);
    Retype(fBInfoEdit->eRx, L"455.0125");
    ASSERT_TRUE(qvtest::PumpUntil([] { return fBInfoEdit->eTX->Enabled(); }));
    EXPECT_EQ(L"455.01250", fBInfoEdit->eRx->Text());
    EXPECT_EQ(L"455.01250", fBInfoEdit->eTX->Text());
    EXPECT_TRUE(fBInfoEdit->cbQT->Enabled());
    EXPECT_TRUE(fBInfoEdit->cbDQT->Enabled());
    const TRecord stored = RecordOf(3);
    EXPECT_EQ(0x50, stored[0]);
    EXPECT_EQ(0x45, stored[3]);
    EXPECT_EQ(0x45, stored[7]);
    EXPECT_EQ(0xFF, stored[8]);
    EXPECT_EQ(0xFF, stored[10]);
    EXPECT_EQ(1, AppState->Modified);
    EXPECT_EQ(L"455.01250", TableCell(kColRx, 3));
    EXPECT_EQ(L"455.01250", TableCell(kColTx, 3));

    // Free text in the encode tone becomes its canonical tone.
    Retype(fBInfoEdit->cbDQT, L"d23");
    ASSERT_TRUE(qvtest::PumpUntil([] { return RecordOf(3)[10] == 0x77; }));
    EXPECT_EQ(L"D777N", fBInfoEdit->cbDQT->Text());
    EXPECT_EQ(0x87, RecordOf(3)[11]);
    EXPECT_EQ(L"D777N", TableCell(kColEncode, 3));
    // Bit 7 is always stored as 1 (Whisper is never ticked); bit 1 is kept.
    EXPECT_EQ(0x80, RecordOf(3)[12] & 0x80);

    // Emptying the transmit frequency takes the encode tone with it.
    Retype(fBInfoEdit->eTX, L"");
    ASSERT_TRUE(qvtest::PumpUntil([] { return !fBInfoEdit->cbDQT->Enabled(); }));
    EXPECT_EQ(L"None", fBInfoEdit->cbDQT->Text());
    const TRecord noTx = RecordOf(3);
    for (int i : {4, 5, 6, 7, 10, 11}) EXPECT_EQ(0xFF, noTx[i]) << i;
    EXPECT_EQ(0x50, noTx[0]);
    EXPECT_EQ(L"", TableCell(kColTx, 3));
}

// VHF frequencies whose text has no exact binary form lie just below their
// 10 Hz step once multiplied: typed, they are stored on the step.
TEST_F(ChannelEditorTest, TypedFrequenciesJustBelowTheirStepAreStoredOnIt) {
    Start();
    SetModelByBand(AppState->Model, 240, true);  // the VHF model, band 150 - 174 MHz
    OpenOn(5);
    Retype(fBInfoEdit->eRx, L"150.015");
    ASSERT_TRUE(qvtest::PumpUntil([] { return fBInfoEdit->eTX->Enabled(); }));
    EXPECT_EQ(L"150.01500", fBInfoEdit->eRx->Text());
    EXPECT_EQ(L"150.01500", TableCell(kColRx, 5));
    EXPECT_EQ(std::string("\x00\x15\x00\x15\x00\x15\x00\x15", 8), RecordBytes(RecordOf(5)).substr(0, 8));
    Retype(fBInfoEdit->eTX, L"150.2");
    ASSERT_TRUE(qvtest::PumpUntil([] { return RecordOf(5)[6] == 0x02; }));
    EXPECT_EQ(L"150.20000", fBInfoEdit->eTX->Text());
    EXPECT_EQ(L"150.20000", TableCell(kColTx, 5));
    EXPECT_EQ(std::string("\x00\x00\x02\x15", 4), RecordBytes(RecordOf(5)).substr(4, 4));
}

TEST_F(ChannelEditorTest, EmptyingTheReceiveFrequencyClearsTheWholeRecord) {
    Start();
    SetRecord(2, kUhfChannel);
    fChInfo->LoadRow(3);
    OpenOn(2);
    EXPECT_EQ(L"455.01250", TableCell(kColRx, 2));
    Retype(fBInfoEdit->eRx, L"");
    ASSERT_TRUE(qvtest::PumpUntil([] { return !fBInfoEdit->eTX->Enabled(); }));
    EXPECT_EQ(Filled({}), RecordOf(2));
    EXPECT_EQ(L"", fBInfoEdit->eTX->Text());
    EXPECT_FALSE(fBInfoEdit->chfm->Checked());
    EXPECT_EQ(L"", TableCell(kColRx, 2));
    EXPECT_EQ(L"", TableCell(kColDecode, 2));
    EXPECT_EQ(1, AppState->Modified);
}

TEST_F(ChannelEditorTest, TableEditsReloadTheEditorAndSwitchesStoreTheirBits) {
    Start();
    SetRecord(4, kUhfChannel);
    fChInfo->LoadRow(5);
    OpenOn(4);
    // Busy Lock ticked means bit 0 is 0; unticking stores 1.
    qvtest::ClickAt(fBInfoEdit->chfm->Handle(), 6, fBInfoEdit->chfm->Height() / 2);
    ASSERT_TRUE(qvtest::PumpUntil([] { return (RecordOf(4)[12] & 1) == 1; }));
    EXPECT_FALSE(fBInfoEdit->chfm->Checked());
    EXPECT_EQ(L"No", TableCell(kColBusyLock, 4));
    // A change in the table reaches the open editor through its gate, which
    // puts the tree, moved meanwhile by a click, back on the channel shown.
    TTreeNode* clicked = ChannelNode(9);
    const TRect node = clicked->DisplayRect(true);
    qvtest::ClickAt(fMainFrm->qxZN7341->InnerTreeView()->Handle(), (node.Left + node.Right) / 2,
                    (node.Top + node.Bottom) / 2);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return fMainFrm->qxZN7341->GetSelectedNode() == clicked; }));
    StoreChannelField(4, cfTxFrequency, L"");
    fMainFrm->RefreshChildren(2);
    EXPECT_EQ(L"", fBInfoEdit->eTX->Text());
    EXPECT_FALSE(fBInfoEdit->cbDQT->Enabled());
    EXPECT_EQ(4, fBInfoEdit->Channel());
    EXPECT_EQ(ChannelNode(4), fMainFrm->qxZN7341->GetSelectedNode());
}

// A code picked in the tone picker becomes the selector's tone, stored and shown
// in the table; picking the tone already shown changes nothing.
TEST_F(ChannelEditorTest, TonePickedForTheDecodeToneIsStoredAndShownInTheTable) {
    Start();
    SetRecord(6, kUhfChannel);
    fChInfo->LoadRow(7);
    OpenOn(6);
    TqxComboBox* decode = fBInfoEdit->cbQT;
    auto pick = [&](bool dcsN, Integer col, Integer row) {
        DialogDriver driver(kFileDialogMs);
        if (dcsN) {
            driver.Then([] { return Picker() != nullptr; },
                        [] { RawClick(Picker()->rDCSN->Handle(), 8, Picker()->rDCSN->Height() / 2); });
            driver.Then([] { return Picker() && Picker()->gvDcsN->Visible(); },
                        [=] { RawDoubleClickCell(Picker()->gvDcsN, col, row); });
        } else {
            driver.Then([] { return Picker() != nullptr; }, [=] { RawDoubleClickCell(Picker()->gvCtcss, col, row); });
        }
        RECT r{};
        GetClientRect(decode->Handle(), &r);
        qvtest::DoubleClickAt(decode->Handle(), r.right / 4, r.bottom / 2);
        EXPECT_TRUE(qvtest::PumpUntil([&] { return driver.Done() && !fBInfoEdit->FindComponent(L"fToneOption"); },
                                      kFileDialogMs));
    };

    // DCS-N, entry 35.
    pick(true, 8, 2);
    EXPECT_EQ(L"D245N", decode->Text());
    EXPECT_EQ(0x45, RecordOf(6)[8]);
    EXPECT_EQ(0x82, RecordOf(6)[9]);
    EXPECT_EQ(L"D245N", TableCell(kColDecode, 6));
    EXPECT_EQ(1, AppState->Modified);
    // The encode tone and the frequencies stay.
    EXPECT_EQ(L"D023N", fBInfoEdit->cbDQT->Text());
    EXPECT_EQ(kUhfChannel[0], RecordOf(6)[0]);

    AppState->Modified = 0;
    pick(true, 8, 2);
    EXPECT_EQ(L"D245N", decode->Text());
    EXPECT_EQ(0, AppState->Modified);

    // A CTCSS tone: 67.0.
    pick(false, 2, 1);
    EXPECT_EQ(L"67.0", decode->Text());
    EXPECT_EQ(0x70, RecordOf(6)[8]);
    EXPECT_EQ(0x06, RecordOf(6)[9]);
    EXPECT_EQ(L"67.0", TableCell(kColDecode, 6));
}

TEST_F(ChannelEditorTest, MinimisedEditorReopensRestoredOnTheChannelChosen) {
    Start();
    SetRecord(9, kUhfChannel);
    OpenOn(2);
    TfBInfoEdit* first = fBInfoEdit;
    PostMessageW(first->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return IsIconic(first->Handle()) != FALSE; }));

    DoubleClickNode(ChannelNode(9));
    ASSERT_TRUE(qvtest::PumpUntil([&] { return !IsIconic(first->Handle()); }));
    EXPECT_EQ(first, fBInfoEdit);
    EXPECT_EQ(2, fMainFrm->MDIChildCount());
    EXPECT_EQ(9, AppState->CurrentChannel);
    EXPECT_EQ(9, static_cast<int>(first->sexd->Value().AsDouble()));
    EXPECT_EQ(L"455.01250", first->eRx->Text());
    EXPECT_TRUE(first->eTX->Enabled());

    // Minimised again, the Edit menu brings it back as well.
    PostMessageW(first->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return IsIconic(first->Handle()) != FALSE; }));
    ASSERT_TRUE(Choose(L"E1"));
    ASSERT_TRUE(qvtest::PumpUntil([&] { return !IsIconic(first->Handle()); }));
    EXPECT_EQ(first, fBInfoEdit);
}

// A channel number typed beyond the spin's range is brought into it without a
// message; the editor and the tree follow.
TEST_F(ChannelEditorTest, TypedChannelNumbersOutsideTheRangeAreClamped) {
    Start();
    SetRecord(16, kUhfChannel);
    OpenOn(3);
    struct Case {
        const wchar_t* typed;
        int channel;
        const wchar_t* rx;
    };
    for (const Case& c : {Case{L"40", 16, L"455.01250"}, Case{L"0", 1, L""}, Case{L"12", 12, L""}}) {
        DialogDriver none;
        TypeChannelNumber(c.typed);
        EXPECT_TRUE(qvtest::PumpUntil([&] { return AppState->CurrentChannel == c.channel; })) << c.typed;
        EXPECT_TRUE(none.Done() && none.AnsweredBoxes().empty()) << c.typed;
        EXPECT_EQ(c.channel, static_cast<int>(fBInfoEdit->sexd->Value().AsDouble())) << c.typed;
        EXPECT_EQ(ChannelNode(c.channel), fMainFrm->qxZN7341->GetSelectedNode()) << c.typed;
        EXPECT_EQ(c.rx, fBInfoEdit->eRx->Text()) << c.typed;
    }
    EXPECT_EQ(0, AppState->Modified);
}

// Frequencies are shown and read with '.' whatever the locale.
TEST_F(ChannelEditorTest, FrequenciesKeepThePointInACommaLocale) {
    qvtest::LocaleGuard comma(qvtest::DayFirstLocale());
    ASSERT_EQ(L',', DecimalSeparator);
    Start();
    SetRecord(8, kUhfChannel);
    OpenOn(8);
    EXPECT_EQ(L"455.01250", fBInfoEdit->eRx->Text());
    Retype(fBInfoEdit->eTX, L"460.05");
    ASSERT_TRUE(qvtest::PumpUntil([] { return RecordOf(8)[7] == 0x46; }));
    EXPECT_EQ(L"460.05000", fBInfoEdit->eTX->Text());
    EXPECT_EQ(0x00, RecordOf(8)[4]);
    EXPECT_EQ(0x50, RecordOf(8)[5]);
    EXPECT_EQ(0x00, RecordOf(8)[6]);
    EXPECT_EQ(kUhfChannel[0], RecordOf(8)[0]);
    EXPECT_EQ(L"460.05000", TableCell(kColTx, 8));
    // A typed tone keeps its point too (no listed tone starts with 60).
    Retype(fBInfoEdit->cbQT, L"60");
    ASSERT_TRUE(qvtest::PumpUntil([] { return fBInfoEdit->cbQT->Text() == L"60.0"; }));
    EXPECT_EQ(0x00, RecordOf(8)[8]);
    EXPECT_EQ(0x06, RecordOf(8)[9]);
    EXPECT_EQ(L"60.0", TableCell(kColDecode, 8));
}

// Enter takes what was typed, the focus staying: a frequency is checked and
// stored, a tone made canonical and stored as typed (no list entry completes it).
TEST_F(ChannelEditorTest, EnterStoresTheTypedFrequencyAndTonesAsTyped) {
    Start();
    SetRecord(3, kUhfChannel);
    fChInfo->LoadRow(4);
    OpenOn(3);
    {
        // Below the band "450 - 470MHz": kept, with the band's warning.
        DialogDriver driver;
        driver.AnswerMessageBox(IDOK);
        TypeOver(fBInfoEdit->eRx, L"443");
        qvtest::PressKey(VK_RETURN);
        EXPECT_TRUE(qvtest::PumpUntil([&] { return driver.Done(); }));
        ASSERT_EQ(1u, driver.AnsweredBoxes().size());
        EXPECT_EQ(Messages->OutRange, driver.AnsweredBoxes()[0].text);
    }
    EXPECT_EQ(L"443.00000", fBInfoEdit->eRx->Text());
    EXPECT_TRUE(fBInfoEdit->eRx->Focused());
    const TRecord stored = RecordOf(3);
    EXPECT_EQ(Filled({0x00, 0x00, 0x30, 0x44}), Filled({stored[0], stored[1], stored[2], stored[3]}));
    EXPECT_EQ(L"443.00000", TableCell(kColRx, 3));
    EXPECT_EQ(1, AppState->Modified);

    struct Case {
        TqxComboBox* selector;
        const wchar_t* typed;
        const wchar_t* shown;
        int offset;  // of the tone in the record
        Byte low;
        Byte high;
    };
    const Case cases[] = {
        {fBInfoEdit->cbQT, L"D8", L"D777N", 8, 0x77, 0x87},
        {fBInfoEdit->cbDQT, L"250", L"250.0", 10, 0x00, 0x25},
        {fBInfoEdit->cbQT, L"88", L"88.0", 8, 0x80, 0x08},
        {fBInfoEdit->cbDQT, L"82", L"82.0", 10, 0x20, 0x08},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.typed, c.typed + wcslen(c.typed)));
        DialogDriver none;
        TypeOver(c.selector, c.typed);
        qvtest::PressKey(VK_RETURN);
        EXPECT_TRUE(qvtest::PumpUntil([&] { return RecordOf(3)[c.offset] == c.low; }));
        EXPECT_EQ(c.high, RecordOf(3)[c.offset + 1]);
        EXPECT_EQ(c.shown, c.selector->Text());
        EXPECT_EQ(c.shown, TableCell(c.selector == fBInfoEdit->cbQT ? kColDecode : kColEncode, 3));
        EXPECT_TRUE(c.selector->Focused());
        EXPECT_TRUE(none.Done() && none.AnsweredBoxes().empty());
    }
}

// A value still being typed (the focus in its editor, no Enter) reaches the image
// before the window closes and before a command takes the image: Alt+C, Ctrl+S
// and File > Exit see what the screen shows.
TEST_F(ChannelEditorTest, AValueBeingTypedIsStoredBeforeCloseSaveAndExit) {
    enum Way { kAltC, kSave, kExit };
    struct Case {
        Way way;
        bool tone;  // typed into the decode tone, else the receive frequency
    };
    // 455.5 MHz, and the decode tone D8 made D777N.
    const TRecord typedFrequency =
        Filled({0x00, 0x00, 0x55, 0x45, 0x50, 0x12, 0x50, 0x45, 0x70, 0x06, 0x23, 0x80, 0x82});
    const TRecord typedTone = Filled({0x50, 0x12, 0x50, 0x45, 0x50, 0x12, 0x50, 0x45, 0x77, 0x87, 0x23, 0x80, 0x82});
    const String file = folder.File(L"typed.dat");
    for (const Case c :
         {Case{kAltC, false}, Case{kAltC, true}, Case{kSave, false}, Case{kSave, true}, Case{kExit, false}}) {
        SCOPED_TRACE(testing::Message() << "way " << c.way << (c.tone ? ", tone" : ", frequency"));
        Stop();
        quitPosted = false;
        Start();
        DeleteFileW(file.c_str());
        fMainFrm->FileName = file;
        SetRecord(3, kUhfChannel);
        fChInfo->LoadRow(4);
        OpenOn(3);
        TypeOver(c.tone ? static_cast<TWinControl*>(fBInfoEdit->cbQT) : fBInfoEdit->eRx, c.tone ? L"D8" : L"455.5");
        EXPECT_EQ(kUhfChannel, RecordOf(3));
        const TRecord expected = c.tone ? typedTone : typedFrequency;
        DialogDriver driver(kFileDialogMs);
        switch (c.way) {
        case kAltC:
            qvtest::PressKey('C', {VK_MENU});
            EXPECT_TRUE(qvtest::PumpUntil([] { return fBInfoEdit == nullptr; }));
            EXPECT_EQ(expected, RecordOf(3));
            EXPECT_EQ(1, AppState->Modified);
            break;
        case kSave:
            PressShortCut(L"S2");
            EXPECT_TRUE(qvtest::PumpUntil([&] { return folder.Exists(L"typed.dat"); }));
            EXPECT_EQ(RecordBytes(expected),
                      folder.ReadBytes(L"typed.dat").substr(ChannelOffset(3), kChannelRecordSize));
            EXPECT_EQ(0, AppState->Modified);
            break;
        case kExit:
            // The edit is a change: the save question comes after the exit question.
            driver.AnswerMessageBox(IDYES);
            driver.AnswerMessageBox(IDNO);
            ASSERT_TRUE(Choose(L"nExit"));
            EXPECT_TRUE(qvtest::PumpUntil([&] { return driver.Done() && quitPosted; }, kFileDialogMs));
            ASSERT_EQ(2u, driver.AnsweredBoxes().size());
            EXPECT_EQ(Messages->ExitProgram, driver.AnsweredBoxes()[0].text);
            EXPECT_EQ(Messages->SaveProgram, driver.AnsweredBoxes()[1].text);
            EXPECT_EQ(expected, RecordOf(3));
            break;
        }
        EXPECT_TRUE(qvtest::PumpUntil([&] { return driver.Done(); }));
        EXPECT_FALSE(driver.TimedOut());
    }
}

// A receive frequency that is no number is refused with its message wherever
// it is taken: Enter, Ctrl+S, Alt+C and Tab do not go on, the text stays with
// the focus in it and nothing is stored.
TEST_F(ChannelEditorTest, AFrequencyThatIsNoNumberStopsEnterSaveAndClose) {
    Start();
    fMainFrm->FileName = folder.File(L"refused.dat");
    SetRecord(3, kUhfChannel);
    fChInfo->LoadRow(4);
    OpenOn(3);
    TypeOver(fBInfoEdit->eRx, L"45.5.5");
    enum Way { kEnter, kSave, kAltC, kTab };
    for (const Way way : {kEnter, kSave, kAltC, kTab}) {
        SCOPED_TRACE(testing::Message() << "way " << way);
        DialogDriver driver;
        driver.AnswerMessageBox(IDOK);
        if (way == kEnter) qvtest::PressKey(VK_RETURN);
        if (way == kSave) PressShortCut(L"S2");
        if (way == kAltC) qvtest::PressKey('C', {VK_MENU});
        if (way == kTab) qvtest::PressKey(VK_TAB);
        EXPECT_TRUE(qvtest::PumpUntil([&] { return driver.Done(); }));
        qvtest::PumpPending();
        ASSERT_EQ(1u, driver.AnsweredBoxes().size());
        EXPECT_EQ(Messages->ErrRange, driver.AnsweredBoxes()[0].text);
        EXPECT_EQ(Messages->Caution, driver.AnsweredBoxes()[0].caption);
        ASSERT_NE(nullptr, fBInfoEdit);
        EXPECT_TRUE(qvtest::PumpUntil([&] { return fBInfoEdit->eRx->Focused(); }));
        EXPECT_EQ(L"45.5.5", fBInfoEdit->eRx->Text());
        EXPECT_EQ(kUhfChannel, RecordOf(3));
        EXPECT_FALSE(folder.Exists(L"refused.dat"));
        EXPECT_EQ(0, AppState->Modified);
    }
}

// A transmit frequency taken as the focus moves on gives the focus to the decode
// tone; what is typed there is then stored when it is left, as anywhere else.
TEST_F(ChannelEditorTest, ToneTypedWhereTheTransmitFrequencyMovedTheFocusIsStored) {
    Start();
    SetRecord(3, kUhfChannel);
    fChInfo->LoadRow(4);
    OpenOn(3);
    TypeOver(fBInfoEdit->eTX, L"456");
    TqxTextEdit* rx = fBInfoEdit->eRx;
    qvtest::ClickAt(rx->Handle(), rx->Width() / 2, rx->Height() / 2);
    ASSERT_TRUE(qvtest::PumpUntil([] { return fBInfoEdit->cbQT->Focused(); }));
    EXPECT_EQ(L"456.00000", fBInfoEdit->eTX->Text());
    EXPECT_EQ(0x60, RecordOf(3)[6]);
    qvtest::PressKey(VK_END);
    qvtest::PressKey(VK_HOME, {VK_SHIFT});
    qvtest::TypeText(L"88");
    qvtest::PressKey(VK_TAB);
    EXPECT_TRUE(qvtest::PumpUntil([] { return RecordOf(3)[8] == 0x80; }));
    EXPECT_EQ(0x08, RecordOf(3)[9]);
    EXPECT_EQ(L"88.0", fBInfoEdit->cbQT->Text());
    EXPECT_TRUE(fBInfoEdit->cbDQT->Focused());
}

// The width and height of the box around the pixels, `width` a row, unlike the
// most common one (the background): what a text inked.
SIZE InkExtent(const std::vector<TColor>& pixels, int width) {
    std::map<TColor, int> counts;
    for (TColor pixel : pixels) ++counts[pixel];
    const TColor background =
        std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    RECT ink{width, static_cast<int>(pixels.size()), -1, -1};
    for (size_t i = 0; i < pixels.size(); ++i) {
        if (pixels[i] == background) continue;
        const int x = static_cast<int>(i) % width, y = static_cast<int>(i) / width;
        ink = {std::min<int>(ink.left, x), std::min<int>(ink.top, y), std::max<int>(ink.right, x),
               std::max<int>(ink.bottom, y)};
    }
    return ink.right < 0 ? SIZE{} : SIZE{ink.right - ink.left + 1, ink.bottom - ink.top + 1};
}

// In Chinese the tone selectors' text, which a native edit control draws,
// shows its characters as labels do, the selectors disabled (an empty
// channel) and enabled: "无" inks as much as it does drawn in the edit's font,
// not an empty box.
TEST_F(ChannelEditorTest, ChineseToneSelectorsDrawTheirText) {
    Start("");
    SetRecord(5, Filled({0x50, 0x12, 0x50, 0x45, 0x50, 0x12, 0x50, 0x45}));
    for (const int channel : {4, 5}) {
        SCOPED_TRACE(testing::Message() << "channel " << channel);
        OpenOn(channel);
        for (TqxComboBox* selector : {fBInfoEdit->cbQT, fBInfoEdit->cbDQT}) {
            ASSERT_EQ(L"无", selector->Text());
            EXPECT_EQ(channel == 5, selector->Enabled());
            TWinControl* edit = selector->InnerControl();
            // Within a pixel: the edit and the canvas may place the glyph's
            // edges at different fractions of a pixel.
            constexpr int kEdgeTolerance = 1;
            const SIZE expected = InkExtent(DrawnCharacter(edit->Font(), L'无'), kDrawnCharacterSide);
            UpdateWindow(edit->Handle());
            const qvtest::Pixels shown = qvtest::CaptureClient(edit->Handle());
            // The rows the edit's region shows; the selector's frame covers the rest.
            RECT visible{0, 0, shown.width, shown.height};
            GetWindowRgnBox(edit->Handle(), &visible);
            const auto end = shown.data.begin() + std::min(shown.height, int{visible.bottom}) * shown.width;
            const SIZE drawn = InkExtent({shown.data.begin(), end}, shown.width);
            EXPECT_NEAR(expected.cx, drawn.cx, kEdgeTolerance);
            EXPECT_NEAR(expected.cy, drawn.cy, kEdgeTolerance);
        }
    }
}

}  // namespace

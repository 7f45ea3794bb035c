// Input changes a value only where the user aims it: the wheel turned over a
// control that does not hold the focus changes nothing (the focus in a field of
// the program's windows, a value typed in it or not), a click into a field
// after a click on the tree gives it the focus, a press whose first effect is
// a box goes no further, and a selector that greys out holds no focus and
// takes no keys. On the real program with real input, those about values
// ending with the bytes Ctrl+S saves.
#include "tests/app/app_fixture.h"
#include "tests/app/main_window_fixture.h"

#include <functional>
#include <string>
#include <vector>

#include "app/channel_codec.h"
#include "app/channel_editor.h"
#include "app/channel_table.h"
#include "app/function_settings.h"
#include "app/tone_picker.h"
#include "controls/editcore/text_edit.h"
#include "controls/editors/buttonspin/spin_edit.h"
#include "controls/editors/checkradio/check_box.h"
#include "controls/editors/dropdown/combo_box.h"
#include "controls/editors/textmedia/tree_view.h"
#include "framework/rtl/handles.h"
#include "framework/vcl/buttons.h"
#include "framework/vcl/std_controls.h"
#include "framework/vcl/tree_view.h"
#include "grid/cell_grid.h"
#include "tests/app/channel_records.h"

namespace {

using qvtest::DialogDriver;
using qvtest::PumpUntil;

// The channel shown and typed into: 455.0125 both ways, decode 67.0, encode
// D023N, low power, wide (its switch byte 82); the next one in use as well.
constexpr int kChannel = 3;
constexpr int kNextChannel = 4;
constexpr int kSwitchByte = 12;

TTreeNode* ChannelNode(int channel) { return fMainFrm->qxZN7341->Items()->GetFirstNode()->Item(1)->Item(channel - 1); }

// The editor opened on `channel` by a double click on the tree, moved beside
// the table so that both show.
void OpenEditorOn(int channel) {
    DoubleClickNode(ChannelNode(channel));
    ASSERT_TRUE(PumpUntil([=] { return fBInfoEdit != nullptr && fBInfoEdit->Channel() == channel; }));
    fBInfoEdit->SetBounds(430, 300, fBInfoEdit->Width(), fBInfoEdit->Height());
    qvtest::PumpPending();
}

// The function window opened from the tree beside the editor, VOX ticked so
// that its level takes input.
void OpenFunctionWindow() {
    DoubleClickNode(fMainFrm->qxZN7341->Items()->GetFirstNode()->Item(2));
    ASSERT_TRUE(PumpUntil([] { return fBFunSet != nullptr; }));
    fBFunSet->SetBounds(430, 200, fBFunSet->Width(), fBFunSet->Height());
    TqxCheckBox* vox = fBFunSet->chVoxFun;
    qvtest::ClickAt(vox->Handle(), 6, vox->Height() / 2);
    ASSERT_TRUE(PumpUntil([] { return fBFunSet->Panel1->Enabled(); }));
}

// A click into a field; with `text`, typed over what it holds (not left). A
// fixed list drops down on a click: its own item is chosen again.
void ClickIntoField(TqxCustomTextEdit* field, const wchar_t* text = nullptr) {
    if (auto* list = dynamic_cast<TqxComboBox*>(field);
        list && list->Properties()->DropDownListStyle() == lsFixedList) {
        ChooseListItem(list, list->Text());
        return;
    }
    qvtest::ClickAt(field->Handle(), 8, field->Height() / 2);
    ASSERT_TRUE(PumpUntil([&] { return field->Focused(); }));
    if (!text) return;
    qvtest::PressKey(VK_END);
    qvtest::PressKey(VK_HOME, {VK_SHIFT});
    qvtest::TypeText(text);
}

// A click on the channel's power cell in the table shows its selector.
void ShowTablePowerSelector() {
    TCellGrid* grid = fChInfo->gvData;
    const TRect r = grid->CellRect(kColPower, kChannel + 1);
    qvtest::ClickAt(grid->Handle(), (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    ASSERT_TRUE(PumpUntil([] { return fChInfo->cbfsgl->Focused(); }));
}

// Whether the focus is in `control` or a window of it (an editor's inner
// edit, a grid's in-place editor).
bool HoldsFocus(TWinControl* control) {
    const HWND focus = GetFocus();
    return focus && (focus == control->Handle() || IsChild(control->Handle(), focus));
}

// One wheel turn over the middle of a control, the way that steps it: a list
// down to its next item (up from its last), a spin up (down from its top).
void TurnWheelOverControl(TqxCustomTextEdit* control) {
    int delta = -WHEEL_DELTA;
    if (auto* spin = dynamic_cast<TqxSpinEdit*>(control)) {
        delta =
            spin->Value().AsDouble() < static_cast<double>(spin->Properties()->MaxValue()) ? WHEEL_DELTA : -WHEEL_DELTA;
    } else if (auto* list = dynamic_cast<TqxComboBox*>(control)) {
        if (list->ItemIndex() == list->Properties()->Items()->Count() - 1) delta = WHEEL_DELTA;
    }
    qvtest::MoveMouseTo(control->Handle(), control->Width() / 3, control->Height() / 2);
    qvtest::TurnWheel(delta);
}

// A wheel turn over `target` with the focus where `prepare` put it (its
// control returned), after `typed` was typed there, not left.
struct WheelCase {
    const char* name;
    TWinControl* (*prepare)(const wchar_t* typed);
    const wchar_t* typed;
    TqxCustomTextEdit* (*target)();
};

TWinControl* FocusInEditorRx(const wchar_t* typed) {
    ClickIntoField(fBInfoEdit->eRx, typed);
    return fBInfoEdit->eRx;
}
TWinControl* FocusInEditorDecode(const wchar_t*) {
    ClickIntoField(fBInfoEdit->cbQT);
    return fBInfoEdit->cbQT;
}
TWinControl* FocusInVoxLevel(const wchar_t* typed) {
    OpenFunctionWindow();
    ClickIntoField(fBFunSet->seVoxLevel, typed);
    return fBFunSet->seVoxLevel;
}
TWinControl* FocusInSquelchList(const wchar_t*) {
    OpenFunctionWindow();
    ClickIntoField(fBFunSet->cbSQvelch);
    return fBFunSet->cbSQvelch;
}
TWinControl* FocusInScanList(const wchar_t*) {
    OpenFunctionWindow();
    ClickIntoField(fBFunSet->qxScan);
    return fBFunSet->qxScan;
}
TWinControl* FocusInTableRx(const wchar_t* typed) {
    TCellGrid* grid = fChInfo->gvData;
    const TRect r = grid->CellRect(kColRx, kChannel + 1);
    qvtest::ClickAt(grid->Handle(), (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    EXPECT_TRUE(PumpUntil([] { return fChInfo->gvData->EditorActive(); }));
    if (typed) qvtest::TypeText(typed);
    return grid;
}
// The table's power selector shown, then the editor (which the table now
// covers) brought back by Ctrl+Tab and its RX clicked into.
TWinControl* FocusInEditorRxAfterTableSelector(const wchar_t* typed) {
    ShowTablePowerSelector();
    qvtest::PressKey(VK_TAB, {VK_CONTROL});
    EXPECT_TRUE(PumpUntil([] { return fMainFrm->ActiveMDIChild() == fBInfoEdit; }));
    return FocusInEditorRx(typed);
}
TWinControl* FocusInTableSelector(const wchar_t*) {
    ShowTablePowerSelector();
    return fChInfo->cbfsgl;
}
TWinControl* FocusInEditorWidth(const wchar_t*) {
    ClickIntoField(fBInfoEdit->cbkz);
    return fBInfoEdit->cbkz;
}
TWinControl* FocusInEditorChannel(const wchar_t*) {
    ClickIntoField(fBInfoEdit->sexd);
    return fBInfoEdit->sexd;
}

TqxCustomTextEdit* EditorDecode() { return fBInfoEdit->cbQT; }
TqxCustomTextEdit* EditorEncode() { return fBInfoEdit->cbDQT; }
TqxCustomTextEdit* EditorWidth() { return fBInfoEdit->cbkz; }
TqxCustomTextEdit* EditorPower() { return fBInfoEdit->cbfsgl; }
TqxCustomTextEdit* EditorChannel() { return fBInfoEdit->sexd; }
TqxCustomTextEdit* VoxLevel() { return fBFunSet->seVoxLevel; }
TqxCustomTextEdit* SquelchList() { return fBFunSet->cbSQvelch; }
TqxCustomTextEdit* TimeoutList() { return fBFunSet->cbTxTimeout; }
TqxCustomTextEdit* TablePower() { return fChInfo->cbfsgl; }

// Over a control without the focus.
const WheelCase kUnfocused[] = {
    {"editor's decode selector, RX typed", FocusInEditorRx, L"455.5", EditorDecode},
    {"editor's decode selector", FocusInEditorRx, nullptr, EditorDecode},
    {"editor's encode selector, RX typed", FocusInEditorRx, L"455.5", EditorEncode},
    {"editor's Wide/Narrow list, RX typed", FocusInEditorRx, L"455.5", EditorWidth},
    {"editor's Wide/Narrow list", FocusInEditorRx, nullptr, EditorWidth},
    {"editor's TX Power list, RX typed", FocusInEditorRx, L"455.5", EditorPower},
    {"editor's TX Power list", FocusInEditorRx, nullptr, EditorPower},
    {"editor's channel spin, RX typed", FocusInEditorRx, L"455.5", EditorChannel},
    {"editor's channel spin", FocusInEditorRx, nullptr, EditorChannel},
    {"editor's Wide/Narrow list, the decode selector focused", FocusInEditorDecode, nullptr, EditorWidth},
    {"function settings' squelch list, VOX level typed", FocusInVoxLevel, L"3", SquelchList},
    {"function settings' squelch list", FocusInVoxLevel, nullptr, SquelchList},
    {"function settings' time-out list, VOX level typed", FocusInVoxLevel, L"3", TimeoutList},
    {"function settings' VOX level spin, the squelch list focused", FocusInSquelchList, nullptr, VoxLevel},
    {"function settings' VOX level spin, the scan list focused", FocusInScanList, nullptr, VoxLevel},
    {"inactive editor's Wide/Narrow list, the table's RX typed", FocusInTableRx, L"455.5", EditorWidth},
    {"table's power selector left for the editor's RX, RX typed", FocusInEditorRxAfterTableSelector, L"455.5",
     TablePower},
};

// Over the control that holds the focus: its value steps.
const WheelCase kFocused[] = {
    {"editor's Wide/Narrow list", FocusInEditorWidth, nullptr, EditorWidth},
    {"editor's channel spin", FocusInEditorChannel, nullptr, EditorChannel},
    {"function settings' VOX level spin", FocusInVoxLevel, nullptr, VoxLevel},
    {"table's power selector", FocusInTableSelector, nullptr, TablePower},
};

class InputRoutingTest : public MainWindowTest {
protected:
    // A fresh program in English or Chinese whose image (to be saved as
    // `routing.dat`, not there yet) holds the two channels, its editor open
    // on the first.
    void Restart(bool chinese = false) {
        MainWindowTest::Restart(chinese);
        const String file = folder.File(L"routing.dat");
        DeleteFileW(file.c_str());
        fMainFrm->FileName = file;
        SetRecord(kChannel, kUhfChannel);
        SetRecord(kNextChannel, kUhfChannel);
        fChInfo->LoadAllRows();
        AppState->Modified = 0;
        OpenEditorOn(kChannel);
    }

    // Ctrl+S, then the file's image against `expected` (the file's header
    // holds the time of the save).
    void ExpectSaved(const TRadioImage& expected) {
        PressShortCut(L"S2");
        ASSERT_TRUE(PumpUntil([&] { return folder.Exists(L"routing.dat"); }, kCommandWaitMs));
        const std::string saved = folder.ReadBytes(L"routing.dat");
        ASSERT_EQ(static_cast<size_t>(kImageFileSize), saved.size());
        EXPECT_EQ("", ImageDifferences(expected, saved));
        EXPECT_EQ(0, AppState->Modified);
    }
};

// What typing 455.5 into the channel's receive frequency gives.
TRadioImage WithTypedRx(TRadioImage image) {
    const Byte rx[] = {0x00, 0x00, 0x55, 0x45};
    std::copy(std::begin(rx), std::end(rx), image.begin() + ChannelOffset(kChannel));
    return image;
}

// The wheel over each control that does not hold the focus changes nothing:
// it shows what it showed, the focus stays where it was, and the file holds
// the image with only the typed value (which Ctrl+S takes). Over the control
// that holds the focus it steps the value, which is saved. Once in Chinese.
TEST_F(InputRoutingTest, TheWheelChangesOnlyTheControlThatHoldsTheFocus) {
    struct Row {
        const WheelCase& c;
        bool focused;
        bool chinese;
    };
    std::vector<Row> rows;
    for (const WheelCase& c : kUnfocused) rows.push_back({c, false, false});
    rows.push_back({kUnfocused[0], false, true});
    for (const WheelCase& c : kFocused) rows.push_back({c, true, false});
    for (const Row& row : rows) {
        const WheelCase& c = row.c;
        SCOPED_TRACE(testing::Message() << "wheel over the " << (row.focused ? "focused " : "") << c.name
                                        << (row.chinese ? ", in Chinese" : ""));
        Restart(row.chinese);
        if (HasFatalFailure()) return;
        TWinControl* focus = c.prepare(c.typed);
        if (HasFatalFailure()) return;
        TCustomForm* active = fMainFrm->ActiveMDIChild();
        TRadioImage expected = AppState->Image;
        if (c.typed && c.prepare == FocusInVoxLevel) {
            expected[kFunctionOffset + 3] = 1;
            expected[kFunctionOffset + 4] = 2;
        } else if (c.typed) {
            expected = WithTypedRx(expected);
        }
        TqxCustomTextEdit* target = c.target();
        const String shown = target->Text();
        TurnWheelOverControl(target);
        qvtest::PumpPending();
        EXPECT_TRUE(HoldsFocus(focus));
        EXPECT_EQ(active, fMainFrm->ActiveMDIChild());
        if (!row.focused) {
            EXPECT_EQ(shown, target->Text());
            EXPECT_EQ(kChannel, fBInfoEdit->Channel());
            ExpectSaved(expected);
            continue;
        }
        // Stepped: a list's item, the level, or the channel the editor shows.
        EXPECT_NE(shown, target->Text());
        if (target == fBInfoEdit->sexd) {
            EXPECT_EQ(StrToInt(target->Text()), fBInfoEdit->Channel());
            EXPECT_EQ(ChannelNode(fBInfoEdit->Channel()), fMainFrm->qxZN7341->GetSelectedNode());
        } else {
            EXPECT_NE(expected, AppState->Image);
            expected = AppState->Image;
        }
        ExpectSaved(expected);
    }
}

// The tone picker opened from the editor's decode selector: the wheel over its
// tables' buttons and over its table changes nothing there; Esc then picks
// nothing and the file holds the image as it was.
TEST_F(InputRoutingTest, TheWheelInTheTonePickerPicksNothing) {
    Restart();
    if (HasFatalFailure()) return;
    const TRadioImage before = AppState->Image;
    TqxComboBox* decode = fBInfoEdit->cbQT;
    const String shown = decode->Text();
    const auto picker = [] {
        auto* p = dynamic_cast<TfToneOption*>(fBInfoEdit->FindComponent(L"fToneOption"));
        return p && p->HandleAllocated() && IsWindowVisible(p->Handle()) ? p : nullptr;
    };
    bool tableKept = false;
    {
        DialogDriver driver(kFileDialogMs);
        const auto wheelOver = [&](TWinControl* (*control)(TfToneOption*)) {
            driver.Then([=] { return picker() && GetActiveWindow() == picker()->Handle(); },
                        [=] {
                            TWinControl* c = control(picker());
                            qvtest::RawMoveTo(c->Handle(), c->Width() / 2, c->Height() / 2);
                            qvtest::RawMouse(MOUSEEVENTF_WHEEL, static_cast<DWORD>(-WHEEL_DELTA));
                            qvtest::RawMouse(MOUSEEVENTF_WHEEL, WHEEL_DELTA);
                        });
        };
        wheelOver([](TfToneOption* p) -> TWinControl* { return p->rDCSN; });
        wheelOver([](TfToneOption* p) -> TWinControl* { return p->rDCSI; });
        wheelOver([](TfToneOption* p) -> TWinControl* { return p->gvCtcss; });
        driver.Then([=] { return picker() != nullptr; },
                    [&] {
                        TfToneOption* p = picker();
                        tableKept = p->rCTCSS->Checked() && IsWindowVisible(p->gvCtcss->Handle());
                        qvtest::RawKey(VK_ESCAPE);
                    });
        driver.Then([=] { return picker() == nullptr; }, [] {});
        qvtest::DoubleClickAt(decode->Handle(), decode->Width() / 4, decode->Height() / 2);
        EXPECT_TRUE(PumpUntil([&] { return driver.Done() && !picker(); }, kFileDialogMs));
        EXPECT_FALSE(driver.TimedOut());
    }
    EXPECT_TRUE(tableKept);
    EXPECT_EQ(shown, decode->Text());
    ExpectSaved(before);
}

// A click on the table's receive cell of the channel shown, which opens its editor.
void ClickTableRx() {
    TCellGrid* grid = fChInfo->gvData;
    const TRect r = grid->CellRect(kColRx, kChannel + 1);
    qvtest::ClickAt(grid->Handle(), (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
}

// After a click on the tree, the first click into a window of the channels
// gives it the focus: on the editor's receive field; on the table's receive
// cell, whose editor opens on it, with the editor open and with the table the
// only window (then the active one while the tree holds the focus); on the
// table's title bar. The keys typed into a receive field then go there, not to
// the tree, and what they type is saved for the channel the field is of. Once
// in Chinese.
TEST_F(InputRoutingTest, AClickIntoAFieldAfterAClickOnTheTreeGivesItTheFocus) {
    enum Typing { kNone, kOverText, kIntoOpenedEditor };
    struct Target {
        const char* name;
        bool tableAlone;  // the editor closed first
        void (*click)();
        bool (*focused)();
        Typing typing;
    };
    const auto editorRx = [] { qvtest::ClickAt(fBInfoEdit->eRx->Handle(), 8, fBInfoEdit->eRx->Height() / 2); };
    const auto editorRxFocused = [] { return fBInfoEdit->eRx->Focused(); };
    const auto tableRxFocused = [] { return fChInfo->gvData->EditorActive() && HoldsFocus(fChInfo->gvData); };
    const auto tableTitleBar = [] { qvtest::ClickAt(fChInfo->Handle(), 60, -GetSystemMetrics(SM_CYCAPTION) / 2); };
    const auto tableFocused = [] { return HoldsFocus(fChInfo->gvData); };
    const Target targets[] = {
        {"the editor's field", false, editorRx, editorRxFocused, kOverText},
        {"the table's cell", false, ClickTableRx, tableRxFocused, kIntoOpenedEditor},
        {"the table's cell, the table alone", true, ClickTableRx, tableRxFocused, kIntoOpenedEditor},
        {"the table's title bar, the table alone", true, tableTitleBar, tableFocused, kNone},
    };
    for (const Target& target : targets) {
        for (const bool chinese : {false, true}) {
            SCOPED_TRACE(std::string(target.name) + (chinese ? ", Chinese" : ", English"));
            Restart(chinese);
            if (HasFatalFailure()) return;
            if (target.tableAlone) {
                fBInfoEdit->Close();
                ASSERT_TRUE(PumpUntil([] { return fBInfoEdit == nullptr && fMainFrm->ActiveMDIChild() == fChInfo; }));
            }
            const TRadioImage before = AppState->Image;
            TqxTreeView* tree = fMainFrm->qxZN7341;
            TTreeNode* node = ChannelNode(kNextChannel);
            const TRect r = node->DisplayRect(true);
            qvtest::ClickAt(tree->InnerTreeView()->Handle(), (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
            ASSERT_TRUE(PumpUntil([&] { return tree->GetSelectedNode() == node && HoldsFocus(tree); }));
            target.click();
            qvtest::PumpPending();
            EXPECT_TRUE(target.focused());
            if (target.typing == kNone) continue;
            if (target.typing == kOverText) {
                qvtest::PressKey(VK_END);
                qvtest::PressKey(VK_HOME, {VK_SHIFT});
            }
            qvtest::TypeText(L"455.5");
            qvtest::PressKey(VK_RETURN);
            qvtest::PumpPending();
            if (target.typing == kOverText) {
                // The editor keeps its channel, the tree the node clicked.
                EXPECT_EQ(node, tree->GetSelectedNode());
                EXPECT_EQ(kChannel, fBInfoEdit->Channel());
            }
            ExpectSaved(WithTypedRx(before));
        }
    }
}

// Whether a window of the thread entered a menu loop (the system menu
// opening) since the last reset.
thread_local bool menuLoopEntered = false;
LRESULT CALLBACK WatchMenuLoop(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && reinterpret_cast<const CWPSTRUCT*>(lParam)->message == WM_ENTERMENULOOP)
        menuLoopEntered = true;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// A press on the table while the editor's receive field holds a value out of
// the model's range: leaving the field corrects it and says so in a box, the
// press's first effect. The box is answered with Return and the press goes no
// further, on the table's frame as on its cells: no move, size, caption button
// or system menu is left pending, so the next click, on the tree, selects its
// node, the table stays where and as it was, no system menu opened and its
// current cell did not move. Each part of the frame once, the title bar in
// Chinese too. The click comes right behind the Return, as the user's does,
// so that whatever loop runs after the box takes it (a pending move ends).
TEST_F(InputRoutingTest, APressWhoseFirstEffectIsABoxGoesNoFurther) {
    struct Part {
        const char* name;
        LRESULT hit;
        bool chinese;
    };
    const Part parts[] = {{"title bar", HTCAPTION, false},      {"title bar", HTCAPTION, true},
                          {"minimise box", HTMINBUTTON, false}, {"maximise box", HTMAXBUTTON, false},
                          {"close box", HTCLOSE, false},        {"system menu", HTSYSMENU, false},
                          {"left edge", HTLEFT, false},         {"receive cell", HTCLIENT, false}};
    for (const Part& part : parts) {
        SCOPED_TRACE(testing::Message() << "the table's " << part.name << (part.chinese ? ", Chinese" : ", English"));
        Restart(part.chinese);
        if (HasFatalFailure()) return;
        ClickIntoField(fBInfoEdit->eRx, L"4");
        if (HasFatalFailure()) return;
        RECT before{};
        GetWindowRect(fChInfo->Handle(), &before);
        const TPoint cell = fChInfo->gvData->CurrentCell();
        TqxTreeView* tree = fMainFrm->qxZN7341;
        TTreeNode* node = ChannelNode(kNextChannel);
        const TRect r = node->DisplayRect(true);
        menuLoopEntered = false;
        const TOwnedHandle<HHOOK, &UnhookWindowsHookEx> watch(
            SetWindowsHookExW(WH_CALLWNDPROC, &WatchMenuLoop, nullptr, GetCurrentThreadId()));
        {
            DialogDriver driver(kCommandWaitMs);
            driver.Then(
                [] {
                    const HWND box = qvtest::FindThreadWindow(L"#32770");
                    return box != nullptr && IsWindowVisible(box);
                },
                [&] {
                    qvtest::RawKey(VK_RETURN);
                    RawClick(tree->InnerTreeView()->Handle(), (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
                });
            if (part.hit == HTCLIENT)
                ClickTableRx();
            else
                ClickFramePart(fChInfo->Handle(), part.hit);
            EXPECT_TRUE(PumpUntil([&] { return driver.Done(); }, kCommandWaitMs));
            EXPECT_FALSE(driver.TimedOut());
        }
        EXPECT_TRUE(PumpUntil([&] { return tree->GetSelectedNode() == node && HoldsFocus(tree); }));
        ASSERT_NE(nullptr, fChInfo);
        RECT after{};
        GetWindowRect(fChInfo->Handle(), &after);
        EXPECT_TRUE(EqualRect(&before, &after))
            << "moved from " << before.left << "," << before.top << " " << before.right << "," << before.bottom
            << " to " << after.left << "," << after.top << " " << after.right << "," << after.bottom;
        EXPECT_FALSE(IsIconic(fChInfo->Handle()));
        EXPECT_FALSE(IsZoomed(fChInfo->Handle()));
        EXPECT_FALSE(menuLoopEntered);
        EXPECT_EQ(cell, fChInfo->gvData->CurrentCell());
    }
}

// A selector that greys out holds no focus and takes no keys: the receive
// frequency emptied and left by a click on a field that greys out with it, or
// by Tab, empties the channel and the focus stays in RX; Down then changes
// nothing, and the channel is saved empty. Once in Chinese.
TEST_F(InputRoutingTest, AFieldThatGreysOutHoldsNoFocusAndTakesNoKeys) {
    struct Way {
        const char* name;
        std::function<void()> leave;
    };
    const auto clickOn = [](TWinControl* (*control)()) {
        return [=] {
            TWinControl* c = control();
            qvtest::ClickAt(c->Handle(), 8, c->Height() / 2);
        };
    };
    const Way ways[] = {
        {"click on the decode selector", clickOn([]() -> TWinControl* { return fBInfoEdit->cbQT; })},
        {"click on the Wide/Narrow list", clickOn([]() -> TWinControl* { return fBInfoEdit->cbkz; })},
        {"click on the TX frequency", clickOn([]() -> TWinControl* { return fBInfoEdit->eTX; })},
        {"Tab", [] { qvtest::PressKey(VK_TAB); }},
    };
    for (const Way& way : ways) {
        for (const bool chinese : {false, true}) {
            if (chinese && &way != &ways[0]) continue;
            SCOPED_TRACE(testing::Message() << way.name << (chinese ? ", in Chinese" : ""));
            Restart(chinese);
            if (HasFatalFailure()) return;
            TRadioImage expected = AppState->Image;
            std::fill_n(expected.begin() + ChannelOffset(kChannel), kChannelRecordSize, Byte(0xFF));
            TqxTextEdit* rx = fBInfoEdit->eRx;
            ClickIntoField(rx);
            if (HasFatalFailure()) return;
            qvtest::PressKey(VK_END);
            qvtest::PressKey(VK_HOME, {VK_SHIFT});
            qvtest::PressKey(VK_DELETE);
            way.leave();
            EXPECT_TRUE(PumpUntil([] { return !fBInfoEdit->cbQT->Enabled(); }));
            qvtest::PumpPending();
            EXPECT_TRUE(rx->Focused());
            for (TWinControl* field : std::initializer_list<TWinControl*>{
                     fBInfoEdit->eTX, fBInfoEdit->cbQT, fBInfoEdit->cbDQT, fBInfoEdit->cbkz, fBInfoEdit->cbfsgl}) {
                EXPECT_FALSE(field->Enabled());
                EXPECT_FALSE(HoldsFocus(field));
            }
            qvtest::PressKey(VK_DOWN);
            qvtest::PumpPending();
            ExpectSaved(expected);
        }
    }
}

// The fields grey out with the focus left in one of them (the Wide/Narrow
// list). In an editor that is not active (the channel emptied in the table)
// the focus is put in RX, where the channel is typed again: back in the editor
// it is there, and Down changes nothing. In the active editor (an empty channel
// double-clicked in the tree) the focus moves on as from any control disabled
// while it holds the focus, to the next control that takes it: the channel
// spin, not RX.
TEST_F(InputRoutingTest, FieldsGreyedOutWithTheFocusInOneOfThemGiveItOn) {
    for (const bool active : {false, true}) {
        SCOPED_TRACE(active ? "the active editor" : "an inactive editor");
        Restart();
        if (HasFatalFailure()) return;
        TRadioImage expected = AppState->Image;
        ClickIntoField(fBInfoEdit->cbkz);
        if (HasFatalFailure()) return;
        if (active) {
            constexpr int kEmptyChannel = 7;
            DoubleClickNode(ChannelNode(kEmptyChannel));
            ASSERT_TRUE(
                PumpUntil([] { return fBInfoEdit->Channel() == kEmptyChannel && !fBInfoEdit->cbkz->Enabled(); }));
            qvtest::PumpPending();
            EXPECT_TRUE(HoldsFocus(fBInfoEdit->sexd));
            EXPECT_FALSE(fBInfoEdit->eRx->Focused());
            ExpectSaved(expected);
            continue;
        }
        std::fill_n(expected.begin() + ChannelOffset(kChannel), kChannelRecordSize, Byte(0xFF));
        FocusInTableRx(nullptr);
        qvtest::PressKey(VK_DELETE);
        qvtest::PressKey(VK_RETURN);
        ASSERT_TRUE(PumpUntil([] { return !fBInfoEdit->cbkz->Enabled(); }));
        qvtest::PressKey(VK_TAB, {VK_CONTROL});
        ASSERT_TRUE(PumpUntil([] { return fMainFrm->ActiveMDIChild() == fBInfoEdit; }));
        qvtest::PumpPending();
        EXPECT_TRUE(fBInfoEdit->eRx->Focused());
        qvtest::PressKey(VK_DOWN);
        qvtest::PumpPending();
        EXPECT_EQ(kChannel, fBInfoEdit->Channel());
        ExpectSaved(expected);
    }
}

}  // namespace

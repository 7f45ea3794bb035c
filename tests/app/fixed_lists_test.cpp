// Every fixed list of the program takes no text from the keyboard: Ctrl+X,
// Ctrl+V, Shift+Delete, Shift+Insert, Delete, Backspace, Ctrl+Z, Alt+Backspace
// and the undo messages leave its item, with another item on the clipboard, and
// what the program keeps of it is unchanged: the image Ctrl+S saves for the
// lists of the windows, the model, band, language and port after Ok for the
// lists of the Setup dialogs. In the windows Ctrl+X and Ctrl+V are the File
// menu's Exit and Print Preview, which take the keys before the list: the
// question is answered No, the preview closed.
#include "tests/app/app_fixture.h"
#include "tests/app/main_window_fixture.h"

#include <string>

#include "app/channel_editor.h"
#include "app/channel_table.h"
#include "app/function_settings.h"
#include "app/model_tables.h"
#include "app/port_dialog.h"
#include "app/setup_dialogs.h"
#include "controls/editors/dropdown/combo_box.h"
#include "controls/editors/textmedia/tree_view.h"
#include "framework/vcl/clipboard.h"
#include "framework/vcl/menus.h"
#include "framework/vcl/tree_view.h"
#include "grid/cell_grid.h"
#include "report/preview/preview.h"
#include "report/preview/preview_form.h"
#include "tests/app/channel_records.h"
#include "tests/support/screen_forms.h"

namespace {

using qvtest::DialogDriver;
using qvtest::PumpUntil;

// The channel shown in the table and the editor, in use.
constexpr int kListChannel = 3;

struct EditingKey {
    const char* name;
    WORD key;
    WORD modifier;     // 0 for none
    UINT message = 0;  // sent to the list's edit window instead of a key, when not 0
};

// Undo is there even with nothing to undo: an edit window then reports a change
// of its text all the same.
const EditingKey kEditingKeys[] = {
    {"Ctrl+X", 'X', VK_CONTROL},
    {"Ctrl+V", 'V', VK_CONTROL},
    {"Shift+Delete", VK_DELETE, VK_SHIFT},
    {"Shift+Insert", VK_INSERT, VK_SHIFT},
    {"Delete", VK_DELETE, 0},
    {"Backspace", VK_BACK, 0},
    {"Ctrl+Z", 'Z', VK_CONTROL},
    {"Alt+Backspace", VK_BACK, VK_MENU},
    {"WM_UNDO", 0, 0, WM_UNDO},
    {"EM_UNDO", 0, 0, EM_UNDO},
};

void Press(TqxComboBox* list, const EditingKey& key) {
    if (key.message)
        SendMessageW(list->InnerControl()->Handle(), key.message, 0, 0);
    else if (key.modifier)
        qvtest::PressKey(key.key, {key.modifier});
    else
        qvtest::PressKey(key.key);
}

// An item of the list other than the one it shows, for the clipboard.
String OtherItem(TqxComboBox* list) {
    TStrings* items = list->Properties()->Items();
    for (Integer i = 0; i < items->Count(); ++i)
        if (items->Strings(i) != list->Text()) return items->Strings(i);
    return L"other";
}

// What a list shows.
struct ListState {
    Integer item = -1;
    String text;
    bool operator==(const ListState&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ListState& s) { return out << s.item << " " << ToUtf8(s.text); }

ListState StateOf(TqxComboBox* list) { return {list->ItemIndex(), list->Text()}; }

// The key pressed on the focused list, another item on the clipboard: what
// the list showed before and after.
std::pair<ListState, ListState> PressOn(TqxComboBox* list, const EditingKey& key) {
    const ListState before = StateOf(list);
    Clipboard()->SetAsText(OtherItem(list));
    Press(list, key);
    qvtest::PumpPending();
    return {before, StateOf(list)};
}

// --- The lists of the windows ------------------------------------------------

TTreeNode* ListChannelNode(int channel) {
    return fMainFrm->qxZN7341->Items()->GetFirstNode()->Item(1)->Item(channel - 1);
}

// A click on the channel's cell of the column shows the table's selector there.
TqxComboBox* TableSelector(Integer column, TqxComboBox* selector) {
    if (!selector->Focused()) {
        TCellGrid* grid = fChInfo->gvData;
        const TRect r = grid->CellRect(column, kListChannel + 1);
        qvtest::ClickAt(grid->Handle(), (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        EXPECT_TRUE(PumpUntil([=] { return selector->Focused(); }));
    }
    return selector;
}

// A list focused as the user does: a click drops it down, Esc closes it.
TqxComboBox* FocusedByClick(TqxComboBox* list) {
    if (list->Focused()) return list;
    qvtest::ClickControl(list->Handle());
    EXPECT_TRUE(PumpUntil([=] { return list->DroppedDown(); }));
    qvtest::PressKey(VK_ESCAPE);
    EXPECT_TRUE(PumpUntil([=] { return !list->DroppedDown(); }));
    return list;
}

// The preview once its pages are prepared, or nullptr.
TrpPreviewForm* PreparedListPreview() {
    auto* form = qvtest::ShownForm<TrpPreviewForm>();
    return form && !form->Preview()->Working() && form->Preview()->PageCount() > 0 ? form : nullptr;
}

// The answer to what the key runs in a window: the File menu's Exit and Print
// Preview take Ctrl+X and Ctrl+V.
void AnswerShortCut(DialogDriver& driver, const EditingKey& key) {
    if (key.modifier != VK_CONTROL || (key.key != 'X' && key.key != 'V')) return;
    if (key.key == 'X') {
        driver.AnswerMessageBox(IDNO);
        return;
    }
    driver.Then([] { return PreparedListPreview() != nullptr; }, [] { qvtest::PressKey(VK_ESCAPE); });
    driver.Then([] { return !qvtest::ShownForm<TrpPreviewForm>(); }, [] {});
}

TqxComboBox* EditorList(TqxComboBox* TfBInfoEdit::*list) {
    if (!fBInfoEdit) {
        DoubleClickNode(ListChannelNode(kListChannel));
        EXPECT_TRUE(PumpUntil([] { return fBInfoEdit != nullptr && fBInfoEdit->Channel() == kListChannel; }));
        fBInfoEdit->SetBounds(430, 300, fBInfoEdit->Width(), fBInfoEdit->Height());
    }
    return FocusedByClick(fBInfoEdit->*list);
}

TqxComboBox* FunctionList(TqxComboBox* TfBFunSet::*list) {
    if (!fBFunSet) {
        DoubleClickNode(fMainFrm->qxZN7341->Items()->GetFirstNode()->Item(2));
        EXPECT_TRUE(PumpUntil([] { return fBFunSet != nullptr; }));
    }
    return FocusedByClick(fBFunSet->*list);
}

struct WindowList {
    const char* name;
    TqxComboBox* (*focus)();
};

// Every list the windows show; the table's hidden selector cbfmsd and the
// function settings' RX Shape, TX Shape and Whisper lists never show.
const WindowList kWindowLists[] = {
    {"table_power", [] { return TableSelector(kColPower, fChInfo->cbfsgl); }},
    {"table_width", [] { return TableSelector(kColWidth, fChInfo->cbkz); }},
    {"table_scan_add", [] { return TableSelector(kColScanAdd, fChInfo->cbHave); }},
    {"editor_width", [] { return EditorList(&TfBInfoEdit::cbkz); }},
    {"editor_power", [] { return EditorList(&TfBInfoEdit::cbfsgl); }},
    {"functions_wave", [] { return FunctionList(&TfBFunSet::qxWaveof); }},
    {"functions_voice", [] { return FunctionList(&TfBFunSet::cbVoice); }},
    {"functions_scan", [] { return FunctionList(&TfBFunSet::qxScan); }},
    {"functions_alt", [] { return FunctionList(&TfBFunSet::qxAlt); }},
    {"functions_fm", [] { return FunctionList(&TfBFunSet::qxFM); }},
    {"functions_reverse_tx", [] { return FunctionList(&TfBFunSet::qxRevTx); }},
    {"functions_rate", [] { return FunctionList(&TfBFunSet::qxRate); }},
    {"functions_squelch", [] { return FunctionList(&TfBFunSet::cbSQvelch); }},
    {"functions_monitor_key", [] { return FunctionList(&TfBFunSet::cbMonikey); }},
    {"functions_tx_timeout", [] { return FunctionList(&TfBFunSet::cbTxTimeout); }},
};

class FixedListInWindowTest : public MainWindowTest, public testing::WithParamInterface<WindowList> {
protected:
    // A fresh program in English whose image (to be saved as `lists.dat`, not
    // there yet) holds the channel.
    void Restart() {
        MainWindowTest::Restart(false);
        const String file = folder.File(L"lists.dat");
        DeleteFileW(file.c_str());
        fMainFrm->FileName = file;
        SetRecord(kListChannel, kUhfChannel);
        fChInfo->LoadAllRows();
        AppState->Modified = 0;
    }

    // Ctrl+S, then the file's image against `expected`.
    void ExpectSaved(const TRadioImage& expected) {
        DeleteFileW(folder.File(L"lists.dat").c_str());
        PressShortCut(L"S2");
        ASSERT_TRUE(PumpUntil([&] { return folder.Exists(L"lists.dat"); }, kCommandWaitMs));
        const std::string saved = folder.ReadBytes(L"lists.dat");
        ASSERT_EQ(static_cast<size_t>(kImageFileSize), saved.size());
        EXPECT_EQ("", ImageDifferences(expected, saved));
        EXPECT_EQ(0, AppState->Modified);
    }
};

TEST_P(FixedListInWindowTest, TheKeysThatEditATextLeaveTheItemAndTheSavedImage) {
    bool fresh = false;
    for (const EditingKey& key : kEditingKeys) {
        SCOPED_TRACE(key.name);
        if (!fresh) Restart();
        if (HasFatalFailure()) return;
        TqxComboBox* list = GetParam().focus();
        if (HasFailure()) return;
        const TRadioImage image = AppState->Image;
        std::pair<ListState, ListState> shown;
        {
            DialogDriver driver(kCommandWaitMs);
            AnswerShortCut(driver, key);
            shown = PressOn(list, key);
            EXPECT_TRUE(PumpUntil([&] { return driver.Done(); }, kCommandWaitMs));
        }
        const auto& [before, after] = shown;
        EXPECT_EQ(before, after);
        EXPECT_EQ(0, AppState->Modified) << "nothing changed, yet the image is marked unsaved";
        if (list->DroppedDown()) qvtest::PressKey(VK_ESCAPE);
        ExpectSaved(image);
        fresh = before == after && AppState->Image == image;
    }
}

INSTANTIATE_TEST_SUITE_P(Lists, FixedListInWindowTest, testing::ValuesIn(kWindowLists),
                         [](const testing::TestParamInfo<WindowList>& info) { return info.param.name; });

// --- The lists of the Setup dialogs ------------------------------------------

struct DialogList {
    const char* name;
    const wchar_t* command;  // the Setup menu's item
    const wchar_t* dialog;
    const wchar_t* list;
};

const DialogList kDialogLists[] = {
    {"model", L"N4", L"fModel", L"cbCopmut"},
    {"band", L"N4", L"fModel", L"cbPd"},
    {"language", L"nLanguage", L"fSetLanguage", L"cbLanguage"},
};

// What the program keeps of the Setup dialogs, and shows of it.
struct Kept {
    String model;
    String band;
    Integer languageIndex;
    String language;
    String port;
    String bandPanel;
    bool operator==(const Kept&) const = default;
};

Kept KeptNow() {
    return {AppState->ModelName,    AppState->BandText, AppState->LanguageIndex,
            AppState->LanguageName, AppState->PortName, PanelText(5)};
}

const String kChosenBand = L"400 - 470MHz";

class FixedListInDialogTest : public MainWindowTest, public testing::WithParamInterface<DialogList> {};

TEST_P(FixedListInDialogTest, TheKeysThatEditATextLeaveTheItemAndWhatOkKeeps) {
    const DialogList& c = GetParam();
    bool fresh = false;
    for (const EditingKey& key : kEditingKeys) {
        SCOPED_TRACE(key.name);
        if (!fresh) {
            Restart(false);
            // A band the user chose, not the model's default: a change event
            // of the model's list shows the default band in its place.
            SetModelByBand(ModelTable->Item(0), BandTable->CodeOf(kChosenBand), true);
            fMainFrm->UpdateStatusBar();
        }
        if (HasFatalFailure()) return;
        ASSERT_EQ(kChosenBand, AppState->BandText);
        const Kept kept = KeptNow();
        std::pair<ListState, ListState> shown;
        DialogDriver driver;
        driver.Then([&] { return Showing<TForm>(c.dialog) != nullptr; },
                    [&] {
                        TForm* dialog = Showing<TForm>(c.dialog);
                        auto* list = static_cast<TqxComboBox*>(dialog->FindComponent(c.list));
                        FocusedByClick(list);
                        shown = PressOn(list, key);
                        if (list->DroppedDown()) qvtest::PressKey(VK_ESCAPE);
                        qvtest::ClickControl(static_cast<TWinControl*>(dialog->FindComponent(L"btnOk"))->Handle());
                    });
        qvtest::PostMenuCommand(fMainFrm->Handle(), MenuItem(c.command)->Command());
        ASSERT_TRUE(PumpUntil([&] { return driver.Done() && !Showing<TForm>(c.dialog); }, kCommandWaitMs));
        qvtest::PumpPending();
        EXPECT_EQ(shown.first, shown.second);
        EXPECT_TRUE(kept == KeptNow());
        EXPECT_EQ(kept.model, AppState->ModelName);
        EXPECT_EQ(kept.band, AppState->BandText);
        EXPECT_EQ(kept.language, AppState->LanguageName);
        fresh = shown.first == shown.second && kept == KeptNow();
    }
}

INSTANTIATE_TEST_SUITE_P(Lists, FixedListInDialogTest, testing::ValuesIn(kDialogLists),
                         [](const testing::TestParamInfo<DialogList>& info) { return info.param.name; });

}  // namespace

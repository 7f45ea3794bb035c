/*
 * Shows the channels of the radio image as grid rows and writes edits straight back into the
 * image. Data comes in through DecodeChannel in LoadRow and goes out through StoreChannelField,
 * mostly by way of StoreCell, after which the channel editor is refreshed. Typed frequencies
 * arrive in gvDataSetForeText; tones and switches are picked in combo boxes laid over the cell and
 * arrive in ComBoxSetData. Those boxes share one remembered cell, selCol_ and selRow_, so a value
 * has to be stored before the selection moves on. Columns are built before rows, and rows before
 * they are filled.
 */
#include "app/channel_table.h"

#include <algorithm>

#include "app/app_state.h"
#include "app/channel_codec.h"
#include "app/channel_keys.h"
#include "app/child_windows.h"
#include "app/image_file.h"
#include "app/language.h"
#include "app/localise_form.h"
#include "app/main_frame.h"
#include "app/tone_picker.h"
#include "controls/editors/dropdown/combo_box.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/string_lists.h"
#include "framework/rtl/strings.h"
#include "framework/vcl/list_controls.h"
#include "framework/vcl/messages.h"
#include "framework/vcl/std_controls.h"
#include "grid/cell_grid.h"

// Set by the constructor and cleared by the destructor, so it is null whenever no table exists.
TfChInfo* fChInfo = nullptr;

// Binds fields and handlers to the form resource by name, so a string here has to change together
// with the resource.
QV_DEFINE_CLASS(TfChInfo) {
    using T = TfChInfo;
    c.Field(L"gvData", &T::gvData);
    c.Field(L"BColText", &T::BColText);
    c.Field(L"lNone", &T::lNone);
    c.Field(L"cbQT", &T::cbQT);
    c.Field(L"cbDQT", &T::cbDQT);
    c.Field(L"cbfsgl", &T::cbfsgl);
    c.Field(L"cbkz", &T::cbkz);
    c.Field(L"cbHave", &T::cbHave);
    c.Field(L"cbfmsd", &T::cbfmsd);
    c.Method(L"FormShow", &T::FormShow);
    c.Method(L"FormClose", &T::FormClose);
    c.Method(L"gvDataSelectCell", &T::gvDataSelectCell);
    c.Method(L"gvDataMouseDown", &T::gvDataMouseDown);
    c.Method(L"gvDataKeyPress", &T::gvDataKeyPress);
    c.Method(L"gvDataSetForeText", &T::gvDataSetForeText);
    c.Method(L"ComBoxSetData", &T::ComBoxSetData);
    c.Method(L"ComBoxExit", &T::ComBoxExit);
    c.Method(L"ComBoxKeyPress", &T::ComBoxKeyPress);
    c.Method(L"ComBoxDblClick", &T::ComBoxDblClick);
}

namespace {

constexpr Integer kTitleRow = 1;
constexpr Integer kTitleRowHeight = 23;
constexpr Integer kWidthMargin = 30;
// Caps the form's height per channel: with 16 channels the window gets no taller than 480.
constexpr Integer kRowHeightLimit = 30;
// Selectors sit this far inside their cell.
constexpr Integer kSelectorInset = 2;

// Switch columns: the bit each shows and the field kind that stores it.
struct TSwitchColumn {
    Integer col;
    int bit;
};
// LoadRow reads these bits and StoreCell writes them as field kind cfFirstBit + bit, so both
// directions follow this one table.
constexpr TSwitchColumn kSwitchColumns[] = {
    {kColPower, kHighPowerBit},     {kColWidth, kNarrowBit},        {kColScanAdd, kScanAddBit},
    {kColCompander, kCompanderBit}, {kColScrambler, kScramblerBit}, {kColBusyLock, kBusyLockBit},
};

// Codes come from the third run of BColText; whatever is neither 1 nor 3 is centred.
TAlignMode AlignmentOfCode(Integer code) {
    switch (code) {
    case 1: return TAlignMode::taLeft;
    case 3: return TAlignMode::taRight;
    default: return TAlignMode::taCenter;
    }
}

// Holds the grid's repainting for a scope; at its end the grid takes the state
// it had, repainting when that was on (so pauses nest: the outermost repaints).
class TAutoUpdatePause {
public:
    // The old state is read before the body switches repainting off; an inner pause therefore
    // remembers "off" and leaves it off.
    explicit TAutoUpdatePause(TCellGrid* grid) : grid_(grid), update_(grid->AutoUpdate()) {
        grid_->SetAutoUpdate(false);
    }
    ~TAutoUpdatePause() { grid_->SetAutoUpdate(update_); }
    TAutoUpdatePause(const TAutoUpdatePause&) = delete;
    TAutoUpdatePause& operator=(const TAutoUpdatePause&) = delete;

private:
    TCellGrid* grid_;
    bool update_;
};

void RefreshChannelEditor() {
    if (MainWindowLink) MainWindowLink->RefreshChildren(2);
}

}  // namespace

TfChInfo::TfChInfo(TComponent* AOwner) : TfChildWindow(AOwner) { fChInfo = this; }

TfChInfo::~TfChInfo() {
    // Only the registered instance clears the pointer, so destroying an older table does not lose
    // a newer one.
    if (fChInfo == this) fChInfo = nullptr;
}

void TfChInfo::FormShow(TObject*) {
    // Runs before the placing because building the table changes the width and height that
    // SetBounds then reads.
    ShowTable();
    SetBounds(kChildLeft, kChildTop, Width(), Height());
}

void TfChInfo::ShowTable() {
    // The tone selectors list every tone; item 0 is relabelled with the form.
    for (TqxComboBox* tones : {cbQT, cbDQT}) {
        TStringList* items = tones->Properties()->Items();
        // A list filled by an earlier call is left alone, otherwise showing the table again would
        // list every tone twice.
        if (items->Count() > 0) continue;
        for (const String& tone : ToneSelectorList()) items->Add(tone);
    }
    LocaliseInCurrentLanguage(this, true);
    // Taken after the relabelling, so it is the current language's word for no tone. LoadRow
    // writes this caption and StoreCell compares with it, hence it must be set before the rows are
    // loaded.
    lNone->SetCaption(ItemOf(cbQT, 0));
    BuildColumns();
    LoadAllRows();
}

// Closing destroys the form, and the destructor then clears fChInfo.
void TfChInfo::FormClose(TObject*, TCloseAction& Action) { Action = caFree; }

// BColText holds three runs of n items: titles, widths, alignment codes. With 33 items n is 11, so
// column 1 takes its title from item 0, its width from item 11 and its alignment (in BuildRows)
// from item 22.
void TfChInfo::BuildColumns() {
    TStrings* texts = BColText->Items();
    const Integer n = texts->Count() / 3;
    // One more than the titles, because grid column 0 exists too and the table's own columns start
    // at 1.
    gvData->SetColCount(n + 1);
    {
        const TAutoUpdatePause pause(gvData);
        gvData->SetShowPopup(false);
        gvData->SetGridCanCopyMove(false);
        gvData->SetGridCanFill(false);
        gvData->SetFixedCols(1);
        gvData->SetRowHeights(kTitleRow, kTitleRowHeight);
        Integer width = 0;
        for (Integer c = 1; c <= n; ++c) {
            gvData->CellAt(c, kTitleRow).ForeText = texts->Strings(c - 1);
            // The widths are laid out for the titles on one line; where the face
            // at hand draws a title wider, its column grows to hold it.
            const Integer w = std::max(StrToIntDef(texts->Strings(n + c - 1), gvData->DefaultColWidth()),
                                       gvData->OneLineWidth(c, kTitleRow));
            gvData->SetColWidths(c, w);
            width += w;
        }
        SetWidth(width + kWidthMargin);
    }
    // Needs the column count set above: BuildRows takes its last column and the start of the
    // alignment codes from it.
    BuildRows();
}

// Rows 0 and 1 precede the channels, so 16 channels need 18 rows, with channel 1 in row 2 and
// channel 16 in row 17. When the count already fits, only the contents are emptied and numbers,
// colours and alignment stay.
void TfChInfo::BuildRows() {
    const TAutoUpdatePause pause(gvData);
    const Integer channels = AppState->ChannelCount;
    const Integer lastCol = gvData->ColCount() - 1;
    if (gvData->RowCount() == channels + 2) {
        for (Integer row = 2; row <= channels + 1; ++row) {
            gvData->CellAt(kColNumber, row).BackText.clear();
            for (Integer col = kColRx; col <= lastCol; ++col) {
                gvData->CellAt(col, row).ForeText.clear();
                gvData->CellAt(col, row).BackText.clear();
            }
        }
        // Emptied rows take no transmit frequency; LoadRow unlocks the cell again for each channel
        // in use.
        gvData->SetColCellProp(kColTx, cpReadOnly, 1);
        return;
    }
    gvData->SetRowCount(2);
    gvData->SetRowCount(channels + 2);
    gvData->SetFixedRows(1);
    for (Integer row = 2; row < gvData->RowCount(); ++row) gvData->CellAt(kColNumber, row).ForeText = IntToStr(row - 1);
    // Only ever shrinks the form: for 16 channels a height of 600 becomes 480, while 400 stays.
    if (kRowHeightLimit * channels < Height()) SetHeight(kRowHeightLimit * channels);
    gvData->SetColCellProp(kColNumber, cpColor, static_cast<Integer>(clBtnFace));
    gvData->SetRowCellProp(kTitleRow, cpColor, static_cast<Integer>(clBtnFace));
    // Locks every cell first, then opens the receive column; in the other order the receive cells
    // would end up locked. Transmit cells are unlocked row by row.
    gvData->SetAllCellProp(cpReadOnly, 1);
    gvData->SetColCellProp(kColRx, cpReadOnly, 0);
    const Integer n = lastCol;
    TStrings* texts = BColText->Items();
    for (Integer col = 1; col <= lastCol; ++col) {
        const Integer code = StrToIntDef(texts->Strings(2 * n + col - 1), 1);
        gvData->SetColCellProp(col, cpAlignMode, AlignmentOfCode(code));
    }
    // Comes after the column loop, which also sets the title cells, so titles stay centred above
    // left or right aligned columns.
    gvData->SetRowCellProp(kTitleRow, cpAlignMode, TAlignMode::taCenter);
}

String TfChInfo::ItemOf(TqxComboBox* selector, Integer index) {
    TStrings* items = selector->Properties()->Items();
    return index >= 0 && index < items->Count() ? items->Strings(index) : String();
}

// The four yes/no columns share cbHave. Number and frequency columns have no selector, which makes
// ShowSelector do nothing there.
TqxComboBox* TfChInfo::SelectorOf(Integer ACol) {
    switch (ACol) {
    case kColDecode: return cbQT;
    case kColEncode: return cbDQT;
    case kColPower: return cbfsgl;
    case kColWidth: return cbkz;
    case kColScanAdd:
    case kColCompander:
    case kColScrambler:
    case kColBusyLock: return cbHave;
    default: return nullptr;
    }
}

// The number cell's BackText is the in-use mark: "1" is set by LoadRow and NewChannelRow, and
// emptied when the row is cleared.
bool TfChInfo::RowInUse(Integer ARow) { return gvData->CellAt(kColNumber, ARow).BackText == L"1"; }

void TfChInfo::LoadRow(Integer ARow) {
    {
        const TAutoUpdatePause pause(gvData);
        const Integer lastCol = gvData->ColCount() - 1;
        const TChannelData data = DecodeChannel(&AppState->Image[ChannelOffset(ARow - 1)]);
        auto cell = [&](Integer col) -> TCellInfo& { return gvData->CellAt(col, ARow); };
        if (data.Valid) {
            cell(kColNumber).BackText = L"1";
            cell(kColTx).ReadOnly = false;
            cell(kColRx).ForeText = FormatFrequency(data.RxFreq);
            // A negative transmit frequency means there is none; the cell stays empty, and
            // ShowSelector then offers no encode tone.
            cell(kColTx).ForeText = data.TxFreq < 0 ? String() : FormatFrequency(data.TxFreq);
            cell(kColDecode).ForeText = data.DecodeTone.empty() ? lNone->Caption() : data.DecodeTone;
            cell(kColEncode).ForeText = data.EncodeTone.empty() ? lNone->Caption() : data.EncodeTone;
            for (const TSwitchColumn& s : kSwitchColumns) {
                // The column count comes from BColText, so a shorter list leaves out the switch
                // columns beyond it.
                if (s.col > lastCol) continue;
                const Integer bit = data.Bits[s.bit];
                // BackText keeps the bit itself and ForeText its label. A set bit in the power
                // column gives "1" and item 1 of cbfsgl; storing reads BackText, so it does not
                // depend on the language.
                cell(s.col).BackText = IntToStr(bit);
                cell(s.col).ForeText = ItemOf(SelectorOf(s.col), bit);
            }
        } else {
            cell(kColNumber).BackText.clear();
            for (Integer col = kColRx; col <= lastCol; ++col) {
                cell(col).ForeText.clear();
                cell(col).BackText.clear();
            }
            // An empty row can only be started from its receive frequency, so the transmit cell is
            // locked until then.
            cell(kColTx).ReadOnly = true;
        }
    }
}

void TfChInfo::LoadAllRows() {
    // The pause inside each LoadRow nests in this one, so the grid repaints once at the end
    // instead of once per row.
    const TAutoUpdatePause pause(gvData);
    for (Integer row = 2; row < gvData->RowCount(); ++row) LoadRow(row);
}

// Reads what the cell holds now, so callers update the cell first. Frequencies and tones are taken
// from ForeText, switches from BackText; a column with no field stores nothing.
void TfChInfo::StoreCell(Integer ARow, Integer ACol) {
    const Integer channel = ARow - 1;
    const TCellInfo& cell = gvData->CellAt(ACol, ARow);
    switch (ACol) {
    case kColRx: StoreChannelField(channel, cfRxFrequency, cell.ForeText); break;
    case kColTx: StoreChannelField(channel, cfTxFrequency, cell.ForeText); break;
    case kColDecode:
    case kColEncode: {
        // The word shown for no tone is a translated label; the channel gets an empty string
        // instead.
        const String tone = cell.ForeText == lNone->Caption() ? String() : cell.ForeText;
        StoreChannelField(channel, ACol == kColDecode ? cfDecodeTone : cfEncodeTone, tone);
        break;
    }
    default:
        for (const TSwitchColumn& s : kSwitchColumns)
            if (s.col == ACol) StoreChannelField(channel, cfFirstBit + s.bit, cell.BackText);
        break;
    }
    RefreshChannelEditor();
}

// Value is rewritten in place with the checked frequency. Text in the receive cell of an unused
// row creates a channel, blank text there deletes it, and blank text in the transmit cell removes
// only the transmit frequency. Other columns just mark the image as modified.
void TfChInfo::gvDataSetForeText(TObject*, Integer ACol, Integer ARow, String& Value) {
    AppState->Modified = 1;
    if (ACol != kColRx && ACol != kColTx) return;
    if (!Trim(Value).empty()) {
        double mhz = 0;
        if (!TryNumberTextToFloat(Trim(Value), mhz)) {
            // Not a number: the band's upper limit, which passes the range check.
            mhz = AppState->BandHigh;
            ShowMessageText(Messages->Caution, Messages->OutRange, kInfoBox);
        }
        Value = CheckTypedFrequency(mhz);
        gvData->InvalidateCellRange(TRect(ACol, ARow, ACol, ARow));
        if (ACol == kColTx || RowInUse(ARow)) {
            // The column offset doubles as the field kind: receive gives 0 and transmit 1, so the
            // two frequency kinds must keep that order and stay next to each other.
            StoreChannelField(ARow - 1, ACol - kColRx, Value);
            RefreshChannelEditor();
        } else {
            NewChannelRow(ARow);
        }
        return;
    }
    if (ACol == kColRx) {
        ClearChannelRow(ARow);
        return;
    }
    StoreChannelField(ARow - 1, cfTxFrequency, String());
    RefreshChannelEditor();
    // With no transmit frequency the encode tone falls back to the list's first entry.
    gvData->SetForeText(kColEncode, ARow, ItemOf(cbDQT, 0));
}

// Takes the receive frequency from the cell, so it must be there already. All cells are filled
// first, then columns 2 to 11 are stored one by one.
void TfChInfo::NewChannelRow(Integer ARow) {
    {
        const TAutoUpdatePause pause(gvData);
        gvData->CellAt(kColNumber, ARow).BackText = L"1";
        TCellInfo& tx = gvData->CellAt(kColTx, ARow);
        // A new channel transmits on its receive frequency unless the transmit cell already holds
        // one.
        if (tx.ForeText.empty()) tx.ForeText = gvData->CellAt(kColRx, ARow).ForeText;
        // Sets label and stored value together, since StoreCell reads ForeText for tones but
        // BackText for switches.
        auto set = [&](Integer col, const String& text, const wchar_t* value) {
            gvData->SetForeText(col, ARow, text);
            gvData->SetBackText(col, ARow, value);
        };
        set(kColDecode, ItemOf(cbQT, 0), L"0");
        set(kColEncode, ItemOf(cbDQT, 0), L"0");
        set(kColPower, ItemOf(cbfsgl, 1), L"1");
        set(kColWidth, ItemOf(cbkz, 0), L"0");
        for (Integer col = kColScanAdd; col <= kColBusyLock; ++col) set(col, ItemOf(cbHave, 1), L"1");
        tx.ReadOnly = false;
    }
    gvData->InvalidateRow(ARow);
    for (Integer col = kColRx; col <= kColBusyLock; ++col) StoreCell(ARow, col);
}

void TfChInfo::ClearChannelRow(Integer ARow) {
    gvData->CellAt(kColNumber, ARow).BackText.clear();
    for (Integer col = kColRx; col < gvData->ColCount(); ++col) {
        gvData->CellAt(col, ARow).ForeText.clear();
        gvData->CellAt(col, ARow).BackText.clear();
    }
    gvData->CellAt(kColTx, ARow).ReadOnly = true;
    gvData->InvalidateRow(ARow);
    // Must follow the emptying: StoreCell reads the receive cell, and its empty text is what
    // clears the channel.
    StoreCell(ARow, kColRx);
}

void TfChInfo::SelectChannelOfRow(Integer ARow) {
    // Row 5 stands for channel 4. The current channel's own row and the rows above the channels
    // change nothing.
    if (ARow == AppState->CurrentChannel + 1 || ARow < 2) return;
    AppState->CurrentChannel = ARow - 1;
    if (fMainFrm) fMainFrm->SelectChannelNode(2);
}

void TfChInfo::gvDataSelectCell(TObject*, Integer ACol, Integer ARow, bool&) {
    // Remembered before ShowSelector runs, because it works from these two fields and takes no
    // arguments.
    selCol_ = ACol;
    selRow_ = ARow;
    ShowSelector();
    SelectChannelOfRow(ARow);
}

void TfChInfo::gvDataMouseDown(TObject*, TMouseButton, TShiftState, Integer, Integer) {
    if (CanFocus()) SetFocus();
    const TPoint focused = gvData->CurrentCell();
    // The receive cell can always be typed in, the transmit cell only once the row has a receive
    // frequency. A transmit cell without one gets neither editor nor selector.
    const bool editable =
        focused.X == kColRx || (focused.X == kColTx && !gvData->CellAt(kColRx, focused.Y).ForeText.empty());
    if (editable) {
        gvData->ShowInplaceEditor(true);
        gvData->SelectInplaceEditorText();
    } else if (focused.X != kColTx) {
        ShowSelector();
    }
    SelectChannelOfRow(selRow_);
}

void TfChInfo::gvDataKeyPress(TObject*, WideChar& Key) {
    // Zeroing the key swallows it, so only digits, the point, Backspace and Enter get through.
    if (!IsFrequencyKey(Key)) Key = 0;
}

void TfChInfo::ShowSelector() {
    // The remembered cell starts at 0, 0 and may lie outside the grid after a rebuild.
    if (selRow_ < 2 || selRow_ >= gvData->RowCount() || selCol_ < 1 || selCol_ >= gvData->ColCount()) return;
    if (gvData->CellAt(kColRx, selRow_).ForeText.empty()) return;
    if (selCol_ == kColEncode && gvData->CellAt(kColTx, selRow_).ForeText.empty()) return;
    TqxComboBox* selector = SelectorOf(selCol_);
    if (!selector) return;
    const TCellInfo& cell = gvData->CellAt(selCol_, selRow_);
    // Filling the selector is no change by the user: nothing is stored meanwhile.
    {
        // The earlier lock value is put back rather than 0, so a lock already held by a caller
        // survives. ComBoxSetData returns at once while it is 1.
        const Byte lock = AppState->EditLock;
        AppState->EditLock = 1;
        TScopeExit unlock([lock] { AppState->EditLock = lock; });
        const Integer index = cell.BackText.empty() ? 0 : StrToIntDef(cell.BackText, 0);
        // Tones are set by text, because LoadRow gives their cells no item index in BackText.
        if (selector == cbQT || selector == cbDQT) {
            selector->SetText(cell.ForeText);
        } else if (selector == cbHave) {
            selector->SetText(cell.ForeText);
            selector->SetItemIndex(index);
        } else {
            selector->SetItemIndex(index);
        }
    }
    // The cell's place in the grid, in the form's client coordinates.
    const TRect r = gvData->CellRect(selCol_, selRow_);
    TPoint at(r.Left + kSelectorInset, r.Top + kSelectorInset);
    at = ScreenToClient(gvData->ClientToScreen(at));
    selector->SetBounds(at.X, at.Y, gvData->GetColWidths(selCol_), selector->Height());
    selector->BringToFront();
    selector->Show();
    if (!selector->CanFocus()) return;
    selector->SetFocus();
    // Typing replaces the text, also when a click on the cell (the button still
    // down) showed the selector, where taking the focus selects nothing.
    selector->SelectAll();
}

void TfChInfo::HideEditors() {
    for (TqxComboBox* selector : {cbQT, cbDQT, cbfsgl, cbkz, cbHave}) selector->Hide();
    gvData->ShowInplaceEditor(false);
}

bool TfChInfo::CommitPendingEdit() {
    // The base class checks the focused selector first; if it refuses, everything stays visible
    // for correction. Hiding comes only after acceptance. CloseQuery reaches this override too, so
    // closing the window takes the same path.
    if (!TfChildWindow::CommitPendingEdit()) return false;
    HideEditors();
    return true;
}

// Writes into the remembered cell, not one found from Sender, so selRow_ and selCol_ must still be
// those the selector was opened for.
void TfChInfo::ComBoxSetData(TObject* Sender) {
    if (AppState->EditLock == 1) return;
    auto* selector = static_cast<TqxComboBox*>(Sender);
    if (selRow_ < 2 || selCol_ < kColDecode) return;
    String text = selector->Text();
    TCellInfo& cell = gvData->CellAt(selCol_, selRow_);
    // Selectors with this tag hold tone text, which is normalised; the others store their item
    // index, so picking item 1 puts "1" into BackText.
    if (selector->Tag() != kTagFirstItemOnly) {
        cell.BackText = IntToStr(selector->ItemIndex());
    } else if (text.empty() || text == lNone->Caption()) {
        text = lNone->Caption();
    } else {
        text = NormaliseToneText(text);
    }
    cell.ForeText = text;
    gvData->InvalidateCellRange(TRect(selCol_, selRow_, selCol_, selRow_));
    StoreCell(selRow_, selCol_);
    AppState->Modified = 1;
}

void TfChInfo::ComBoxExit(TObject* Sender) { static_cast<TqxComboBox*>(Sender)->Hide(); }

// Keys reach the focused control's parents first (CM_CHILDKEY): here every
// selector's moving keys are sorted by the one rule below.
void TfChInfo::Dispatch(TMessage& Message) {
    if (Message.Msg == CM_CHILDKEY) {
        const auto key = static_cast<Word>(Message.WParam);
        TqxComboBox* selector = SelectorHolding(reinterpret_cast<TControl*>(Message.LParam));
        // Result 1 without calling the base ends the key here, so the selector does not also step
        // through its items.
        if (selector && !SelectorKeepsKey(selector, key)) {
            PassKeyToGrid(key);
            Message.Result = 1;
            return;
        }
    }
    TfChildWindow::Dispatch(Message);
}

TqxComboBox* TfChInfo::SelectorHolding(TControl* AControl) {
    if (!AControl) return nullptr;
    for (TqxComboBox* selector : {cbQT, cbDQT, cbfsgl, cbkz, cbHave, cbfmsd})
        if (selector && (selector == AControl || selector->ContainsControl(AControl))) return selector;
    return nullptr;
}

bool TfChInfo::SelectorKeepsKey(TqxComboBox* selector, Word Key) {
    switch (Key) {
    case VK_TAB:
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_HOME:
    case VK_END: break;
    default: return true;
    }
    // An open list: the keys choose in it, Enter takes the item.
    if (selector->DroppedDown()) return true;
    // A fixed list steps through its items by these keys: they move the grid.
    if (selector->Properties()->DropDownListStyle() == lsFixedList) return false;
    // A typed tone keeps the keys that move its caret, as the grid's own editor
    // does: Home and End, Left and Right but at the text's edges.
    const Integer start = selector->SelStart();
    const Integer end = start + selector->SelLength();
    const auto length = static_cast<Integer>(selector->Text().size());
    switch (Key) {
    case VK_HOME:
    case VK_END: return true;
    // Left goes to the grid with the caret at the start or the whole text selected. For "67.0", a
    // selection of 0 to 0 or 0 to 4 leaves the cell, while a caret at 2 stays and moves.
    case VK_LEFT: return !(start == 0 && (end == 0 || end == length));
    // The mirror case: in "67.0" a caret at 4 or the full selection leaves, but a selection from 1
    // to 4 stays in the text.
    case VK_RIGHT: return !((selector->SelLength() == 0 || start == 0) && end == length);
    default: return false;
    }
}

void TfChInfo::PassKeyToGrid(Word Key) {
    // Leaving the selector hides it and stores what it holds, for its own cell;
    // a refused value keeps the focus there and the grid stays.
    if (gvData->CanFocus()) gvData->SetFocus();
    if (!gvData->Focused()) return;
    // Sent straight to the grid, as if pressed there. By now the old cell is stored, so the
    // selection can move without the value landing in the next cell.
    gvData->Perform(WM_KEYDOWN, Key, 0);
}

void TfChInfo::ComBoxKeyPress(TObject* Sender, WideChar& Key) {
    auto* selector = static_cast<TqxComboBox*>(Sender);
    // IsToneKey accepts Enter, so it passes this filter and reaches the branch below.
    if (selector->Tag() == kTagFirstItemOnly && !IsToneKey(Key)) {
        Key = 0;
        return;
    }
    if (Key == VK_RETURN) {
        Key = 0;
        selector->Hide();
        if (gvData->CanFocus()) gvData->SetFocus();
    }
}

// An empty code from the picker leaves cell and channel untouched. Otherwise the cell is stored
// first and the selector's text is brought in line last.
void TfChInfo::ComBoxDblClick(TObject* Sender) {
    const String code = PickTone(this);
    if (code.empty() || selRow_ < 2) return;
    auto* selector = static_cast<TqxComboBox*>(Sender);
    gvData->CellAt(selCol_, selRow_).ForeText = code;
    gvData->InvalidateCellRange(TRect(selCol_, selRow_, selCol_, selRow_));
    StoreCell(selRow_, selCol_);
    AppState->Modified = 1;
    selector->SetText(code);
}

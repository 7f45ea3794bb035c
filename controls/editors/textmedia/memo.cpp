// TqxCustomMemoProperties, the memo view data and view info, TqxCustomMemo,
// TqxMemo and the registration of the "Memo" kind.
#include "controls/editors/textmedia/memo.h"

#include "controls/editcore/edit_published.h"
#include "controls/editcore/edit_repository.h"
#include "controls/editcore/edit_texts.h"
#include "controls/foundation/class_registries.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/units.h"

namespace {

// Implements a multi-line text editor in three layers: properties that hold the settings, view
// data and view info that measure and paint the value, and the editor that drives an inner memo
// window. The setters report through Changed, and PropertiesChanged copies the settings into the
// inner memo. Text goes the other way: after a change made in code, UpdateEditValueFromText brings
// the edit value in line with the memo. Scroll requests are passed to the memo window, and the
// position it reaches is read back.
bool memoRegistered = false;

// The flag makes a second call harmless. It is never cleared, which fits the unit having no
// shutdown routine.
void StartMemo() {
    if (memoRegistered) return;
    memoRegistered = true;
    EditorPropertiesRegistry()->Register(TqxMemoProperties::StaticClass(), GetEditText(sqxSEditRepositoryMemoItem));
}

// The part of AText before its first line break, at most 250 characters: what
// stands for a memo value in a cell or a hint.
String TruncateToFirstLine(const String& AText) {
    // Either character ends the line: "ab\r\ncd" is cut at index 2 and gives "ab", and a text that
    // starts with a break gives an empty string.
    const size_t lineBreak = AText.find_first_of(L"\r\n");
    String result = lineBreak == String::npos ? AText : AText.substr(0, lineBreak);
    if (result.size() > 250) result.resize(250);
    return result;
}

}  // namespace

// The registration stays until the registry itself goes.
QV_UNIT(kUnitEditors + 60, EditorsMemo, StartMemo, nullptr);

// --- TqxCustomMemoProperties ---------------------------------------------------------------

TqxCustomMemoProperties::TqxCustomMemoProperties(TPersistent* AOwner) : TqxCustomTextEditProperties(AOwner) {
    GetAlignment()->SetVert(taTopJustify);
    // This must agree with the default of false published for AutoSelect, because streaming leaves
    // out values equal to the default.
    SetAutoSelect(false);
}

void TqxCustomMemoProperties::Assign(TPersistent* Source) {
    // A null source or one of another class yields null here and is left to the base class.
    auto* source = dynamic_cast<TqxCustomMemoProperties*>(Source);
    if (!source) {
        TqxCustomTextEditProperties::Assign(Source);
        return;
    }
    // The setters below may each call Changed; the update bracket holds them together, and the
    // guard closes it even when one throws.
    BeginUpdate();
    TScopeExit done([&] { EndUpdate(); });
    TqxCustomTextEditProperties::Assign(Source);
    SetScrollBars(source->ScrollBars());
    SetWantReturns(source->WantReturns());
    SetWantTabs(source->WantTabs());
    SetWordWrap(source->WordWrap());
}

// As in the other setters, an equal value returns without Changed, which spares the editors a
// needless pass through their settings.
void TqxCustomMemoProperties::SetScrollBars(TScrollStyle Value) {
    if (scrollBars_ == Value) return;
    scrollBars_ = Value;
    Changed();
}

void TqxCustomMemoProperties::SetVisibleLineCount(Integer Value) {
    // Negative counts are clamped before the comparison, so writing -3 over 0 is no change. Zero
    // means no fixed count: the line limit is then the inherited one and the editor's height is
    // not automatic.
    if (Value < 0) Value = 0;
    if (visibleLineCount_ == Value) return;
    visibleLineCount_ = Value;
    Changed();
}

void TqxCustomMemoProperties::SetWantReturns(bool Value) {
    if (wantReturns_ == Value) return;
    wantReturns_ = Value;
    Changed();
}

void TqxCustomMemoProperties::SetWantTabs(bool Value) {
    if (wantTabs_ == Value) return;
    wantTabs_ = Value;
    Changed();
}

void TqxCustomMemoProperties::SetWordWrap(bool Value) {
    if (wordWrap_ == Value) return;
    wordWrap_ = Value;
    Changed();
}

TqxEditControlClass TqxCustomMemoProperties::GetEditClass() const { return TqxEditControlClass::Of<TqxMemo>(); }

TClass TqxCustomMemoProperties::GetViewDataClass() const { return TqxCustomMemoViewData::StaticClass(); }

TqxContainerViewInfoClass TqxCustomMemoProperties::GetViewInfoClass() const {
    return TqxContainerViewInfoClass::Of<TqxCustomMemoViewInfo>();
}

String TqxCustomMemoProperties::GetDisplayText(const Variant& AEditValue, bool AFullText) {
    const String text = TqxCustomTextEditProperties::GetDisplayText(AEditValue, AFullText);
    // The short form serves places with room for one line; callers that need the whole value must
    // ask for the full text.
    return AFullText ? text : TruncateToFirstLine(text);
}

// The argument plays no part. Without a provider the result is 1, the same as for a provider that
// is not a blob.
Byte TqxCustomMemoProperties::GetDataValueKind(bool) {
    IqxEditDefaultValuesProvider* provider = DefaultValuesProvider();
    return provider && provider->IsBlob() ? 0 : 1;
}

// Each default here equals the member's initial value in the class. The two must change together,
// or a streamed form would come back with a different setting.
QV_DEFINE_CLASS(TqxCustomMemoProperties) {
    using P = TqxCustomMemoProperties;
    c.Constructor<TPersistent*>();
    c.Declare(L"ScrollBars", &P::ScrollBars, &P::SetScrollBars).Default(ssNone);
    c.Declare(L"VisibleLineCount", &P::VisibleLineCount, &P::SetVisibleLineCount).Default(0);
    c.Declare(L"WantReturns", &P::WantReturns, &P::SetWantReturns).Default(true);
    c.Declare(L"WantTabs", &P::WantTabs, &P::SetWantTabs).Default(false);
    c.Declare(L"WordWrap", &P::WordWrap, &P::SetWordWrap).Default(true);
}

QV_DEFINE_CLASS(TqxMemoProperties) {
    c.Constructor<TPersistent*>();
    c.Publish({L"Alignment", L"AssignedValues"});
    // The default is stated again because the constructor switches AutoSelect off for memos.
    c.Publish(L"AutoSelect").Default(false);
    c.Publish({L"CharCase", L"HideSelection", L"ImeMode", L"ImeName", L"MaxLength", L"OEMConvert", L"ReadOnly",
               L"ScrollBars", L"VisibleLineCount", L"WantReturns", L"WantTabs", L"WordWrap", L"OnChange",
               L"OnEditValueChanged", L"OnValidate"});
}

// --- View data and view info ------------------------------------------------------------------

TqxCustomMemoProperties* TqxCustomMemoViewData::MemoProperties() const {
    // The cast is unchecked. It relies on this view data being made for memo properties, which
    // name it in GetViewDataClass.
    return static_cast<TqxCustomMemoProperties*>(TextProperties());
}

Integer TqxCustomMemoViewData::GetDrawTextFlags() {
    Integer flags = 0x4000;
    const TScrollStyle bars = MemoProperties()->ScrollBars();
    // Lines wrap only without a horizontal scroll bar, since such a bar exists to reach long
    // lines. WordWrap with ssVertical adds both flags, with ssBoth neither.
    if (MemoProperties()->WordWrap() && bars != ssHorizontal && bars != ssBoth) flags |= 0x100 | 0x20000;
    // Indexed by the alignment's ordinal, in which right comes before centre. Centred, wrapped
    // text takes entry 2, the value 1, and the method returns 0x24541.
    static constexpr Integer alignments[] = {0, 2, 1};  // left, right, centre
    flags |= alignments[MemoProperties()->GetAlignment()->Horz()];
    return flags | 0x40 | 0x400;
}

// The four numbers are widths per side, not corners of a rectangle. GetContentMarginsSize adds
// opposite sides: 2 by 4 for a standalone editor, 2 by 2 in place.
void TqxCustomMemoViewData::GetTextMargins(TRect& R) { R = IsInplace ? TRect(1, 1, 1, 1) : TRect(1, 1, 1, 3); }

void TqxCustomMemoViewData::GetContentMarginsSize(TSize& ASize) {
    TRect r;
    GetTextMargins(r);
    ASize = TSize{r.Left + r.Right, r.Top + r.Bottom};
}

Integer TqxCustomMemoViewData::GetMaxLineCount() {
    const Integer count = MemoProperties()->VisibleLineCount();
    return count > 0 ? count : TqxCustomTextEditViewData::GetMaxLineCount();
}

void TqxCustomMemoViewData::CalculateConstantPartSize(TqxCanvas* ACanvas, bool AIsInplace, TSize& ASize,
                                                      TqxCustomEditViewInfo* AViewInfo, TSize& AMinContentSize) {
    TqxCustomTextEditViewData::CalculateConstantPartSize(ACanvas, AIsInplace, ASize, AViewInfo, AMinContentSize);
    const TScrollStyle bars = MemoProperties()->ScrollBars();
    // Height for the horizontal bar is added only when a real editor stands behind the view data;
    // a value measured without one has no bar to make room for.
    if (dynamic_cast<TqxCustomEdit*>(GetEdit()) && (bars == ssHorizontal || bars == ssBoth)) {
        TSize sizes;
        GetSystemScrollBarSizes(sizes);
        ASize.cy += sizes.cy;
    }
}

void TqxCustomMemoViewData::InternalGetEditContentSize(TqxCanvas* ACanvas, const Variant& AEditValue,
                                                       const TqxEditSizeProperties& AEditSizeProperties, TSize& ASize) {
    // The caller's structure is const, so the line limit is set in a copy before the inherited
    // measuring.
    TqxEditSizeProperties sizeProperties = AEditSizeProperties;
    sizeProperties.MaxLineCount = MemoProperties()->VisibleLineCount();
    TqxCustomTextEditViewData::InternalGetEditContentSize(ACanvas, AEditValue, sizeProperties, ASize);
}

void TqxCustomMemoViewInfo::PaintText(TqxCanvas* ACanvas) {
    if (Text.empty()) return;
    ACanvas->GetFont()->Assign(Font);
    // The colour is set after the font, because assigning the font would overwrite it.
    ACanvas->GetFont()->SetColor(TextColor);
    DrawTextEditRows(ACanvas, this);
}

QV_DEFINE_CLASS(TqxCustomMemoViewData) { c.Constructor<TqxCustomEditProperties*, TqxContainerStyle*, bool>(); }

QV_DEFINE_CLASS(TqxCustomMemoViewInfo) {}

// --- TqxCustomMemo -----------------------------------------------------------------------------

TqxCustomMemo::TqxCustomMemo(TComponent* AOwner)
    : TqxCustomMemo(AOwner, TqxCustomEditPropertiesClass::Of<TqxCustomMemoProperties>()) {}

// The inner edit class is fixed to the inner memo here, and GetInnerMemo counts on that when it
// casts.
TqxCustomMemo::TqxCustomMemo(TComponent* AOwner, TqxCustomEditPropertiesClass APropertiesClass)
    : TqxCustomTextEdit(AOwner, APropertiesClass, TqxInnerEditClass::Of<TqxCustomInnerMemo>()) {
    // Automatic sizing goes off first, so that it does not alter the bounds set next.
    SetAutoSize(false);
    SetBounds(Left(), Top(), 185, 89);
}

// Gives null while there is no inner edit or when it is not a memo, so callers that can run early
// test the result.
IqxInnerMemo* TqxCustomMemo::GetInnerMemo() const { return dynamic_cast<IqxInnerMemo*>(InnerEdit()); }

// Ctrl matters for Enter only; Tab depends on WantTabs alone.
bool TqxCustomMemo::IsTextInsertKey(Word Key, TShiftState Shift) {
    if (Key == VK_RETURN) return ActiveProperties()->WantReturns() || Shift.Contains(ssCtrl);
    return Key == VK_TAB && ActiveProperties()->WantTabs();
}

bool TqxCustomMemo::IsValueChangingKey(Word Key, TShiftState Shift) {
    return TqxCustomTextEdit::IsValueChangingKey(Key, Shift) || IsTextInsertKey(Key, Shift);
}

bool TqxCustomMemo::IsValueChangingChar(WideChar Key) {
    // The character codes of Enter and Tab equal their virtual key codes, so one test serves both.
    // A character brings no shift state, hence the current one is read.
    return TqxCustomTextEdit::IsValueChangingChar(Key) || IsTextInsertKey(Key, CurrentShiftState());
}

void TqxCustomMemo::KeyDown(Word& Key, TShiftState Shift) {
    const bool ctrl = Shift.Contains(ssCtrl);
    // True for plain Enter with WantReturns and for Ctrl+Enter without it. Both break the line, so
    // they go straight to the edit handling instead of the inherited KeyDown. The other two
    // pairings take the inherited path.
    if (IsInplace() && Key == VK_RETURN && ctrl != ActiveProperties()->WantReturns())
        DoEditKeyDown(Key, Shift);
    else
        TqxCustomTextEdit::KeyDown(Key, Shift);
}

void TqxCustomMemo::DoEditKeyDown(Word& Key, TShiftState Shift) {
    TqxCustomTextEdit::DoEditKeyDown(Key, Shift);
    // The inherited handling may already have set Key to 0, which fails this test. Alt is excluded
    // too, as AltGr is reported as Ctrl with Alt.
    if (Key != 'A' || !Shift.Contains(ssCtrl) || Shift.Contains(ssShift) || Shift.Contains(ssAlt)) return;
    IqxInnerMemo* memo = GetInnerMemo();
    if (!memo || memo->GetLines()->Count() == 0) return;
    GetInnerTextEdit()->SelectAll();
    // Called while Key still holds its value; only then is it zeroed to mark the key as used.
    DoAfterKeyDown(Key, Shift);
    Key = 0;
}

void TqxCustomMemo::UpdateEditValueFromText() {
    // During a user action the value is left alone here.
    if (UserAction()) return;
    HideListSelection();
    SynchronizeEditValue();
    // Cleared last, so that a modified mark set while the value is synchronized does not remain.
    SetModifiedFlag(false);
}

void TqxCustomMemo::ClearSelection() {
    // An empty selection returns before DoEditing is asked, so it starts no edit. DoEditing is
    // asked for user actions only, and false from it leaves the text as it is.
    if (GetSelLength() == 0 || (UserAction() && !DoEditing())) return;
    {
        // The inner memo can read this flag through Clearing while the text is deleted. The block
        // ends before the value is updated, so the flag is down again by then.
        clearing_ = true;
        TScopeExit done([&] { clearing_ = false; });
        GetInnerTextEdit()->DeleteSelectedText();
    }
    UpdateEditValueFromText();
}

void TqxCustomMemo::CutToClipboard() {
    if (GetSelLength() == 0) return;
    // The copy must precede the deletion, which removes the selection. If ClearSelection is
    // refused, the text stays and the clipboard still holds the copy.
    GetInnerTextEdit()->CopySelectedText();
    ClearSelection();
}

void TqxCustomMemo::SetSelText(const String& AText) {
    IqxInnerTextEdit* inner = GetInnerTextEdit();
    if (!inner) return;
    String text = AText;
    const Integer maxLength = ActiveProperties()->MaxLength();
    // The limit applies to user actions only, and a MaxLength of 0 means none; text set in code is
    // not shortened.
    if (UserAction() && maxLength > 0) {
        String before;
        GetDisplayText(before);
        // The start is capped at the text's length, so substr stays in range.
        before = before.substr(0, std::min<size_t>(before.size(), static_cast<size_t>(inner->GetSelStart())));
        // Counted in UTF-16 characters, as the window counts its limit.
        const Integer room = maxLength - static_cast<Integer>(before.size());
        // With MaxLength 10 and 8 characters before the selection, room is 2: inserting "abcde"
        // would make 13, so only "ab" goes in. With no room left the call ends without touching
        // the selection.
        if (static_cast<Integer>(before.size() + text.size()) > maxLength) {
            if (room <= 0) return;
            text.resize(static_cast<size_t>(room));
        }
    }
    // Asked after the shortening, so an insertion with no room does not start an edit.
    if (UserAction() && !DoEditing()) return;
    inner->SetSelText(text);
    UpdateEditValueFromText();
}

void TqxCustomMemo::AdjustInnerEditPosition() {
    // Moving and aligning the memo can lead back into this method; the flag stops the nested call.
    if (adjusting_ || !InnerEdit()) return;
    adjusting_ = true;
    TScopeExit done([&] { adjusting_ = false; });
    TWinControl* memo = InnerEdit()->GetHostedControl();
    const TRect client = ViewInfo()->ClientRect;
    // The memo reaches two pixels beyond the client area on each side: a client area of (2, 2,
    // 183, 87) gives bounds of (0, 0, 185, 89).
    const TRect bounds(client.Left - 2, client.Top - 2, client.Right + 2, client.Bottom + 2);
    if (memo->BoundsRect() != bounds) memo->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    // The memo is larger than the client area: the alignment clips it to that area.
    TRect r = client;
    // A copy is passed because AlignControls takes the rectangle by reference and may change it.
    AlignControls(memo, r);
}

// Any fixed line count uses the inherited placement; only a count of 0 fills the client area
// directly.
void TqxCustomMemo::AdjustInnerControl() {
    if (ActiveProperties()->VisibleLineCount() != 0)
        TqxCustomTextEdit::AdjustInnerControl();
    else
        AdjustInnerEditPosition();
}

bool TqxCustomMemo::IsAutoHeight() { return !IsInplace() && ActiveProperties()->VisibleLineCount() >= 1; }

void TqxCustomMemo::InitializeViewData(TqxCustomEditViewData* AViewData) {
    TqxCustomTextEdit::InitializeViewData(AViewData);
    // Cleared after the inherited call, which could otherwise put them back.
    AViewData->HScrollBar = nullptr;
    AViewData->VScrollBar = nullptr;
}

void TqxCustomMemo::PropertiesChanged(TObject* Sender) {
    if (IsInnerEditUnavailable()) return;
    IqxInnerMemo* memo = GetInnerMemo();
    if (memo) {
        TqxCustomMemoProperties* properties = ActiveProperties();
        if (memo->GetScrollBars() != properties->ScrollBars()) {
            memo->SetScrollBars(properties->ScrollBars());
            // Scroll bars are part of the window's creation style, so an existing window is built
            // again. The comparison above keeps other setting changes from causing that.
            if (HandleAllocated()) RecreateWnd();
        }
        memo->SetWantReturns(properties->WantReturns());
        memo->SetWantTabs(properties->WantTabs());
        memo->SetWordWrap(properties->WordWrap());
    }
    // The inherited part runs last and so finds the inner memo with its new settings.
    TqxCustomTextEdit::PropertiesChanged(Sender);
}

void TqxCustomMemo::InnerEditChanged(TObject* Sender) {
    TqxCustomTextEdit::InnerEditChanged(Sender);
    PostUpdateInnerScrollBars();
}

void TqxCustomMemo::Scroll(TScrollBarKind AScrollBarKind, TScrollCode AScrollCode, Integer& AScrollPos) {
    IqxInnerTextEdit* inner = GetInnerTextEdit();
    if (!inner || !inner->GetHostedControl()->HandleAllocated()) return;
    HWND memo = inner->GetHostedControl()->WindowHandle();
    const auto code = static_cast<WPARAM>(AScrollCode);
    // Packed as Windows expects in a scroll message, code low and position high: position 12 with
    // scTrack, code 5, gives 0xC0005.
    const WPARAM position = (static_cast<WPARAM>(AScrollPos) << 16) | code;
    if (AScrollBarKind == sbVertical) {
        // Single steps use EM_LINESCROLL, which moves by whole lines: -1 is up, 1 is down. Other
        // vertical codes go to the memo's own window procedure.
        if (AScrollCode == scLineUp || AScrollCode == scLineDown)
            SendMessageW(memo, EM_LINESCROLL, 0, AScrollCode == scLineUp ? -1 : 1);
        else
            inner->PassToDefaultWindowProc(WM_VSCROLL, position, 0);
    } else {
        inner->PassToDefaultWindowProc(WM_HSCROLL, position, 0);
    }
    // The caller gets the position the memo really reached, and the editor's bars are then matched
    // to it.
    AScrollPos = GetScrollPos(memo, AScrollBarKind == sbVertical ? SB_VERT : SB_HORZ);
    UpdateInnerScrollBars(false);
}

void TqxCustomMemo::FontChanged() {
    TqxCustomTextEdit::FontChanged();
    // A new font changes the line height, and with it how many lines fit and how far the text
    // scrolls.
    UpdateInnerScrollBars(false);
}

void TqxCustomMemo::WndProc(TMessage& Message) {
    TqxCustomTextEdit::WndProc(Message);
    switch (Message.Msg) {
    case WM_WINDOWPOSCHANGED:
    case WM_NCCALCSIZE:
    case 0xB025: PostUpdateInnerScrollBars(); break;
    case WM_COMMAND:
        // An edit window tells its parent of scrolling by WM_COMMAND, with the notification code
        // in the high word.
        if (HIWORD(Message.WParam) == EN_HSCROLL || HIWORD(Message.WParam) == EN_VSCROLL) UpdateInnerScrollBars(false);
        break;
    default: break;
    }
}

// The value is the memo's text as the window holds it, without a line break
// after the last line, as typing later reads it.
void TqxCustomMemo::ReadState(TReader* Reader) {
    // The inherited call loads the stored properties first; only afterwards does the memo hold the
    // lines read below.
    TqxCustomTextEdit::ReadState(Reader);
    IqxInnerMemo* memo = GetInnerMemo();
    IqxInnerTextEdit* inner = GetInnerTextEdit();
    // Without lines the value is left as loading set it.
    if (!memo || !inner || memo->GetLines()->Count() == 0) return;
    Variant text;
    inner->ReadValue(text);
    Variant value;
    DisplayValueToEditValue(text, value, InternalFocused());
    SetEditValueField(value);
}

QV_DEFINE_CLASS(TqxCustomMemo) {}

// --- TqxMemo -------------------------------------------------------------------------------------

TqxMemo::TqxMemo(TComponent* AOwner) : TqxCustomMemo(AOwner, TqxCustomEditPropertiesClass::Of<TqxMemoProperties>()) {}

// Needs the inner memo to exist. The list is the memo's own, so changing it changes the text in
// the editor.
TStrings* TqxMemo::Lines() const { return GetInnerMemo()->GetLines(); }

QV_DEFINE_CLASS(TqxMemo) {
    using E = TqxMemo;
    c.Constructor<TComponent*>();
    c.Publish(L"Align");
    c.Publish(L"Anchors");
    c.Publish({L"Constraints", L"DragCursor", L"DragKind", L"DragMode", L"Enabled", L"ImeMode", L"ImeName"});
    // The setter copies the given lines into the existing list, so the caller keeps ownership of
    // its own.
    c.Property(L"Lines", &E::Lines, &E::SetLines);
    PublishEditorStyles(c);
    c.Publish({L"Visible", L"OnClick", L"OnContextPopup", L"OnDblClick", L"OnDragDrop", L"OnDragOver"});
    PublishEditorEventTail(c);
}

// TqxCustomDropDownEditProperties, TqxCustomDropDownEditViewData, the inner
// edit, the popup look-and-feel and TqxCustomDropDownEdit: opening through the
// posted show request, closing by reason, keys, mouse, focus, in-place
// activation and the remembered popup size.
#include "controls/editors/dropdown/drop_down_edit.h"

#include <algorithm>

#include "controls/editcore/edit_styles.h"
#include "controls/editcore/variant_utils.h"
#include "controls/foundation/shared_classes.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"
#include "framework/vcl/bitmap.h"
#include "framework/vcl/messages.h"

namespace {

// CloseUp and SyncLookupAfterPaste compare the current item before and after a selection with
// this, and raise a change only when the two differ.
bool SameKey(const Variant& A, const Variant& B) { return VariantsEqualBoolAsText(A, B); }

bool TakesListSelection(TqxPopupCloseReason AReason) {
    // These reasons carry the list's row into the editor. Closing with pcrCancel or pcrOther
    // leaves the value as it was.
    return AReason == pcrTab || AReason == pcrToggle || AReason == pcrAccept;
}

}  // namespace

// --- TqxCustomDropDownEditProperties -------------------------------------------

TqxCustomDropDownEditProperties::TqxCustomDropDownEditProperties(TPersistent* AOwner)
    : TqxCustomDropDownEditProperties(AOwner, TqxCustomEditPropertiesValuesClass::Of<TqxTextEditPropertiesValues>()) {}

TqxCustomDropDownEditProperties::TqxCustomDropDownEditProperties(TPersistent* AOwner,
                                                                 TqxCustomEditPropertiesValuesClass AValuesClass)
    : TqxCustomMaskEditProperties(AOwner, AValuesClass), buttonGlyph_(std::make_unique<TBitmap>()) {
    BeginUpdate();
    Buttons()->Add()->SetKind(bkDown);
    EndUpdate(false);
    // Taken after the button was added, because Changed finds the button through this index when
    // it switches between arrow and glyph.
    glyphButtonIndex_ = GetDropDownButtonIndex();
    // Connected last, so that a glyph change is handled only once the button and its index exist.
    buttonGlyph_->OnChange = TNotifyEvent(this, &TqxCustomDropDownEditProperties::GlyphChanged);
}

// The bitmap outlives this body as a member, so its handler is detached first and cannot call into
// properties that are being destroyed.
TqxCustomDropDownEditProperties::~TqxCustomDropDownEditProperties() { buttonGlyph_->OnChange = nullptr; }

void TqxCustomDropDownEditProperties::Assign(TPersistent* Source) {
    auto* source = dynamic_cast<TqxCustomDropDownEditProperties*>(Source);
    // A source of another class has none of the drop-down settings, so the inherited Assign alone
    // decides what can be copied.
    if (!source) {
        TqxCustomMaskEditProperties::Assign(Source);
        return;
    }
    BeginUpdate();
    // The update is closed on every way out, also when an assignment below throws. Otherwise the
    // properties would stay locked.
    TScopeExit endUpdate([this] { EndUpdate(); });
    TqxCustomMaskEditProperties::Assign(Source);
    SetButtonGlyph(source->ButtonGlyph());
    immediateDropDown_ = source->immediateDropDown_;
    immediatePopup_ = source->immediatePopup_;
    SetPopupAlignment(source->PopupAlignment());
    popupAutoSize_ = source->popupAutoSize_;
    SetPopupClientEdge(source->popupClientEdge_);
    SetPopupHeight(source->popupHeight_);
    SetPopupMinHeight(source->popupMinHeight_);
    SetPopupMinWidth(source->popupMinWidth_);
    SetPopupSizeable(source->popupSizeable_);
    SetPopupSysPanelStyle(source->popupSysPanelStyle_);
    SetPopupWidth(source->popupWidth_);
    postPopupValueOnTab_ = source->postPopupValueOnTab_;
    OnCloseQuery = source->OnCloseQuery;
    OnCloseUp = source->OnCloseUp;
    OnInitPopup = source->OnInitPopup;
    OnPopup = source->OnPopup;
}

// The picture is copied into the bitmap these properties own, so the caller keeps Value and the
// OnChange handler stays connected.
void TqxCustomDropDownEditProperties::SetButtonGlyph(TBitmap* Value) { buttonGlyph_->Assign(Value); }

TAlignment TqxCustomDropDownEditProperties::PopupAlignment() const {
    switch (popupAlignment_) {
    case 1: return taCenter;
    case 2: return taRightJustify;
    default: return taLeftJustify;
    }
}

void TqxCustomDropDownEditProperties::SetPopupAlignment(TAlignment Value) {
    const Byte stored = Value == taCenter ? 1 : Value == taRightJustify ? 2 : 0;
    if (popupAlignment_ == stored) return;
    popupAlignment_ = stored;
    // Both forms of the alignment are written together, since SetupPopupWindow reads the popup's
    // form and PopupAlignment reads the stored byte.
    popupHorzAlignment_ = stored == 1 ? phaCenter : stored == 2 ? phaRight : phaLeft;
    Changed();
}

void TqxCustomDropDownEditProperties::SetPopupClientEdge(bool Value) {
    if (popupClientEdge_ == Value) return;
    popupClientEdge_ = Value;
    Changed();
}

// The height is never below the minimum: with a minimum of 80, both 0 and 50 become 80. A height
// of 0, which lets the combo box popup follow its rows, therefore needs a minimum of 0.
void TqxCustomDropDownEditProperties::SetPopupHeight(Integer Value) { popupHeight_ = std::max(Value, popupMinHeight_); }

void TqxCustomDropDownEditProperties::SetPopupMinHeight(Integer Value) {
    popupMinHeight_ = std::max<Integer>(Value, 0);
    // The present height is passed through its setter again to obey the new minimum. Raising the
    // minimum to 80 lifts a height of 50 to 80, and lowering it later does not bring the 50 back.
    SetPopupHeight(popupHeight_);
}

void TqxCustomDropDownEditProperties::SetPopupMinWidth(Integer Value) {
    popupMinWidth_ = std::max<Integer>(Value, 0);
    SetPopupWidth(popupWidth_);
}

void TqxCustomDropDownEditProperties::SetPopupSizeable(bool Value) {
    if (popupSizeable_ == Value) return;
    popupSizeable_ = Value;
    Changed();
}

void TqxCustomDropDownEditProperties::SetPopupSysPanelStyle(bool Value) {
    if (popupSysPanelStyle_ == Value) return;
    popupSysPanelStyle_ = Value;
    Changed();
}

void TqxCustomDropDownEditProperties::SetPopupWidth(Integer Value) {
    if (Value < 0) Value = 0;
    // Unlike the height, a width of 0 ignores the minimum, because it means that no width is
    // requested. With a minimum of 50, 30 becomes 50 and 0 stays 0.
    if (Value > 0 && Value < popupMinWidth_) Value = popupMinWidth_;
    popupWidth_ = Value;
}

void TqxCustomDropDownEditProperties::Changed() {
    // Setting the button's glyph or kind below may report a change that leads back here. The flag
    // ends such a nested call at once, and the scope exit clears it even after an exception.
    if (changing_) return;
    changing_ = true;
    TScopeExit done([this] { changing_ = false; });
    // The glyph button shows the glyph while there is one.
    if (glyphButtonIndex_ >= 0 && glyphButtonIndex_ < Buttons()->Count()) {
        TqxEditButton* button = Buttons()->Items(glyphButtonIndex_);
        // An empty bitmap turns only a button of kind bkGlyph back into the arrow. A button that
        // was given some other kind keeps it.
        if (!buttonGlyph_->Empty()) {
            button->SetGlyph(buttonGlyph_.get());
            button->SetKind(bkGlyph);
        } else if (button->Kind() == bkGlyph) {
            button->SetKind(bkDown);
        }
    }
    // Passed on last, so that whoever is notified already finds the button in its new state.
    TqxCustomMaskEditProperties::Changed();
}

TqxCustomEditPopupWindowClass TqxCustomDropDownEditProperties::GetPopupWindowClass() const {
    return TqxCustomEditPopupWindowClass::Of<TqxCustomEditPopupWindow>();
}

TqxEditControlClass TqxCustomDropDownEditProperties::GetEditClass() const {
    return TqxEditControlClass(TqxCustomDropDownEdit::StaticClass());
}

TClass TqxCustomDropDownEditProperties::GetViewDataClass() const {
    return TqxCustomDropDownEditViewData::StaticClass();
}

QV_DEFINE_CLASS(TqxCustomDropDownEditProperties) {
    using P = TqxCustomDropDownEditProperties;
    c.Declare(L"ButtonGlyph", &P::ButtonGlyph, &P::SetButtonGlyph);
    c.Declare(L"ImmediateDropDown", &P::ImmediateDropDown, &P::SetImmediateDropDown).Default(true);
    c.Declare(L"ImmediatePopup", &P::ImmediatePopup, &P::SetImmediatePopup).Default(false);
    c.Declare(L"PopupAlignment", &P::PopupAlignment, &P::SetPopupAlignment).Default(taLeftJustify);
    c.Declare(L"PopupAutoSize", &P::PopupAutoSize, &P::SetPopupAutoSize).Default(true);
    c.Declare(L"PopupClientEdge", &P::PopupClientEdge, &P::SetPopupClientEdge).Default(false);
    c.Declare(L"PopupHeight", &P::PopupHeight, &P::SetPopupHeight).Default(0);
    c.Declare(L"PopupMinHeight", &P::PopupMinHeight, &P::SetPopupMinHeight).Default(0);
    c.Declare(L"PopupMinWidth", &P::PopupMinWidth, &P::SetPopupMinWidth).Default(0);
    c.Declare(L"PopupSizeable", &P::PopupSizeable, &P::SetPopupSizeable).Default(false);
    c.Declare(L"PopupSysPanelStyle", &P::PopupSysPanelStyle, &P::SetPopupSysPanelStyle).Default(false);
    c.Declare(L"PopupWidth", &P::PopupWidth, &P::SetPopupWidth).Default(0);
    c.Declare(L"PostPopupValueOnTab", &P::PostPopupValueOnTab, &P::SetPostPopupValueOnTab).Default(false);
    c.Declare(L"OnCloseQuery", &P::OnCloseQuery, &P::OnCloseQuery);
    c.Declare(L"OnCloseUp", &P::OnCloseUp, &P::OnCloseUp);
    c.Declare(L"OnInitPopup", &P::OnInitPopup, &P::OnInitPopup);
    c.Declare(L"OnPopup", &P::OnPopup, &P::OnPopup);
}

QV_DEFINE_CLASS(TqxCustomDropDownEditData) {}

// --- TqxCustomDropDownEditViewData ---------------------------------------------

void TqxCustomDropDownEditViewData::Calculate(TqxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, Integer Button,
                                              TShiftState Shift, TqxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) {
    // The inherited calculation has to come first, because Selected is then overwritten for the
    // drop-down case.
    TqxCustomTextEditViewData::Calculate(ACanvas, ABounds, P, Button, Shift, AViewInfo, AIsMouseEvent);
    auto* vi = dynamic_cast<TqxCustomTextEditViewInfo*>(AViewInfo);
    if (!vi) return;
    // The editor can be nil when only a view is being calculated. Transparency and a running
    // search then do not stand in the way of the selection.
    auto* edit = dynamic_cast<TqxCustomTextEdit*>(GetEdit());
    // A focused list-only editor shows its text as selected while the list is closed.
    vi->Selected = !IsInplace && TextProperties()->GetTextEditingMode() == qxtemItemsOnly && Focused &&
                   !(edit && edit->IsTransparent()) && !PopupOpen && !(edit && edit->SearchInProgress());
}

bool TqxCustomDropDownEditViewData::CanPressButton(TqxCustomEditViewInfo*, Integer AButtonVisibleIndex) {
    auto* properties = dynamic_cast<TqxCustomDropDownEditProperties*>(Properties);
    // While the popup is open under a hot editor the drop-down button refuses the press.
    // RefreshViewState sees that no button is pressed and closes the popup, instead of the press
    // opening it again.
    return !(HotPopup && properties && AButtonVisibleIndex == properties->GetDropDownButtonIndex());
}

QV_DEFINE_CLASS(TqxCustomDropDownEditViewData) { c.Constructor<TqxCustomEditProperties*, TqxContainerStyle*, bool>(); }

// --- TqxCustomDropDownInnerEdit ------------------------------------------------

void TqxCustomDropDownInnerEdit::Dispatch(TMessage& Message) {
    if (Message.Msg == CM_HINTSHOW) {
        // A non-zero answer keeps the hint away while the popup is open.
        TqxContainer* container = Container();
        Message.Result = container && container->HasPopupWindow() ? 1 : 0;
        if (Message.Result) return;
    }
    TqxCustomInnerTextEdit::Dispatch(Message);
}

QV_DEFINE_CLASS(TqxCustomDropDownInnerEdit) { c.Constructor<TComponent*>(); }

// --- TqxEditPopupControlLookAndFeel --------------------------------------------

TqxEditPopupControlLookAndFeel::TqxEditPopupControlLookAndFeel(TqxCustomDropDownEdit* AEdit)
    : TqxLookAndFeel(AEdit), edit_(AEdit) {}

TqxLookAndFeelKind TqxEditPopupControlLookAndFeel::ResolveKind() const {
    // A kind that was assigned explicitly wins. Only an unassigned one is derived from the way the
    // editor is drawn.
    if (AssignedValues().Contains(lfvKind) || !edit_) return TqxLookAndFeel::ResolveKind();
    // An in-place editor takes the kind from its active style, while a standalone one takes it
    // from the style of its first button.
    if (edit_->IsInplace()) {
        TqxContainerStyle* style = edit_->ActiveStyle();
        return style ? style->LookAndFeel()->GetKind() : lfStandard;
    }
    TqxCustomEditViewInfo* vi = edit_->GetViewInfo();
    if (!vi || vi->ButtonCount() == 0) return lfStandard;
    // Several button styles share one kind, so btsHotFlat and btsSimple both give lfFlat. A style
    // not listed here gives lfStandard, as does an editor without buttons.
    switch (vi->ButtonInfo(0)->Data.Style) {
    case btsFlat:
    case btsSimple:
    case btsHotFlat: return lfFlat;
    case btsUltraFlat: return lfUltraFlat;
    case btsOffice11: return lfOffice11;
    default: return lfStandard;
    }
}

bool TqxEditPopupControlLookAndFeel::ResolveNativeStyle() const {
    if (AssignedValues().Contains(lfvNativeStyle) || !edit_) return TqxLookAndFeel::ResolveNativeStyle();
    TqxCustomEditViewInfo* vi = edit_->GetViewInfo();
    return vi && vi->NativeStyle;
}

void TqxEditPopupControlLookAndFeel::Synchronize() {
    TqxLookAndFeelValues changed;
    // The kind resolved now is compared with the one in force, so only values that really differ
    // are reported. RefreshViewState calls this at every refresh, which makes the empty set a
    // common result.
    if (ResolveKind() != GetKind()) changed.Include(lfvKind);
    if (ResolveNativeStyle() != GetNativeStyle()) changed.Include(lfvNativeStyle);
    Changed(changed);
}

QV_DEFINE_CLASS(TqxEditPopupControlLookAndFeel) {}

// --- TqxCustomDropDownEdit: life -------------------------------------------------

TqxCustomDropDownEdit::TqxCustomDropDownEdit(TComponent* AOwner, TqxCustomEditPropertiesClass APropertiesClass,
                                             TqxInnerEditClass AInnerEditClass)
    : TqxCustomMaskEdit(AOwner, APropertiesClass,
                        AInnerEditClass ? AInnerEditClass : TqxInnerEditClass::Of<TqxCustomDropDownInnerEdit>(),
                        false) {
    InitializeDropDownEdit();
}

void TqxCustomDropDownEdit::InitializeDropDownEdit() {
    // A form designer gets no popup window, so popupWindow_ can be nil for the whole life of the
    // editor. Methods that may run at design time have to check it.
    if (!IsDesigning()) CreatePopupWindow();
    initialized_ = true;
    popupLookAndFeel_ = std::make_unique<TqxEditPopupControlLookAndFeel>(this);
    popupLookAndFeel_->OnChanged = TqxLookAndFeelChangedEvent(this, &TqxCustomDropDownEdit::PopupLookAndFeelChanged);
}

TqxCustomDropDownEdit::~TqxCustomDropDownEdit() {
    // A queued show request is withdrawn while the popup window still exists, since both the queue
    // lookup and the closing steps use it.
    CancelPendingPopup();
    if (popupWindow_) {
        // The events are cut before the window is destroyed, so that its going down cannot call
        // back into a half destroyed editor.
        ClearPopupWindowEvents();
        popupWindow_.reset();
    }
    if (popupLookAndFeel_) popupLookAndFeel_->OnChanged = nullptr;
    popupLookAndFeel_.reset();
}

void TqxCustomDropDownEdit::ClearPopupWindowEvents() {
    // These are the same five events that CreatePopupWindow connects. One added there has to be
    // cleared here too.
    popupWindow_->OnCloseQuery = nullptr;
    popupWindow_->OnClosed = nullptr;
    popupWindow_->OnClosing = nullptr;
    popupWindow_->OnShowed = nullptr;
    popupWindow_->OnShowing = nullptr;
}

void TqxCustomDropDownEdit::BeforeDestruction() {
    // The lookup data hears of the end while the editor is still complete, before the inherited
    // teardown begins.
    if (IqxTextEditLookupData* lookup = GetLookupData()) lookup->EditorDestroying();
    TqxCustomMaskEdit::BeforeDestruction();
}

void TqxCustomDropDownEdit::CreatePopupWindow() {
    // The properties choose the window class, so a descendant gets its own popup by overriding
    // GetPopupWindowClass. The editor owns the window through popupWindow_.
    popupWindow_.reset(ActiveProperties()->GetPopupWindowClass().Create(this));
    popupWindow_->SetCaptureFocus(ActiveProperties()->PopupWindowCapturesFocus());
    popupWindow_->SetTopMost(!IsInplace());
    popupWindow_->SetBiDiMode(BiDiMode());
    popupWindow_->OnCloseQuery = TCloseQueryEvent(this, &TqxCustomDropDownEdit::PopupWindowCloseQuery);
    popupWindow_->OnClosed = TNotifyEvent(this, &TqxCustomDropDownEdit::PopupWindowClosed);
    popupWindow_->OnClosing = TNotifyEvent(this, &TqxCustomDropDownEdit::PopupWindowClosing);
    popupWindow_->OnShowed = TNotifyEvent(this, &TqxCustomDropDownEdit::PopupWindowShowed);
    popupWindow_->OnShowing = TNotifyEvent(this, &TqxCustomDropDownEdit::PopupWindowShowing);
}

void TqxCustomDropDownEdit::CreateHandle() {
    TqxCustomMaskEdit::CreateHandle();
    // The list is prepared as soon as the editor has a window. PreparePopupWindow repeats this at
    // each opening, in case the properties have changed since.
    InitializeLookupList();
}

void TqxCustomDropDownEdit::DoStartDock(TObject*& DragObject) {
    CloseUp(pcrOther);
    TqxCustomMaskEdit::DoStartDock(DragObject);
}

void TqxCustomDropDownEdit::DestroyWnd() {
    // The popup is closed and its handle released before the editor's own window goes, so that no
    // open popup is left without its editor.
    CloseUp(pcrOther);
    if (popupWindow_) popupWindow_->DestroyPopupHandle();
    TqxCustomMaskEdit::DestroyWnd();
}

// --- State -----------------------------------------------------------------------

bool TqxCustomDropDownEdit::HasPopupWindow() const { return popupWindow_ && IsPopupWindowOpen(popupWindow_.get()); }

// The focus may move into the popup. Counting that as focused keeps the editor from acting as if
// the user had left it.
bool TqxCustomDropDownEdit::Focused() { return TqxCustomMaskEdit::Focused() || HasPopupWindow(); }

bool TqxCustomDropDownEdit::IsPopupRequestPending() {
    if (!popupWindow_ || !popupWindow_->HandleAllocated()) return false;
    MSG msg;
    // The message queue itself serves as the state, so no flag can get out of step with it.
    // PM_NOREMOVE leaves the request in place for the popup.
    return PeekMessageW(&msg, popupWindow_->WindowHandle(), CM_QX_SHOWPOPUP, CM_QX_SHOWPOPUP, PM_NOREMOVE) != FALSE;
}

void TqxCustomDropDownEdit::CancelPendingPopup() {
    if (!popupWindow_ || !popupWindow_->HandleAllocated()) return;
    MSG msg;
    if (!PeekMessageW(&msg, popupWindow_->WindowHandle(), CM_QX_SHOWPOPUP, CM_QX_SHOWPOPUP, PM_REMOVE)) return;
    // DropDown has already run OnInitPopup and prepared the lookup data when the request is
    // posted. A withdrawn request therefore goes through the same closing steps as a popup that
    // was shown, including OnCloseUp.
    PopupWindowClosed(popupWindow_.get());
}

void TqxCustomDropDownEdit::SetDroppedDown(bool AValue) {
    // Asking for the present state does nothing. A request still in the queue also blocks a second
    // DropDown, so OnInitPopup does not run twice for one opening.
    if (HasPopupWindow() == AValue) return;
    if (!AValue)
        CloseUp(pcrOther);
    else if (!IsPopupRequestPending())
        DropDown();
}

TqxCustomDropDownEditData* TqxCustomDropDownEdit::DropDownEditData() const {
    return dynamic_cast<TqxCustomDropDownEditData*>(EditData());
}

void TqxCustomDropDownEdit::InitializeEditData() {
    TqxCustomDropDownEditData* data = DropDownEditData();
    if (!data) return;
    // A fresh edit data starts with the sizes of the properties. PopupWindowClosed replaces them
    // once the user has dragged the popup.
    data->SizeRemembered = false;
    data->PopupWidth = ActiveProperties()->PopupWidth();
    data->PopupHeight = ActiveProperties()->PopupHeight();
}

IqxTextEditLookupData* TqxCustomDropDownEdit::PopupLookupList() {
    return UsesLookupData() && ActiveProperties()->UseLookupListInPopup() ? GetLookupData() : nullptr;
}

void TqxCustomDropDownEdit::PopupResizedByUser() {
    // The first flag covers the current opening, and PopupWindowClosed reads it to store the size.
    // The second outlasts the opening and is handed to the edit data by Deactivate.
    userResized_ = true;
    sizeRemembered_ = true;
}

void TqxCustomDropDownEdit::UpdateHotPopupState() {
    TqxCustomEditViewInfo* vi = GetViewInfo();
    // True while the popup is open and the pointer is over the editor. The button and MouseDown
    // use it to tell a press that should close the popup from one that should open it.
    hotPopup_ = HasPopupWindow() && vi && vi->ContainerState.Contains(qcsHot);
}

// --- Opening -----------------------------------------------------------------------

void TqxCustomDropDownEdit::DoInitPopup() {
    auto* own = static_cast<TqxCustomDropDownEditProperties*>(Properties());
    if (own->OnInitPopup.Assigned()) own->OnInitPopup(this);
    // With a repository item the active properties are a different object, so its handler runs
    // after the editor's own. Without this check a single handler would be called twice. The other
    // events below follow the same pattern.
    if (RepositoryItem() && ActiveProperties()->OnInitPopup.Assigned()) ActiveProperties()->OnInitPopup(this);
}

void TqxCustomDropDownEdit::DoPopup() {
    // Reset at each opening, so that a popup which closes without passing through CloseUp reports
    // pcrOther and not the reason of the time before.
    closeReason_ = pcrOther;
    auto* own = static_cast<TqxCustomDropDownEditProperties*>(Properties());
    if (own->OnPopup.Assigned()) own->OnPopup(this);
    if (RepositoryItem() && ActiveProperties()->OnPopup.Assigned()) ActiveProperties()->OnPopup(this);
}

void TqxCustomDropDownEdit::DoCloseQuery(bool& CanClose) {
    auto* own = static_cast<TqxCustomDropDownEditProperties*>(Properties());
    // Both handlers share CanClose, so the repository item's handler sees the first answer and has
    // the last word.
    if (own->OnCloseQuery.Assigned()) own->OnCloseQuery(this, CanClose);
    if (RepositoryItem() && ActiveProperties()->OnCloseQuery.Assigned())
        ActiveProperties()->OnCloseQuery(this, CanClose);
}

void TqxCustomDropDownEdit::DoCloseUp() {
    DoClosePopup(closeReason_);
    auto* own = static_cast<TqxCustomDropDownEditProperties*>(Properties());
    if (own->OnCloseUp.Assigned()) own->OnCloseUp(this);
    if (RepositoryItem() && ActiveProperties()->OnCloseUp.Assigned()) ActiveProperties()->OnCloseUp(this);
}

void TqxCustomDropDownEdit::DropDown() {
    if (!popupWindow_ || !HandleAllocated() || !IsWindowVisible(WindowHandle())) return;
    // The event comes before CanDropDown, so changes made by its handler count in that decision.
    // It can thus be raised without a popup following.
    DoInitPopup();
    if (!CanDropDown()) return;
    if (UsesLookupData()) GetLookupData()->BeforeDropDown();
    PreparePopupWindow();
    popupWindow_->HandleNeeded();
    popupWindow_->SetFocusedControl(GetPopupFocusedControl());
    // The request is posted, not sent, so the popup opens only after the current message is
    // finished. Until then IsPopupRequestPending finds it, and CancelPendingPopup can take it
    // back.
    PostMessageW(popupWindow_->WindowHandle(), CM_QX_SHOWPOPUP, 0, 0);
}

TWinControl* TqxCustomDropDownEdit::GetPopupFocusedControl() {
    TqxCustomDropDownEditProperties* properties = ActiveProperties();
    // The list gets the focus only if the popup window captures it. Otherwise the focus stays in
    // the inner edit and the user can go on typing while the list is open.
    if (GetLookupData() && properties->UseLookupListInPopup() && properties->PopupWindowCapturesFocus())
        if (TWinControl* list = GetLookupData()->GetListControl()) return list;
    return InnerEdit() ? InnerEdit()->GetHostedControl() : nullptr;
}

void TqxCustomDropDownEdit::InitializeLookupList() {
    if (!popupWindow_ || !GetLookupData() || IsDesigning() || !ActiveProperties()->UseLookupListInPopup()) return;
    GetLookupData()->PrepareList(popupWindow_.get());
}

void TqxCustomDropDownEdit::SetupPopupWindow() {
    TqxCustomDropDownEditProperties* properties = ActiveProperties();
    TqxCustomEditPopupWindow* popup = popupWindow_.get();
    popup->SetOwnerParent(Parent());
    popup->SetDirection(properties->PopupDirection());
    popup->SetAlignHorz(properties->PopupHorzAlignment());
    popup->SetAlignVert(properties->PopupVertAlignment());
    popup->SetHasClientEdge(properties->PopupClientEdge());
    popup->SetMinimumHeight(properties->PopupMinHeight());
    popup->SetMinimumWidth(properties->PopupMinWidth());
    popup->SetFitContent(properties->PopupAutoSize());
    popup->SetUserSizeable(properties->PopupSizeable());
    popup->SetShowSysPanel(properties->PopupSysPanelStyle());
    TqxCustomDropDownEditData* data = DropDownEditData();
    // A sizeable popup of an in-place editor takes its size from the edit data, where
    // PopupWindowClosed stores what the user dragged. Other popups take it from the properties.
    if (IsInplace() && properties->PopupSizeable() && data) {
        popup->SetRequestedWidth(data->PopupWidth);
        popup->SetRequestedHeight(data->PopupHeight);
    } else {
        popup->SetRequestedWidth(properties->PopupWidth());
        popup->SetRequestedHeight(properties->PopupHeight());
    }
    auto* style = dynamic_cast<TqxEditStyle*>(ActiveStyle());
    popup->SetShowCloseButton(style && style->GetRootPopupOption());
    // Border, theme and shadow come from the editor's view info, so the popup matches the editor
    // as it is painted.
    if (TqxCustomEditViewInfo* vi = GetViewInfo()) {
        popup->SetFrameStyle(vi->PopupBorderStyle);
        popup->SetThemedPaint(vi->NativeStyle);
        popup->SetDropShadow(vi->Shadow);
    }
}

void TqxCustomDropDownEdit::SetPopupContentBounds(const TRect& R) {
    if (IqxTextEditLookupData* lookup = GetLookupData()) lookup->SetListBounds(R);
}

void TqxCustomDropDownEdit::PreparePopupWindow() {
    TqxCustomEditPopupWindow* popup = popupWindow_.get();
    // Read again at each opening, because the properties may have changed since the window was
    // created.
    popup->SetCaptureFocus(ActiveProperties()->PopupWindowCapturesFocus());
    InitializeLookupList();
    SetupPopupWindow();
    // The order matters: the position depends on the size, and fitting to the work area may change
    // both. The bounds are therefore set last, with the width and height read back from the popup.
    popup->FitToChildren();
    TPoint p;
    popup->CalculatePosition(p);
    popup->FitToWorkArea(p);
    popup->SetBounds(p.X, p.Y, popup->Width(), popup->Height());
    popup->UpdateAfterResize();
    // The content is laid out only now, when the client rectangle belongs to the final size.
    SetPopupContentBounds(popup->ViewInfo()->ClientRect);
    popup->SetWindowRegion();
    if (TCustomForm* form = GetParentForm(this)) {
        // The popup is a window of its own and does not inherit the form's translucency, so these
        // settings are copied.
        popup->SetAlphaBlend(form->AlphaBlend());
        popup->SetAlphaBlendValue(form->AlphaBlendValue());
        popup->SetTransparentColor(form->TransparentColor());
        popup->SetTransparentColorValue(form->TransparentColorValue());
    }
}

void TqxCustomDropDownEdit::GetPopupOwnerRect(TRect& R) {
    GetHotTrackBounds(R);
    if (HasShadow()) R.Right += kEditPopupShadowWidth;
    // The rectangle is moved from the editor's coordinates to those of its parent. An editor at
    // 10, 20 with a rectangle of 0, 0, 100, 21 gives 10, 20, 110, 41.
    R = TRect(R.Left + Left(), R.Top + Top(), R.Right + Left(), R.Bottom + Top());
}

void TqxCustomDropDownEdit::PopupWindowShowed(TObject*) {
    // The editor is refreshed first, because CreateViewData now finds the popup open, and that
    // changes how a list-only editor shows its selection.
    RefreshContainer(false);
    popupWindow_->CalculateViewInfo();
    SetPopupContentBounds(popupWindow_->ViewInfo()->ClientRect);
    DoPopup();
    UpdateDrawnValue();
    TqxCustomDropDownEditProperties* properties = ActiveProperties();
    if (UsesLookupData() && SearchInProgress() && properties->ImmediateDropDown() &&
        properties->PopupWindowCapturesFocus()) {
        String text;
        GetDisplayText(text);
        // Only the text before the selection was typed; the rest may be a completion. For "Berlin"
        // with the selection starting at 3, the list is matched with "Ber". The minimum guards
        // against a start past the end.
        GetLookupData()->SyncListWithTypedText(text.substr(0, std::min<size_t>(text.size(), SelStart())));
    }
    // Cleared at the end, so that size changes made while the popup was being shown do not count
    // as the user's.
    userResized_ = false;
}

// --- Closing -----------------------------------------------------------------------

void TqxCustomDropDownEdit::CloseUp(TqxPopupCloseReason AReason) {
    // Callers may ask for closing at any time, as nothing happens without an open popup. A request
    // still in the queue is not touched here; CancelPendingPopup deals with that.
    if (!HasPopupWindow()) return;
    {
        // Change events are held back while the value is selected and posted. The lock ends with
        // this block, before the popup closes.
        LockChangeEvents(true);
        TScopeExit unlock([this] { LockChangeEvents(false); });
        if (TakesListSelection(AReason)) {
            if (UsesLookupData()) {
                Variant previous;
                // The item is noted before the selection, since accepting the row that was already
                // current must not count as a change.
                GetLookupData()->GetCurrentItemValue(previous);
                {
                    // The selection itself raises no click. SetModifiedAndClick below raises it
                    // once, and only if the item has changed.
                    LockClick(true);
                    TScopeExit unlockClick([this] { LockClick(false); });
                    GetLookupData()->SelectListItem();
                }
                Variant current;
                GetLookupData()->GetCurrentItemValue(current);
                // A pick the editing check refused left the editor unmodified.
                if (UserModified() && !SameKey(previous, current)) SetModifiedAndClick();
            }
            // With PostOnPopupClosed the value is posted later, in PopupWindowClosed. Checking it
            // here keeps one selection from being posted twice.
            if (!ActiveProperties()->PostOnPopupClosed() && ActiveProperties()->ImmediatePost() && CanPostEditValue())
                CommitEditValue(true);
        }
    }
    // Stored before the window closes, because DoCloseUp hands it on from within the closing
    // events.
    closeReason_ = AReason;
    popupWindow_->ClosePopup();
}

void TqxCustomDropDownEdit::PopupWindowCloseQuery(TObject*, bool& CanClose) { DoCloseQuery(CanClose); }

void TqxCustomDropDownEdit::PopupWindowClosed(TObject*) {
    TqxCustomDropDownEditProperties* properties = ActiveProperties();
    // The size is kept only if the user changed it during this opening. An in-place editor writes
    // it to its edit data, any other to the properties, whose setters apply the minimum sizes.
    if (properties->PopupSizeable() && userResized_) {
        if (TqxCustomDropDownEditData* data = IsInplace() ? DropDownEditData() : nullptr) {
            data->SizeRemembered = true;
            data->PopupWidth = popupWindow_->Width();
            data->PopupHeight = popupWindow_->Height();
        } else {
            properties->SetPopupWidth(popupWindow_->Width());
            properties->SetPopupHeight(popupWindow_->Height());
        }
    }
    if (UsesLookupData()) GetLookupData()->ResetListSelection();
    if (properties->GetTextEditingMode() == qxtemItemsOnly) RefreshContainer(false);
    // An OnCloseUp handler may destroy the editor. The link's Ref is then nil, and no member may
    // be touched after that point.
    TqxObjectLink* link = qxAddObjectLink(this);
    TScopeExit release([&] { qxRemoveObjectLink(link); });
    DoCloseUp();
    if (!link->Ref) return;
    {
        LockChangeEvents(true);
        TScopeExit unlock([this] { LockChangeEvents(false); });
        // This is the postponed posting that CloseUp left out. It runs after the closing events,
        // so their handlers can still change the value, which is checked before it is committed.
        if (properties->PostOnPopupClosed() && properties->ImmediatePost() && CanPostEditValue() &&
            CheckEnteredValue(true))
            CommitEditValue(false);
    }
    RefreshContainer(false);
}

// --- Keys --------------------------------------------------------------------------

void TqxCustomDropDownEdit::DoEditKeyDown(Word& Key, TShiftState Shift) {
    const bool alt = Shift.Contains(ssAlt);
    // Alt with an up or down arrow toggles the popup, and so does F4 alone. Alt+F4 is left alone,
    // as it closes the window in Windows.
    if (((Key == VK_UP || Key == VK_DOWN) && alt) || (Key == VK_F4 && !alt)) {
        if (HasPopupWindow())
            CloseUp(pcrToggle);
        else
            SetDroppedDown(true);
        Key = 0;
    } else if ((Key == VK_RETURN || Key == VK_ESCAPE) && !alt && HasPopupWindow()) {
        SetClosedByKey(true);
        SetUserAction(true);
        TScopeExit clear([this] { SetUserAction(false); });
        // Return takes the list's row only if editing is allowed. If it is refused, the popup
        // closes as if cancelled.
        if (Key == VK_RETURN && DoEditing())
            CloseUp(pcrAccept);
        else
            CloseUp(pcrCancel);
        // An OnCloseQuery handler can keep the popup open. Only a popup that really closed uses up
        // the key; otherwise it goes on to the inherited handling.
        if (!HasPopupWindow()) {
            if (Key == VK_ESCAPE && MouseCapture()) SetMouseCapture(false);
            Key = 0;
        }
    }
    if (Key != 0) TqxCustomMaskEdit::DoEditKeyDown(Key, Shift);
}

void TqxCustomDropDownEdit::DoEditKeyPress(WideChar& Key) {
    TqxCustomDropDownEditProperties* properties = ActiveProperties();
    // Characters from 32 on open the list. Control characters such as Backspace, 8, edit the text
    // without opening it.
    if (Key >= 32 && properties->ImmediateDropDown() && !HasPopupWindow()) {
        SetDroppedDown(true);
        if (properties->PopupWindowCapturesFocus() && Key != VK_RETURN && CanDropDown() && GetPopupFocusedControl()) {
            // The popup is about to take the focus, so the character is posted to it. It stands in
            // the queue behind the show request and arrives once the popup is open. Clearing Key
            // keeps the editor from typing it as well.
            PostMessageW(popupWindow_->Handle(), CM_QX_POPUPFORWARDCHAR, Key, 0);
            Key = 0;
        }
    }
    if (Key != 0) TqxCustomMaskEdit::DoEditKeyPress(Key);
}

bool TqxCustomDropDownEdit::IsEditorKey(Word Key, TShiftState Shift) {
    if (TqxCustomMaskEdit::IsEditorKey(Key, Shift)) return true;
    if (!IsInplace() || !HasPopupWindow()) return false;
    // While an in-place popup is open the editor claims these keys before its container can.
    // Return, 13, and Escape, 27, thus reach DoEditKeyDown and close the popup.
    return Shift.Contains(ssAlt) || Shift.Contains(ssCtrl) || Key < 32 || Key > 255;
}

void TqxCustomDropDownEdit::BeforeTabNavigation(TShiftState Shift) {
    // The row has to be taken before the focus moves. Once it has moved, DoExit closes with
    // pcrOther, which drops the row.
    if (HasPopupWindow() && ActiveProperties()->PostPopupValueOnTab()) CloseUp(pcrTab);
    TqxCustomMaskEdit::BeforeTabNavigation(Shift);
}

// --- Mouse -------------------------------------------------------------------------

void TqxCustomDropDownEdit::DoButtonDown(Integer AButtonVisibleIndex) {
    TqxCustomMaskEdit::DoButtonDown(AButtonVisibleIndex);
    if (AButtonVisibleIndex == ActiveProperties()->GetDropDownButtonIndex()) SetDroppedDown(true);
}

void TqxCustomDropDownEdit::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    // The inherited handling may run event handlers that destroy the editor, so the link is
    // checked before any member is used.
    TqxObjectLink* link = qxAddObjectLink(this);
    TScopeExit release([&] { qxRemoveObjectLink(link); });
    TqxCustomMaskEdit::MouseDown(Button, Shift, X, Y);
    // The press that activates an in-place editor does not also open its list.
    if (!link->Ref || activatingByMouse_ || Button != mbLeft) return;
    TqxCustomEditViewInfo* vi = GetViewInfo();
    const TRect r = vi ? vi->ClientRect : TRect();
    // Right and bottom edges lie outside. Without view info the rectangle is empty, so no point
    // falls into it.
    const bool inClient = X >= r.Left && X < r.Right && Y >= r.Top && Y < r.Bottom;
    // A hot popup was open when the press began, and that press closes it. Without the check on
    // hotPopup_ the same click would open it again.
    if (inClient && ActiveProperties()->DropDownOnClick() && !HasPopupWindow() && !hotPopup_ && IsFocused())
        SetDroppedDown(true);
}

bool TqxCustomDropDownEdit::RefreshViewState(const TPoint& P, Integer AButton, TShiftState AShift, bool AIsMouseEvent) {
    // Runs first, because it decides which button is pressed, and the test below relies on that.
    const bool result = TqxCustomMaskEdit::RefreshViewState(P, AButton, AShift, AIsMouseEvent);
    const bool leftHeld = AButton == qxcmbLeft && AShift.Contains(ssLeft);
    // A second press on the button closes: the view data refused to press it.
    if (HasPopupWindow() && AIsMouseEvent && leftHeld && GetButtonIndexAt(P) != -1 && GetViewInfo() &&
        GetViewInfo()->PressedButton == -1)
        CloseUp(pcrOther);
    // The state is left alone while the left button is down, so the button and MouseDown still see
    // whether the popup was open before the press.
    if (AIsMouseEvent && !leftHeld) UpdateHotPopupState();
    if (popupLookAndFeel_) popupLookAndFeel_->Synchronize();
    return result;
}

bool TqxCustomDropDownEdit::DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) {
    if (TqxCustomMaskEdit::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
    if (!CanChangeLookupItem(true) || !HasPopupWindow() || !UsesLookupData() || GetLookupData()->HasNoItems())
        return false;
    TWinControl* list = GetLookupData()->GetListControl();
    if (!list || !list->HandleAllocated()) return false;
    // The wheel message reaches the editor, so it is passed on to the list. The distance goes into
    // the high word, and the cast to short keeps the sign of a backward turn such as -120.
    SendMessageW(list->WindowHandle(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<short>(WheelDelta)),
                 MAKELPARAM(MousePos.X, MousePos.Y));
    return true;
}

bool TqxCustomDropDownEdit::CanChangeLookupItem(bool AByMouseWheel) {
    if (IsDestroying() || IsInnerEditUnavailable()) return false;
    // An in-place editor with a closed list leaves stepping through the items to its container,
    // unless the step comes from the mouse wheel.
    return !(IsInplace() && !AByMouseWheel && !HasPopupWindow());
}

// --- Focus and activation --------------------------------------------------------------

void TqxCustomDropDownEdit::FocusChanged() {
    if (!ActiveProperties()->PopupWindowCapturesFocus()) {
        TWinControl* inner = InnerEdit() ? InnerEdit()->GetHostedControl() : nullptr;
        // If the popup does not capture the focus, the focus has to stay in the inner edit, and
        // its loss closes the list. A capturing popup takes the focus itself, so this test would
        // close it at once.
        if (!inner || !inner->HandleAllocated() || GetFocus() != inner->WindowHandle()) CloseUp(pcrOther);
    }
    TqxCustomMaskEdit::FocusChanged();
}

void TqxCustomDropDownEdit::DoExit() {
    CloseUp(pcrOther);
    TqxCustomMaskEdit::DoExit();
}

void TqxCustomDropDownEdit::ContainerStyleChanged(TObject* Sender) {
    TqxCustomMaskEdit::ContainerStyleChanged(Sender);
    // The look and feel is created only after the inherited constructor has run, so a style change
    // during construction finds none.
    if (HandleAllocated() && popupLookAndFeel_) popupLookAndFeel_->Synchronize();
}

TqxCustomEditViewData* TqxCustomDropDownEdit::CreateViewData() {
    TqxCustomEditViewData* data = TqxCustomMaskEdit::CreateViewData();
    if (auto* dropDown = dynamic_cast<TqxCustomDropDownEditViewData*>(data)) {
        // The view data cannot ask for the popup, so it is told here. PopupOpen affects the
        // selection it shows, and HotPopup whether the button can be pressed.
        dropDown->PopupOpen = HasPopupWindow();
        dropDown->HotPopup = hotPopup_;
    }
    return data;
}

void TqxCustomDropDownEdit::Activate(TqxCustomEditData*& AEditData) {
    TqxCustomMaskEdit::Activate(AEditData);
    TqxCustomDropDownEditData* data = DropDownEditData();
    // The remembered size counts only while the popup is sizeable. Deactivate writes the flag
    // back, so it survives until the cell is edited again.
    sizeRemembered_ = data && data->SizeRemembered && ActiveProperties()->PopupSizeable();
    if (ActiveProperties()->ImmediatePopup()) SetDroppedDown(true);
}

void TqxCustomDropDownEdit::ActivateByKey(WideChar Key, TqxCustomEditData*& AEditData) {
    TqxCustomMaskEdit::ActivateByKey(Key, AEditData);
    TqxCustomDropDownEditProperties* properties = ActiveProperties();
    // With ImmediatePopup on, Activate has the task of opening, so no request is made here.
    if (Key >= 32 && properties->ImmediateDropDown() && !properties->ImmediatePopup() && !CanSendActivationKey(Key))
        SetDroppedDown(true);
    // The character that started the editing is not sent to the inner edit in this case. It is
    // posted to the popup, behind the show request, so that it is not lost.
    if (!CanSendActivationKey(Key) && CanDropDown() && GetPopupFocusedControl())
        PostMessageW(popupWindow_->Handle(), CM_QX_POPUPFORWARDCHAR, Key, 0);
}

void TqxCustomDropDownEdit::ActivateByMouse(TShiftState Shift, Integer X, Integer Y, TqxCustomEditData*& AEditData) {
    // MouseDown reads this flag to recognize the activating press. The scope exit clears it even
    // if the activation throws.
    activatingByMouse_ = true;
    TScopeExit clear([this] { activatingByMouse_ = false; });
    TqxCustomMaskEdit::ActivateByMouse(Shift, X, Y, AEditData);
}

bool TqxCustomDropDownEdit::Deactivate() {
    CloseUp(pcrOther);
    // The flag is saved before the inherited call, while the edit data is still attached to the
    // editor.
    if (TqxCustomDropDownEditData* data = DropDownEditData()) data->SizeRemembered = sizeRemembered_;
    const bool result = TqxCustomMaskEdit::Deactivate();
    // Comes last, so that no request left in the queue opens a popup for an editor that is no
    // longer active.
    CancelPendingPopup();
    return result;
}

bool TqxCustomDropDownEdit::CanSendActivationKey(WideChar AKey) {
    TqxCustomDropDownEditProperties* properties = ActiveProperties();
    // Characters are held back when typing opens a popup that takes the focus, because they belong
    // to the popup then. Return is let through in any case.
    return !(properties->ImmediateDropDown() && properties->PopupWindowCapturesFocus() && AKey != VK_RETURN);
}

// --- Properties, paste ----------------------------------------------------------------

void TqxCustomDropDownEdit::PropertiesChanged(TObject* Sender) {
    if (!ActiveProperties()->PopupSizeable()) sizeRemembered_ = false;
    // An open popup is sized and placed anew at once, so changed settings do not wait for the next
    // opening.
    if (HasPopupWindow()) PreparePopupWindow();
    TqxCustomMaskEdit::PropertiesChanged(Sender);
}

void TqxCustomDropDownEdit::PasteFromClipboard() {
    // Only a paste by the user may open the list. One made by code just changes the text.
    if (!UserAction()) {
        TqxCustomMaskEdit::PasteFromClipboard();
        return;
    }
    const String before = GetMaskedText();
    TqxCustomMaskEdit::PasteFromClipboard();
    // An unchanged text means that the paste was refused or brought the same value, and that is no
    // reason to open the list.
    if (GetMaskedText() == before || !ActiveProperties()->ImmediateDropDown() || HasPopupWindow()) return;
    SetDroppedDown(true);
    // The list is not open yet, as its own request is still queued. This message is posted after
    // it, so SyncLookupAfterPaste runs when the popup has had its turn.
    if (UsesLookupData() && HandleAllocated()) PostMessageW(WindowHandle(), CM_QX_SYNCLOOKUPAFTERPASTE, 0, 0);
}

void TqxCustomDropDownEdit::SyncLookupAfterPaste() {
    // The popup may have failed to open or been closed again by the time the message arrives.
    if (!HasPopupWindow() || !UsesLookupData()) return;
    Variant previous;
    GetLookupData()->GetCurrentItemValue(previous);
    {
        LockClick(true);
        TScopeExit unlock([this] { LockClick(false); });
        GetLookupData()->SyncSelection();
    }
    Variant current;
    GetLookupData()->GetCurrentItemValue(current);
    if (!SameKey(previous, current)) SetModifiedAndClick();
    String text;
    GetDisplayText(text);
    switch (ActiveProperties()->GetTextEditingMode()) {
    case qxtemFreeText:
        // Free text is treated as a search result only if it is an item and the caret is at its
        // end. After pasting "Berlin" that means caret position 6 and an item of that text.
        SetSearchSelection(GetCaretIndex() == static_cast<Integer>(text.size()) && GetLookupData()->IsItemText(text));
        break;
    case qxtemItemsOnly: SetSearchSelection(true); break;
    default: break;
    }
}

void TqxCustomDropDownEdit::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case CM_HINTSHOW:
        if (HasPopupWindow()) {
            Message.Result = 1;
            return;
        }
        break;
    case CM_QX_SYNCLOOKUPAFTERPASTE: SyncLookupAfterPaste(); return;
    case CM_BIDIMODECHANGED:
        // The inherited handling comes first so that BiDiMode already returns the new direction
        // when it is copied to the popup.
        TqxCustomMaskEdit::Dispatch(Message);
        if (popupWindow_) popupWindow_->SetBiDiMode(BiDiMode());
        return;
    default: break;
    }
    TqxCustomMaskEdit::Dispatch(Message);
}

QV_DEFINE_CLASS(TqxCustomDropDownEdit) {}

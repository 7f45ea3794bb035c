// TqxCustomBlobEditProperties, the popup memo and picture, the popup window,
// TqxCustomBlobEdit and TqxBlobEdit, and the registration of the "BlobEdit" kind.
#include "controls/editors/textmedia/blob_edit.h"

#include "controls/editcore/edit_published.h"
#include "controls/editcore/edit_repository.h"
#include "controls/editcore/edit_texts.h"
#include "controls/editors/textmedia/blob_edit_view_info.h"
#include "controls/editors/textmedia/image_value.h"
#include "controls/foundation/class_registries.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/filer.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/units.h"

namespace {

// Runs at unit start through QV_UNIT below, so the caption handed to the registry is the one
// GetEditText gives at that moment.
void StartBlobEdit() {
    EditorPropertiesRegistry()->Register(TqxBlobEditProperties::StaticClass(), GetEditText(sqxSEditRepositoryBlobItem));
}

}  // namespace

// The registration stays until the registry itself goes; the icons go.
QV_UNIT(kUnitEditors + 62, EditorsBlobEdit, StartBlobEdit, FreeBlobImages);

// --- TqxCustomBlobEditProperties -------------------------------------------------------------

TqxCustomBlobEditProperties::TqxCustomBlobEditProperties(TPersistent* AOwner) : TqxCustomPopupEditProperties(AOwner) {
    SetImmediatePopup(true);
    SetPopupMinWidth(160);
    SetPopupMinHeight(140);
    // The first registered graphic class, or a null class when none is registered.
    // SetPictureGraphicClass and the streamed name can replace it later.
    pictureGraphicClass_ = GetDefaultGraphicClass();
}

// A source of another type is left wholly to the base class. A blob source is copied inside one
// BeginUpdate/EndUpdate pair, and the scope guard closes that pair even when a setter throws.
void TqxCustomBlobEditProperties::Assign(TPersistent* Source) {
    auto* source = dynamic_cast<TqxCustomBlobEditProperties*>(Source);
    if (!source) {
        TqxCustomPopupEditProperties::Assign(Source);
        return;
    }
    BeginUpdate();
    TScopeExit done([&] { EndUpdate(); });
    TqxCustomPopupEditProperties::Assign(Source);
    // Fields assigned directly do not call Changed(). Kind, paint style and graphic class go
    // through their setters, which do so when the value differs, and the kind setter also adjusts
    // the button.
    alwaysSaveData_ = source->alwaysSaveData_;
    SetBlobEditKind(source->blobEditKind_);
    SetBlobPaintStyle(source->blobPaintStyle_);
    memoAutoReplace_ = source->memoAutoReplace_;
    memoCharCase_ = source->memoCharCase_;
    memoMaxLength_ = source->memoMaxLength_;
    memoOEMConvert_ = source->memoOEMConvert_;
    memoScrollBars_ = source->memoScrollBars_;
    memoWantReturns_ = source->memoWantReturns_;
    memoWantTabs_ = source->memoWantTabs_;
    memoWordWrap_ = source->memoWordWrap_;
    pictureAutoSize_ = source->pictureAutoSize_;
    pictureFilter_ = source->pictureFilter_;
    SetPictureGraphicClass(source->pictureGraphicClass_);
    pictureTransparency_ = source->pictureTransparency_;
    showExPopupItems_ = source->showExPopupItems_;
    showPicturePopup_ = source->showPicturePopup_;
    OnAssignPicture = source->OnAssignPicture;
    OnGetGraphicClass = source->OnGetGraphicClass;
}

// Keeps the first button in step with the kind: a down arrow for memo and picture, the two kinds
// CanDropDown accepts, and an ellipsis for the rest.
void TqxCustomBlobEditProperties::SetBlobEditKind(TqxBlobEditKind Value) {
    if (blobEditKind_ == Value) return;
    blobEditKind_ = Value;
    // The collection may be empty, so Items(0) needs this test. bekAuto gets the ellipsis here as
    // well; ResolveBlobEditKind changes it to the arrow once the data turns out to be a memo or a
    // picture.
    if (Buttons()->Count() > 0)
        Buttons()->Items(0)->SetKind(Value == bekMemo || Value == bekPict ? bkDown : bkEllipsis);
    Changed();
}

void TqxCustomBlobEditProperties::SetBlobPaintStyle(TqxBlobPaintStyle Value) {
    if (blobPaintStyle_ == Value) return;
    blobPaintStyle_ = Value;
    Changed();
}

void TqxCustomBlobEditProperties::SetPictureGraphicClass(TGraphicClass Value) {
    if (pictureGraphicClass_ == Value) return;
    pictureGraphicClass_ = Value;
    Changed();
}

String TqxCustomBlobEditProperties::PictureGraphicClassName() const {
    return pictureGraphicClass_ ? pictureGraphicClass_.ClassName() : String();
}

// An empty name clears the class, while a name that FindGraphicClass does not know leaves the
// current class as it is.
void TqxCustomBlobEditProperties::SetPictureGraphicClassName(const String& Value) {
    if (Value.empty()) {
        SetPictureGraphicClass(nullptr);
        return;
    }
    if (TGraphicClass found = FindGraphicClass(Value)) SetPictureGraphicClass(found);
}

TGraphicClass TqxCustomBlobEditProperties::GetDefaultGraphicClass() const {
    const auto& classes = RegisteredGraphicClasses();
    return classes.empty() ? TGraphicClass() : classes.front();
}

// Settles the class in three steps: the property, then TBitmap if the property is null and the
// picture comes from the clipboard, then the event, whose handler has the last word. Without a
// paste the result can stay null.
TGraphicClass TqxCustomBlobEditProperties::GetGraphicClass(TObject* AItem, Integer ARecordIndex,
                                                           bool APastingFromClipboard) {
    TGraphicClass result = pictureGraphicClass_;
    if (!result && APastingFromClipboard) result = TGraphicClass::Of<TBitmap>();
    OnGetGraphicClass(AItem, ARecordIndex, APastingFromClipboard, result);
    return result;
}

// The stored BlobEditKind stays automatic, so a form keeps it so.
TqxBlobEditKind TqxCustomBlobEditProperties::ResolveBlobEditKind() {
    if (blobEditKind_ != bekAuto) return blobEditKind_;
    // Under bekAuto the kind comes from the data provider. While that cannot be known the answer
    // stays bekAuto, which callers take as no popup and an empty display text, rather than a guess
    // that would have to be undone.
    IqxEditDefaultValuesProvider* provider = DefaultValuesProvider();
    if (provider && !provider->IsDataAvailable()) return bekAuto;
    // An editor's own properties get its provider at the end of its construction.
    if (!provider && dynamic_cast<TqxCustomEdit*>(Owner())) return bekAuto;
    // Indexed by the byte the provider reports: 0 and 1 give bekBlob, 2 gives bekPict, 3 gives
    // bekMemo and 4 gives bekOle. The bound check below turns 5 and above into bekBlob, so a
    // longer range of reported values needs a longer table.
    static constexpr TqxBlobEditKind kinds[] = {bekBlob, bekBlob, bekPict, bekMemo, bekOle};
    TqxBlobEditKind kind = bekBlob;
    if (provider) {
        const Byte reported = provider->DefaultBlobKind();
        kind = reported < std::size(kinds) ? kinds[reported] : bekBlob;
    }
    // The same rule as in SetBlobEditKind, so change both together.
    const TqxEditButtonKind buttonKind = kind == bekMemo || kind == bekPict ? bkDown : bkEllipsis;
    // Queries such as GetDisplayText come through here, so the button is touched only if its kind
    // differs, and under LockChanges, to keep a mere question about the kind from being announced
    // as a change of the properties.
    if (Buttons()->Count() > 0 && Buttons()->Items(0)->Kind() != buttonKind) {
        LockChanges(true);
        TScopeExit unlock([&] { LockChanges(false); });
        Buttons()->Items(0)->SetKind(buttonKind);
    }
    return kind;
}

TqxEditControlClass TqxCustomBlobEditProperties::GetEditClass() const { return TqxEditControlClass::Of<TqxBlobEdit>(); }

TClass TqxCustomBlobEditProperties::GetViewDataClass() const { return TqxBlobEditViewData::StaticClass(); }

TqxContainerViewInfoClass TqxCustomBlobEditProperties::GetViewInfoClass() const {
    return TqxContainerViewInfoClass::Of<TqxBlobEditViewInfo>();
}

TqxCustomEditPopupWindowClass TqxCustomBlobEditProperties::GetPopupWindowClass() const {
    return TqxCustomEditPopupWindowClass::Of<TqxBlobEditPopupWindow>();
}

Word TqxCustomBlobEditProperties::GetCapabilityFlags() { return Buttons()->Count() > 0 ? 36 : 4; }

// Gives 1 just for a memo whose provider is absent or says the field is no blob, and 0 in all
// other cases. The bool argument has no part in it.
Byte TqxCustomBlobEditProperties::GetDataValueKind(bool) {
    const TqxBlobEditKind kind = ResolveBlobEditKind();
    IqxEditDefaultValuesProvider* provider = DefaultValuesProvider();
    return kind == bekMemo && (!provider || !provider->IsBlob()) ? 1 : 0;
}

String TqxCustomBlobEditProperties::GetDisplayText(const Variant& AEditValue, bool AFullText) {
    // A null value is answered before the kind is resolved, so it gives empty text whatever the
    // kind and leaves the button alone.
    if (VarIsNull(AEditValue)) return String();
    switch (ResolveBlobEditKind()) {
    case bekMemo: return GetBlobDisplayText(AEditValue, this, AFullText);
    case bekPict: return GetEditText(sqxBlobPicture);
    case bekOle: return L"OLE";
    case bekBlob: return L"BLOB";
    // Reached with bekAuto, while the kind of the data is not known yet.
    default: return String();
    }
}

// Two values count as equal on display only if a memo shows them as text and both are equal
// strings. In any other case the answer is false, even for identical values. The paint style is
// tested first, so the kind is not resolved needlessly.
bool TqxCustomBlobEditProperties::CompareDisplayValues(const Variant& AEditValue1, const Variant& AEditValue2) {
    return blobPaintStyle_ == bpsText && ResolveBlobEditKind() == bekMemo && VarIsStr(AEditValue1) &&
           VarIsStr(AEditValue2) && VarToStr(AEditValue1) == VarToStr(AEditValue2);
}

// The constructor picks a default graphic class, so a form saved with the class cleared would get
// that default back on loading. The flag defined here prevents this; its last argument limits
// writing to the case where the class is null.
void TqxCustomBlobEditProperties::DefineProperties(TFiler* Filer) {
    TqxCustomPopupEditProperties::DefineProperties(Filer);
    // An empty class name is not written; this says that it is empty.
    Filer->DefineProperty(
        L"IsPictureGraphicClassNameEmpty",
        [this](TReader* Reader) {
            if (Reader->ReadBoolean()) SetPictureGraphicClass(nullptr);
        },
        [](TWriter* Writer) { Writer->WriteBoolean(true); }, !pictureGraphicClass_);
}

// A Default tells the streaming which value may be left out of a form, so it has to match what a
// new object starts with; otherwise a property that was left out would load as something else.
QV_DEFINE_CLASS(TqxCustomBlobEditProperties) {
    using P = TqxCustomBlobEditProperties;
    c.Constructor<TPersistent*>();
    c.Declare(L"AlwaysSaveData", &P::AlwaysSaveData, &P::SetAlwaysSaveData).Default(true);
    c.Declare(L"BlobEditKind", &P::BlobEditKind, &P::SetBlobEditKind).Default(bekAuto);
    c.Declare(L"BlobPaintStyle", &P::BlobPaintStyle, &P::SetBlobPaintStyle).Default(bpsIcon);
    c.Declare(L"MemoAutoReplace", &P::MemoAutoReplace, &P::SetMemoAutoReplace).Default(false);
    c.Declare(L"MemoCharCase", &P::MemoCharCase, &P::SetMemoCharCase).Default(ecNormal);
    c.Declare(L"MemoMaxLength", &P::MemoMaxLength, &P::SetMemoMaxLength).Default(0);
    c.Declare(L"MemoOEMConvert", &P::MemoOEMConvert, &P::SetMemoOEMConvert).Default(false);
    c.Declare(L"MemoScrollBars", &P::MemoScrollBars, &P::SetMemoScrollBars).Default(ssNone);
    c.Declare(L"MemoWantReturns", &P::MemoWantReturns, &P::SetMemoWantReturns).Default(true);
    c.Declare(L"MemoWantTabs", &P::MemoWantTabs, &P::SetMemoWantTabs).Default(true);
    c.Declare(L"MemoWordWrap", &P::MemoWordWrap, &P::SetMemoWordWrap).Default(true);
    c.Declare(L"PictureAutoSize", &P::PictureAutoSize, &P::SetPictureAutoSize).Default(true);
    c.Declare(L"PictureFilter", &P::PictureFilter, &P::SetPictureFilter);
    // The name is written when the Stored predicate says so; a cleared class travels in the flag
    // from DefineProperties instead.
    c.Declare(L"PictureGraphicClassName", &P::PictureGraphicClassName, &P::SetPictureGraphicClassName)
        .Stored(&P::IsPictureGraphicClassNameStored);
    c.Declare(L"PictureTransparency", &P::PictureTransparency, &P::SetPictureTransparency).Default(gtDefault);
    c.Declare(L"ShowExPopupItems", &P::ShowExPopupItems, &P::SetShowExPopupItems).Default(true);
    c.Declare(L"ShowPicturePopup", &P::ShowPicturePopup, &P::SetShowPicturePopup).Default(true);
    c.Declare(L"OnAssignPicture", &P::OnAssignPicture, &P::OnAssignPicture);
    c.Declare(L"OnGetGraphicClass", &P::OnGetGraphicClass, &P::OnGetGraphicClass);
}

QV_DEFINE_CLASS(TqxBlobEditProperties) {
    c.Constructor<TPersistent*>();
    c.Publish({L"AlwaysSaveData", L"AssignedValues", L"BlobEditKind", L"BlobPaintStyle", L"ImeMode", L"ImeName"});
    // Matches SetImmediatePopup(true) in the base class constructor; the two have to change
    // together.
    c.Publish(L"ImmediatePopup").Default(true);
    c.Publish({L"ImmediatePost", L"MemoAutoReplace", L"MemoCharCase", L"MemoMaxLength", L"MemoOEMConvert",
               L"MemoScrollBars", L"MemoWantReturns", L"MemoWantTabs", L"MemoWordWrap", L"PictureAutoSize",
               L"PictureFilter", L"PictureGraphicClassName", L"PictureTransparency"});
    c.Publish(L"PopupHeight").Default(200);
    c.Publish(L"PopupWidth").Default(250);
    c.Publish({L"ReadOnly", L"ShowExPopupItems", L"ShowPicturePopup", L"OnAssignPicture", L"OnButtonClick", L"OnChange",
               L"OnCloseQuery", L"OnCloseUp", L"OnEditValueChanged", L"OnGetGraphicClass", L"OnInitPopup", L"OnPopup",
               L"OnValidate"});
}

// --- Keys in the popup ---------------------------------------------------------------------------

Integer BlobPopupKeyResult(Word& Key, TShiftState Shift, bool AEnterCloses, bool AAlwaysSaveData) {
    // Shared by the memo and the picture. A result of 0 leaves the key to the editor; any other
    // result is the modal result for the popup.
    Integer result = 0;
    const bool alt = Shift.Contains(ssAlt);
    // F4 without Alt, Escape, and Alt with Up or Down leave the popup. Escape always means
    // mrCancel; the others mean mrOk if AAlwaysSaveData is set and mrCancel if not. Enter means
    // mrOk, alone if AEnterCloses is set and otherwise only with Ctrl. Alt+F4 is passed on
    // untouched.
    if ((Key == VK_F4 && !alt) || Key == VK_ESCAPE || (alt && (Key == VK_UP || Key == VK_DOWN)))
        result = AAlwaysSaveData && Key != VK_ESCAPE ? mrOk : mrCancel;
    else if (Key == VK_RETURN && (AEnterCloses || Shift.Contains(ssCtrl)))
        result = mrOk;
    // A key that closes the popup is used up, so the KeyDown inherited by the caller does not act
    // on it too.
    if (result != 0) Key = 0;
    return result;
}

// Plain Enter closes the popup only when the memo does not want returns; when it does, Enter
// breaks the line and Ctrl+Enter closes. Without a BlobEdit the class behaves as an ordinary memo.
void TqxPopupMemo::KeyDown(Word& Key, TShiftState Shift) {
    if (BlobEdit) {
        const Integer result = BlobPopupKeyResult(Key, Shift, !ActiveProperties()->WantReturns(),
                                                  BlobEdit->ActiveProperties()->AlwaysSaveData());
        // Clearing the key in KeyDown does not stop the character message that Windows sends for
        // keys such as Enter and Escape, so KeyPress needs this flag. It is set anew on every key
        // down, so a closing key without a character, such as F4, leaves nothing behind for the
        // next key.
        closingKey_ = result != 0;
        if (result != 0) BlobEdit->SetPopupResult(result);
    }
    TqxMemo::KeyDown(Key, Shift);
}

void TqxPopupMemo::KeyPress(WideChar& Key) {
    // Drops the one character that belongs to the closing key; otherwise Enter could still add a
    // line break to text about to be saved.
    if (closingKey_) {
        closingKey_ = false;
        Key = 0;
        return;
    }
    TqxMemo::KeyPress(Key);
}

void TqxPopupImage::KeyDown(Word& Key, TShiftState Shift) {
    if (BlobEdit) {
        // A picture has no use for Enter, so true is passed and plain Enter accepts.
        const Integer result = BlobPopupKeyResult(Key, Shift, true, BlobEdit->ActiveProperties()->AlwaysSaveData());
        if (result != 0) BlobEdit->SetPopupResult(result);
    }
    TqxImage::KeyDown(Key, Shift);
}

QV_DEFINE_CLASS(TqxPopupMemo) {}
QV_DEFINE_CLASS(TqxPopupImage) {}

// A character that opened the popup: a memo takes it (replacing its text with
// MemoAutoReplace); a picture or a read-only memo drops it.
void TqxBlobEditPopupWindow::ForwardChar(WideChar AKey) {
    auto* blob = dynamic_cast<TqxCustomBlobEdit*>(OwnerControl());
    auto* memo = blob ? dynamic_cast<TqxPopupMemo*>(blob->PopupEditor()) : nullptr;
    // Also covers the case where the popup editor is a picture, as the cast to a memo then gives
    // null.
    if (!memo || memo->ActiveProperties()->GetReadOnly()) return;
    if (!blob->ActiveProperties()->MemoAutoReplace()) {
        TqxPopupEditPopupWindow::ForwardChar(AKey);
        return;
    }
    // The character becomes the whole text, and the caret goes behind it at position 1, so that
    // further typing continues after it instead of before it.
    memo->SetEditValue(String(1, AKey));
    memo->GetInnerTextEdit()->SetSelStart(1);
    // The value was set by code, so it has to be marked as the user's own edit.
    memo->SetUserModifiedFlag(true);
}

QV_DEFINE_CLASS(TqxBlobEditPopupWindow) {}

// --- TqxCustomBlobEdit -----------------------------------------------------------------------------

TqxCustomBlobEdit::TqxCustomBlobEdit(TComponent* AOwner)
    : TqxCustomBlobEdit(AOwner, TqxCustomEditPropertiesClass::Of<TqxCustomBlobEditProperties>()) {}

TqxCustomBlobEdit::TqxCustomBlobEdit(TComponent* AOwner, TqxCustomEditPropertiesClass APropertiesClass)
    : TqxCustomPopupEdit(AOwner, APropertiesClass) {
    // With csSetCaption a control takes its name as its text at design time, and for this editor
    // the design-time text is the edit value.
    SetControlStyle(ControlStyle() - csSetCaption);
    SetTabStop(true);
}

TqxCustomBlobEdit::~TqxCustomBlobEdit() { DestroyPopupControls(); }

// The properties hold a plain pointer to the popup editor, so it is cleared before the editor is
// freed. The editor and both buttons are created without an owner component, which leaves this
// edit as their sole owner through the smart pointers.
void TqxCustomBlobEdit::DestroyPopupControls() {
    ActiveProperties()->SetPopupControl(nullptr);
    okButton_.reset();
    cancelButton_.reset();
    popupEditor_.reset();
}

void TqxCustomBlobEdit::PopupEditorEditing(TObject*, bool& CanEdit) { CanEdit = IsEditable(); }

// Asked at each opening of the popup, where it decides both the ReadOnly state of the popup editor
// and whether there is an OK button.
bool TqxCustomBlobEdit::IsEditableNow() {
    return !ActiveProperties()->GetReadOnly() && DataBinding()->IsDataAvailable();
}

// Returns the popup editor as a T, reusing the one from the last popup if its type fits. T has to
// be an editor type that can be held by popupEditor_ and built with a null owner.
template <class T>
T* TqxCustomBlobEdit::EnsurePopupEditor() {
    // When the kind has changed, say from memo to picture, the old editor is of the wrong type and
    // goes together with its buttons.
    if (popupEditor_ && !dynamic_cast<T*>(popupEditor_.get())) DestroyPopupControls();
    if (!popupEditor_) {
        auto editor = std::make_unique<T>(nullptr);
        editor->OnEditing = TqxEditEditingEvent(this, &TqxCustomBlobEdit::PopupEditorEditing);
        editor->GetStyle()->SetBorderStyle(ebsNone);
        editor->GetActiveProperties()->OnChange = TNotifyEvent(this, &TqxCustomBlobEdit::PopupEditorChanged);
        popupEditor_ = std::move(editor);
    }
    // From here on the steps run for a reused editor too, because the data or the read-only state
    // may have changed since it was made.
    popupEditor_->GetActiveProperties()->SetReadOnly(!IsEditableNow());
    ActiveProperties()->SetPopupControl(popupEditor_.get());
    ActiveProperties()->SetPopupSysPanelStyle(true);
    popupEditor_->SetParent(PopupWindow());
    // The cast holds because an editor of another type was discarded at the top.
    return static_cast<T*>(popupEditor_.get());
}

// Runs at each opening and copies the current settings and value into the popup editor, so changes
// made between two popups are picked up. Only memo and picture get an editor; a further kind with
// a popup would need a case here and an entry in CanDropDown.
void TqxCustomBlobEdit::InitializePopupControl() {
    TqxCustomBlobEditProperties* properties = ActiveProperties();
    switch (properties->ResolveBlobEditKind()) {
    case bekMemo: {
        auto* memo = EnsurePopupEditor<TqxPopupMemo>();
        memo->BlobEdit = this;
        TqxMemoProperties* memoProperties = memo->Properties();
        memoProperties->SetCharCase(properties->MemoCharCase());
        memoProperties->SetImeMode(properties->ImeMode());
        memoProperties->SetImeName(properties->ImeName());
        memoProperties->SetMaxLength(properties->MemoMaxLength());
        memoProperties->SetOEMConvert(properties->MemoOEMConvert());
        memoProperties->SetScrollBars(properties->MemoScrollBars());
        memoProperties->SetWantReturns(properties->MemoWantReturns());
        memoProperties->SetWantTabs(properties->MemoWantTabs());
        memoProperties->SetWordWrap(properties->MemoWordWrap());
        properties->SetPopupAutoSize(false);
        // Set after the character case, length limit and wrapping, so that the memo already has
        // its settings when the text arrives.
        memo->SetEditValue(EditValue());
        memo->GetStyle()->LookAndFeel()->SetMasterLookAndFeel(PopupControlsLookAndFeel());
        memo->GetStyle()->SetFont(ActiveStyle()->GetPaintFont());
        memo->GetStyle()->SetColor(ActiveStyle()->Color());
        break;
    }
    case bekPict: {
        auto* image = EnsurePopupEditor<TqxPopupImage>();
        image->BlobEdit = this;
        TqxImageProperties* imageProperties = image->Properties();
        imageProperties->SetShowFocusRect(false);
        imageProperties->SetStretch(true);
        imageProperties->SetCustomFilter(properties->PictureFilter());
        imageProperties->SetGraphicTransparency(properties->PictureTransparency());
        imageProperties->OnPopupClose = TqxEditPopupCloseEvent(this, &TqxCustomBlobEdit::PopupImageClosePopup);
        TqxPopupMenuLayout* layout = imageProperties->PopupMenuLayout();
        TqxPopupMenuItems items = layout->MenuItems();
        if (!properties->ShowPicturePopup())
            items = TqxPopupMenuItems();
        else if (!properties->ShowExPopupItems())
            items = items - pmiLoad - pmiSave;
        layout->SetMenuItems(items);
        imageProperties->SetGraphicClass(properties->PictureGraphicClass());
        // Both the image's own event and that of its properties end in GetGraphicClass, so the
        // answer is the same whichever of them is asked.
        image->OnGetGraphicClass = TqxImageEditGraphicClassEvent(this, &TqxCustomBlobEdit::PopupImageGetGraphicClass);
        imageProperties->OnGetGraphicClass =
            TqxImageGraphicClassEvent(this, &TqxCustomBlobEdit::PopupImagePropertiesGetGraphicClass);
        image->SetEditValue(EditValue());
        // Loading the stored picture is no edit. A flag left set would enable OK at once and make
        // PopupWindowClosed write back a picture nobody touched.
        image->SetModifiedFlag(false);
        image->GetStyle()->LookAndFeel()->SetMasterLookAndFeel(PopupControlsLookAndFeel());
        properties->SetPopupAutoSize(properties->PictureAutoSize());
        break;
    }
    default: return;
    }
    // Has to come last: it reads Modified() from the popup editor, so the editor must exist and be
    // loaded.
    CreatePopupButtons();
}

// Needs popupButtonWidth_ to be computed already. The position is left open, as PreparePopupWindow
// places the buttons once the popup has its size.
std::unique_ptr<TqxButton> TqxCustomBlobEdit::CreatePopupButton(const String& ACaption, Integer AHeight) {
    auto button = std::make_unique<TqxButton>(nullptr);
    button->SetUseSystemPaint(false);
    button->SetCaption(ACaption);
    button->Font()->Assign(ActiveStyle()->GetPaintFont());
    button->LookAndFeel()->SetMasterLookAndFeel(PopupControlsLookAndFeel());
    button->SetHeight(AHeight);
    button->SetWidth(popupButtonWidth_);
    button->SetParent(PopupWindow());
    return button;
}

void TqxCustomBlobEdit::CreatePopupButtons() {
    const bool editable = IsEditableNow();
    const String cancelCaption = editable ? L"&Cancel" : L"&Close";
    const String okCaption = L"&OK";
    TqxCanvas* canvas = QxCanvas();
    canvas->SetFont(ActiveStyle()->GetPaintFont());
    // Both buttons share the width of the wider caption; the two zeros added to each caption serve
    // as side margins.
    popupButtonWidth_ = std::max(canvas->TextWidth(okCaption + L"00"), canvas->TextWidth(cancelCaption + L"00"));
    // Scales the button with the font: a text height of 13 gives 20, and 16 gives 25, as MulDiv
    // rounds to the nearest integer.
    const Integer h = MulDiv(canvas->TextHeight(L"Wg"), 20, 13);
    if (!cancelButton_) cancelButton_ = CreatePopupButton(cancelCaption, h);
    // A button kept from an earlier popup may carry the caption of the other state, so the caption
    // is set each time.
    cancelButton_->SetCaption(cancelCaption);
    cancelButton_->SetCancel(true);
    cancelButton_->SetModalResult(mrCancel);
    if (editable) {
        if (!okButton_) okButton_ = CreatePopupButton(okCaption, h);
        // PopupEditorChanged may have enabled a kept button during the last popup, so its state is
        // taken afresh from the editor.
        okButton_->SetEnabled(popupEditor_->Modified());
        okButton_->SetModalResult(mrOk);
    } else {
        okButton_.reset();
    }
    for (TqxButton* button : {okButton_.get(), cancelButton_.get()}) {
        if (!button) continue;
        // Kept buttons need this as well, because the font, and with it the width and height, may
        // have changed.
        button->SetBounds(button->Left(), button->Top(), popupButtonWidth_, h);
        button->SetParent(PopupWindow());
    }
    PopupWindow()->SetMinimumPanelHeight(h + h / 3);
    const Integer buttons = okButton_ ? 2 : 1;
    // Leaves room for every button, the gaps and the size grip. With h = 20, a button width of 50,
    // two buttons and a scroll bar 17 wide this is 17 + (6 + 50) * 2 + 10 = 139. It replaces the
    // 160 set by the constructor of the properties.
    ActiveProperties()->SetPopupMinWidth(GetSystemMetrics(SM_CXVSCROLL) + (h / 3 + popupButtonWidth_) * buttons +
                                         h / 2);
}

void TqxCustomBlobEdit::PopupEditorChanged(TObject*) {
    // There is no OK button when the edit cannot be changed, nor while the first value is loaded,
    // as the buttons are made after that.
    if (!okButton_) return;
    okButton_->SetEnabled(true);
    okButton_->SetDefault(true);
}

// Hands over the result of a closing key; PopupWindowClosed later reads it from the window to
// decide whether the value is kept.
void TqxCustomBlobEdit::SetPopupResult(Integer AResult) {
    if (PopupWindow()) PopupWindow()->SetModalResult(static_cast<TModalResult>(AResult));
}

// An unresolved bekAuto is refused too, so no popup opens before the data is available.
bool TqxCustomBlobEdit::CanDropDown() {
    const TqxBlobEditKind kind = ActiveProperties()->ResolveBlobEditKind();
    return kind == bekMemo || kind == bekPict;
}

void TqxCustomBlobEdit::DoInitPopup() {
    // The popup editor has to be in place before the base class goes on with the popup.
    InitializePopupControl();
    TqxCustomPopupEdit::DoInitPopup();
}

TWinControl* TqxCustomBlobEdit::GetPopupFocusedControl() { return popupEditor_.get(); }

void TqxCustomBlobEdit::GetPopupContentSize(TSize& ASize) {
    auto* image = dynamic_cast<TqxPopupImage*>(popupEditor_.get());
    if (ActiveProperties()->ResolveBlobEditKind() == bekPict && ActiveProperties()->PictureAutoSize() && image) {
        // The popup fits the picture with 4 pixels added each way, so a picture of 100 by 80 asks
        // for 104 by 84.
        ASize = TSize(image->Picture()->Width() + 4, image->Picture()->Height() + 4);
        return;
    }
    TqxCustomPopupEdit::GetPopupContentSize(ASize);
}

void TqxCustomBlobEdit::PreparePopupWindow() {
    // Without a Cancel button there is nothing to place, so the base class does it all.
    if (!cancelButton_) {
        TqxCustomPopupEdit::PreparePopupWindow();
        return;
    }
    if (auto* style = dynamic_cast<TqxCustomEditStyle*>(ActiveStyle())) style->SetRootPopupOption(false);
    TqxCustomPopupEdit::PreparePopupWindow();
    TqxCustomEditPopupWindow* popup = PopupWindow();
    // The base class may have changed the size of the window, so the grip and panel measures read
    // below are computed anew first.
    popup->CalculateViewInfo();
    const TqxCustomEditPopupWindowViewInfo* vi = popup->ViewInfo();
    const Integer h = cancelButton_->Height();
    const Integer w = popupButtonWidth_;
    const Integer p = vi->SysPanelHeight;
    const TRect g = vi->SizeGripRect;
    const Integer width = popup->Width();
    // Distance from the popup's right edge to the left edge of Cancel. With width 250, w = 50, h =
    // 20 and a right-hand grip starting at 234 it is 50 + 3 + 16 = 69, so Cancel ends 3 pixels
    // before the grip. With the grip on the left at 2 it is 50 + 6 = 56, leaving a margin of 6.
    const Integer d = !vi->GripAtLeft() ? w + h / 6 + (width - g.Left) : w + std::max(2 * (h / 6), g.Left);
    Integer y;
    TAnchors anchors;
    // Centres the buttons in the system panel, which lies on the side of the grip. With p = 26 and
    // h = 20, a grip top of 2 gives y = 3, and a grip bottom of 198 gives 177. The anchors hold
    // the buttons to that edge and to the right when the popup is resized.
    if (vi->GripAtTop()) {
        y = g.Top - 2 + (p - h) / 2;
        anchors = TAnchors{akTop, akRight};
    } else {
        y = g.Bottom - (h - 2 + (p - h) / 2);
        anchors = TAnchors{akRight, akBottom};
    }
    cancelButton_->SetBounds(width - d, y, w, h);
    cancelButton_->SetAnchors(anchors);
    if (okButton_) {
        okButton_->SetBounds(cancelButton_->Left() - h / 3 - w, y, w, h);
        okButton_->SetAnchors(anchors);
    }
}

void TqxCustomBlobEdit::PopupWindowClosed(TObject* Sender) {
    {
        LockChangeEvents(true);
        TScopeExit unlock([&] { LockChangeEvents(false); });
        const TModalResult result = PopupWindow() ? PopupWindow()->ModalResult() : mrNone;
        // mrOk keeps the value and mrCancel drops it. Any other result, where neither was chosen,
        // is decided by AlwaysSaveData.
        const bool keep = result == mrOk || (result != mrCancel && ActiveProperties()->AlwaysSaveData());
        // DoEditing stands last so that an edit is begun only when there is a changed value to
        // keep; if it refuses, the popup's content is dropped.
        if (popupEditor_ && popupEditor_->Modified() && keep && DoEditing()) {
            TakeValueFromPopup();
            AssignPictureFromPopup();
            // With ImmediatePost the value is posted at once, but only if posting is allowed and
            // the value passes the check.
            if (ActiveProperties()->ImmediatePost() && CanPostEditValue() && CheckEnteredValue(true))
                CommitEditValue(false);
        }
        TqxCustomPopupEdit::PopupWindowClosed(Sender);
    }
    // Outside the inner block, so that the refresh runs after the change events are unlocked.
    RefreshContainer(false);
}

void TqxCustomBlobEdit::TakeValueFromPopup() {
    Variant value;
    // The memo's text as it shows: Lines.Text would add a line break each time.
    if (auto* memo = dynamic_cast<TqxPopupMemo*>(popupEditor_.get()))
        value = Variant(memo->Text());
    else if (popupEditor_)
        value = popupEditor_->GetEditValue();
    ChangeEditValue(value);
    // ChangeEditValue is a change made by code, so the value is marked here as entered by the
    // user.
    SetUserModifiedFlag(true);
}

// Lets event handlers work on the picture after its value has been taken over; a memo has nothing
// to do here.
void TqxCustomBlobEdit::AssignPictureFromPopup() {
    auto* image = dynamic_cast<TqxPopupImage*>(popupEditor_.get());
    if (!image) return;
    {
        LockEditValueChanging(true);
        TScopeExit unlock([&] { LockEditValueChanging(false); });
        static_cast<TqxCustomBlobEditProperties*>(Properties())->OnAssignPicture(this, image->Picture());
        // With a repository item the active properties are those of the item, so its handler is
        // called in addition to the edit's own.
        if (RepositoryItem()) ActiveProperties()->OnAssignPicture(this, image->Picture());
    }
    // DoEditing is run with the modified flag cleared. The saved flags come back on leaving, so
    // the mark set by TakeValueFromPopup survives.
    PushModifiedFlags();
    TScopeExit pop([&] { PopModifiedFlags(); });
    SetModifiedFlag(false);
    DoEditing();
}

void TqxCustomBlobEdit::PopupImageClosePopup(TObject*, Integer AReason) {
    // While the popup window is showing, PopupWindowClosed takes care of the value, and doing it
    // here too would handle it twice.
    if (HasPopupWindow() && PopupWindow()->Visible()) return;
    if (AReason == pcrAccept) TakeValueFromPopup();
    DoClosePopup(AReason);
}

TGraphicClass TqxCustomBlobEdit::GetGraphicClass(bool APastingFromClipboard) {
    // An in-place editor leaves the choice to the event of its properties, with no item and record
    // index -1. A standalone one follows the same steps with its own event.
    if (IsInplace()) return ActiveProperties()->GetGraphicClass(nullptr, -1, APastingFromClipboard);
    TGraphicClass result = ActiveProperties()->PictureGraphicClass();
    if (!result && APastingFromClipboard) result = TGraphicClass::Of<TBitmap>();
    OnGetGraphicClass(this, APastingFromClipboard, result);
    return result;
}

void TqxCustomBlobEdit::PopupImageGetGraphicClass(TObject*, bool APastingFromClipboard, TGraphicClass& AGraphicClass) {
    AGraphicClass = GetGraphicClass(APastingFromClipboard);
}

void TqxCustomBlobEdit::PopupImagePropertiesGetGraphicClass(TObject*, Integer, bool APastingFromClipboard,
                                                            TGraphicClass& AGraphicClass) {
    AGraphicClass = GetGraphicClass(APastingFromClipboard);
}

void TqxCustomBlobEdit::PropertiesChanged(TObject* Sender) {
    // During destruction the popup editor and the view may be partly gone, so changes are ignored.
    if (IsDestroying()) return;
    TqxCustomPopupEdit::PropertiesChanged(Sender);
    // An existing popup editor takes over just the graphic class or the input method settings at
    // once; the other settings wait for InitializePopupControl at the next opening.
    if (auto* image = dynamic_cast<TqxPopupImage*>(popupEditor_.get()))
        image->Properties()->SetGraphicClass(ActiveProperties()->PictureGraphicClass());
    if (auto* memo = dynamic_cast<TqxPopupMemo*>(popupEditor_.get())) {
        memo->Properties()->SetImeMode(ActiveProperties()->ImeMode());
        memo->Properties()->SetImeName(ActiveProperties()->ImeName());
    }
    RefreshContainer(false);
}

void TqxCustomBlobEdit::SynchronizeDisplayValue() { RefreshContainer(false); }

void TqxCustomBlobEdit::ColorChanged() {
    TqxCustomPopupEdit::ColorChanged();
    // A closed popup needs nothing here, as InitializePopupControl sets the memo's colour at each
    // opening.
    if (!DroppedDown()) return;
    if (auto* memo = dynamic_cast<TqxPopupMemo*>(popupEditor_.get()))
        memo->GetStyle()->SetColor(ActiveStyle()->Color());
}

void TqxCustomBlobEdit::FontChanged() {
    TqxCustomPopupEdit::FontChanged();
    if (!DroppedDown()) return;
    TFont* font = ActiveStyle()->GetPaintFont();
    if (auto* memo = dynamic_cast<TqxPopupMemo*>(popupEditor_.get())) memo->GetStyle()->SetFont(font);
    for (TqxButton* button : {okButton_.get(), cancelButton_.get()})
        if (button) button->Font()->Assign(font);
}

void TqxCustomBlobEdit::GetMessageText(String& AText) {
    AText.clear();
    if (IsDesigning()) {
        AText = VarToStr(EditValue());
        return;
    }
    // At run time only a memo has text. It comes from the popup editor if that and its window
    // exist, and otherwise from the edit value if it is a string; a value of another type leaves
    // the text empty.
    if (ActiveProperties()->ResolveBlobEditKind() != bekMemo) return;
    if (HasPopupWindow() && popupEditor_)
        AText = popupEditor_->Text();
    else if (VarIsStr(EditValue()))
        AText = VarToStr(EditValue());
}

bool TqxCustomBlobEdit::SetMessageText(const String& AText) {
    if (IsDesigning()) {
        SetEditValue(AText);
        return true;
    }
    // False tells the caller that the text was not taken, since the other kinds have none.
    if (ActiveProperties()->ResolveBlobEditKind() != bekMemo) return false;
    if (HasPopupWindow() && popupEditor_)
        static_cast<TqxPopupMemo*>(popupEditor_.get())->SetTextByUser(AText);
    else
        SetEditValue(AText);
    return true;
}

void TqxCustomBlobEdit::SetTextByUser(const String& Value) {
    // Text entered for any other kind is ignored, so it cannot overwrite a picture or binary
    // value.
    if (ActiveProperties()->ResolveBlobEditKind() != bekMemo) return;
    if (HasPopupWindow() && popupEditor_)
        SetText(Value);
    else
        TqxCustomPopupEdit::SetTextByUser(Value);
}

QV_DEFINE_CLASS(TqxCustomBlobEdit) {}

// --- TqxBlobEdit ------------------------------------------------------------------------------------

TqxBlobEdit::TqxBlobEdit(TComponent* AOwner)
    : TqxCustomBlobEdit(AOwner, TqxCustomEditPropertiesClass::Of<TqxBlobEditProperties>()) {}

// The base class registers no properties, so this list settles what a form can store for the
// control.
QV_DEFINE_CLASS(TqxBlobEdit) {
    using E = TqxBlobEdit;
    c.Constructor<TComponent*>();
    c.Property(L"Properties", &E::Properties, &E::SetProperties);
    c.Property(L"Text", &E::Text, &E::SetText);
    c.Property(L"AutoSize", &E::AutoSize, &E::SetAutoSize).Default(true);
    c.Publish(L"BeepOnEnter");
    c.Publish(
        {L"Anchors", L"Constraints", L"DragCursor", L"DragKind", L"DragMode", L"Enabled", L"ImeMode", L"ImeName"});
    c.Publish(L"ParentColor").Default(false);
    c.Publish({L"ParentFont", L"ParentShowHint", L"PopupMenu", L"ShowHint", L"Style", L"StyleDisabled", L"StyleFocused",
               L"StyleHot", L"TabOrder"});
    // Matches SetTabStop(true) in the constructor of the base class.
    c.Publish(L"TabStop").Default(true);
    c.Publish({L"Visible", L"OnClick", L"OnContextPopup", L"OnDblClick", L"OnDragDrop", L"OnDragOver"});
    PublishEditorEventTail(c);
}

// TqxCustomHyperLinkEditProperties, TqxHyperLinkStyle, the hyperlink view data
// and view info, the link opener, TqxCustomHyperLinkEdit, TqxHyperLinkEdit and
// the registration of the "HyperLink" kind.
#include "controls/editors/buttonspin/hyperlink_edit.h"

#include "framework/rtl/win32.h"

#include "controls/editcore/edit_published.h"
#include "controls/editcore/edit_repository.h"
#include "controls/editcore/edit_texts.h"
#include "controls/foundation/class_registries.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/strings.h"
#include "framework/rtl/units.h"
#include "framework/vcl/cursors.h"
#include "framework/vcl/screen.h"
#include "framework/vcl/shell_links.h"

namespace {

bool hyperLinkRegistered = false;

void StartHyperLinkEdit() {
    // Keeps a repeated start of the unit from registering the kind a second time.
    if (hyperLinkRegistered) return;
    hyperLinkRegistered = true;
    EditorPropertiesRegistry()->Register(TqxHyperLinkEditProperties::StaticClass(),
                                         GetEditText(sqxSEditRepositoryHyperLinkItem));
}

// Asks the shell to show the opened window maximized.
void ShellOpen(const String& ALink) { OpenLinkInShell(ALink, SW_SHOWMAXIMIZED); }

// One opener serves every hyperlink editor of the process. It is never null, because
// SetHyperLinkOpener puts ShellOpen in place of a null argument, and DoStart relies on that when
// it calls it without a check.
TqxHyperLinkOpener linkOpener = &ShellOpen;

}  // namespace

// The registration stays until the registry itself goes.
QV_UNIT(kUnitEditors + 42, EditorsHyperLinkEdit, StartHyperLinkEdit, nullptr);

// The previous opener is returned so that a caller can put it back afterwards. Passing null brings
// back the shell opener.
TqxHyperLinkOpener SetHyperLinkOpener(TqxHyperLinkOpener AOpener) {
    const TqxHyperLinkOpener previous = linkOpener;
    linkOpener = AOpener ? AOpener : &ShellOpen;
    return previous;
}

// --- TqxCustomHyperLinkEditProperties -------------------------------------------------

TqxCustomHyperLinkEditProperties::TqxCustomHyperLinkEditProperties(TPersistent* AOwner)
    : TqxCustomTextEditProperties(AOwner), prefix_(GetEditText(sqxHyperLinkPrefix)) {
    BeginUpdate();
    // Matches the Default(false) under which TqxHyperLinkEditProperties publishes AutoSelect; the
    // two have to be changed together.
    SetAutoSelect(false);
    EndUpdate(false);
}

void TqxCustomHyperLinkEditProperties::Assign(TPersistent* Source) {
    // A source of another class has no link settings, so only the inherited part is taken over.
    auto* source = dynamic_cast<TqxCustomHyperLinkEditProperties*>(Source);
    if (!source) {
        TqxCustomTextEditProperties::Assign(Source);
        return;
    }
    BeginUpdate();
    // Ends the update even when an assignment throws, and keeps the notifications of the setters
    // below inside one bracket.
    TScopeExit endUpdate([this] { EndUpdate(); });
    TqxCustomTextEditProperties::Assign(Source);
    // AutoComplete, Prefix and StartKey are written to their fields without a call of Changed.
    // Link color and SingleClick go through their setters, which notify when the value really
    // differs.
    autoComplete_ = source->autoComplete_;
    SetLinkColor(source->linkColor_);
    prefix_ = source->prefix_;
    SetSingleClick(source->singleClick_);
    startKey_ = source->startKey_;
    OnStartClick = source->OnStartClick;
}

void TqxCustomHyperLinkEditProperties::SetLinkColor(TColor Value) {
    // The comparison keeps an unchanged color from causing a notification, which in the editor
    // leads to a style update through PropertiesChanged.
    if (linkColor_ == Value) return;
    linkColor_ = Value;
    Changed();
}

void TqxCustomHyperLinkEditProperties::SetSingleClick(bool Value) {
    if (singleClick_ == Value) return;
    singleClick_ = Value;
    Changed();
}

// The default prefix is a text looked up at run time, so it cannot be declared as a fixed default.
// A prefix equal to the current text is not stored and takes whatever that text is when the form
// is loaded.
bool TqxCustomHyperLinkEditProperties::IsPrefixStored() const { return prefix_ != GetEditText(sqxHyperLinkPrefix); }

// With the prefix "go:" the text " docs " becomes "go:docs", while "GO:docs" stays as it is, since
// the prefix is compared without regard to case. The method touches no state, so
// ValidateDisplayValue and DoStart can both use it.
void TqxCustomHyperLinkEditProperties::AddPrefix(const String& AText, String& AResult) {
    // Each early return below hands back the text exactly as given, with its surrounding blanks.
    // Only a text that really receives the prefix is trimmed.
    AResult = AText;
    const String trimmed = Trim(AText);
    if (prefix_.empty() || trimmed.empty()) return;
    if (trimmed.size() >= prefix_.size() && SameText(trimmed.substr(0, prefix_.size()), prefix_)) return;
    // A text that names its own scheme, such as one starting with "mailto:", must not get a second
    // one in front.
    if (!LinkScheme(trimmed).empty()) return;
    AResult = prefix_ + trimmed;
}

TqxEditControlClass TqxCustomHyperLinkEditProperties::GetEditClass() const {
    return TqxEditControlClass::Of<TqxHyperLinkEdit>();
}

TqxContainerStyleClass TqxCustomHyperLinkEditProperties::GetStyleClass() const {
    return TqxContainerStyleClass::Of<TqxHyperLinkStyle>();
}

// This class and the one from GetViewInfoClass belong together: its Calculate sets InEditControl
// on a TqxHyperLinkEditViewInfo, whose PrepareCanvasFont depends on that flag.
TClass TqxCustomHyperLinkEditProperties::GetViewDataClass() const { return TqxHyperLinkEditViewData::StaticClass(); }

TqxContainerViewInfoClass TqxCustomHyperLinkEditProperties::GetViewInfoClass() const {
    return TqxContainerViewInfoClass::Of<TqxHyperLinkEditViewInfo>();
}

Word TqxCustomHyperLinkEditProperties::GetCapabilityFlags() {
    // The lowest bit is added to the inherited flags while SingleClick is on. It is worked out
    // anew on each call, so a change of SingleClick shows in the next query.
    return TqxCustomTextEditProperties::GetCapabilityFlags() | (singleClick_ ? 1 : 0);
}

void TqxCustomHyperLinkEditProperties::ValidateDisplayValue(Variant& ADisplayValue, TCaption& AErrorText, bool& AError,
                                                            IqxEditValidation* AEdit) {
    // The prefix is added before the inherited validation, so that this already judges the
    // completed link. An empty text stays empty, because AddPrefix does not turn it into a bare
    // prefix.
    if (autoComplete_) {
        String text;
        AddPrefix(VarToStr(ADisplayValue), text);
        ADisplayValue = text;
    }
    TqxCustomTextEditProperties::ValidateDisplayValue(ADisplayValue, AErrorText, AError, AEdit);
}

QV_DEFINE_CLASS(TqxCustomHyperLinkEditProperties) {
    using P = TqxCustomHyperLinkEditProperties;
    c.Declare(L"AutoComplete", &P::AutoComplete, &P::SetAutoComplete).Default(true);
    c.Declare(L"LinkColor", &P::LinkColor, &P::SetLinkColor).Default(clBlue);
    c.Declare(L"Prefix", &P::Prefix, &P::SetPrefix).Stored(&P::IsPrefixStored);
    c.Declare(L"SingleClick", &P::SingleClick, &P::SetSingleClick).Default(false);
    // KeyDown compares this value with the result of ShortCut, so the default is given in the same
    // form, modifier bits combined with a key code.
    c.Declare(L"StartKey", &P::StartKey, &P::SetStartKey).Default(TShortCut(0x4000 | 13));
    c.Declare(L"OnStartClick", &P::OnStartClick, &P::OnStartClick);
}

QV_DEFINE_CLASS(TqxHyperLinkEditProperties) {
    c.Constructor<TPersistent*>();
    c.Publish({L"Alignment", L"AssignedValues", L"AutoComplete"});
    c.Publish(L"AutoSelect").Default(false);
    c.Publish({L"ImeMode", L"ImeName", L"IncrementalSearch", L"LinkColor", L"LookupItems", L"LookupItemsSorted",
               L"Prefix", L"ReadOnly", L"SingleClick", L"StartKey", L"UseLeftAlignmentOnEditing"});
    c.Publish(L"ValidateOnEnter");
    c.Publish({L"OnChange", L"OnEditValueChanged", L"OnStartClick", L"OnValidate"});
}

// --- TqxHyperLinkStyle --------------------------------------------------------------------

TColor TqxHyperLinkStyle::GetTextColor() const {
    // In direct access mode the caller wants the color held by the style itself, not the one
    // derived from the link settings.
    if (DirectAccessMode()) return TqxEditStyle::GetTextColor();
    auto* edit = dynamic_cast<TqxCustomEdit*>(GetContainer());
    // The active properties are asked, so a color that comes from a repository item takes effect
    // too. Without an editor as container, or with properties of another kind, the declared
    // default of LinkColor is used.
    auto* properties = edit ? dynamic_cast<TqxCustomHyperLinkEditProperties*>(edit->GetActiveProperties()) : nullptr;
    return properties ? properties->LinkColor() : clBlue;
}

TFontStyles TqxHyperLinkStyle::GetTextStyle() const {
    // A local set is extended, so the underline appears in the answer only and the text style the
    // user assigned stays as it was.
    TFontStyles style = TqxEditStyle::GetTextStyle();
    style.Include(fsUnderline);
    return style;
}

QV_DEFINE_CLASS(TqxHyperLinkStyle) { c.Constructor<TPersistent*, Integer, TqxContainerStyle*, bool>(); }

// --- View data and view info ------------------------------------------------------------------

namespace {

bool SingleClickOf(TqxCustomEditProperties* AProperties) {
    // The cast also yields null for a null argument, so absent or foreign properties simply count
    // as not SingleClick.
    auto* properties = dynamic_cast<TqxCustomHyperLinkEditProperties*>(AProperties);
    return properties && properties->SingleClick();
}

}  // namespace

bool TqxHyperLinkEditViewInfo::HasHotButton() const {
    // With SingleClick on, the view reports a hot part even when the inherited view has none.
    return TqxCustomTextEditViewInfo::HasHotButton() || SingleClickOf(Properties);
}

bool TqxHyperLinkEditViewInfo::IsHotTrackPoint(const TPoint& P) const {
    // With SingleClick on, the whole view counts as hot and the position of P no longer matters.
    return TqxCustomTextEditViewInfo::IsHotTrackPoint(P) || SingleClickOf(Properties);
}

void TqxHyperLinkEditViewInfo::PrepareCanvasFont(TqxCanvas* ACanvas) {
    TqxCustomTextEditViewInfo::PrepareCanvasFont(ACanvas);
    // Inside an edit control TqxHyperLinkStyle already supplies underline and color. Where the
    // view is painted without an editor, the link look has to be put on the canvas font here,
    // after the inherited code has set that font up.
    if (InEditControl) return;
    auto* properties = dynamic_cast<TqxCustomHyperLinkEditProperties*>(Properties);
    TFont* font = ACanvas->GetFont();
    TFontStyles style = font->Style();
    style.Include(fsUnderline);
    font->SetStyle(style);
    // Selected text keeps the selection's text color, because the link color might be hard to read
    // on the highlight.
    font->SetColor(Selected ? TextColor : (properties ? properties->LinkColor() : clBlue));
}

QV_DEFINE_CLASS(TqxHyperLinkEditViewInfo) {}

void TqxHyperLinkEditViewData::Calculate(TqxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, Integer Button,
                                         TShiftState Shift, TqxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) {
    TqxCustomTextEditViewData::Calculate(ACanvas, ABounds, P, Button, Shift, AViewInfo, AIsMouseEvent);
    // A view info of another class is left alone. The flag is worked out anew with each
    // calculation, and a missing edit gives false, because the cast of a null pointer is null.
    if (auto* vi = dynamic_cast<TqxHyperLinkEditViewInfo*>(AViewInfo))
        vi->InEditControl = dynamic_cast<TqxCustomEdit*>(GetEdit()) != nullptr;
}

QV_DEFINE_CLASS(TqxHyperLinkEditViewData) { c.Constructor<TqxCustomEditProperties*, TqxContainerStyle*, bool>(); }

// --- TqxCustomHyperLinkEdit -------------------------------------------------------------------

TqxCustomHyperLinkEdit::TqxCustomHyperLinkEdit(TComponent* AOwner)
    : TqxCustomHyperLinkEdit(AOwner, TqxCustomEditPropertiesClass::Of<TqxCustomHyperLinkEditProperties>()) {}

// A derived editor picks its properties class here. It has to descend from
// TqxCustomHyperLinkEditProperties, since DoStart casts the own properties to that type without a
// check.
TqxCustomHyperLinkEdit::TqxCustomHyperLinkEdit(TComponent* AOwner, TqxCustomEditPropertiesClass APropertiesClass)
    : TqxCustomTextEdit(AOwner, APropertiesClass) {}

// Starts the link for the keyboard and mouse handlers alike. Assigned OnStartClick handlers
// replace the opening: the editor's own runs first, then that of the repository item, and both run
// when both are assigned. Only without a handler is the display text itself opened.
void TqxCustomHyperLinkEdit::DoStart() {
    auto* own = static_cast<TqxCustomHyperLinkEditProperties*>(Properties());
    bool handled = false;
    if (own->OnStartClick.Assigned()) {
        own->OnStartClick(this);
        handled = true;
    }
    // The test for a repository item keeps the same handler from running twice when the active
    // properties are the editor's own.
    if (RepositoryItem() && ActiveProperties()->OnStartClick.Assigned()) {
        ActiveProperties()->OnStartClick(this);
        handled = true;
    }
    if (handled) return;
    String text;
    GetDisplayText(text);
    text = Trim(text);
    if (text.empty()) return;
    String link;
    // The prefix is applied here whatever AutoComplete says, as that setting only governs
    // validation. A result that IsOpenableLink rejects is dropped without a message.
    ActiveProperties()->AddPrefix(text, link);
    if (IsOpenableLink(link)) linkOpener(link);
}

void TqxCustomHyperLinkEdit::KeyDown(Word& Key, TShiftState Shift) {
    const TShortCut shortcut = ShortCut(Key, Shift);
    // A StartKey of 0 means that no key starts the link, so a key that yields no shortcut must not
    // match it. Clearing Key marks the stroke as used, and the inherited handling does not see it.
    if (shortcut != 0 && shortcut == ActiveProperties()->StartKey()) {
        DoStart();
        Key = 0;
        return;
    }
    TqxCustomTextEdit::KeyDown(Key, Shift);
}

bool TqxCustomHyperLinkEdit::InClient(Integer X, Integer Y) {
    TqxCustomEditViewInfo* vi = GetViewInfo();
    if (!vi) return false;
    const TRect& r = vi->ClientRect;
    // The right and bottom edges lie outside. With Left 2 and Right 100, X = 2 is a hit and X =
    // 100 is not.
    return X >= r.Left && X < r.Right && Y >= r.Top && Y < r.Bottom;
}

void TqxCustomHyperLinkEdit::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TqxCustomTextEdit::MouseDown(Button, Shift, X, Y);
    // The second press of a double click carries ssDouble. This mode and the start on release in
    // MouseUp exclude each other through SingleClick, so one gesture cannot start the link in both
    // places.
    if (Button == mbLeft && Shift.Contains(ssDouble) && InClient(X, Y) && !ActiveProperties()->SingleClick()) DoStart();
}

void TqxCustomHyperLinkEdit::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TqxCustomTextEdit::MouseUp(Button, Shift, X, Y);
    // A drag that selected text is no click on the link.
    if (Button == mbLeft && InClient(X, Y) && ActiveProperties()->SingleClick() && SelLength() == 0) DoStart();
}

void TqxCustomHyperLinkEdit::ShowHandCursor() {
    // MouseEnter and ActivateByMouse may both call this. Without the early return the second call
    // would save the hand itself, and MouseLeave would have no former cursor to bring back.
    if (Cursor() == crHandPoint) return;
    savedCursor_ = Cursor();
    SetCursor(crHandPoint);
    // The inner edit is a control of its own with its own cursor, so setting only the outer one
    // would leave the old pointer over the text.
    if (InnerEdit()) InnerEdit()->GetHostedControl()->SetCursor(crHandPoint);
}

void TqxCustomHyperLinkEdit::MouseEnter(TControl* AControl) {
    TqxCustomTextEdit::MouseEnter(AControl);
    if (ActiveProperties()->SingleClick()) ShowHandCursor();
}

void TqxCustomHyperLinkEdit::MouseLeave(TControl* AControl) {
    TqxCustomTextEdit::MouseLeave(AControl);
    // Only the hand is taken back; a cursor that was set to something else in the meantime stays.
    if (!ActiveProperties()->SingleClick() || Cursor() != crHandPoint) return;
    SetCursor(savedCursor_);
    if (InnerEdit()) InnerEdit()->GetHostedControl()->SetCursor(savedCursor_);
}

void TqxCustomHyperLinkEdit::ActivateByMouse(TShiftState Shift, Integer X, Integer Y, TqxCustomEditData*& AEditData) {
    // An in-place editor opened by a click appears under a pointer that is already there, so the
    // hand is set at once and does not wait for MouseEnter.
    if (IsInplace() && ActiveProperties()->SingleClick()) {
        ShowHandCursor();
        Screen->SetCursor(crHandPoint);
    }
    TqxCustomTextEdit::ActivateByMouse(Shift, X, Y, AEditData);
}

void TqxCustomHyperLinkEdit::SelectAll() {
    // MouseUp starts a link only when nothing is selected. Selecting the whole text as an in-place
    // editor opens would make the first click look like a drag, and the link would not start.
    if (IsInplace() && ActiveProperties()->SingleClick()) return;
    TqxCustomTextEdit::SelectAll();
}

// The link color is kept in the properties and merely read by the style, so the style object does
// not notice a new color by itself and has to be reported as changed after the inherited work.
void TqxCustomHyperLinkEdit::PropertiesChanged(TObject* Sender) {
    TqxCustomTextEdit::PropertiesChanged(Sender);
    // A new LinkColor shows at once.
    ContainerStyleChanged(GetStyle());
}

QV_DEFINE_CLASS(TqxCustomHyperLinkEdit) {}

// --- TqxHyperLinkEdit ---------------------------------------------------------------------------

TqxHyperLinkEdit::TqxHyperLinkEdit(TComponent* AOwner)
    : TqxCustomHyperLinkEdit(AOwner, TqxCustomEditPropertiesClass::Of<TqxHyperLinkEditProperties>()) {}

QV_DEFINE_CLASS(TqxHyperLinkEdit) {
    using E = TqxHyperLinkEdit;
    c.Constructor<TComponent*>();
    // Text, Properties and AutoSize are declared with accessors of this class, whereas the names
    // in the Publish lists refer to properties that the ancestors already declare.
    c.Property(L"Text", &E::Text, &E::SetText);
    c.Property(L"Properties", &E::Properties, &E::SetProperties);
    c.Publish({L"Style", L"StyleDisabled", L"StyleFocused", L"StyleHot"});
    c.Property(L"AutoSize", &E::AutoSize, &E::SetAutoSize).Default(true);
    c.Publish({L"BeepOnEnter", L"ImeMode", L"ImeName", L"PopupMenu", L"Anchors", L"Constraints", L"DragCursor",
               L"DragKind", L"DragMode", L"Enabled"});
    c.Publish(L"ParentColor").Default(false);
    c.Publish({L"ParentFont", L"ParentShowHint", L"ShowHint", L"TabOrder"});
    c.Publish(L"TabStop").Default(true);
    c.Publish({L"Visible", L"OnClick", L"OnContextPopup", L"OnDblClick", L"OnDragDrop", L"OnDragOver"});
    PublishEditorEventTail(c);
}

// Actions with control properties, their links, and actions on controls.
#include "framework/vcl/actions.h"

#include <algorithm>

#include "framework/rtl/class_builder.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/image_list.h"
#include "framework/vcl/screen.h"

namespace {

// Offers the action to the focused control, its parents and the active form;
// whether one of them handled it.
bool OfferToFocus(TBasicAction* action, bool execute) {
    // The focus may be nowhere or in a window without a control of ours. The search then starts at
    // the active form, if the Screen object exists.
    TWinControl* control = TWinControl::FindOwningControl(GetFocus());
    if (!control && Screen) control = Screen->ActiveForm();
    for (; control; control = control->Parent())
        if (execute ? control->ExecuteAction(action) : control->UpdateAction(action)) return true;
    return false;
}

// Applies a new value of one property to the links that still follow it, then
// stores it and tells the clients.
template <class T, class Linked, class Apply>
void ChangeLinked(const std::vector<TBasicActionLink*>& clients, T& field, const T& value, Linked linked, Apply apply) {
    // Applying a value runs control code that may add or remove links. Iterating over a copy keeps
    // the loop independent of changes to the client list.
    const std::vector<TBasicActionLink*> links = clients;
    for (TBasicActionLink* link : links)
        if (auto* actionLink = dynamic_cast<TActionLink*>(link); actionLink && (actionLink->*linked)())
            (actionLink->*apply)(value);
    // Must come after the loop. The links decide whether they still follow by comparing the
    // control with the action's old value: with "Open" on both sides and "Close" as the new
    // caption, storing first would make each comparison fail.
    field = value;
}

}  // namespace

TCustomAction::TCustomAction(TComponent* AOwner) : TBasicAction(AOwner) {}

// Takes the action out of its list, which would otherwise keep a pointer to a destroyed object.
TCustomAction::~TCustomAction() { SetActionList(nullptr); }

void TCustomAction::SetActionList(TCustomActionList* Value) {
    if (actionList_ == Value) return;
    // List and action point at each other, so both sides change together: the action leaves the
    // old list before it is appended to the new one.
    if (actionList_) std::erase(actionList_->actions_, this);
    actionList_ = Value;
    if (actionList_) actionList_->actions_.push_back(this);
}

bool TCustomAction::Execute() {
    // An OnUpdate handler may enable or disable the action, so the test of enabled_ has to follow
    // it.
    Update();
    if (!enabled_) return false;
    // Toggled before the handler runs, so OnExecute already sees the new state. The toggle stays
    // even if nothing handles the action and the result is false.
    if (autoCheck_) SetChecked(!checked_);
    return TBasicAction::Execute() || OfferToFocus(this, true);
}

bool TCustomAction::Update() { return TBasicAction::Update() || OfferToFocus(this, false); }

// The seven property setters share this shape. An equal value returns at once, which also stops
// notifications from repeating; otherwise ChangeLinked applies and stores the value, and Change
// comes last so that whoever it informs reads the new one.
void TCustomAction::SetCaption(const String& Value) {
    if (caption_ == Value) return;
    ChangeLinked(Clients(), caption_, Value, &TActionLink::IsCaptionLinked, &TActionLink::SetCaption);
    Change();
}

// TControlActionLink does not override SetChecked, SetImageIndex or SetShortCut, so for a plain
// control link the apply step does nothing with these three properties.
void TCustomAction::SetChecked(bool Value) {
    if (checked_ == Value) return;
    ChangeLinked(Clients(), checked_, Value, &TActionLink::IsCheckedLinked, &TActionLink::SetChecked);
    Change();
}

void TCustomAction::SetEnabled(bool Value) {
    if (enabled_ == Value) return;
    ChangeLinked(Clients(), enabled_, Value, &TActionLink::IsEnabledLinked, &TActionLink::SetEnabled);
    Change();
}

void TCustomAction::SetHint(const String& Value) {
    if (hint_ == Value) return;
    ChangeLinked(Clients(), hint_, Value, &TActionLink::IsHintLinked, &TActionLink::SetHint);
    Change();
}

void TCustomAction::SetImageIndex(Integer Value) {
    if (imageIndex_ == Value) return;
    ChangeLinked(Clients(), imageIndex_, Value, &TActionLink::IsImageIndexLinked, &TActionLink::SetImageIndex);
    Change();
}

void TCustomAction::SetShortCut(TShortCut Value) {
    if (shortCut_ == Value) return;
    ChangeLinked(Clients(), shortCut_, Value, &TActionLink::IsShortCutLinked, &TActionLink::SetShortCut);
    Change();
}

void TCustomAction::SetVisible(bool Value) {
    if (visible_ == Value) return;
    ChangeLinked(Clients(), visible_, Value, &TActionLink::IsVisibleLinked, &TActionLink::SetVisible);
    Change();
}

// --- Action lists ------------------------------------------------------------

TCustomActionList::~TCustomActionList() {
    // Clears the pointers directly. Calling SetActionList(nullptr) would erase from actions_ while
    // this loop walks it.
    for (TCustomAction* action : actions_) action->actionList_ = nullptr;
}

void TCustomActionList::SetImages(TImageList* Value) {
    if (images_ == Value) return;
    // The request for a free notification moves along with the pointer, so only the current image
    // list reports its end to Notification.
    if (images_) images_->RemoveFreeNotification(this);
    images_ = Value;
    if (images_) images_->FreeNotification(this);
}

void TCustomActionList::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    // The image list is not owned and may be freed first; without this, images_ would dangle.
    if (Operation == opRemove && AComponent == images_) images_ = nullptr;
}

// --- Links -------------------------------------------------------------------

bool TActionLink::IsCaptionLinked() const { return CustomAction() != nullptr; }
// At this level a property counts as linked as soon as the action is a TCustomAction.
// TControlActionLink narrows caption, enabled, hint and visible by comparing values as well.
bool TActionLink::IsCheckedLinked() const { return CustomAction() != nullptr; }
bool TActionLink::IsEnabledLinked() const { return CustomAction() != nullptr; }
bool TActionLink::IsHintLinked() const { return CustomAction() != nullptr; }
bool TActionLink::IsImageIndexLinked() const { return CustomAction() != nullptr; }
bool TActionLink::IsShortCutLinked() const { return CustomAction() != nullptr; }
bool TActionLink::IsVisibleLinked() const { return CustomAction() != nullptr; }
// Needs no TCustomAction, since the handler already belongs to the basic action.
bool TActionLink::IsOnExecuteLinked() const { return action_ != nullptr; }

bool TControlActionLink::IsCaptionLinked() const {
    // The inherited test comes first because it proves CustomAction() is not null before it is
    // dereferenced. The overrides below rely on the same order.
    return TActionLink::IsCaptionLinked() && client_->Caption() == CustomAction()->Caption();
}

bool TControlActionLink::IsEnabledLinked() const {
    return TActionLink::IsEnabledLinked() && client_->Enabled() == CustomAction()->Enabled();
}

bool TControlActionLink::IsHintLinked() const {
    return TActionLink::IsHintLinked() && client_->Hint() == CustomAction()->Hint();
}

bool TControlActionLink::IsVisibleLinked() const {
    return TActionLink::IsVisibleLinked() && client_->Visible() == CustomAction()->Visible();
}

bool TControlActionLink::IsOnExecuteLinked() const {
    return TActionLink::IsOnExecuteLinked() && client_->OnClick == action_->OnExecute;
}

void TControlActionLink::SetCaption(const String& Value) {
    // Tests the link again, so this works only while the action still holds its old value. Called
    // after the action has stored a different caption, it leaves the control alone.
    if (IsCaptionLinked()) client_->SetCaption(Value);
}

void TControlActionLink::SetEnabled(bool Value) {
    if (IsEnabledLinked()) client_->SetEnabled(Value);
}

void TControlActionLink::SetHint(const String& Value) {
    if (IsHintLinked()) client_->SetHint(Value);
}

void TControlActionLink::SetVisible(bool Value) {
    if (IsVisibleLinked()) client_->SetVisible(Value);
}

// --- Actions on controls -----------------------------------------------------

TBasicAction* TControl::Action() const { return actionLink_ ? actionLink_->Action() : nullptr; }

void TControl::SetAction(TBasicAction* Value) {
    if (!Value) {
        // The action is reached through the link, so the notification has to be withdrawn before
        // the link is reset. The control keeps the caption and other values it took from the
        // action.
        if (actionLink_ && actionLink_->Action()) actionLink_->Action()->RemoveFreeNotification(this);
        actionLink_.reset();
        controlStyle_ -= csActionClient;
        return;
    }
    if (Value == Action()) return;
    // Has to happen while the link still points at the old action. The link object itself is then
    // reused for the new one.
    if (Action()) Action()->RemoveFreeNotification(this);
    controlStyle_ += csActionClient;
    if (!actionLink_) actionLink_ = CreateActionLink();
    actionLink_->SetAction(Value);
    actionLink_->OnChange = TNotifyEvent(this, &TControl::DoActionChange);
    // While the form is loading, CheckDefaults is true and values already set on the control win
    // over the action's. At other times the action overwrites them.
    ActionChange(Value, ComponentState().Contains(csLoading));
    Value->FreeNotification(this);
}

std::unique_ptr<TControlActionLink> TControl::CreateActionLink() { return std::make_unique<TControlActionLink>(this); }

std::unique_ptr<TControlActionLink> TWinControl::CreateActionLink() {
    return std::make_unique<TWinControlActionLink>(this);
}

void TControl::DoActionChange(TObject* Sender) {
    // Ignores a change reported by anything but the current action. Passing false copies all the
    // properties, including those the control had set for itself.
    if (Sender && Sender == Action()) ActionChange(Sender, false);
}

void TControl::ActionChange(TObject* Sender, bool CheckDefaults) {
    auto* action = dynamic_cast<TCustomAction*>(Sender);
    // A basic action has no caption or other such properties, so the control stays as it is, its
    // OnClick included.
    if (!action) return;
    // A caption equal to the component's name counts as not set. With CheckDefaults, a button
    // named Button1 and captioned "Button1" takes the action's caption, while one captioned "Save"
    // keeps its own.
    if (!CheckDefaults || Caption().empty() || Caption() == Name()) SetCaption(action->Caption());
    if (!CheckDefaults || Enabled()) SetEnabled(action->Enabled());
    if (!CheckDefaults || Hint().empty()) SetHint(action->Hint());
    if (!CheckDefaults || Visible()) SetVisible(action->Visible());
    // Sharing the handler is also what makes IsOnExecuteLinked true afterwards.
    if (!CheckDefaults || !OnClick.Assigned()) OnClick = action->OnExecute;
}

void TControl::InitiateAction() {
    if (actionLink_) actionLink_->Update();
}

void UpdateFormActions() {
    if (!Screen) return;
    // A lambda cannot name itself, so it receives itself as an argument to recurse. Each control
    // is updated before its children, and the child count is read again on each pass because an
    // update may change it.
    const auto visit = [](auto& self, TControl* control) -> void {
        control->InitiateAction();
        if (auto* parent = dynamic_cast<TWinControl*>(control))
            for (int i = 0; i < parent->ControlCount(); ++i) self(self, parent->Controls(i));
    };
    for (int i = 0; i < Screen->FormCount(); ++i) {
        TCustomForm* form = Screen->Forms(i);
        // Only the form's visibility is tested. Hidden controls on a visible form are still
        // visited, so an action can make them visible again.
        if (form->Visible()) visit(visit, form);
    }
}

QV_DEFINE_CLASS(TCustomAction) {}
QV_DEFINE_CLASS(TAction) {
    // The defaults given here match the field initialisers of TCustomAction, such as -1 for
    // ImageIndex and true for Enabled and Visible. Change both together.
    c.Property(L"AutoCheck", &TAction::AutoCheck, &TAction::SetAutoCheck).Default(false);
    c.Property(L"Caption", &TAction::Caption, &TAction::SetCaption);
    c.Property(L"Checked", &TAction::Checked, &TAction::SetChecked).Default(false);
    c.Property(L"Enabled", &TAction::Enabled, &TAction::SetEnabled).Default(true);
    c.Property(L"Hint", &TAction::Hint, &TAction::SetHint);
    c.Property(L"ImageIndex", &TAction::ImageIndex, &TAction::SetImageIndex).Default(-1);
    c.Property(L"ShortCut", &TAction::ShortCut, &TAction::SetShortCut).Default(0);
    c.Property(L"Visible", &TAction::Visible, &TAction::SetVisible).Default(true);
    c.Property(L"OnExecute", &TAction::OnExecute, &TAction::OnExecute);
    c.Property(L"OnUpdate", &TAction::OnUpdate, &TAction::OnUpdate);
}
QV_DEFINE_CLASS(TCustomActionList) {}
QV_DEFINE_CLASS(TActionList) { c.Property(L"Images", &TActionList::Images, &TActionList::SetImages); }
QV_DEFINE_CLASS(TActionLink) {}
QV_DEFINE_CLASS(TControlActionLink) {}
QV_DEFINE_CLASS(TWinControlActionLink) {}

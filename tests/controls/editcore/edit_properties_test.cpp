// Edit properties: change notification folded by BeginUpdate/EndUpdate, ReadOnly
// and alignment against a defaults provider, validation through the editor's
// handlers, Assign between properties objects, the class factory.
#include "controls/editcore/edit_properties.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/editcore/edit_styles.h"
#include "controls/editcore/edit_texts.h"
#include "framework/rtl/component.h"

namespace {

// Counts the notifications of the properties it listens to.
class TChangeCounter : public TObject {
public:
    // Takes over the single OnSettingsChanged slot, so a later counter on the same properties
    // would replace this one. The event keeps a raw pointer to the counter, which therefore has to
    // be alive whenever the properties notify.
    explicit TChangeCounter(TqxCustomEditProperties* AProperties) {
        AProperties->OnSettingsChanged = TNotifyEvent(this, &TChangeCounter::Changed);
    }
    void Changed(TObject*) { ++Count; }
    int Count = 0;
};

// Properties of a kind that validates (as the text kinds do).
class TValidatingProperties : public TqxCustomEditProperties {
public:
    using TqxCustomEditProperties::TqxCustomEditProperties;
    // Without this override validation is skipped even with a handler assigned, as the base
    // properties in NothingRunsWithoutHandlersOrWhenTheKindDoesNotValidate show.
    bool CanValidate() override { return true; }
};

// Answers come straight from public fields at each call, so a test can change a field after
// attaching the provider and see the effect without attaching it again.
class TProvider : public TqxCustomEditDefaultValuesProvider {
public:
    TAlignment DefaultAlignment() override { return Alignment; }
    bool DefaultReadOnly() override { return ReadOnly; }
    bool CanModify() override { return Modifiable; }
    TAlignment Alignment = taLeftJustify;
    bool ReadOnly = false;
    bool Modifiable = true;
};

struct PropertiesFixture : ::testing::Test {
    std::unique_ptr<TqxCustomEditProperties> properties = std::make_unique<TqxCustomEditProperties>(nullptr);
    // Has to be declared after properties: members are initialised in declaration order, and this
    // initialiser reads properties.get().
    TChangeCounter counter{properties.get()};
};

TEST_F(PropertiesFixture, NewObjectHoldsItsDefaults) {
    EXPECT_TRUE(properties->AutoSelect());
    EXPECT_EQ(properties->ClickKey(), 16397);
    EXPECT_EQ(properties->ClearKey(), 0);
    EXPECT_FALSE(properties->GetReadOnly());
    // The value and its assigned state are separate: GetReadOnly gives the effective value, while
    // IsReadOnlyStored tells whether it was set on this object.
    EXPECT_FALSE(properties->IsReadOnlyStored());
    EXPECT_TRUE(properties->UseLeftAlignmentOnEditing());
    EXPECT_FALSE(properties->IsUseLeftAlignmentOnEditingStored());
    EXPECT_TRUE(properties->WheelEnabled());
    EXPECT_EQ(properties->ButtonLayoutMode(), 0);
    EXPECT_EQ(properties->Buttons()->Count(), 0);
    EXPECT_FALSE(properties->IsAlignmentStored());
    EXPECT_EQ(properties->GetAlignment()->Horz(), taLeftJustify);
    EXPECT_EQ(properties->GetAlignment()->Vert(), taTopJustify);
    EXPECT_TRUE(properties->IsValueEditable());
    EXPECT_EQ(properties->GetCapabilityFlags(), 0);
    // The listener was attached after construction, so zero here means that the getters above,
    // GetAlignment and Buttons among them, raise no notification of their own.
    EXPECT_EQ(counter.Count, 0);
}

// Each row runs its setter twice on one object. The first call must count 1 and the second, with
// the same value, must leave it at 1. A value equal to the default would fail the first check, so
// a new row needs one that differs.
TEST_F(PropertiesFixture, EverySettingNotifiesOnceAndOnlyOnChange) {
    const struct {
        const char* name;
        std::function<void(TqxCustomEditProperties*)> set;
    } setters[] = {
        {"AutoSelect", [](auto* p) { p->SetAutoSelect(false); }},
        {"ButtonLayoutMode", [](auto* p) { p->SetButtonLayoutMode(2); }},
        {"Transparent", [](auto* p) { p->SetTransparent(true); }},
        {"UseLeftAlignmentOnEditing", [](auto* p) { p->SetUseLeftAlignmentOnEditing(false); }},
        {"ReadOnly", [](auto* p) { p->SetReadOnly(true); }},
        {"Alignment.Horz", [](auto* p) { p->GetAlignment()->SetHorz(taCenter); }},
        {"Alignment.Vert", [](auto* p) { p->GetAlignment()->SetVert(taVCenter); }},
        {"Buttons.Add", [](auto* p) { p->Buttons()->Add(); }},
        {"AssignedValues.ReadOnly", [](auto* p) { p->AssignedValues()->SetReadOnly(true); }},
    };
    for (const auto& s : setters) {
        // A new object for each row keeps one setter's result from becoming the starting state of
        // the next; the fixture's own properties stay unused here.
        auto p = std::make_unique<TqxCustomEditProperties>(nullptr);
        TChangeCounter c(p.get());
        s.set(p.get());
        EXPECT_EQ(c.Count, 1) << s.name;
        // Add is no assignment of a value: a second call adds a second button, which is a real
        // change, so the repeat check would not hold for it.
        if (std::string(s.name) != "Buttons.Add") {
            s.set(p.get());
            EXPECT_EQ(c.Count, 1) << s.name << " set again to the same value";
        }
    }
}

TEST_F(PropertiesFixture, ChangesInsideBeginUpdateNotifyOnceAtTheEnd) {
    properties->BeginUpdate();
    properties->SetAutoSelect(false);
    properties->SetTransparent(true);
    // Updates count their depth. It goes from 1 to 2 here, the first EndUpdate brings it back to 1
    // and stays silent, and only the second, reaching 0, sends the one notification for all three
    // changes.
    properties->BeginUpdate();  // nested
    properties->SetButtonLayoutMode(1);
    properties->EndUpdate();
    EXPECT_EQ(counter.Count, 0);
    EXPECT_TRUE(properties->ChangesLocked());
    properties->EndUpdate();
    EXPECT_EQ(counter.Count, 1);
    EXPECT_FALSE(properties->ChangesLocked());

    // EndUpdate(False) swallows the burst.
    properties->BeginUpdate();
    // These three values undo the ones set above, so each is a real change. Repeating the current
    // values would notify nobody anyway and prove nothing about EndUpdate(false).
    properties->SetAutoSelect(true);
    properties->SetTransparent(false);
    properties->SetButtonLayoutMode(0);
    properties->EndUpdate(false);
    EXPECT_EQ(counter.Count, 1);

    // EndUpdate without BeginUpdate does nothing, and does not unbalance a later pair.
    properties->EndUpdate();
    EXPECT_EQ(counter.Count, 1);
    properties->BeginUpdate();
    properties->SetAutoSelect(false);
    // Catches a depth that went below zero: had the stray EndUpdate left it at -1, BeginUpdate
    // would only bring it to 0 and this change would be reported at once, giving 2 too early.
    EXPECT_EQ(counter.Count, 1);
    properties->EndUpdate();
    EXPECT_EQ(counter.Count, 2);
}

TEST_F(PropertiesFixture, LockedChangesAreDroppedAndReleasingTellsNobody) {
    // Unlike BeginUpdate, this lock remembers nothing: changes made under it are stored, but no
    // notification follows when it is released.
    properties->LockChanges(true);
    properties->SetAutoSelect(false);
    properties->SetReadOnly(true);
    EXPECT_TRUE(properties->ChangesLocked());
    properties->LockChanges(false);
    EXPECT_EQ(counter.Count, 0);
    // Counts as a change only because the false set under the lock was really stored; had the lock
    // dropped the value too, true would equal the current value and Count would stay 0.
    properties->SetAutoSelect(true);
    EXPECT_EQ(counter.Count, 1);
}

TEST_F(PropertiesFixture, OwnerBeingDestroyedIsNotTold) {
    // Declared before the properties, so that the owner outlives them when the locals are
    // destroyed in reverse order.
    auto owner = std::make_unique<TComponent>(nullptr);
    TqxCustomEditProperties owned(owner.get());
    TChangeCounter c(&owned);
    owned.SetAutoSelect(false);
    EXPECT_EQ(c.Count, 1);
    // Only puts the owner into its destroying state; the object itself lives on. The change before
    // this call was reported, so it is this state, not having an owner, that silences the next
    // one.
    owner->Destroying();
    owned.SetAutoSelect(true);
    EXPECT_EQ(c.Count, 1);
}

TEST_F(PropertiesFixture, RestoreDefaultsForgetsAssignedValuesWithOneNotification) {
    properties->SetReadOnly(true);
    properties->GetAlignment()->SetHorz(taRightJustify);
    // The two setters above have each notified already. Starting again from zero lets the final 1
    // stand for RestoreDefaults alone, which clears two assigned values in one notification.
    counter.Count = 0;
    properties->RestoreDefaults();
    EXPECT_FALSE(properties->IsReadOnlyStored());
    EXPECT_FALSE(properties->GetReadOnly());
    EXPECT_FALSE(properties->GetAlignment()->IsHorzAssigned());
    EXPECT_EQ(counter.Count, 1);
}

TEST_F(PropertiesFixture, ReadOnlyAgainstTheProvider) {
    // Setting False on a new object marks it assigned; False again does nothing.
    properties->SetReadOnly(false);
    EXPECT_TRUE(properties->IsReadOnlyStored());
    // The value was false before and after, so the notification comes from the step from
    // unassigned to assigned. A setter that compared values only would miss it.
    EXPECT_EQ(counter.Count, 1);
    properties->SetReadOnly(false);
    EXPECT_EQ(counter.Count, 1);

    TProvider provider;
    provider.ReadOnly = true;
    auto fresh = std::make_unique<TqxCustomEditProperties>(nullptr);
    fresh->SetDefaultValuesProvider(&provider);
    // While unassigned, ReadOnly is the provider's answer. Once SetReadOnly(false) has run, the
    // object's own false wins over the provider's true, and the value becomes editable.
    EXPECT_TRUE(fresh->GetReadOnly());
    EXPECT_FALSE(fresh->IsValueEditable());
    fresh->SetReadOnly(false);
    EXPECT_FALSE(fresh->GetReadOnly());
    EXPECT_TRUE(fresh->IsValueEditable());

    // A provider that cannot modify makes an unassigned ReadOnly uneditable.
    auto other = std::make_unique<TqxCustomEditProperties>(nullptr);
    // Declared after other and so destroyed first, while still attached. That relies on a dying
    // provider removing itself from the properties that refer to it, which
    // DestroyedProviderLeavesNoReference checks.
    TProvider locked;
    locked.Modifiable = false;
    other->SetDefaultValuesProvider(&locked);
    // The provider's ReadOnly is false, so this stays false as well; the uneditable result on the
    // next line comes from CanModify alone. IsValueEditable is thus more than the negation of
    // GetReadOnly.
    EXPECT_FALSE(other->GetReadOnly());
    EXPECT_FALSE(other->IsValueEditable());
    other->SetReadOnly(true);
    EXPECT_FALSE(other->IsValueEditable());
}

TEST_F(PropertiesFixture, UnassignedHorzFollowsTheProvider) {
    TProvider provider;
    provider.Alignment = taRightJustify;
    properties->SetDefaultValuesProvider(&provider);
    EXPECT_EQ(properties->GetAlignment()->Horz(), taRightJustify);
    EXPECT_FALSE(properties->IsAlignmentStored());
    // No second SetDefaultValuesProvider is needed: an unassigned Horz is looked up in the
    // provider at each read and no copy is kept.
    provider.Alignment = taCenter;
    EXPECT_EQ(properties->GetAlignment()->Horz(), taCenter);
    // A provider change on properties owned by something that is no editor tells nobody.
    EXPECT_EQ(counter.Count, 0);

    // Left is also what Horz gives with no provider, yet setting it still marks it assigned. From
    // here on the provider's alignment has no effect on the result.
    properties->GetAlignment()->SetHorz(taLeftJustify);
    EXPECT_TRUE(properties->IsAlignmentStored());
    EXPECT_EQ(properties->GetAlignment()->Horz(), taLeftJustify);
    provider.Alignment = taRightJustify;
    EXPECT_EQ(properties->GetAlignment()->Horz(), taLeftJustify);
    // The single notification is the one from SetHorz; neither attaching the provider nor changing
    // its field added to it.
    EXPECT_EQ(counter.Count, 1);

    // Detaching comes before Reset so that the unassigned Horz falls back to the built-in left.
    // With the provider still attached it would read taRightJustify.
    properties->ClearDefaultValuesProvider();
    properties->GetAlignment()->Reset();
    EXPECT_EQ(properties->GetAlignment()->Horz(), taLeftJustify);
}

TEST_F(PropertiesFixture, DestroyedProviderLeavesNoReference) {
    auto provider = std::make_unique<TProvider>();
    auto other = std::make_unique<TProvider>();
    auto second = std::make_unique<TqxCustomEditProperties>(nullptr);
    auto third = std::make_unique<TqxCustomEditProperties>(nullptr);
    properties->SetDefaultValuesProvider(provider.get());
    second->SetDefaultValuesProvider(provider.get());
    // A different provider on the third object shows that destroying one clears only the
    // references to that one, not every provider reference in the program.
    third->SetDefaultValuesProvider(other.get());
    provider.reset();
    EXPECT_EQ(properties->DefaultValuesProvider(), nullptr);
    EXPECT_EQ(second->DefaultValuesProvider(), nullptr);
    EXPECT_EQ(third->DefaultValuesProvider(), other.get());
}

TEST_F(PropertiesFixture, ListHoldsEveryLiveObjectInCreationOrder) {
    TList* list = EditPropertiesList();
    ASSERT_NE(list, nullptr);
    // The list is shared by the whole program and already holds at least the fixture's own object,
    // so positions are checked relative to this count instead of from 0.
    const Integer before = list->Count();
    auto a = std::make_unique<TqxCustomEditProperties>(nullptr);
    auto b = std::make_unique<TValidatingProperties>(nullptr);
    ASSERT_EQ(list->Count(), before + 2);
    EXPECT_EQ(list->Items(before), a.get());
    // The list holds untyped pointers, so the derived pointer is first converted to the base type
    // whose address was entered.
    EXPECT_EQ(list->Items(before + 1), static_cast<TqxCustomEditProperties*>(b.get()));
    a.reset();
    EXPECT_EQ(list->Count(), before + 1);
    // Removing a closes the gap: b moves from index before + 1 to before, so an index must not be
    // kept across the destruction of an earlier object.
    EXPECT_EQ(list->IndexOf(b.get()), before);
}

// An editor as validation sees it: its own properties and, optionally, a
// repository item's; the handlers fire in that order.
class TFakeEdit : public TObject, public IqxEditValidation {
public:
    // Neither pointer is owned. Own is used without a check and must be set before any validation,
    // while Item may stay null for an editor without a repository item.
    TqxCustomEditProperties* Own = nullptr;
    TqxCustomEditProperties* Item = nullptr;
    String Shown = L"typed";

    bool HasValidateHandler() override {
        return Own->OnValidate.Assigned() || (Item != nullptr && Item->OnValidate.Assigned());
    }
    // Both handlers get the same references, so the item's handler sees whatever value, text and
    // error flag the editor's own handler left behind.
    void DoOnValidate(Variant& ADisplayValue, TCaption& AErrorText, bool& AError) override {
        Own->OnValidate(this, ADisplayValue, AErrorText, AError);
        if (Item != nullptr) Item->OnValidate(this, ADisplayValue, AErrorText, AError);
    }
    // Supplies the text that DoValidate puts back when a handler reports an error without
    // correcting the value.
    void GetDisplayText(String& AText) override { AText = Shown; }
};

// Records each handler call and acts as told.
class TValidateRecorder : public TObject {
public:
    // Holds copies, so a record keeps what the handler was given even after the caller's variables
    // change.
    struct Call {
        String who;
        String value;
        String errorText;
        bool error;
    };
    void Own(TObject*, Variant& V, TCaption& T, bool& E) { Handle(L"own", V, T, E); }
    void Item(TObject*, Variant& V, TCaption& T, bool& E) { Handle(L"item", V, T, E); }
    void PopupClose(TObject*, Integer) {}
    // Records first and acts afterwards, so calls holds the arguments as they came in. The error
    // flag is only ever raised here, never cleared, and an empty replaceWith leaves the value
    // alone.
    void Handle(const String& who, Variant& V, TCaption& T, bool& E) {
        calls.push_back({who, VarToStr(V), T, E});
        if (setError) E = true;
        if (!replaceWith.empty()) V = replaceWith;
    }
    std::vector<Call> calls;
    bool setError = false;
    String replaceWith;
};

// Both properties are of the validating kind; base properties would stop before reaching a
// handler. The editor keeps only plain pointers to them.
struct ValidateFixture : ::testing::Test {
    TValidatingProperties own{nullptr};
    TValidatingProperties item{nullptr};
    TFakeEdit edit;
    TValidateRecorder recorder;
    ValidateFixture() {
        edit.Own = &own;
        edit.Item = &item;
        own.OnValidate = TqxEditValidateEvent(&recorder, &TValidateRecorder::Own);
        item.OnValidate = TqxEditValidateEvent(&recorder, &TValidateRecorder::Item);
    }
};

TEST_F(ValidateFixture, HandlersFireOwnThenItemWithTheDefaultErrorText) {
    Variant value = String(L"12");
    TCaption text;
    bool error = false;
    // Validation is started on the item's properties, yet the editor's own handler fires first:
    // the order is set by the editor's DoOnValidate, not by the object on which validation was
    // called. The default text must be filled in before the handlers run, since the first call
    // already records it.
    item.ValidateDisplayValue(value, text, error, &edit);
    ASSERT_EQ(recorder.calls.size(), 2u);
    EXPECT_EQ(recorder.calls[0].who, L"own");
    EXPECT_EQ(recorder.calls[1].who, L"item");
    EXPECT_EQ(recorder.calls[0].value, L"12");
    EXPECT_EQ(recorder.calls[0].errorText, GetEditText(sqxEditInvalidInputValue));
    EXPECT_FALSE(error);
    EXPECT_EQ(VarToStr(value), L"12");

    // A text already given is kept.
    recorder.calls.clear();
    TCaption given = L"Too big";
    item.ValidateDisplayValue(value, given, error, &edit);
    EXPECT_EQ(recorder.calls.at(0).errorText, L"Too big");
}

TEST_F(ValidateFixture, ErrorWithTheValueLeftAloneReshowsWhatTheUserTyped) {
    recorder.setError = true;
    Variant value = String(L"12");
    TCaption text;
    bool error = false;
    // Starts as true, so the false expected below must have been written by DoValidate and cannot
    // be a leftover.
    bool changed = true;
    // The handler raises the error and leaves "12" as it is, so DoValidate reports no change and
    // replaces the value with the editor's display text, "typed".
    own.DoValidate(value, text, changed, &edit, error);
    EXPECT_TRUE(error);
    EXPECT_FALSE(changed);
    EXPECT_EQ(VarToStr(value), L"typed");

    // A handler that corrects the value keeps its correction.
    recorder.replaceWith = L"10";
    // The first call left "typed" in value. It is set back so that the handler's "10" is compared
    // with "12"; the two differ, so changed becomes true and "10" stays although the error is
    // raised.
    value = String(L"12");
    own.DoValidate(value, text, changed, &edit, error);
    EXPECT_TRUE(changed);
    EXPECT_EQ(VarToStr(value), L"10");
}

TEST_F(ValidateFixture, NothingRunsWithoutHandlersOrWhenTheKindDoesNotValidate) {
    own.OnValidate = nullptr;
    item.OnValidate = nullptr;
    Variant value = String(L"12");
    TCaption text;
    // Starts as true, the state in which the test above put the typed text back. The value staying
    // at "12" shows that a raised flag alone does not trigger this when no handler is assigned.
    bool error = true;
    bool changed = true;
    own.DoValidate(value, text, changed, &edit, error);
    EXPECT_FALSE(changed);
    EXPECT_EQ(VarToStr(value), L"12");

    // Base properties do not validate: error flag and text stay as they are.
    TqxCustomEditProperties base(nullptr);
    base.OnValidate = TqxEditValidateEvent(&recorder, &TValidateRecorder::Own);
    // The editor now reports an assigned handler, so it is the kind's CanValidate that stops the
    // validation. It does so before the default error text is filled in, which is why the text
    // stays empty.
    edit.Own = &base;
    edit.Item = nullptr;
    TCaption untouched = L"";
    bool flag = false;
    base.ValidateDisplayValue(value, untouched, flag, &edit);
    EXPECT_TRUE(untouched.empty());
    EXPECT_FALSE(flag);
    EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(PropertiesFixture, AssignCopiesSettingsButtonsAndEventsInOneNotification) {
    TValidateRecorder recorder;
    TProvider provider;
    TqxCustomEditProperties source(nullptr);
    TChangeCounter sourceCounter(&source);
    // The settings differ from those of a new object, so a setting that Assign failed to copy
    // would show up as a default in the checks below.
    source.SetAutoSelect(false);
    source.SetBeepOnError(true);
    source.SetButtonLayoutMode(2);
    source.SetClearKey(46);
    source.SetClickKey(0);
    source.SetImmediatePost(true);
    source.SetTransparent(true);
    source.SetUseLeftAlignmentOnEditing(false);
    source.SetWheelEnabled(false);
    source.SetValidateOnEnter(true);
    source.SetReadOnly(true);
    source.GetAlignment()->SetHorz(taCenter);
    source.GetAlignment()->SetVert(taBottomJustify);
    // Two buttons, each with a different property set, let the checks cover the count, the order
    // and the content of the copied buttons.
    source.Buttons()->Add()->SetKind(bkEllipsis);
    source.Buttons()->Add()->SetCaption(L"&Go");
    source.SetDefaultValuesProvider(&provider);
    source.OnValidate = TqxEditValidateEvent(&recorder, &TValidateRecorder::Own);
    source.OnPopupClose = TqxEditPopupCloseEvent(&recorder, &TValidateRecorder::PopupClose);

    properties->Assign(&source);
    // All the copied settings, the alignment and the buttons are folded into one notification, as
    // if made between BeginUpdate and EndUpdate.
    EXPECT_EQ(counter.Count, 1);
    EXPECT_FALSE(properties->AutoSelect());
    EXPECT_TRUE(properties->BeepOnError());
    EXPECT_EQ(properties->ButtonLayoutMode(), 2);
    EXPECT_EQ(properties->ClearKey(), 46);
    EXPECT_EQ(properties->ClickKey(), 0);
    EXPECT_TRUE(properties->ImmediatePost());
    EXPECT_TRUE(properties->Transparent());
    EXPECT_FALSE(properties->UseLeftAlignmentOnEditing());
    EXPECT_FALSE(properties->WheelEnabled());
    EXPECT_TRUE(properties->ValidateOnEnter());
    EXPECT_TRUE(properties->IsReadOnlyStored());
    EXPECT_TRUE(properties->GetReadOnly());
    EXPECT_EQ(properties->GetAlignment()->Horz(), taCenter);
    EXPECT_TRUE(properties->GetAlignment()->IsHorzAssigned());
    EXPECT_EQ(properties->GetAlignment()->Vert(), taBottomJustify);
    ASSERT_EQ(properties->Buttons()->Count(), 2);
    EXPECT_EQ(properties->Buttons()->Items(0)->Kind(), bkEllipsis);
    EXPECT_EQ(properties->Buttons()->Items(1)->Caption(), L"&Go");
    // The flag follows from the buttons: a new object without any reports 0.
    EXPECT_EQ(properties->GetCapabilityFlags(), qxecfHasButtons);
    EXPECT_EQ(properties->DefaultValuesProvider(), &provider);
    EXPECT_TRUE(properties->OnValidate == source.OnValidate);
    // Not copied: the popup-close event and the listener.
    EXPECT_FALSE(properties->OnPopupClose.Assigned());
    // Compares with a new event for the same object and method. Were the listener copied, the
    // target's changes would be reported to the source's counter.
    EXPECT_TRUE(properties->OnSettingsChanged == TNotifyEvent(&counter, &TChangeCounter::Changed));
    EXPECT_TRUE(source.OnSettingsChanged == TNotifyEvent(&sourceCounter, &TChangeCounter::Changed));

    // A source with ReadOnly unassigned clears the target's.
    TqxCustomEditProperties plain(nullptr);
    properties->Assign(&plain);
    // Assign carries over the unassigned state and not just the value; otherwise a copied false
    // would count as set here and hide a provider's answer.
    EXPECT_FALSE(properties->IsReadOnlyStored());
    EXPECT_EQ(properties->Buttons()->Count(), 0);
    EXPECT_FALSE(properties->GetAlignment()->IsHorzAssigned());
    EXPECT_EQ(counter.Count, 2);
    // The provider is a local that goes away before the fixture's properties, so the reference to
    // it is dropped first.
    properties->ClearDefaultValuesProvider();
}

TEST_F(PropertiesFixture, AssignToItselfKeepsEverythingAndOtherSourcesAreRefused) {
    properties->Buttons()->Add();
    properties->Buttons()->Add();
    properties->SetReadOnly(true);
    // Source and target share one button collection here. A copy that emptied the target before
    // reading the source would lose both buttons.
    properties->Assign(properties.get());
    EXPECT_EQ(properties->Buttons()->Count(), 2);
    EXPECT_TRUE(properties->GetReadOnly());

    TqxEditAlignment alignment(nullptr);
    EXPECT_THROW(properties->Assign(&alignment), EConvertError);
    EXPECT_THROW(properties->Assign(nullptr), EConvertError);
    // A refused source leaves the target as it was: the exception must come before anything is
    // cleared.
    EXPECT_EQ(properties->Buttons()->Count(), 2);
}

TEST(EditPropertiesValues, AssignCopiesTheFlagThroughItsSetter) {
    TqxCustomEditProperties a(nullptr), b(nullptr);
    TChangeCounter counter(&b);
    // False is also the default value, so the only thing this gives b to copy is the assigned
    // flag.
    a.SetReadOnly(false);
    b.SetAssignedValues(a.AssignedValues());
    EXPECT_TRUE(b.IsReadOnlyStored());
    EXPECT_EQ(counter.Count, 1);
    // Inside the owner's update the flag's change waits for its end.
    b.AssignedValues()->BeginUpdate();
    // Clearing the flag is a real change, since it was set by the copy above. It is held back
    // until EndUpdate, which takes the count from 1 to 2.
    b.AssignedValues()->RestoreDefaults();
    EXPECT_EQ(counter.Count, 1);
    b.AssignedValues()->EndUpdate();
    EXPECT_EQ(counter.Count, 2);
    EXPECT_FALSE(b.IsReadOnlyStored());
    // Compares the two answers with each other and not with a fixed result, so the check holds
    // whether or not the class publishes the property.
    EXPECT_TRUE(b.AssignedValues()->IsPropertyPublished(L"AutoSelect") ==
                (b.ClassType()->FindProperty(L"AutoSelect") != nullptr));
}

// A view-data class whose class operations record what they are asked.
class TRecordedViewDataOps : public TqxEditViewDataClassOps {
public:
    TqxCustomEditViewData* CreateViewData(TClass AClass, TqxCustomEditProperties* AProperties,
                                          TqxContainerStyle* AStyle, bool AIsInplace, bool APreview) const override {
        // The values fill Args in the order of its fields, so a field added or moved there needs
        // the same change here. Returning null is enough, as the test looks only at the arguments.
        last = {AClass, AProperties, AStyle, AIsInplace, APreview};
        return nullptr;
    }
    struct Args {
        TClass cls;
        TqxCustomEditProperties* properties;
        TqxContainerStyle* style;
        bool inplace, preview;
    };
    // Static because the operations object is created through the class registration, which leaves
    // the test no instance to ask. It keeps plain pointers from the latest call, meant for
    // comparison only.
    static inline Args last{};
};

class TTestViewDataBase : public TPersistent {
    QV_CLASS(TTestViewDataBase, TPersistent)
};
class TTestViewData : public TTestViewDataBase {
    QV_CLASS(TTestViewData, TTestViewDataBase)
};

class TTestKindProperties : public TqxCustomEditProperties {
    QV_CLASS(TTestKindProperties, TqxCustomEditProperties)
public:
    using TqxCustomEditProperties::TqxCustomEditProperties;
    // Names the derived class, while the recording operations are registered on its base, so
    // creating view data has to find them through inheritance.
    TClass GetViewDataClass() const override { return TTestViewData::StaticClass(); }
};

}  // namespace

QV_DEFINE_CLASS(TTestViewDataBase) { c.ClassOps<TRecordedViewDataOps>(); }
// Registers no operations of its own; adding some here would defeat the inheritance that the
// factory test relies on.
QV_DEFINE_CLASS(TTestViewData) {}
QV_DEFINE_CLASS(TTestKindProperties) {}

namespace {

TEST(EditPropertiesClasses, FactoryNamesItsClassesAndBuildsThroughThem) {
    TTestKindProperties properties(nullptr);
    EXPECT_EQ(properties.GetStyleClass(), TqxEditStyle::StaticClass());
    EXPECT_EQ(properties.GetAssignedValuesClass(), TqxCustomEditPropertiesValues::StaticClass());
    EXPECT_EQ(properties.AssignedValues()->ClassType(), TqxCustomEditPropertiesValues::StaticClass());

    // View data come from the class operations of the named class (inherited here).
    TqxContainerStyles styles(nullptr, properties.GetStyleClass());
    properties.CreateViewData(styles.GetNormalStyle(), true, true);
    // The operations found on the base class are still handed the class that was named, so one set
    // of operations can serve a whole branch of view-data classes.
    EXPECT_EQ(TRecordedViewDataOps::last.cls, TTestViewData::StaticClass());
    EXPECT_EQ(TRecordedViewDataOps::last.properties, &properties);
    EXPECT_EQ(TRecordedViewDataOps::last.style, styles.GetNormalStyle());
    EXPECT_TRUE(TRecordedViewDataOps::last.inplace);
    EXPECT_TRUE(TRecordedViewDataOps::last.preview);

    // Preview properties are a new object of the same class, without owner.
    std::unique_ptr<TqxCustomEditProperties> preview(properties.CreatePreviewProperties());
    EXPECT_EQ(preview->ClassType(), TTestKindProperties::StaticClass());
    EXPECT_EQ(preview->Owner(), nullptr);
}

TEST(EditPropertiesClasses, DisplayValuesCompareThroughTheConversion) {
    TqxCustomEditProperties properties(nullptr);
    EXPECT_TRUE(properties.CompareDisplayValues(Variant(12), Variant(12)));
    EXPECT_FALSE(properties.CompareDisplayValues(Variant(12), Variant(13)));
    // The base properties give no text even for a value such as 12.
    EXPECT_TRUE(properties.GetDisplayText(Variant(12), true).empty());
    String text;
    properties.GetValidateErrorText(5, text);
    EXPECT_EQ(text, L"Invalid input value. Use escape key to abandon changes");
}

}  // namespace

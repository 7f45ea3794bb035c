// Published lists: base classes declare, each class publishes its own list in its
// own order, and what the writer, the reader and name lookups see is exactly that.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "framework/rtl/class_builder.h"
#include "framework/rtl/exceptions.h"
#include "framework/rtl/form_text.h"
#include "framework/rtl/properties.h"
#include "framework/vcl/buttons.h"
#include "framework/vcl/controls.h"
#include "framework/vcl/edit_controls.h"
#include "framework/vcl/list_controls.h"
#include "framework/vcl/scroll_box.h"
#include "framework/vcl/std_controls.h"
#include "framework/vcl/tree_view.h"

// A control that publishes only a short list of its own, out of the declared order.
class TListedControl : public TCustomControl {
    QV_CLASS(TListedControl, TCustomControl)
public:
    explicit TListedControl(TComponent* AOwner) : TCustomControl(AOwner) {}
    int Level() const { return level_; }
    void SetLevel(int value) { level_ = value; }

private:
    int level_ = 3;
};

QV_DEFINE_CLASS(TListedControl) {
    c.Publish(L"Visible");
    c.Property(L"Level", &TListedControl::Level, &TListedControl::SetLevel).Default(3);
    c.Publish(L"TabStop").Default(false);
    c.Publish(L"Color");
}

// A root owning the controls it streams.
class TListedRoot : public TComponent {
    QV_CLASS(TListedRoot, TComponent)
public:
    explicit TListedRoot(TComponent* AOwner) : TComponent(AOwner) {}
    void GetChildren(const TGetChildProc& Proc, TComponent*) override {
        for (int i = 0; i < ComponentCount(); ++i) Proc(Components(i));
    }
};

QV_DEFINE_CLASS(TListedRoot) {}

namespace {

std::vector<String> Names(TClass aClass) {
    std::vector<String> names;
    for (const TPropInfo* prop : aClass->Properties()) names.push_back(prop->Name);
    return names;
}

// What every component and control publishes before a class's own list.
const std::vector<String> kInherited = {L"Name", L"Tag", L"Left", L"Top", L"Width", L"Height", L"Cursor", L"Hint"};

std::vector<String> WithInherited(std::vector<String> own) {
    std::vector<String> all = kInherited;
    all.insert(all.end(), own.begin(), own.end());
    return all;
}

}  // namespace

TEST(PublishedLists, AClassEnumeratesExactlyItsOwnListInItsOrder) {
    EXPECT_EQ(Names(TListedControl::StaticClass()), WithInherited({L"Visible", L"Level", L"TabStop", L"Color"}));
    TListedControl control(nullptr);
    std::vector<String> byInstance;
    for (const TPropInfo* prop : GetPropList(&control)) byInstance.push_back(prop->Name);
    EXPECT_EQ(byInstance, Names(TListedControl::StaticClass()));
    // Declared but not published: unknown by name, as to a script.
    EXPECT_FALSE(IsPublishedProp(&control, L"Align"));
    EXPECT_THROW(GetOrdProp(&control, L"Anchors"), EPropertyError);
    EXPECT_EQ(GetPropValue(&control, L"Level").AsInteger(), 3);
}

TEST(PublishedLists, AClassStreamsOnlyItsListAndRefusesTheRest) {
    TListedRoot root(nullptr);
    root.SetName(L"Root");
    auto* control = new TListedControl(&root);
    control->SetName(L"Listed");
    control->SetLevel(7);
    control->SetTabStop(true);
    control->SetAlign(alClient);  // declared, not published by this class
    control->SetAnchors(TAnchors{akRight});
    control->SetCtl3D(false);
    const String text = WriteComponentText(&root);
    EXPECT_NE(text.find(L"Level = 7"), String::npos) << ToUtf8(text);
    EXPECT_NE(text.find(L"TabStop = True"), String::npos) << ToUtf8(text);
    for (const wchar_t* unpublished : {L"Align", L"Anchors", L"Ctl3D", L"TabOrder", L"OnClick"})
        EXPECT_EQ(text.find(unpublished), String::npos) << ToUtf8(unpublished) << " in\n" << ToUtf8(text);

    std::unique_ptr<TComponent> read(ReadComponentText(text, nullptr));
    auto* copy = dynamic_cast<TListedControl*>(read->FindComponent(L"Listed"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Level(), 7);
    EXPECT_TRUE(copy->TabStop());

    // A form naming a property the class does not publish is refused.
    const String foreign =
        L"object Root: TListedRoot\r\n  object Listed: TListedControl\r\n    Align = alClient\r\n  end\r\nend\r\n";
    EXPECT_THROW(delete ReadComponentText(foreign, nullptr), EReadError);
}

TEST(PublishedLists, APublishedDefaultBelongsToThePublishingClassOnly) {
    // TWinControl declares TabStop with False; a button publishes it with True.
    const TPropInfo* declared = TWinControl::StaticClass()->FindDeclaredProperty(L"TabStop");
    const TPropInfo* button = TButton::StaticClass()->FindProperty(L"TabStop");
    const TPropInfo* listed = TListedControl::StaticClass()->FindProperty(L"TabStop");
    ASSERT_TRUE(declared && button && listed);
    EXPECT_EQ(declared->DefaultOrd, 0);
    EXPECT_EQ(button->DefaultOrd, 1);
    EXPECT_EQ(listed->DefaultOrd, 0);
    EXPECT_EQ(button->DeclaringClass, TButton::StaticClass());
    EXPECT_EQ(TWinControl::StaticClass()->FindProperty(L"TabStop"), nullptr);
}

// The standard controls publish the lists of the controls they stand for.
TEST(PublishedLists, StandardControlsPublishTheirOwnLists) {
    struct Case {
        TClass aClass;
        std::vector<const wchar_t*> has;
        std::vector<const wchar_t*> hasNot;
    };
    const Case cases[] = {
        {TLabel::StaticClass(),
         {L"Caption", L"Color", L"ParentFont", L"OnClick", L"OnDblClick"},
         {L"TabOrder", L"TabStop", L"OnEnter", L"OnKeyDown", L"Ctl3D"}},
        {TButton::StaticClass(),
         {L"Caption", L"TabOrder", L"TabStop", L"OnEnter", L"OnKeyPress"},
         {L"Color", L"ParentColor", L"OnDblClick", L"Ctl3D"}},
        {TEdit::StaticClass(), {L"Text", L"Anchors", L"Color", L"OnChange", L"OnDblClick"}, {L"Align", L"Caption"}},
        {TBevel::StaticClass(), {L"Shape", L"Style", L"Align"}, {L"Color", L"Enabled", L"OnClick"}},
    };
    for (const Case& c : cases) {
        for (const wchar_t* name : c.has)
            EXPECT_NE(c.aClass->FindProperty(name), nullptr) << ToUtf8(c.aClass->ClassName()) << " " << ToUtf8(name);
        for (const wchar_t* name : c.hasNot)
            EXPECT_EQ(c.aClass->FindProperty(name), nullptr) << ToUtf8(c.aClass->ClassName()) << " " << ToUtf8(name);
    }
    // Each in its own order: a button's Action leads, its Cancel comes between BiDiMode and Caption.
    const std::vector<String> button = Names(TButton::StaticClass());
    const std::vector<String> head(button.begin() + kInherited.size(), button.begin() + kInherited.size() + 6);
    EXPECT_EQ(head, (std::vector<String>{L"Action", L"Align", L"Anchors", L"BiDiMode", L"Cancel", L"Caption"}));
}

// Action, reading order, parent background and input method: each control publishes
// those its kind has, at its place in the list (between the two names given).
TEST(PublishedLists, StandardControlsPublishActionReadingOrderBackgroundAndImeInPlace) {
    struct Case {
        TClass aClass;
        const wchar_t* before;  // nullptr: first of the class's own list
        const wchar_t* name;
        const wchar_t* after;
    };
    const Case cases[] = {
        {TButton::StaticClass(), nullptr, L"Action", L"Align"},
        {TButton::StaticClass(), L"ModalResult", L"ParentBiDiMode", L"ParentFont"},
        {TCheckBox::StaticClass(), nullptr, L"Action", L"Align"},
        {TSpeedButton::StaticClass(), L"ParentShowHint", L"ParentBiDiMode", L"PopupMenu"},
        {TLabel::StaticClass(), L"AutoSize", L"BiDiMode", L"Caption"},
        {TEdit::StaticClass(), L"AutoSize", L"BiDiMode", L"BorderStyle"},
        {TEdit::StaticClass(), L"HideSelection", L"ImeMode", L"ImeName"},
        {TEdit::StaticClass(), L"ImeMode", L"ImeName", L"MaxLength"},
        {TEdit::StaticClass(), L"OEMConvert", L"ParentBiDiMode", L"ParentColor"},
        {TMemo::StaticClass(), L"ImeName", L"Lines", L"MaxLength"},
        {TComboBox::StaticClass(), L"ImeName", L"ItemHeight", L"Items"},
        {TPanel::StaticClass(), L"BevelWidth", L"BiDiMode", L"BorderWidth"},
        {TPanel::StaticClass(), L"ParentBiDiMode", L"ParentBackground", L"ParentColor"},
        {TGroupBox::StaticClass(), L"Font", L"ParentBackground", L"ParentBiDiMode"},
        {TScrollBox::StaticClass(), L"ParentBiDiMode", L"ParentBackground", L"ParentColor"},
    };
    for (const Case& c : cases) {
        const std::vector<String> names = Names(c.aClass);
        const auto at = std::find(names.begin(), names.end(), c.name);
        ASSERT_NE(at, names.end()) << ToUtf8(c.aClass->ClassName()) << " " << ToUtf8(c.name);
        const String before = c.before ? c.before : kInherited.back();
        EXPECT_EQ(*(at - 1), before) << ToUtf8(c.aClass->ClassName()) << " " << ToUtf8(c.name);
        ASSERT_NE(at + 1, names.end()) << ToUtf8(c.aClass->ClassName()) << " " << ToUtf8(c.name);
        EXPECT_EQ(*(at + 1), c.after) << ToUtf8(c.aClass->ClassName()) << " " << ToUtf8(c.name);
    }
    // And not where the control has no such thing.
    const std::pair<TClass, const wchar_t*> absent[] = {
        {TButton::StaticClass(), L"ImeMode"},        {TButton::StaticClass(), L"ParentBackground"},
        {TLabel::StaticClass(), L"ImeName"},         {TBevel::StaticClass(), L"BiDiMode"},
        {TEdit::StaticClass(), L"ParentBackground"}, {TTreeView::StaticClass(), L"ImeMode"},
    };
    for (const auto& [aClass, name] : absent)
        EXPECT_EQ(aClass->FindProperty(name), nullptr) << ToUtf8(aClass->ClassName()) << " " << ToUtf8(name);
}

// What a form sets of them is written and read back on the standard controls.
TEST(PublishedLists, StandardControlsStreamReadingOrderBackgroundAndIme) {
    TListedRoot root(nullptr);
    root.SetName(L"Root");
    auto* edit = new TEdit(&root);
    edit->SetName(L"Edit");
    edit->SetImeMode(imChinese);
    edit->SetImeName(L"Pinyin");
    auto* panel = new TPanel(&root);
    panel->SetName(L"Panel");
    panel->SetParentBackground(true);
    auto* button = new TButton(&root);
    button->SetName(L"Button");
    button->SetBiDiMode(bdRightToLeft);
    auto* plain = new TButton(&root);
    plain->SetName(L"Plain");
    const String text = WriteComponentText(&root);
    // The untouched button writes none of them.
    const String plainPart = text.substr(text.find(L"object Plain"));
    for (const wchar_t* name : {L"BiDiMode", L"ParentBiDiMode", L"Action"})
        EXPECT_EQ(plainPart.find(name), String::npos) << ToUtf8(name) << " in\n" << ToUtf8(plainPart);

    std::unique_ptr<TComponent> read(ReadComponentText(text, nullptr));
    auto* editCopy = dynamic_cast<TEdit*>(read->FindComponent(L"Edit"));
    auto* panelCopy = dynamic_cast<TPanel*>(read->FindComponent(L"Panel"));
    auto* buttonCopy = dynamic_cast<TButton*>(read->FindComponent(L"Button"));
    ASSERT_TRUE(editCopy && panelCopy && buttonCopy) << ToUtf8(text);
    EXPECT_EQ(editCopy->ImeMode(), imChinese);
    EXPECT_EQ(editCopy->ImeName(), L"Pinyin");
    EXPECT_TRUE(panelCopy->ParentBackground());
    EXPECT_EQ(buttonCopy->BiDiMode(), bdRightToLeft);
    EXPECT_FALSE(buttonCopy->ParentBiDiMode());
}

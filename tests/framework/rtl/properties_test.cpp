/*
 * Checks access to published properties by name: listing them, reading and writing through typed
 * functions or a Variant, defaults and stored rules, and binding events to methods. A dotted path
 * such as Style.Font.Name is followed from object to object, and the last name is looked up on the
 * object reached. Nearly all tests build a fresh TTestWidget and change it through the property
 * functions, then compare with its own getters. Refused access must raise an exception, and
 * several tests also check that the old value survived it.
 */
#include <gtest/gtest.h>

#include "framework/rtl/properties.h"
#include "tests/framework/rtl/test_classes.h"

namespace {

// Keeps the order in which GetPropList returns the properties, since that order is what the test
// compares.
std::vector<String> Names(TObject* o) {
    std::vector<String> names;
    for (const TPropInfo* p : GetPropList(o)) names.push_back(p->Name);
    return names;
}

TEST(PropertiesTest, ListsInheritedFirstInDeclarationOrder) {
    TTestWidget widget(nullptr);
    // The whole list is compared, so adding, removing or moving a published property of the widget
    // or its bases means changing this expectation too.
    EXPECT_EQ(Names(&widget), (std::vector<String>{L"Name", L"Tag", L"Caption", L"Width", L"AutoSize", L"Ratio",
                                                   L"Letter", L"Big", L"Color", L"Style", L"Buddy", L"Items", L"Lines",
                                                   L"Value", L"OnClick", L"OnValidate"}));
    // The kind and the type name are separate facts: TTestColor is handled as an integer but keeps
    // its own name, and Boolean counts as an enumeration.
    const struct {
        const wchar_t* name;
        TTypeKind kind;
        const wchar_t* typeName;
    } kinds[] = {
        {L"Name", tkString, L"String"},
        {L"Tag", tkInteger, L"Integer"},
        {L"AutoSize", tkEnumeration, L"Boolean"},
        {L"Ratio", tkFloat, L"Double"},
        {L"Letter", tkWChar, L"WideChar"},
        {L"Big", tkInt64, L"Int64"},
        {L"Color", tkInteger, L"TTestColor"},
        {L"Style", tkClass, L"TTestStyle"},
        {L"Buddy", tkClass, L"TTestWidget"},
        {L"OnClick", tkMethod, L"TMethod"},
        {L"Value", tkVariant, L"Variant"},
        {L"Style.Font.Style", tkSet, L"TTestFontStyles"},
        {L"Style.LookAndFeel.Kind", tkEnumeration, L"TTestKind"},
    };
    for (const auto& k : kinds) {
        TObject* target = nullptr;
        // FindPropPath returns the last property of the path and sets target to the object that
        // holds it. For Style.Font.Style that is the font and not the widget.
        const TPropInfo* p = FindPropPath(&widget, k.name, target);
        ASSERT_NE(p, nullptr) << ToUtf8(k.name);
        EXPECT_EQ(p->Kind(), k.kind) << ToUtf8(k.name);
        EXPECT_EQ(p->PropType->Name(), k.typeName) << ToUtf8(k.name);
    }
}

TEST(PropertiesTest, ReadAndWriteByNameAndPath) {
    TTestWidget widget(nullptr);
    // Written in lower case on purpose, because property names are matched without regard to case.
    SetStrProp(&widget, L"caption", L"OK");
    EXPECT_EQ(widget.Caption(), L"OK");
    SetOrdProp(&widget, L"Width", 120);
    EXPECT_EQ(GetOrdProp(&widget, L"Width"), 120);
    SetEnumProp(&widget, L"AutoSize", L"True");
    EXPECT_TRUE(widget.AutoSize());
    EXPECT_EQ(GetEnumProp(&widget, L"AutoSize"), L"True");
    SetFloatProp(&widget, L"Ratio", 2.5);
    EXPECT_EQ(GetFloatProp(&widget, L"Ratio"), 2.5);
    SetOrdProp(&widget, L"Letter", L'Z');
    EXPECT_EQ(widget.Letter(), L'Z');
    // Bit 40 lies beyond 32 bits, so a value cut to an Integer on the way in or out would come
    // back as 0.
    SetInt64Prop(&widget, L"Big", Int64{1} << 40);
    EXPECT_EQ(widget.Big(), Int64{1} << 40);

    // Each step before the last must yield an object: Style gives the style, LookAndFeel the
    // object on it, and Kind is set there.
    SetEnumProp(&widget, L"Style.LookAndFeel.Kind", L"tkdOffice");
    EXPECT_EQ(widget.Style()->LookAndFeel()->Kind(), tkdOffice);
    SetStrProp(&widget, L"Style.Font.Name", L"Arial");
    EXPECT_EQ(widget.Style()->Font()->Name(), L"Arial");
    SetSetProp(&widget, L"Style.Font.Style", L"[tfsBold, tfsUnderline]");
    EXPECT_EQ(widget.Style()->Font()->Style(), (TTestFontStyles{tfsBold, tfsUnderline}));
    // The last argument asks for the brackets. The text was set with a space after the comma and
    // comes back without it, as it is built anew from the value.
    EXPECT_EQ(GetSetProp(&widget, L"Style.Font.Style", true), L"[tfsBold,tfsUnderline]");
    // As an ordinal a set is its bit mask: 0b101 is 1 + 4, bit 0 for tfsBold and bit 2 for
    // tfsUnderline.
    EXPECT_EQ(GetOrdProp(&widget, L"Style.Font.Style"), 0b101);
    EXPECT_EQ(GetObjectProp(&widget, L"Style.Font"), widget.Style()->Font());

    TTestWidget buddy(nullptr);
    SetObjectProp(&widget, L"Buddy", &buddy);
    EXPECT_EQ(widget.Buddy(), &buddy);
    TTestFont font;
    // The check is made before the value is stored, so the earlier buddy is still there
    // afterwards.
    EXPECT_THROW(SetObjectProp(&widget, L"Buddy", &font), EPropertyError);  // class checked
    EXPECT_EQ(widget.Buddy(), &buddy);
    SetObjectProp(&widget, L"Buddy", nullptr);
    EXPECT_EQ(widget.Buddy(), nullptr);
}

TEST(PropertiesTest, AnyPropertyThroughAVariant) {
    TTestWidget widget(nullptr);
    // The value read back has the property's own form, whatever was written. Text "42" becomes the
    // integer 42, while an enumeration set as 1 comes back as the name tkdStandard. A set written
    // as 5 comes back as its member names, without brackets.
    const struct {
        const wchar_t* path;
        Variant set;
        Variant expected;  // read back
    } cases[] = {
        {L"Width", Variant(L"42"), Variant(42)},
        {L"AutoSize", Variant(1), Variant(true)},
        {L"Letter", Variant(L"Q"), Variant(L"Q")},
        {L"Ratio", Variant(L"0.25"), Variant(0.25)},
        {L"Caption", Variant(12), Variant(L"12")},
        {L"Big", Variant(1LL << 40), Variant(1LL << 40)},
        {L"Style.LookAndFeel.Kind", Variant(L"tkdFlat"), Variant(L"tkdFlat")},
        {L"Style.LookAndFeel.Kind", Variant(1), Variant(L"tkdStandard")},
        {L"Style.Font.Style", Variant(L"[tfsItalic]"), Variant(L"tfsItalic")},
        {L"Style.Font.Style", Variant(5), Variant(L"tfsBold,tfsUnderline")},
        {L"Value", Null, Null},
        {L"Value", Variant(L"text"), Variant(L"text")},
    };
    for (const auto& c : cases) {
        SetPropValue(&widget, c.path, c.set);
        const Variant got = GetPropValue(&widget, c.path);
        // The type is compared as well as the text, because the number 42 and the string "42" look
        // the same after VarToStr.
        EXPECT_EQ(got.Type(), c.expected.Type()) << ToUtf8(c.path);
        EXPECT_EQ(VarToStr(got), VarToStr(c.expected)) << ToUtf8(c.path);
    }
    // An ordinal outside the enumeration is a conversion error. Object and event properties have
    // no Variant form, so they raise EPropertyError instead.
    EXPECT_THROW(SetPropValue(&widget, L"Style.LookAndFeel.Kind", Variant(9)), EPropertyConvertError);
    EXPECT_THROW(GetPropValue(&widget, L"Buddy"), EPropertyError);
    EXPECT_THROW(SetPropValue(&widget, L"OnClick", Variant(1)), EPropertyError);
    // Only the common base class is expected, so this does not fix which conversion error bad
    // number text raises.
    EXPECT_THROW(SetPropValue(&widget, L"Width", Variant(L"wide")), Exception);
}

TEST(PropertiesTest, BadAccessRaisesInsteadOfGuessing) {
    TTestWidget widget(nullptr);
    EXPECT_THROW(GetOrdProp(&widget, L"NoSuch"), EPropertyError);
    // The first step succeeds and the second fails, so an unknown name is reported at any depth of
    // the path.
    EXPECT_THROW(GetOrdProp(&widget, L"Style.NoSuch"), EPropertyError);
    EXPECT_THROW(GetOrdProp(&widget, L"Caption.Length"), EPropertyError);  // not an object
    EXPECT_THROW(GetStrProp(&widget, L"Width"), EPropertyError);           // another kind
    EXPECT_THROW(SetOrdProp(&widget, L"Style.LookAndFeel", 1), EPropertyError);
    EXPECT_THROW(SetObjectProp(&widget, L"Style.LookAndFeel", nullptr), EPropertyError);  // read-only
    // An unknown enumeration name raises the conversion error and not EPropertyError, since the
    // property was found and only its text was bad.
    EXPECT_THROW(SetEnumProp(&widget, L"Style.LookAndFeel.Kind", L"tkdNone"), EPropertyConvertError);
    EXPECT_THROW(SetSetProp(&widget, L"Style.Font.Style", L"[tfsBold,tfsNone]"), EPropertyConvertError);
    EXPECT_THROW(SetSetProp(&widget, L"Style.Font.Style", L"[tfsBold"), EPropertyConvertError);
    // Neither failed write left anything behind. In the first one tfsBold was valid, yet it was
    // not stored before tfsNone was refused.
    EXPECT_EQ(widget.Style()->Font()->Style(), TTestFontStyles{});
    EXPECT_THROW(GetOrdProp(static_cast<TObject*>(nullptr), L"Width"), EPropertyError);
}

TEST(PropertiesTest, DefaultsAndStoredRules) {
    TTestWidget widget(nullptr);
    // Resolves the path first, because the default has to be compared on the object that holds the
    // property, which for a dotted path is not the widget.
    auto isDefault = [&](const wchar_t* path) {
        TObject* target = nullptr;
        const TPropInfo* p = FindPropPath(&widget, path, target);
        return IsDefaultPropValue(target, p);
    };
    // Fresh values equal the declared defaults; a property without one never does.
    for (const wchar_t* path :
         {L"Tag", L"Width", L"AutoSize", L"Ratio", L"Letter", L"Big", L"Color", L"Buddy", L"OnClick",
          L"Style.Font.Name", L"Style.Font.Size", L"Style.Font.Style", L"Style.LookAndFeel.Kind", L"Caption"})
        EXPECT_TRUE(isDefault(path)) << ToUtf8(path);
    // One more than the declared default of 75, so even the smallest change counts.
    SetOrdProp(&widget, L"Width", 76);
    SetFloatProp(&widget, L"Ratio", 0.5);
    SetEnumProp(&widget, L"Style.LookAndFeel.Kind", L"tkdFlat");
    SetStrProp(&widget, L"Style.Font.Name", L"");
    for (const wchar_t* path : {L"Width", L"Ratio", L"Style.LookAndFeel.Kind", L"Style.Font.Name"})
        EXPECT_FALSE(isDefault(path)) << ToUtf8(path);

    // Stored: Name never (it is the object's header), Width only without AutoSize.
    EXPECT_FALSE(IsStoredProp(&widget, L"Name"));
    EXPECT_TRUE(IsStoredProp(&widget, L"Width"));
    // Whether Width is stored depends on the object's state at the time of asking, so the same
    // property gives another answer after this call.
    widget.SetAutoSize(true);
    EXPECT_FALSE(IsStoredProp(&widget, L"Width"));
}

TEST(PropertiesTest, EventsBindToPublishedMethodsByName) {
    TTestForm form(nullptr);
    TTestWidget widget(&form);
    // The descriptors are looked up once and reused. They describe the property and not its value,
    // so they stay usable after the event is bound or cleared.
    const TPropInfo* onClick = GetPropInfo(&widget, L"OnClick");
    const TPropInfo* onValidate = GetPropInfo(&widget, L"OnValidate");
    // The method is found on the form without regard to case, and reading the name back below
    // gives it as it was published.
    BindMethodProp(&widget, onClick, &form, L"buttonclick");
    widget.OnClick(&widget);
    ASSERT_EQ(form.clicks.size(), 1u);
    EXPECT_EQ(form.MethodName(GetMethodProp(&widget, onClick).Code), L"ButtonClick");

    BindMethodProp(&widget, onValidate, &form, L"CheckValue");
    // The bound handler changes the caller's variable, 21 to 42, so binding by name keeps the var
    // parameter intact.
    Integer v = 21;
    widget.OnValidate(&widget, v);
    EXPECT_EQ(v, 42);

    // Wrong signature, unknown name: refused, the event keeps its handler.
    EXPECT_THROW(BindMethodProp(&widget, onValidate, &form, L"ButtonClick"), EPropertyError);
    EXPECT_THROW(BindMethodProp(&widget, onClick, &form, L"NoSuchMethod"), EPropertyError);
    // The signature is checked on this way in too: a click handler taken out as an untyped value
    // is refused by the validate event.
    EXPECT_THROW(SetMethodProp(&widget, onValidate, GetMethodProp(&widget, onClick)), EPropertyError);
    EXPECT_TRUE(widget.OnValidate.Assigned());
    // An untyped value of the right signature goes in; an empty name clears.
    SetMethodProp(&widget, L"OnClick", TNotifyEvent(&form, &TTestForm::ButtonClick).Method());
    EXPECT_EQ(widget.OnClick, TNotifyEvent(&form, &TTestForm::ButtonClick));
    BindMethodProp(&widget, onClick, &form, L"");
    EXPECT_FALSE(widget.OnClick.Assigned());
}

}  // namespace

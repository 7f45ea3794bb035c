// The designer registries: the editors registered at start-up, object classes
// entered once per flags, and the property editors reading the first edited
// object and writing all of them, with their value lists and texts.
#include <gtest/gtest.h>

#include <memory>

#include "framework/rtl/class_builder.h"
#include "framework/rtl/datetime.h"
#include "framework/rtl/properties.h"
#include "framework/rtl/string_lists.h"
#include "framework/vcl/bitmap.h"
#include "framework/vcl/colors.h"
#include "framework/vcl/controls.h"
#include "framework/vcl/graphics.h"
#include "report/designer/property_editors.h"
#include "report/designer/registries.h"
#include "report/model/dot_matrix.h"
#include "report/model/report_view.h"
#include "tests/support/bitmap_fixture.h"

namespace {

// A persistent with one property of each kind the editors handle.
class TEditedThing : public TPersistent {
    QV_CLASS(TEditedThing, TPersistent)
public:
    // These are public plain fields so that the tests can set them directly and reach the Integer
    // ones through a pointer to member. Each starts at zero, which the editors under test show as
    // no value, such as mrNone or (None).
    Integer Result = 0, Key = 0, Color = 0, Cursor = 0, Charset = 0;
    double When = 0;
    String Text;
    Integer GetResult() const { return Result; }
    void SetResult(Integer V) { Result = V; }
    Integer GetKey() const { return Key; }
    void SetKey(Integer V) { Key = V; }
    Integer GetColor() const { return Color; }
    void SetColor(Integer V) { Color = V; }
    Integer GetCursor() const { return Cursor; }
    void SetCursor(Integer V) { Cursor = V; }
    Integer GetCharset() const { return Charset; }
    void SetCharset(Integer V) { Charset = V; }
    double GetWhen() const { return When; }
    void SetWhen(double V) { When = V; }
    String GetText() const { return Text; }
    void SetText(const String& V) { Text = V; }
};

}  // namespace

QV_DEFINE_CLASS(TEditedThing) {
    using T = TEditedThing;
    // Result, Key, Color and Cursor are the same Integer in C++, so the type info given here is
    // what tells them apart. Charset keeps its plain type, because its registry entry is found by
    // class and property name instead.
    c.Property(L"Result", &T::GetResult, &T::SetResult).Type(TypeInfoTModalResult());
    c.Property(L"Key", &T::GetKey, &T::SetKey).Type(TypeInfoTShortCut());
    c.Property(L"Color", &T::GetColor, &T::SetColor).Type(TypeInfoTColor());
    c.Property(L"Cursor", &T::GetCursor, &T::SetCursor).Type(TypeInfoTCursor());
    c.Property(L"Charset", &T::GetCharset, &T::SetCharset);
    c.Property(L"When", &T::GetWhen, &T::SetWhen);
    c.Property(L"Text", &T::GetText, &T::SetText);
}

namespace {

// An editor of class E over the property of both things.
template <class E>
std::unique_ptr<E> EditorOf(const wchar_t* property, TEditedThing& a, TEditedThing& b) {
    // The order of the Add calls matters: the editor reads its value from a, which is added first,
    // and writes to both. The editor goes on working on these objects after this returns, so the
    // caller must declare them before the editor and keep them alive as long.
    auto editor = std::make_unique<E>(nullptr);
    editor->Add(&a, GetPropInfo(&a, property));
    editor->Add(&b, GetPropInfo(&b, property));
    return editor;
}

TEST(ReportRegistries, StandardPropertyEditorsAreRegisteredAtStartUp) {
    // The rows stand in registration order, since the loop compares them by index. A row with a
    // null class and an empty property name is keyed by its type alone, while the two TFont rows
    // narrow String and Integer to one property of one class.
    struct Case {
        const wchar_t* type;
        TClass componentClass;
        const wchar_t* property;
        TClass editor;
    } cases[] = {
        {L"TComponentName", nullptr, L"Name", TrpNameProperty::StaticClass()},
        {L"TColor", nullptr, L"", TrpColorProperty::StaticClass()},
        {L"TFont", nullptr, L"", TrpFontProperty::StaticClass()},
        {L"String", TFont::StaticClass(), L"Name", TrpFontNameProperty::StaticClass()},
        {L"Integer", TFont::StaticClass(), L"Charset", TrpFontCharsetProperty::StaticClass()},
        {L"TModalResult", nullptr, L"", TrpModalResultProperty::StaticClass()},
        {L"TShortCut", nullptr, L"", TrpShortCutProperty::StaticClass()},
        {L"TCursor", nullptr, L"", TrpCursorProperty::StaticClass()},
        {L"TDateTime", nullptr, L"", TrpDateTimeProperty::StaticClass()},
        {L"TDate", nullptr, L"", TrpDateProperty::StaticClass()},
        {L"TTime", nullptr, L"", TrpTimeProperty::StaticClass()},
    };
    TrpPropertyEditorCollection& editors = rpPropertyEditors();
    // More editors may follow the eleven listed, but none may come before or between them. The
    // assertion also stops the test before the loop could index past the end.
    ASSERT_GE(editors.Count(), static_cast<int>(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        TrpPropertyEditorItem* item = editors.Items(static_cast<int>(i));
        EXPECT_EQ(item->PropertyType->Name(), cases[i].type);
        EXPECT_EQ(item->ComponentClass, cases[i].componentClass);
        EXPECT_EQ(item->PropertyName, cases[i].property);
        EXPECT_EQ(item->EditorClass, cases[i].editor);
    }
    EXPECT_EQ(editors.EventEditorIndex, -1);
    EXPECT_EQ(rpExportFilters().Count(), 0);
    EXPECT_EQ(rpWizards().Count(), 0);
}

TEST(ReportRegistries, AnObjectClassIsEnteredOncePerFlagsAndRegisteredForStreaming) {
    TrpObjectCollection& objects = rpObjects();
    // The collection is shared by the whole program and already holds other entries, so positions
    // and counts are taken relative to this one.
    const int before = objects.Count();
    TBitmap button;
    qvtest::Fill(button, 16, 16, clRed);
    // The three calls leave two entries. The second repeats the class with flags 0 and adds
    // nothing, so the first keeps image 3 rather than taking 4; the third differs by its flags of
    // 1 and gets an entry of its own.
    AddObjectClass(TrpShapeView::StaticClass(), &button, 3, 0, L"Shapes", L"Shape");
    AddObjectClass(TrpShapeView::StaticClass(), nullptr, 4, 0);
    AddObjectClass(TrpShapeView::StaticClass(), nullptr, 5, 1);
    ASSERT_EQ(objects.Count(), before + 2);
    TrpObjectItem* item = objects.Items(before);
    EXPECT_EQ(item->ClassRef, TrpShapeView::StaticClass());
    // The entry holds the address of the caller's bitmap and not a copy, so the bitmap has to
    // outlive the entry.
    EXPECT_EQ(item->ButtonBmp, &button);
    EXPECT_EQ(item->ButtonImageIndex, 3);
    EXPECT_EQ(item->CategoryName, L"Shapes");
    EXPECT_EQ(item->ButtonHint, L"Shape");
    EXPECT_EQ(objects.Items(before + 1)->Flags, 1);
    // Entering the class also makes it known by name, which is how a stream finds the class to
    // create.
    EXPECT_EQ(GetClass(L"TrpShapeView"), TrpShapeView::StaticClass());
    // Dormant keeps the picture.
    EXPECT_EQ(button.Canvas()->Pixels(8, 8), clRed);
    // The higher index goes first, because deleting the lower one would move the other entry down.
    // Both must go before the test ends, as the first points to the local bitmap.
    objects.Delete(before + 1);
    objects.Delete(before);
}

TEST(ReportRegistries, TheDotMatrixObjectsAreEnteredWithTheirImages) {
    TrpObjectCollection& objects = rpObjects();
    const std::pair<TClass, Integer> expected[] = {
        {TrpDMPMemoView::StaticClass(), 2}, {TrpDMPLineView::StaticClass(), 5}, {TrpDMPCommand::StaticClass(), 53}};
    for (const auto& [cls, image] : expected) {
        SCOPED_TRACE(ToUtf8(cls->ClassName()));
        // Counting the matches, rather than stopping at the first, also catches a class that was
        // entered twice.
        int found = 0;
        for (int i = 0; i < objects.Count(); ++i) {
            TrpObjectItem* item = objects.Items(i);
            if (item->ClassRef != cls) continue;
            ++found;
            EXPECT_EQ(item->ButtonImageIndex, image);
            EXPECT_EQ(item->ButtonBmp, nullptr);
            EXPECT_EQ(item->Flags, 0);
        }
        EXPECT_EQ(found, 1);
        EXPECT_EQ(GetClass(cls->ClassName()), cls);
    }
}

TEST(ReportPropertyEditors, ReadTheFirstObjectAndWriteAll) {
    TEditedThing a, b;
    // Only a is given a value, so reading mrYesToAll, which is 10, shows that the text comes from
    // the first object and not from b, which holds 0.
    a.Result = 10;
    auto results = EditorOf<TrpModalResultProperty>(L"Result", a, b);
    EXPECT_EQ(results->PropertyName(), L"Result");
    EXPECT_EQ(results->ValueText(), L"mrYesToAll");
    // 9 is 8 + 1, so bit 1, the one the ValueLists test ties to sorting, is clear.
    EXPECT_EQ(results->Attributes(), 9);
    EXPECT_EQ(results->ExtraListWidth(), 18);
    // The value after the last is the first.
    EXPECT_TRUE(results->Edit());
    EXPECT_EQ(a.Result, 0);
    EXPECT_EQ(b.Result, 0);
    EXPECT_EQ(results->Values()->Count(), 11);
    EXPECT_EQ(results->Values()->Strings(1), L"mrOk");

    // The pointer to member lets one loop check the same field in both objects. The typed and
    // shown texts are kept apart because reading back gives the listed spelling: MRCANCEL comes
    // back as mrCancel.
    struct Case {
        TrpPropertyEditor* editor;
        const wchar_t* typed;
        Integer TEditedThing::*field;
        Integer stored;
        const wchar_t* shown;
    };
    // The cases hold raw pointers to these editors, so the editors are kept in locals that last
    // until the loop is over.
    auto colors = EditorOf<TrpColorProperty>(L"Color", a, b);
    auto cursors = EditorOf<TrpCursorProperty>(L"Cursor", a, b);
    auto charsets = EditorOf<TrpFontCharsetProperty>(L"Charset", a, b);
    auto keys = EditorOf<TrpShortCutProperty>(L"Key", a, b);
    // The rows run in order on the same two objects, so the empty text for Result has to clear the
    // 42 stored just before. Numbers without a name are accepted too: colours read back as eight
    // hex digits, 12345 being $00003039, the others in decimal.
    const Case cases[] = {
        {results.get(), L"MRCANCEL", &TEditedThing::Result, mrCancel, L"mrCancel"},
        {results.get(), L"42", &TEditedThing::Result, 42, L"42"},
        {results.get(), L"", &TEditedThing::Result, 0, L"mrNone"},
        {colors.get(), L"clRed", &TEditedThing::Color, clRed, L"clRed"},
        {colors.get(), L"12345", &TEditedThing::Color, 12345, L"$00003039"},
        {cursors.get(), L"crHandPoint", &TEditedThing::Cursor, crHandPoint, L"crHandPoint"},
        {cursors.get(), L"-300", &TEditedThing::Cursor, -300, L"-300"},
        {charsets.get(), L"gb2312_charset", &TEditedThing::Charset, GB2312_CHARSET, L"GB2312_CHARSET"},
        {charsets.get(), L"200", &TEditedThing::Charset, 200, L"200"},
        {keys.get(), L"Ctrl+A", &TEditedThing::Key, scCtrl | 'A', L"Ctrl+A"},
        {keys.get(), L"(None)", &TEditedThing::Key, 0, L"(None)"},
        {keys.get(), L"", &TEditedThing::Key, 0, L"(None)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << String(c.editor->ClassName()) << " \"" << String(c.typed) << "\"");
        c.editor->SetValueText(c.typed);
        EXPECT_EQ(a.*c.field, c.stored);
        EXPECT_EQ(b.*c.field, c.stored);
        EXPECT_EQ(c.editor->ValueText(), c.shown);
    }
    // Names that are neither listed nor numbers are refused.
    EXPECT_THROW(results->SetValueText(L"mrMaybe"), EConvertError);
    EXPECT_THROW(charsets->SetValueText(L"KLINGON"), EConvertError);
}

TEST(ReportPropertyEditors, ValueLists) {
    TEditedThing a, b;
    auto keys = EditorOf<TrpShortCutProperty>(L"Key", a, b);
    keys->FillValues();
    TStringList* values = keys->Values();
    // Entry 0 is (None), 1 to 26 leave room for Ctrl with each letter, and 27 to 52 for Ctrl+Alt
    // with each letter. F1 therefore falls at 1 + 26 + 26 = 53, and 56 entries from there on make
    // up the 109.
    ASSERT_EQ(values->Count(), 109);
    EXPECT_EQ(values->Strings(0), L"(None)");
    EXPECT_EQ(values->Strings(1), L"Ctrl+A");
    EXPECT_EQ(values->Strings(27), L"Ctrl+Alt+A");
    EXPECT_EQ(values->Strings(53), L"F1");
    EXPECT_EQ(values->Strings(108), L"Shift+Alt+BkSp");
    // Listed in order, not sorted: bit 1 is clear.
    EXPECT_FALSE(values->Sorted());

    auto charsets = EditorOf<TrpFontCharsetProperty>(L"Charset", a, b);
    charsets->FillValues();
    EXPECT_TRUE(charsets->Values()->Sorted());
    // This list is sorted, so the name is looked up instead of being expected at a fixed position.
    EXPECT_GE(charsets->Values()->IndexOf(L"ANSI_CHARSET"), 0);

    // Edit walks the list from the current value.
    a.Cursor = crDefault;
    auto cursors = EditorOf<TrpCursorProperty>(L"Cursor", a, b);
    // FillValues is not called here: the list is there to be read once Edit has returned.
    ASSERT_TRUE(cursors->Edit());
    const Integer current = cursors->Values()->IndexOf(L"crDefault");
    // Edit stores the entry after the current one, so this comparison needs crDefault not to be
    // the last in the list.
    EXPECT_EQ(cursors->ValueText(), cursors->Values()->Strings(current + 1));

    // Editors without a list do nothing on Edit.
    auto text = EditorOf<TrpStringProperty>(L"Text", a, b);
    EXPECT_FALSE(text->Edit());
    EXPECT_EQ(TrpPropertyEditor(nullptr).ValueText(), L"(Unknown)");
}

TEST(ReportPropertyEditors, DatesEmptyForZero) {
    TEditedThing a, b;
    struct Case {
        std::unique_ptr<TrpPropertyEditor> editor;
        TDateTime value;
        String shown;
    };
    // A TDateTime counts days, with the time as a fraction: 05:06:07 is 18367 of 86400 seconds,
    // about 0.21258. The date and time editors each store just their own part of this sum.
    const TDateTime when = EncodeDate(2026, 3, 4) + EncodeTime(5, 6, 7, 0);
    // The texts come from the same formatting functions the run uses, so the test does not depend
    // on the regional date format.
    Case cases[] = {
        {EditorOf<TrpDateTimeProperty>(L"When", a, b), when, DateTimeToStr(when)},
        {EditorOf<TrpDateProperty>(L"When", a, b), EncodeDate(2026, 3, 4), DateToStr(when)},
        {EditorOf<TrpTimeProperty>(L"When", a, b), EncodeTime(5, 6, 7, 0), TimeToStr(when)},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(String(c.editor->ClassName()));
        c.editor->SetValueText(c.shown);
        // The tolerance is in days, about 0.09 seconds, so a lost second would fail. Checking b
        // shows that the second object is written as well.
        EXPECT_NEAR(b.When, c.value, 1e-6);
        EXPECT_EQ(c.editor->ValueText(), c.shown);
        // Empty text stores 0, and 0 reads back as empty instead of as the day the count starts
        // from. For the time editor this means midnight also shows as empty.
        c.editor->SetValueText(L"");
        EXPECT_EQ(b.When, 0);
        EXPECT_EQ(c.editor->ValueText(), L"");
    }
}

// Drawing a list item fills it and writes the name after the swatch; the
// colour editor's swatch shows the colour.
TEST(ReportPropertyEditors, ColorListItemsShowTheirColour) {
    TEditedThing a, b;
    auto colors = EditorOf<TrpColorProperty>(L"Color", a, b);
    colors->FillValues();
    const Integer red = colors->Values()->IndexOf(L"clRed");
    // IndexOf gives a negative index for a missing name, which must not reach DrawListItem.
    ASSERT_GE(red, 0);
    TBitmap bitmap;
    qvtest::Fill(bitmap, 120, 18, clWhite);
    // The edited colour is still 0 here, so a red swatch can only come from the list item being
    // drawn. The white fill beforehand rules out leftover pixels.
    colors->DrawListItem(bitmap.Canvas(), TRect(0, 0, 120, 18), red);
    // The point lies near the left edge at half the item's height of 18, inside the swatch and
    // clear of the name written after it.
    EXPECT_EQ(bitmap.Canvas()->Pixels(8, 9), clRed);
    EXPECT_EQ(bitmap.Canvas()->Pen()->Color(), static_cast<TColor>(RGB(128, 128, 128)));
}

}  // namespace

/*
 * Streams component trees in both directions between form text, the tagged binary stream and live
 * objects, and checks that nothing is lost or leaked on the way. Most tests start from kFormText,
 * which uses looser spelling than the writer, and compare what is written from the tree with
 * kWrittenText or with the text that was read. LifeCount is reset at the start of a measured
 * stretch and must show as many objects destroyed as created at its end. The later tests work
 * closer to the bytes, with TWriter and TReader on a TMemoryStream, which has to be rewound
 * between writing and reading. The last one builds forms from resources that are found through
 * their class.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

#include "framework/rtl/form_resources.h"
#include "framework/rtl/form_text.h"
#include "framework/rtl/properties.h"
#include "framework/rtl/string_lists.h"
#include "tests/framework/rtl/test_classes.h"

// Adds nothing to TTestForm but a class of its own. Form resources are found by class, so this one
// and its descendant form a two-step chain whose layers can be told apart in the last test.
class TTestResourceForm : public TTestForm {
    QV_CLASS(TTestResourceForm, TTestForm)
public:
    using TTestForm::TTestForm;
};
class TTestDerivedResourceForm : public TTestResourceForm {
    QV_CLASS(TTestDerivedResourceForm, TTestResourceForm)
public:
    using TTestResourceForm::TTestResourceForm;
};
// A component with a real TStringList behind a published property, used to stream lines through
// the list's own code.
class TTestMemo : public TComponent {
    QV_CLASS(TTestMemo, TComponent)
public:
    explicit TTestMemo(TComponent* AOwner) : TComponent(AOwner) {}
    // The memo keeps ownership: callers get a pointer to its member, which is valid only as long
    // as the memo lives.
    TStrings* Lines() { return &lines_; }
    // Copies the content instead of keeping the pointer, so the caller's list stays separate and
    // pointers obtained from Lines() remain good.
    void SetLines(TStrings* Value) { lines_.Assign(Value); }

private:
    TStringList lines_;
};
// The name given here is the one form text uses, so `Lines.Strings` on a TTestMemo goes through
// this getter to the list.
QV_DEFINE_CLASS(TTestMemo) { c.Property(L"Lines", &TTestMemo::Lines, &TTestMemo::SetLines); }
// The empty bodies add no properties to those the ancestors publish.
QV_DEFINE_CLASS(TTestResourceForm) {}
QV_DEFINE_CLASS(TTestDerivedResourceForm) {}

namespace {

// Written by hand: codes, a '+' continuation, a hex number, values in another order
// of tags than the writer uses.
const wchar_t* kFormText =
    L"\uFEFFobject Form1: TTestForm\r\n"
    L"  Tag = $07\n"
    L"  object Button1: TTestWidget\n"
    L"    Caption = 'Hello, '#13#10 +\n"
    L"      'world'\n"
    L"    Width = 120\n"
    L"    Ratio = 2.5\n"
    L"    Letter = 'Z'\n"
    L"    Big = 1099511627776\n"
    L"    Color = clRed\n"
    L"    Style.LookAndFeel.Kind = tkdOffice\n"
    L"    Style.Font.Name = 'Arial'\n"
    L"    Style.Font.Style = [tfsBold,tfsUnderline]\n"
    L"    Buddy = Panel\n"
    L"    Items = <\n"
    L"      item\n"
    L"        Caption = 'first'\n"
    L"        Value = 1\n"
    L"      end\n"
    L"      item\n"
    L"        Caption = #20449#36947\n"
    L"      end>\n"
    L"    Lines.Strings = (\n"
    L"      'one'\n"
    L"      'it''s two')\n"
    L"    Lines.Data = {00 ff 10}\n"
    L"    OnClick = ButtonClick\n"
    L"    OnValidate = CheckValue\n"
    L"  end\n"
    L"  object Panel: TTestWidget\n"
    L"    Caption = '\u4e2d\u6587'\n"
    L"    Buddy = Button1\n"
    L"    object Inner: TTestWidget\n"
    L"      Width = 10\n"
    L"    end\n"
    L"  end\n"
    L"end\n";

// The same form as the writer gives it: only stored values that differ from the defaults.
const wchar_t* kWrittenText =
    L"object Form1: TTestForm\r\n"
    L"  Tag = 7\r\n"
    L"  object Button1: TTestWidget\r\n"
    L"    Caption = 'Hello, '#13#10'world'\r\n"
    L"    Width = 120\r\n"
    L"    Ratio = 2.5\r\n"
    L"    Letter = 'Z'\r\n"
    L"    Big = 1099511627776\r\n"
    L"    Color = clRed\r\n"
    L"    Style.LookAndFeel.Kind = tkdOffice\r\n"
    L"    Style.Font.Name = 'Arial'\r\n"
    L"    Style.Font.Style = [tfsBold, tfsUnderline]\r\n"
    L"    Buddy = Panel\r\n"
    L"    Items = <\r\n"
    L"      item\r\n"
    L"        Caption = 'first'\r\n"
    L"        Value = 1\r\n"
    L"      end\r\n"
    L"      item\r\n"
    L"        Caption = '\u4fe1\u9053'\r\n"
    L"      end>\r\n"
    L"    Lines.Strings = (\r\n"
    L"      'one'\r\n"
    L"      'it''s two')\r\n"
    L"    Lines.Data = {\r\n"
    L"      00FF10}\r\n"
    L"    OnClick = ButtonClick\r\n"
    L"    OnValidate = CheckValue\r\n"
    L"  end\r\n"
    L"  object Panel: TTestWidget\r\n"
    L"    Caption = '\u4e2d\u6587'\r\n"
    L"    Buddy = Button1\r\n"
    L"    object Inner: TTestWidget\r\n"
    L"      Width = 10\r\n"
    L"    end\r\n"
    L"  end\r\n"
    L"end\r\n";

// Checks a form read from either kFormText or kWrittenText; both describe the same tree, so one
// set of expectations serves both. A failed ASSERT returns from this helper only, and the calling
// test goes on with its next statement.
void ExpectReadForm(TTestForm* form) {
    EXPECT_EQ(form->Name(), L"Form1");
    EXPECT_EQ(form->Tag(), 7);
    // Button1, Panel and Inner: the form owns Inner too, although it is nested inside Panel in the
    // text.
    ASSERT_EQ(form->ComponentCount(), 3);
    auto* button = dynamic_cast<TTestWidget*>(form->FindComponent(L"Button1"));
    auto* panel = dynamic_cast<TTestWidget*>(form->FindComponent(L"Panel"));
    auto* inner = dynamic_cast<TTestWidget*>(form->FindComponent(L"Inner"));
    // Stops here if a component is missing or of another class, since everything below
    // dereferences these pointers.
    ASSERT_TRUE(button && panel && inner);
    EXPECT_EQ(form->Button1, button);  // the published field follows
    EXPECT_EQ(button->Caption(), L"Hello, \r\nworld");
    EXPECT_EQ(button->Width(), 120);
    EXPECT_EQ(button->Ratio(), 2.5);
    EXPECT_EQ(button->Letter(), L'Z');
    // The text holds 1099511627776, which is 2^40 and needs more than 32 bits.
    EXPECT_EQ(button->Big(), Int64{1} << 40);
    // The text gives the colour as the identifier clRed, which has to be turned into its number.
    EXPECT_EQ(button->Color(), 0xFF);
    EXPECT_EQ(button->Style()->LookAndFeel()->Kind(), tkdOffice);
    EXPECT_EQ(button->Style()->Font()->Name(), L"Arial");
    EXPECT_EQ(button->Style()->Font()->Style(), (TTestFontStyles{tfsBold, tfsUnderline}));
    // Size does not occur in the text, so 8 is the font's own default, which reading must leave
    // alone. For the same reason the writer leaves it out.
    EXPECT_EQ(button->Style()->Font()->Size(), 8);
    // The two widgets refer to each other, so whichever is read first names a component that does
    // not exist yet.
    EXPECT_EQ(button->Buddy(), panel);
    EXPECT_EQ(panel->Buddy(), button);
    ASSERT_EQ(button->Items()->Count(), 2);
    EXPECT_EQ(button->Items()->Items(0)->Caption(), L"first");
    EXPECT_EQ(button->Items()->Items(0)->Value(), 1);
    // kFormText spells this caption with decimal character codes: 20449 is 0x4FE1 and 36947 is
    // 0x9053.
    EXPECT_EQ(button->Items()->Items(1)->Caption(), L"\u4fe1\u9053");
    // A doubled quote inside a quoted string stands for one quote: 'it''s two' becomes it's two.
    EXPECT_EQ(button->Lines()->lines, (std::vector<String>{L"one", L"it's two"}));
    EXPECT_EQ(button->Lines()->data, (std::vector<Byte>{0x00, 0xFF, 0x10}));
    // Method names are looked up on the root, so the event has to be bound to this very form and
    // not merely to the right method.
    EXPECT_EQ(button->OnClick, TNotifyEvent(form, &TTestForm::ButtonClick));
    EXPECT_EQ(button->OnValidate, TValidateEvent(form, &TTestForm::CheckValue));
    EXPECT_EQ(panel->Caption(), L"\u4e2d\u6587");
    // Nesting in the text decides the parent, while the owner is the root form at any depth.
    EXPECT_EQ(inner->GetParentComponent(), panel);
    EXPECT_EQ(inner->Owner(), form);
    EXPECT_EQ(inner->Width(), 10);
    EXPECT_TRUE(button->captionSetWhileReading);
    // The product of two sets is their intersection: after a read, neither loading flag may be
    // left on any component.
    for (int i = 0; i < form->ComponentCount(); ++i)
        EXPECT_TRUE((form->Components(i)->ComponentState() * TComponentState{csLoading, csReading}).Empty());
}

// Goes text, form, text, second form, text. The second text must equal the first, so writing loses
// nothing that reading needs and the result settles after one pass.
TEST(StreamingTest, FormTextReadWriteReadIsStable) {
    LifeCount::Reset();
    std::unique_ptr<TComponent> first(ReadComponentText(kFormText, nullptr));  // root made from its class
    // `first` owns the whole tree; `form` is only a typed view of it and dies with it.
    auto* form = dynamic_cast<TTestForm*>(first.get());
    ASSERT_NE(form, nullptr);
    ExpectReadForm(form);
    const String written = WriteComponentText(form);
    // An exact comparison, so it also pins the layout: $07 comes out as 7, lone line feeds as CR
    // LF, and the joined caption as a single string.
    EXPECT_EQ(written, kWrittenText);

    auto* second = new TTestForm(nullptr);
    std::unique_ptr<TComponent> holder(second);
    // The caller supplies the root here and `holder` already owns it, so the result is not kept.
    ReadComponentText(written, second);  // into an existing root
    ExpectReadForm(second);
    EXPECT_EQ(WriteComponentText(second), written);
    // The first form is still alive at this point. A click recorded in second->clicks therefore
    // shows that the handler was bound to the second form and not to the one the text came from.
    second->Button1->OnClick(second);
    EXPECT_EQ(second->clicks.size(), 1u);
    // Both trees have to be gone before the counts are compared, as deleting a form must also
    // delete the components it owns.
    first.reset();
    holder.reset();
    EXPECT_EQ(LifeCount::created, LifeCount::destroyed);
}

// Loaded may use references to other components, so these must be in place before the first Loaded
// runs, even those that point forward in the text.
TEST(StreamingTest, ReferencesAndEventsAreFixedUpBeforeLoadedRunsInReadOrder) {
    std::vector<String> log;
    // The log pointer is static and points to a local vector. It is cleared right after the read,
    // before the vector goes out of scope, so that later widgets do not write to it.
    TTestWidget::log = &log;
    std::unique_ptr<TComponent> form(ReadComponentText(kFormText, nullptr));
    TTestWidget::log = nullptr;
    // Button1 names Panel, read after it: it is fixed up when Button1 hears Loaded.
    EXPECT_EQ(log,
              (std::vector<String>{L"Loaded Button1 buddy Panel", L"Loaded Panel buddy Button1", L"Loaded Inner"}));
}

// Under `inherited`, the name selects a component that is already there instead of creating one,
// which is how a descendant form changes what its ancestor set up.
TEST(StreamingTest, InheritedComponentsAreReadIntoTheExistingOnes) {
    TTestForm form(nullptr);
    auto* button = new TTestWidget(&form);
    button->SetName(L"Button1");
    ReadComponentText(
        L"inherited Form1: TTestForm\n  inherited Button1: TTestWidget\n    Caption = 'again'\n  end\nend\n", &form);
    // Still one component: a reader that created a second Button1 would give 2 here and leave
    // `button` without its caption.
    EXPECT_EQ(form.ComponentCount(), 1);
    EXPECT_EQ(button->Caption(), L"again");
    // No component called Nope exists to be changed, and `inherited` must not create it.
    EXPECT_THROW(ReadComponentText(L"inherited Form1: TTestForm\n  inherited Nope: TTestWidget\n  end\nend\n", &form),
                 EReadError);
    // A form of an unrelated class is refused.
    EXPECT_THROW(ReadComponentText(L"object W: TTestWidget\nend\n", &form), EReadError);
}

// Each case is a body placed inside a form. Errors in the syntax name just the line, while errors
// found when building components also give the path to the property, such as B.Items[0].Value.
TEST(StreamingTest, MalformedFormsRaiseReadErrorsNamingThePlace) {
    const struct {
        const wchar_t* body;     // inside `object Form1: TTestForm` (line 1) ... `end`
        const wchar_t* message;  // expected in the error text
    } cases[] = {
        {L"  Tag = \n", L"line 3: Value expected but 'end' found"},
        {L"  Tag = 'x\n", L"line 2: Unterminated string"},
        {L"  Tag = 1 2\n", L"line 2: Property name expected"},
        {L"  Tag = 99999999999\n", L"Error reading Form1.Tag: Invalid property value: integer out of range at line 2"},
        {L"  object B: TNoSuchClass\n  end\n", L"Error reading B: Class TNoSuchClass not found at line 2"},
        {L"  object B: TTestWidget\n    Nope = 1\n  end\n",
         L"Error reading B.Nope: Property Nope does not exist at line 3"},
        {L"  object B: TTestWidget\n    Caption = 12\n  end\n",
         L"Error reading B.Caption: Invalid property value: string expected at line 3"},
        {L"  object B: TTestWidget\n    Style.LookAndFeel.Kind = tkdNone\n  end\n",
         L"Error reading B.Style.LookAndFeel.Kind: Invalid property value 'tkdNone' at line 3"},
        {L"  object B: TTestWidget\n    Style.Font.Style = [tfsBold, x]\n  end\n",
         L"Error reading B.Style.Font.Style: Invalid property element: x at line 3"},
        {L"  object B: TTestWidget\n    Style.Font.Style = [tfsBold,\n  end\n",
         L"line 5: ',' or ']' expected but 'end' found"},
        {L"  object B: TTestWidget\n    Items = <\n      item\n        Value = 'v'\n      end>\n  end\n",
         L"Error reading B.Items[0].Value: Invalid property value: integer expected at line 5"},
        {L"  object B: TTestWidget\n\n    Buddy = Nobody\n  end\n",
         L"Error reading B.Buddy: Component Nobody not found at line 4"},
        {L"  object B: TTestWidget\n    OnClick = NoSuch\n  end\n",
         L"Error reading B.OnClick: Method NoSuch not found at line 3"},
        {L"  object B: TTestWidget\n    OnValidate = ButtonClick\n  end\n",
         L"Error reading B.OnValidate: Method ButtonClick does not fit event OnValidate at line 3"},
        {L"  object B: TTestWidget\n  end\n  object B: TTestWidget\n  end\n",
         L"Error reading B: A component named B already exists at line 4"},
        {L"  object B: TTestWidget\n    Lines.Data = {0A0}\n  end\n", L"line 3: Odd number of hexadecimal digits"},
        {L"  object B: TTestWidget\n", L"'end' expected but the text ended"},
        {L"  Tag = ?\n", L"line 2: Invalid character '?'"},
    };
    for (const auto& c : cases) {
        LifeCount::Reset();
        const String text = String(L"object Form1: TTestForm\n") + c.body + L"end\n";
        try {
            // Deleting the result keeps the object counts right for the case where no error is
            // raised.
            delete ReadComponentText(text, nullptr);
            ADD_FAILURE() << "no error for: " << ToUtf8(c.body);
        } catch (const EReadError& e) {
            // Looks for the message as a part of the whole, so text around it does not matter.
            EXPECT_NE(e.Message().find(c.message), String::npos)
                << "got: " << ToUtf8(e.Message()) << "\nexpected: " << ToUtf8(c.message);
        }
        // With no root passed in, the reader made the form itself and has to free the half-built
        // tree when it fails.
        EXPECT_EQ(LifeCount::created, LifeCount::destroyed) << ToUtf8(c.body);
    }

    // Reading into an existing root: it survives the error.
    TTestForm form(nullptr);
    EXPECT_THROW(ReadComponentText(L"object F: TTestForm\n  object B: TTestWidget\n    Nope = 1\n  end\nend\n", &form),
                 EReadError);
    // What was read before the error stays: the name F had been set when Nope was reached. A
    // caller who supplies the root must expect it to be partly filled after a failure.
    EXPECT_EQ(form.Name(), L"F");
}

TEST(StreamingTest, DamagedStreamsRaiseReadErrors) {
    // A good stream cut short at every length, and with a bad tag, never crashes.
    std::unique_ptr<TComponent> source(ReadComponentText(kFormText, nullptr));
    TMemoryStream good;
    {
        // The writer ends with this scope, before the stream is measured and copied, so nothing it
        // may still hold is left out.
        TWriter writer(&good);
        writer.WriteRootComponent(source.get());
    }
    std::vector<Byte> bytes(static_cast<size_t>(good.Size()));
    std::memcpy(bytes.data(), good.Memory(), bytes.size());
    // `source` was created before this reset and is still alive at the final comparison, so it
    // counts on neither side.
    LifeCount::Reset();
    // Goes through the lengths 0, 7, 14 and so on. Each is below the full size, so at least the
    // last byte is always missing.
    for (size_t cut = 0; cut < bytes.size(); cut += 7) {
        TMemoryStream damaged;
        // At length 0 nothing is written and the reader meets an empty stream.
        if (cut) damaged.WriteBuffer(bytes.data(), static_cast<Integer>(cut));
        // Writing leaves the position at the end of the data, so without this the reader would
        // find nothing to read.
        damaged.SetPosition(0);
        TReader reader(&damaged);
        EXPECT_THROW(delete reader.ReadRootComponent(nullptr), EReadError) << cut;
    }
    std::vector<Byte> badTag = bytes;
    // Alters one byte in a copy and keeps the length, unlike the cuts above.
    badTag[badTag.size() / 2] = 0xEE;
    TMemoryStream bad;
    bad.WriteBuffer(badTag.data(), static_cast<Integer>(badTag.size()));
    bad.SetPosition(0);
    TReader reader(&bad);
    EXPECT_THROW(delete reader.ReadRootComponent(nullptr), EReadError);
    EXPECT_EQ(LifeCount::created, LifeCount::destroyed);
}

// Writes one value of many kinds, then goes through the stream twice: once by tag alone, skipping
// the content, and once reading each value with its own method. The reads must follow the order of
// the writes.
TEST(StreamingTest, ValueTagsRoundTrip) {
    TMemoryStream stream;
    {
        TWriter w(&stream);
        w.WriteListBegin();
        // The writer picks the smallest integer that fits: -5 takes 8 bits, 300 exceeds 127 and
        // takes 16, -70000 is below -32768 and takes 32, and 2^40 takes 64. The expected tags
        // below follow from this.
        w.WriteInteger(-5);
        w.WriteInteger(300);
        w.WriteInteger(-70000);
        w.WriteInteger(Int64{1} << 40);
        w.WriteFloat(1.0L / 3);
        w.WriteString(L"ascii");
        w.WriteIdent(L"lfFlat");
        w.WriteBoolean(false);
        w.WriteBoolean(true);
        const Byte blob[] = {1, 2, 3};
        w.WriteBinary(blob, 3);
        // The mask has bits 1 and 3 set, which stand for the set elements with ordinals 1 and 3.
        w.WriteSet(TypeInfoOf<TTestFontStyles>(), 0b1010);
        // 300 characters are more than a one-byte length can count, so this gets the tag vaLString
        // where "ascii" gets vaString.
        w.WriteString(String(300, L'x'));
        // Some identifiers have a tag of their own: nil is stored as vaNil and not as a vaIdent
        // with a name.
        w.WriteIdent(L"nil");
        // Only the tag is written. The WriteListEnd that follows closes this empty collection, not
        // the outer list.
        w.WriteValue(vaCollection);
        w.WriteListEnd();
        w.WriteSingle(1.5f);
        w.WriteCurrency(12345);
        w.WriteDate(45000.25);
        // Characters outside ASCII need the wide form, hence vaWString.
        w.WriteString(L"\u4fe1\u9053");
        w.WriteListEnd();
    }
    const Byte expectedTags[] = {vaList,       vaInt8,   vaInt16,    vaInt32,  vaInt64,   vaExtended, vaString,
                                 vaIdent,      vaFalse,  vaTrue,     vaBinary, vaSet,     vaLString,  vaNil,
                                 vaCollection, vaSingle, vaCurrency, vaDate,   vaWString, vaNull};
    // Every value is skipped over correctly.
    {
        stream.SetPosition(0);
        TReader r(&stream);
        std::vector<Byte> tags;
        tags.push_back(r.ReadValue());
        // NextValue looks at the tag without consuming it, so SkipValue still starts at the tag. A
        // skip that is wrong by one byte would show as a wrong tag in the next round. For the
        // collection, the skip must also take in its end mark, or the loop would stop there.
        while (!r.EndOfList()) {
            tags.push_back(r.NextValue());
            r.SkipValue();
        }
        // EndOfList leaves the end mark in place; reading it here gives the final vaNull.
        tags.push_back(r.ReadValue());
        EXPECT_EQ(tags, std::vector<Byte>(std::begin(expectedTags), std::end(expectedTags)));
    }
    stream.SetPosition(0);
    TReader r(&stream);
    r.ReadListBegin();
    EXPECT_EQ(r.ReadInteger(), -5);
    EXPECT_EQ(r.ReadInteger(), 300);
    EXPECT_EQ(r.ReadInteger(), -70000);
    // ReadInteger yields 32 bits and refuses a larger value instead of cutting it off.
    EXPECT_THROW(r.ReadInteger(), EReadError);  // 2^40 does not fit
    stream.SetPosition(0);
    // Starts over with a fresh reader rather than going on after the error, then skips the three
    // integers already checked.
    TReader again(&stream);
    again.ReadListBegin();
    for (int i = 0; i < 3; ++i) again.SkipValue();
    EXPECT_EQ(again.ReadInt64(), Int64{1} << 40);
    // Exact equality holds only if the value is stored in full long double precision, as 1/3 has
    // no finite binary form.
    EXPECT_EQ(again.ReadFloat(), 1.0L / 3);
    EXPECT_EQ(again.ReadString(), L"ascii");
    EXPECT_EQ(again.ReadIdent(), L"lfFlat");
    EXPECT_FALSE(again.ReadBoolean());
    EXPECT_TRUE(again.ReadBoolean());
    EXPECT_EQ(again.ReadBinary(), (std::vector<Byte>{1, 2, 3}));
    EXPECT_EQ(again.ReadSet(TypeInfoOf<TTestFontStyles>()), 0b1010);
    EXPECT_EQ(again.ReadString(), String(300, L'x'));
    EXPECT_EQ(again.ReadIdent(), L"nil");
    // Takes the bare collection tag; the ReadListEnd after it takes the mark that closes it.
    EXPECT_EQ(again.ReadValue(), vaCollection);
    again.ReadListEnd();
    EXPECT_EQ(again.ReadSingle(), 1.5f);
    EXPECT_EQ(again.ReadCurrency(), 12345);
    EXPECT_EQ(again.ReadDate(), 45000.25);
    EXPECT_EQ(again.ReadString(), L"\u4fe1\u9053");
    again.ReadListEnd();
}

// Data in a code page of its own travels as bytes; a length the data does not
// hold is refused.
TEST(StreamingTest, ByteStringsKeepTheirBytes) {
    // The literal is split because a hex escape takes in all hex digits that follow: \x01A would
    // be read as one escape instead of the byte 01 and the letter A.
    const AnsiString bytes =
        "\xD6\xD0\x01"
        "A\xFF";
    TMemoryStream stream;
    {
        TWriter w(&stream);
        w.WriteByteString(bytes);
        w.WriteString(L"ascii");
        w.WriteByteString({});
        w.WriteInteger(7);
    }
    stream.SetPosition(0);
    {
        TReader r(&stream);
        // Byte strings use vaLString even when short: this one has 5 bytes.
        EXPECT_EQ(r.NextValue(), vaLString);
        EXPECT_EQ(r.ReadByteString(), bytes);
        // A string written as ordinary ASCII text can be read as bytes too, but the integer after
        // the empty string is refused.
        EXPECT_EQ(r.ReadByteString(), "ascii");
        EXPECT_EQ(r.ReadByteString(), "");
        EXPECT_THROW(r.ReadByteString(), EReadError);
    }
    TMemoryStream lying;
    // The four bytes after the tag are the length, lowest byte first: 200 is announced and two
    // bytes follow.
    const Byte data[] = {vaLString, 200, 0, 0, 0, 'a', 'b'};
    lying.WriteBuffer(data, sizeof data);
    lying.SetPosition(0);
    TReader r(&lying);
    EXPECT_THROW(r.ReadByteString(), EReadError);
}

TEST(StreamingTest, TextAndStreamFormsConvertBothWays) {
    // Values the component reader never sees also survive text -> stream -> text.
    const String text =
        L"object X: TThing\r\n"
        L"  A = 1.5s\r\n"
        L"  B = 2.5c\r\n"
        L"  C = 45000.25d\r\n"
        L"  D = -1e-300\r\n"
        L"  E = (\r\n"
        L"    1\r\n"
        L"    'two'\r\n"
        L"    [a, b])\r\n"
        L"  F = <\r\n"
        L"    item [3]\r\n"
        L"      G = nil\r\n"
        L"    end>\r\n"
        L"  H = <>\r\n"
        L"  I = True\r\n"
        L"  object TUnnamed [2]\r\n"
        L"  end\r\n"
        L"end\r\n";
    TStringStream input(ToUtf8(text));
    TMemoryStream binary;
    // The text goes to the stream and back without components being built. The suffixes s, c and d
    // must survive, since they keep the kind of number apart: 1.5s is not the same stored value as
    // 1.5.
    ObjectTextToBinary(&input, &binary);
    binary.SetPosition(0);
    TStringStream output;
    ObjectBinaryToText(&binary, &output);
    // The output was written as UTF-8 and is decoded before the comparison. DataString gives the
    // whole content, so this stream needs no rewinding.
    EXPECT_EQ(FromUtf8(output.DataString()), text);
}

// A variant has no declared type to guide the reader, so the form of the literal decides: 12 gives
// an integer, '12' would give a string, and 1.5c gives currency where 2.5 gives a double.
TEST(StreamingTest, VariantPropertiesKeepTheirType) {
    const struct {
        const wchar_t* text;
        TVarType type;
        const wchar_t* value;
    } cases[] = {
        {L"12", varInteger, L"12"}, {L"'twelve'", varString, L"twelve"}, {L"True", varBoolean, L"True"},
        {L"Null", varNull, L""},    {L"2.5", varDouble, L"2.5"},         {L"1.5c", varCurrency, L"1.5"},
    };
    for (const auto& c : cases) {
        // Uses the writer's own layout and line ends, so the same string serves as input and as
        // the expected output.
        const String text = String(L"object F: TTestForm\r\n  object W: TTestWidget\r\n    Value = ") + c.text +
                            L"\r\n  end\r\nend\r\n";
        std::unique_ptr<TComponent> form(ReadComponentText(text, nullptr));
        auto* w = static_cast<TTestWidget*>(form->FindComponent(L"W"));
        EXPECT_EQ(w->Value.Type(), c.type) << ToUtf8(c.text);
        EXPECT_EQ(VarToStr(w->Value), c.value) << ToUtf8(c.text);
        EXPECT_EQ(WriteComponentText(form.get()), text);
    }
}

// The empty second line must be kept: it is a line like the others and counts towards the 3.
TEST(StreamingTest, StringListsStreamTheirLines) {
    const String text =
        L"object F: TTestForm\r\n"
        L"  object M: TTestMemo\r\n"
        L"    Lines.Strings = (\r\n"
        L"      'first'\r\n"
        L"      ''\r\n"
        L"      '\u4e2d\u6587')\r\n"
        L"  end\r\n"
        L"end\r\n";
    std::unique_ptr<TComponent> form(ReadComponentText(text, nullptr));
    auto* memo = static_cast<TTestMemo*>(form->FindComponent(L"M"));
    ASSERT_EQ(memo->Lines()->Count(), 3);
    EXPECT_EQ(memo->Lines()->Strings(2), L"\u4e2d\u6587");
    EXPECT_EQ(WriteComponentText(form.get()), text);
    memo->Lines()->Clear();  // an empty list is not written
    // Only the property disappears; the memo itself is still written, with an empty body.
    EXPECT_EQ(WriteComponentText(form.get()), L"object F: TTestForm\r\n  object M: TTestMemo\r\n  end\r\nend\r\n");
}

// For a derived form, the ancestor's resource is applied first and the descendant's on top, so the
// later one can change components the earlier one made.
TEST(StreamingTest, FormResourcesAreReadByClassAncestorsFirst) {
    std::unique_ptr<TTestDerivedResourceForm> form(new TTestDerivedResourceForm(nullptr));
    // The second argument is the class at which the walk up the ancestors stops.
    ASSERT_TRUE(InitInheritedComponent(form.get(), TComponent::StaticClass()));
    EXPECT_EQ(form->Name(), L"DerivedForm");
    EXPECT_EQ(form->Tag(), 6);
    ASSERT_NE(form->Button1, nullptr);
    EXPECT_EQ(form->Button1->Caption(), L"\u4fe1\u9053");  // the descendant's value over the ancestor's
    EXPECT_TRUE(form->Button1->OnClick.Assigned());
    auto* extra = dynamic_cast<TTestWidget*>(form->FindComponent(L"Extra"));
    ASSERT_NE(extra, nullptr);
    // A component added by the descendant can refer to Button1, the same object the published
    // field points to.
    EXPECT_EQ(extra->Buddy(), form->Button1);

    // Without the descendant's layer the same button keeps the caption from the ancestor's
    // resource.
    std::unique_ptr<TTestResourceForm> base(new TTestResourceForm(nullptr));
    ASSERT_TRUE(InitInheritedComponent(base.get(), TComponent::StaticClass()));
    EXPECT_EQ(base->Button1->Caption(), L"From the resource");
    // TTestForm has no resource of its own to apply, which is reported by false and not by an
    // exception.
    TTestForm plain(nullptr);
    EXPECT_FALSE(InitInheritedComponent(&plain, TComponent::StaticClass()));
}

}  // namespace

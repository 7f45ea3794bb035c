// The wide string list: line rules, bounds, streams and files as outside data,
// its form-streaming properties; and the report variables.
#include <cstdint>

#include <gtest/gtest.h>

#include "framework/rtl/form_text.h"
#include "framework/rtl/streams.h"
#include "framework/rtl/string_lists.h"
#include "report/model/report_variables.h"
#include "report/text/wide_strings.h"
#include "tests/support/temp_folder.h"

namespace {

// Flattens the list into a vector so that one EXPECT_EQ checks the number, order and text of the
// lines together.
std::vector<String> WideLines(const TWideStrings& list) {
    std::vector<String> lines;
    for (Integer i = 0; i < list.Count(); ++i) lines.push_back(list.Strings(i));
    return lines;
}

// Feeds raw bytes to the loader exactly as given, embedded zeros included, because the length
// comes from the string's size. Empty input skips the write and leaves a stream of size 0. Writing
// leaves the position at the end, so it is set back to 0 before the load.
void LoadBytes(TWideStrings& list, const std::string& bytes) {
    TMemoryStream stream;
    if (!bytes.empty()) stream.WriteBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
    stream.SetPosition(0);
    list.LoadFromStream(&stream);
}

}  // namespace

TEST(WideStrings, TextBreaksLinesAtEachKindOfBreak) {
    struct Case {
        const wchar_t* text;
        std::vector<String> lines;
    };
    // The order of the characters matters: CR LF is one break, but LF CR is two, which gives the
    // empty line in the second case. The literals are split after \x2028 because a hex escape
    // takes in every hex digit that follows, and the b would become part of it.
    const Case cases[] = {
        {L"a\r\nb", {L"a", L"b"}},
        {L"a\n\rb", {L"a", L"", L"b"}},
        {L"a\rb\nc", {L"a", L"b", L"c"}},
        {L"a\x2028"
         L"b",
         {L"a", L"b"}},
        {L"a\r\n\x2028"
         L"b",
         {L"a", L"b"}},      // CR, LF and U+2028 make one break
        {L"a\r\n", {L"a"}},  // no empty last line
        {L"a\r\n\r\n", {L"a", L""}},
        {L"", {}},
        {L"\r\n", {L""}},
    };
    for (const Case& c : cases) {
        TWideStrings list;
        // A line from before shows that SetText replaces the contents instead of adding to them.
        // For the empty text the list must end up with no lines at all.
        list.Add(L"old");
        list.SetText(c.text);
        EXPECT_EQ(WideLines(list), c.lines) << ToUtf8(c.text);
    }
    TWideStrings list;
    list.SetText(L"a\r\nb");
    // Text ends every line with CR LF, the last one too, so it is longer than the text that was
    // set. Setting it again gives the same two lines, since a closing break adds no empty line.
    EXPECT_EQ(list.Text(), L"a\r\nb\r\n");
}

TEST(WideStrings, SettingBeyondTheEndFailsAndObjectsArePointerSized) {
    TWideStrings list;
    list.Add(L"a");
    list.SetStrings(1, L"x");  // Count: appends
    list.SetStrings(0, L"b");
    // The list holds two lines here, so 0 to 2 are accepted and 3 is the first index past the
    // appending position. FAIL returns from the test without throwing, so the catch below sees
    // only what SetStrings raises.
    for (Integer index : {-1, 3}) {
        try {
            list.SetStrings(index, L"y");
            FAIL() << "index " << index << " was taken";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), L"Wide String Out of Bounds");
        }
    }
    EXPECT_EQ(WideLines(list), (std::vector<String>{L"b", L"x"}));
    // Reading outside the range gives an empty string or a null object, while writing a line or
    // deleting raises. Delete has no use for Count as an index, so 2 already fails there.
    EXPECT_EQ(list.Strings(-1), L"");
    EXPECT_EQ(list.Strings(2), L"");
    EXPECT_EQ(list.Objects(-1), nullptr);
    EXPECT_THROW(list.Delete(2), EListError);

    // A value above 32 bits comes back whole.
    auto* wide = reinterpret_cast<TObject*>(static_cast<std::uintptr_t>(0x123456789ABCull));
    // The pointer is a mere bit pattern that the test compares and never follows. Cut to 32 bits
    // it would come back as 0x56789ABC.
    list.SetObjects(1, wide);
    list.SetObjects(5, wide);  // ignored
    EXPECT_EQ(list.Objects(1), wide);
    TStringList platform;
    // The objects must survive the copy in both directions, from the wide list to the platform
    // list and back into a fresh wide list.
    platform.Assign(&list);
    EXPECT_EQ(platform.Objects(1), wide);
    TWideStrings back;
    back.Assign(&platform);
    EXPECT_EQ(back.Objects(1), wide);
    EXPECT_EQ(back.IndexOf(L"x"), 1);
    EXPECT_EQ(back.IndexOf(L"X"), -1);  // exact comparison
}

TEST(WideStrings, StreamsReadUtf16AfterItsMarkElseAnsi) {
    TWideStrings list;
    // The length 6 is given because the text contains zero bytes, at which a plain C string would
    // end. The literal is split after \xFE since A is also a hex digit.
    LoadBytes(list, std::string("\xFF\xFE"
                                "A\0b\0",
                                6));
    EXPECT_EQ(WideLines(list), (std::vector<String>{L"Ab"}));
    TMemoryStream saved;
    list.SaveToStream(&saved);
    // This is an ASSERT because the next line reads 8 bytes straight from the stream's memory.
    ASSERT_EQ(saved.Size(), 8);  // "Ab" CR LF in UTF-16LE, no mark
    EXPECT_EQ(std::string(static_cast<const char*>(saved.Memory()), 8), std::string("A\0b\0\r\0\n\0", 8));

    // An even number of bytes is not enough to be taken as UTF-16. Without the mark these two
    // bytes are two letters, where UTF-16 would make them the single character U+6261.
    LoadBytes(list, "ab");
    EXPECT_EQ(WideLines(list), (std::vector<String>{L"ab"}));
    LoadBytes(list, "one\r\ntwo");
    EXPECT_EQ(WideLines(list), (std::vector<String>{L"one", L"two"}));
    // An empty stream is a valid load that leaves no lines, so the two from the load before must
    // go.
    LoadBytes(list, "");
    EXPECT_EQ(list.Count(), 0);
}

TEST(WideStrings, FilesThatCannotBeReadLeaveTheListAsItWas) {
    qvtest::TempFolder folder;
    // After the mark, the low byte comes first: 2D 4E is U+4E2D and 87 65 is U+6587.
    folder.WriteBytes(L"good.txt", std::string("\xFF\xFE\x2D\x4E\x87\x65", 6));  // 中文
    // Five bytes are the mark, one whole character and half of another, so the text ends inside a
    // UTF-16 unit.
    folder.WriteBytes(L"cut.txt", std::string("\xFF\xFE"
                                              "A\0b",
                                              5));
    TWideStrings list;
    list.LoadFromFile(folder.File(L"good.txt"));
    EXPECT_EQ(WideLines(list), (std::vector<String>{L"\x4E2D\x6587"}));

    list.SetText(L"kept");
    // Four kinds of failure take the same path: a file cut short, a folder, device names and a
    // file that does not exist. Each must raise EStreamError with the name as it was passed in.
    for (const String& name :
         {folder.File(L"cut.txt"), folder.Path(), String(L"NUL"), String(L"\\\\.\\CON"), folder.File(L"missing.txt")}) {
        try {
            list.LoadFromFile(name);
            FAIL() << ToUtf8(name) << " was read";
        } catch (const EStreamError& e) {
            EXPECT_NE(e.Message().find(name), String::npos) << ToUtf8(e.Message());
        }
        // Checked after every name, so a load that clears or partly fills the list before it fails
        // is caught at the name that caused it.
        EXPECT_EQ(WideLines(list), (std::vector<String>{L"kept"})) << ToUtf8(name);
    }

    list.SaveToFile(folder.File(L"saved.txt"));
    EXPECT_EQ(folder.ReadBytes(L"saved.txt"), std::string("k\0e\0p\0t\0\r\0\n\0", 12));
}

namespace {

// A minimal component with one wide list as a property, so that the form text can be written and
// read without a real form.
class TTestMemoHolder : public TComponent {
    QV_CLASS(TTestMemoHolder, TComponent)
public:
    explicit TTestMemoHolder(TComponent* AOwner) : TComponent(AOwner) {}
    // Points into the holder itself, so the pointer is valid only as long as the holder lives.
    TWideStrings* Memo() { return &memo_; }
    // Assigns into the holder's own list instead of keeping the pointer, so the caller still owns
    // Value.
    void SetMemo(TWideStrings* Value) { memo_.Assign(Value); }

private:
    TWideStrings memo_;
};

}  // namespace

QV_DEFINE_CLASS(TTestMemoHolder) { c.Property(L"Memo", &TTestMemoHolder::Memo, &TTestMemoHolder::SetMemo); }

TEST(WideStrings, FormsKeepTheLinesAsUtf8) {
    TTestMemoHolder source(nullptr);
    source.SetName(L"Holder");
    EXPECT_EQ(WriteComponentText(&source).find(L"UTF8"), String::npos);  // nothing for no lines

    source.Memo()->SetText(L"[Page#]\r\n频道\r\n");
    const String text = WriteComponentText(&source);
    EXPECT_NE(text.find(L"Memo.UTF8 = ("), String::npos) << ToUtf8(text);
    TTestMemoHolder copy(nullptr);
    ReadComponentText(text, &copy);
    EXPECT_EQ(WideLines(*copy.Memo()), (std::vector<String>{L"[Page#]", L"频道"}));

    // The plain Strings form is read as well as the UTF8 one. The copy still holds two lines from
    // the read before, and they must be replaced, not added to.
    ReadComponentText(L"object Holder: TTestMemoHolder\r\n  Memo.Strings = (\r\n    'a'\r\n    'b')\r\nend\r\n", &copy);
    EXPECT_EQ(WideLines(*copy.Memo()), (std::vector<String>{L"a", L"b"}));
}

TEST(ReportVariables, NamesIgnoreCaseAndTheFirstOfANameWins) {
    TrpVariables variables;
    variables.SetValueByName(L"Total", Variant(1));
    variables.SetValueByName(L"TOTAL", Variant(2));
    ASSERT_EQ(variables.Count(), 1);
    EXPECT_EQ(variables.GetValueByName(L"total").AsInteger(), 2);
    // Add does not look at names, so it is the way to get two variables of one name. Lookup then
    // still finds the first, with value 2, and not the new one with 3.
    TrpVariable* second = variables.Add();
    EXPECT_TRUE(second->Value().IsNull());
    second->SetName(L"Total");
    second->SetValue(Variant(3));
    EXPECT_EQ(variables.Count(), 2);
    EXPECT_EQ(variables.GetValueByName(L"Total").AsInteger(), 2);
    EXPECT_EQ(variables.IndexOfName(L"Missing"), -1);
    // An unknown name reads as a null value instead of raising, and the lookup does not add a
    // variable.
    EXPECT_TRUE(variables.GetValueByName(L"Missing").IsNull());
}

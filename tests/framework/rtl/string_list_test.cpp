/*
 * Exercises TStringList as a sorted list, a table of name and value lines, a delimited text, a
 * file in one of two encodings and a source of change notices. Most tests fill a list, act on it
 * and compare all its lines at once through ListLines, with small fake object pointers to show
 * that an object moves together with its line. Sorted lists get extra attention, because edits
 * that could break their order have to be refused. The notification test hooks ChangeCounter to a
 * list and counts how many notices a group of edits sends.
 */
#include "framework/rtl/string_lists.h"

#include <gtest/gtest.h>

#include "framework/rtl/exceptions.h"
#include "framework/rtl/streams.h"
#include "tests/support/temp_folder.h"

namespace {

// Copies the lines into a vector so that a whole list can be compared, and printed on failure, in
// one step.
std::vector<String> ListLines(const TStrings& list) {
    std::vector<String> lines;
    for (Integer i = 0; i < list.Count(); ++i) lines.push_back(list[i]);
    return lines;
}

// Turns a number into a pointer that serves only as a label to compare. It points to no object, so
// it must never be dereferenced or handed to a list that frees its objects.
TObject* Tag(int n) { return reinterpret_cast<TObject*>(static_cast<intptr_t>(n)); }

TEST(StringListTest, SortedListsPlaceLinesAndApplyDuplicates) {
    struct Case {
        TDuplicates duplicates;
        std::vector<String> expected;
    };
    const Case cases[] = {
        {dupIgnore, {L"Alpha", L"beta", L"Gamma"}},
        {dupAccept, {L"Alpha", L"beta", L"BETA", L"Gamma"}},
    };
    for (const Case& c : cases) {
        TStringList list;
        // Sorting is switched on while the list is empty, so each Add below has to find the place
        // for its line.
        list.SetSorted(true);
        list.SetDuplicates(c.duplicates);
        list.AddObject(L"Gamma", Tag(3));
        list.AddObject(L"beta", Tag(2));
        list.AddObject(L"Alpha", Tag(1));
        // With dupIgnore the result is the index of the line already there, and the new object is
        // dropped, so Tag(2) stays. With dupAccept it is the index of the added line, which
        // carries Tag(4).
        const Integer again = list.AddObject(L"BETA", Tag(4));
        EXPECT_EQ(ListLines(list), c.expected);
        EXPECT_EQ(list.Objects(again), c.duplicates == dupIgnore ? Tag(2) : Tag(4));
        EXPECT_EQ(list.Objects(list.IndexOf(L"gamma")), Tag(3));
    }

    TStringList strict;
    strict.SetSorted(true);
    strict.SetDuplicates(dupError);
    strict.Add(L"one");
    try {
        strict.Add(L"ONE");
        ADD_FAILURE() << "duplicate accepted";
    } catch (const EStringListError& error) {
        EXPECT_EQ(error.Message(), L"String list does not allow duplicates");
    }
    // With case sensitivity the two differ.
    strict.SetCaseSensitive(true);
    EXPECT_NO_THROW(strict.Add(L"ONE"));
    EXPECT_EQ(strict.Count(), 2);
}

// Find reports whether the line exists, and sets the index either way: to the line, or to the
// place where it would have to be inserted.
TEST(StringListTest, FindGivesPositionOrInsertionPoint) {
    TStringList list;
    list.SetSorted(true);
    list.SetDuplicates(dupAccept);
    // The list ends up as b, b, d, f. So c belongs at 2, after both b lines, and z at 4, which
    // equals the count.
    for (const wchar_t* s : {L"d", L"b", L"b", L"f"}) list.Add(s);
    Integer index = -1;
    EXPECT_TRUE(list.Find(L"b", index));
    EXPECT_EQ(index, 0);  // the first of equal lines
    EXPECT_FALSE(list.Find(L"c", index));
    EXPECT_EQ(index, 2);
    EXPECT_FALSE(list.Find(L"z", index));
    EXPECT_EQ(index, 4);
    EXPECT_EQ(list.IndexOf(L"e"), -1);
    // Operations that would break the order are refused.
    EXPECT_THROW(list.Insert(0, L"a"), EStringListError);
    // Like the insertion above, replacing, exchanging and moving name a position explicitly, which
    // a sorted list decides for itself.
    EXPECT_THROW(list.SetStrings(0, L"a"), EStringListError);
    EXPECT_THROW(list.Exchange(0, 1), EStringListError);
    EXPECT_THROW(list.Move(0, 1), EStringListError);
}

TEST(StringListTest, SortingKeepsObjectsWithTheirLines) {
    TStringList list;
    list.AddObject(L"\u4e2d", Tag(1));
    list.AddObject(L"b", Tag(2));
    list.AddObject(L"A", Tag(3));
    list.AddObject(L"a", Tag(4));
    // "A" and "a" come out in the order they were added, and the Chinese line goes last. The tags
    // 3, 4 and 1 show that each object followed its line.
    list.Sort();
    ASSERT_EQ(ListLines(list), (std::vector<String>{L"A", L"a", L"b", L"\u4e2d"}));
    EXPECT_EQ(list.Objects(0), Tag(3));
    EXPECT_EQ(list.Objects(1), Tag(4));
    EXPECT_EQ(list.Objects(3), Tag(1));

    // Custom order: by object, descending.
    list.CustomSort([](TStringList* l, Integer a, Integer b) {
        return static_cast<int>(reinterpret_cast<intptr_t>(l->Objects(b)) - reinterpret_cast<intptr_t>(l->Objects(a)));
    });
    EXPECT_EQ(ListLines(list), (std::vector<String>{L"a", L"A", L"b", L"\u4e2d"}));

    // Switching sorting on reorders the lines already present. From then on a custom order is
    // refused, as it would contradict the sorted one.
    list.SetSorted(true);
    EXPECT_EQ(list[3], L"\u4e2d");
    EXPECT_EQ(list.Objects(list.IndexOf(L"B")), Tag(2));
    EXPECT_THROW(list.CustomSort([](TStringList*, Integer, Integer) { return 0; }), EStringListError);
}

TEST(StringListTest, EditsAndIndexErrors) {
    TStringList list;
    list.Add(L"a");
    list.Add(L"b");
    list.Insert(0, L"z");
    // The line is taken out first and then placed at its new index: z, a, b becomes a, b, z.
    list.Move(0, 2);
    EXPECT_EQ(ListLines(list), (std::vector<String>{L"a", L"b", L"z"}));
    // From a, b, z the exchange gives z, b, a, the deletion z, a, and the replacement z, y.
    list.Exchange(0, 2);
    list.Delete(1);
    list.SetStrings(1, L"y");
    list.SetObjects(1, Tag(9));
    EXPECT_EQ(ListLines(list), (std::vector<String>{L"z", L"y"}));
    EXPECT_EQ(list.IndexOfObject(Tag(9)), 1);
    EXPECT_EQ(list.IndexOfObject(Tag(8)), -1);

    // The list has two lines, so 0 and 1 are valid. Insert also accepts 2, which appends, and is
    // therefore tried with 3.
    for (const auto& action : std::vector<std::function<void()>>{
             [&] { list.Strings(2); }, [&] { list.Delete(-1); }, [&] { list.Insert(3, L"x"); },
             [&] { list.Objects(5); }, [&] { list.Exchange(0, 2); }}) {
        try {
            action();
            ADD_FAILURE() << "no index error";
        } catch (const EStringListError& error) {
            // rfind with position 0 matches only at the start, so this checks the beginning of the
            // message and leaves the index in it open.
            EXPECT_EQ(error.Message().rfind(L"List index out of bounds (", 0), 0u) << error.what();
        }
    }

    TStringList other;
    // Assign copies objects as well as lines, and the copy is independent: adding to `other`
    // leaves `list` as it was.
    other.Assign(&list);
    EXPECT_TRUE(other.Equals(&list));
    EXPECT_EQ(other.Objects(1), Tag(9));
    other.Add(L"x");
    EXPECT_FALSE(other.Equals(&list));
    // Appends everything, including lines already present, since this list is not sorted.
    other.AddStrings(&list);
    EXPECT_EQ(ListLines(other), (std::vector<String>{L"z", L"y", L"x", L"z", L"y"}));
}

TEST(StringListTest, NameValueLines) {
    TStringList list;
    list.SetText(L"Com=COM1\r\nHelp=KX\r\nplain\r\n=empty name\r\nLanguage=Chinese|English=x\r\n");
    EXPECT_EQ(list.Names(0), L"Com");
    // "plain" has no separator, so it has neither a name nor a value and cannot be found by name.
    EXPECT_EQ(list.Names(2), L"");
    EXPECT_EQ(list.Values(L"help"), L"KX");
    // Only the first separator splits a line; later ones belong to the value.
    EXPECT_EQ(list.Values(L"Language"), L"Chinese|English=x");
    EXPECT_EQ(list.Values(L"plain"), L"");
    EXPECT_EQ(list.IndexOfName(L"LANGUAGE"), 4);
    EXPECT_EQ(list.IndexOfName(L"plain"), -1);
    EXPECT_EQ(list.ValueFromIndex(3), L"empty name");
    EXPECT_EQ(list.ValueFromIndex(2), L"");

    // Setting a value rewrites the line with the name as given here, so Com becomes COM. An
    // unknown name is appended, and an empty value removes the line, which is why Help is gone
    // below. Setting by index keeps the name.
    list.SetValues(L"COM", L"COM3");
    list.SetValues(L"PicID", L"0");
    list.SetValues(L"help", L"");
    list.SetValueFromIndex(0, L"COM4");
    EXPECT_EQ(ListLines(list),
              (std::vector<String>{L"COM=COM4", L"plain", L"=empty name", L"Language=Chinese|English=x", L"PicID=0"}));

    list.SetNameValueSeparator(L':');
    list.Clear();
    list.Add(L"key:value");
    EXPECT_EQ(list.Values(L"KEY"), L"value");
}

// Items that hold a blank, a tab, the delimiter or a quote are quoted, and quotes inside them are
// doubled. One empty line is written as "" to keep it apart from a list without lines, which gives
// an empty text.
TEST(StringListTest, DelimitedTextQuotesAndRoundTrips) {
    struct Case {
        std::vector<String> lines;
        String commaText;
    };
    const Case cases[] = {
        {{L"a", L"b", L"c"}, L"a,b,c"},
        {{L"two words", L"x,y", L"say \"hi\"", L""}, L"\"two words\",\"x,y\",\"say \"\"hi\"\"\",\"\""},
        {{L"\u4fe1\u9053", L"tab\there"}, L"\u4fe1\u9053,\"tab\there\""},
        {{L""}, L"\"\""},
        {{}, L""},
    };
    for (const Case& c : cases) {
        TStringList list;
        for (const String& line : c.lines) list.Add(line);
        EXPECT_EQ(list.CommaText(), c.commaText);
        TStringList back;
        back.SetCommaText(c.commaText);
        EXPECT_EQ(ListLines(back), c.lines) << ToUtf8(c.commaText);
    }

    // Unquoted blanks separate too; a trailing delimiter gives an empty last item.
    TStringList list;
    // Blanks before an item and before a delimiter are skipped, so "two ," gives one item and no
    // empty one. Inside quotes the blank is kept.
    list.SetCommaText(L"  one two ,three, \"four five\",");
    EXPECT_EQ(ListLines(list), (std::vector<String>{L"one", L"two", L"three", L"four five", L""}));

    list.SetDelimiter(L'|');
    list.SetQuoteChar(L'\'');
    list.SetDelimitedText(L"Chinese|English|'it''s here'");
    EXPECT_EQ(ListLines(list), (std::vector<String>{L"Chinese", L"English", L"it's here"}));
    EXPECT_EQ(list.DelimitedText(), L"Chinese|English|'it''s here'");
    // CommaText keeps to the comma and the double quote whatever delimiter and quote character are
    // set. The item is quoted here for its blank, and its single quote needs no doubling.
    EXPECT_EQ(list.CommaText(), L"Chinese,English,\"it's here\"");
}

// CR, LF and CR LF each count as one break. A break ends a line rather than starting another, so
// "a\r\n" is one line while "a\r\n\r\n" has an empty second one.
TEST(StringListTest, TextSplitsAtEveryLineBreak) {
    const std::pair<String, std::vector<String>> cases[] = {
        {L"", {}},
        {L"a", {L"a"}},
        {L"a\r\n", {L"a"}},
        {L"a\r\n\r\n", {L"a", L""}},
        {L"a\nb\rc\r\nd", {L"a", L"b", L"c", L"d"}},
        {L"\r\n", {L""}},
    };
    for (const auto& [text, lines] : cases) {
        TStringList list;
        list.SetText(text);
        EXPECT_EQ(ListLines(list), lines) << ToUtf8(text);
    }
    TStringList list;
    list.SetText(L"begin\n\nend.");
    // Text always writes CR LF, and also after the last line, even if the input had no break
    // there.
    EXPECT_EQ(list.Text(), L"begin\r\n\r\nend.\r\n");
}

TEST(StringListTest, FilesInBothEncodings) {
    qvtest::TempFolder folder;
    const String chinese = L"\u4fe1\u9053";  // fits code page 936
    // The first three bytes are the UTF-8 byte order mark. The other file holds the same two
    // characters in code page 936 and has no mark.
    folder.WriteBytes(L"utf8.txt", "\xEF\xBB\xBF\xE4\xBF\xA1\xE9\x81\x93\r\nx\r\n");
    folder.WriteBytes(L"gbk.txt", "\xD0\xC5\xB5\xC0\r\nx\r\n");

    for (const wchar_t* name : {L"utf8.txt", L"gbk.txt"}) {
        // A new list for each file, so the encoding remembered from one cannot influence the
        // other.
        TStringList list;
        list.LoadFromFile(folder.File(name));
        EXPECT_EQ(ListLines(list), (std::vector<String>{chinese, L"x"})) << ToUtf8(name);
        list.Add(L"y");
        list.SaveToFile(folder.File(String(L"saved-") + name));
    }
    // Saved in the encoding they were read in.
    EXPECT_EQ(folder.ReadBytes(L"saved-utf8.txt"), "\xEF\xBB\xBF\xE4\xBF\xA1\xE9\x81\x93\r\nx\r\ny\r\n");
    EXPECT_EQ(folder.ReadBytes(L"saved-gbk.txt"), "\xD0\xC5\xB5\xC0\r\nx\r\ny\r\n");

    // A new list writes code page 936, unless that would lose characters.
    TStringList fresh;
    fresh.Add(chinese);
    TStringStream gbk;
    fresh.SaveToStream(&gbk);
    EXPECT_EQ(gbk.DataString(), "\xD0\xC5\xB5\xC0\r\n");
    // One line that does not fit switches the whole output to UTF-8 with a mark, including the
    // Chinese line that would have fitted.
    fresh.Add(L"\u00e9\u0e01");  // Latin and Thai: not in 936
    TStringStream utf8;
    fresh.SaveToStream(&utf8);
    EXPECT_EQ(utf8.DataString(), "\xEF\xBB\xBF\xE4\xBF\xA1\xE9\x81\x93\r\n\xC3\xA9\xE0\xB8\x81\r\n");

    TStringStream input("\xEF\xBB\xBFskip\r\n");
    TStringList loaded;
    loaded.LoadFromStream(&input);
    EXPECT_EQ(loaded.FileEncoding(), teUtf8WithBom);
    // A file that cannot be opened must leave the lines loaded before untouched.
    EXPECT_THROW(loaded.LoadFromFile(folder.File(L"missing.txt")), EFOpenError);
    EXPECT_EQ(ListLines(loaded), (std::vector<String>{L"skip"}));
}

// Counts the notifications a list sends.
class ChangeCounter : public TObject {
public:
    int changing = 0;
    int changed = 0;
    // -1 means no change has been reported yet, as no count can be negative.
    Integer countSeenOnChange = -1;
    void ListChanging(TObject*) { ++changing; }
    void ListChanged(TObject* sender) {
        ++changed;
        // Reads the count during the notice itself, to show that the list already has its new
        // content when it reports a change. The cast relies on Watch being used with string lists
        // only.
        countSeenOnChange = static_cast<TStrings*>(sender)->Count();
    }
    void Watch(TStringList& list) {
        list.OnChanging = TNotifyEvent(this, &ChangeCounter::ListChanging);
        list.OnChange = TNotifyEvent(this, &ChangeCounter::ListChanged);
    }
};

// BeginUpdate and EndUpdate enclose a group of edits, so that listeners hear of it once, after the
// outermost EndUpdate.
TEST(StringListTest, ChangesAreNotifiedOncePerUpdateBracket) {
    TStringList list;
    ChangeCounter counter;
    counter.Watch(list);
    list.Add(L"a");
    EXPECT_EQ(counter.changing, 1);
    EXPECT_EQ(counter.changed, 1);
    EXPECT_EQ(counter.countSeenOnChange, 1);

    struct Case {
        const char* what;
        std::function<void()> action;
    };
    TStringList source;
    source.SetText(L"x\ny\nz\n");
    // The actions share one list and run in this order, so each starts from the lines the one
    // before left behind.
    const Case cases[] = {
        {"several edits",
         [&] {
             list.Add(L"b");
             list.Insert(0, L"c");
             list.Delete(1);
             list.Exchange(0, 1);
         }},
        {"setting the text", [&] { list.SetText(L"one\ntwo\nthree"); }},
        {"comma text", [&] { list.SetCommaText(L"p,q"); }},
        {"assigning", [&] { list.Assign(&source); }},
        {"adding strings", [&] { list.AddStrings(&source); }},
        {"values",
         [&] {
             // The first call appends k=v and the second changes that line to k=w: two edits
             // within one bracket.
             list.SetValues(L"k", L"v");
             list.SetValues(L"k", L"w");
         }},
    };
    for (const Case& c : cases) {
        counter.changing = counter.changed = 0;
        list.BeginUpdate();
        list.BeginUpdate();  // nested brackets count
        c.action();
        // Closes only the inner bracket, so no change may be reported yet.
        list.EndUpdate();
        EXPECT_EQ(counter.changed, 0) << c.what;
        list.EndUpdate();
        EXPECT_EQ(counter.changing, 1) << c.what;
        EXPECT_EQ(counter.changed, 1) << c.what;
        EXPECT_EQ(counter.countSeenOnChange, list.Count()) << c.what;
    }

    // Without a bracket, whole-list operations still notify once.
    for (const Case& c : {cases[1], cases[2], cases[3]}) {
        counter.changing = counter.changed = 0;
        c.action();
        EXPECT_EQ(counter.changing, 1) << c.what;
        EXPECT_EQ(counter.changed, 1) << c.what;
    }
    // Sorting is one change.
    counter.changed = 0;
    list.SetText(L"b\na\n");
    // SetText sends a notice of its own, which is cleared here so that only the sort is counted.
    counter.changed = 0;
    list.Sort();
    EXPECT_EQ(counter.changed, 1);

    // Assigning something that is not a string list is refused.
    TPersistent other;
    EXPECT_THROW(list.Assign(&other), EConvertError);
    EXPECT_EQ(list.ClassName(), L"TStringList");
    EXPECT_TRUE(list.InheritsFrom(TStrings::StaticClass()));
}

}  // namespace

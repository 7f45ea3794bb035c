#include "script/core/xml_tree.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "framework/rtl/streams.h"
#include "tests/support/cpu_time.h"
#include "tests/support/temp_folder.h"

namespace {

// The tree as one text: name[text](children...), for comparing trees.
String Shape(const TscXMLItem* item) {
    String result = item->Name() + L"[" + item->Text() + L"]";
    if (item->Count() > 0) {
        result += L"(";
        for (Integer i = 0; i < item->Count(); ++i) result += (i ? L" " : L"") + Shape(item->Items(i));
        result += L")";
    }
    return result;
}

String Attr(const String& name, const String& value) { return name + L"=\"" + EscapeText(value) + L"\""; }

TEST(ScriptXMLTree, RoundTripKeepsEveryEscapedCharacterAndAttribute) {
    // Every character the escaping touches, texts that look escaped, and
    // characters beyond the ASCII range, two of them outside the 16-bit plane.
    const std::vector<String> values = {
        L"line\nfeed",
        L"carriage\rreturn",
        L"say \"hi\"",
        L"a < b > c",
        L"Tom & Jerry",
        L"&#65;",
        L"&quot;",
        L"&#38;&amp;",
        L"&#",
        L"tab\there 'single'",
        L"\u4fe1\u9053 \u9891\u7387",
        L"\U0001F600 \U00010348",
        L"",
        L" leading and trailing ",
    };
    for (const bool indented : {false, true}) {
        TscXMLDocument document;
        document.SetIndented(indented);
        TscXMLItem* root = document.Root();
        root->SetName(L"program");
        for (size_t i = 0; i < values.size(); ++i) {
            TscXMLItem* item = root->Add();
            item->SetName(L"string");
            item->SetText(Attr(L"text", values[i]) + L" " + Attr(L"pos", L"1:" + std::to_wstring(i)));
            item->Add()->SetName(L"empty");
        }
        // A long attribute whose surrogate pairs straddle the writer's 4096-character flushes.
        String big;
        for (int i = 0; i < 3000; ++i) big += L"x\U0001F600";
        root->Add()->SetText(Attr(L"big", big));
        root->Items(root->Count() - 1)->SetName(L"big");

        const String text = SaveXMLText(document);
        TscXMLDocument loaded;
        LoadXMLText(loaded, text);
        EXPECT_EQ(Shape(loaded.Root()), Shape(document.Root())) << indented;
        ASSERT_EQ(loaded.Root()->Count(), static_cast<Integer>(values.size()) + 1);
        for (size_t i = 0; i < values.size(); ++i) {
            const TscXMLItem* item = loaded.Root()->Items(static_cast<Integer>(i));
            EXPECT_EQ(item->Prop(L"text"), values[i]) << i;
            EXPECT_EQ(item->Prop(L"POS"), L"1:" + std::to_wstring(i));
        }
        EXPECT_EQ(loaded.Root()->Items(static_cast<Integer>(values.size()))->Prop(L"big"), big);
    }
}

TEST(ScriptXMLTree, WritesTheDeclarationAndIndentsTwoBlanksPerLevel) {
    TscXMLDocument document;
    document.Root()->SetName(L"a");
    TscXMLItem* b = document.Root()->Add();
    b->SetName(L"b");
    b->SetText(L"x=\"1\"");
    b->Add()->SetName(L"c");
    TscXMLItem* d = document.Root()->Add();
    d->SetName(L"d");
    d->SetText(L" y=\"2\"");  // already begins with a blank: none is added
    EXPECT_EQ(SaveXMLText(document), L"<?xml version=\"1.0\"?><a><b x=\"1\"><c/></b><d y=\"2\"/></a>");
    document.SetIndented(true);
    EXPECT_EQ(SaveXMLText(document),
              L"<?xml version=\"1.0\"?>\r\n<a>\r\n  <b x=\"1\">\r\n    <c/>\r\n  </b>\r\n  <d y=\"2\"/>\r\n</a>\r\n");
}

TEST(ScriptXMLTree, ReadsWhatOthersMayWrite) {
    TscXMLDocument document;
    LoadXMLText(document,
                L"\xFEFF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                L"<!-- a comment with > and <tags> inside -->\n"
                L"<Root kind=\"r\">text between tags is ignored"
                L"  <empty/><short a=\"1\"/><spaced a=\"2\" /><!----><Child\tb=\"3\"></CHILD >"
                L"  <raw t=\"&#65;&quot;&#66\" u=\"&#0;&#1114112;&#x41;\"/>"
                L"</root>");
    const TscXMLItem* root = document.Root();
    EXPECT_EQ(Shape(root),
              L"Root[kind=\"r\"](empty[] short[a=\"1\"] spaced[a=\"2\"] Child[b=\"3\"] "
              L"raw[t=\"&#65;&quot;&#66\" u=\"&#0;&#1114112;&#x41;\"])");
    EXPECT_EQ(root->Items(3)->Prop(L"b"), L"3");  // a tab separates the attribute too
    // Plain "&#65;" decodes; an unfinished or impossible code stays as written.
    EXPECT_EQ(root->Items(4)->Prop(L"t"), L"A\"&#66");
    EXPECT_EQ(root->Items(4)->Prop(L"u"), L"&#0;&#1114112;&#x41;");
    EXPECT_EQ(root->Items(4)->Prop(L"missing"), L"");
}

TEST(ScriptXMLTree, PropMatchesWholeNamesOnly) {
    TscXMLItem item;
    item.SetText(L"xtext=\"no\" text = \"no\" Text=\"yes\" other=\"a text=\"");
    EXPECT_EQ(item.Prop(L"text"), L"yes");
    EXPECT_EQ(item.Prop(L"ext"), L"");
}

TEST(ScriptXMLTree, DataEndingInsideAnElementKeepsWhatWasRead) {
    TscXMLDocument document;
    LoadXMLText(document, L"<?xml version=\"1.0\"?><a><b><c x=\"1\"/>");
    EXPECT_EQ(Shape(document.Root()), L"a[](b[](c[x=\"1\"]))");
    // So does a comment left open.
    LoadXMLText(document, L"<?xml version=\"1.0\"?><a><b/><!-- <c/>");
    EXPECT_EQ(Shape(document.Root()), L"a[](b[])");
}

TEST(ScriptXMLTree, DamagedXMLIsRefusedWithItsPositionAndChangesNothing) {
    String deep = L"<?xml?>";
    for (Integer i = 0; i <= kMaxXMLDepth; ++i) deep += L"<a>";
    const struct {
        String text;
        Integer line, column;
        const wchar_t* reason;
    } cases[] = {
        {L"", 1, 1, L"declaration"},
        {L"  \n <a/>", 2, 2, L"declaration"},
        {L"<!-- only a comment -->", 1, 24, L"declaration"},
        {L"<?xml?>\n<a>\n  <b x=\"1\"\n", 3, 3, L"ends inside a tag"},
        {L"<?xml", 1, 1, L"ends inside a tag"},
        {L"<?xml?><a><b <c/></a>", 1, 14, L"'<' inside a tag"},
        {L"<?xml?>\n<a>\n <b></a>", 3, 5, L"</a> does not close <b>"},
        {L"<?xml?><a></b>", 1, 11, L"does not close"},
        {L"<?xml?><a><b/></ a>", 1, 15, L"does not close"},
        {L"<?xml?><a><></a>", 1, 11, L"does not close"},
        {L"<?xml?></a>", 1, 8, L"closing tag"},
        {deep, 1, 8 + 3 * kMaxXMLDepth, L"deeper than 1000"},
        // Attributes that are not name="value": the position is the attribute's.
        {L"<?xml version=\"1.0\"?><n    ode/>", 1, 28, L"attribute \"ode\" has no value"},
        {L"<?xml?><a b=\"1\" c/>", 1, 17, L"\"c\" has no value"},
        {L"<?xml?>\n<a\n  b=\"1\"\n  c></a>", 4, 3, L"\"c\" has no value"},
        {L"<?xml?><a b=1/>", 1, 13, L"not in quotes"},
        {L"<?xml?><a b=\"1/>", 1, 13, L"not closed"},
        {L"<?xml?><a b=\"1\"c=\"2\"/>", 1, 16, L"no blank after"},
        {L"<?xml?><a =\"1\"/>", 1, 11, L"name is missing"},
        {L"<?xml?><a><b/></a x=\"1\">", 1, 15, L"holds attributes"},
        // A name the writer refuses: the position is the fault's in the name.
        {L"<?xml version=\"1.0\"?><a/ b=\"1\"><c/>", 1, 24, L"a name ending in '/' cannot hold children"},
        {L"<?xml?>\n<r>\n  <a/ b=\"1\">\n    <c/>\n  </a//>\n</r>", 3, 5, L"ending in '/'"},
    };
    for (const auto& c : cases) {
        TscXMLDocument document;
        LoadXMLText(document, L"<?xml?><kept a=\"1\"><child/></kept>");
        try {
            LoadXMLText(document, c.text);
            ADD_FAILURE() << "accepted: " << ToUtf8(c.text);
        } catch (const EscXMLError& e) {
            EXPECT_EQ(e.Line, c.line) << ToUtf8(c.text);
            EXPECT_EQ(e.Column, c.column) << ToUtf8(c.text);
            const String message = e.Message();
            EXPECT_EQ(message.rfind(L"Invalid file format at line " + std::to_wstring(c.line) + L", column " +
                                        std::to_wstring(c.column),
                                    0),
                      0u)
                << e.what();
            EXPECT_NE(message.find(c.reason), String::npos) << e.what();
        }
        EXPECT_EQ(Shape(document.Root()), L"kept[a=\"1\"](child[])") << ToUtf8(c.text);
    }
}

TEST(ScriptXMLTree, EachSaveOfWhatWasReadWritesTheSameText) {
    // Blanks before the first attribute once lost one per save.
    const struct {
        const wchar_t* text;
        const wchar_t* saved;
    } cases[] = {
        {L"<?xml version=\"1.0\"?><n    a=\"1\"/>", L"<?xml version=\"1.0\"?><n a=\"1\"/>"},
        {L"<?xml?><n\t\r\n a=\"1\"  b='2'\tc = \"3\" ></n>", L"<?xml version=\"1.0\"?><n a=\"1\"  b='2'\tc = \"3\"/>"},
        {L"<?xml?><n    /><!-- nothing after the name -->", L"<?xml version=\"1.0\"?><n/>"},
    };
    for (const auto& c : cases) {
        TscXMLDocument document;
        LoadXMLText(document, c.text);
        const String first = SaveXMLText(document);
        EXPECT_EQ(first, c.saved) << ToUtf8(c.text);
        LoadXMLText(document, first);
        EXPECT_EQ(SaveXMLText(document), first) << ToUtf8(c.text);
    }
}

// What the writer refuses the reader refuses first: names and attribute texts
// at the edges of what reads back are refused at load naming line and column,
// or load, save and load the same tree and the same text.
TEST(ScriptXMLTree, ReadsOnlyWhatItsWriterWrites) {
    const struct {
        const wchar_t* text;
        Integer line, column;  // 0: loads; on line 1 counted after the declaration
        const wchar_t* tree;   // as loaded
    } cases[] = {
        // An element named with a '/' last heads no children: its tag would
        // read back as an empty element's.
        {L"<a/ b=\"1\"><c/>", 1, 3, nullptr},
        {L"<a/ b=\"1\">", 1, 3, nullptr},
        {L"<a/ b=\"1\"></a//>", 1, 3, nullptr},
        {L"<a// b=\"1\"><c/></a///>", 1, 4, nullptr},
        {L"<r><a/\tb=\"1\"\n/><a/ b='2'></r>", 2, 5, nullptr},
        // Closed at once, or with the '/' inside, it reads back.
        {L"<a/ b=\"1\"/>", 0, 0, L"a/[b=\"1\"]"},
        {L"<a//>", 0, 0, L"a/[]"},
        {L"<a/ >", 0, 0, L"a[]"},
        {L"<a/b c=\"1\"><d/></a/b>", 0, 0, L"a/b[c=\"1\"](d[])"},
        {L"<a b=\"1\" / >", 0, 0, L"a[b=\"1\"]"},
        {L"<a!-- b=\"-->\"/>", 1, 9, nullptr},
        {L"<a!-- b=\"--\"/>", 0, 0, L"a!--[b=\"--\"]"},
        {L"<a=\"1\" b='\"/'/>", 0, 0, L"a=\"1\"[b='\"/']"},
    };
    for (const auto& c : cases) {
        const String text = String(L"<?xml?>") + c.text;
        SCOPED_TRACE(ToUtf8(text));
        TscXMLDocument document;
        if (c.line) {
            try {
                LoadXMLText(document, text);
                ADD_FAILURE() << "loaded as " << ToUtf8(Shape(document.Root()));
            } catch (const EscXMLError& e) {
                EXPECT_EQ(e.Line, c.line);
                EXPECT_EQ(e.Column, c.column + (c.line == 1 ? 7 : 0));
            }
            continue;
        }
        LoadXMLText(document, text);
        EXPECT_EQ(Shape(document.Root()), c.tree);
        const String saved = SaveXMLText(document);
        TscXMLDocument again;
        LoadXMLText(again, saved);
        EXPECT_EQ(Shape(again.Root()), c.tree);
        EXPECT_EQ(SaveXMLText(again), saved);
    }
}

// Every tag made of a few pieces, as an element's child and left open with a
// child of its own, is refused at load or loads, saves and loads the same.
TEST(ScriptXMLTree, EveryTagReadIsWrittenBack) {
    const String pieces[] = {L"a", L"/", L" ", L"=", L"\"", L"b=\"\"", L"'", L"!--"};
    constexpr int kLength = 5;
    std::vector<String> bodies{String()};
    size_t from = 0;
    for (int length = 1; length <= kLength; ++length) {
        const size_t to = bodies.size();
        for (size_t i = from; i < to; ++i)
            for (const String& piece : pieces) bodies.push_back(bodies[i] + piece);
        from = to;
    }
    int loaded = 0;
    for (const String& body : bodies) {
        const String text = L"<?xml?><r><" + body + L"><c/>";
        TscXMLDocument document;
        try {
            LoadXMLText(document, text);
        } catch (const EscXMLError&) {
            continue;
        }
        ++loaded;
        String saved;
        try {
            saved = SaveXMLText(document);
        } catch (const EInvalidOperation& e) {
            ADD_FAILURE() << ToUtf8(text) << " loads, its save is refused: " << e.what();
            continue;
        }
        TscXMLDocument again;
        LoadXMLText(again, saved);
        EXPECT_EQ(Shape(again.Root()), Shape(document.Root())) << ToUtf8(text);
    }
    EXPECT_GT(loaded, 0);
}

TEST(ScriptXMLTree, NestingUpToTheBoundLoads) {
    String text = L"<?xml?>";
    for (Integer i = 0; i < kMaxXMLDepth; ++i) text += L"<a>";
    TscXMLDocument document;
    LoadXMLText(document, text);
    Integer depth = 1;
    for (const TscXMLItem* item = document.Root(); item->Count() > 0; item = item->Items(0)) ++depth;
    EXPECT_EQ(depth, kMaxXMLDepth);
}

TEST(ScriptXMLTree, BytesThatAreNotUTF8ReadAsReplacementCharacters) {
    // A stray continuation byte, a truncated sequence, an over-long form and a
    // lead byte at the very end.
    TStringStream stream(std::string("<?xml?><a t=\"\x80z\xE4\xBD\" u=\"\xC0\xAF\"/>\xF0"));
    TscXMLDocument document;
    document.LoadFromStream(&stream);
    EXPECT_EQ(document.Root()->Prop(L"t"), L"\uFFFDz\uFFFD");
    EXPECT_EQ(document.Root()->Prop(L"u"), L"\uFFFD");
}

TEST(ScriptXMLTree, LoadingLeavesTheStreamAfterTheLastCharacterItRead) {
    // Long enough that the reader fills its buffer more than once.
    const std::string head = "junk<?xml?><a x=\"" + std::string(6000, 'y') + "\"></a>";
    TStringStream stream(head + "<after/>");
    stream.SetPosition(4);
    TscXMLDocument document;
    document.LoadFromStream(&stream);
    EXPECT_EQ(stream.Position(), static_cast<Int64>(head.size()));
    // What follows starts no declaration.
    EXPECT_THROW(document.LoadFromStream(&stream), EscXMLError);
}

TEST(ScriptXMLTree, ItemsMoveBetweenParentsAndNeverFormACycle) {
    TscXMLItem root;
    TscXMLItem* a = root.Add();
    a->SetName(L"a");
    TscXMLItem* b = root.Add();
    b->SetName(L"Beta");
    TscXMLItem* c = a->Add();
    c->SetName(L"c");

    EXPECT_EQ(root.Find(L"BETA"), 1);
    EXPECT_EQ(root.Find(L"c"), -1);
    EXPECT_EQ(root.FindItem(L"beta"), b);
    TscXMLItem* added = root.FindItem(L"new");
    EXPECT_EQ(root.Count(), 3);
    EXPECT_EQ(added->Parent(), &root);
    EXPECT_EQ(c->Root(), &root);

    b->AddItem(c);  // moves: a loses it
    EXPECT_EQ(a->Count(), 0);
    EXPECT_EQ(c->Parent(), b);
    root.InsertItem(0, c);
    EXPECT_EQ(Shape(&root), L"[](c[] a[] Beta[] new[])");
    EXPECT_THROW(root.InsertItem(4, a), EListError);
    EXPECT_EQ(Shape(&root), L"[](c[] a[] Beta[] new[])");  // refused before moving
    EXPECT_THROW(root.Items(4), EListError);

    // An element cannot go below itself or its descendants.
    TscXMLItem* grandchild = a->Add()->Add();
    EXPECT_THROW(a->AddItem(a), EInvalidOperation);
    EXPECT_THROW(grandchild->AddItem(a), EInvalidOperation);
    EXPECT_EQ(grandchild->Root(), &root);

    delete a;  // leaves its parent
    EXPECT_EQ(Shape(&root), L"[](c[] Beta[] new[])");
}

TEST(ScriptXMLTree, AssignCopiesDeeplyEvenFromOwnDescendant) {
    TscXMLItem source;
    source.SetName(L"s");
    source.SetText(L"a=\"1\"");
    int marker = 0;
    source.SetData(&marker);
    TscXMLItem* child = source.Add();
    child->SetName(L"k");
    child->Add()->SetName(L"g");

    TscXMLItem copy;
    copy.Add()->SetName(L"old");
    copy.Assign(&source);
    EXPECT_EQ(Shape(&copy), Shape(&source));
    EXPECT_EQ(copy.Data(), &marker);
    EXPECT_NE(copy.Items(0), child);
    EXPECT_EQ(copy.Items(0)->Parent(), &copy);

    source.Assign(child);  // the source is one of the children Assign clears
    EXPECT_EQ(Shape(&source), L"k[](g[])");
    source.Assign(nullptr);
    EXPECT_EQ(source.Count(), 0);
}

TEST(ScriptXMLTree, FilesRoundTripAndOnlyRegularFilesAreRead) {
    qvtest::TempFolder folder;
    TscXMLDocument document;
    document.Root()->SetName(L"grammar");
    document.Root()->SetText(Attr(L"text", L"\u8bed\u8a00 & <more>"));
    document.SaveToFile(folder.File(L"g.xml"));
    TscXMLDocument loaded;
    loaded.LoadFromFile(folder.File(L"g.xml"));
    EXPECT_EQ(loaded.Root()->Prop(L"text"), L"\u8bed\u8a00 & <more>");

    EXPECT_THROW(loaded.LoadFromFile(folder.File(L"missing.xml")), EFOpenError);
    EXPECT_THROW(loaded.LoadFromFile(folder.Path()), EStreamError);

    folder.WriteBytes(L"bad.xml", "<?xml?>\r\n<a>\r\n</b>");
    try {
        loaded.LoadFromFile(folder.File(L"bad.xml"));
        ADD_FAILURE() << "accepted a damaged file";
    } catch (const EscXMLError& e) {
        EXPECT_NE(e.Message().find(L"bad.xml\" at line 3, column 1"), String::npos) << e.what();
    }
    EXPECT_EQ(loaded.Root()->Prop(L"text"), L"\u8bed\u8a00 & <more>");
}

// A large document loads in time growing with its size; a document of only its
// declaration, or of one empty element, writes what the reader reads back; and
// what could not be read back is not written.
TEST(ScriptXMLTree, LargeAndEmptyDocumentsLoadInBoundedTimeAndRoundTrip) {
    // Loading, writing and loading again, in the thread's processor time:
    // children moved one at a time from the front of a list took over a minute
    // for 200,000.
    constexpr double kLoadSeconds = 20.0;
    const struct {
        const char* name;
        std::function<String()> text;  // built when the case runs
        Integer children;
        const wchar_t* written;  // by SaveXMLText after loading; nullptr: not compared
    } cases[] = {
        {"TwoHundredThousandChildren",
         [] {
             String text = L"<?xml version=\"1.0\"?><program>";
             for (int i = 0; i < 200000; ++i) text += L"<i n=\"" + std::to_wstring(i) + L"\"/>";
             return text + L"</program>";
         },
         200000, nullptr},
        {"OnlyTheDeclaration", [] { return String(L"<?xml version=\"1.0\"?>"); }, 0, L"<?xml version=\"1.0\"?>"},
        {"OneEmptyElement", [] { return String(L"<?xml version=\"1.0\"?>\r\n<a/>"); }, 0,
         L"<?xml version=\"1.0\"?><a/>"},
    };
    for (const auto& c : cases) {
        const String text = c.text();
        TscXMLDocument document;
        const auto start = qvtest::ThreadCpuTime();
        LoadXMLText(document, text);
        EXPECT_EQ(document.Root()->Count(), c.children) << c.name;
        // What the writer writes, the reader reads.
        const String written = SaveXMLText(document);
        if (c.written) {
            EXPECT_EQ(written, c.written) << c.name;
        }
        TscXMLDocument again;
        LoadXMLText(again, written);
        EXPECT_LT(std::chrono::duration<double>(qvtest::ThreadCpuTime() - start).count(), kLoadSeconds) << c.name;
        EXPECT_EQ(Shape(again.Root()), Shape(document.Root())) << c.name;
    }

    // An element without a name would read back as the end of its parent: it is
    // refused before anything is written.
    TscXMLDocument nameless;
    nameless.Root()->SetName(L"a");
    nameless.Root()->Add()->Add()->SetName(L"c");
    nameless.Root()->Items(0)->SetText(L"x=\"1\"");
    TStringStream target;
    EXPECT_THROW(nameless.SaveToStream(&target), EInvalidOperation);
    EXPECT_EQ(target.Size(), 0);
    // So is text that is not attributes: the reader refuses it.
    for (const wchar_t* text : {L"433.050", L"a=\"1\" b", L"a=\"1\"/"}) {
        TscXMLDocument document;
        document.Root()->SetName(L"a");
        document.Root()->Add()->SetName(L"b");
        document.Root()->Items(0)->SetText(text);
        EXPECT_THROW(document.SaveToStream(&target), EInvalidOperation) << ToUtf8(text);
        EXPECT_EQ(target.Size(), 0) << ToUtf8(text);
    }
}

// Each element either reads back as written or is refused before a byte is
// written, naming the element and why: the reader splits a name at a blank, ends
// a tag at '>', takes "/a" for a closing tag, "!--" for a comment and "<a/>" for
// an empty element, and reads half a surrogate pair as U+FFFD.
TEST(ScriptXMLTree, SavesOnlyNamesAndTextThatReadBack) {
    const struct {
        const wchar_t* name;
        const wchar_t* text;
        bool child;
        const wchar_t* refused;  // part of the message; nullptr: reads back as written
    } cases[] = {
        {L"a/", L"x=\"1\"", true, L"ending in '/'"},
        {L"a/", L"", true, L"ending in '/'"},
        {L"/a", L"", false, L"closing tag"},
        {L"!--a", L"x=\"1\"", false, L"comment"},
        {L"a b", L"", false, L"blank"},
        {L"a\x01", L"", true, L"control character"},
        {L"a<b", L"", false, L"'<'"},
        {L"a>", L"", true, L"'>'"},
        {L"a\xD800", L"", false, L"surrogate"},
        {L"\xDC00!", L"", true, L"surrogate"},
        {L"a", L"x<y=\"1\"", false, L"'<' inside a tag"},
        {L"a", L"x=\"1>2\"", true, L"'>' inside a tag"},
        {L"a", L"x\xDBFF=\"1\"", false, L"surrogate"},
        {L"a/", L"x=\"1\"", false, nullptr},
        {L"a/", L"", false, nullptr},
        {L"a/b", L"x=\"1\"", true, nullptr},
        {L"?xml", L"", true, nullptr},
        {L"a=\"b\"", L"", true, nullptr},
        {L"\U0001F600", L"\U0001F600=\"\U0001F600\"", true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ToUtf8(String(c.name) + L" " + c.text + (c.child ? L" with a child" : L"")));
        for (const bool indented : {false, true}) {
            TscXMLDocument document;
            document.SetIndented(indented);
            document.Root()->SetName(L"root");
            document.Root()->Add()->SetName(L"before");
            TscXMLItem* item = document.Root()->Add();
            item->SetName(c.name);
            item->SetText(c.text);
            if (c.child) item->Add()->SetName(L"child");
            document.Root()->Add()->SetName(L"after");
            TStringStream target;
            if (c.refused) {
                try {
                    document.SaveToStream(&target);
                    ADD_FAILURE() << "written: " << target.DataString();
                } catch (const EInvalidOperation& e) {
                    EXPECT_NE(e.Message().find(L"<" + String(c.name) + L">"), String::npos) << e.what();
                    EXPECT_NE(e.Message().find(c.refused), String::npos) << e.what();
                }
                EXPECT_EQ(target.Size(), 0);
            } else {
                TscXMLDocument loaded;
                LoadXMLText(loaded, SaveXMLText(document));
                EXPECT_EQ(Shape(loaded.Root()), Shape(document.Root()));
            }
        }
    }
}

}  // namespace

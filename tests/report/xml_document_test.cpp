// The report XML document: escaping, tags, comments, layout, partial loading
// and swapping elements out to a temporary file.
#include <gtest/gtest.h>

#include "framework/rtl/streams.h"
#include "framework/rtl/strings.h"
#include "report/xml/xml_document.h"

namespace {

// Saved text is compared byte for byte, so this must match what the document writes first. It has
// no line break of its own, as one follows only with AutoIndent.
const char kHeader[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";

// The stream is gone when this returns. That is fine because partial loading is not asked for, so
// marked pages are read at once too. A test of partial loading has to keep a stream of its own.
void Load(TrpXMLDocument& doc, const std::string& text) {
    TStringStream stream(text);
    doc.LoadFromStream(&stream);
}

std::string Save(TrpXMLDocument& doc) {
    TStringStream stream;
    doc.SaveToStream(&stream);
    return stream.DataString();
}

bool FileThere(const String& name) { return FileExists(name); }

}  // namespace

TEST(ReportXML, EscapingTable) {
    struct Case {
        AnsiString plain, escaped;
    };
    // Each pair is checked in both directions. Escapes are decimal character codes, such as 60 for
    // <, while the apostrophe and bytes above 127 pass unchanged. The length 3 keeps the zero byte
    // inside the string.
    for (const Case& c :
         {Case{"a<b>&\"c\"", "a&#60;b&#62;&#38;&#34;c&#34;"}, Case{"l1\r\nl2", "l1&#13;&#10;l2"},
          Case{"'single' \xD6\xD0", "'single' \xD6\xD0"}, Case{AnsiString("a\0b", 3), "a&#0;b"}, Case{"", ""}}) {
        EXPECT_EQ(XMLEscape(c.plain), c.escaped);
        EXPECT_EQ(XMLUnescape(c.escaped), c.plain);
    }
    struct Unescape {
        AnsiString in, out;
    };
    // Forms that the escaping above does not produce. &quot; is decoded, but &amp; stays as it is,
    // and so does a reference with no digits or no closing semicolon. 255 is the highest code, as
    // the result is a single byte.
    for (const Unescape& c :
         {Unescape{"&amp;", "&amp;"}, Unescape{"&quot;x&quot;", "\"x\""}, Unescape{"a&#65", "a&#65"},
          Unescape{"&#;", "&#;"}, Unescape{"&#255;", "\xFF"}, Unescape{"& #65;", "& #65;"}})
        EXPECT_EQ(XMLUnescape(c.in), c.out) << c.in;
    // A closed reference must hold a plain number up to 255. Anything else between &# and the
    // semicolon raises, unlike the unclosed &#65 above, which is left as text.
    for (const char* bad : {"&#256;", "&#65x;", "&#1000;", "&#-1;"}) EXPECT_THROW(XMLUnescape(bad), ErpXMLError) << bad;
}

TEST(ReportXML, ElementsCommentsAndEndTags) {
    TrpXMLDocument doc;
    // Neither the double hyphen nor the tags inside the first comment may end it or open an
    // element. The end tags differ from their start tags in case only, and the text after the root
    // is ignored.
    Load(doc, std::string(kHeader) +
                  "<!-- a comment -- with <tags> -->\r\n<a x=\"1\"><b/><c y=\"&#34;\" />"
                  "<!--x--><d></D></A>trailing");
    TrpXMLItem* a = doc.Root();
    EXPECT_EQ(a->Name, "a");
    EXPECT_EQ(a->Text, "x=\"1\"");
    // Only b, c and d count, as the comment between them makes no item. The ASSERT guards the
    // indexed reads that follow.
    ASSERT_EQ(a->Count(), 3);
    EXPECT_EQ(a->Items(0)->Name, "b");
    EXPECT_EQ(a->Items(0)->Text, "");
    // Attribute ignores the case of the name and returns the unescaped value, while Text holds the
    // attributes in their escaped form.
    EXPECT_EQ(a->Items(1)->Attribute("Y"), "\"");
    EXPECT_EQ(a->Items(2)->Count(), 0);
    EXPECT_EQ(a->Find("C"), 1);
    EXPECT_EQ(a->Find("zz"), -1);
    // FindItem adds an item when none has the name, so the count goes from 3 to 4. Find only
    // reports -1 and adds nothing.
    EXPECT_EQ(a->FindItem("new")->Name, "new");
    EXPECT_EQ(a->Count(), 4);

    TrpXMLDocument other;
    Load(other, std::string(kHeader) + "<r/>");
    try {
        Load(other, std::string(kHeader) + "\r\n<a>\r\n  <b/>\r\n</c>");
        FAIL();
    } catch (const ErpXMLError& e) {
        EXPECT_EQ(ToUtf8(e.Message()),
                  "Invalid file format in \"stream\" at line 4, column 5: an end tag does not match");
    }
    EXPECT_EQ(other.Root()->Name, "r");  // the failed load changed nothing
}

TEST(ReportXML, AttributesKeepTheirPlace) {
    TrpXMLItem item;
    item.Text = "a=\"1\" b=\"2\"";
    // The name matches whatever its case, and the attribute is rewritten where it stands, with the
    // new spelling and the escaped value. A name not yet there, like c, goes to the end after a
    // space.
    item.SetAttribute("A", "x<y");
    item.SetAttribute("c", "3");
    EXPECT_EQ(item.Text, "A=\"x&#60;y\" b=\"2\" c=\"3\"");
    EXPECT_EQ(item.Attribute("a"), "x<y");
    EXPECT_EQ(item.Attribute("missing"), "");
}

TEST(ReportXML, AutoIndentPutsEachTagOnItsOwnLine) {
    TrpXMLDocument doc;
    doc.Root()->Name = "root";
    TrpXMLItem* child = doc.Root()->Add();
    child->Name = "child";
    child->Text = "v=\"1\"";
    child->Add()->Name = "leaf";
    EXPECT_EQ(Save(doc), std::string(kHeader) + "<root><child v=\"1\"><leaf/></child></root>");
    // The setting affects only the writing: the same items now get two spaces a level and a break
    // after each tag, the last included.
    doc.AutoIndent = true;
    EXPECT_EQ(Save(doc),
              std::string(kHeader) + "\r\n<root>\r\n  <child v=\"1\">\r\n    <leaf/>\r\n  </child>\r\n</root>\r\n");
}

TEST(ReportXML, MarkedPagesAreReadOnDemand) {
    // The two pages carry the ld="0" marker and the element other does not, so partial loading
    // must skip the children of the first two and read those of the third.
    const std::string text = std::string(kHeader) +
                             "<report><page1 ld=\"0\"><m a=\"1\"/><m a=\"2\"/></page1>"
                             "<page2 x=\"y\" ld=\"0\"><m a=\"3\"/></page2><other><m/></other></report>";
    TStringStream stream(text);
    TrpXMLDocument doc;
    // The stream is declared before the document and so outlives it, which matters because the
    // marked pages have not been read yet.
    doc.LoadFromStream(&stream, true);
    TrpXMLItem* page1 = doc.Root()->Items(0);
    TrpXMLItem* page2 = doc.Root()->Items(1);
    EXPECT_FALSE(page1->Loaded);
    EXPECT_TRUE(page1->Unloadable);
    EXPECT_EQ(page1->Count(), 0);
    // The marker is taken out of Text but the space before it stays. Saving puts the marker back
    // at the end, which gives x="y" ld="0" again.
    EXPECT_EQ(page2->Text, "x=\"y\" ");
    EXPECT_EQ(doc.Root()->Items(2)->Count(), 1);
    // Saving reads the pages back for the writing only.
    EXPECT_EQ(Save(doc), std::string(kHeader) +
                             "<report><page1 ld=\"0\"><m a=\"1\"/><m a=\"2\"/></page1>"
                             "<page2 x=\"y\" ld=\"0\"><m a=\"3\"/></page2><other><m/></other></report>");
    // The save above had to write the children of page2, yet it must leave the page unloaded.
    EXPECT_FALSE(page2->Loaded);
    doc.LoadItem(page2);
    EXPECT_TRUE(page2->Loaded);
    ASSERT_EQ(page2->Count(), 1);
    EXPECT_EQ(page2->Items(0)->Attribute("a"), "3");
    EXPECT_EQ(page2->Text, "x=\"y\" ");

    // Loading everything keeps the children and the marker: saved again, the
    // document is written as it was read.
    TrpXMLDocument whole;
    Load(whole, text);
    EXPECT_TRUE(whole.Root()->Items(0)->Loaded);
    EXPECT_TRUE(whole.Root()->Items(0)->Unloadable);
    EXPECT_EQ(whole.Root()->Items(0)->Count(), 2);
    EXPECT_EQ(Save(whole), text);
}

TEST(ReportXML, PagesSwapOutAndBackAndTheFileGoesWithClear) {
    TrpXMLDocument doc;
    doc.Root()->Name = "report";
    for (int p = 0; p < 3; ++p) {
        TrpXMLItem* page = doc.Root()->Add();
        page->Name = "page" + std::to_string(p);
        // Set by hand here, where a load would set it from the marker.
        page->Unloadable = true;
        for (int m = 0; m < 50; ++m) {
            TrpXMLItem* memo = page->Add();
            memo->Name = "memo";
            // The characters <&> show that the escaping survives the way out to the file and back.
            memo->SetAttribute("text", "page " + std::to_string(p) + " memo " + std::to_string(m) + " <&>");
        }
    }
    // Taken while all pages are in memory, as the reference for both later saves.
    const std::string before = Save(doc);
    for (int p = 0; p < 3; ++p) doc.UnloadItem(doc.Root()->Items(p));
    // Kept in a variable because Clear empties TempFileName, and the test still has to look for
    // the file afterwards.
    const String temp = doc.TempFileName();
    ASSERT_FALSE(temp.empty());
    EXPECT_TRUE(FileThere(temp));
    EXPECT_EQ(doc.Root()->Items(1)->Count(), 0);
    EXPECT_FALSE(doc.Root()->Items(1)->Loaded);
    // All three pages are out at this point, so their text has to come from the temporary file.
    EXPECT_EQ(Save(doc), before);
    doc.LoadItem(doc.Root()->Items(1));
    ASSERT_EQ(doc.Root()->Items(1)->Count(), 50);
    EXPECT_EQ(doc.Root()->Items(1)->Items(49)->Attribute("text"), "page 1 memo 49 <&>");
    // Out again, then back.
    doc.UnloadItem(doc.Root()->Items(1));
    doc.LoadItem(doc.Root()->Items(1));
    EXPECT_EQ(doc.Root()->Items(1)->Items(0)->Attribute("text"), "page 1 memo 0 <&>");
    // Page 1 is back in memory while pages 0 and 2 are still out, and the mixture must save the
    // same text.
    EXPECT_EQ(Save(doc), before);
    doc.Clear();
    EXPECT_FALSE(FileThere(temp));
    EXPECT_EQ(doc.TempFileName(), L"");
}

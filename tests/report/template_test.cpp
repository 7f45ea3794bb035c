// Report templates through the XML serializer: round trips, setter order,
// references, unknown classes, memo texts, streamed data and damaged files.
#include <gtest/gtest.h>

#include <functional>

#include "framework/rtl/streams.h"
#include "framework/rtl/strings.h"
#include "framework/vcl/graphics.h"
#include "report/model/bands.h"
#include "report/model/memo_view.h"
#include "report/model/pages.h"
#include "report/model/report_datasets.h"
#include "report/model/report_view.h"
#include "report/support/report_resources.h"
#include "report/text/wide_strings.h"
#include "report/xml/xml_document.h"
#include "tests/report/report_fixture.h"
#include "tests/support/bitmap_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

// Replaces the first place where from occurs and no later one. A text that is not found fails the
// test, so a case cannot pass unnoticed on an undamaged template.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Text with Attribute put last into the start tag that begins with Tag.
std::string WithAttribute(std::string Text, const std::string& Tag, const std::string& Attribute) {
    const size_t at = Text.find(Tag);
    EXPECT_NE(at, std::string::npos) << Tag;
    if (at == std::string::npos) return Text;
    // The first '>' after the tag's start is taken as its end. This works on saved templates
    // because a '>' inside a value is written as &#62;. For an element closed in itself the place
    // moves before the slash: <A b="1"/> with c="2" becomes <A b="1" c="2"/>.
    size_t end = Text.find('>', at);
    if (Text[end - 1] == '/') --end;
    return Text.insert(end, " " + Attribute);
}

// A template of the report classes themselves: a page, a title band, a memo and a shape.
struct TRealTemplate {
    TRealTemplate() {
        // Errors go to the report's ErrorLog instead of being raised. The mode is saved with the
        // report, so a copy whose saved text is compared with this one's needs the same mode.
        report.EngineOptions()->SetNewSilentMode(simSilent);
        auto* page = new TrpReportPage(&report);
        page->SetName(L"Page1");
        auto* band = new TrpReportTitle(page);
        band->SetName(L"Title1");
        band->SetHeight(40);
        memo = new TrpMemoView(band);
        memo->SetName(L"Memo1");
        memo->SetBounds(10, 5, 200, 20);
        memo->SetText(L"Total: [1+2]");
        shape = new TrpShapeView(band);
        shape->SetName(L"Shape1");
        shape->SetBounds(220, 5, 40, 20);
        shape->SetShape(skEllipse);
    }
    TrpReport report{nullptr};
    // Both point into the report's tree. A load that succeeds replaces the objects there, so they
    // may be used afterwards only when the load was refused.
    TrpMemoView* memo;
    TrpShapeView* shape;
};

}  // namespace

TEST(ReportTemplate, EveryRegisteredClassSurvivesSaveLoadSave) {
    TTestReport t;
    // The values are chosen to be hard on the file: fractions that binary holds exactly, so they
    // can be compared with ==, line breaks, quotes, markup characters and text outside ASCII.
    t.Memo->SetBounds(1.25L, 2, 30, 40.5L);
    t.Memo->SetMemoText(L"第一行\r\nline \"2\" <b> & 'c'");
    t.Memo->SetDescription(L"描述");
    t.Memo->OnBeforePrint = L"Memo1OnBeforePrint";
    t.Memo->Font()->SetStyle(TFontStyles{fsItalic});
    t.Band->SetVisible(false);
    t.Report->ReportOptions()->Author = L"作者";
    t.Report->ReportOptions()->Description()->SetText(L"one\r\ntwo");
    t.Report->ScriptText()->SetText(L"begin\r\n  ShowMessage('<&>');\r\nend.");
    // One object of every registered report class that can be made under a page.
    int made = 0;
    for (TClass aClass : RegisteredClasses()) {
        // The report is left out because it is the root and not something under a page.
        if (!aClass->InheritsFrom(TrpComponent::StaticClass()) || aClass->InheritsFrom(TrpReport::StaticClass()))
            continue;
        // A class without a factory cannot be created by itself, so it is passed over.
        if (!aClass->FindFactory<TComponent*>()) continue;
        TrpComponent* object = TrpComponentClass(aClass).Create(t.Page);
        // Objects are found by name after loading, so each one needs a name that no other has.
        object->MakeUniqueName();
        ++made;
    }
    // Guards against a loop that matches next to nothing, in which case the round trip below would
    // pass without testing much.
    EXPECT_GE(made, 6);
    const std::string first = SaveText(t.Report);
    TrpReport copy(nullptr);
    copy.EngineOptions()->SetNewSilentMode(simSilent);  // the report's own, not the template's
    LoadText(&copy, first);
    EXPECT_TRUE(copy.ErrorLog()->Count() == 0) << ToUtf8(copy.ErrorLog()->Text());
    // Equal texts show that nothing written was lost or altered. A property that is never written
    // would pass as well, so a few values are also compared on the loaded objects below.
    EXPECT_EQ(SaveText(&copy), first);
    auto* memo = dynamic_cast<TTestMemo*>(copy.FindObject(L"Memo1"));
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->MemoText(), t.Memo->MemoText());
    EXPECT_EQ(memo->Description(), L"描述");
    EXPECT_EQ(memo->Left(), 1.25L);
    EXPECT_EQ(memo->Font()->Style(), TFontStyles{fsItalic});
    EXPECT_EQ(copy.ScriptText()->Text(), t.Report->ScriptText()->Text());
    // The memo text is UTF-8 with its line break as character references.
    EXPECT_NE(
        first.find("Text=\"\xE7\xAC\xAC\xE4\xB8\x80\xE8\xA1\x8C&#13;&#10;line &#34;2&#34; &#60;b&#62; &#38; 'c'\""),
        std::string::npos)
        << first;
}

TEST(ReportTemplate, SettersRunInTheirPublishedOrder) {
    struct Case {
        const char* name;
        std::function<void(TTestPage*)> set;
        std::function<void(TTestPage*)> check;
    };
    // The setters act on each other: paper size 9 sets a width of 210, a side of one's own turns
    // the size into 256, and landscape makes the width 297. Read back in the wrong order, one
    // attribute would overwrite what another had set.
    const Case cases[] = {
        {"paper size after the paper sides", [](TTestPage* p) { p->SetPaperSize(9); },
         [](TTestPage* p) {
             EXPECT_EQ(p->PaperSize(), 9);
             EXPECT_EQ(p->PaperWidth(), 210);
         }},
        {"a size of its own keeps its sides",
         [](TTestPage* p) {
             p->SetPaperWidth(100);
             p->SetPaperHeight(150);
         },
         [](TTestPage* p) {
             EXPECT_EQ(p->PaperSize(), 256);
             EXPECT_EQ(p->PaperWidth(), 100);
             EXPECT_EQ(p->PaperHeight(), 150);
         }},
        {"orientation before the margins",
         [](TTestPage* p) {
             p->SetLandscape(true);
             p->SetLeftMargin(5);
             p->SetTopMargin(25);
         },
         [](TTestPage* p) {
             EXPECT_TRUE(p->Landscape());
             EXPECT_EQ(p->PaperWidth(), 297);
             // Landscape swaps the sides without making the paper a size of its own, so the code
             // stays 9 while the width is 297.
             EXPECT_EQ(p->PaperSize(), 9);
             EXPECT_EQ(p->LeftMargin(), 5);
             EXPECT_EQ(p->TopMargin(), 25);
         }},
        {"column positions after the columns",
         [](TTestPage* p) {
             p->SetColumns(3);
             p->ColumnPositions()->SetText(L"0\r\n50\r\n120");
         },
         [](TTestPage* p) {
             EXPECT_EQ(p->Columns(), 3);
             // The text of a list ends every line with a break, so the three positions come back
             // with one more break than was set.
             EXPECT_EQ(p->ColumnPositions()->Text(), L"0\r\n50\r\n120\r\n");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh report for each case, so that the properties set by one do not reach the next.
        TTestReport t;
        c.set(t.Page);
        TrpReport copy(nullptr);
        LoadText(&copy, SaveText(t.Report));
        auto* page = dynamic_cast<TTestPage*>(copy.FindObject(L"Page1"));
        ASSERT_NE(page, nullptr);
        c.check(page);
    }
}

TEST(ReportTemplate, AReferenceIsResolvedWhenItsElementComesLater) {
    TTestReport t;
    auto* data = new TTestDataSet(t.Page);  // after the band, so after the memo
    data->SetName(L"Customers");
    t.Memo->SetDataSet(data);
    const std::string text = SaveText(t.Report);
    // Makes sure the file really names the data set before its element appears; without that the
    // load would have nothing to resolve later.
    EXPECT_LT(text.find("DataSet=\"Customers\""), text.find("<TTestDataSet"));
    TrpReport copy(nullptr);
    LoadText(&copy, text);
    auto* memo = dynamic_cast<TTestMemo*>(copy.FindObject(L"Memo1"));
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->DataSet(), copy.FindObject(L"Customers"));
    // Needed beside the comparison above, which would also hold if both sides were null.
    EXPECT_NE(memo->DataSet(), nullptr);
}

TEST(ReportTemplate, AnUnregisteredClassLosesOnlyItsSubtree) {
    TTestReport t;
    auto* band2 = new TTestBand(t.Page);
    band2->SetName(L"Band2");
    // Renames the first band's start tag and the first band end tag in the text, which closes the
    // same element, so the file stays well formed and just the class is unknown.
    const std::string text =
        ReplaceAll(ReplaceAll(SaveText(t.Report), "<TTestBand Name=\"Band1\"", "<TNoSuchBand Name=\"Band1\""),
                   "</TTestBand>", "</TNoSuchBand>");
    TrpReport copy(nullptr);
    copy.EngineOptions()->SetNewSilentMode(simSilent);
    LoadText(&copy, text);
    EXPECT_NE(copy.FindObject(L"Page1"), nullptr);
    EXPECT_NE(copy.FindObject(L"Band2"), nullptr);
    EXPECT_EQ(copy.FindObject(L"Band1"), nullptr);
    EXPECT_EQ(copy.FindObject(L"Memo1"), nullptr);
    ASSERT_EQ(copy.ErrorLog()->Count(), 1);
    EXPECT_EQ(copy.ErrorLog()->Strings(0), L"不明的类别 TNoSuchBand (at line 4, element TNoSuchBand)");
}

TEST(ReportTemplate, AttributesReadBooleansNestedObjectsAndSingleLetters) {
    TTestReport t;
    // Written by hand, because saving would not produce all these spellings. Booleans come as 0,
    // 1, True and False, an enumeration as its name or its number, and a decimal fraction with a
    // comma or a point.
    const std::string text =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<TrpReport>\r\n<TTestPage Name=\"P\">"
        "<TTestMemo Name=\"A\" Visible=\"0\" ParentFont=\"False\" Font.Name=\"Tahoma\" Font.Style=\"3\" l=\"1,5\" "
        "t=\"2.5\" w=\"3\" h=\"4\" Align=\"baRight\" u=\"\xE4\xB8\xAD&#13;&#10;x\"/>"
        "<TTestMemo Name=\"B\" Visible=\"True\" AutoWidth=\"1\" Align=\"2\" Nothing.At=\"all\" Width=\"x\"/>"
        "</TTestPage></TrpReport>";
    LoadText(t.Report, text);
    auto* a = dynamic_cast<TTestMemo*>(t.Report->FindObject(L"A"));
    auto* b = dynamic_cast<TTestMemo*>(t.Report->FindObject(L"B"));
    ASSERT_TRUE(a && b);
    EXPECT_FALSE(a->Visible());
    EXPECT_EQ(a->Font()->Name(), L"Tahoma");
    // A set is stored as a sum of bits: 3 is 1 for bold plus 2 for italic.
    EXPECT_EQ(a->Font()->Style(), (TFontStyles{fsBold, fsItalic}));
    EXPECT_EQ(a->Left(), 1.5L);
    EXPECT_EQ(a->Top(), 2.5L);
    EXPECT_EQ(a->Height(), 4);
    EXPECT_EQ(a->Align(), baRight);
    EXPECT_EQ(a->MemoText(), L"中\r\nx");
    EXPECT_TRUE(b->Visible());
    EXPECT_TRUE(b->AutoWidth());
    // The number 2 in this memo and the name baRight in the other stand for the same alignment.
    EXPECT_EQ(b->Align(), baRight);
    // The width that is no number is reported; the unknown path is ignored.
    EXPECT_EQ(t.Report->ErrorLog()->Count(), 1) << ToUtf8(t.Report->ErrorLog()->Text());
}

TEST(ReportTemplate, DataAnObjectStreamsItselfTravelsAsPropData) {
    TTestReport t;
    auto* view = new TTestDataView(t.Page);
    view->SetName(L"Data1");
    // A negative number and one too large for 16 bits, so that a sign or upper bytes lost on the
    // way would show.
    view->Numbers = {1, -2, 300000};
    const std::string text = SaveText(t.Report);
    EXPECT_NE(text.find("PropData=\""), std::string::npos);
    TrpReport copy(nullptr);
    LoadText(&copy, text);
    auto* read = dynamic_cast<TTestDataView*>(copy.FindObject(L"Data1"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Numbers, (std::vector<Integer>{1, -2, 300000}));
}

TEST(ReportTemplate, DamagedTemplatesAreRefusedNamingThePlaceAndChangeNothing) {
    TTestReport source;
    auto* view = new TTestDataView(source.Page);
    view->SetName(L"Data1");
    view->Numbers = {7};
    const std::string good = SaveText(source.Report);
    // The 10 is the length of PropData=" with its quote, so hex is the position of the first
    // digit.
    const size_t hex = good.find("PropData=\"") + 10;
    std::string deep = "<?xml version=\"1.0\"?><TrpReport>";
    // The 300 elements are never closed, so the text is also cut short. The expected message is
    // about the depth, which means the limit has to stop the reading before the end is reached.
    for (int i = 0; i < 300; ++i) deep += "<TTestPage>";
    struct Case {
        const char* name;
        std::string text;
        const char* detail;
    };
    // Each text has one kind of damage, and detail is the part of the message that tells it from
    // the others. One digit more makes the length of PropData odd, while "ZZ" keeps it even, so
    // that the complaint can be about the digits. The reference 300 is refused because a byte ends
    // at 255.
    const Case cases[] = {
        {"cut after complete tags", good.substr(0, good.find("</TTestPage>")), "ends before an end tag"},
        {"cut inside a tag", good.substr(0, good.find("<TTestMemo") + 6), "ends inside a tag"},
        {"no header", good.substr(good.find("<TrpReport")), "header"},
        {"wrong end tag", ReplaceAll(good, "</TTestBand>", "</TTestPage>"), "does not match"},
        {"'<' inside a tag", ReplaceAll(good, "<TTestMemo Name", "<TTestMemo <Name"), "inside a tag"},
        {"reference beyond one byte", ReplaceAll(good, "Name=\"Memo1\"", "Name=\"Memo&#300;\""), "beyond one byte"},
        {"reference that is no number", ReplaceAll(good, "Name=\"Memo1\"", "Name=\"Memo&#x41;\""),
         "character reference"},
        {"odd PropData", good.substr(0, hex) + "0" + good.substr(hex), "odd length"},
        {"PropData that is no hex", good.substr(0, hex) + "ZZ" + good.substr(hex), "not hexadecimal"},
        {"value without its closing quote", ReplaceAll(good, "Name=\"Memo1\"", "Name=\"Memo1"), "attribute"},
        {"nesting too deep", deep, "nest too deep"},
        {"empty", "", "header"},
    };
    qvtest::TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTestReport t;
        // Changed from its first text, so that a report reset or half loaded by the refused file
        // would not save the same as before.
        t.Memo->SetMemoText(L"kept");
        const std::string before = SaveText(t.Report);
        folder.WriteBytes(L"damaged.qrt", c.text);
        try {
            // Loaded from a file and not from a string, because the message has to name the file
            // as well as the line.
            t.Report->LoadFromFile(folder.File(L"damaged.qrt"));
            ADD_FAILURE() << "loaded";
        } catch (const ErpXMLError& e) {
            const std::string message = ToUtf8(e.Message());
            EXPECT_EQ(message.rfind("Invalid file format", 0), 0u) << message;
            EXPECT_NE(message.find("damaged.qrt"), std::string::npos) << message;
            EXPECT_NE(message.find("line"), std::string::npos) << message;
            EXPECT_NE(message.find(c.detail), std::string::npos) << message;
        }
        EXPECT_EQ(SaveText(t.Report), before);
        // The same object, not an equal one: a refused load must not have replaced the tree, or
        // pointers held by callers would dangle.
        EXPECT_EQ(t.Report->FindObject(L"Memo1"), t.Memo);
    }
}

// Values beyond what their property may be: what the loaded report would keep
// could not be drawn, or would be saved as a file that does not read back.
TEST(ReportTemplate, ValuesBeyondTheirPropertyAreNotTakenAndARefusedLoadChangesNothing) {
    TRealTemplate source;
    const std::string good = SaveText(&source.report);
    struct Case {
        const char* name;
        std::string text;
        const char* named;  // what the error names
        // False for the unknown class alone: the shape is lost with it, so the copy cannot save as
        // the good template did.
        bool unchanged;     // the load takes everything but the bad value
    };
    const std::string memo = "<TrpMemoView Name=\"Memo1\"", shape = "<TrpShapeView Name=\"Shape1\"";
    // Several values are just past the limit and others far past it. The frame sides are four
    // bits, 1 + 2 + 4 + 8 = 15, so 16 is the first value outside the set. 1e4932 is still a finite
    // number in an 80-bit long double, so a check for infinity alone would let it through.
    const Case cases[] = {
        {"frame style beyond its values", WithAttribute(good, memo, "Frame.Style=\"65536\""), "Frame.Style", true},
        {"alignment beyond its values", WithAttribute(good, memo, "HAlign=\"16\""), "HAlign", true},
        {"shape kind beyond its values", WithAttribute(good, shape, "Shape=\"10001\""), "Shape", true},
        {"Boolean beyond its values", WithAttribute(good, memo, "WordWrap=\"2\""), "WordWrap", true},
        {"frame sides beyond the set", WithAttribute(good, memo, "Frame.Typ=\"16\""), "Frame.Typ", true},
        {"top beyond every page", WithAttribute(good, memo, "t=\"1e4932\""), "t", true},
        {"left beyond every page", WithAttribute(good, memo, "Left=\"1e20\""), "Left", true},
        {"width that is no finite number", WithAttribute(good, shape, "Width=\"INF\""), "Width", true},
        {"gap beyond every page", WithAttribute(good, memo, "GapX=\"1e300\""), "GapX", true},
        {"frame width", WithAttribute(good, shape, "Frame.Width=\"1e6\""), "Frame.Width", true},
        {"character spacing", WithAttribute(good, memo, "CharSpacing=\"-5000\""), "CharSpacing", true},
        {"font height", WithAttribute(good, memo, "Font.Height=\"100000\""), "Font.Height", true},
        {"font size", WithAttribute(good, memo, "Font.Size=\"-2000\""), "Font.Size", true},
        {"integer beyond its type", WithAttribute(good, memo, "Cursor=\"70000\""), "Cursor", true},
        {"integer that is no number", WithAttribute(good, shape, "Curve=\"12x\""), "Curve", true},
        {"class not registered", ReplaceAll(good, shape, "<TrpNoSuchView Name=\"Shape1\""), "TrpNoSuchView", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Errors shown: the value is not taken, and what was taken saves as it was.
        {
            TrpReport copy(nullptr);
            copy.EngineOptions()->SetNewSilentMode(simSilent);
            LoadText(&copy, c.text);
            // Exactly one error: the bad value is reported once, and nothing else in the template
            // fails because of it.
            ASSERT_EQ(copy.ErrorLog()->Count(), 1) << ToUtf8(copy.ErrorLog()->Text());
            const std::string error = ToUtf8(copy.ErrorLog()->Strings(0));
            EXPECT_NE(error.find(c.named), std::string::npos) << error;
            EXPECT_NE(error.find("at line "), std::string::npos) << error;
            if (c.unchanged) {
                // The rejected attribute leaves the property at the value it would have had
                // without it, so the copy saves the same text as the good template.
                EXPECT_EQ(SaveText(&copy), good);
            }
        }
        // Errors raised: the load is refused and the report stays as it was.
        TRealTemplate target;
        target.report.EngineOptions()->SetNewSilentMode(simReThrow);
        target.memo->SetText(L"kept");
        // An entry from before the load, to show that a refused load neither clears the log nor
        // adds to it.
        target.report.ErrorLog()->Add(L"earlier");
        const std::string before = SaveText(&target.report);
        try {
            LoadText(&target.report, c.text);
            ADD_FAILURE() << "loaded";
        } catch (const ErpReportError& e) {
            EXPECT_NE(ToUtf8(e.Message()).find(c.named), std::string::npos) << ToUtf8(e.Message());
        }
        EXPECT_EQ(SaveText(&target.report), before);
        EXPECT_EQ(target.report.FindObject(L"Memo1"), target.memo);
        EXPECT_EQ(target.report.ErrorLog()->Text(), L"earlier\r\n");
    }
    // A clean template loads with errors raised.
    TRealTemplate target;
    target.report.EngineOptions()->SetNewSilentMode(simReThrow);
    // A mark of the old memo: its address may come back for the new one.
    target.memo->SetTag(7);
    LoadText(&target.report, good);
    // The silent mode is part of the saved text, but a load leaves the report's own in force. The
    // result therefore differs from the good text in that one word.
    EXPECT_EQ(SaveText(&target.report), ReplaceAll(good, "simSilent", "simReThrow"));
    ASSERT_NE(target.report.FindObject(L"Memo1"), nullptr);
    // Tag 0 shows that the load made a new memo in place of the one marked 7; comparing addresses
    // would prove nothing if the memory had been used again.
    EXPECT_EQ(target.report.FindObject(L"Memo1")->Tag(), 0);
}

// A data set name holding a NUL names no data set, neither one without a name
// nor one named without the NUL, and reads back as it was written: save, load
// and save give the same bytes.
TEST(ReportTemplate, ADataSetNameHoldingANulNamesNoDataSetAndReadsBack) {
    // The two data sets stand for the two wrong matches: a name cut at its NUL would be empty and
    // could match this one, or would be "Main" and match the next. They belong to no report and
    // are declared before the reports, so they outlive them.
    TrpUserDataSet unnamed(nullptr);
    TrpUserDataSet named(nullptr);
    named.SetUserName(L"Main");
    TRealTemplate source;
    auto* master = new TrpMasterData(source.report.PageAt(0));
    master->SetName(L"Master");
    master->SetBounds(0, 120, 700, 60);
    auto* detail = new TrpDetailData(source.report.PageAt(0));
    detail->SetName(L"Detail");
    detail->SetBounds(0, 200, 700, 60);
    auto* bound = new TrpDetailData(source.report.PageAt(0));
    bound->SetName(L"Bound");
    bound->SetBounds(0, 280, 700, 60);
    std::string text = SaveText(&source.report);
    // The names are put into the saved text, so the reading of &#0; is tested on its own and not
    // through a setter.
    text = WithAttribute(text, "<TrpMasterData Name=\"Master\"", "DataSetName=\"&#0;\"");
    text = WithAttribute(text, "<TrpDetailData Name=\"Detail\"", "DataSetName=\"Main&#0;\"");
    text = WithAttribute(text, "<TrpDetailData Name=\"Bound\"", "DataSetName=\"MAIN\"");

    TrpReport copy(nullptr);
    copy.EngineOptions()->SetNewSilentMode(simReThrow);
    LoadText(&copy, text);
    auto* masterCopy = dynamic_cast<TrpDataBand*>(copy.FindObject(L"Master"));
    auto* detailCopy = dynamic_cast<TrpDataBand*>(copy.FindObject(L"Detail"));
    auto* boundCopy = dynamic_cast<TrpDataBand*>(copy.FindObject(L"Bound"));
    ASSERT_TRUE(masterCopy && detailCopy && boundCopy);
    EXPECT_EQ(masterCopy->DataSet(), nullptr);
    // Built from a count and a character, because a literal holding nothing but a NUL would
    // convert to an empty string.
    EXPECT_EQ(masterCopy->DataSetName(), String(1, L'\0'));
    EXPECT_EQ(detailCopy->DataSet(), nullptr);
    EXPECT_EQ(detailCopy->DataSetName(), String(L"Main") + L'\0');
    EXPECT_EQ(boundCopy->DataSet(), &named);  // case aside, the name still finds its data set
    // The loaded names are written as references again. The second load and save below then show
    // that the text no longer changes.
    const std::string saved = SaveText(&copy);
    EXPECT_NE(saved.find("DataSetName=\"&#0;\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("DataSetName=\"Main&#0;\""), std::string::npos) << saved;
    TrpReport again(nullptr);
    again.EngineOptions()->SetNewSilentMode(simReThrow);
    LoadText(&again, saved);
    EXPECT_EQ(SaveText(&again), saved);
}

// A string list (the report options' description) and a title band's memo (a
// wide string list) read back the lines they were saved with, whatever breaks
// their text was set with and however many empty lines end it: save, read and
// save write the same file.
TEST(ReportTemplate, ListsReadBackTheLinesOfEveryMixOfBreaks) {
    // Saves, reads and saves Source; its description and memo then hold Description and Memo.
    auto expectRoundTrip = [](TRealTemplate& Source, const String& Description, const String& Memo) {
        // The first save is the measure for the second: what the list wrote once must come back
        // and be written again byte for byte.
        const std::string first = SaveText(&Source.report);
        TrpReport copy(nullptr);
        copy.EngineOptions()->SetNewSilentMode(simSilent);
        LoadText(&copy, first);
        EXPECT_EQ(copy.ErrorLog()->Count(), 0) << ToUtf8(copy.ErrorLog()->Text());
        const String description = copy.ReportOptions()->Description()->Text();
        // Compared inside EXPECT_TRUE so that a failure shows the shortened texts from Brief;
        // EXPECT_EQ would print both in full.
        EXPECT_TRUE(description == Description) << Brief(description) << " instead of " << Brief(Description);
        auto* memo = dynamic_cast<TrpMemoView*>(copy.FindObject(L"Memo1"));
        // Returns from the lambda alone; the loop that calls it goes on with the next case.
        ASSERT_NE(memo, nullptr);
        EXPECT_TRUE(memo->Text() == Memo) << Brief(memo->Text()) << " instead of " << Brief(Memo);
        const std::string second = SaveText(&copy);
        EXPECT_TRUE(second == first) << FirstDifference(second, first);
    };
    for (const LineBreakCase& c : LineBreakCases()) {
        SCOPED_TRACE(c.Name);
        TRealTemplate source;
        source.report.ReportOptions()->Description()->SetText(c.Text);
        source.memo->SetText(c.Text);
        // The expected texts are what the lists themselves give back after being set, not c.Text,
        // since mixed breaks have already become lines there.
        expectRoundTrip(source, source.report.ReportOptions()->Description()->Text(), source.memo->Text());
    }
    // A line that holds a break reads back as the lines its text stands for.
    TRealTemplate source;
    // Each item is followed by a break in the text, so "a\r" and "\nb\n" make a, CR, CR LF, LF, b,
    // LF, CR LF: three breaks after a and two after b. The loaded list has those as lines, each
    // ending in CR LF.
    source.report.ReportOptions()->Description()->Add(L"a\r");
    source.report.ReportOptions()->Description()->Add(L"\nb\n");
    source.memo->Memo()->Clear();
    source.memo->Memo()->Add(L"c\n\r");
    // The Unicode line separator ends a line in the memo's list, so d is followed by two breaks:
    // this one and the one that closes the item.
    source.memo->Memo()->Add(L"d\x2028");
    expectRoundTrip(source, L"a\r\n\r\n\r\nb\r\n\r\n", L"c\r\n\r\n\r\nd\r\n\r\n");
}

// Files keep reading as they always did: a stored text drops one trailing break.
TEST(ReportTemplate, StoredListTextsReadAsBefore) {
    // One trailing break is dropped, so "a" and "a&#10;" both give one line, while two breaks
    // after a leave an empty second line. A single break by itself is one empty line, which keeps
    // it apart from the empty text with no lines at all.
    const struct {
        const char* stored;
        const wchar_t* lines;
    } cases[] = {
        {"", L""},
        {"a", L"a\r\n"},
        {"a&#13;&#10;b", L"a\r\nb\r\n"},
        {"a&#10;", L"a\r\n"},
        {"a&#13;&#10;&#13;&#10;", L"a\r\n\r\n"},
        {"&#13;&#10;", L"\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        TRealTemplate source;
        std::string text = SaveText(&source.report);
        // Both places exist because the template has an empty description and a known memo text;
        // ReplaceAll fails the test if either is no longer written this way.
        text = ReplaceAll(text, "Description.Text=\"\"", std::string("Description.Text=\"") + c.stored + "\"");
        text = ReplaceAll(text, "Text=\"Total: [1+2]\"", std::string("Text=\"") + c.stored + "\"");
        TrpReport copy(nullptr);
        copy.EngineOptions()->SetNewSilentMode(simSilent);
        LoadText(&copy, text);
        EXPECT_EQ(copy.ReportOptions()->Description()->Text(), c.lines);
        auto* memo = dynamic_cast<TrpMemoView*>(copy.FindObject(L"Memo1"));
        ASSERT_NE(memo, nullptr);
        EXPECT_EQ(memo->Text(), c.lines);
    }
}

TEST(ReportTemplate, AnEmptyTextWhoseDefaultIsNotEmptyStaysEmpty) {
    TRealTemplate source;
    source.memo->ExpressionDelimiters = L"";
    const std::string text = SaveText(&source.report);
    // The empty value has to be in the file. Were it left out as nothing to save, the load would
    // keep the delimiters a new memo starts with.
    EXPECT_NE(text.find("ExpressionDelimiters=\"\""), std::string::npos) << text;
    TrpReport copy(nullptr);
    copy.EngineOptions()->SetNewSilentMode(simSilent);
    LoadText(&copy, text);
    auto* memo = dynamic_cast<TrpMemoView*>(copy.FindObject(L"Memo1"));
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->ExpressionDelimiters, L"");
    // The copy must write the empty value again, so it also survives being saved a second time.
    EXPECT_EQ(SaveText(&copy), text);
}

// What the bounds let through still draws, on the screen and at a printer's scale.
TEST(ReportTemplate, ValuesAtTheirBoundsLoadAndDraw) {
    TRealTemplate source;
    const std::string memo = "<TrpMemoView Name=\"Memo1\"", shape = "<TrpShapeView Name=\"Shape1\"";
    std::string text = SaveText(&source.report);
    // The attributes are added one after another, each at the end of the tag. Negative sizes and
    // frame widths are among the permitted values, so both signs of the limits are covered between
    // the memo and the shape.
    for (const char* attribute : {"l=\"0\"", "w=\"100000\"", "h=\"100000\"", "CharSpacing=\"200\"",
                                  "LineSpacing=\"100000\"", "Frame.Typ=\"15\"", "Frame.Width=\"200\"",
                                  "Frame.DropShadow=\"True\"", "Frame.ShadowWidth=\"200\"", "Font.Height=\"-2000\""})
        text = WithAttribute(text, memo, attribute);
    for (const char* attribute : {"t=\"100000\"", "h=\"-100000\"", "Frame.Typ=\"15\"", "Frame.Width=\"-200\"",
                                  "Frame.Style=\"5\"", "Curve=\"2147483647\"", "Shape=\"1\""})
        text = WithAttribute(text, shape, attribute);
    TrpReport copy(nullptr);
    // With errors raised, a single value taken to be out of bounds makes the load throw and the
    // test fail, so loading at all shows that every limit is inclusive.
    copy.EngineOptions()->SetNewSilentMode(simReThrow);
    LoadText(&copy, text);
    auto* memoView = dynamic_cast<TrpMemoView*>(copy.FindObject(L"Memo1"));
    auto* shapeView = dynamic_cast<TrpShapeView*>(copy.FindObject(L"Shape1"));
    ASSERT_TRUE(memoView && shapeView);
    // Two samples show that the values were really taken; a load that passed over them in silence
    // would make the drawing below trivial.
    EXPECT_EQ(memoView->Font()->Height(), -2000);
    EXPECT_EQ(shapeView->Top(), 100000);
    qvtest::BitmapFixture picture(200, 200, clWhite);
    // At the larger scale a side of 100000 becomes 625000 dots, far outside the bitmap and beyond
    // 16-bit coordinates. What is tested is that drawing raises nothing; the pixels are not looked
    // at.
    for (const Extended scale : {1.0L, 6.25L}) {
        SCOPED_TRACE(static_cast<double>(scale));
        EXPECT_NO_THROW(memoView->Paint(picture.bitmap.Canvas(), scale, scale, 0, 0));
        EXPECT_NO_THROW(shapeView->Paint(picture.bitmap.Canvas(), scale, scale, 0, 0));
    }
}

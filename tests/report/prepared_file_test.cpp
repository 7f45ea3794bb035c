// Prepared reports: the outline the engine builds, *.qrp files saved and loaded
// (identical bytes again, pages left in the stream until used, damaged files
// refused with file and line and nothing changed), the export loop, and the
// preview's outline tree, Save and Export on real windows.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "framework/rtl/streams.h"
#include "framework/rtl/strings.h"
#include "framework/rtl/threads.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/menus.h"
#include "framework/vcl/tool_bar.h"
#include "framework/vcl/tree_view.h"
#include "report/designer/registries.h"
#include "report/model/memo_view.h"
#include "report/prepared/export_filter.h"
#include "report/prepared/preview_pages.h"
#include "report/preview/preview.h"
#include "report/preview/preview_form.h"
#include "report/xml/xml_document.h"
#include "tests/report/engine_fixture.h"
#include "tests/report/report_fixture.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/form_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_support.h"

namespace {

// One outline entry: its level (0 at the root), text, 0-based page and top.
struct Entry {
    Integer Level;
    String Text;
    Integer Page, Top;
    // Whole-list EXPECT_EQ checks on vectors of entries rely on this equality.
    friend bool operator==(const Entry&, const Entry&) = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show entries in failed
// comparisons, so it has to stay in the namespace of Entry.
void PrintTo(const Entry& e, std::ostream* out) {
    *out << e.Level << " " << ToUtf8(e.Text) << " p" << e.Page << " t" << e.Top;
}

// Walks the outline depth first and appends each entry before its children, which gives the order
// of a fully expanded tree. The outline keeps a current level, and ItemCount and ItemInfo answer
// for that level, so Level here only labels the results.
void ReadLevel(TrpCustomOutline* Outline, Integer Level, std::vector<Entry>& Entries) {
    for (Integer i = 0; i < Outline->ItemCount(); ++i) {
        Entry e{Level, {}, 0, 0};
        Outline->ItemInfo(i, e.Text, e.Page, e.Top);
        Entries.push_back(e);
        Outline->EnterItem(i);
        ReadLevel(Outline, Level + 1, Entries);
        // Undoes the EnterItem above. Without it the loop would go on counting and reading the
        // children instead of this level.
        Outline->LevelUp();
    }
}

// Returns to the root before reading, because an earlier user may have left the outline at a
// deeper level. The balanced walk leaves it at the root again.
std::vector<Entry> OutlineOf(TrpReport* Report) {
    TrpCustomOutline* outline = Report->PreviewPages()->Outline();
    outline->LevelRoot();
    std::vector<Entry> entries;
    ReadLevel(outline, 0, entries);
    return entries;
}

// The cast is unchecked: it holds only as long as a report's preview pages are a TrpPreviewPages.
// The tests need that type for the stream methods and for Document.
TrpPreviewPages* Prepared(TrpReport* Report) { return static_cast<TrpPreviewPages*>(Report->PreviewPages()); }

// Copies by size and not up to a zero byte, so two results compare equal only when the saved files
// match byte for byte.
std::string Saved(TrpReport* Report) {
    TMemoryStream stream;
    Prepared(Report)->SaveToStream(&stream);
    return std::string(static_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
}

// Stream belongs to the caller because with KeepStream pages are still read from it after this
// returns. It must stay alive and unchanged while the loaded pages are in use.
void Load(TrpReport* Report, const std::string& Bytes, bool KeepStream, TMemoryStream& Stream) {
    Stream.Clear();
    Stream.WriteBuffer(Bytes.data(), static_cast<Integer>(Bytes.size()));
    // Writing leaves the position at the end, so loading has to be sent back to the first byte.
    Stream.SetPosition(0);
    Prepared(Report)->LoadFromStream(&Stream, KeepStream);
}

// Groups A (1-3), B (4-5) and C (6-8) of 100-pixel records on 378-pixel pages,
// each group kept together, with an outline of groups and records: three pages.
void BuildGroupedReport(ReportBuilder& b) {
    TrpReportPage* page = b.AddPage(100);
    auto* data = b.AddData(L"Data",
                           {{Variant(L"A"), Variant(L"1")},
                            {Variant(L"A"), Variant(L"2")},
                            {Variant(L"A"), Variant(L"3")},
                            {Variant(L"B"), Variant(L"4")},
                            {Variant(L"B"), Variant(L"5")},
                            {Variant(L"C"), Variant(L"6")},
                            {Variant(L"C"), Variant(L"7")},
                            {Variant(L"C"), Variant(L"8")}},
                           {L"g", L"x"});
    auto* group = b.AddBand<TrpGroupHeader>(page, L"Group", 0, 20);
    group->Condition = L"<Data.\"g\">";
    group->OutlineText = L"<Data.\"g\">";
    // A takes 20 + 3 * 100 = 320 pixels, B 220 and C 320. No two groups fit together on 378
    // pixels, so keeping each whole gives exactly one page per group.
    group->KeepTogether = true;
    b.AddMemo(group, L"GroupText", L"[<Data.\"g\">]", 0, 20);
    auto* master = b.AddBand<TrpMasterData>(page, L"Master", 40, 100);
    master->SetDataSet(data);
    master->OutlineText = L"'Row ' + <Data.\"x\">";
    b.AddMemo(master, L"Value", L"[<Data.\"x\">]", 0, 20);
    // A failed ASSERT only returns from this function. Callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE so that they stop too.
    ASSERT_TRUE(b.Run()) << ToUtf8(b.Errors());
    TrpCustomPreviewPages* prepared = b.report->PreviewPages();
    ASSERT_EQ(prepared->PageCount(), 3);
    // An anchor on the second page, as a memo's tag would make it.
    prepared->CurPage = 1;
    // The anchor takes its page from CurPage, which counts from 0. The saved file therefore holds
    // page="1", while GetAnchorPage later answers 2.
    prepared->AddAnchor(L"Total");
}

class PreparedReport : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(BuildGroupedReport(b)); }
    ReportBuilder b;
};

// After A, 58 pixels are left: B's 20-pixel header would still fit there, but Row 4 would not. On
// B's page 158 pixels are left, enough for C's header and Row 6 but not for Row 7. The expected
// entries show no trace of such a start: each group begins at top 0 of its own page.
TEST_F(PreparedReport, EngineBuildsTheOutlineAndMovesKeptEntries) {
    // B and C do not fit below the records before them: each moves whole to
    // the next page, its outline entries with it.
    EXPECT_EQ(OutlineOf(b.report.get()), (std::vector<Entry>{{0, L"A", 0, 0},
                                                             {1, L"Row 1", 0, 20},
                                                             {1, L"Row 2", 0, 120},
                                                             {1, L"Row 3", 0, 220},
                                                             {0, L"B", 1, 0},
                                                             {1, L"Row 4", 1, 20},
                                                             {1, L"Row 5", 1, 120},
                                                             {0, L"C", 2, 0},
                                                             {1, L"Row 6", 2, 20},
                                                             {1, L"Row 7", 2, 120},
                                                             {1, L"Row 8", 2, 220}}));
}

TEST_F(PreparedReport, SaveLoadSaveGivesTheSameBytesPagesOutlineAndAnchors) {
    // Both options are set before saving because they travel in the file; the loaded report is
    // checked for them below.
    b.report->PreviewOptions()->OutlineVisible = true;
    b.report->PreviewOptions()->OutlineWidth = 200;
    const std::string first = Saved(b.report.get());
    const auto rows = b.Pages();
    const auto outline = OutlineOf(b.report.get());
    // Pages after the second are marked to stay in the file until used.
    EXPECT_NE(first.find("<page0 ld=\"0\">"), std::string::npos);

    // The first pass reads the whole file at once, the second leaves marked pages in the stream.
    // Everything but the moment of reading must come out the same.
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        ReportBuilder other;
        // Declared in the loop body and not inside Load, since in the second pass Pages and Saved
        // still fetch page contents from it.
        TMemoryStream stream;
        Load(other.report.get(), first, keep, stream);
        EXPECT_TRUE(other.report->PreviewOptions()->OutlineVisible);
        EXPECT_EQ(other.report->PreviewOptions()->OutlineWidth, 200);
        TrpPreviewPages* loaded = Prepared(other.report.get());
        ASSERT_EQ(loaded->PageCount(), 3);
        // Looked up before anything builds the third page, so that its Loaded flag can be seen
        // both before and after the first use.
        TrpXMLItem* third = loaded->Document().Root()->FindItem("previewpages")->Items(2);
        // Kept in the stream: read when the page is first built.
        EXPECT_EQ(third->Loaded, !keep);
        // Going through the pages builds each of them, which is what pulls the third one out of
        // the stream. The check of Loaded above must therefore come before this line and the one
        // below after it.
        EXPECT_EQ(other.Pages(), rows);
        EXPECT_TRUE(third->Loaded);
        EXPECT_EQ(OutlineOf(other.report.get()), outline);
        // The anchor was added as "Total", so this also checks that the lookup ignores case.
        EXPECT_EQ(loaded->GetAnchorPage(L"total"), 2);
        // Saved again after a load with KeepStream, the file must be complete and equal, with
        // nothing lost from the pages that were read late.
        EXPECT_EQ(Saved(other.report.get()), first);
    }
}

// The text of the memo named Name on the first prepared page.
String PreparedMemoText(TrpReport* Report, const String& Name) {
    // PageObject may give null. The loop then runs over an empty list and the function ends in its
    // fallback text, so a missing page shows up as a failed comparison and not as a crash.
    TrpReportPage* page = Report->PreviewPages()->PageObject(0);
    for (TrpComponent* object : page ? page->AllObjects() : std::vector<TrpComponent*>{})
        if (auto* memo = dynamic_cast<TrpCustomMemoView*>(object); memo && memo->Name() == Name) return memo->Text();
    return L"no memo";
}

// A title band's memo keeps its lines in the prepared pages, whatever breaks its
// text was set with and however many empty lines end it: save, load and save
// write the same file.
TEST(PreparedReportLines, MemosKeepTheLinesOfEveryMixOfBreaks) {
    for (const LineBreakCase& c : LineBreakCases()) {
        SCOPED_TRACE(c.Name);
        ReportBuilder b;
        TrpReportPage* page = b.AddPage(100);
        auto* title = b.AddBand<TrpReportTitle>(page, L"Title", 0, 20);
        // The expected text is what the memo gives back, not c.Text. The test asks that preparing
        // and saving keep the memo's lines, not that the memo stores the breaks as they were set.
        const String lines = b.AddMemo(title, L"Lines", c.Text)->Text();
        ASSERT_TRUE(b.Run()) << ToUtf8(b.Errors());
        const String prepared = PreparedMemoText(b.report.get(), L"Lines");
        // Compared inside EXPECT_TRUE so that a failure prints the output of Brief in place of the
        // full texts.
        EXPECT_TRUE(prepared == lines) << Brief(prepared) << " instead of " << Brief(lines);
        const std::string first = Saved(b.report.get());
        ReportBuilder other;
        TMemoryStream stream;
        Load(other.report.get(), first, false, stream);
        const String loaded = PreparedMemoText(other.report.get(), L"Lines");
        EXPECT_TRUE(loaded == lines) << Brief(loaded) << " instead of " << Brief(lines);
        const std::string second = Saved(other.report.get());
        EXPECT_TRUE(second == first) << FirstDifference(second, first);
    }
}

// Records the threads that read and write it.
class ThreadRecordingStream : public TMemoryStream {
public:
    // Notes the calling thread and then reads as usual, so the stream behaves like a plain memory
    // stream to the code under test.
    Integer Read(void* Buffer, Integer Count) override {
        readers.insert(GetCurrentThreadId());
        return TMemoryStream::Read(Buffer, Count);
    }
    Integer Write(const void* Buffer, Integer Count) override {
        writers.insert(GetCurrentThreadId());
        return TMemoryStream::Write(Buffer, Count);
    }
    // A set keeps a thread once however often it calls, so equality with a one-element set proves
    // that no other thread took part. There is no lock: the test looks at the sets only after the
    // worker has ended.
    std::set<DWORD> readers, writers;
};

class BodyThread : public TThread {
public:
    // Passing true creates the thread suspended. Nothing runs before Start, which leaves time to
    // hand the thread to the reports first.
    explicit BodyThread(std::function<void()> Body) : TThread(true), body_(std::move(Body)) {}

protected:
    void Execute() override { body_(); }

private:
    std::function<void()> body_;
};

// A report prepared in a worker thread saves and loads its pages on the main
// thread; a refused file raises in the worker and changes nothing.
TEST_F(PreparedReport, AWorkerThreadSavesAndLoadsOnTheMainThread) {
    const std::string first = Saved(b.report.get());
    const auto rows = b.Pages();
    ReportBuilder other;
    ThreadRecordingStream saved, loaded, damaged;
    String refused;
    // Zero is never a valid thread id, so a value other than 0 afterwards proves that the body
    // ran.
    DWORD worker = 0;
    // The body captures the locals by reference, so they must outlive the run; WaitFor below sees
    // to that.
    BodyThread thread([&] {
        worker = GetCurrentThreadId();
        Prepared(b.report.get())->SaveToStream(&saved);
        // Filled on the worker itself, so the test checks only the readers of this stream and of
        // the damaged one, not their writers.
        loaded.WriteBuffer(first.data(), static_cast<Integer>(first.size()));
        loaded.SetPosition(0);
        Prepared(other.report.get())->LoadFromStream(&loaded, false);
        // Half of a good file ends in the middle of the document. It is loaded into the report
        // that has just taken the whole file, so there is something to lose.
        damaged.WriteBuffer(first.data(), static_cast<Integer>(first.size() / 2));
        damaged.SetPosition(0);
        try {
            // The reading happens on the main thread, yet the exception has to arrive here, in the
            // thread that asked for the load.
            Prepared(other.report.get())->LoadFromStream(&damaged, false);
        } catch (const Exception& e) {
            refused = e.Message();
        }
    });
    // Set before Start, so that both reports already know their worker when its first call comes
    // in.
    b.report->EngineOptions()->WorkerThread = &thread;
    other.report->EngineOptions()->WorkerThread = &thread;
    thread.Start();
    // The main thread waits here while the saves and loads are expected to run on it. WaitFor must
    // therefore carry out the worker's calls as it waits; a plain blocking wait would never end.
    thread.WaitFor();
    // The thread object dies with this test body while the fixture's report lives on, so the
    // pointer must not stay behind. The calls below also run without a worker.
    b.report->EngineOptions()->WorkerThread = nullptr;
    other.report->EngineOptions()->WorkerThread = nullptr;

    ASSERT_NE(worker, 0u);
    ASSERT_NE(worker, GetCurrentThreadId());
    EXPECT_EQ(saved.writers, std::set<DWORD>{GetCurrentThreadId()});
    EXPECT_EQ(loaded.readers, std::set<DWORD>{GetCurrentThreadId()});
    EXPECT_EQ(damaged.readers, std::set<DWORD>{GetCurrentThreadId()});
    EXPECT_EQ(std::string(static_cast<const char*>(saved.Memory()), static_cast<size_t>(saved.Size())), first);
    EXPECT_FALSE(refused.empty());
    // These are the pages of the first, good load: the refused second one must not have replaced
    // or emptied them.
    EXPECT_EQ(other.Pages(), rows);
    EXPECT_EQ(Saved(other.report.get()), first);
}

// Each case changes a saved file into a damaged one.
struct Damage {
    // Shown through SCOPED_TRACE, so a failure inside the shared loops tells which damage caused
    // it.
    const char* name;
    std::function<std::string(const std::string&)> make;
};

// Replaces the first match, or every match with All. The search goes on behind the inserted text,
// so a To that contains From cannot loop forever. When From does not occur, the text comes back
// unchanged.
std::string Replaced(std::string Text, const std::string& From, const std::string& To, bool All = false) {
    for (size_t at = Text.find(From); at != std::string::npos; at = Text.find(From, at + To.size())) {
        Text.replace(at, From.size(), To);
        if (!All) break;
    }
    return Text;
}

// Two tests run through this table, one loading from a stream and one from a file. The cases look
// for exact pieces of the file saved from the grouped report, so a change to that report or to the
// format can leave a case without effect; the preview test stops when that happens.
const Damage kDamages[] = {
    {"truncated", [](const std::string& s) { return s.substr(0, s.size() / 2); }},
    {"no header", [](const std::string& s) { return s.substr(s.find("<prepared")); }},
    {"wrong root", [](const std::string& s) { return Replaced(s, "preparedreport", "preparedpages", true); }},
    {"missing source page",
     [](const std::string& s) { return Replaced(Replaced(s, "<page0>", "<page7>"), "</page0>", "</page7>"); }},
    {"object of no alias or class",
     [](const std::string& s) { return Replaced(s, "<page0>", "<page0><nosuch l=\"1\"/>"); }},
    {"dictionary: missing object",
     [](const std::string& s) { return Replaced(s, "name=\"Page0.", "name=\"Page0.No"); }},
    {"dictionary: missing page", [](const std::string& s) { return Replaced(s, "name=\"Page0.", "name=\"Page3."); }},
    {"dictionary: alias twice",
     [](const std::string& s) {
         // 12 is the length of "<dictionary>", so this is the start of the first entry.
         const size_t at = s.find("<dictionary>") + 12;
         // Just past the end of the first entry. The text up to here, the entry once more and then
         // the rest give a dictionary whose first alias occurs twice.
         const size_t end = s.find("/>", at) + 2;
         return s.substr(0, end) + s.substr(at, end - at) + s.substr(end);
     }},
    {"outline page beyond the pages", [](const std::string& s) { return Replaced(s, "page=\"2\"", "page=\"3\""); }},
    {"outline top no number", [](const std::string& s) { return Replaced(s, "top=\"20\"", "top=\"2O\""); }},
    {"anchor page negative",
     [](const std::string& s) {
         // The search text starts at <anchors> because outline entries on the second page also
         // carry page="1" and come into question for a shorter match.
         return Replaced(s, "<anchors><item text=\"Total\" page=\"1\"", "<anchors><item text=\"Total\" page=\"-1\"");
     }},
    {"lying count", [](const std::string& s) { return Replaced(s, "page=\"0\"", "page=\"99999999999\""); }},
    {"unknown part", [](const std::string& s) { return Replaced(s, "<anchors>", "<extra/><anchors>"); }},
    {"page class unknown", [](const std::string& s) { return Replaced(s, "TrpReportPage", "TrpNoPage", true); }},
    // Values the stored object's class cannot take: beyond an enumeration, a set,
    // an integer type or the bounds of what can be drawn.
    {"top beyond every page", [](const std::string& s) { return Replaced(s, " u=\"A\"", " t=\"1e4932\" u=\"A\""); }},
    {"left beyond every page", [](const std::string& s) { return Replaced(s, " u=\"A\"", " l=\"1e20\" u=\"A\""); }},
    {"gap beyond every page", [](const std::string& s) { return Replaced(s, " u=\"A\"", " GapX=\"1e300\" u=\"A\""); }},
    {"height that is no number", [](const std::string& s) { return Replaced(s, " u=\"A\"", " h=\"NAN\" u=\"A\""); }},
    {"frame style beyond its values",
     [](const std::string& s) { return Replaced(s, " u=\"A\"", " Frame.Style=\"65536\" u=\"A\""); }},
    {"alignment beyond its values",
     [](const std::string& s) { return Replaced(s, " u=\"A\"", " HAlign=\"16\" u=\"A\""); }},
    {"font height", [](const std::string& s) { return Replaced(s, " u=\"A\"", " Font.Height=\"100000\" u=\"A\""); }},
    {"source page: frame style",
     [](const std::string& s) {
         // The attribute goes to the memo of the source page and not to a prepared object, so the
         // same kind of bad value is tried in the other part of the file.
         return Replaced(s, "<TrpMemoView Name=\"GroupText\"", "<TrpMemoView Name=\"GroupText\" Frame.Style=\"6\"");
     }},
    {"source page: shape kind",
     [](const std::string& s) {
         // Adds a whole object in front of the memo and leaves the memo as it was, so the shape's
         // own value is the only damage.
         return Replaced(s, "<TrpMemoView Name=\"GroupText\"",
                         "<TrpShapeView Name=\"Shape9\" Shape=\"10001\"/><TrpMemoView Name=\"GroupText\"");
     }},
    {"source page: font height",
     [](const std::string& s) {
         return Replaced(s, "<TrpReportPage Name=\"", "<TrpReportPage Font.Height=\"-99999\" Name=\"");
     }},
    {"deep nesting",
     [](const std::string& s) {
         std::string open, close;
         // Builds 400 openings and 400 matching closings. The XML stays well formed and each entry
         // has a valid page and top, so the depth alone is the reason to refuse it.
         for (int i = 0; i < 400; ++i) {
             open += "<item page=\"0\" top=\"0\">";
             close += "</item>";
         }
         return Replaced(s, "<outline>", "<outline>" + open + close);
     }},
};

// Read whole or with KeepStream, a damaged file is refused alike and changes nothing.
TEST_F(PreparedReport, DamagedFilesAreRefusedAlikeReadWholeOrKeptInTheStream) {
    const std::string good = Saved(b.report.get());
    for (const Damage& damage : kDamages) {
        SCOPED_TRACE(damage.name);
        // Indexed by keep: element 0 is the message from reading whole, element 1 the one with
        // KeepStream.
        String messages[2];
        for (const bool keep : {false, true}) {
            TMemoryStream stream;
            try {
                // Loads over the fixture's own report, which holds three prepared pages, so a
                // refused load has something to spoil.
                Load(b.report.get(), damage.make(good), keep, stream);
                ADD_FAILURE() << "loaded, keep " << keep;
            } catch (const Exception& e) {
                messages[keep] = e.Message();
            }
            // Checked after each attempt, so the next one starts from the unchanged report again.
            EXPECT_EQ(Saved(b.report.get()), good);
        }
        // A load that wrongly succeeds leaves its message empty, and two empty messages would
        // match here. ADD_FAILURE above reports that case.
        EXPECT_EQ(messages[0], messages[1]);
    }
}

// A damaged file can mark any element to stay in the file (ld="0"), which only
// pages do: read whole or with KeepStream, such a file gives the same report.
TEST_F(PreparedReport, ElementsMarkedToStayReadTheSameWholeOrKeptInTheStream) {
    const std::string first = Saved(b.report.get());
    const auto rows = b.Pages();
    const auto outline = OutlineOf(b.report.get());
    // Each text is the good file with one ld="0" added to an element that is not a prepared page.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        // The dictionary names objects of the source page.
        {"a source page", Replaced(first, "<TrpReportPage Name=\"", "<TrpReportPage ld=\"0\" Name=\"")},
        {"the source pages", Replaced(first, "<sourcepages>", "<sourcepages ld=\"0\">")},
        {"the dictionary", Replaced(first, "<dictionary>", "<dictionary ld=\"0\">")},
        {"the outline", Replaced(first, "<outline>", "<outline ld=\"0\">")},
        {"an outline entry", Replaced(first, "<item text=\"A\"", "<item ld=\"0\" text=\"A\"")},
        {"the pages", Replaced(first, "<previewpages>", "<previewpages ld=\"0\">")},
        {"the root", Replaced(first, "<preparedreport>", "<preparedreport ld=\"0\">")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Stops when the searched piece no longer occurs in the file, since the case would then
        // only load the good file again.
        ASSERT_NE(c.text, first);
        std::string saved[2];
        for (const bool keep : {false, true}) {
            SCOPED_TRACE(keep);
            ReportBuilder other;
            TMemoryStream stream;
            ASSERT_NO_THROW(Load(other.report.get(), c.text, keep, stream));
            EXPECT_EQ(other.Pages(), rows);
            EXPECT_EQ(OutlineOf(other.report.get()), outline);
            EXPECT_EQ(Prepared(other.report.get())->GetAnchorPage(L"total"), 2);
            saved[keep] = Saved(other.report.get());
        }
        // The two results are compared with each other, as the rule here is that KeepStream makes
        // no difference.
        EXPECT_EQ(saved[0], saved[1]);
    }
}

// A preview on a shown form over the prepared report.
class PreviewOverPrepared : public qvtest::ShownFormTest {
protected:
    void SetUp() override {
        // Runs first because the form used on the following lines comes from the base fixture.
        qvtest::ShownFormTest::SetUp();
        form->SetBounds(40, 40, 600, 450);
        ASSERT_NO_FATAL_FAILURE(BuildGroupedReport(b));
        // Switched on before Connect and Show, so the tree is there from the start.
        report()->PreviewOptions()->OutlineVisible = true;
        // The form is the owner and frees the preview; the fixture's pointer must not be deleted.
        preview = new TrpPreview(form);
        preview->SetParent(form);
        preview->SetAlign(alClient);
        preview->Connect(report());
        Show();
    }
    TrpReport* report() { return b.report.get(); }
    // The outline tree's nodes as "text" in tree order, children indented by a blank.
    std::vector<String> Nodes() {
        std::vector<String> texts;
        // Items are indexed flat through all levels, so one loop without recursion reaches the
        // children too.
        TTreeNodes* nodes = preview->OutlineTree()->Items();
        for (Integer i = 0; i < nodes->Count(); ++i)
            texts.push_back(String(static_cast<size_t>(nodes->Item(i)->Level()), L' ') + nodes->Item(i)->Text());
        return texts;
    }

    ReportBuilder b;
    TrpPreview* preview = nullptr;
    qvtest::TempFolder folder;
};

TEST_F(PreviewOverPrepared, OutlineClickShowsTheEntrysPageAndPlace) {
    ASSERT_TRUE(preview->OutlineTree()->Visible());
    // Three groups and eight records.
    ASSERT_EQ(Nodes().size(), 11u);
    EXPECT_EQ(Nodes()[4], L"B");
    EXPECT_EQ(Nodes()[5], L" Row 4");
    EXPECT_EQ(preview->PageNo(), 1);
    // Index 5 counts through the whole tree: A, its three rows, B, then Row 4.
    TTreeNode* row4 = preview->OutlineTree()->Items()->Item(5);
    // True asks for the rectangle of the text alone, so its middle lies on the entry and not on
    // the indent or the expand button.
    const TRect r = row4->DisplayRect(true);
    qvtest::ClickAt(preview->OutlineTree()->Handle(), (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    // The outline stores page 1 for this entry, counted from 0, while PageNo counts from 1. The
    // click takes effect through messages, hence the pumping.
    ASSERT_TRUE(qvtest::PumpUntil([&] { return preview->PageNo() == 2; })) << preview->PageNo();
    // Row 4 lies 20 pixels below the printable area's top (no margins here),
    // shown 10 pixels below the view's top.
    const TRect bounds = preview->Workspace()->PageList.PageBounds(1, preview->Workspace()->ClientWidth(), 1);
    // With the page's top at 400, for example, the view would have to stand at 400 + 20 - 10 =
    // 410.
    EXPECT_EQ(preview->Workspace()->VertPosition(), bounds.Top + 20 - 10);
    EXPECT_TRUE(qvtest::PumpUntil([&] { return preview->Workspace()->Focused(); }));
}

TEST_F(PreviewOverPrepared, DamagedFilesAreRefusedWithFileAndLineAndChangeNothing) {
    const std::string good = Saved(report());
    const std::vector<String> nodes = Nodes();
    const Integer pages = preview->PageCount();
    for (const Damage& damage : kDamages) {
        SCOPED_TRACE(damage.name);
        const std::string bad = damage.make(good);
        // A case that changes nothing would load without error and test nothing, so it ends the
        // test here.
        ASSERT_NE(bad, good);
        folder.WriteBytes(L"bad.qrp", bad);
        const String file = folder.File(L"bad.qrp");
        try {
            preview->LoadFromFile(file);
            ADD_FAILURE() << "loaded";
        } catch (const Exception& e) {
            // The message must name the file as it was passed in, with its full path, and the next
            // check looks for the line.
            EXPECT_NE(e.Message().find(file), String::npos) << ToUtf8(e.Message());
            EXPECT_NE(e.Message().find(L"line"), String::npos) << ToUtf8(e.Message());
        }
        EXPECT_EQ(preview->PageCount(), pages);
        EXPECT_EQ(Nodes(), nodes);
        // A load that ends in an exception must still release the preview.
        EXPECT_FALSE(preview->Locked());
        EXPECT_EQ(Saved(report()), good);
    }
    // A folder is no file to read.
    try {
        preview->LoadFromFile(folder.Path());
        ADD_FAILURE() << "loaded";
    } catch (const Exception& e) {
        // Only the path is asked for here, as a folder has no line to point to.
        EXPECT_NE(e.Message().find(folder.Path()), String::npos) << ToUtf8(e.Message());
    }
    EXPECT_EQ(Saved(report()), good);
}

TEST_F(PreviewOverPrepared, CtrlSSavesThroughTheFileDialogAndLoadShowsThePages) {
    const std::string before = Saved(report());
    // The key press goes to the focused window, so the page view gets the focus first.
    preview->Workspace()->SetFocus();
    qvtest::DialogDriver driver(qvtest::kFileDialogMs);
    // Typed without its extension: ".qrp" is put on.
    driver.AnswerFileDialog(folder.File(L"copy"));
    qvtest::PressKey('S', {VK_CONTROL});
    ASSERT_TRUE(qvtest::PumpUntil([&] { return driver.Done(); }, qvtest::kFileDialogMs));
    ASSERT_FALSE(driver.TimedOut());
    ASSERT_TRUE(folder.Exists(L"copy.qrp"));
    EXPECT_EQ(folder.ReadBytes(L"copy.qrp"), before);

    // Loaded into a fresh report's preview: the same pages and outline.
    ReportBuilder other;
    // The fresh report has no prepared pages, so the preview must drop the old pages and outline
    // entries. What appears after the load then comes from the file.
    preview->Connect(other.report.get());
    EXPECT_EQ(preview->PageCount(), 0);
    EXPECT_TRUE(Nodes().empty());
    preview->LoadFromFile(folder.File(L"copy.qrp"));
    EXPECT_EQ(preview->PageCount(), 3);
    EXPECT_EQ(preview->PageNo(), 1);
    EXPECT_EQ(Nodes().size(), 11u);
    EXPECT_EQ(Saved(other.report.get()), before);
    // The other report ends with this test body while the preview lives on until the fixture is
    // torn down, so it is led back to the fixture's report.
    preview->Connect(report());
}

// Records what the export loop hands it.
class RecordingFilter : public TrpExportFilter {
public:
    using TrpExportFilter::TrpExportFilter;
    String Description() override { return L"Recording"; }
    // True lets the export go on to the pages.
    bool Start() override {
        log.push_back(L"start");
        return true;
    }
    void StartPage(TrpReportPage*, Integer Index) override { log.push_back(L"page " + IntToStr(Index)); }
    // Logs the page background and memos as name, trimmed text and whole-pixel top, for example
    // "Value 4 @20". Other objects are passed over, which keeps the expected lists short.
    void ExportObject(TrpComponent* Object) override {
        auto* memo = dynamic_cast<TrpMemoView*>(Object);
        if (Object->Name() == L"_pagebackground" || memo)
            log.push_back(Object->Name() + (memo ? L" " + Trim(memo->Text()) : String()) + L" @" +
                          IntToStr(static_cast<Integer>(Object->AbsTop())));
    }
    void FinishPage(TrpReportPage*, Integer Index) override { log.push_back(L"end " + IntToStr(Index)); }
    void Finish() override { log.push_back(L"finish"); }
    std::vector<String> log;
};

TEST_F(PreparedReport, ExportPagesHandsTheChosenPagesObjectByObject) {
    RecordingFilter filter(nullptr);
    // With the dialog on, the export would stop and wait for a user.
    filter.ShowDialog = false;
    // The user's page numbers count from 1, while the filter is handed an index from 0. Page 2 is
    // therefore logged as "page 1" and "end 1".
    filter.PageNumbers = L"2";
    EXPECT_TRUE(b.report->PreviewPages()->ExportPages(&filter));
    EXPECT_EQ(filter.Report, b.report.get());
    // The order matters as much as the content: background first, then the objects of group B from
    // top to bottom, all between one start and one finish.
    EXPECT_EQ(filter.log, (std::vector<String>{L"start", L"page 1", L"_pagebackground @0", L"GroupText B @0",
                                               L"Value 4 @20", L"Value 5 @120", L"end 1", L"finish"}));
    // A page list that is no list fails: logged and reported, nothing exported.
    b.report->EngineOptions()->SetNewSilentMode(simSilent);
    // Emptied so that the check below speaks for the second export alone.
    filter.log.clear();
    // The list begins with a valid page, yet the empty and the non-numeric entry must refuse it as
    // a whole, before Start is called.
    filter.PageNumbers = L"2,,x";
    EXPECT_FALSE(b.report->PreviewPages()->ExportPages(&filter));
    EXPECT_TRUE(filter.log.empty());
    EXPECT_EQ(b.report->ErrorLog()->Count(), 1);
}

// The preview window lists the registered filters in its export menu; an item exports.
class PreviewWindowExport : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(BuildGroupedReport(b));
        b.report->PreviewOptions()->Maximized = false;
        filter.ShowDialog = false;
        // The registry outlives the test, so the fixture owns the item it adds and destroys it at
        // the end.
        item.reset(static_cast<TrpExportFilterItem*>(rpExportFilters().Add()));
        item->Filter = &filter;
    }
    // Has to be called through ASSERT_NO_FATAL_FAILURE, like the builder above, because its ASSERT
    // only leaves this function.
    void Open() {
        window.reset(CreateForm<TrpPreviewForm>(nullptr));
        window->ApplyPreviewOptions(b.report.get());
        window->Show();
        ASSERT_TRUE(qvtest::ShowInFront(window->Handle()));
    }
    // Members are destroyed in reverse order: the window goes first, then the menu's filter item,
    // the filter and the report they refer to, and the pump last.
    qvtest::ScopedMessagePump pump{&qvtest::PumpApplication};
    ReportBuilder b;
    RecordingFilter filter{nullptr};
    std::unique_ptr<TrpExportFilterItem> item;
    std::unique_ptr<TrpPreviewForm> window;
};

TEST_F(PreviewWindowExport, MenuListsTheFilterAndItsItemExports) {
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_TRUE(window->ExportB->Visible());
    EXPECT_EQ(window->ExportB->DropdownMenu(), window->ExportPopup);
    // Expects the fixture's filter to be the only one registered in this test program.
    ASSERT_EQ(window->ExportPopup->Items()->Count(), 1);
    TMenuItem* menuItem = window->ExportPopup->Items()->Items(0);
    // The caption is the filter's Description with three dots added.
    EXPECT_EQ(menuItem->Caption(), L"Recording...");
    window->Preview()->SetPageNo(3);
    // Limits the export to the page the preview shows. That is page 3, which reaches the filter as
    // index 2.
    filter.CurPage = true;
    menuItem->Click();
    ASSERT_FALSE(filter.log.empty());
    // Entry 0 is "start", so entry 1 is the first page exported.
    EXPECT_EQ(filter.log[1], L"page 2");
    EXPECT_EQ(filter.log.back(), L"finish");
    EXPECT_FALSE(window->Preview()->Locked());
    // Without the export button allowed it stays hidden.
    b.report->PreviewOptions()->Buttons = TrpPreviewButtons{pbPrint};
    // The options are applied again because the window takes over a changed button set in this
    // call.
    window->ApplyPreviewOptions(b.report.get());
    EXPECT_FALSE(window->ExportB->Visible());
}

}  // namespace

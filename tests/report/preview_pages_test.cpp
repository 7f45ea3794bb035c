// Prepared pages: aliases, stored differences, page objects built back from
// them, the page cache, the file cache, pass marks, cutting and pasting, anchors.
#include <gtest/gtest.h>

#include <cmath>

#include "framework/rtl/string_lists.h"
#include "framework/rtl/strings.h"
#include "report/prepared/preview_pages.h"
#include "report/xml/xml_document.h"
#include "tests/report/engine_fixture.h"

namespace {

// Hears of the components it watches being freed.
class FreeWatch : public TComponent {
public:
    // It has no owner, so a test can keep it as a local variable.
    FreeWatch() : TComponent(nullptr) {}
    std::vector<TComponent*> freed;

protected:
    // Insertions reach this method as well, so only opRemove is recorded. The component is on its
    // way out by then, so its address is kept for comparing and is not to be followed.
    void Notification(TComponent* AComponent, TOperation Operation) override {
        TComponent::Notification(AComponent, Operation);
        if (Operation == opRemove) freed.push_back(AComponent);
    }
};

// A template of one page with a data band, a memo on that band and a page footer. The engine is
// not run here: the tests change these template objects and append them by hand, so the stored
// pages follow from the calls in the test body.
class PreparedPages : public ::testing::Test {
protected:
    PreparedPages() {
        prepared = static_cast<TrpPreviewPages*>(b.report->PreviewPages());
        if (TrpCustomEngine* engine = b.report->Engine()) engine->FinalPass = true;
        page = b.AddPage(100);
        // Bands take top and height, the memo top, height, left and width. The expected values
        // below rest on these numbers, such as a band bottom of 10 + 30 = 40.
        band = b.AddBand<TrpMasterData>(page, L"MasterData1", 10, 30);
        memo = b.AddMemo(band, L"Memo1", L"Channel", 5, 20, 4, 100);
        footer = b.AddBand<TrpPageFooter>(page, L"PageFooter1", 300, 40);
    }

    // Has to come before OpenPage and AppendObject: it gives the template objects their aliases
    // and the copies they are compared with. Whatever a test changes afterwards shows up as a
    // stored difference.
    void Register() {
        prepared->OpenRun();
        prepared->RegisterSourcePage(page);
    }
    // Reaches past PageObject into the stored XML, so a test can see or alter an element without
    // building the page. Index counts from 0.
    TrpXMLItem* PageElement(Integer Index) {
        return prepared->Document().Root()->FindItem("previewpages")->Items(Index);
    }

    ReportBuilder b;
    TrpPreviewPages* prepared;
    TrpReportPage* page;
    TrpMasterData* band;
    TrpMemoView* memo;
    TrpPageFooter* footer;
};

TEST_F(PreparedPages, DictionaryGivesFreshAliasesPerPrefix) {
    TrpDictionary d;
    EXPECT_EQ(d.CreateUniqueName(L"m"), L"m1");
    // With three names taken the next is m4, while the other prefix still starts at 1. Asking for
    // a name does not reserve it: CreateUniqueName gives m4, and AddUnique then gets m4 again and
    // stores it.
    for (const wchar_t* alias : {L"m1", L"m2", L"m3"}) d.Add(alias, String(L"Page0.") + alias, nullptr);
    EXPECT_EQ(d.CreateUniqueName(L"m"), L"m4");
    EXPECT_EQ(d.CreateUniqueName(L"b"), L"b1");
    TObject marker;
    EXPECT_EQ(d.AddUnique(L"m", L"Page0.Memo9", &marker), L"m4");
    EXPECT_EQ(d.GetObject(L"M4"), &marker);  // case ignored
    EXPECT_EQ(d.GetSourceName(L"m4"), L"Page0.Memo9");
    EXPECT_EQ(d.GetObject(L"m5"), nullptr);
    EXPECT_EQ(d.GetSourceName(L"m5"), L"");
}

TEST_F(PreparedPages, SourcePagesGiveEveryObjectAnAlias) {
    Register();
    ASSERT_EQ(prepared->SourcePages().size(), 1u);
    TrpReportPage* copy = prepared->SourcePages()[0];
    // SourceObject links both ways: from the copy to the template object, and from the template
    // object to its copy.
    EXPECT_EQ(copy->SourceObject, page);
    ASSERT_NE(band->SourceObject, nullptr);
    EXPECT_EQ(band->SourceObject->SourceObject, band);
    // Numbers run per prefix, so the memo between the two bands does not use up a band number.
    EXPECT_EQ(band->Alias, L"b1");
    EXPECT_EQ(footer->Alias, L"b2");
    EXPECT_EQ(memo->Alias, L"m1");
    EXPECT_EQ(prepared->Dictionary().GetSourceName(L"m1"), L"Page0.Memo1");
    EXPECT_EQ(prepared->Dictionary().GetObject(L"m1"), memo->SourceObject);
    // The copy's full text is kept once, in its BaseName.
    EXPECT_EQ(memo->SourceObject->BaseName().rfind(L"TrpMemoView ", 0), 0u);
}

TEST_F(PreparedPages, ElementsHoldOnlyTheDifferencesAndBandsAlwaysTheirTop) {
    Register();
    prepared->OpenPage(page);
    // Nothing has changed since registering, yet the top is written, equal to the copy's or not.
    prepared->AppendObject(band);
    memo->SetText(L"CH2");
    memo->SetHeight(35);
    band->SetTop(120);
    prepared->AppendObject(band);

    TrpXMLItem* stored = PageElement(0);
    EXPECT_EQ(stored->Name, "page0");
    ASSERT_EQ(stored->Count(), 2);
    EXPECT_EQ(stored->Items(0)->Name, "b1");
    EXPECT_EQ(stored->Items(0)->Text, "t=\"10\"");
    ASSERT_EQ(stored->Items(0)->Count(), 1);
    EXPECT_EQ(stored->Items(0)->Items(0)->Name, "m1");
    // A memo always carries its text.
    EXPECT_EQ(stored->Items(0)->Items(0)->Text, "u=\"Channel\"");
    EXPECT_EQ(stored->Items(1)->Text, "t=\"120\"");
    const AnsiString changed = stored->Items(1)->Items(0)->Text;
    // Height went from 20 to 35 and is stored; left 4 and top 5 are as in the copy and stay out.
    EXPECT_NE(changed.find("h=\"35\""), AnsiString::npos) << changed;
    EXPECT_EQ(changed.find("l="), AnsiString::npos) << changed;
    EXPECT_EQ(changed.find("t="), AnsiString::npos) << changed;

    // An invisible object is not stored, nor is what it holds.
    band->SetVisible(false);
    prepared->AppendObject(band);
    EXPECT_EQ(stored->Count(), 2);
}

TEST_F(PreparedPages, PageObjectRebuildsEqualObjects) {
    Register();
    prepared->OpenPage(page);
    // Set after Register, so text and size have to travel through the stored differences to reach
    // the built memo.
    memo->SetText(L"频道 12");
    memo->Font()->SetSize(14);
    band->SetTop(60);
    prepared->AppendObject(band);
    prepared->CloseRun();

    TrpReportPage* built = prepared->PageObject(0);
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->PaperHeight(), 100);
    // Only the band was appended, so the template's footer is not on the built page.
    ASSERT_EQ(built->Objects().size(), 1u);
    TrpComponent* builtBand = built->Objects()[0];
    EXPECT_EQ(builtBand->ClassType(), TrpMasterData::StaticClass());
    EXPECT_EQ(builtBand->Name(), L"MasterData1");
    EXPECT_EQ(builtBand->Top(), 60);
    EXPECT_EQ(builtBand->Height(), 30);
    ASSERT_EQ(builtBand->Objects().size(), 1u);
    auto* builtMemo = dynamic_cast<TrpMemoView*>(builtBand->Objects()[0]);
    ASSERT_NE(builtMemo, nullptr);
    EXPECT_EQ(builtMemo->Name(), L"Memo1");
    EXPECT_EQ(builtMemo->Text(), memo->Text());
    EXPECT_EQ(builtMemo->Font()->Size(), 14);
    // No "l" stored: the source object's Left.
    EXPECT_EQ(builtMemo->Left(), 4);
    EXPECT_EQ(builtMemo->Top(), 5);
    EXPECT_EQ(builtMemo->Width(), 100);
    // The size is in pixels, rounded from a sheet 210 mm wide and 100 mm high.
    EXPECT_EQ(prepared->PageSize(0), TPoint(std::lround(210 * kPixelsPerMm), std::lround(100 * kPixelsPerMm)));
}

// A page element names its source page; a name that names none (pages read from
// a file may say anything) gives no page instead of reading outside the list.
TEST_F(PreparedPages, PageObjectRefusesSourcePagesThatDoNotExist) {
    Register();
    prepared->OpenPage(page);
    prepared->AppendObject(band);
    prepared->CloseRun();
    const struct {
        const char* name;
        bool built;
    } cases[] = {{"page0", true},  {"page1", false}, {"page99999", false}, {"page-1", false},
                 {"pagex", false}, {"page", false},  {"page00000", true},  {"page2147483648", false}};
    // Leading zeros still read as page 0. The last name holds 2147483648, one more than a signed
    // 32-bit integer can hold, and must not wrap round to some index.
    for (const auto& c : cases) {
        PageElement(0)->Name = c.name;
        TrpReportPage* built = prepared->PageObject(0);
        EXPECT_EQ(built != nullptr, c.built) << c.name;
        EXPECT_EQ(prepared->PageSize(0).X > 0, c.built) << c.name;
        // Without this the next round could be handed the page built under the previous name. The
        // empty page goes in at 0 and is removed again, so the renamed element is back at index 0.
        prepared->InsertEmptyPage(0);  // empties the cache
        prepared->RemovePage(0);
    }
    EXPECT_EQ(prepared->PageObject(1), nullptr);
    EXPECT_EQ(prepared->PageObject(-1), nullptr);
    EXPECT_EQ(prepared->PageSize(1), TPoint(0, 0));
}

TEST_F(PreparedPages, CacheKeepsFiftyPagesAndFreesTheOldest) {
    Register();
    for (int i = 0; i < 55; ++i) {
        prepared->OpenPage(page);
        prepared->AppendObject(band);
    }
    prepared->CloseRun();
    FreeWatch watch;
    TrpReportPage* first = prepared->PageObject(0);
    first->FreeNotification(&watch);
    // Pages 0 to 49 fill the cache exactly, so nothing is freed yet.
    for (int i = 1; i < 50; ++i) prepared->PageObject(i);
    EXPECT_EQ(prepared->CachedPages(), 50);
    EXPECT_TRUE(watch.freed.empty());
    // Asking for the first again makes it the most recent: the second goes next.
    EXPECT_EQ(prepared->PageObject(0), first);
    // The 51st page pushes out page 1, since page 0 was just asked for. Pages 51 to 54 then push
    // out 2 to 5.
    prepared->PageObject(50);
    EXPECT_TRUE(watch.freed.empty());
    for (int i = 51; i < 55; ++i) prepared->PageObject(i);
    EXPECT_EQ(prepared->CachedPages(), 50);
    ASSERT_EQ(watch.freed.size(), 0u);
    // The oldest are now 6 to 49, then page 0. Asking for 1 to 44 frees those 44 pages one by one,
    // and asking for 45 frees page 0. It is not asked for again, so it is heard of once.
    for (int i = 1; i < 55; ++i) prepared->PageObject(i);
    ASSERT_EQ(watch.freed.size(), 1u);
    EXPECT_EQ(watch.freed[0], first);
}

TEST_F(PreparedPages, FileCacheSwapsAllButTheFirstTwoPages) {
    b.report->EngineOptions()->SetUseFileCache(true);
    b.report->EngineOptions()->SetMaxMemSize(1);
    Register();
    const String text(4000, L'x');
    for (int p = 0; p < 6; ++p) {
        prepared->OpenPage(page);
        for (int i = 0; i < 300; ++i) {
            // Each page gets 300 memos of 4001 characters, about 1.2 million in all, to go over
            // the memory limit. The last digit tells the pages apart.
            memo->SetText(text + IntToStr(p));
            prepared->AppendObject(band);
        }
    }
    prepared->CloseRun();
    // After the run the two pages at either end are in memory and the middle two are swapped out.
    EXPECT_TRUE(PageElement(0)->Loaded);
    EXPECT_TRUE(PageElement(1)->Loaded);
    EXPECT_FALSE(PageElement(2)->Loaded);
    EXPECT_FALSE(PageElement(3)->Loaded);
    EXPECT_TRUE(PageElement(4)->Loaded);
    EXPECT_TRUE(PageElement(5)->Loaded);
    EXPECT_FALSE(prepared->Document().TempFileName().empty());
    // Building a page has to work for swapped elements too; the last of the 300 bands shows that
    // the whole page came back.
    for (int p = 0; p < 6; ++p) {
        TrpReportPage* built = prepared->PageObject(p);
        ASSERT_NE(built, nullptr);
        ASSERT_EQ(built->Objects().size(), 300u);
        const String builtText = static_cast<TrpMemoView*>(built->Objects()[299]->Objects()[0])->Text();
        EXPECT_TRUE(builtText == text + IntToStr(p) + L"\r\n") << p;
    }
}

TEST_F(PreparedPages, RollBackToThePassStart) {
    Register();
    // A pass from nothing: everything goes but the anchors.
    prepared->MarkPassStart();
    prepared->OpenPage(page);
    prepared->AppendObject(band);
    prepared->OpenPage(page);
    prepared->AddAnchor(L"Totals");
    prepared->RollBackPass();
    EXPECT_EQ(prepared->PageCount(), 0);
    EXPECT_EQ(prepared->CurPage, -1);
    // Anchor pages count from 1 and names ignore case. The anchor was set on the second page, and
    // its number outlives that page; an unknown name gives 1.
    EXPECT_EQ(prepared->GetAnchorPage(L"TOTALS"), 2);
    EXPECT_EQ(prepared->GetAnchorPage(L"missing"), 1);

    // A pass that starts on a page holding objects keeps them.
    prepared->OpenPage(page);
    prepared->AppendObject(band);
    prepared->AppendObject(footer);
    // The mark falls after two objects on page 0, so the third object and the whole second page
    // are what the rollback takes away.
    prepared->MarkPassStart();
    prepared->AppendObject(band);
    prepared->OpenPage(page);
    prepared->AppendObject(band);
    prepared->RollBackPass();
    EXPECT_EQ(prepared->PageCount(), 1);
    EXPECT_EQ(prepared->CurPage, 0);
    EXPECT_EQ(prepared->CurrentPosition(), 2);
}

TEST_F(PreparedPages, BottomBandsFromAndCutAndPaste) {
    Register();
    prepared->OpenPage(page);
    EXPECT_EQ(prepared->CurrentBottom(), 0);
    EXPECT_FALSE(prepared->HasBandFrom(band));
    prepared->AppendObject(band);  // 10 + 30
    band->SetTop(100);
    band->SetHeight(45);
    prepared->AppendObject(band);  // 100 + 45
    band->SetTop(145);
    band->SetLeft(7);
    prepared->AppendObject(band);    // 145 + 45
    prepared->AppendObject(footer);  // not counted
    // The lowest band edge is 145 + 45; the footer, reaching 300 + 40, would otherwise win.
    EXPECT_EQ(prepared->CurrentBottom(), 190);
    EXPECT_TRUE(prepared->HasBandFrom(band));
    // Any page footer counts as the same.
    auto* otherFooter = b.AddBand<TrpPageFooter>(page, L"PageFooter2", 0, 10);
    // This footer was added after registering and never appended, so it can only match by its
    // kind. The header below has no such match.
    EXPECT_TRUE(prepared->HasBandFrom(otherFooter));
    EXPECT_FALSE(prepared->HasBandFrom(b.AddBand<TrpHeader>(page, L"Header1", 0, 10)));

    // Cuts from position 1 on: two bands and the footer go, and the first band leaves a bottom of
    // 10 + 30.
    EXPECT_EQ(prepared->CutTail(1), 1);
    EXPECT_EQ(prepared->CurrentBottom(), 40);
    prepared->OpenPage(page);
    prepared->PasteCut(20, 0);
    // The element that held the cut objects must be gone once they are pasted.
    EXPECT_EQ(prepared->Document().Root()->Find("cutted"), -1);
    ASSERT_EQ(prepared->CurrentPosition(), 3);
    TrpXMLItem* moved = PageElement(1);
    EXPECT_EQ(moved->Items(0)->Attribute("t"), "20");
    EXPECT_EQ(moved->Items(0)->Attribute("l"), "0");
    // The first pasted band lands at 20 and the others keep their distance from it: 145 - 100 =
    // 45, so 65.
    EXPECT_EQ(moved->Items(1)->Attribute("t"), "65");
    EXPECT_EQ(moved->Items(1)->Attribute("l"), "7");
    // 65 + 45, with the pasted footer again left out.
    EXPECT_EQ(prepared->CurrentBottom(), 110);
}

}  // namespace

// The report component tree: parents apart from owners, inherited fonts, names
// unique per report, restrictions, arranging, difference texts, copying.
#include <gtest/gtest.h>

#include <algorithm>

#include "framework/rtl/streams.h"
#include "framework/vcl/graphics.h"
#include "report/support/report_resources.h"
#include "tests/report/report_fixture.h"

namespace {

std::vector<TrpComponent*> Children(TrpComponent* c) { return c->Objects(); }

// A memo that notes, as it is freed, its name and the names its parent still
// lists (sorted), frees its victim, and may make a new child of its parent.
class TFreeingMemo : public TTestMemo {
    QV_CLASS(TFreeingMemo, TTestMemo)
public:
    explicit TFreeingMemo(TComponent* AOwner) : TTestMemo(AOwner) {}
    // (The tests that make every registered class make one without a parent.)
    ~TFreeingMemo() override {
        if (!freed) return;
        std::vector<String> listed;
        for (TrpComponent* c : Parent()->Objects()) listed.push_back(c->Name());
        std::sort(listed.begin(), listed.end());
        freed->emplace_back(Name(), listed);
        delete victim;
        if (makesChild) {
            auto* late = new TFreeingMemo(Parent());
            late->SetName(L"Late");
            late->freed = freed;
        }
    }
    std::vector<std::pair<String, std::vector<String>>>* freed = nullptr;
    TrpComponent* victim = nullptr;
    bool makesChild = false;
};

}  // namespace

QV_DEFINE_CLASS(TFreeingMemo) {}

TEST(ReportTree, ObjectMadeInsideAParentIsItsLastChildOwnedByTheReport) {
    TTestReport t;
    EXPECT_EQ(t.Memo->Parent(), t.Band);
    EXPECT_EQ(t.Memo->Owner(), t.Report);
    EXPECT_EQ(t.Band->Owner(), t.Report);
    EXPECT_EQ(t.Memo->Report(), t.Report);
    EXPECT_EQ(t.Memo->Page(), t.Page);
    EXPECT_TRUE(t.Memo->ParentFont());
    auto* second = new TTestMemo(t.Band);
    EXPECT_EQ(Children(t.Band), (std::vector<TrpComponent*>{t.Memo, second}));
    EXPECT_EQ(t.Report->AllObjects(), (std::vector<TrpComponent*>{t.Page, t.Band, t.Memo, second}));
    EXPECT_EQ(t.Report->FindObject(L"memo1"), t.Memo);

    // An object made with a plain owner has no parent.
    TComponent owner(nullptr);
    auto* loose = new TTestMemo(&owner);
    EXPECT_EQ(loose->Owner(), &owner);
    EXPECT_EQ(loose->Parent(), nullptr);
    EXPECT_EQ(loose->Report(), nullptr);
}

TEST(ReportTree, ReparentingMovesTheObjectAndItTakesTheNewParentsFont) {
    TTestReport t;
    auto* band2 = new TTestBand(t.Page);
    band2->Font()->SetSize(20);
    EXPECT_FALSE(band2->ParentFont());
    t.Memo->SetParent(band2);
    EXPECT_TRUE(Children(t.Band).empty());
    EXPECT_EQ(Children(band2), std::vector<TrpComponent*>{t.Memo});
    EXPECT_EQ(t.Memo->Font()->Size(), 20);
    EXPECT_TRUE(t.Memo->ParentFont());
    EXPECT_THROW(band2->SetParent(t.Memo), EInvalidOperation);
    delete band2;
    EXPECT_EQ(t.Report->FindObject(L"Memo1"), nullptr);
}

TEST(ReportTree, FontChangesCascadeToChildrenThatUseTheirParentsFont) {
    TTestReport t;
    auto* own = new TTestMemo(t.Band);
    own->Font()->SetName(L"Courier New");
    t.Page->Font()->SetSize(14);
    EXPECT_FALSE(t.Page->ParentFont());
    EXPECT_EQ(t.Band->Font()->Size(), 14);
    EXPECT_EQ(t.Memo->Font()->Size(), 14);
    EXPECT_TRUE(t.Memo->ParentFont());
    EXPECT_EQ(own->Font()->Size(), 10);  // its own font stays
    EXPECT_FALSE(own->ParentFont());
    own->SetParentFont(true);
    EXPECT_EQ(own->Font()->Size(), 14);
    EXPECT_EQ(own->Font()->Name(), L"Arial");
}

TEST(ReportTree, NamesAreUniqueWithinOneReportOnly) {
    TTestReport t;
    auto* other = new TTestMemo(t.Band);
    try {
        other->SetName(L"memo1");
        FAIL() << "renamed to a taken name";
    } catch (const EComponentError& e) {
        EXPECT_EQ(e.Message(), Resources().Get(L"prDupl"));
        EXPECT_NE(e.Message(), L"prDupl");
    }
    EXPECT_EQ(other->Name(), L"");
    TTestReport second;
    EXPECT_NO_THROW(second.Memo->SetName(L"Band1x"));
    auto* inSecond = new TTestMemo(second.Band);
    EXPECT_NO_THROW(inSecond->SetName(L"Page2"));
    TTestMemo loose(nullptr);
    EXPECT_NO_THROW(loose.SetName(L"Memo1"));
}

TEST(ReportTree, MakeUniqueNameTakesTheFirstFreeNumber) {
    TTestReport t;
    auto* third = new TTestMemo(t.Band);
    third->SetName(L"Memo3");
    auto* fresh = new TTestMemo(t.Band);
    fresh->MakeUniqueName();
    EXPECT_EQ(fresh->Name(), L"Memo2");
    auto* band = new TTestBand(t.Page);
    band->MakeUniqueName();
    EXPECT_EQ(band->Name(), L"TTestBand1");

    // Numbers given out are taken until their objects go or are renamed.
    std::vector<TTestMemo*> memos;
    for (int i = 0; i < 4; ++i) {
        memos.push_back(new TTestMemo(t.Band));
        memos.back()->MakeUniqueName();
    }
    EXPECT_EQ(memos.back()->Name(), L"Memo7");
    delete memos[1];                // Memo5
    memos[2]->SetName(L"Renamed");  // Memo6
    auto* next = new TTestMemo(t.Band);
    next->MakeUniqueName();
    EXPECT_EQ(next->Name(), L"Memo5");
    next = new TTestMemo(t.Band);
    next->MakeUniqueName();
    EXPECT_EQ(next->Name(), L"Memo6");
    next = new TTestMemo(t.Band);
    next->MakeUniqueName();
    EXPECT_EQ(next->Name(), L"Memo8");
    // A base name that ends in a digit: "Band41" is "Band4" and 1.
    std::vector<TTestBand*> bands;
    for (int i = 0; i < 2; ++i) {
        bands.push_back(new TTestBand(t.Page));
        bands.back()->SetBaseName(L"Band4");
        bands.back()->MakeUniqueName();
    }
    EXPECT_EQ(bands.back()->Name(), L"Band42");
    delete bands[0];
    auto* again = new TTestBand(t.Page);
    again->SetBaseName(L"Band4");
    again->MakeUniqueName();
    EXPECT_EQ(again->Name(), L"Band41");
}

// The report finds taken names through an index it keeps while objects come,
// go, move and are renamed; each step checks which names are taken after it.
TEST(ReportTree, TakenNamesFollowObjectsThatComeGoMoveAndAreRenamed) {
    TTestReport t;
    auto taken = [&](const wchar_t* name) {
        TTestMemo probe(nullptr);
        probe.SetParent(t.Report);
        try {
            probe.SetName(name);
        } catch (const EComponentError&) {
            return true;
        }
        return false;
    };
    ASSERT_TRUE(taken(L"MEMO1"));  // the index is made here

    auto* renamed = new TTestMemo(t.Band);
    renamed->SetName(L"Old");
    renamed->SetName(L"New");
    EXPECT_FALSE(taken(L"Old"));
    EXPECT_TRUE(taken(L"new"));

    // An object owned elsewhere counts once it is in the report's tree.
    TComponent elsewhere(nullptr);
    auto* foreign = new TTestMemo(&elsewhere);
    foreign->SetName(L"Foreign");
    EXPECT_FALSE(taken(L"Foreign"));
    foreign->SetParent(t.Band);
    EXPECT_TRUE(taken(L"Foreign"));
    foreign->SetParent(nullptr);
    EXPECT_FALSE(taken(L"Foreign"));

    // A band moved to another report takes its memo's name along.
    TTestReport other;
    auto* moved = new TTestBand(t.Page);
    moved->SetName(L"Moved");
    auto* inside = new TTestMemo(moved);
    inside->SetName(L"Inside");
    moved->SetParent(other.Page);
    EXPECT_FALSE(taken(L"Inside"));
    EXPECT_THROW(other.Memo->SetName(L"Inside"), EComponentError);
    moved->SetParent(t.Page);
    EXPECT_TRUE(taken(L"Inside"));
    EXPECT_NO_THROW(other.Memo->SetName(L"Inside"));

    delete renamed;
    EXPECT_FALSE(taken(L"New"));
    // Saving and loading a band takes its name off for a while only.
    TMemoryStream stream;
    moved->SaveToStream(&stream);
    stream.SetPosition(0);
    moved->LoadFromStream(&stream);
    EXPECT_TRUE(taken(L"Moved"));
    EXPECT_TRUE(taken(L"Inside"));
    // The report itself may not take the name of one of its objects.
    EXPECT_THROW(t.Report->SetName(L"Band1"), EComponentError);
    t.Report->Clear();
    EXPECT_FALSE(taken(L"Memo1"));
}

// Clear frees the first child first; each leaves its parent's list as it goes,
// also one freed by another from the middle of the list, and a child made
// meanwhile is freed last. A report freed whole frees each object once.
TEST(ReportTree, ClearFreesTheFirstChildFirstAndEachOnce) {
    using Freed = std::vector<std::pair<String, std::vector<String>>>;
    Freed freed;
    TTestReport t;
    std::vector<TFreeingMemo*> memos;
    for (const wchar_t* name : {L"F1", L"F2", L"F3", L"F4", L"F5"}) {
        memos.push_back(new TFreeingMemo(t.Band));
        memos.back()->SetName(name);
        memos.back()->freed = &freed;
    }
    memos[1]->victim = memos[3];  // F2 frees F4, then makes Late
    memos[1]->makesChild = true;
    const int owned = t.Report->ComponentCount();
    t.Band->Clear();
    const Freed expected = {
        {L"F1", {L"F1", L"F2", L"F3", L"F4", L"F5"}},
        {L"F2", {L"F2", L"F3", L"F4", L"F5"}},
        {L"F4", {L"F2", L"F3", L"F4", L"F5"}},  // F2 leaves its parent after its own destructor
        {L"F3", {L"F3", L"F5", L"Late"}},
        {L"F5", {L"F5", L"Late"}},
        {L"Late", {L"Late"}},
    };
    EXPECT_EQ(freed, expected);
    EXPECT_TRUE(Children(t.Band).empty());
    EXPECT_EQ(t.Report->ComponentCount(), owned - 6);  // Memo1 and the five; Late came and went
    EXPECT_EQ(t.Report->FindComponent(L"F3"), nullptr);
    auto* again = new TTestMemo(t.Band);
    EXPECT_NO_THROW(again->SetName(L"F3"));
    EXPECT_EQ(Children(t.Band), std::vector<TrpComponent*>{again});

    freed.clear();
    {
        TTestReport u;
        std::vector<TFreeingMemo*> made;
        for (const wchar_t* name : {L"G1", L"G2", L"G3"}) {
            made.push_back(new TFreeingMemo(u.Band));
            made.back()->SetName(name);
            made.back()->freed = &freed;
        }
        made[0]->victim = made[2];
    }
    ASSERT_EQ(freed.size(), 3u);
    EXPECT_EQ(freed[0].first, L"G1");
    EXPECT_EQ(freed[1].first, L"G3");
    EXPECT_EQ(freed[2].first, L"G2");
}

TEST(ReportTree, RestrictionsHoldOnlyForObjectsTheDesignerMade) {
    TTestReport t;
    t.Memo->SetRestrictions(TrpRestrictions{rfDontMove, rfDontSize});
    t.Memo->SetBounds(5, 6, 7, 8);
    EXPECT_EQ(t.Memo->Left(), 5);
    TrpComponent* designed = TrpComponent::CreateForDesigner(TTestMemo::StaticClass(), t.Band, 0);
    designed->SetBounds(1, 2, 3, 4);
    designed->SetRestrictions(TrpRestrictions{rfDontMove});
    designed->SetBounds(10, 20, 30, 40);
    EXPECT_EQ(designed->Left(), 1);
    EXPECT_EQ(designed->Top(), 2);
    EXPECT_EQ(designed->Width(), 30);
    designed->SetRestrictions(TrpRestrictions{rfDontSize});
    designed->SetBounds(10, 20, 50, 60);
    EXPECT_EQ(designed->Left(), 10);
    EXPECT_EQ(designed->Width(), 30);
}

TEST(ReportTree, AbsolutePositionsStopAtADialogPage) {
    TTestReport t;
    t.Page->SetLeft(100);
    t.Band->SetBounds(10, 20, 500, 40);
    t.Memo->SetBounds(1, 2, 3, 4);
    EXPECT_EQ(t.Memo->AbsLeft(), 111);
    EXPECT_EQ(t.Memo->AbsTop(), 22);
    EXPECT_EQ(t.Memo->AbsoluteRect(), MakeRect(111, 22, 114, 26));
    auto* dialog = new TTestDialogPage(t.Report);
    dialog->SetLeft(300);
    auto* control = new TTestMemo(dialog);
    control->SetLeft(7);
    EXPECT_EQ(control->AbsLeft(), 7);
}

TEST(ReportTree, FloatsDifferAboveTheThreshold) {
    struct Case {
        Extended a, b;
        bool differ;
    };
    for (const Case& c : {Case{1.0L, 1.00005L, false}, Case{1.0L, 1.0002L, true}, Case{2.0L, 1.9998L, true},
                          Case{0.0L, 0.0L, false}, Case{0.0L, 0.0001L, false}})
        EXPECT_EQ(FloatsDiffer(c.a, c.b), c.differ) << static_cast<double>(c.b);
}

TEST(ReportTree, BaseDiffTextNamesWhatDiffersFromTheReference) {
    TTestReport t;
    auto* ref = new TTestMemo(t.Band);
    t.Memo->SetBounds(10, 20, 30, 40);
    ref->SetBounds(10, 20, 30, 40);
    EXPECT_EQ(t.Memo->BaseDiffText(ref), "");
    t.Memo->SetBounds(11.5L, 20, 31, 41);
    t.Memo->SetVisible(false);
    t.Memo->SetTag(7);
    EXPECT_EQ(t.Memo->BaseDiffText(ref), " l=\"11.5\" w=\"31\" h=\"41\" Visible=\"0\" Tag=\"7\"");
    t.Memo->SetAlign(baLeft);
    t.Memo->SetAutoWidth(true);
    EXPECT_EQ(t.Memo->BaseDiffText(ref), " h=\"41\" Visible=\"0\" Tag=\"7\"");
    t.Memo->Font()->SetSize(12);
    t.Memo->Font()->SetStyle(TFontStyles{fsBold, fsUnderline});
    t.Memo->Font()->SetName(L"A&B");
    EXPECT_EQ(t.Memo->BaseDiffText(ref),
              " h=\"41\" Visible=\"0\" Font.Name=\"A&#38;B\" Font.Size=\"12\" Font.Style=\"5\" ParentFont=\"0\" "
              "Tag=\"7\"");
    // A band always says where its top is.
    auto* band = new TTestBand(t.Page);
    EXPECT_EQ(band->BaseDiffText(t.Band), " t=\"0\"");
}

TEST(ReportTree, ArrangeChildrenPlacesViewsByTheirAlign) {
    struct Case {
        const char* name;
        TrpAlign align;
        Extended left, top, width, height;  // the view before
        Extended expLeft, expTop, expWidth, expHeight;
    };
    // The band is 200 x 50; a fixed view stands at 50..80 on the same row.
    const Case cases[] = {
        {"left: against the view on its left", baLeft, 120, 0, 20, 10, 80, 0, 20, 10},
        {"left: no view on its left", baLeft, 30, 0, 10, 10, 0, 0, 10, 10},
        {"left: another row", baLeft, 120, 30, 20, 10, 0, 30, 20, 10},
        {"right: against the view on its right", baRight, 10, 0, 20, 10, 30, 0, 20, 10},
        {"right: no view on its right", baRight, 100, 0, 20, 10, 180, 0, 20, 10},
        {"width: from its neighbour to the band's edge", baWidth, 100, 0, 20, 10, 80, 0, 120, 10},
        {"center", baCenter, 0, 5, 40, 10, 80, 5, 40, 10},
        {"bottom", baBottom, 3, 0, 40, 10, 3, 40, 40, 10},
        {"client", baClient, 3, 4, 5, 6, 0, 0, 200, 50},
    };
    for (const Case& c : cases) {
        TTestReport t;
        t.Band->SetBounds(0, 0, 200, 50);
        t.Memo->SetBounds(50, 0, 30, 10);
        auto* view = new TTestMemo(t.Band);
        view->SetBounds(c.left, c.top, c.width, c.height);
        view->SetAlign(c.align);
        t.Band->ArrangeChildren();
        EXPECT_EQ(view->Left(), c.expLeft) << c.name;
        EXPECT_EQ(view->Top(), c.expTop) << c.name;
        EXPECT_EQ(view->Width(), c.expWidth) << c.name;
        EXPECT_EQ(view->Height(), c.expHeight) << c.name;
        EXPECT_EQ(t.Memo->Left(), 50) << c.name;
    }
}

TEST(ReportTree, AssignCopiesPropertiesAndDropsTheTargetsChildren) {
    TTestReport t;
    t.Memo->SetBounds(1, 2, 3, 4);
    t.Memo->SetMemoText(L"copied");
    auto* target = new TTestBand(t.Page);
    target->SetName(L"Band2");
    new TTestMemo(target);
    target->Assign(t.Band);
    EXPECT_EQ(target->Name(), L"Band2");
    EXPECT_TRUE(target->Objects().empty());
    auto* copy = new TTestMemo(t.Page);
    copy->SetName(L"Copy");
    copy->Assign(t.Memo);
    EXPECT_EQ(copy->Name(), L"Copy");
    EXPECT_EQ(copy->Left(), 1);
    EXPECT_EQ(copy->Height(), 4);
    EXPECT_EQ(copy->MemoText(), L"copied");
    target->AssignWithChildren(t.Band);
    ASSERT_EQ(target->Objects().size(), 1u);
    EXPECT_EQ(static_cast<TTestMemo*>(target->Objects()[0])->MemoText(), L"copied");
}

TEST(ReportTree, SavingWritesNoRootNameAndLoadingKeepsTheName) {
    TTestReport t;
    TMemoryStream stream;
    t.Band->SaveToStream(&stream);
    const std::string text(static_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
    EXPECT_NE(text.find("<TTestBand Name=\"\""), std::string::npos) << text;
    EXPECT_NE(text.find("<TTestMemo Name=\"Memo1\""), std::string::npos) << text;
    EXPECT_EQ(t.Band->Name(), L"Band1");
    // A root element that names itself does not rename the object.
    TStringStream named("<?xml version=\"1.0\" encoding=\"utf-8\"?><TTestBand Name=\"Other\" h=\"9\"/>");
    t.Band->LoadFromStream(&named);
    EXPECT_EQ(t.Band->Name(), L"Band1");
    EXPECT_EQ(t.Band->Height(), 9);
    EXPECT_TRUE(t.Band->Objects().empty());
}

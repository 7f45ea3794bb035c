// Page controls: pages by click and by Ctrl+Tab, refused changes, hidden tabs.
#include "tests/framework/vcl/window_fixture.h"

#include "framework/vcl/edit_controls.h"
#include "framework/vcl/page_control.h"

using qvtest::ClickAt;
using qvtest::PressKey;
using qvtest::PumpUntil;

namespace {

// Drives a three-page control with simulated clicks and key presses, then checks which page is
// active, which sheets show and how often a change was reported. The fixture builds the form, the
// pages and one edit per page for each test and waits until the form is active before any input is
// sent. Both page events land in one log: its flag answers OnChanging, its counter rises in
// OnChange, so a refused change must leave the counter as it was.
struct TPageLog : TObject {
    int changes = 0;
    bool allow = true;
    void Change(TObject*) { ++changes; }
    void Changing(TObject*, bool& Allow) { Allow = allow; }
};

}  // namespace

class PageTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        form = NewForm(360, 260);
        pages = new TPageControl(form);
        pages->SetParent(form);
        pages->SetBounds(8, 8, 320, 220);
        for (int i = 0; i < 3; ++i) {
            auto* sheet = new TTabSheet(form);
            sheet->SetPageControl(pages);
            sheet->SetCaption(L"Page " + std::to_wstring(i));
            auto* edit = new TEdit(form);
            edit->SetParent(sheet);
            edit->SetBounds(8, 8, 100, 24);
            sheets.push_back(sheet);
            edits.push_back(edit);
        }
        pages->OnChange = TNotifyEvent(&log, &TPageLog::Change);
        pages->OnChanging = TTabChangingEvent(&log, &TPageLog::Changing);
        form->Show();
        ASSERT_TRUE(PumpUntil([&] { return form->Active(); }));
    }
    // The centre of the tab of a page, in the page control's client area.
    TPoint TabCentre(TTabSheet* sheet) {
        // The message counts shown tabs, so it takes TabIndex and not the page's index. A hidden
        // sheet has TabIndex -1 and no rectangle to ask for.
        RECT r{};
        SendMessageW(pages->Handle(), TCM_GETITEMRECT, sheet->TabIndex(), reinterpret_cast<LPARAM>(&r));
        return Point((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    TForm* form = nullptr;
    TPageControl* pages = nullptr;
    std::vector<TTabSheet*> sheets;
    std::vector<TEdit*> edits;
    // Both events hold this object's address, so it must live as long as pages can change.
    TPageLog log;
};

TEST_F(PageTest, AClickOnATabShowsItsPage) {
    EXPECT_EQ(3, pages->PageCount());
    EXPECT_EQ(sheets[0], pages->ActivePage());
    EXPECT_TRUE(sheets[0]->Visible());
    EXPECT_FALSE(sheets[1]->Visible());
    // Pages fill the page area below the tabs.
    EXPECT_EQ(pages->DisplayRect(), sheets[1]->BoundsRect());

    const TPoint tab = TabCentre(sheets[2]);
    EXPECT_EQ(2, pages->IndexOfTabAt(tab.X, tab.Y));
    ClickAt(pages->Handle(), tab.X, tab.Y);
    EXPECT_EQ(sheets[2], pages->ActivePage());
    EXPECT_EQ(2, pages->ActivePageIndex());
    EXPECT_TRUE(IsWindowVisible(sheets[2]->Handle()));
    EXPECT_FALSE(IsWindowVisible(sheets[0]->Handle()));
    EXPECT_EQ(1, log.changes);

    // From here OnChanging answers false, so the click on the first tab must change nothing: still
    // page 2, still one change.
    log.allow = false;
    const TPoint first = TabCentre(sheets[0]);
    ClickAt(pages->Handle(), first.X, first.Y);
    EXPECT_EQ(sheets[2], pages->ActivePage());
    // Asks the native control itself, since its selection could move to the clicked tab while
    // ActivePage stays behind.
    EXPECT_EQ(2, static_cast<Integer>(SendMessageW(pages->Handle(), TCM_GETCURSEL, 0, 0)));
    EXPECT_EQ(1, log.changes);
}

TEST_F(PageTest, CtrlTabTurnsThePagesFromInside) {
    // The focus sits in an edit on the page, so the keys must work from a child and not only from
    // the page control.
    edits[0]->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return edits[0]->Focused(); }));
    PressKey(VK_TAB, {VK_CONTROL});
    EXPECT_EQ(sheets[1], pages->ActivePage());
    EXPECT_EQ(1, log.changes);
    PressKey(VK_TAB, {VK_CONTROL, VK_SHIFT});
    EXPECT_EQ(sheets[0], pages->ActivePage());

    // A hidden tab is passed over; the tab index counts shown tabs only.
    sheets[1]->SetTabVisible(false);
    EXPECT_EQ(2, static_cast<Integer>(SendMessageW(pages->Handle(), TCM_GETITEMCOUNT, 0, 0)));
    EXPECT_EQ(-1, sheets[1]->TabIndex());
    EXPECT_EQ(1, sheets[2]->TabIndex());
    // With page 1 hidden the tabs are pages 0 and 2, so Ctrl+Tab from page 0 lands on page 2,
    // whose tab index is 1.
    pages->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return pages->Focused(); }));
    PressKey(VK_TAB, {VK_CONTROL});
    EXPECT_EQ(sheets[2], pages->ActivePage());
    EXPECT_EQ(1, pages->TabIndex());

    // Moving a page moves its tab; freeing the active page shows another.
    sheets[2]->SetPageIndex(0);
    EXPECT_EQ(0, sheets[2]->TabIndex());
    // The vector still holds the freed pointer, so sheets[2] must not be used after this. The two
    // pages left include the hidden one, as PageCount counts it too.
    delete sheets[2];
    EXPECT_EQ(2, pages->PageCount());
    EXPECT_NE(nullptr, pages->ActivePage());
}

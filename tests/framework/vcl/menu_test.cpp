// Menus: shortcuts through the key pipeline, item state in the native menus,
// commands, owner drawing of the menu bar and of popup menus, popup menus
// driven by messages, access keys of owner-drawn items, shortcut texts.
#include "framework/vcl/gdi_handles.h"
#include "framework/vcl/menus.h"
#include "tests/framework/vcl/window_fixture.h"
#include "tests/support/dialog_driver.h"

using qvtest::DialogDriver;
using qvtest::FindThreadWindow;
using qvtest::PressKey;
using qvtest::PumpUntil;
using qvtest::WindowPixel;
using qvtest::WindowText;

namespace {

// Receiver for the click, measure and draw events of the items under test. One log serves all
// items of a fixture, so its counters add up over the items whose events are bound to it.
class TMenuLog : public TObject {
public:
    std::vector<std::wstring> clicks;
    int measured = 0;
    int drawn = 0;
    Integer defaultWidth = 0;
    std::vector<bool> selected;
    TRect lastRect;
    // Notes the name rather than the pointer, so that expected clicks can be written as a list of
    // names in the order they happened.
    void Click(TObject* Sender) { clicks.push_back(static_cast<TComponent*>(Sender)->Name()); }
    // Width and Height come in holding the size the item would take by itself and go out holding
    // the size wanted. The incoming width is saved before it is overwritten. The height is only
    // ever raised: 19 becomes 24, while 30 stays 30.
    void Measure(TObject*, TCanvas* Canvas, Integer& Width, Integer& Height) {
        ++measured;
        defaultWidth = Width;
        EXPECT_NE(nullptr, Canvas->Handle());
        Width = 70;
        Height = std::max<Integer>(Height, 24);
    }
    // Fills the whole rectangle with one plain colour, so a single pixel tells both that the event
    // did the drawing and in which state: lime when not selected, blue when selected.
    void Draw(TObject*, TCanvas* Canvas, TRect ARect, bool Selected) {
        ++drawn;
        selected.push_back(Selected);
        lastRect = ARect;
        Canvas->Brush()->SetColor(Selected ? clBlue : clLime);
        Canvas->FillRect(ARect);
    }
};

// Looks an item up by command, not by position. A failed lookup is reported as wID 0, which
// callers use to tell that an item has no native entry. The text must be taken through the last
// parameter, because dwTypeData in the returned structure points into a buffer that ends with this
// function.
MENUITEMINFOW NativeInfo(HMENU menu, Word command, std::wstring* text = nullptr) {
    wchar_t buffer[128] = {};
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_STATE | MIIM_FTYPE | MIIM_STRING | MIIM_ID;
    info.dwTypeData = buffer;
    info.cch = 128;
    if (!GetMenuItemInfoW(menu, command, FALSE, &info)) info.wID = 0;
    if (text) *text = buffer;
    return info;
}

}  // namespace

class MenuTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        form = NewForm(300, 200);
        menu = new TMainMenu(form);
        file = Item(menu->Items(), L"File", L"&File");
        newItem = Item(file, L"New", L"&New", ShortCut('N', {ssCtrl}));
        openItem = Item(file, L"Open", L"&Open", ShortCut('O', {ssCtrl}));
        refresh = Item(file, L"Refresh", L"&Refresh", ShortCut(VK_F5, {ssShift}));
        // The line is not kept in a field; tests reach it as file->Items(3), so an item added
        // ahead of it would shift that index.
        Item(file, L"Line", L"-");
        // Visible at this point despite its name; the tests that need it hidden call
        // SetVisible(false) themselves.
        hidden = Item(file, L"Hidden", L"&Hidden", ShortCut('H', {ssCtrl}));
        view = Item(menu->Items(), L"View", L"&View");
        for (int i = 0; i < 3; ++i) {
            // The captions are alike but the names are not, so the log can tell the items apart:
            // radios[2] is logged as Radio3.
            radios[i] = Item(view, (L"Radio" + std::to_wstring(i + 1)).c_str(), L"Radio");
            radios[i]->SetRadioItem(true);
            // Sharing a group is what makes checking one of them clear the others.
            radios[i]->SetGroupIndex(1);
        }
        form->SetMenu(menu);
    }

    // Makes an item owned by the form and appends it to the parent, so the order of the calls
    // gives the positions the tests count on. The click is bound to the log for menu headings and
    // lines too. A shortcut of 0 means none.
    TMenuItem* Item(TMenuItem* parent, const wchar_t* name, const wchar_t* caption, TShortCut shortCut = 0) {
        auto* item = new TMenuItem(form);
        item->SetName(name);
        item->SetCaption(caption);
        item->SetShortCut(shortCut);
        item->OnClick = TNotifyEvent(&log, &TMenuLog::Click);
        parent->Add(item);
        return item;
    }

    TForm* form = nullptr;
    TMainMenu* menu = nullptr;
    TMenuItem* file = nullptr;
    TMenuItem* newItem = nullptr;
    TMenuItem* openItem = nullptr;
    TMenuItem* refresh = nullptr;
    TMenuItem* hidden = nullptr;
    TMenuItem* view = nullptr;
    TMenuItem* radios[3] = {};
    // The items' events hold the address of this object, so it must stay where it is for as long
    // as an item can fire.
    TMenuLog log;
};

TEST_F(MenuTest, ShortcutsRunEnabledVisibleItemsThroughTheKeyPipeline) {
    std::vector<std::wstring> boxLog;
    auto* box = new TTestBox(form);
    box->SetName(L"Box1");
    box->SetParent(form);
    box->Log = &boxLog;
    openItem->SetEnabled(false);
    hidden->SetVisible(false);
    form->Show();
    ASSERT_TRUE(PumpUntil([&] { return form->Active(); }));
    box->SetFocus();

    // The two keys that must do nothing are pressed between the two that must work. Once Refresh,
    // the last, is in the log, a wrong click from Open or Hidden would already stand between the
    // names.
    PressKey('N', {VK_CONTROL});
    PressKey('O', {VK_CONTROL});  // disabled
    PressKey('H', {VK_CONTROL});  // hidden
    PressKey(VK_F5, {VK_SHIFT});
    ASSERT_TRUE(PumpUntil([&] { return log.clicks.size() >= 2; }));
    EXPECT_EQ((std::vector<std::wstring>{L"New", L"Refresh"}), log.clicks);
    // A key a shortcut took does not reach the focused control as a character.
    EXPECT_EQ(std::count(boxLog.begin(), boxLog.end(), L"Box1.KeyPress"), 2);  // Ctrl+O and Ctrl+H only
}

TEST_F(MenuTest, ItemStateIsShownInTheNativeMenus) {
    form->Show();
    const HMENU bar = GetMenu(form->Handle());
    ASSERT_EQ(menu->Handle(), bar);
    ASSERT_EQ(2, GetMenuItemCount(bar));
    EXPECT_EQ(file->Handle(), GetSubMenu(bar, 0));

    std::wstring text;
    // The native text is the caption, a tab and the shortcut's text; the tab makes the system set
    // the shortcut in a column of its own.
    MENUITEMINFOW info = NativeInfo(file->Handle(), newItem->Command(), &text);
    EXPECT_EQ(L"&New\tCtrl+N", text);
    EXPECT_EQ(0u, info.fState & (MFS_CHECKED | MFS_DISABLED));

    // The form is already showing, so these changes have to reach native menus that exist, without
    // a call to rebuild them.
    newItem->SetChecked(true);
    openItem->SetEnabled(false);
    refresh->SetDefault(true);
    EXPECT_NE(0u, NativeInfo(file->Handle(), newItem->Command()).fState & MFS_CHECKED);
    EXPECT_NE(0u, NativeInfo(file->Handle(), openItem->Command()).fState & MFS_DISABLED);
    EXPECT_NE(0u, NativeInfo(file->Handle(), refresh->Command()).fState & MFS_DEFAULT);
    EXPECT_NE(0u, NativeInfo(file->Handle(), file->Items(3)->Command()).fType & MFT_SEPARATOR);

    // Hidden items have no native entry; shown again they are back in place.
    hidden->SetVisible(false);
    // Zero is how NativeInfo reports that no item has this command. Of the five items in File,
    // four are left.
    EXPECT_EQ(0u, NativeInfo(file->Handle(), hidden->Command()).wID);
    EXPECT_EQ(4, GetMenuItemCount(file->Handle()));
    hidden->SetVisible(true);
    EXPECT_EQ(hidden->Command(), GetMenuItemID(file->Handle(), 4));

    // One radio item of a group is checked.
    radios[0]->SetChecked(true);
    // Checking the second clears the first, so in the loop below the check mark is expected at i
    // == 1 alone, while the radio type is expected on all three.
    radios[1]->SetChecked(true);
    EXPECT_FALSE(radios[0]->Checked());
    for (int i = 0; i < 3; ++i) {
        const MENUITEMINFOW radio = NativeInfo(view->Handle(), radios[i]->Command());
        EXPECT_NE(0u, radio.fType & MFT_RADIOCHECK) << i;
        EXPECT_EQ(i == 1, (radio.fState & MFS_CHECKED) != 0) << i;
    }
    // A radio item of another group keeps its mark.
    radios[2]->SetGroupIndex(2);
    // The third item has just moved to group 2, so checking it must leave the mark of radios[1],
    // still in group 1.
    radios[2]->SetChecked(true);
    EXPECT_TRUE(radios[1]->Checked());

    // The menu bar follows captions, insertions and deletions.
    file->SetCaption(L"&Document");
    wchar_t caption[32] = {};
    GetMenuStringW(bar, 0, caption, 32, MF_BYPOSITION);
    EXPECT_STREQ(L"&Document", caption);
    view->Delete(0);
    EXPECT_EQ(2, GetMenuItemCount(view->Handle()));
    view->Clear();
    // With its last item gone, View stops being a submenu and becomes a plain entry. GetMenuItemID
    // shows this as well, since it gives a command only for an entry that opens no submenu.
    EXPECT_EQ(nullptr, GetSubMenu(bar, 1));
    EXPECT_EQ(view->Command(), GetMenuItemID(bar, 1));
}

TEST_F(MenuTest, TreeEditsRefuseWhatWouldBreakTheTree) {
    EXPECT_THROW(file->Add(newItem), EMenuError);  // already in a menu
    EXPECT_THROW(newItem->Items(0), EMenuError);   // no sub-items
    auto* loose = new TMenuItem(form);
    EXPECT_THROW(file->Insert(9, loose), EMenuError);  // past the end
    file->Insert(0, loose);
    EXPECT_EQ(0, loose->MenuIndex());
    // At this point loose sits inside file, so accepting the call would also close a ring in which
    // each holds the other.
    EXPECT_THROW(loose->Add(file), EMenuError);  // file has a parent already
    file->Remove(loose);
    // Taken out of file first, loose has no parent any more, so what is refused here is the item
    // being added to itself.
    EXPECT_THROW(loose->Add(loose), EMenuError);  // itself
    EXPECT_EQ(refresh, file->Find(L"Refresh"));
    EXPECT_EQ(nullptr, file->Find(L"Missing"));
    EXPECT_EQ(menu, refresh->GetParentMenu());
    EXPECT_EQ(nullptr, loose->GetParentMenu());
    // A freed item leaves its menu.
    delete refresh;
    // The pointer is dead after the delete, so the item is looked for by name. New, Open, the line
    // and Hidden make up the four entries left.
    EXPECT_EQ(nullptr, file->Find(L"Refresh"));
    EXPECT_EQ(4, GetMenuItemCount(file->Handle()));
}

TEST_F(MenuTest, CommandsFromTheWindowRunTheirItems) {
    form->Show();
    // Commands are told apart by number alone, so an item deep in a submenu is run the same way as
    // one in File.
    qvtest::PostMenuCommand(form->Handle(), newItem->Command());
    qvtest::PostMenuCommand(form->Handle(), radios[2]->Command());
    openItem->SetEnabled(false);
    qvtest::PostMenuCommand(form->Handle(), openItem->Command());
    ASSERT_TRUE(PumpUntil([&] { return log.clicks.size() >= 2; }));
    EXPECT_EQ((std::vector<std::wstring>{L"New", L"Radio3"}), log.clicks);
}

TEST_F(MenuTest, ItemsChosenWithTheMouseRunUnlessDisabled) {
    form->Show();
    ASSERT_TRUE(PumpUntil([&] { return form->Active(); }));
    openItem->SetEnabled(false);
    // The result says whether the item could be chosen. The log is compared below without pumping
    // again, so the clicks are expected to be handled by the time these calls return.
    EXPECT_TRUE(qvtest::SelectMenuItem(form->Handle(), newItem->Command()));
    EXPECT_FALSE(qvtest::SelectMenuItem(form->Handle(), openItem->Command())) << "a disabled item is not chosen";
    EXPECT_TRUE(qvtest::SelectMenuItem(form->Handle(), radios[2]->Command()));
    EXPECT_EQ((std::vector<std::wstring>{L"New", L"Radio3"}), log.clicks);
    // #32768 is the window class the system gives to open menus.
    EXPECT_EQ(nullptr, FindThreadWindow(L"#32768")) << "no menu left open";
}

TEST_F(MenuTest, OwnerDrawnMenuBarIsMeasuredAndDrawnByTheEvents) {
    menu->SetOwnerDraw(true);
    // Only File gets the events. View is owner-drawn as well but has no handlers, which lets the
    // test compare the two ways of painting.
    file->OnMeasureItem = TMenuMeasureItemEvent(&log, &TMenuLog::Measure);
    file->OnDrawItem = TMenuDrawItemEvent(&log, &TMenuLog::Draw);
    form->Show();
    DrawMenuBar(form->Handle());
    ASSERT_TRUE(PumpUntil([&] { return log.drawn > 0; }));
    EXPECT_GT(log.measured, 0);
    EXPECT_GT(log.defaultWidth, 0);  // the item's own size is offered first
    EXPECT_FALSE(log.selected.back());

    RECT item{};
    ASSERT_TRUE(GetMenuItemRect(form->Handle(), menu->Handle(), 0, &item));
    // The event asks for a width of 70. The system may add room of its own around an item, so the
    // check is for at least that much.
    EXPECT_GE(item.right - item.left, 70);
    RECT window{};
    GetWindowRect(form->Handle(), &window);
    // GetMenuItemRect answers in screen coordinates, while the pixel is read relative to the
    // window's corner. With an item from 108 to 190 and a window at 20, x is 149 - 20 = 129.
    const int x = (item.left + item.right) / 2 - window.left;
    const int y = (item.top + item.bottom) / 2 - window.top;
    EXPECT_EQ(RGB(0, 255, 0), WindowPixel(form->Handle(), x, y));
    // The other item is drawn by the item's own painting: not in the event's colour.
    RECT other{};
    ASSERT_TRUE(GetMenuItemRect(form->Handle(), menu->Handle(), 1, &other));
    EXPECT_NE(RGB(0, 255, 0),
              WindowPixel(form->Handle(), other.left + 2 - window.left, (other.top + other.bottom) / 2 - window.top));
}

TEST_F(MenuTest, PopupMenuItemIsChosenByMessagesAndClickedAfterTheMenuCloses) {
    auto* popup = new TPopupMenu(form);
    TMenuItem* first = Item(popup->Items(), L"First", L"&First");
    TMenuItem* second = Item(popup->Items(), L"Second", L"&Second");
    popup->SetOwnerDraw(true);
    for (TMenuItem* item : {first, second}) {
        item->OnMeasureItem = TMenuMeasureItemEvent(&log, &TMenuLog::Measure);
        item->OnDrawItem = TMenuDrawItemEvent(&log, &TMenuLog::Draw);
    }
    form->Show();
    ASSERT_TRUE(PumpUntil([&] { return form->Active(); }));

    COLORREF shown = CLR_INVALID;
    int stage = 0;
    // Popup does not return while the menu is open, so the keys have to come from this callback,
    // which runs meanwhile. It returns false to be called again and true when its work is done.
    DialogDriver driver([&] {
        HWND menuWindow = FindThreadWindow(L"#32768");
        // Waits for both items to be drawn, as the colour sampled next would otherwise come from a
        // menu not yet painted.
        if (!menuWindow || log.drawn < 2) return false;
        if (stage == 0) {
            const qvtest::Pixels pixels = qvtest::CaptureClient(menuWindow);
            // Sampled near the top, inside the first item, and before a key is sent, so no item
            // has been highlighted from here and the colour is the unselected one.
            shown = pixels.At(pixels.width / 2, 4);
            // The first Down highlights First, the second moves on to Second. The stage keeps a
            // later call from sending them again.
            PostMessageW(menuWindow, WM_KEYDOWN, VK_DOWN, 0);
            PostMessageW(menuWindow, WM_KEYDOWN, VK_DOWN, 0);
            stage = 1;
            return false;
        }
        PostMessageW(menuWindow, WM_KEYDOWN, VK_RETURN, 0);
        return true;
    });
    const TPoint at = form->ClientToScreen(TPoint(20, 20));
    popup->Popup(at.X, at.Y);
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_EQ(RGB(0, 255, 0), shown);  // the items' own drawing filled the menu
    EXPECT_TRUE(std::find(log.selected.begin(), log.selected.end(), true) != log.selected.end());
    // The command arrives through the message loop.
    ASSERT_TRUE(PumpUntil([&] { return !log.clicks.empty(); }));
    EXPECT_EQ(std::vector<std::wstring>{L"Second"}, log.clicks);
    EXPECT_EQ(TPoint(at.X, at.Y), popup->PopupPoint());
}

// Owner-drawn items carry no text the system could search for an access key:
// the form answers WM_MENUCHAR from the marks of their captions, for the menu
// bar and for its menus, by native position (hidden items are not in them).
TEST_F(MenuTest, OwnerDrawnItemsAnswerTheirAccessKeysByPosition) {
    Item(file, L"Revert", L"&Revert");
    // The doubled ampersand is a literal one and marks nothing, so the access key is x. The cases
    // below check both: x chooses the item and & finds none.
    Item(file, L"Quit", L"Save && E&xit");
    openItem->SetEnabled(false);
    hidden->SetVisible(false);
    menu->SetOwnerDraw(true);
    form->Show();
    // The handles are taken after the items have been added and hidden, so they belong to the
    // menus as the cases expect them.
    HMENU bar = menu->Handle();
    HMENU fileMenu = file->Handle();
    // File: New 0, Open 1, Refresh 2, line 3, Revert 4, Save && Exit 5.
    auto highlight = [&](int position) {
        // Leaves the highlight on one position at most, and -1 clears it everywhere. The flag is
        // set straight in the native menu, which stands in for moving through an open one; type
        // and command are untouched because the mask names the state alone.
        for (int i = 0; i < GetMenuItemCount(fileMenu); ++i) {
            MENUITEMINFOW info{};
            info.cbSize = sizeof(info);
            info.fMask = MIIM_STATE;
            GetMenuItemInfoW(fileMenu, i, TRUE, &info);
            info.fState = i == position ? info.fState | MFS_HILITE : info.fState & ~MFS_HILITE;
            SetMenuItemInfoW(fileMenu, i, TRUE, &info);
        }
    };
    // In the answer the low word is a position and the high word says what to do with it:
    // MNC_EXECUTE chooses the item, MNC_SELECT just highlights it, MNC_IGNORE does nothing. A
    // letter with one match is executed; one shared by two items only selects.
    struct Case {
        HMENU menu;
        wchar_t key;
        int highlighted;
        LRESULT answer;
    } cases[] = {
        {bar, L'f', -1, MAKELRESULT(0, MNC_EXECUTE)},
        {bar, L'V', -1, MAKELRESULT(1, MNC_EXECUTE)},
        {bar, L'q', -1, MAKELRESULT(0, MNC_IGNORE)},
        {fileMenu, L'n', -1, MAKELRESULT(0, MNC_EXECUTE)},
        {fileMenu, L'o', -1, MAKELRESULT(0, MNC_IGNORE)},  // disabled
        {fileMenu, L'h', -1, MAKELRESULT(0, MNC_IGNORE)},  // hidden
        {fileMenu, L'x', -1, MAKELRESULT(5, MNC_EXECUTE)},
        {fileMenu, L'&', -1, MAKELRESULT(0, MNC_IGNORE)},
        // Two items with R: the next after the highlighted one, from the top again.
        {fileMenu, L'r', -1, MAKELRESULT(2, MNC_SELECT)},
        {fileMenu, L'r', 0, MAKELRESULT(2, MNC_SELECT)},
        {fileMenu, L'R', 2, MAKELRESULT(4, MNC_SELECT)},
        {fileMenu, L'r', 4, MAKELRESULT(2, MNC_SELECT)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<char>(c.key) << " after " << c.highlighted);
        highlight(c.highlighted);
        // The high word of the message's wParam tells a popup menu from the menu bar.
        const WPARAM flags = c.menu == bar ? 0 : MF_POPUP;
        // Sent straight to the form, the message gives its answer as the return value and no menu
        // opens, which is why the log has to be empty at the end.
        EXPECT_EQ(c.answer, SendMessageW(form->Handle(), WM_MENUCHAR, MAKEWPARAM(c.key, flags),
                                         reinterpret_cast<LPARAM>(c.menu)));
    }
    EXPECT_TRUE(log.clicks.empty());
}

// Alt and a letter open an owner-drawn menu of the menu bar, a letter no item
// has leaves it open, and an item's letter chooses it; a popup menu the same.
TEST_F(MenuTest, AltAndALetterOpenAnOwnerDrawnMenuAndChooseItsItem) {
    menu->SetOwnerDraw(true);
    auto* popup = new TPopupMenu(form);
    Item(popup->Items(), L"First", L"&First");
    Item(popup->Items(), L"Second", L"&Second");
    popup->SetOwnerDraw(true);
    form->Show();
    ASSERT_TRUE(PumpUntil([&] { return form->Active(); }));

    HMENU fileMenu = file->Handle();
    bool stayedOpen = false;
    {
        DialogDriver driver;
        // The menu runs its own loop once open, so the letters come from the driver's steps, taken
        // in order. Q belongs to no item of this menu.
        driver.Then([=] { return qvtest::PopupShowing(fileMenu) != nullptr; }, [] { qvtest::RawKey('Q'); });
        // An empty input queue means Q has been taken. Checking earlier would find the menu open
        // merely because the key had not arrived yet.
        driver.Then([] { return GetQueueStatus(QS_INPUT) == 0; },
                    [&] {
                        stayedOpen = qvtest::PopupShowing(fileMenu) != nullptr;
                        qvtest::RawKey('N');
                    });
        PressKey('F', {VK_MENU});
        ASSERT_TRUE(PumpUntil([&] { return driver.Done() && !log.clicks.empty(); }));
        EXPECT_FALSE(driver.TimedOut());
    }
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(std::vector<std::wstring>{L"New"}, log.clicks);
    // The first menu has to be gone before the popup menu opens, so that the two do not overlap.
    EXPECT_TRUE(PumpUntil([] { return FindThreadWindow(L"#32768") == nullptr; }));

    {
        DialogDriver driver;
        // Set up before Popup is called, since that call holds this function until the menu
        // closes.
        driver.Then([&] { return qvtest::PopupShowing(popup->Handle()) != nullptr; }, [] { qvtest::RawKey('S'); });
        const TPoint at = form->ClientToScreen(TPoint(20, 20));
        popup->Popup(at.X, at.Y);
        EXPECT_FALSE(driver.TimedOut());
    }
    // New from the first half is still in the log, so the popup's click is the second entry.
    ASSERT_TRUE(PumpUntil([&] { return log.clicks.size() == 2; }));
    EXPECT_EQ(L"Second", log.clicks.back());
}

TEST(ShortCutText, TextsAndShortcutsConvertBothWays) {
    struct Case {
        TShortCut shortCut;
        const wchar_t* text;
    };
    const Case cases[] = {
        {ShortCut('N', {ssCtrl}), L"Ctrl+N"},
        {ShortCut(VK_F5, {ssShift}), L"Shift+F5"},
        {ShortCut(VK_DELETE, {ssCtrl, ssAlt}), L"Ctrl+Alt+Del"},
        {ShortCut(VK_RETURN, {}), L"Enter"},
        {ShortCut('7', {ssShift, ssCtrl}), L"Shift+Ctrl+7"},
    };
    // Each pair is checked in both directions, which also fixes the order of the modifiers in a
    // text: Shift, then Ctrl, then Alt.
    for (const Case& c : cases) {
        EXPECT_EQ(c.text, ShortCutToText(c.shortCut));
        EXPECT_EQ(c.shortCut, TextToShortCut(c.text)) << c.text;
    }
    EXPECT_EQ(ShortCut('S', {ssCtrl}), TextToShortCut(L"ctrl+s"));
    // A text without a key or with an unknown modifier gives 0, the same value that stands for no
    // shortcut and turns into an empty text.
    EXPECT_EQ(0, TextToShortCut(L"Ctrl+"));
    EXPECT_EQ(0, TextToShortCut(L"Hyper+X"));
    EXPECT_EQ(L"", ShortCutToText(0));
    // A single ampersand is dropped and a doubled one becomes one.
    EXPECT_EQ(L"Save & Exit", StripHotkey(L"&Save && E&xit"));
}

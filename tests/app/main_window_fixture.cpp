/*
 * Operates the program's main window as a user would, with clicks and keys, and reads back what it
 * shows. The helpers reach the window and its data through globals such as fMainFrm, AppState and
 * fChInfo, so the program's forms must be created first. PumpProgram dispatches the messages that
 * this input causes and notes a quit message in quitPosted. Where a helper asserts, a failure ends
 * only that helper, and the calling test runs on unless it checks for it.
 */
#include "tests/app/main_window_fixture.h"

#include <commctrl.h>
#include <dlgs.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "app/channel_table.h"
#include "controls/editors/dropdown/combo_box.h"
#include "controls/editors/textmedia/tree_view.h"
#include "framework/vcl/bitmap.h"
#include "framework/vcl/canvas.h"
#include "framework/vcl/graphics.h"
#include "framework/vcl/menus.h"
#include "framework/vcl/status_bar.h"
#include "framework/vcl/tool_bar.h"
#include "framework/vcl/tree_view.h"
#include "grid/cell_grid.h"
#include "tests/support/bitmap_fixture.h"

// PumpProgram only sets this, so it must be cleared before a program started afresh is tested for
// closing.
bool quitPosted = false;

void PumpProgram() {
    MSG msg;
    for (;;) {
        if (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
            quitPosted = true;
            continue;
        }
        // PM_NOREMOVE only asks whether a message waits; HandleMessage takes it out itself. An
        // empty queue ends the loop.
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) return;
        Application->HandleMessage();
    }
}

void AnswerFileDialog(qvtest::DialogDriver& driver, const String& path) { driver.AnswerFileDialog(path); }

String PanelText(int index) {
    HWND bar = fMainFrm->MainBar->Handle();
    // SB_GETTEXTW is given no buffer size, so a panel's text must stay under 256 characters.
    wchar_t text[256] = {};
    SendMessageW(bar, SB_GETTEXTW, index, reinterpret_cast<LPARAM>(text));
    return text;
}

String Caption() { return qvtest::WindowText(fMainFrm->Handle()); }

// The cast is unchecked: the name must be that of a menu item.
TMenuItem* MenuItem(const wchar_t* name) { return static_cast<TMenuItem*>(fMainFrm->FindComponent(name)); }

TMenuItem* ShownMenuItem(const String& menu, const String& item) {
    TMenuItem* top = fMainFrm->MainMenu->Items()->Find(menu);
    return top ? top->Find(item) : nullptr;
}

bool Choose(const wchar_t* name) { return Choose(MenuItem(name)); }

bool Choose(TMenuItem* item) { return qvtest::SelectMenuItem(fMainFrm->Handle(), item->Command()); }

void PressShortCut(const wchar_t* name) {
    Word key = 0;
    TShiftState shift;
    ShortCutToKey(MenuItem(name)->ShortCut(), key, shift);
    // Ctrl is the only modifier held down below, so the shortcut must contain it.
    ASSERT_TRUE(shift.Contains(ssCtrl));
    // A closed dialog may leave the activation elsewhere.
    ASSERT_TRUE(qvtest::ShowInFront(fMainFrm->Handle()));
    qvtest::PressKey(key, {VK_CONTROL});
}

void ClickFramePart(HWND window, LRESULT hit) {
    RECT r{};
    GetWindowRect(window, &r);
    POINT client = {0, 0};
    ClientToScreen(window, &client);
    const auto clickIfThere = [&](int x, int y) {
        const POINT p = {x, y};
        // Both tests are needed: the window answers the hit test even at a point that another
        // window covers.
        if (SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(x, y)) != hit || WindowFromPoint(p) != window)
            return false;
        // Relative to the client area, so points on the caption or left border come out negative.
        qvtest::ClickAt(window, x - client.x, y - client.y);
        return true;
    };
    // Halfway between the window's top and its client area: 100 and 130 give 115.
    const int captionY = (r.top + client.y) / 2;
    for (int x = r.left; x < r.right; ++x)
        if (clickIfThere(x, captionY)) return;
    const int middleY = (r.top + r.bottom) / 2;
    for (int x = r.left; x < client.x; ++x)
        if (clickIfThere(x, middleY)) return;
    ADD_FAILURE() << "no frame part " << hit << " in sight";
}

void ClickToolButton(Integer command) {
    TControl* button = nullptr;
    for (int i = 0; i < fMainFrm->tbar->ButtonCount(); ++i) {
        TToolButton* b = fMainFrm->tbar->Buttons(i);
        // Dividers carry a Tag too: theirs asks for a line.
        if (b->Tag() == command && b->Style() == tbsButton) button = b;
    }
    ASSERT_NE(nullptr, button);
    const TRect r = button->BoundsRect();
    qvtest::ClickAt(fMainFrm->tbar->Handle(), (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
}

void TypeChannelOneFrequency(const std::wstring& mhz, bool bringToFront) {
    TCellGrid* grid = fChInfo->gvData;
    // A closed dialog may leave the activation elsewhere.
    if (bringToFront) {
        ASSERT_TRUE(qvtest::ShowInFront(fMainFrm->Handle()));
    }
    // Row 1 holds the titles, so channel 1 is in row 2.
    const TRect r = grid->CellRect(kColRx, 2);
    qvtest::ClickAt(grid->Handle(), (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    // The editor must be open before typing, or the first characters would miss it.
    ASSERT_TRUE(qvtest::PumpUntil([grid] { return grid->EditorActive(); }));
    qvtest::TypeText(mhz);
    qvtest::PressKey(VK_RETURN);
    ASSERT_TRUE(qvtest::PumpUntil([grid] { return !grid->EditorActive(); }));
}

void ExpectSavedEdit(const std::string& written, const TRadioImage& image) {
    ASSERT_EQ(static_cast<size_t>(kImageFileSize), written.size());
    // Rebuilds the 16 bytes before the radio data: 8 fixed, 6 taken from the file itself because
    // the time can't be foreseen, and two of 0xFF.
    std::string expected = "PQVMA\x45\x04\x70";
    expected += written.substr(8, 6);  // the time of the save
    expected += "\xFF\xFF";
    expected.append(image.begin() + kRadioOffset, image.end());
    EXPECT_EQ(expected, written);
    // The length is given because the first byte is zero and would end the string. Read from last
    // to first, 45 11 25 00 are the digits of 451.12500.
    EXPECT_EQ(std::string(kEditedFrequencyBytes, 4), written.substr(ChannelOffset(1), 4));
}

void ImageAndWindow::Check() const {
    EXPECT_EQ(model, AppState->ModelName);
    EXPECT_EQ(band, AppState->BandText);
    EXPECT_EQ(bandLow, AppState->BandLow);
    EXPECT_EQ(bandHigh, AppState->BandHigh);
    EXPECT_EQ(modelLower, AppState->ModelLower);
    EXPECT_EQ(modelUpper, AppState->ModelUpper);
    EXPECT_EQ(image, AppState->Image);
    EXPECT_EQ(modified, AppState->Modified);
    EXPECT_EQ(fileName, fMainFrm->FileName);
    EXPECT_EQ(caption, Caption());
    EXPECT_EQ(modelPanel, PanelText(4));
    EXPECT_EQ(bandPanel, PanelText(5));
}

std::vector<TColor> DrawnCharacter(TFont* font, wchar_t character) {
    TBitmap bitmap;
    qvtest::Fill(bitmap, kDrawnCharacterSide, kDrawnCharacterSide, clWhite);
    TCanvas* canvas = bitmap.Canvas();
    canvas->SetFont(font);
    canvas->Font()->SetColor(clBlack);
    // A clear brush leaves the white ground alone, so only the character's strokes change pixels.
    canvas->Brush()->SetStyle(bsClear);
    canvas->TextOut(4, 4, String(1, character));
    std::vector<TColor> pixels;
    // Row by row: pixel (x, y) is at y * 40 + x, so (4, 4) is element 164.
    for (Integer y = 0; y < kDrawnCharacterSide; ++y)
        for (Integer x = 0; x < kDrawnCharacterSide; ++x) pixels.push_back(canvas->Pixels(x, y));
    return pixels;
}

std::string VhfImageFile() {
    // Bytes not set below stay 0xFF, among them the two after the 14-byte header.
    std::string bytes(kImageFileSize, '\xFF');
    const char header[] = {'P', 'Q', 'V', 'M', 'A', 0x13, 0x61, 0x74, char(0xEA), 0x07, 5, 17, 9, 30};
    bytes.replace(0, sizeof header, header, sizeof header);
    const Byte functions[kFunctionCount] = {1, 1, 0, 0, 5, 1, 1, 1, 0, 1, 0xFF, 0xFF, 0x00, 1, 3, 0xFF, 1, 5, 1, 6};
    for (int i = 0; i < kFunctionCount; ++i) bytes[kFunctionOffset + i] = static_cast<char>(functions[i]);
    const char ident[] = {'P', 'Q', 'V', 'M', 'A', char(242), 0, 0};
    bytes.replace(kIdentOffset, sizeof ident, ident, sizeof ident);
    // Padded to exactly 16 characters; a shorter text would shrink the file and shift all that
    // follows.
    bytes.replace(kSerialOffset, 16, "VHF0001         ");
    const char stamp[] = {char(0xE9), 0x07, 3, 4, 5, 6, 7};
    bytes.replace(kTimeStampOffset, sizeof stamp, stamp, sizeof stamp);
    // Differs from kMark and from a new image's 0xFF, so a test can tell which image is loaded.
    bytes[kMarkOffset] = 0x34;
    return bytes;
}

void DoubleClickNode(TTreeNode* node) {
    HWND inner = fMainFrm->qxZN7341->InnerTreeView()->Handle();
    // Scrolls first, since the rectangle must be where the label ends up.
    node->MakeVisible();
    const TRect r = node->DisplayRect(true);
    const int x = (r.Left + r.Right) / 2;
    const int y = (r.Top + r.Bottom) / 2;
    qvtest::DoubleClickAt(inner, x, y);
}

void RawClick(HWND window, int x, int y) {
    qvtest::RawMoveTo(window, x, y);
    qvtest::RawMouse(MOUSEEVENTF_LEFTDOWN);
    qvtest::RawMouse(MOUSEEVENTF_LEFTUP);
}

void RawDoubleClickCell(TCellGrid* grid, Integer col, Integer row) {
    const TRect r = grid->CellRect(col, row);
    qvtest::RawMoveTo(grid->Handle(), (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    // The pointer isn't moved between the two clicks, so they can count as a double click.
    for (int i = 0; i < 2; ++i) {
        qvtest::RawMouse(MOUSEEVENTF_LEFTDOWN);
        qvtest::RawMouse(MOUSEEVENTF_LEFTUP);
    }
}

void ChooseListItem(TqxComboBox* list, const String& text) {
    const Integer target = list->Properties()->Items()->IndexOf(text);
    ASSERT_GE(target, 0);
    qvtest::ClickControl(list->Handle());
    ASSERT_TRUE(qvtest::PumpUntil([&] { return list->DroppedDown(); }));
    // No selection (a negative index) counts as item 0. At most one loop runs: from 1 to 3 presses
    // Down twice, from 3 to 1 Up twice.
    const Integer from = std::max<Integer>(list->ItemIndex(), 0);
    for (Integer i = from; i < target; ++i) qvtest::PressKey(VK_DOWN);
    for (Integer i = target; i < from; ++i) qvtest::PressKey(VK_UP);
    qvtest::PressKey(VK_RETURN);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return !list->DroppedDown(); }));
}

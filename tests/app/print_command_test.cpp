// Print Preview and Print of the radio image as the user reaches them in the
// main window: Ctrl+V and Ctrl+P, the tool bar's Print button, the print dialog.
// The preview is read on the screen; what is printed comes out of the PDF
// queue of a print run (the Spooled* suites) and is read back as text.
#include "tests/app/main_window_fixture.h"

#include <dlgs.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <set>
#include <vector>

#include "app/channel_table.h"
#include "app/function_settings.h"
#include "app/info_msg.h"
#include "controls/editors/textmedia/tree_view.h"
#include "framework/rtl/datetime.h"
#include "framework/vcl/buttons.h"
#include "framework/vcl/menus.h"
#include "framework/vcl/screen.h"
#include "framework/vcl/std_controls.h"
#include "framework/vcl/tool_bar.h"
#include "framework/vcl/tree_view.h"
#include "grid/cell_grid.h"
#include "report/model/pages.h"
#include "report/model/report.h"
#include "report/output/print_dialog.h"
#include "report/output/printers.h"
#include "report/prepared/preview_pages.h"
#include "report/preview/preview.h"
#include "report/preview/preview_form.h"
#include "report/support/report_resources.h"
#include "tests/support/bitmap_fixture.h"
#include "tests/support/print_server.h"
#include "tests/support/screen_forms.h"

namespace {

using qvtest::DialogDriver;

// The preview prepares 50 ms after it opened, then paints; a print job goes
// through the print dialog and the spooler.
constexpr DWORD kPreviewShownMs = 20000;

// The preview window once its pages are prepared, or nullptr.
TrpPreviewForm* PreparedPreview() {
    auto* form = qvtest::ShownForm<TrpPreviewForm>();
    if (!form || form->Preview()->Working() || form->Preview()->PageCount() == 0) return nullptr;
    return form;
}

TrpPreviewWorkspace* Workspace(TrpPreview* preview) {
    for (int i = 0; i < preview->ControlCount(); ++i)
        if (auto* workspace = dynamic_cast<TrpPreviewWorkspace*>(preview->Controls(i))) return workspace;
    return nullptr;
}

// The names of the tool bar's visible buttons: separators, the panels of the
// zoom and page number boxes and the spacer left out.
std::set<String> VisibleButtons(TrpPreviewForm* form) {
    std::set<String> names;
    for (int i = 0; i < form->ToolBar->ControlCount(); ++i) {
        TControl* control = form->ToolBar->Controls(i);
        if (control->Visible() && control->Name().rfind(L"Sep", 0) != 0 && control != form->frTBPanel1)
            names.insert(control->Name());
    }
    return names;
}

// The visible windows of this thread with a caption (forms, dialogs, message
// boxes; not the hints the mouse may bring up).
std::set<HWND> ThreadWindows() {
    std::set<HWND> windows;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM found) {
            if (IsWindowVisible(window) && (GetWindowLongW(window, GWL_STYLE) & WS_CAPTION) == WS_CAPTION)
                reinterpret_cast<std::set<HWND>*>(found)->insert(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    return windows;
}

// Whether a pixel shows ink: anything but the page's white.
bool Ink(COLORREF pixel) { return (pixel & 0xFFFFFF) != 0xFFFFFF; }

// The inked pixels of a rectangle of a capture: their count and bounds.
struct InkArea {
    int count = 0;
    TRect bounds{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
};

InkArea InkIn(const qvtest::Pixels& shown, const TRect& area) {
    InkArea ink;
    for (int y = std::max(0, area.Top); y < std::min(shown.height, area.Bottom); ++y)
        for (int x = std::max(0, area.Left); x < std::min(shown.width, area.Right); ++x)
            if (Ink(shown.At(x, y))) {
                ++ink.count;
                ink.bounds = TRect(std::min(ink.bounds.Left, x), std::min(ink.bounds.Top, y),
                                   std::max(ink.bounds.Right, x + 1), std::max(ink.bounds.Bottom, y + 1));
            }
    return ink;
}

// What the user sees of the main window and the image, before and after a command.
struct Untouched {
    TRadioImage image = AppState->Image;
    Byte modified = AppState->Modified;
    std::vector<TCustomForm*> children = Children();
    TCustomForm* active = fMainFrm->ActiveMDIChild();
    std::set<HWND> windows = ThreadWindows();

    static std::vector<TCustomForm*> Children() {
        std::vector<TCustomForm*> children;
        for (int i = 0; i < fMainFrm->MDIChildCount(); ++i) children.push_back(fMainFrm->MDIChildren(i));
        return children;
    }
    void Check() const {
        EXPECT_EQ(image, AppState->Image);
        EXPECT_EQ(modified, AppState->Modified);
        EXPECT_EQ(children, Children());
        EXPECT_EQ(active, fMainFrm->ActiveMDIChild());
        EXPECT_EQ(windows, ThreadWindows());
        for (TCustomForm* child : children) EXPECT_TRUE(IsWindowVisible(child->Handle()));
    }
};

using PrintCommandTest = MainWindowTest;

// Page 1 at 100 %: the title centred on the first line of the header, the
// model and band line and the serial, date and time line below it, each field
// in its column; nothing right of the text area.
void CheckPageOne(TrpPreviewForm* form) {
    TrpPreview* preview = form->Preview();
    EXPECT_DOUBLE_EQ(1.0, static_cast<double>(preview->Zoom()));
    TrpPreviewWorkspace* workspace = Workspace(preview);
    ASSERT_NE(nullptr, workspace);
    const qvtest::Pixels shown = qvtest::CaptureClient(workspace->Handle());
    const String kept = qvtest::KeepArtefact(shown, L"print_preview_page1");
    EXPECT_FALSE(kept.empty());
    TRect page = workspace->PageList.PageBounds(0, workspace->ClientWidth(), 1.0);
    page = TRect(page.Left - workspace->HorzPosition(), page.Top - workspace->VertPosition(),
                 page.Right - workspace->HorzPosition(), page.Bottom - workspace->VertPosition());
    // 215.9 mm at 96 dots per inch.
    EXPECT_NEAR(816, page.Width(), 1);
    ASSERT_LT(page.Top + 120, shown.height);
    // The page's text area from its margins (10 mm left, 2 mm top), in page pixels.
    const int left = page.Left + 38, top = page.Top + 8;
    auto area = [&](int x0, int y0, int x1, int y1) { return TRect(left + x0, top + y0, left + x1, top + y1); };

    const InkArea title = InkIn(shown, area(0, 0, 740, 26));
    ASSERT_GT(title.count, 20);
    EXPECT_NEAR(left + 370, (title.bounds.Left + title.bounds.Right) / 2, 6);
    for (const TRect& field :
         {area(0, 34, 120, 54), area(120, 34, 370, 54), area(370, 34, 490, 54), area(490, 34, 740, 54),
          area(0, 56, 120, 76), area(370, 56, 490, 76), area(490, 56, 740, 76)}) {
        SCOPED_TRACE(testing::Message() << field.Left - left << "," << field.Top - top);
        const InkArea ink = InkIn(shown, field);
        EXPECT_GT(ink.count, 10);
        // Left-aligned text from the field's own left edge.
        EXPECT_LT(ink.bounds.Left, field.Left + 8);
    }
    // Between the title and the first header line, and right of the text area.
    EXPECT_EQ(0, InkIn(shown, area(0, 27, 740, 33)).count);
    EXPECT_EQ(0, InkIn(shown, TRect(left + 742, page.Top + 1, page.Right - 2, page.Top + 120)).count);
}

// The preview's tool bar: print, zoom, full screen, the navigator and Close.
const std::set<String> kPreviewButtons{L"PrintB",  L"ZoomWholePageB", L"ZoomPageWidthB", L"Zoom100B",
                                       L"Zoom50B", L"FullScreenBtn",  L"FirstB",         L"PriorB",
                                       L"NextB",   L"LastB",          L"CancelB"};

// How a preview is ended: Esc, or a real click on its Close button.
enum class CloseBy { kEscape, kCloseButton };

// What the preview showed once its pages were prepared.
struct PreviewSeen {
    bool shown = false;
    bool zoomed = false;
    std::set<String> buttons;
    Integer pages = 0;
    bool closed = false;
};

// The image's preview as the user gets it: maximised, only its buttons, two
// pages (the radio information, the function settings, the channel group),
// gone once closed.
void ExpectImagePreview(const PreviewSeen& seen) {
    EXPECT_TRUE(seen.closed);
    EXPECT_TRUE(seen.shown);
    EXPECT_TRUE(seen.zoomed);
    EXPECT_EQ(kPreviewButtons, seen.buttons);
    EXPECT_EQ(2, seen.pages);
    EXPECT_EQ(nullptr, fMaindb->rpReport->PreviewForm());
}

// Opens the preview by `open` (a shortcut, a menu), looks at it once its pages
// are prepared (`look` runs then too), ends it by `close`. The driver is made
// before `open` runs: it answers the preview's modal loop, which runs inside
// whatever `open` waits on (the menu's own driver); past its tolerance it
// closes the preview.
PreviewSeen RunPreview(const std::function<void()>& open, CloseBy close,
                       const std::function<void(TrpPreviewForm*)>& look = {}) {
    PreviewSeen seen;
    DialogDriver driver(kPreviewShownMs);
    driver
        .Then([] { return PreparedPreview() != nullptr; },
              [&] {
                  TrpPreviewForm* form = PreparedPreview();
                  seen.shown = true;
                  seen.zoomed = IsZoomed(form->Handle());
                  seen.buttons = VisibleButtons(form);
                  seen.pages = form->Preview()->PageCount();
                  if (look) look(form);
                  if (close == CloseBy::kEscape) {
                      qvtest::PressKey(VK_ESCAPE);
                  } else {
                      const TRect r = form->CancelB->BoundsRect();
                      qvtest::ClickAt(form->ToolBar->Handle(), (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
                  }
              })
        .Then([] { return !qvtest::ShownForm<TrpPreviewForm>(); }, [] {});
    open();
    seen.closed = qvtest::PumpUntil([&] { return driver.Done() && !qvtest::ShownForm<TrpPreviewForm>(); });
    EXPECT_FALSE(driver.TimedOut()) << "the preview was not prepared and closed within " << kPreviewShownMs << " ms";
    return seen;
}

TEST_F(PrintCommandTest, PreviewByCtrlVOpensMaximisedWithPrintZoomAndNavigatorButtons) {
    Start();
    struct Case {
        const char* how;
        bool tableClosed;
    } cases[] = {{"channel table open", false}, {"channel table closed", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        if (c.tableClosed) {
            fChInfo->Close();
            ASSERT_TRUE(qvtest::PumpUntil([] { return fChInfo == nullptr; }));
        }
        const Untouched before;
        const PreviewSeen seen =
            RunPreview([] { PressShortCut(L"V2"); }, CloseBy::kEscape,
                       [&](TrpPreviewForm* form) {
                           UpdateWindow(form->Handle());
                           RedrawWindow(form->Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
                           if (!c.tableClosed) CheckPageOne(form);
                       });
        ExpectImagePreview(seen);
        before.Check();
        EXPECT_EQ(nullptr, fInfoMsg);
        EXPECT_EQ(nullptr, fBFunSet);
    }
}

// The preview's Close button closes it on a real click, as Esc does.
TEST_F(PrintCommandTest, PreviewClosesByAClickOnItsCloseButton) {
    Start();
    const Untouched before;
    const PreviewSeen seen = RunPreview([] { PressShortCut(L"V2"); }, CloseBy::kCloseButton);
    ASSERT_TRUE(seen.closed);
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(nullptr, fMaindb->rpReport->PreviewForm());
    before.Check();
}

// File > Print Preview chosen with the mouse, by the caption the menu shows:
// the same preview as Ctrl+V, ended by Esc and by its Close button.
TEST_F(PrintCommandTest, PreviewChosenFromTheFileMenuByMouse) {
    Start();
    TMenuItem* item = ShownMenuItem(L"File", L"Print Preview");
    ASSERT_NE(nullptr, item);
    for (CloseBy close : {CloseBy::kEscape, CloseBy::kCloseButton}) {
        SCOPED_TRACE(close == CloseBy::kEscape ? "Esc" : "Close button");
        const Untouched before;
        bool chosen = false;
        const PreviewSeen seen = RunPreview([&] { chosen = Choose(item); }, close);
        EXPECT_TRUE(chosen);
        ExpectImagePreview(seen);
        before.Check();
    }
}

// Without a printer Print says so, by Ctrl+P, by the tool bar's button and
// chosen from the File menu with the mouse, and offers no print dialog.
TEST_F(PrintCommandTest, PrintWithoutAPrinterSaysSoAndChangesNothing) {
    Start();
    ASSERT_FALSE(PrinterList().HasPhysicalPrinters());
    TypeChannelOneFrequency(L"451.125");
    ASSERT_EQ(1, AppState->Modified);
    enum How { kShortCut, kToolBar, kMenu };
    for (How how : {kShortCut, kToolBar, kMenu}) {
        SCOPED_TRACE(how);
        const Untouched before;
        bool dialogShown = false;
        DialogDriver driver;
        driver
            .Then([] { return qvtest::FindThreadWindow(L"#32770") || qvtest::ShownForm<TrpPrintDialog>(); },
                  [&] { dialogShown = qvtest::ShownForm<TrpPrintDialog>() != nullptr; })
            .AnswerMessageBox(IDOK);
        switch (how) {
        case kShortCut: PressShortCut(L"P2"); break;
        case kToolBar: ClickToolButton(kCmdPrint); break;
        case kMenu: {
            TMenuItem* item = ShownMenuItem(L"File", L"Print");
            ASSERT_NE(nullptr, item);
            EXPECT_TRUE(Choose(item));
            break;
        }
        }
        ASSERT_TRUE(qvtest::PumpUntil([&] { return driver.Done(); }));
        EXPECT_FALSE(driver.TimedOut());
        EXPECT_FALSE(dialogShown);
        ASSERT_EQ(1u, driver.AnsweredBoxes().size());
        EXPECT_EQ(Resources().Get(L"clNoPrinters"), driver.AnsweredBoxes()[0].text);
        before.Check();
    }
}

// OK on the no-printer message gives the keyboard back to the control that
// had it, in a child window or in the frame: the next shortcut works without
// a click.
TEST_F(PrintCommandTest, AfterTheNoPrinterMessageTheKeysReachTheMainWindowAgain) {
    Start();
    ASSERT_FALSE(PrinterList().HasPhysicalPrinters());
    TypeChannelOneFrequency(L"451.125");
    const HWND grid = fChInfo->gvData->Handle();
    ASSERT_TRUE(GetFocus() == grid || IsChild(grid, GetFocus()));
    for (bool inFrame : {false, true}) {
        SCOPED_TRACE(inFrame ? "the command tree" : "the channel table");
        if (inFrame) {
            // The tree is the frame's own control; the table stays the active child.
            TTreeNode* root = fMainFrm->qxZN7341->Items()->GetFirstNode();
            const TRect r = root->DisplayRect(true);
            qvtest::ClickAt(fMainFrm->qxZN7341->Handle(), (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
            ASSERT_TRUE(qvtest::PumpUntil([] { return fMainFrm->qxZN7341->Focused(); }));
        }
        const HWND focused = GetFocus();
        for (int press = 0; press < 2; ++press) {
            SCOPED_TRACE(press);
            DialogDriver driver;
            driver.AnswerMessageBox(IDOK);
            // The keys as they come, without bringing the window in front first.
            qvtest::PressKey('P', {VK_CONTROL});
            ASSERT_TRUE(qvtest::PumpUntil([&] { return driver.Done(); }));
            EXPECT_FALSE(driver.TimedOut());
            ASSERT_EQ(1u, driver.AnsweredBoxes().size());
            EXPECT_EQ(Resources().Get(L"clNoPrinters"), driver.AnsweredBoxes()[0].text);
            EXPECT_TRUE(qvtest::PumpUntil([&] { return GetFocus() == focused; }));
            EXPECT_EQ(fMainFrm->Handle(), GetActiveWindow());
        }
    }
}

// ---- printed on the PDF queue of a print run ----

class SpooledImagePrint : public PrintCommandTest {
protected:
    void SetUp() override {
        ASSERT_FALSE(qvtest::PrintQueues().empty()) << "no queues: this suite runs under tools/print-server";
    }

    // Print by Ctrl+P, the print dialog answered with OK (after ticking "print
    // to file" when a file is given, its dialog answered with it); the text of
    // the PDF the queue wrote for document `title`.
    std::string PrintByKeys(const std::string& title, const String& file = {}) {
        fMaindb->rpReport->ReportOptions()->Name = String(title.begin(), title.end());
        DialogDriver driver(qvtest::kFileDialogMs);
        driver.Then([] { return qvtest::ShownForm<TrpPrintDialog>() != nullptr; },
                    [&] {
                        TrpPrintDialog* dialog = qvtest::ShownForm<TrpPrintDialog>();
                        if (!file.empty()) qvtest::ClickControl(dialog->FileCB->Handle());
                        qvtest::ClickControl(dialog->OkB->Handle());
                    });
        if (!file.empty()) driver.AnswerFileDialog(file);
        PressShortCut(L"P2");
        EXPECT_TRUE(qvtest::PumpUntil([&] { return driver.Done() && !qvtest::ShownForm<TrpPrintDialog>(); },
                                      qvtest::kFileDialogMs));
        EXPECT_FALSE(driver.TimedOut());
        if (!file.empty()) return {};
        const std::string pdf = qvtest::WaitForPdf(title);
        if (pdf.empty()) return "no PDF from the server";
        return qvtest::PdfText(pdf);
    }
};

TEST_F(SpooledImagePrint, PrintRightAfterStartGivesTheNewImageOnThePrinterOrAFile) {
    Start();
    ASSERT_TRUE(PrinterList().HasPhysicalPrinters());
    {
        const Untouched before;
        const std::string text = PrintByKeys("qvimagenew");
        before.Check();
        for (const char* expected : {"QV-420", "Model Type", "QV-420(UHF)", "Frequency[MHz]", "450 - 470MHz",
                                     "Serial Number", "Function Setting", "Squelch level", "VOX Gain Level"})
            EXPECT_NE(std::string::npos, text.find(expected)) << expected << " in\n" << text;
        EXPECT_EQ(std::string::npos, text.find("Channel No.1")) << text;
        const String today = FormatDateTime(L"yyyy/mm/dd", Now());
        EXPECT_NE(std::string::npos, text.find(ToUtf8(today))) << text;
        // The function page and the channel page.
        EXPECT_EQ(2, std::count(text.begin(), text.end(), '\f'));
    }
    // Printed to a file: the name given, with the extension ".prn".
    {
        const Untouched before;
        PrintByKeys("qvimagefile", folder.File(L"radio.txt"));
        before.Check();
        EXPECT_TRUE(folder.Exists(L"radio.prn"));
        EXPECT_FALSE(folder.Exists(L"radio.txt"));
        EXPECT_GT(folder.ReadBytes(L"radio.prn").size(), 1000u);
        PrinterList().Printer()->SetFileName(String());
    }
}

// After channel 1's receive frequency was typed in, without a preview: the new
// value; the image stays modified, as it was.
TEST_F(SpooledImagePrint, PrintAfterAnEditGivesTheNewValue) {
    Start();
    TypeChannelOneFrequency(L"451.125");
    ASSERT_EQ(1, AppState->Modified);
    const std::string shown = ToUtf8(fChInfo->gvData->CellAt(kColRx, 2).ForeText);
    ASSERT_NE(std::string::npos, shown.find("451.125")) << shown;
    const Untouched before;
    const std::string text = PrintByKeys("qvimageedited");
    before.Check();
    for (const std::string& expected : {std::string("Channel No.1"), std::string("RX Frequency"),
                                        std::string("TX Frequency"), shown, std::string("QV-420(UHF)")})
        EXPECT_NE(std::string::npos, text.find(expected)) << expected << " in\n" << text;
    EXPECT_EQ(std::string::npos, text.find("Channel No.2")) << text;
}

// Once printed through the dialog the main window is active and enabled again,
// the table keeps the focus and takes what is typed into its cell.
TEST_F(SpooledImagePrint, AfterPrintingTypingReachesTheChannelTable) {
    Start();
    TypeChannelOneFrequency(L"451.125");
    HWND focused = GetFocus();
    ASSERT_TRUE(focused == fChInfo->gvData->Handle() || IsChild(fChInfo->gvData->Handle(), focused));
    PrintByKeys("qvimagefocus");
    EXPECT_TRUE(IsWindowEnabled(fMainFrm->Handle()));
    EXPECT_EQ(fMainFrm->Handle(), GetActiveWindow());
    EXPECT_EQ(fChInfo, fMainFrm->ActiveMDIChild());
    focused = GetFocus();
    EXPECT_TRUE(focused == fChInfo->gvData->Handle() || IsChild(fChInfo->gvData->Handle(), focused));
    TypeChannelOneFrequency(L"452.5", false);
    EXPECT_NE(std::string::npos, ToUtf8(fChInfo->gvData->CellAt(kColRx, 2).ForeText).find("452.5"));
}

// Printed with the Chinese language file: the Chinese captions, model, band
// and frequency come back as text.
TEST_F(SpooledImagePrint, WithChineseCaptionsModelBandAndFrequencyArePrinted) {
    CopyLanguageFile(L"Chinese.Ini");
    Start("[SysInfo]\r\nLanguage=English|Chinese\r\nDefaultLanguage=1\r\n");
    TypeChannelOneFrequency(L"451.125");
    const std::string text = PrintByKeys("qvimagechinese");
    for (const char* expected : {"QV-420(UHF)", "450 - 470MHz", "451.125"})
        EXPECT_NE(std::string::npos, text.find(expected)) << expected << " in\n" << text;
    for (const wchar_t* caption : {L"机型", L"序列号", L"频率[MHz]", L"功能设置", L"声控等级"})
        EXPECT_NE(std::string::npos, text.find(ToUtf8(caption))) << ToUtf8(caption) << " in\n" << text;
    // Both pages, dated.
    EXPECT_EQ(2, std::count(text.begin(), text.end(), '\f'));
    EXPECT_NE(std::string::npos, text.find(ToUtf8(FormatDateTime(L"yyyy/mm/dd", Now())))) << text;
}

}  // namespace

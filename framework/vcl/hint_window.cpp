// THintWindow: a popup that shows a hint text.
#include "framework/vcl/hint_window.h"

#include "framework/vcl/application.h"
#include "framework/vcl/gdi_handles.h"
#include "framework/vcl/screen.h"

namespace {
// Space between the frame and the text.
constexpr Integer kTextMarginX = 3;
constexpr Integer kTextMarginY = 1;
// The frame WS_BORDER draws.
constexpr Integer kFrame = 1;
// Must agree with the format Paint uses, or the text would wrap differently from how it was
// measured. DT_NOPREFIX shows an ampersand as it is.
constexpr UINT kTextFlags = DT_LEFT | DT_NOPREFIX | DT_WORDBREAK;
}  // namespace

THintWindow::THintWindow(TComponent* AOwner) : TCustomControl(AOwner) {
    SetVisible(false);
    SetParentColor(false);
    SetParentFont(false);
    SetColor(Application ? Application->HintColor() : clInfoBk);
    if (Screen) Font()->Assign(Screen->HintFont());
    // After the Assign above, which would overwrite the colour.
    Font()->SetColor(clInfoText);
}

void THintWindow::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    // Replaces the base style outright, making this a popup in place of a child window.
    // WS_EX_NOACTIVATE below keeps the focus where the user is working.
    Params.Style = WS_POPUP | WS_BORDER;
    Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
    Params.WndParent = Application ? Application->Handle() : nullptr;
    Params.WindowClass.style |= CS_SAVEBITS;
}

void THintWindow::Dispatch(TMessage& Message) {
    if (Message.Msg == WM_NCHITTEST) {
        // The mouse passes through to the window below.
        Message.Result = HTTRANSPARENT;
        return;
    }
    if (Message.Msg == WM_MOUSEACTIVATE) {
        Message.Result = MA_NOACTIVATE;
        return;
    }
    TCustomControl::Dispatch(Message);
}

// MaxWidth limits the text alone. Frame and margins add 8 across and 4 down, so text of 100 by 13
// gives 108 by 17.
TRect THintWindow::CalcHintRect(Integer MaxWidth, const String& AHint, void*) {
    TMemoryDC dc;
    TDCSelection font(dc, Font()->Handle());
    RECT r{0, 0, MaxWidth, 0};
    DrawTextW(dc, AHint.c_str(), static_cast<int>(AHint.size()), &r, kTextFlags | DT_CALCRECT);
    return Rect(0, 0, r.right + 2 * (kFrame + kTextMarginX), r.bottom + 2 * (kFrame + kTextMarginY));
}

void THintWindow::ActivateHint(TRect Rect, const String& AHint) {
    SetCaption(AHint);
    SetBounds(Rect.Left, Rect.Top, Rect.Width(), Rect.Height());
    // Shows the window directly, without activating it; the constructor's SetVisible(false) is not
    // undone, so IsHintShowing asks the window itself.
    SetWindowPos(Handle(), HWND_TOPMOST, Rect.Left, Rect.Top, Rect.Width(), Rect.Height(),
                 SWP_SHOWWINDOW | SWP_NOACTIVATE);
    Invalidate();
}

// Hides the hint by destroying its window; the next ActivateHint gets a new one through Handle.
void THintWindow::ReleaseHandle() {
    if (HandleAllocated()) DestroyHandle();
}

bool THintWindow::IsHintShowing() const { return HandleAllocated() && IsWindowVisible(WindowHandle()); }

void THintWindow::Paint() {
    TRect r = ClientRect();
    Canvas()->Brush()->SetColor(Color());
    Canvas()->FillRect(r);
    Canvas()->Font()->Assign(Font());
    // Keeps the text from painting its own background. The SetColor above makes the brush solid
    // again at the next paint.
    Canvas()->Brush()->SetStyle(bsClear);
    // Only the margins are added, since the client area already excludes the border.
    r.Left += kTextMarginX;
    r.Top += kTextMarginY;
    String text = Caption();
    Canvas()->TextRect(r, text, TTextFormat{tfLeft, tfNoPrefix, tfWordBreak});
}
QV_DEFINE_CLASS(THintWindow) {}

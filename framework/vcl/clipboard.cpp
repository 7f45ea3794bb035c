// TClipboard.
#include "framework/vcl/clipboard.h"

#include <cstring>

#include "framework/rtl/scope_guard.h"
#include "framework/rtl/units.h"
#include "framework/vcl/bitmap.h"
#include "framework/vcl/gdi_handles.h"
#include "framework/vcl/messages.h"
#include "framework/vcl/picture.h"

// Zero until StartClipboard() registers the format.
UINT CF_PICTURE = 0;

namespace {

// Created by the first Clipboard() call and deleted by StopClipboard().
TClipboard* clipboard = nullptr;

// Writes need a window that owns the clipboard; it answers nothing itself.
class TClipboardWindow : public TObject {
public:
    void WndProc(TMessage& Message) {
        Message.Result = DefWindowProcW(window, Message.Msg, Message.WParam, Message.LParam);
    }
    HWND window = nullptr;
};

TClipboardWindow clipboardWindow;

}  // namespace

TClipboard::TClipboard() {
    clipboardWindow.window = AllocateHWnd(TWndMethod(&clipboardWindow, &TClipboardWindow::WndProc));
    window_ = clipboardWindow.window;
}

// Pairs still open are closed first, because the clipboard was opened with the window destroyed
// next.
TClipboard::~TClipboard() {
    while (openCount_ > 0) Close();
    DeallocateHWnd(window_);
    clipboardWindow.window = nullptr;
}

void TClipboard::Open() {
    // Only the outermost Open() reaches the system; nested ones just count.
    if (openCount_ == 0) {
        // Another program may hold it for a moment.
        bool opened = false;
        // Up to ten tries with a 10 ms pause after each failure, so about 100 ms before giving up.
        // The exception leaves openCount_ at 0, so no Close() is due.
        for (int attempt = 0; attempt < 10 && !opened; ++attempt) {
            opened = OpenClipboard(window_) != FALSE;
            if (!opened) Sleep(10);
        }
        if (!opened) throw Exception(L"Cannot open clipboard");
        // Reset once per outermost pair, so its first write empties the clipboard and later ones
        // add formats.
        emptied_ = false;
    }
    ++openCount_;
}

void TClipboard::Close() {
    // A surplus Close() is ignored, which keeps the count from going negative.
    if (openCount_ == 0) return;
    if (--openCount_ == 0) CloseClipboard();
}

void TClipboard::Clear() {
    Open();
    EmptyClipboard();
    Close();
}

// The first write of an open pair empties the clipboard.
void TClipboard::Adding() {
    if (openCount_ > 0 && !emptied_) {
        // Emptying also makes the window given to OpenClipboard the owner, which SetClipboardData
        // needs.
        EmptyClipboard();
        emptied_ = true;
    }
}

bool TClipboard::HasFormat(UINT Format) {
    // The second test keeps format 0 from being taken for a picture before registration.
    if (Format == CF_PICTURE && CF_PICTURE != 0)
        return IsClipboardFormatAvailable(CF_BITMAP) || IsClipboardFormatAvailable(CF_DIB) ||
               IsClipboardFormatAvailable(CF_ENHMETAFILE) || IsClipboardFormatAvailable(CF_METAFILEPICT);
    return IsClipboardFormatAvailable(Format) != FALSE;
}

int TClipboard::FormatCount() { return CountClipboardFormats(); }

void TClipboard::SetAsHandle(UINT Format, HANDLE Value) {
    Open();
    // Closes on the exception path too. If the call fails, the handle still belongs to the caller,
    // as the system takes it only on success.
    TScopeExit close([&] { Close(); });
    Adding();
    if (!SetClipboardData(Format, Value)) throw Exception(L"Cannot put the data on the clipboard");
}

void TClipboard::SetBuffer(UINT Format, const void* Buffer, size_t Size) {
    // The clipboard requires movable memory. Empty data still gets one byte, because a movable
    // block of size 0 has no memory to lock.
    TOwnedHandle<HGLOBAL, &GlobalFree> memory(GlobalAlloc(GMEM_MOVEABLE, Size == 0 ? 1 : Size));
    if (!memory) throw EOutOfMemory(L"Out of memory");
    if (void* p = GlobalLock(memory)) {
        if (Size) std::memcpy(p, Buffer, Size);
        GlobalUnlock(memory);
    }
    // Release() comes only after this succeeds; if it throws, memory still holds the block.
    SetAsHandle(Format, memory);
    memory.Release();  // the clipboard owns it now
}

std::vector<Byte> TClipboard::GetBuffer(UINT Format) {
    std::vector<Byte> bytes;
    Open();
    if (HANDLE handle = GetClipboardData(Format)) {
        // The block can be larger than what was written, so the result may carry extra bytes at
        // the end. A missing format gives an empty vector.
        const size_t size = GlobalSize(handle);
        if (const void* p = GlobalLock(handle)) {
            // Copied before Close(), since the handle belongs to the clipboard.
            bytes.assign(static_cast<const Byte*>(p), static_cast<const Byte*>(p) + size);
            GlobalUnlock(handle);
        }
    }
    Close();
    return bytes;
}

String TClipboard::AsText() {
    String text;
    Open();
    if (HANDLE handle = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* p = static_cast<const wchar_t*>(GlobalLock(handle))) {
            // Up to the first null, never past the block.
            const size_t limit = GlobalSize(handle) / sizeof(wchar_t);
            text.assign(p, wcsnlen(p, limit));
            GlobalUnlock(handle);
        }
    }
    Close();
    return text;
}

void TClipboard::SetAsText(const String& Value) {
    // Includes the closing null: "abc" takes (3 + 1) * 2 = 8 bytes.
    SetBuffer(CF_UNICODETEXT, Value.c_str(), (Value.size() + 1) * sizeof(wchar_t));
}

void TClipboard::Assign(TPersistent* Source) {
    TGraphic* graphic = nullptr;
    if (auto* picture = dynamic_cast<TPicture*>(Source))
        graphic = picture->Graphic();
    else
        graphic = dynamic_cast<TGraphic*>(Source);
    if (auto* bitmap = dynamic_cast<TBitmap*>(graphic)) {
        // The clipboard will own what it gets, so it is given a copy and the source bitmap keeps
        // its handle.
        TGdiObject<HANDLE> copy(CopyImage(bitmap->Handle(), IMAGE_BITMAP, 0, 0, 0));
        if (!copy) throw EOutOfResources(L"Cannot copy the bitmap");
        SetAsHandle(CF_BITMAP, copy);
        copy.Release();  // the clipboard owns it now
        return;
    }
    // Reached for sources without a bitmap, including a picture whose graphic is of another kind
    // or null.
    TPersistent::Assign(Source);
}

void TClipboard::AssignTo(TPersistent* Dest) {
    TBitmap* bitmap = dynamic_cast<TBitmap*>(Dest);
    auto* picture = dynamic_cast<TPicture*>(Dest);
    if (picture) bitmap = picture->Bitmap();
    if (!bitmap) {
        TPersistent::AssignTo(Dest);
        return;
    }
    Open();
    HANDLE copy = nullptr;
    // The clipboard keeps its own handle, so the bitmap receives a copy, made while the clipboard
    // is open.
    if (HANDLE handle = GetClipboardData(CF_BITMAP)) copy = CopyImage(handle, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
    Close();
    // Thrown after Close(), so a missing bitmap does not leave the clipboard open, and the target
    // is not given a new handle.
    if (!copy) throw EInvalidGraphic(L"The clipboard holds no picture");
    bitmap->SetHandle(static_cast<HBITMAP>(copy));
}

TClipboard* Clipboard() {
    if (!clipboard) clipboard = new TClipboard;
    return clipboard;
}

QV_DEFINE_CLASS(TClipboard) {}

namespace {

void StartClipboard() { CF_PICTURE = RegisterClipboardFormatW(L"Picture"); }

void StopClipboard() {
    delete clipboard;
    // Deleting null does nothing if the clipboard was never used; clearing the pointer lets
    // Clipboard() create a new object.
    clipboard = nullptr;
}

}  // namespace

QV_UNIT(kUnitVcl + 220, VclClipboard, StartClipboard, StopClipboard);

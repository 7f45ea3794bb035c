// The clipboard: text, pictures, and data of any format (registered ones too)
// as handles or as byte buffers. Clipboard() is the one object of the process.
//
// Each write empties the clipboard first, unless it comes inside an Open/Close
// pair after an earlier write there: then the formats are offered together.
#pragma once

#include "framework/rtl/win32.h"

#include <vector>

#include "framework/rtl/persistent.h"

// The pseudo-format of pictures: any picture format on the clipboard.
extern UINT CF_PICTURE;

class TClipboard : public TPersistent {
    QV_CLASS(TClipboard, TPersistent)
public:
    TClipboard();
    ~TClipboard() override;

    // Keeps the clipboard open across several reads or writes (nested pairs count).
    void Open();
    void Close();
    void Clear();

    bool HasFormat(UINT Format);
    int FormatCount();

    String AsText();
    void SetAsText(const String& Value);
    // Hands a handle to the clipboard, which then owns it.
    void SetAsHandle(UINT Format, HANDLE Value);
    void SetBuffer(UINT Format, const void* Buffer, size_t Size);
    std::vector<Byte> GetBuffer(UINT Format);

    // Takes a picture (a bitmap) onto the clipboard.
    void Assign(TPersistent* Source) override;

protected:
    // Gives a picture or bitmap the clipboard's bitmap.
    void AssignTo(TPersistent* Dest) override;

private:
    void Adding();
    HWND window_ = nullptr;
    int openCount_ = 0;
    bool emptied_ = false;
};

TClipboard* Clipboard();

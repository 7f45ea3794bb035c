// TqxCustomInnerMemo: the platform's multi-line edit window hosted by the memo
// editor. Like the inner text edit it offers every window message to the editor
// first and hands keys, mouse, drag and focus to it; it also turns a pasted LF CR
// into two line breaks, leaves Esc to the dialog, keeps its native scroll bars
// undrawn under the editor's own and paints the corner between them. The editor
// reaches it through TqxCustomInnerMemoHelper (IqxInnerTextEdit and IqxInnerMemo).
#pragma once

#include "framework/rtl/win32.h"

#include <memory>

#include "controls/editcore/inner_text_edit.h"
#include "framework/vcl/edit_controls.h"

class TqxCustomInnerMemo;

// What the memo editor reaches in its inner memo beyond the text-edit operations.
class IqxInnerMemo {
public:
    virtual ~IqxInnerMemo() = default;
    // Column (X) and line (Y) of the caret.
    virtual TPoint GetCaretPos() = 0;
    virtual TStrings* GetLines() = 0;
    virtual TScrollStyle GetScrollBars() = 0;
    virtual bool GetWantReturns() = 0;
    virtual bool GetWantTabs() = 0;
    virtual bool GetWordWrap() = 0;
    virtual void SetCaretPos(const TPoint& Value) = 0;
    virtual void SetScrollBars(TScrollStyle Value) = 0;
    virtual void SetWantReturns(bool Value) = 0;
    virtual void SetWantTabs(bool Value) = 0;
    virtual void SetWordWrap(bool Value) = 0;
};

// What the inner memo asks of the memo editor that hosts it.
class IqxInnerMemoOwner {
public:
    virtual ~IqxInnerMemoOwner() = default;
    // The editor itself is clearing the selection: WM_CLEAR goes to the window.
    virtual bool Clearing() = 0;
};

class TqxCustomInnerMemoHelper : public TqxInnerEditHelper<TqxCustomInnerMemo>, public IqxInnerMemo {
    QV_CLASS(TqxCustomInnerMemoHelper, TqxInterfacedPersistent)
public:
    explicit TqxCustomInnerMemoHelper(TqxCustomInnerMemo* AEdit) : TqxInnerEditHelper(AEdit) {}

    // IqxCustomInnerEdit
    void WriteValue(const Variant& Value) override;
    // IqxInnerTextEdit
    bool GetEchoMode() override { return false; }
    WideChar GetPendingSecondByte() override { return 0; }
    bool GetMultiLine() override { return true; }
    WideChar GetPasswordChar() override { return 0; }
    Integer GetSelLength() override;
    Integer GetSelStart() override;
    void SetAlignment(TAlignment Value) override;
    void SetEchoMode(bool) override {}
    void SetPasswordChar(WideChar) override {}
    void SetSelLength(Integer Value) override;
    void SetSelStart(Integer Value) override;
    // IqxInnerMemo
    TPoint GetCaretPos() override;
    TStrings* GetLines() override;
    TScrollStyle GetScrollBars() override;
    bool GetWantReturns() override;
    bool GetWantTabs() override;
    bool GetWordWrap() override;
    void SetCaretPos(const TPoint& Value) override;
    void SetScrollBars(TScrollStyle Value) override;
    void SetWantReturns(bool Value) override;
    void SetWantTabs(bool Value) override;
    void SetWordWrap(bool Value) override;
};

class TqxCustomInnerMemo : public TqxInnerControlForwarding<TCustomMemo> {
    QV_CLASS(TqxCustomInnerMemo, TqxInnerControlForwarding<TCustomMemo>)
public:
    explicit TqxCustomInnerMemo(TComponent* AOwner);
    ~TqxCustomInnerMemo() override;

    TqxCustomInnerMemoHelper* Helper() const { return helper_.get(); }

    // The memo editor handled the current key itself.
    bool KeyConsumed() const { return keyConsumed_; }
    void SetKeyConsumed(bool Value) { keyConsumed_ = Value; }

    void* QueryInterface(const std::type_info& iid) override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWindowHandle(const TCreateParams& Params) override;
    void CreateWnd() override;
    void Dispatch(TMessage& Message) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(WideChar& Key) override;
    void KeyUp(Word& Key, TShiftState Shift) override;

private:
    friend class TqxInnerEditHelper<TqxCustomInnerMemo>;
    friend class TqxCustomInnerMemoHelper;
    void WMKeyDownMessage(TMessage& Message);
    void WMGetDlgCode(TMessage& Message);
    void WMClipboardCommand(TMessage& Message);
    // Not WMSetText: that name is the window layer's virtual handler, which the
    // platform handling of a memo without a window calls back.
    void WMSetTextMessage(TMessage& Message);
    void WMReplaceSel(TMessage& Message);
    void WMNCPaint(TMessage& Message);
    void WMFocus(TMessage& Message);
    void UpdateContainerScrollBars();

    std::unique_ptr<TqxCustomInnerMemoHelper> helper_;
    bool escapeKeyDown_ = false;
    bool keyConsumed_ = false;
    bool settingText_ = false;
};

// Every LF CR pair becomes CR LF CR LF (two line breaks); CR LF pairs stay.
String NormalizeLineBreaks(const String& AText);
// The rectangle of the square between the memo's two native scroll bars in its
// window coordinates; empty unless both bars show.
TRect InnerMemoSizeGripRect(TqxCustomInnerMemo* AMemo);

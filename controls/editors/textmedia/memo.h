// TqxMemo: the multi-line text editor. Its inner window is the inner memo; the
// value is the whole text. Enter and Tab insert text by WantReturns and WantTabs
// (Ctrl+Enter always breaks the line), Ctrl+A selects all, MaxLength counts
// characters when text is inserted, and the editor's own scroll bars stand over
// the memo's native ones.
#pragma once

#include "controls/editcore/text_edit.h"
#include "controls/editors/textmedia/inner_memo.h"

class TqxCustomMemoProperties : public TqxCustomTextEditProperties {
    QV_CLASS(TqxCustomMemoProperties, TqxCustomTextEditProperties)
public:
    explicit TqxCustomMemoProperties(TPersistent* AOwner);

    void Assign(TPersistent* Source) override;

    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle Value);
    Integer VisibleLineCount() const { return visibleLineCount_; }
    void SetVisibleLineCount(Integer Value);
    bool WantReturns() const { return wantReturns_; }
    void SetWantReturns(bool Value);
    bool WantTabs() const { return wantTabs_; }
    void SetWantTabs(bool Value);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool Value);

    TqxEditControlClass GetEditClass() const override;
    TClass GetViewDataClass() const override;
    TqxContainerViewInfoClass GetViewInfoClass() const override;
    bool WantsTabKey() const override { return wantTabs_; }
    bool IsMultiLine() override { return true; }
    String GetDisplayText(const Variant& AEditValue, bool AFullText) override;
    Byte GetDataValueKind(bool) override;

private:
    TScrollStyle scrollBars_ = ssNone;
    Integer visibleLineCount_ = 0;
    bool wantReturns_ = true;
    bool wantTabs_ = false;
    bool wordWrap_ = true;
};

class TqxMemoProperties : public TqxCustomMemoProperties {
    QV_CLASS(TqxMemoProperties, TqxCustomMemoProperties)
public:
    explicit TqxMemoProperties(TPersistent* AOwner) : TqxCustomMemoProperties(AOwner) {}
};

class TqxCustomMemoViewData : public TqxCustomTextEditViewData {
    QV_CLASS(TqxCustomMemoViewData, TqxCustomTextEditViewData)
public:
    using TqxCustomTextEditViewData::TqxCustomTextEditViewData;

    Integer GetDrawTextFlags() override;
    void GetTextMargins(TRect& R) override;
    void GetContentMarginsSize(TSize& ASize) override;
    Integer GetMaxLineCount() override;
    void CalculateConstantPartSize(TqxCanvas* ACanvas, bool AIsInplace, TSize& ASize, TqxCustomEditViewInfo* AViewInfo,
                                   TSize& AMinContentSize) override;
    void InternalGetEditContentSize(TqxCanvas* ACanvas, const Variant& AEditValue,
                                    const TqxEditSizeProperties& AEditSizeProperties, TSize& ASize) override;

private:
    TqxCustomMemoProperties* MemoProperties() const;
};

class TqxCustomMemoViewInfo : public TqxCustomTextEditViewInfo {
    QV_CLASS(TqxCustomMemoViewInfo, TqxCustomTextEditViewInfo)
public:
    void PaintText(TqxCanvas* ACanvas) override;
};

class TqxCustomMemo : public TqxCustomTextEdit, public IqxInnerMemoOwner {
    QV_CLASS(TqxCustomMemo, TqxCustomTextEdit)
public:
    explicit TqxCustomMemo(TComponent* AOwner);

    TqxCustomMemoProperties* ActiveProperties() { return static_cast<TqxCustomMemoProperties*>(GetActiveProperties()); }
    IqxInnerMemo* GetInnerMemo() const;

    // Operations of the class, in their order.
    // Enter (with WantReturns or Ctrl) and Tab (with WantTabs) insert text.
    virtual bool IsTextInsertKey(Word Key, TShiftState Shift);

    // IqxInnerMemoOwner
    bool Clearing() override { return clearing_; }

    // Overrides.
    bool IsValueChangingKey(Word Key, TShiftState Shift) override;
    bool IsValueChangingChar(WideChar Key) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void DoEditKeyDown(Word& Key, TShiftState Shift) override;
    bool CanSendActivationKey(WideChar Key) override { return Key != L'\r'; }
    void ClearSelection() override;
    void CutToClipboard() override;
    void SetSelText(const String& AText) override;
    void AdjustInnerEditPosition() override;
    void AdjustInnerControl() override;
    bool IsAutoHeight() override;
    bool IsInnerEditShown() override { return true; }
    void InitializeViewData(TqxCustomEditViewData* AViewData) override;
    void PropertiesChanged(TObject* Sender) override;
    void InnerEditChanged(TObject* Sender) override;
    bool HasScrollBars() const override { return true; }
    void Scroll(TScrollBarKind AScrollBarKind, TScrollCode AScrollCode, Integer& AScrollPos) override;
    void FontChanged() override;

protected:
    TqxCustomMemo(TComponent* AOwner, TqxCustomEditPropertiesClass APropertiesClass);

    void ReadState(TReader* Reader) override;
    void WndProc(TMessage& Message) override;
    // The edit value follows the inner memo's text; a text set in code leaves
    // the editor unmodified.
    void UpdateEditValueFromText();

private:
    bool clearing_ = false;
    bool adjusting_ = false;
};

class TqxMemo : public TqxCustomMemo {
    QV_CLASS(TqxMemo, TqxCustomMemo)
public:
    explicit TqxMemo(TComponent* AOwner);

    TqxMemoProperties* Properties() const { return static_cast<TqxMemoProperties*>(TqxCustomMemo::Properties()); }
    TqxMemoProperties* GetProperties() const { return Properties(); }
    // Writing assigns into the editor's own properties.
    void SetProperties(TqxMemoProperties* Value) { TqxCustomMemo::Properties()->Assign(Value); }
    TStrings* Lines() const;
    void SetLines(TStrings* Value) { Lines()->Assign(Value); }
};

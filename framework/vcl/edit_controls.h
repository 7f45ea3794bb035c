// Text edits over the native EDIT window: single-line (TEdit) and multi-line
// (TMemo, whose Lines read and write the window's text).
#pragma once

#include "framework/rtl/string_lists.h"
#include "framework/vcl/controls.h"

QV_ENUM(TEditCharCase, ecNormal, ecUpperCase, ecLowerCase)
QV_ENUM(TScrollStyle, ssNone, ssHorizontal, ssVertical, ssBoth)

// The stored test of a published Text (edits and combo boxes): stored when
// the control has a text.
bool TextStored(TControl* control);

class TCustomEdit : public TWinControl {
    QV_CLASS(TCustomEdit, TWinControl)
public:
    explicit TCustomEdit(TComponent* AOwner);

    // Selection, in characters.
    Integer SelStart();
    void SetSelStart(Integer Value);
    Integer SelLength();
    void SetSelLength(Integer Value);
    String SelText();
    // Replaces the selection (one undo step).
    void SetSelText(const String& Value);
    void SelectAll();
    void ClearSelection();
    void Clear();

    void CutToClipboard();
    void CopyToClipboard();
    void PasteFromClipboard();
    bool CanUndo();
    void Undo();

    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool Value);
    WideChar PasswordChar() const { return passwordChar_; }
    void SetPasswordChar(WideChar Value);
    Integer MaxLength() const { return maxLength_; }
    void SetMaxLength(Integer Value);
    TEditCharCase CharCase() const { return charCase_; }
    void SetCharCase(TEditCharCase Value);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle Value);
    bool AutoSelect() const { return autoSelect_; }
    void SetAutoSelect(bool Value) { autoSelect_ = Value; }
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool Value);
    bool HideSelection() const { return hideSelection_; }
    void SetHideSelection(bool Value);
    bool OEMConvert() const { return oemConvert_; }
    void SetOEMConvert(bool Value);
    // Whether the user changed the text since it was last set to false.
    bool Modified();
    void SetModified(bool Value);

    TNotifyEvent OnChange;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    void Dispatch(TMessage& Message) override;
    void CMTextChanged(TMessage& Message) override;
    void CMEnter(TMessage& Message) override;
    virtual void Change();
    // Height of a single line of the font, with the border (AutoSize).
    void AdjustHeight();
    bool IsMultiLine();

private:
    bool readOnly_ = false;
    WideChar passwordChar_ = 0;
    Integer maxLength_ = 0;
    TEditCharCase charCase_ = ecNormal;
    TBorderStyle borderStyle_ = bsSingle;
    bool autoSelect_ = true;
    bool autoSize_ = true;
    bool hideSelection_ = true;
    bool oemConvert_ = false;
    bool modified_ = false;  // kept while the window is away
    bool creating_ = false;
};

class TEdit : public TCustomEdit {
    QV_CLASS(TEdit, TCustomEdit)
public:
    explicit TEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}
};

class TCustomMemo;

// The lines of a memo: its text split at line breaks.
class TMemoStrings : public TStrings {
    QV_CLASS(TMemoStrings, TStrings)
public:
    explicit TMemoStrings(TCustomMemo* Memo) : memo_(Memo) {}
    void Insert(Integer index, const String& s) override;
    void Delete(Integer index) override;
    void Clear() override;

protected:
    String Get(Integer index) const override;
    Integer GetCount() const override;
    void Put(Integer index, const String& s) override;
    String GetTextStr() const override;
    void SetTextStr(const String& text) override;
    void SetUpdateState(bool updating) override;

private:
    std::vector<String> Split() const;
    void Join(const std::vector<String>& lines);
    TCustomMemo* memo_;
};

class TCustomMemo : public TCustomEdit {
    QV_CLASS(TCustomMemo, TCustomEdit)
public:
    explicit TCustomMemo(TComponent* AOwner);
    ~TCustomMemo() override;

    TStrings* Lines() const { return lines_.get(); }
    void SetLines(TStrings* Value) { lines_->Assign(Value); }
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment Value);
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle Value);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool Value);
    bool WantReturns() const { return wantReturns_; }
    void SetWantReturns(bool Value) { wantReturns_ = Value; }
    bool WantTabs() const { return wantTabs_; }
    void SetWantTabs(bool Value) { wantTabs_ = Value; }
    // The caret's line and column.
    TPoint CaretPos();

protected:
    void CreateParams(TCreateParams& Params) override;
    void Dispatch(TMessage& Message) override;

private:
    std::unique_ptr<TMemoStrings> lines_;
    TAlignment alignment_ = taLeftJustify;
    TScrollStyle scrollBars_ = ssNone;
    bool wordWrap_ = true;
    bool wantReturns_ = true;
    bool wantTabs_ = false;
};

class TMemo : public TCustomMemo {
    QV_CLASS(TMemo, TCustomMemo)
public:
    explicit TMemo(TComponent* AOwner) : TCustomMemo(AOwner) {}
};

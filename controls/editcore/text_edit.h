// TqxCustomTextEdit: the editor that shows and edits its value as one line of
// text in an inner text edit. It converts between the edit value and the
// text, keeps the selection within the text editing mode, inserts text under
// MaxLength and the list rules, answers the window's text messages, places the
// inner edit by the vertical alignment and paints the text itself while the
// inner edit is hidden. Its keys (text_edit_keys.cpp) search the lookup items
// incrementally while the user types and step through them with the arrow,
// page keys and the wheel.
//
// TqxTextEdit is the published single-line text editor.
#pragma once

#include <memory>

#include "controls/editcore/edit.h"
#include "controls/editcore/format_controller.h"
#include "controls/editcore/inner_text_edit.h"
#include "controls/editcore/lookup_data.h"
#include "controls/editcore/text_edit_properties.h"
#include "controls/editcore/text_edit_view_info.h"

class TqxCustomTextEdit : public TqxCustomEdit,
                          public IqxFormatControllerListener,
                          public IqxInnerTextEditOwner,
                          public IqxTextEditLookupDataOwner {
    QV_CLASS(TqxCustomTextEdit, TqxCustomEdit)
public:
    explicit TqxCustomTextEdit(TComponent* AOwner);
    ~TqxCustomTextEdit() override;

    TqxCustomTextEditProperties* ActiveProperties() {
        return static_cast<TqxCustomTextEditProperties*>(GetActiveProperties());
    }

    // When False, Enter does not reach the inner Windows edit (no beep).
    bool BeepOnEnter() override { return beepOnEnter_; }
    void SetBeepOnEnter(bool Value) { beepOnEnter_ = Value; }

    // The selection, in characters. Reads answer 0 in text editing mode 3, and
    // in mode 2 unless a search is in progress; writes do nothing in mode 3.
    Integer SelStart() { return GetSelStart(); }
    Integer SelLength() { return GetSelLength(); }
    String SelText();
    void SetSelection(Integer AStart, Integer ALength);
    // The lookup item shown, -1 for none.
    Integer ItemIndex() { return GetItemIndex(); }
    // A list of items only has no text of its own: no key, clipboard command,
    // undo, input-method character or edit message changes its text, only
    // choosing an item does.
    bool TakesNoText() { return ActiveProperties()->GetTextEditingMode() == qxtemItemsOnly; }

    IqxInnerTextEdit* GetInnerTextEdit() const;
    IqxTextEditLookupData* GetLookupData() const { return lookupData_; }
    TqxCustomTextEditViewInfo* GetViewInfo() const;
    // The character index whose left edge is at the caret.
    Integer GetCaretIndex();
    void SetSearchSelection(bool Value) override;
    bool SearchInProgress() override { return searching_; }

    // Operations of the class, in their order.
    void FormatChanged() override;
    virtual void ApplyStyleToInnerEdit();
    virtual bool CanInsertText(const String& AText, String& ANewText, Integer& ANewSelStart);
    virtual void EnforceValueBounds();
    virtual void ClampValueToBounds() {}
    virtual void DoNewLookupDisplayText(const String& AText);
    virtual Integer GetTextHeight();
    virtual Integer GetItemIndex();
    virtual bool CanChangeLookupItem(bool) { return false; }
    virtual void LookupItemChanged(TObject* Sender);
    virtual void GetMessageText(String& AText) { GetDisplayText(AText); }
    virtual bool SetMessageText(const String& AText) { return TrySetDisplayText(AText); }
    virtual void ItemIndexToLookupKey(Integer AIndex, Variant& AKey) { AKey = AIndex; }
    virtual void LookupKeyToEditValue(const Variant& AKey, Variant& AEditValue);
    virtual Integer LookupKeyToItemIndex(const Variant& AKey);
    virtual bool IsStandaloneValue();
    virtual void HideListSelection();
    virtual void SetTextByUser(const String& Value);
    virtual void SetItemIndex(Integer Value);
    virtual void SetSelLength(Integer Value);
    virtual void SetSelStart(Integer Value);
    virtual void SetSelText(const String& AText);
    virtual void ValidateListText();
    void ClearSelection() override;
    virtual void Undo() { RevertEditValue(); }

    // Overrides of the edit base.
    void AdjustInnerEditPosition() override;
    bool IsValueChangingKey(Word Key, TShiftState Shift) override;
    bool IsValueChangingChar(WideChar Key) override;
    void InnerEditChanged(TObject* Sender) override;
    void DoEditKeyDown(Word& Key, TShiftState Shift) override;
    void DoEditKeyPress(WideChar& Key) override;
    void GetDisplayText(String& AText) override;
    bool CanModify() override;
    void InternalSetDisplayValue(const Variant& Value) override;
    void StoreValidatedDisplayValue(const Variant& ADisplayValue) override;
    bool IsValidChar(WideChar AChar) override;
    void PropertiesChanged(TObject* Sender) override;
    bool RefreshViewState(const TPoint& P, Integer AButton, TShiftState AShift, bool AIsMouseEvent) override;
    bool TrySetDisplayText(const String& AText) override;
    void SetDisplayValue(const Variant& Value) override;
    void SynchronizeDisplayValue() override;
    void SynchronizeEditValue() override;
    void UpdateDrawnValue() override;
    bool WantNavigationKeys() override { return true; }
    bool IsInnerEditShown() override;
    void DisplayValueToEditValue(const Variant& ADisplayValue, Variant& AEditValue, bool) override {
        AEditValue = ADisplayValue;
    }
    void SelectAll() override;
    void KeyPress(WideChar& Key) override;
    void CalculateInnerControlRegion(const TRect& ABounds, TWinControl* AControl,
                                     TqxContainerInnerControlRegion& ARegion) override;
    bool InnerControlMessage(TMessage& Message) override;
    bool InnerControlDefaultHandler(TMessage& Message) override;

    TqxEditSizeProperties GetEditSizeProperties() override;
    void Activate(TqxCustomEditData*& AEditData) override;
    void InnerEditHookWndProc(TMessage& Message) override;
    void UnhookInnerEditWndProc() override;

    // The clipboard commands, also run for the clipboard messages of the inner window.
    void CopyToClipboard() override;
    void CutToClipboard() override;
    void PasteFromClipboard() override;

    // IqxInnerTextEditOwner
    bool ClosedByKey() override { return closedByKey_; }
    void SetClosedByKey(bool Value) override { closedByKey_ = Value; }
    void SetLookupTextFlag(bool Value) override { lookupText_ = Value; }
    TWinControl* PopupKeysTarget() override { return nullptr; }

    // IqxTextEditLookupDataOwner
    TqxCustomTextEditProperties* GetLookupActiveProperties() override { return ActiveProperties(); }
    TqxContainerStyle* GetLookupActiveStyle() override { return ActiveStyle(); }
    bool LookupDoEditing() override { return DoEditing(); }
    bool IsLookupEditableTestRunning() override { return InEditableTest(); }
    String GetLookupEditText() override { return Text(); }

protected:
    // Descendants name their properties, inner-edit and data-binding classes.
    TqxCustomTextEdit(TComponent* AOwner, TqxCustomEditPropertiesClass APropertiesClass,
                      TqxInnerEditClass AInnerEditClass = nullptr, TqxEditDataBindingClass ADataBindingClass = nullptr,
                      bool AIsInplace = false);

    // Set by descendants that never show the inner edit.
    void SetHideInnerEdit(bool Value) { hideInnerEdit_ = Value; }
    bool LookupTextFlag() const { return lookupText_; }
    bool UsesLookupData() { return lookupData_ && ActiveProperties()->UseLookupData(); }
    Integer GetSelStart();
    Integer GetSelLength();

    void Loaded() override;
    void DoExit() override;
    void WndProc(TMessage& Message) override;
    bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) override;
    void WMGetText(TMessage& Message) override;
    void WMGetTextLength(TMessage& Message) override;
    void WMSetText(TMessage& Message) override;

private:
    void InitializeTextEdit();
    // Whether the editor's edit window may take Message itself: always, but
    // for the text input of a list of items only (the rule, in text_edit.cpp).
    bool FixedListTakes(const TMessage& Message);
    // Gives Message to Window's default window procedure when a list of items
    // only does not take it; true then.
    bool RefuseFixedListInput(TMessage& Message, TWinControl* Window);
    // Steps the lookup data's current item in ADirection; the key handling and the wheel share it.
    void StepLookupItem(TqxLookupStepDirection ADirection);
    // Puts AText (typed prefix) and ATail (the rest of the found item) into the editor.
    bool SearchTypedText(String& AText);
    void CalculateSearchHighlight(TqxCustomTextEditViewInfo* AViewInfo);
    // The inner edit's text with its digits regrouped while the user types.
    void RegroupDigits();
    void CheckEditingRules(WideChar& Key);

    bool beepOnEnter_ = true;
    bool hideInnerEdit_ = false;
    bool searching_ = false;
    bool handlingSetText_ = false;
    bool synchronizing_ = false;
    bool stepping_ = false;
    String lastText_;
    bool adjustingInnerEdit_ = false;
    bool closedByKey_ = false;
    // The lookup data object and the interface the editor reaches it through.
    std::unique_ptr<TqxInterfacedPersistent> lookupDataObject_;
    IqxTextEditLookupData* lookupData_ = nullptr;
    bool lookupText_ = false;
};

// The published single-line text editor.
class TqxTextEdit : public TqxCustomTextEdit {
    QV_CLASS(TqxTextEdit, TqxCustomTextEdit)
public:
    explicit TqxTextEdit(TComponent* AOwner);

    TqxTextEditProperties* Properties() const {
        return static_cast<TqxTextEditProperties*>(TqxCustomTextEdit::Properties());
    }
    // Writing assigns into the editor's own properties.
    void SetProperties(TqxTextEditProperties* Value) { TqxCustomTextEdit::Properties()->Assign(Value); }

protected:
    TqxTextEdit(TComponent* AOwner, TqxCustomEditPropertiesClass APropertiesClass, bool AIsInplace);
};

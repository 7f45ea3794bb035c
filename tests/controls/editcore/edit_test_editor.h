// A small text editor over the framework's edit control, for the tests of the
// edit base control's display, mouse, activation and clipboard: its edit value
// is the inner edit's text, its clipboard commands work on that text, and it
// records its button notifications and edit-data initializations.
#pragma once

#include <vector>

#include "controls/editcore/edit.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/strings.h"
#include "framework/vcl/clipboard.h"
#include "framework/vcl/edit_controls.h"

namespace edittest {

// Lays out one line of text in the style's font.
class EdTextViewData : public TqxCustomEditViewData {
    QV_CLASS(EdTextViewData, TqxCustomEditViewData)
public:
    using TqxCustomEditViewData::TqxCustomEditViewData;
    void InternalGetEditContentSize(TqxCanvas* ACanvas, const Variant&, const TqxEditSizeProperties&,
                                    TSize& ASize) override {
        TSize margins;
        GetContentMarginsSize(margins);
        ACanvas->SetFont(Style->GetPaintFont());
        ASize = TSize(0, margins.cy + ACanvas->TextHeight(L"Zg"));
    }
    // The last value prepared for drawing.
    static inline Variant lastDrawnValue;
    void PrepareDrawnValue(TqxCanvas*, const Variant& AValue, TqxCustomEditViewInfo*) override {
        lastDrawnValue = AValue;
    }
};

class EdTextProperties : public TqxCustomEditProperties {
    QV_CLASS(EdTextProperties, TqxCustomEditProperties)
public:
    explicit EdTextProperties(TPersistent* AOwner) : TqxCustomEditProperties(AOwner) {}
    bool CanValidate() override { return true; }
    bool CanCompareEditValue() const override { return true; }
    bool CanResetEditValue() override { return true; }
    TClass GetViewDataClass() const override { return EdTextViewData::StaticClass(); }
};

class EdTextRepositoryItem : public TqxEditRepositoryItem {
    QV_CLASS(EdTextRepositoryItem, TqxEditRepositoryItem)
public:
    explicit EdTextRepositoryItem(TComponent* AOwner)
        : TqxEditRepositoryItem(AOwner, TqxCustomEditPropertiesClass::Of<EdTextProperties>()) {}
};

// The inner window: a plain edit that hands its keys, focus and changes to the editor.
class EdInnerEdit : public TEdit, public IqxCustomInnerEdit {
    QV_CLASS(EdInnerEdit, TEdit)
public:
    explicit EdInnerEdit(TComponent* AOwner) : TEdit(AOwner) {}

    TWinControl* GetHostedControl() override { return this; }
    TqxContainer* GetControlContainer() override { return container_; }
    LRESULT PassToDefaultWindowProc(UINT Msg, WPARAM WParam, LPARAM LParam) override {
        return CallWindowProcW(DefWndProc(), Handle(), Msg, WParam, LParam);
    }
    void ReadValue(Variant& Value) override { Value = Text(); }
    TNotifyEvent GetChangeHandler() override { return changeHandler_; }
    bool GetReadOnlyState() override { return ReadOnly(); }
    void LockBoundsChanges(bool) override {}
    void FocusWithoutSelecting() override {
        if (CanFocus()) SetFocus();
    }
    void WriteValue(const Variant& Value) override { SetText(VarToStr(Value)); }
    void SetParentControl(TWinControl* AParent) override {
        container_ = static_cast<TqxContainer*>(AParent);
        SetParent(AParent);
    }
    void SetChangeHandler(const TNotifyEvent& Value) override { changeHandler_ = Value; }
    void SetReadOnlyState(bool Value) override { SetReadOnly(Value); }

protected:
    void Dispatch(TMessage& Message) override {
        TEdit::Dispatch(Message);
        if (Message.Msg == WM_SETFOCUS || Message.Msg == WM_KILLFOCUS)
            if (auto* edit = dynamic_cast<TqxCustomEdit*>(container_)) edit->FocusChanged();
    }
    void Change() override {
        TEdit::Change();
        changeHandler_(this);
    }

private:
    TqxContainer* container_ = nullptr;
    TNotifyEvent changeHandler_;
};

// What an editor keeps between activations: a count of its initializations.
class EdEditData : public TqxCustomEditData {
    QV_CLASS(EdEditData, TqxCustomEditData)
public:
    explicit EdEditData(TqxCustomEdit* AEdit) : TqxCustomEditData(AEdit) {}
    Integer initializations = 0;
};

class EdTextEdit : public TqxCustomEdit {
    QV_CLASS(EdTextEdit, TqxCustomEdit)
public:
    explicit EdTextEdit(TComponent* AOwner, bool AIsInplace = false, TqxEditDataBindingClass ABindingClass = nullptr)
        : TqxCustomEdit(AOwner, TqxCustomEditPropertiesClass::Of<EdTextProperties>(),
                        TqxInnerEditClass::Of<EdInnerEdit>(), ABindingClass, AIsInplace) {
        // The editor gives the inner edit its bounds and draws the border.
        Inner()->SetAutoSize(false);
        Inner()->SetBorderStyle(bsNone);
    }

    EdInnerEdit* Inner() const { return static_cast<EdInnerEdit*>(InnerControl()); }
    String InnerText() const { return Inner()->Text(); }

    void GetDisplayText(String& AText) override { AText = InnerText(); }
    void SetDisplayValue(const Variant& Value) override { SetInnerText(VarToStr(Value)); }
    void InternalSetDisplayValue(const Variant& Value) override {
        SetInnerText(VarToStr(Value));
        TqxCustomEdit::InternalSetEditValue(InnerText());
    }
    void SynchronizeDisplayValue() override { SetInnerText(VarToStr(EditValue())); }
    void SynchronizeEditValue() override { TqxCustomEdit::InternalSetEditValue(InnerText()); }
    void SelectAll() override { Inner()->SelectAll(); }
    bool IsInnerEditShown() override { return true; }

    // The clipboard commands on the inner edit's selection; changes go through the edit value.
    void CopyToClipboard() override {
        if (Inner()->SelLength() > 0) Clipboard()->SetAsText(Inner()->SelText());
    }
    void CutToClipboard() override {
        if (Inner()->SelLength() == 0) return;
        CopyToClipboard();
        ReplaceSelection(String());
    }
    void PasteFromClipboard() override {
        if (Clipboard()->HasFormat(CF_UNICODETEXT)) ReplaceSelection(Clipboard()->AsText());
    }

    // Edit data and the activation key.
    bool keepsEditData = false;
    bool sendsActivationKey = true;
    TqxCustomEditDataClass GetEditDataClass() const override {
        return keepsEditData ? TqxCustomEditDataClass::Of<EdEditData>() : nullptr;
    }
    void InitializeEditData() override { ++static_cast<EdEditData*>(EditData())->initializations; }
    bool CanSendActivationKey(WideChar) override { return sendsActivationKey; }

    // Messages the inner window got through the activation hook.
    std::vector<UINT> hookedMessages;
    void InnerEditHookWndProc(TMessage& Message) override {
        hookedMessages.push_back(Message.Msg);
        TqxCustomEdit::InnerEditHookWndProc(Message);
    }

    // Button notifications, in order ("down 0", "up 0").
    std::vector<String> buttonEvents;
    void DoButtonDown(Integer AIndex) override { buttonEvents.push_back(L"down " + IntToStr(AIndex)); }
    void DoButtonUp(Integer AIndex) override { buttonEvents.push_back(L"up " + IntToStr(AIndex)); }

    Integer propertiesChangedCount = 0;
    void PropertiesChanged(TObject* Sender) override {
        ++propertiesChangedCount;
        TqxCustomEdit::PropertiesChanged(Sender);
    }

    using TqxCustomEdit::EditData;
    using TqxCustomEdit::Paint;

private:
    void ReplaceSelection(const String& AText) {
        const Integer start = Inner()->SelStart();
        String text = InnerText();
        text.replace(static_cast<size_t>(start), static_cast<size_t>(Inner()->SelLength()), AText);
        ChangeEditValue(text);  // asks DoEditing under a user action
        if (InnerText() == text) Inner()->SetSelStart(start + static_cast<Integer>(AText.size()));
    }
    // Text set by the editor itself is not the user's change.
    void SetInnerText(const String& AText) {
        if (Inner()->Text() == AText) return;
        LockChangeEvents(true);
        settingText_ = true;
        TScopeExit clear([this] {
            settingText_ = false;
            LockChangeEvents(false, false);
        });
        Inner()->SetText(AText);
    }
    void InnerEditChanged(TObject* Sender) override {
        if (settingText_) return;
        TqxCustomEdit::InnerEditChanged(Sender);
    }
    bool settingText_ = false;
};

}  // namespace edittest

// The stand-in editors of the editor tests: a small text editor over the
// framework's edit control, with its properties, repository item, view data,
// inner edit and edit data. Its edit value is the inner edit's text; it records
// what the edit base control calls on it.
#pragma once

#include <vector>

#include "controls/editcore/edit.h"
#include "controls/editcore/edit_repository.h"
#include "framework/vcl/edit_controls.h"

namespace qvtest {

// Lays out one line of text in the style's font.
class TTestEditViewData : public TqxCustomEditViewData {
    QV_CLASS(TTestEditViewData, TqxCustomEditViewData)
public:
    using TqxCustomEditViewData::TqxCustomEditViewData;
    void InternalGetEditContentSize(TqxCanvas* ACanvas, const Variant&, const TqxEditSizeProperties&,
                                    TSize& ASize) override;
    // The last value prepared for drawing.
    static inline Variant lastDrawnValue;
    void PrepareDrawnValue(TqxCanvas*, const Variant& AValue, TqxCustomEditViewInfo*) override {
        lastDrawnValue = AValue;
    }
};

// Properties that validate, reset on Esc and compare values, each while its flag is set.
class TTestEditProperties : public TqxCustomEditProperties {
    QV_CLASS(TTestEditProperties, TqxCustomEditProperties)
public:
    explicit TTestEditProperties(TPersistent* AOwner) : TqxCustomEditProperties(AOwner) {}
    bool CanValidate() override { return true; }
    bool CanCompareEditValue() const override { return compareValues; }
    bool CanResetEditValue() override { return resetValues; }
    TClass GetViewDataClass() const override { return TTestEditViewData::StaticClass(); }

    bool compareValues = true;
    bool resetValues = true;
};

class TTestEditRepositoryItem : public TqxEditRepositoryItem {
    QV_CLASS(TTestEditRepositoryItem, TqxEditRepositoryItem)
public:
    explicit TTestEditRepositoryItem(TComponent* AOwner)
        : TqxEditRepositoryItem(AOwner, TqxCustomEditPropertiesClass::Of<TTestEditProperties>()) {}
};

// The inner window: a plain edit that hands its focus and changes to the editor
// and, with `handsKeysToEditor`, its keys too (Tab, Enter and Esc then reach the
// editor as keys, not the form as dialog keys).
class TTestInnerEdit : public TEdit, public IqxCustomInnerEdit {
    QV_CLASS(TTestInnerEdit, TEdit)
public:
    explicit TTestInnerEdit(TComponent* AOwner) : TEdit(AOwner) {}

    bool handsKeysToEditor = false;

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
    void Dispatch(TMessage& Message) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(WideChar& Key) override;
    void Change() override {
        TEdit::Change();
        changeHandler_(this);
    }

private:
    TqxCustomEdit* Editor() const { return dynamic_cast<TqxCustomEdit*>(container_); }

    TqxContainer* container_ = nullptr;
    TNotifyEvent changeHandler_;
};

// What an editor keeps between activations: a count of its initializations.
class TTestEditData : public TqxCustomEditData {
    QV_CLASS(TTestEditData, TqxCustomEditData)
public:
    explicit TTestEditData(TqxCustomEdit* AEdit) : TqxCustomEditData(AEdit) {}
    Integer initializations = 0;
};

// The text editor; changes of the inner edit's text that the editor makes
// itself are not the user's.
class TTestTextEdit : public TqxCustomEdit {
    QV_CLASS(TTestTextEdit, TqxCustomEdit)
public:
    explicit TTestTextEdit(TComponent* AOwner, bool AIsInplace = false,
                           TqxEditDataBindingClass ABindingClass = nullptr);

    TTestInnerEdit* Inner() const { return static_cast<TTestInnerEdit*>(InnerControl()); }
    String InnerText() const { return Inner()->Text(); }
    bool InnerSelectedAll() const { return Inner()->SelLength() == static_cast<Integer>(InnerText().size()); }
    TTestEditProperties* TestProperties() const { return static_cast<TTestEditProperties*>(Properties()); }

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
    void CopyToClipboard() override;
    void CutToClipboard() override;
    void PasteFromClipboard() override;

    // Edit data and the activation key.
    bool keepsEditData = false;
    bool sendsActivationKey = true;
    TqxCustomEditDataClass GetEditDataClass() const override {
        return keepsEditData ? TqxCustomEditDataClass::Of<TTestEditData>() : nullptr;
    }
    void InitializeEditData() override { ++static_cast<TTestEditData*>(EditData())->initializations; }
    bool CanSendActivationKey(WideChar) override { return sendsActivationKey; }

    // Messages the inner window got through the activation hook.
    std::vector<UINT> hookedMessages;
    void InnerEditHookWndProc(TMessage& Message) override {
        hookedMessages.push_back(Message.Msg);
        TqxCustomEdit::InnerEditHookWndProc(Message);
    }

    // Button notifications, in order ("down 0", "up 0").
    std::vector<String> buttonEvents;
    void DoButtonDown(Integer AIndex) override;
    void DoButtonUp(Integer AIndex) override;

    Integer propertiesChangedCount = 0;
    void PropertiesChanged(TObject* Sender) override {
        ++propertiesChangedCount;
        TqxCustomEdit::PropertiesChanged(Sender);
    }

    using TqxCustomEdit::EditData;
    using TqxCustomEdit::Paint;

private:
    void ReplaceSelection(const String& AText);
    void SetInnerText(const String& AText);
    void InnerEditChanged(TObject* Sender) override {
        if (settingText_) return;
        TqxCustomEdit::InnerEditChanged(Sender);
    }
    bool settingText_ = false;
};

}  // namespace qvtest

// The stand-in editors of the editor tests, one family: a small text editor over
// the framework's edit control (with its properties, repository item, view data,
// inner edit and edit data), an editor hosting the library's inner text edit,
// and an editor without a window. Each records what the edit base control
// calls on it.
#pragma once

#include <functional>
#include <vector>

#include "controls/editcore/edit.h"
#include "controls/editcore/edit_repository.h"
#include "controls/editcore/inner_text_edit.h"
#include "controls/editcore/text_edit_properties.h"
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

// Text properties whose popup takes the Down key; one line of text high, so an
// auto-sized editor leaves its inner edit room for clicks.
class TTestInnerTextProperties : public TqxTextEditProperties {
    QV_CLASS(TTestInnerTextProperties, TqxTextEditProperties)
public:
    explicit TTestInnerTextProperties(TPersistent* AOwner) : TqxTextEditProperties(AOwner) {}
    bool IsPopupKey(Word Key, TShiftState) override { return Key == VK_DOWN; }
    TClass GetViewDataClass() const override { return TTestEditViewData::StaticClass(); }
};

// An editor hosting the library's inner text edit; it records the characters
// that reach it (with the selection and pending input-method characters at the
// time) and the clipboard commands, and refuses the characters in `rejected`.
class TTestInnerTextEditor : public TqxCustomEdit, public IqxInnerTextEditOwner {
    QV_CLASS(TTestInnerTextEditor, TqxCustomEdit)
public:
    explicit TTestInnerTextEditor(TComponent* AOwner, bool AInplace = false)
        : TqxCustomEdit(AOwner, TqxCustomEditPropertiesClass::Of<TTestInnerTextProperties>(),
                        TqxInnerEditClass::Of<TqxCustomInnerTextEdit>(), nullptr, AInplace) {}

    TqxCustomInnerTextEdit* Inner() const { return static_cast<TqxCustomInnerTextEdit*>(InnerControl()); }
    IqxInnerTextEdit* InnerTextEdit() const { return Supports<IqxInnerTextEdit>(InnerControl()); }
    String InnerText() const { return Inner()->Text(); }

    void GetDisplayText(String& AText) override { AText = InnerText(); }
    bool WantNavigationKeys() override { return true; }
    bool HasPopupWindow() const override { return popupOpen; }
    bool IsInnerEditShown() override { return true; }
    void KeyPress(WideChar& Key) override;

    // IqxInnerTextEditOwner
    bool BeepOnEnter() override { return beepOnEnter; }
    bool ClosedByKey() override { return closedByKey; }
    void SetClosedByKey(bool Value) override { closedByKey = Value; }
    bool SearchInProgress() override { return searching; }
    void SetSearchSelection(bool Value) override { searching = Value; }
    void SetLookupTextFlag(bool Value) override { lookupText = Value; }
    TWinControl* PopupKeysTarget() override { return popupList; }
    void CutToClipboard() override { Command(L"Cut", WM_CUT); }
    void CopyToClipboard() override { Command(L"Copy", WM_COPY); }
    void PasteFromClipboard() override { Command(L"Paste", WM_PASTE); }
    void ClearSelection() override { Command(L"Clear", WM_CLEAR); }

    struct Press {
        WideChar key;
        Integer selStart, selLength, pending;
    };
    std::vector<Press> pressed;
    std::function<void()> onPress;
    String rejected;
    std::vector<String> commands;
    bool popupOpen = false;
    TWinControl* popupList = nullptr;
    bool beepOnEnter = true;
    bool closedByKey = false;
    bool searching = false;
    bool lookupText = false;

private:
    void Command(const String& AName, UINT AMsg);
};

// An editor without a window, for the tests of properties and view data: it
// reports its inner edit shown, its popup open and the focus as told, and takes
// a display text that is a number as its value, recording whether it was asked
// as focused.
class TTestWindowlessEdit : public TqxCustomEdit {
    QV_CLASS(TTestWindowlessEdit, TqxCustomEdit)
public:
    explicit TTestWindowlessEdit(bool AInplace = false, TqxCustomEditPropertiesClass AProperties =
                                                            TqxCustomEditPropertiesClass::Of<TqxCustomEditProperties>())
        : TqxCustomEdit(nullptr, AProperties, nullptr, nullptr, AInplace) {}

    bool IsInnerEditShown() override { return shown; }
    bool HasPopupWindow() const override { return popup; }
    bool InternalFocused() override { return focused; }
    void DisplayValueToEditValue(const Variant& ADisplayValue, Variant& AEditValue, bool AEditFocused) override;

    bool shown = false;
    bool popup = false;
    bool focused = false;
    std::vector<bool> focusedFlags;
};

}  // namespace qvtest

// TqxHyperLinkEdit: a text editor whose text is a link, drawn underlined in
// LinkColor and opened by a double click (or one click with SingleClick) or
// StartKey, through OnStartClick when assigned, else through the shell. A link
// typed without a scheme gets Prefix on validation and on opening; the shell
// opens only http, https and mailto links, so a path or a program name held
// in the editor is never started.
#pragma once

#include "controls/editcore/text_edit.h"

class TqxCustomHyperLinkEditProperties : public TqxCustomTextEditProperties {
    QV_CLASS(TqxCustomHyperLinkEditProperties, TqxCustomTextEditProperties)
public:
    explicit TqxCustomHyperLinkEditProperties(TPersistent* AOwner);

    void Assign(TPersistent* Source) override;

    bool AutoComplete() const { return autoComplete_; }
    void SetAutoComplete(bool Value) { autoComplete_ = Value; }
    TColor LinkColor() const { return linkColor_; }
    void SetLinkColor(TColor Value);
    const String& Prefix() const { return prefix_; }
    void SetPrefix(const String& Value) { prefix_ = Value; }
    bool IsPrefixStored() const;
    bool SingleClick() const { return singleClick_; }
    void SetSingleClick(bool Value);
    TShortCut StartKey() const { return startKey_; }
    void SetStartKey(TShortCut Value) { startKey_ = Value; }

    // Operations of the class, in their order.
    // AResult := AText, or Prefix + the trimmed text when it names no scheme
    // ("name:" at its start, any case) and does not begin with Prefix; nothing
    // is added with an empty Prefix or a blank text.
    virtual void AddPrefix(const String& AText, String& AResult);

    // Overrides.
    TqxEditControlClass GetEditClass() const override;
    TqxContainerStyleClass GetStyleClass() const override;
    TClass GetViewDataClass() const override;
    TqxContainerViewInfoClass GetViewInfoClass() const override;
    Word GetCapabilityFlags() override;
    void ValidateDisplayValue(Variant& ADisplayValue, TCaption& AErrorText, bool& AError,
                              IqxEditValidation* AEdit) override;

    TNotifyEvent OnStartClick;

private:
    bool autoComplete_ = true;
    TColor linkColor_ = clBlue;
    String prefix_;
    bool singleClick_ = false;
    TShortCut startKey_ = 0x4000 | 13;  // Ctrl+Enter
};

class TqxHyperLinkEditProperties : public TqxCustomHyperLinkEditProperties {
    QV_CLASS(TqxHyperLinkEditProperties, TqxCustomHyperLinkEditProperties)
public:
    explicit TqxHyperLinkEditProperties(TPersistent* AOwner) : TqxCustomHyperLinkEditProperties(AOwner) {}
};

// The text is the link colour of the editor's properties and always underlined.
class TqxHyperLinkStyle : public TqxEditStyle {
    QV_CLASS(TqxHyperLinkStyle, TqxEditStyle)
public:
    using TqxEditStyle::TqxEditStyle;

    TColor GetTextColor() const override;
    TFontStyles GetTextStyle() const override;
};

class TqxHyperLinkEditViewInfo : public TqxCustomTextEditViewInfo {
    QV_CLASS(TqxHyperLinkEditViewInfo, TqxCustomTextEditViewInfo)
public:
    // Set by the view data: painted for an editor control (not for a grid cell, say).
    bool InEditControl = false;

    bool HasHotButton() const override;
    bool IsHotTrackPoint(const TPoint& P) const override;
    void PrepareCanvasFont(TqxCanvas* ACanvas) override;
};

class TqxHyperLinkEditViewData : public TqxCustomTextEditViewData {
    QV_CLASS(TqxHyperLinkEditViewData, TqxCustomTextEditViewData)
public:
    using TqxCustomTextEditViewData::TqxCustomTextEditViewData;

    void Calculate(TqxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, Integer Button, TShiftState Shift,
                   TqxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) override;
};

// Opens a link; the shell by default. Tests replace it to see what would be opened.
using TqxHyperLinkOpener = void (*)(const String& ALink);
// Sets the opener and gives back the one it replaces.
TqxHyperLinkOpener SetHyperLinkOpener(TqxHyperLinkOpener AOpener);

class TqxCustomHyperLinkEdit : public TqxCustomTextEdit {
    QV_CLASS(TqxCustomHyperLinkEdit, TqxCustomTextEdit)
public:
    explicit TqxCustomHyperLinkEdit(TComponent* AOwner);

    TqxCustomHyperLinkEditProperties* ActiveProperties() {
        return static_cast<TqxCustomHyperLinkEditProperties*>(GetActiveProperties());
    }

    // Operations of the class, in their order.
    virtual void DoStart();

    // Overrides.
    void KeyDown(Word& Key, TShiftState Shift) override;
    void MouseEnter(TControl* AControl) override;
    void MouseLeave(TControl* AControl) override;
    void ActivateByMouse(TShiftState Shift, Integer X, Integer Y, TqxCustomEditData*& AEditData) override;
    void SelectAll() override;
    void PropertiesChanged(TObject* Sender) override;

protected:
    TqxCustomHyperLinkEdit(TComponent* AOwner, TqxCustomEditPropertiesClass APropertiesClass);

    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

private:
    bool InClient(Integer X, Integer Y);
    void ShowHandCursor();

    TCursor savedCursor_ = crDefault;
};

class TqxHyperLinkEdit : public TqxCustomHyperLinkEdit {
    QV_CLASS(TqxHyperLinkEdit, TqxCustomHyperLinkEdit)
public:
    explicit TqxHyperLinkEdit(TComponent* AOwner);

    TqxHyperLinkEditProperties* Properties() const {
        return static_cast<TqxHyperLinkEditProperties*>(TqxCustomHyperLinkEdit::Properties());
    }
    TqxHyperLinkEditProperties* GetProperties() const { return Properties(); }
    // Writing assigns into the editor's own properties.
    void SetProperties(TqxHyperLinkEditProperties* Value) { TqxCustomHyperLinkEdit::Properties()->Assign(Value); }
};

// Text edit properties: the settings of every text-based editor (character
// case, password echo, maximum length, lookup items, value bounds, display and
// edit formats) and the way an edit value becomes the text the user sees.
//
// DisplayFormat, EditFormat, MaxLength, MaxValue and MinValue count only while
// their flag in AssignedValues is set; otherwise the defaults provider supplies
// them, else a built-in default. The object listens to the format controller
// and reports a locale format change as a change of its own.
#pragma once

#include <bitset>
#include <memory>

#include "controls/editcore/edit_properties.h"
#include "controls/editcore/format_controller.h"
#include "framework/rtl/string_lists.h"
#include "framework/vcl/edit_controls.h"

QV_ENUM(TqxEditEchoMode, eemNormal, eemPassword)
QV_ENUM(TqxTextEditViewStyle, vsNormal, vsHideCursor, vsButtonsOnly, vsButtonsAutoWidth)

using TqxNewLookupDisplayTextEvent = TEvent<void(TObject* Sender, const TCaption& AText)>;

// Text editing modes (GetTextEditingMode).
constexpr Byte qxtemFreeText = 0;     // lookup items, if any, only help typing
constexpr Byte qxtemItemOrEmpty = 1;  // free typing; a text that is not empty must be an item
constexpr Byte qxtemItemsOnly = 2;    // chosen from the items; typing searches them
constexpr Byte qxtemNoEditing = 3;    // no caret, no selection

// Kind of the "Value out of bounds" validation error (GetValidateErrorText).
constexpr Integer qxvekValueOutOfBounds = 1;

// GetCapabilityFlags bits text properties add to the inherited ones.
constexpr Word qxecfTextEdit = 0x85E;

// Characters IsValidChar accepts in any case, by code 0 to 255.
using TqxEditAdditionalValidChars = std::bitset<256>;

class TqxCustomEdit;
class TqxCustomTextEditProperties;

// Which of the text settings were assigned on the properties.
class TqxTextEditPropertiesValues : public TqxCustomEditPropertiesValues {
    QV_CLASS(TqxTextEditPropertiesValues, TqxCustomEditPropertiesValues)
public:
    explicit TqxTextEditPropertiesValues(TPersistent* AOwner);

    void Assign(TPersistent* Source) override;
    // Clears ReadOnly and the five flags of this class, with one notification.
    void RestoreDefaults() override;

    bool DisplayFormat() const { return displayFormat_; }
    void SetDisplayFormat(bool Value);
    bool EditFormat() const { return editFormat_; }
    void SetEditFormat(bool Value);
    bool MaxLength() const { return maxLength_; }
    void SetMaxLength(bool Value);
    bool MaxValue() const { return maxValue_; }
    void SetMaxValue(bool Value);
    bool MinValue() const { return minValue_; }
    void SetMinValue(bool Value);

    // A flag is stored only where the published value itself cannot tell it: the
    // value is set, yet equal to its default, and the owner publishes it.
    bool IsDisplayFormatStored() const;
    bool IsEditFormatStored() const;
    bool IsMaxValueStored() const;
    bool IsMinValueStored() const;

private:
    friend class TqxCustomTextEditProperties;
    TqxCustomTextEditProperties* TextProperties() const;
    void SetFlag(bool& AFlag, bool AValue);

    bool displayFormat_ = false;
    bool editFormat_ = false;
    bool maxLength_ = false;
    bool maxValue_ = false;
    bool minValue_ = false;
};

class TqxCustomTextEditProperties : public TqxCustomEditProperties, public IqxFormatControllerListener {
    QV_CLASS(TqxCustomTextEditProperties, TqxCustomEditProperties)
public:
    explicit TqxCustomTextEditProperties(TPersistent* AOwner);
    ~TqxCustomTextEditProperties() override;

    void Assign(TPersistent* Source) override;

    // Settings.
    TEditCharCase CharCase() const { return charCase_; }
    // Effective value: assigned, else the provider's, else GetDefaultDisplayFormat.
    String DisplayFormat();
    void SetDisplayFormat(const String& Value);
    TqxEditEchoMode EchoMode() const { return echoMode_; }
    void SetEchoMode(TqxEditEchoMode Value);
    // The AFormat of GetEditingFormat without an editor.
    String EditFormat();
    void SetEditFormat(const String& Value);
    bool KeepSearchPrefix() const { return keepSearchPrefix_; }
    void SetKeepSearchPrefix(bool Value);
    bool HideCursor() const { return hideCursor_; }
    void SetHideCursor(bool Value);
    bool HideSelection() const { return hideSelection_; }
    void SetHideSelection(bool Value);
    TImeMode ImeMode() const { return imeMode_; }
    void SetImeMode(TImeMode Value);
    const TImeName& ImeName() const { return imeName_; }
    void SetImeName(const TImeName& Value);
    bool ImmediateUpdateText() const { return immediateUpdateText_; }
    void SetImmediateUpdateText(bool Value) { immediateUpdateText_ = Value; }
    bool IncrementalSearch() const { return incrementalSearch_; }
    void SetIncrementalSearch(bool Value);
    TStringList* LookupItems() const { return lookupItems_.get(); }
    void SetLookupItems(TStringList* Value);
    bool LookupItemsSorted() const;
    void SetLookupItemsSorted(bool Value);
    // Effective value: assigned, else GetDefaultMaxLength.
    Integer MaxLength();
    void SetMaxLength(Integer Value);
    // Effective values: assigned, else the provider's, else 0.
    Extended MaxValue() const;
    void SetMaxValue(Extended Value);
    Extended MinValue() const;
    void SetMinValue(Extended Value);
    bool MRUMode() const { return mruMode_; }
    void SetMRUMode(bool Value);
    bool OEMConvert() const { return oemConvert_; }
    void SetOEMConvert(bool Value);
    // #0 shows as "*".
    WideChar PasswordChar() const { return passwordChar_; }
    void SetPasswordChar(WideChar Value);
    bool UseDisplayFormatWhenEditing() const { return useDisplayFormatWhenEditing_; }
    void SetUseDisplayFormatWhenEditing(bool Value);
    const TqxEditAdditionalValidChars& AdditionalValidChars() const { return additionalValidChars_; }
    void SetAdditionalValidChars(const TqxEditAdditionalValidChars& Value) { additionalValidChars_ = Value; }
    // Read from ButtonLayoutMode and HideCursor; setting it sets both.
    TqxTextEditViewStyle ViewStyle() const;
    void SetViewStyle(TqxTextEditViewStyle Value);
    // True only while FormatChanged runs.
    bool FormatChanging() const { return formatChanging_; }

    TqxTextEditPropertiesValues* AssignedValues() const;

    // What streaming stores: the assigned flags.
    bool IsDisplayFormatStored() const;
    bool IsEditFormatStored() const;
    bool IsMaxLengthStored() const;
    bool IsMaxValueStored() const;
    bool IsMinValueStored() const;

    // Typing searches the lookup items: modes 1 and 2, or 0 with IncrementalSearch.
    bool CanIncrementalSearch();
    // The edit value as shown: validated (and case-converted) first; a value that
    // is not valid shows as its plain text.
    void MakeDisplayValue(const Variant& AEditValue, Variant& ADisplayValue, bool AEditFocused);
    // A number (or a numeric text) in the display or the editing format.
    String FormatValueForDisplay(const Variant& AValue, bool AEditFocused);

    // Operations of the class, in their order.
    void FormatChanged() override;
    // The value is tested as AEdit makes it of the display value; without an
    // editor the display value stands for itself.
    virtual void CheckValueBounds(const Variant& ADisplayValue, String& AErrorText, bool& AError, TqxCustomEdit* AEdit);
    virtual void GetDefaultDisplayValue(Variant& ADisplayValue);
    virtual bool IsLookupItemText(const String& AText);
    virtual void GetDefaultDisplayFormat(String& AFormat);
    virtual Integer GetDefaultMaxLength();
    virtual Integer GetDropDownRowCount() { return 8; }
    virtual Byte GetTextEditingMode();
    // The lookup-data class of the editor kind: TqxCustomTextEditLookupData or a
    // descendant, nil for none.
    virtual TClass GetLookupDataClass() const;
    virtual bool IsThousandSeparatorUsed(bool) { return false; }
    // AEdit may be nil.
    virtual void GetEditingFormat(bool& AIsCurrency, bool& AUseDataText, String& AFormat, TqxCustomEdit* AEdit);
    virtual bool IsValueFormatted() { return false; }
    virtual bool UseLookupListInPopup() { return false; }
    virtual bool IsMultiLine() { return false; }
    virtual bool IsPopupKey(Word, TShiftState) { return false; }
    // ABound: 0 minimum, 1 maximum.
    virtual bool IsValueBoundDefined(Integer ABound);
    virtual bool IsValueBoundsDefined();
    virtual void NotifyChanged() { Changed(); }
    virtual void MaxLengthChanged() { Changed(); }
    virtual void SetCharCase(TEditCharCase Value);
    virtual bool UseLookupData() { return GetLookupDataClass() != nullptr; }
    virtual void DisplayValueToDisplayText(String& AText);
    virtual bool IsDisplayValueValid(Variant& ADisplayValue, bool AEditFocused);

    // Overrides of the edit properties.
    void AlignmentChanged(TObject* Sender) override;
    void SetAlignment(TqxEditAlignment* Value) override;
    bool CanValidate() override { return true; }
    Byte GetDisplayFormatOptions() override { return qxdfoSupports; }
    void GetValidateErrorText(Integer AErrorKind, String& AText) override;
    bool AreChangeEventsSeparate() const override { return true; }
    bool CanCompareEditValue() const override { return true; }
    bool CompareDisplayValues(const Variant& AEditValue1, const Variant& AEditValue2) override;
    String GetDisplayText(const Variant& AEditValue, bool AFullText) override;
    Word GetCapabilityFlags() override;
    bool IsEditValueValid(Variant& AEditValue) override;
    bool CanResetEditValue() override { return GetTextEditingMode() != qxtemNoEditing; }
    void EditValueToDisplayValue(const Variant& AEditValue, Variant& ADisplayValue, bool AEditFocused) override;
    void ValidateDisplayValue(Variant& ADisplayValue, TCaption& AErrorText, bool& AError,
                              IqxEditValidation* AEdit) override;
    Byte GetDataValueKind(bool) override { return 1; }
    TClass GetViewDataClass() const override;
    TqxContainerViewInfoClass GetViewInfoClass() const override;
    // TqxTextEdit.
    TqxEditControlClass GetEditClass() const override;

    TqxNewLookupDisplayTextEvent OnNewLookupDisplayText;

protected:
    // Descendants with an assigned-values class of their own (a
    // TqxTextEditPropertiesValues descendant) pass it here.
    TqxCustomTextEditProperties(TPersistent* AOwner, TqxCustomEditPropertiesValuesClass AValuesClass);
    void DefineProperties(TFiler* Filer) override;

private:
    friend class TqxTextEditPropertiesValues;
    void LookupItemsChanged(TObject*) { Changed(); }
    IqxEditDefaultValuesProvider* Provider() const { return DefaultValuesProvider(); }

    TEditCharCase charCase_ = ecNormal;
    String displayFormat_;
    TqxEditEchoMode echoMode_ = eemNormal;
    String editFormat_;
    bool keepSearchPrefix_ = true;
    bool formatChanging_ = false;
    bool hideCursor_ = false;
    bool hideSelection_ = true;
    TImeMode imeMode_ = imDontCare;
    TImeName imeName_;
    bool immediateUpdateText_ = false;
    bool incrementalSearch_ = true;
    std::unique_ptr<TStringList> lookupItems_;
    Integer maxLength_ = 0;
    Extended maxValue_ = 0;
    Extended minValue_ = 0;
    bool mruMode_ = false;
    bool oemConvert_ = false;
    WideChar passwordChar_ = 0;
    bool useDisplayFormatWhenEditing_ = false;
    TqxEditAdditionalValidChars additionalValidChars_;
};

// The properties of the plain text editor.
class TqxTextEditProperties : public TqxCustomTextEditProperties {
    QV_CLASS(TqxTextEditProperties, TqxCustomTextEditProperties)
public:
    explicit TqxTextEditProperties(TPersistent* AOwner) : TqxCustomTextEditProperties(AOwner) {}
};

// Number texts with the locale's thousand and decimal separators.
// Cuts the part from the first "E" (either case) to the end off S into AExponent.
void ExtractExponentPart(String& S, String& AExponent);
// Deletes every thousand separator.
void RemoveThousandSeparators(String& S);
// Groups the digits of the integer part by three, keeping blanks around S, a
// leading sign and the exponent part.
void InsertThousandSeparators(String& S);

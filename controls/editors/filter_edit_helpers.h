// Filter-value editor helpers: for an editor kind (its properties class), the
// helper that says which editor enters a filter value for its data, how that
// editor's properties are prepared from the source editor's, which operators
// make sense and how a value moves between the condition and the editor. A
// helper class is its own singleton of class-level operations, reached through
// ClassOps(). The registry pairs properties classes with helper classes, each
// pair stored under the parent of the properties class given, so that a helper
// answers for the kind's siblings too unless one of them has its own.
#pragma once

#include <cstdint>

#include "controls/editcore/edit.h"
#include "controls/editcore/edit_properties.h"
#include "controls/foundation/class_registries.h"

// A set of filter operator positions: 1 equals, 2 does not equal, 3 to 6 the
// comparisons, 7 like, 8 not like, 9 blank, 10 not blank, 11 between, 12 not
// between, 13 in, 14 not in, 15 to 26 the relative dates. Position 0 is unused.
using TqxFilterOperatorSet = std::uint32_t;
constexpr TqxFilterOperatorSet FilterOperators(Integer AFirst, Integer ALast) {
    TqxFilterOperatorSet result = 0;
    for (Integer i = AFirst; i <= ALast; ++i) result |= TqxFilterOperatorSet(1) << i;
    return result;
}
constexpr TqxFilterOperatorSet FilterOperator(Integer APosition) { return FilterOperators(APosition, APosition); }

// What the value type of the filtered data says about like and not like.
enum class TqxFilterValueKind { Untyped, Text, Other };

class TqxCustomFilterEditHelper : public TObject {
    QV_CLASS(TqxCustomFilterEditHelper, TObject)
public:
    TqxCustomFilterEditHelper() = default;

    // Unhooks the button, change, edit-value-changed and validate handlers.
    virtual void ClearPropertiesEvents(TqxCustomEditProperties* AProperties) const;
    virtual void InitializeFilterEdit(TqxCustomEdit* AEdit, TqxCustomEditProperties* AEditProperties) const;
    virtual bool KeepsDefaultValuesProvider(TqxCustomEditProperties*) const { return true; }
    // Drop-down and spin editors keep their buttons.
    virtual bool KeepsEditButtons(TqxCustomEditProperties* AProperties) const;
    // The editor class that enters a filter value; nil when it is not linked in.
    virtual TqxEditControlClass GetFilterEditClass() const { return nullptr; }
    virtual void ReadFilterValue(TqxCustomEdit* AEdit, TqxCustomEditProperties* AEditProperties, String& ADisplayText,
                                 Variant& AValue) const;
    virtual TqxFilterOperatorSet SupportedOperators(TqxCustomEditProperties* AEditProperties,
                                                    TqxFilterValueKind AValueKind, bool AExtended) const;
    // Prepares the filter editor's properties from the source editor's.
    virtual void InitializeFilterProperties(TqxCustomEditProperties* AProperties,
                                            TqxCustomEditProperties* AEditProperties, bool AHasButtons) const;
    // True when any value may be entered, whatever the value type holds.
    virtual bool AcceptsAnyValue() const { return false; }
    virtual void PutFilterValue(TqxCustomEdit*, TqxCustomEditProperties*, const Variant&) const {}
    virtual bool WorksOnDisplayValue() const { return false; }
};
using TqxCustomFilterEditHelperClass = TClassOf<TqxCustomFilterEditHelper>;

#define QX_FILTER_EDIT_HELPER(Name, Parent, Members) \
    class Name : public Parent {                     \
        QV_CLASS(Name, Parent)                       \
    public:                                          \
        Name() = default;                            \
        Members                                      \
    };

#define QX_FILTER_CLASS TqxEditControlClass GetFilterEditClass() const override;
#define QX_FILTER_OPERATORS                                                                                          \
    TqxFilterOperatorSet SupportedOperators(TqxCustomEditProperties* AEditProperties, TqxFilterValueKind AValueKind, \
                                            bool AExtended) const override;
#define QX_FILTER_PROPERTIES                                                                                        \
    void InitializeFilterProperties(TqxCustomEditProperties* AProperties, TqxCustomEditProperties* AEditProperties, \
                                    bool AHasButtons) const override;
#define QX_FILTER_VALUES                                                                                       \
    void ReadFilterValue(TqxCustomEdit* AEdit, TqxCustomEditProperties* AEditProperties, String& ADisplayText, \
                         Variant& AValue) const override;                                                      \
    void PutFilterValue(TqxCustomEdit* AEdit, TqxCustomEditProperties* AProperties, const Variant& AValue)     \
        const override;                                                                                        \
    bool WorksOnDisplayValue() const override { return true; }

QX_FILTER_EDIT_HELPER(TqxFilterTextEditHelper, TqxCustomFilterEditHelper,
                      QX_FILTER_CLASS QX_FILTER_PROPERTIES void PutFilterValue(TqxCustomEdit* AEdit,
                                                                               TqxCustomEditProperties* AProperties,
                                                                               const Variant& AValue) const override;)
QX_FILTER_EDIT_HELPER(TqxFilterMemoHelper, TqxFilterTextEditHelper, QX_FILTER_OPERATORS)
QX_FILTER_EDIT_HELPER(TqxFilterMaskEditHelper, TqxFilterTextEditHelper,
                      QX_FILTER_CLASS QX_FILTER_OPERATORS QX_FILTER_PROPERTIES)
QX_FILTER_EDIT_HELPER(TqxFilterComboBoxHelper, TqxFilterMaskEditHelper, QX_FILTER_CLASS QX_FILTER_PROPERTIES)
QX_FILTER_EDIT_HELPER(TqxFilterCheckBoxHelper, TqxCustomFilterEditHelper,
                      QX_FILTER_CLASS QX_FILTER_OPERATORS QX_FILTER_PROPERTIES QX_FILTER_VALUES)
QX_FILTER_EDIT_HELPER(TqxFilterCalcEditHelper, TqxFilterMaskEditHelper,
                      QX_FILTER_CLASS QX_FILTER_OPERATORS QX_FILTER_PROPERTIES)
QX_FILTER_EDIT_HELPER(TqxFilterDateEditHelper, TqxFilterMaskEditHelper,
                      QX_FILTER_CLASS QX_FILTER_OPERATORS QX_FILTER_PROPERTIES)
QX_FILTER_EDIT_HELPER(TqxFilterCurrencyEditHelper, TqxFilterTextEditHelper,
                      QX_FILTER_CLASS QX_FILTER_OPERATORS QX_FILTER_PROPERTIES)
// Filter values entered in a spin editor.
QX_FILTER_EDIT_HELPER(TqxFilterSpinEditHelper, TqxFilterMaskEditHelper,
                      QX_FILTER_CLASS QX_FILTER_OPERATORS QX_FILTER_PROPERTIES)
QX_FILTER_EDIT_HELPER(TqxFilterImageComboBoxHelper, TqxFilterComboBoxHelper,
                      QX_FILTER_CLASS QX_FILTER_OPERATORS QX_FILTER_PROPERTIES)
QX_FILTER_EDIT_HELPER(TqxFilterTimeEditHelper, TqxFilterSpinEditHelper,
                      QX_FILTER_CLASS void InitializeFilterEdit(TqxCustomEdit* AEdit,
                                                                TqxCustomEditProperties* AEditProperties)
                          const override;)
QX_FILTER_EDIT_HELPER(
    TqxFilterMRUEditHelper, TqxFilterTextEditHelper,
    bool KeepsEditButtons(TqxCustomEditProperties*) const override { return false; })
QX_FILTER_EDIT_HELPER(TqxFilterHyperLinkEditHelper, TqxFilterTextEditHelper, QX_FILTER_CLASS)
QX_FILTER_EDIT_HELPER(TqxFilterRadioGroupHelper, TqxCustomFilterEditHelper,
                      QX_FILTER_CLASS QX_FILTER_OPERATORS QX_FILTER_PROPERTIES QX_FILTER_VALUES)

#undef QX_FILTER_EDIT_HELPER
#undef QX_FILTER_CLASS
#undef QX_FILTER_OPERATORS
#undef QX_FILTER_PROPERTIES
#undef QX_FILTER_VALUES

// Stores and removes each pair under the parent of the properties class given.
class TqxFilterEditsController : public TqxRegisteredClassList {
    QV_CLASS(TqxFilterEditsController, TqxRegisteredClassList)
public:
    TqxFilterEditsController() = default;

    void Register(TClass AItemClass, TClass ARegisteredClass) override;
    void Unregister(TClass AItemClass, TClass ARegisteredClass) override;
};

// The registry from editor properties class to filter helper class.
TqxFilterEditsController* FilterEditsController();

// Filter-value editor helpers: for an editor kind (its properties class), the
// helper that says which editor enters a filter value for its data and how
// that editor's properties are prepared from the source editor's. The
// registry pairs properties classes with helper classes; editor units enter
// their pairs at start-up. A helper class is its own singleton of class-level
// operations, reached through ClassOps().
#pragma once

#include "controls/editcore/edit.h"
#include "controls/editcore/edit_properties.h"
#include "controls/foundation/class_registries.h"

class TqxCustomFilterEditHelper : public TObject {
    QV_CLASS(TqxCustomFilterEditHelper, TObject)
public:
    TqxCustomFilterEditHelper() = default;

    // The editor class that enters a filter value; nil when it is not linked in.
    virtual TqxEditControlClass GetFilterEditClass() const { return nullptr; }
    // Prepares the filter editor's properties from the source editor's.
    virtual void InitializeFilterProperties(TqxCustomEditProperties* AProperties,
                                            TqxCustomEditProperties* AEditProperties, bool AHasButtons) const;
};
using TqxCustomFilterEditHelperClass = TClassOf<TqxCustomFilterEditHelper>;

// Filter values entered in a spin editor.
class TqxFilterSpinEditHelper : public TqxCustomFilterEditHelper {
    QV_CLASS(TqxFilterSpinEditHelper, TqxCustomFilterEditHelper)
public:
    TqxFilterSpinEditHelper() = default;

    // TqxSpinEdit, found by its class name.
    TqxEditControlClass GetFilterEditClass() const override;
    // Also makes the filter editor editable.
    void InitializeFilterProperties(TqxCustomEditProperties* AProperties, TqxCustomEditProperties* AEditProperties,
                                    bool AHasButtons) const override;
};

// The registry from editor properties class to filter helper class.
TqxRegisteredClassList* FilterEditsController();

#include "controls/editors/filter_edit_helpers.h"

#include <memory>

#include "framework/rtl/class_builder.h"
#include "framework/rtl/units.h"

namespace {

std::unique_ptr<TqxRegisteredClassList> filterEditsController;

void StopFilterEdits() { filterEditsController.reset(); }

}  // namespace

// Stops after the editor units that unregister from it.
QV_UNIT(kUnitEditors + 1, EditorsFilterEdits, nullptr, StopFilterEdits);

TqxRegisteredClassList* FilterEditsController() {
    if (!filterEditsController) filterEditsController = std::make_unique<TqxRegisteredClassList>();
    return filterEditsController.get();
}

void TqxCustomFilterEditHelper::InitializeFilterProperties(TqxCustomEditProperties*, TqxCustomEditProperties*,
                                                           bool) const {}

QV_DEFINE_CLASS(TqxCustomFilterEditHelper) { c.Singleton(); }

TqxEditControlClass TqxFilterSpinEditHelper::GetFilterEditClass() const {
    return TqxEditControlClass(GetClass(L"TqxSpinEdit"));
}

void TqxFilterSpinEditHelper::InitializeFilterProperties(TqxCustomEditProperties* AProperties,
                                                         TqxCustomEditProperties* AEditProperties,
                                                         bool AHasButtons) const {
    TqxCustomFilterEditHelper::InitializeFilterProperties(AProperties, AEditProperties, AHasButtons);
    AProperties->SetReadOnly(false);
}

QV_DEFINE_CLASS(TqxFilterSpinEditHelper) { c.Singleton(); }

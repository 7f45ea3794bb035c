/*
 * Holds the process-wide registries of the report designer: object classes, component editors,
 * property editors, export filters and wizards. Each is a collection behind an accessor function
 * that makes it on first use, and the two Add functions append to theirs through that accessor.
 * The unit entry at the end names the routine that adds the standard property editors and the one
 * that frees all five collections.
 */
#include "report/designer/registries.h"

#include <memory>

#include "framework/rtl/class_builder.h"
#include "framework/rtl/units.h"
#include "framework/vcl/bitmap.h"
#include "framework/vcl/colors.h"
#include "framework/vcl/controls.h"
#include "framework/vcl/graphics.h"
#include "report/designer/property_editors.h"

QV_DEFINE_CLASS(TrpObjectItem) {}
QV_DEFINE_CLASS(TrpObjectCollection) {}
QV_DEFINE_CLASS(TrpComponentEditorItem) {}
QV_DEFINE_CLASS(TrpComponentEditorCollection) {}
QV_DEFINE_CLASS(TrpPropertyEditorItem) {}
QV_DEFINE_CLASS(TrpPropertyEditorCollection) {}
QV_DEFINE_CLASS(TrpExportFilterItem) {}
QV_DEFINE_CLASS(TrpExportFilterCollection) {}
QV_DEFINE_CLASS(TrpWizardItem) {}
QV_DEFINE_CLASS(TrpWizardCollection) {}

// The item class given to the base decides what Add creates. The static_casts in AddObjectClass
// and AddPropertyEditor rely on it, so the two must change together.
TrpObjectCollection::TrpObjectCollection() : TCollection(TCollectionItemClass::Of<TrpObjectItem>()) {}
TrpComponentEditorCollection::TrpComponentEditorCollection()
    : TCollection(TCollectionItemClass::Of<TrpComponentEditorItem>()) {}
TrpPropertyEditorCollection::TrpPropertyEditorCollection()
    : TCollection(TCollectionItemClass::Of<TrpPropertyEditorItem>()) {}
TrpExportFilterCollection::TrpExportFilterCollection() : TCollection(TCollectionItemClass::Of<TrpExportFilterItem>()) {}
TrpWizardCollection::TrpWizardCollection() : TCollection(TCollectionItemClass::Of<TrpWizardItem>()) {}

namespace {

// These start out null without any code having to run, which is what allows an accessor to be
// called very early.
std::unique_ptr<TrpObjectCollection> objects;
std::unique_ptr<TrpComponentEditorCollection> componentEditors;
std::unique_ptr<TrpPropertyEditorCollection> propertyEditors;
std::unique_ptr<TrpExportFilterCollection> exportFilters;
std::unique_ptr<TrpWizardCollection> wizards;

// Made on first use, so that a unit starting before this one can register.
template <class C>
C& Registry(std::unique_ptr<C>& registry) {
    // The test is on the pointer, so a call after StopRegistries would make a new, empty
    // collection.
    if (!registry) registry = std::make_unique<C>();
    return *registry;
}

// Most entries are keyed on a type descriptor alone, with a null class and an empty name. A font's
// Name and Charset are an ordinary String and Integer, so these two also give the TFont class and
// the property name to set them apart.
void RegisterStandardEditors() {
    const TClass font = TFont::StaticClass();
    AddPropertyEditor(TypeInfoTComponentName(), nullptr, L"Name", TrpNameProperty::StaticClass());
    AddPropertyEditor(TypeInfoTColor(), nullptr, String(), TrpColorProperty::StaticClass());
    AddPropertyEditor(TypeInfoOf<TFont*>(), nullptr, String(), TrpFontProperty::StaticClass());
    AddPropertyEditor(TypeInfoOf<String>(), font, L"Name", TrpFontNameProperty::StaticClass());
    AddPropertyEditor(TypeInfoOf<Integer>(), font, L"Charset", TrpFontCharsetProperty::StaticClass());
    AddPropertyEditor(TypeInfoTModalResult(), nullptr, String(), TrpModalResultProperty::StaticClass());
    AddPropertyEditor(TypeInfoTShortCut(), nullptr, String(), TrpShortCutProperty::StaticClass());
    AddPropertyEditor(TypeInfoTCursor(), nullptr, String(), TrpCursorProperty::StaticClass());
    AddPropertyEditor(TypeInfoTDateTime(), nullptr, String(), TrpDateTimeProperty::StaticClass());
    AddPropertyEditor(TypeInfoTDate(), nullptr, String(), TrpDateProperty::StaticClass());
    AddPropertyEditor(TypeInfoTTime(), nullptr, String(), TrpTimeProperty::StaticClass());
}

// Frees in the reverse of the order in which the pointers are declared, and leaves each of them
// null.
void StopRegistries() {
    wizards.reset();
    exportFilters.reset();
    propertyEditors.reset();
    componentEditors.reset();
    objects.reset();
}

}  // namespace

TrpObjectCollection& rpObjects() { return Registry(objects); }
TrpComponentEditorCollection& rpComponentEditors() { return Registry(componentEditors); }
TrpPropertyEditorCollection& rpPropertyEditors() { return Registry(propertyEditors); }
TrpExportFilterCollection& rpExportFilters() { return Registry(exportFilters); }
TrpWizardCollection& rpWizards() { return Registry(wizards); }

void AddObjectClass(TClass ClassRef, TBitmap* ButtonBmp, Integer ImageIndex, Integer Flags, const String& Category,
                    const String& Hint) {
    // This local name hides the pointer of the same name above. Going through the accessor makes
    // sure the collection exists.
    TrpObjectCollection& objects = rpObjects();
    // Class and Flags together are the key. The same class with Flags 0 and then 1 gives two
    // entries; a second call with Flags 0 is ignored, along with its bitmap, category and hint.
    for (int i = 0; i < objects.Count(); ++i)
        if (objects.Items(i)->ClassRef == ClassRef && objects.Items(i)->Flags == Flags) return;
    // An entry may come without a class, and then there is nothing to register.
    if (ClassRef) RegisterClass(ClassRef);
    auto* item = static_cast<TrpObjectItem*>(objects.Add());
    item->ClassRef = ClassRef;
    item->ButtonBmp = ButtonBmp;
    item->ButtonImageIndex = ImageIndex;
    item->Flags = Flags;
    item->CategoryName = Category;
    item->ButtonHint = Hint;
    // Lets the bitmap give up its GDI handles while it waits to be shown.
    if (ButtonBmp) ButtonBmp->Dormant();
}

// Unlike AddObjectClass this does not look for an existing entry, so the same key added twice
// gives two items, in the order of the calls.
void AddPropertyEditor(const TTypeInfo* PropertyType, TClass ComponentClass, const String& PropertyName,
                       TClass EditorClass) {
    auto* item = static_cast<TrpPropertyEditorItem*>(rpPropertyEditors().Add());
    item->PropertyType = PropertyType;
    item->ComponentClass = ComponentClass;
    item->PropertyName = PropertyName;
    item->EditorClass = EditorClass;
}

QV_UNIT(kUnitReport + 6, ReportRegistries, RegisterStandardEditors, StopRegistries);

// The process-wide registries through which optional parts of the report
// library announce themselves: report object classes with their tool-button
// images, component editors, property editors, export filters and wizards.
// Registering an object class also registers it for streaming, so report
// files holding it can be read. Nothing in this program reads the editors.
#pragma once

#include "framework/rtl/collection.h"
#include "framework/rtl/type_info.h"

class TBitmap;
class TComponent;
class TrpPropertyEditor;

class TrpObjectItem : public TCollectionItem {
    QV_CLASS(TrpObjectItem, TCollectionItem)
public:
    explicit TrpObjectItem(TCollection* Collection) : TCollectionItem(Collection) {}

    TClass ClassRef = nullptr;
    // Not owned: the registering unit keeps it (dormant).
    TBitmap* ButtonBmp = nullptr;
    Integer ButtonImageIndex = -1;
    String ButtonHint, CategoryName;
    Integer Flags = 0;
};

class TrpObjectCollection : public TCollection {
    QV_CLASS(TrpObjectCollection, TCollection)
public:
    TrpObjectCollection();
    TrpObjectItem* Items(int Index) const { return static_cast<TrpObjectItem*>(TCollection::Items(Index)); }
};

class TrpComponentEditorItem : public TCollectionItem {
    QV_CLASS(TrpComponentEditorItem, TCollectionItem)
public:
    explicit TrpComponentEditorItem(TCollection* Collection) : TCollectionItem(Collection) {}
};

class TrpComponentEditorCollection : public TCollection {
    QV_CLASS(TrpComponentEditorCollection, TCollection)
public:
    TrpComponentEditorCollection();
};

class TrpPropertyEditorItem : public TCollectionItem {
    QV_CLASS(TrpPropertyEditorItem, TCollectionItem)
public:
    explicit TrpPropertyEditorItem(TCollection* Collection) : TCollectionItem(Collection) {}

    const TTypeInfo* PropertyType = nullptr;
    // nullptr: any class; empty: any property.
    TClass ComponentClass = nullptr;
    String PropertyName;
    // A descendant of TrpPropertyEditor.
    TClass EditorClass = nullptr;
};

class TrpPropertyEditorCollection : public TCollection {
    QV_CLASS(TrpPropertyEditorCollection, TCollection)
public:
    TrpPropertyEditorCollection();
    TrpPropertyEditorItem* Items(int Index) const {
        return static_cast<TrpPropertyEditorItem*>(TCollection::Items(Index));
    }
    Integer EventEditorIndex = -1;
};

class TrpExportFilterItem : public TCollectionItem {
    QV_CLASS(TrpExportFilterItem, TCollectionItem)
public:
    explicit TrpExportFilterItem(TCollection* Collection) : TCollectionItem(Collection) {}
    // The export component; not owned.
    TComponent* Filter = nullptr;
};

class TrpExportFilterCollection : public TCollection {
    QV_CLASS(TrpExportFilterCollection, TCollection)
public:
    TrpExportFilterCollection();
    TrpExportFilterItem* Items(int Index) const { return static_cast<TrpExportFilterItem*>(TCollection::Items(Index)); }
};

class TrpWizardItem : public TCollectionItem {
    QV_CLASS(TrpWizardItem, TCollectionItem)
public:
    explicit TrpWizardItem(TCollection* Collection) : TCollectionItem(Collection) {}
};

class TrpWizardCollection : public TCollection {
    QV_CLASS(TrpWizardCollection, TCollection)
public:
    TrpWizardCollection();
};

TrpObjectCollection& rpObjects();
TrpComponentEditorCollection& rpComponentEditors();
TrpPropertyEditorCollection& rpPropertyEditors();
TrpExportFilterCollection& rpExportFilters();
TrpWizardCollection& rpWizards();

// Nothing when the class is there with the same flags already; else the class
// (when given) is registered for streaming, an item appended and the bitmap
// (when given) made dormant.
void AddObjectClass(TClass ClassRef, TBitmap* ButtonBmp, Integer ImageIndex, Integer Flags = 0,
                    const String& Category = String(), const String& Hint = String());
void AddPropertyEditor(const TTypeInfo* PropertyType, TClass ComponentClass, const String& PropertyName,
                       TClass EditorClass);

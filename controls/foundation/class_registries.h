// Class registries: classes with descriptions ("TextEdit|Represents a single line
// text editor"), optionally sorted by name and entered for form streaming; and a
// map from an item class to a registered class that finds the registration of the
// nearest ancestor.
#pragma once

#include <memory>
#include <vector>

#include "framework/rtl/object.h"

struct TqxRegisteredClassListItemData {
    TClass ItemClass = nullptr;
    TClass RegisteredClass = nullptr;
};

// Pairs of (item class, registered class), each more specific item class after
// its ancestors, so that a walk from the end finds the most specific one.
class TqxRegisteredClassList : public TObject {
    QV_CLASS(TqxRegisteredClassList, TObject)
public:
    TqxRegisteredClassList() = default;

    // From the last entry: the first whose item class is AItemClass or an
    // ancestor of it (True, its index); an entry whose item class descends from
    // AItemClass leaves its index in AIndex and the walk goes on.
    virtual bool Find(TClass AItemClass, Integer& AIndex) const;
    virtual void Register(TClass AItemClass, TClass ARegisteredClass);
    // Removes every entry with exactly that pair.
    virtual void Unregister(TClass AItemClass, TClass ARegisteredClass);
    void Clear() { items_.clear(); }

    Integer Count() const { return static_cast<Integer>(items_.size()); }
    const TqxRegisteredClassListItemData& Items(Integer AIndex) const { return *items_.at(AIndex); }
    // The class registered for AItemClass or its nearest registered ancestor; nullptr when none.
    TClass GetClass(TClass AItemClass) const;

private:
    std::vector<std::unique_ptr<TqxRegisteredClassListItemData>> items_;
};

// Classes with their description texts, in order of registration or, while
// Sorted, by the name before "|".
class TqxRegisteredClasses : public TObject {
    QV_CLASS(TqxRegisteredClasses, TObject)
public:
    explicit TqxRegisteredClasses(bool ARegisterClasses = false) : registerClasses_(ARegisterClasses) {}

    void Register(TClass AClass, const String& ADescription);
    void Unregister(TClass AClass);
    void Clear() { items_.clear(); }

    Integer Count() const { return static_cast<Integer>(items_.size()); }
    TClass Classes(Integer AIndex) const { return items_.at(AIndex).Class; }
    const String& Descriptions(Integer AIndex) const { return items_.at(AIndex).Description; }
    // The description up to the first "|".
    String GetDescriptionName(Integer AIndex) const;
    Integer IndexOfClass(TClass AClass) const;

    bool Sorted() const { return sorted_; }
    void SetSorted(bool AValue);

protected:
    // Locale-aware comparison of two entries' names, case ignored.
    virtual Integer CompareItems(Integer AIndex1, Integer AIndex2) const;
    virtual void Sort();

private:
    struct Item {
        String Description;
        TClass Class = nullptr;
    };

    bool registerClasses_;
    std::vector<Item> items_;
    bool sorted_ = false;
};

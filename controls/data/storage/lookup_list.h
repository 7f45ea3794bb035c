// A sorted list of (key, display text) pairs: the lookup editors' cache of the
// texts found for keys.
#pragma once

#include <vector>

#include "framework/rtl/object.h"
#include "framework/rtl/variant.h"

struct TqxLookupListItem {
    Variant Key;
    String DisplayText;
};

class TqxLookupList : public TObject {
    QV_CLASS(TqxLookupList, TObject)
public:
    TqxLookupList() = default;

    // A halving search by CompareVariants; AIndex is the insertion place when not found.
    bool FindKey(const Variant& AKey, Integer& AIndex) const;
    // EListError when AIndex lies outside 0..Count.
    void InsertPair(Integer AIndex, const Variant& AKey, const String& ADisplayText);
    void ClearPairs() { items_.clear(); }
    Integer Count() const { return static_cast<Integer>(items_.size()); }
    const TqxLookupListItem& PairAt(Integer AIndex) const;  // EListError out of range

private:
    std::vector<TqxLookupListItem> items_;
};

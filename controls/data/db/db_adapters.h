// Adapters by data set class: a list that finds, for a data set class, the
// entry registered for it or its nearest registered ancestor.
#pragma once

#include <memory>
#include <vector>

#include "framework/data/data_set.h"

class TqxDBAdapterItem : public TObject {
    QV_CLASS(TqxDBAdapterItem, TObject)
public:
    explicit TqxDBAdapterItem(TDataSetClass ADataSetClass) : dataSetClass_(ADataSetClass) {}
    TDataSetClass DataSetClass() const { return dataSetClass_; }

private:
    TDataSetClass dataSetClass_;
};

using TqxDBAdapterItemClass = TClassOf<TqxDBAdapterItem, TDataSetClass>;

// Owns its entries; an entry for a class stands after those for its ancestors.
class TqxDBAdapterList : public TObject {
    QV_CLASS(TqxDBAdapterList, TObject)
public:
    TqxDBAdapterList() = default;
    ~TqxDBAdapterList() override;

    // Scans from the last entry: the first for the class or an ancestor is found;
    // an entry for a descendant on the way leaves its place in AIndex.
    virtual bool Find(TDataSetClass ADataSetClass, Integer& AIndex) const;
    virtual void RegisterAdapter(TDataSetClass ADataSetClass, TqxDBAdapterItemClass AAdapterClass);
    virtual void UnregisterAdapter(TDataSetClass ADataSetClass, TqxDBAdapterItemClass AAdapterClass);

    Integer Count() const { return static_cast<Integer>(items_.size()); }
    TqxDBAdapterItem* Items(Integer AIndex) const;  // EListError out of range

private:
    std::vector<std::unique_ptr<TqxDBAdapterItem>> items_;
};

// The parsed filter text of a data set (see TDataSet::Filter for its language).
#pragma once

#include <memory>

#include "framework/data/data_set.h"

namespace data_detail {
struct FilterNode;
}

struct TDataSet::FilterExpr {
    // EDatabaseError naming the position of the first thing that does not parse.
    static std::unique_ptr<FilterExpr> Parse(const String& Text);
    ~FilterExpr();
    // Whether the record the data set's fields read passes.
    bool Matches(TDataSet* DataSet, TFilterOptions Options) const;

    std::unique_ptr<data_detail::FilterNode> Root;
};

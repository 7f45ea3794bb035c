// What the data set's implementation files share: stored rows, record buffers
// and the switch of the buffer fields read.
#pragma once

#include <algorithm>

#include "framework/data/data_set.h"

// One stored record: values of the columns, in FieldDefs order.
struct TDataSet::Row {
    Int64 Id = 0;
    std::vector<Variant> Data;
};

// One record as fields see it: a value per field (data and calculated), by slot.
struct TDataSet::Buffer {
    Int64 Id = 0;  // 0: a new record
    std::vector<Variant> Values;
};

// Makes fields read and write Target in State until the switch ends.
class TDataSet::BufferSwitch {
public:
    BufferSwitch(TDataSet* dataSet, Buffer* target, TDataSetState state)
        : dataSet_(dataSet), savedBuffer_(dataSet->active_), savedState_(dataSet->state_) {
        dataSet->active_ = target;
        dataSet->state_ = state;
    }
    ~BufferSwitch() {
        dataSet_->active_ = savedBuffer_;
        dataSet_->state_ = savedState_;
    }
    BufferSwitch(const BufferSwitch&) = delete;
    BufferSwitch& operator=(const BufferSwitch&) = delete;

private:
    TDataSet* dataSet_;
    Buffer* savedBuffer_;
    TDataSetState savedState_;
};

namespace data_detail {

// The first row of a window of `size` rows that holds `cur` among `total`
// records, moving `first` as little as possible and keeping the window full.
inline Integer FollowWindow(Integer first, Integer size, Integer cur, Integer total) {
    if (total <= 0 || cur < 0) return 0;
    if (cur < first) first = cur;
    if (cur >= first + size) first = cur - size + 1;
    if (first > total - size) first = std::max<Integer>(0, total - size);
    if (cur < first) first = cur;
    return first;
}

inline bool IsEditState(TDataSetState state) { return state == dsEdit || state == dsInsert || state == dsSetKey; }

}  // namespace data_detail

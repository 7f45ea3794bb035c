// A data controller whose items are plain objects, as a control's columns would be:
// one column per value type given. Shared by the data controller benchmarks.
// Made on the heap: `delete` runs BeforeDestruction, which an object on the stack misses.
#pragma once

#include <memory>
#include <vector>

#include "controls/data/controller/data_controller.h"

namespace bench {

class ColumnController : public TqxCustomDataController {
public:
    static std::unique_ptr<ColumnController> Make(const std::vector<TqxValueTypeClass>& types) {
        return std::unique_ptr<ColumnController>(new ColumnController(types));
    }
    ~ColumnController() override { Fields()->Clear(); }
    TObject* GetItem(Integer AIndex) override { return items_.at(static_cast<size_t>(AIndex)).get(); }

private:
    explicit ColumnController(const std::vector<TqxValueTypeClass>& types) : TqxCustomDataController(nullptr) {
        for (const TqxValueTypeClass& type : types) {
            items_.push_back(std::make_unique<Column>());
            AddItem(items_.back().get())->SetValueTypeClass(type);
        }
    }
    struct Column : TObject {};
    std::vector<std::unique_ptr<Column>> items_;
};

}  // namespace bench

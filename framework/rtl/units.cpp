#include "framework/rtl/units.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

struct Unit {
    int order;
    String name;
    TUnitProc initialize;
    TUnitProc finalize;
    bool started;
};

struct UnitTable {
    std::mutex lock;
    std::vector<Unit> units;
    std::vector<size_t> startedOrder;  // indexes in start order
    bool initialized = false;
};

UnitTable& Table() {
    static UnitTable table;
    return table;
}

}  // namespace

void RegisterUnit(int Order, const wchar_t* Name, TUnitProc Initialize, TUnitProc Finalize) {
    auto& t = Table();
    std::lock_guard guard(t.lock);
    t.units.push_back({Order, Name ? Name : L"", Initialize, Finalize, false});
}

void InitializeUnits() {
    auto& t = Table();
    std::vector<size_t> order;
    {
        std::lock_guard guard(t.lock);
        for (size_t i = 0; i < t.units.size(); ++i)
            if (!t.units[i].started) order.push_back(i);
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            const Unit& x = t.units[a];
            const Unit& y = t.units[b];
            return x.order != y.order ? x.order < y.order : x.name < y.name;
        });
    }
    t.initialized = true;
    for (size_t i : order) {
        TUnitProc step;
        {
            std::lock_guard guard(t.lock);
            step = t.units[i].initialize;
        }
        if (step) step();  // a step that raises is not started: its shut-down does not run
        std::lock_guard guard(t.lock);
        t.units[i].started = true;
        t.startedOrder.push_back(i);
    }
}

void FinalizeUnits() {
    auto& t = Table();
    for (;;) {
        TUnitProc step;
        {
            std::lock_guard guard(t.lock);
            if (t.startedOrder.empty()) break;
            const size_t i = t.startedOrder.back();
            t.startedOrder.pop_back();
            t.units[i].started = false;
            step = t.units[i].finalize;
        }
        if (step) step();
    }
    t.initialized = false;
}

bool UnitsInitialized() { return Table().initialized; }

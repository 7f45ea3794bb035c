#include "framework/rtl/units.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "framework/rtl/scope_guard.h"

namespace {

struct Unit {
    int order;
    String name;
    String after;  // the unit that must start first ("" none)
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

void RegisterUnit(int Order, const wchar_t* Name, TUnitProc Initialize, TUnitProc Finalize, const wchar_t* After) {
    auto& t = Table();
    std::lock_guard guard(t.lock);
    t.units.push_back({Order, Name ? Name : L"", After ? After : L"", Initialize, Finalize, false});
}

void UnregisterUnit(const wchar_t* Name) {
    auto& t = Table();
    std::lock_guard guard(t.lock);
    for (size_t i = 0; i < t.units.size(); ++i) {
        if (t.units[i].started || t.units[i].name != Name) continue;
        t.units.erase(t.units.begin() + static_cast<std::ptrdiff_t>(i));
        for (size_t& started : t.startedOrder)
            if (started > i) --started;
        return;
    }
}

namespace {

// The units not started yet, in start order: by key and name, except that a
// unit waits while the unit it names as After is still waiting.
std::vector<size_t> StartOrder(const std::vector<Unit>& units) {
    std::vector<size_t> waiting;
    for (size_t i = 0; i < units.size(); ++i)
        if (!units[i].started) waiting.push_back(i);
    std::sort(waiting.begin(), waiting.end(), [&](size_t a, size_t b) {
        const Unit& x = units[a];
        const Unit& y = units[b];
        return x.order != y.order ? x.order < y.order : x.name < y.name;
    });
    const auto isWaiting = [&](const String& name) {
        return !name.empty() &&
               std::any_of(waiting.begin(), waiting.end(), [&](size_t i) { return units[i].name == name; });
    };
    std::vector<size_t> order;
    while (!waiting.empty()) {
        const auto next =
            std::find_if(waiting.begin(), waiting.end(), [&](size_t i) { return !isWaiting(units[i].after); });
        if (next == waiting.end()) {
            String names;
            for (size_t i : waiting) names += (names.empty() ? L"" : L", ") + units[i].name;
            throw Exception(L"Units wait for each other to start: " + names);
        }
        order.push_back(*next);
        waiting.erase(next);
    }
    return order;
}

// A program that leaves main with units started has them stopped here, in
// order, before static destruction frees the areas' process-wide objects in
// whatever order the objects were linked (an object outliving one it uses).
// Registered once the start steps have run, so it runs before the destructors
// of the static objects made until then. A process-wide object first made
// later, which a stop step or an object it frees reaches, is never destroyed
// (made with new and kept), as its destructor would run before this.
void FinalizeUnitsAtExit() {
    if (UnitsInitialized()) FinalizeUnits();
}

}  // namespace

void InitializeUnits() {
    auto& t = Table();
    TScopeExit registerAtExit([] {
        static std::once_flag atExit;
        std::call_once(atExit, [] { std::atexit(FinalizeUnitsAtExit); });
    });
    std::vector<size_t> order;
    {
        std::lock_guard guard(t.lock);
        order = StartOrder(t.units);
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

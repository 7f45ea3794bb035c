#include "script/core/object_handles.h"

#include <algorithm>
#include <limits>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "framework/rtl/component.h"
#include "script/core/run_guard.h"

namespace {

// Drops the handle of a component that is being freed.
class THandleNotifier : public TComponent {
public:
    THandleNotifier() : TComponent(nullptr) {}

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
};

struct Entry {
    const TObject* object;  // nullptr for a class reference
    TClass cls;             // the class of the object when entered, or of the class reference
    bool watched = false;   // a component the notifier hears of when it is freed
    bool scriptCreated = false;
};

struct HandleTable {
    std::mutex lock;
    std::unordered_map<Integer, Entry> live;
    std::unordered_map<const void*, Integer> byAddress;  // objects and classes
    // Objects reached through an object, whose handles end with its handle.
    std::unordered_map<const void*, std::vector<const TObject*>> dependents;
    Integer next = 1;  // handles below it were given out

    Integer Enter(const void* address, Entry entry) {
        if (next == std::numeric_limits<Integer>::max()) throw EscRuntimeError(L"Out of object handles");
        const Integer handle = next++;
        live.emplace(handle, entry);
        byAddress.emplace(address, handle);
        return handle;
    }
};

// Both live as long as the process: objects freed at exit, when the units still
// started are stopped, end their handles after the static objects are gone.
HandleTable& Table() {
    static auto* table = new HandleTable;
    return *table;
}

THandleNotifier& Notifier() {
    static auto* notifier = new THandleNotifier;
    return *notifier;
}

void THandleNotifier::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove) ReleaseObjectHandle(AComponent);
}

String HandleText(const Variant& value) { return VarToStr(value); }

// The entry of a handle value; raises for anything that is no live handle.
// nullopt-like: returns false for nil.
bool Lookup(const Variant& value, Entry& entry) {
    if (value.IsNull() || value.IsEmpty()) return false;
    if (!VarIsOrdinal(value) || VarType(value) == varBoolean) {
        throw EscRuntimeError(L"Not an object reference: '" + HandleText(value) + L"'");
    }
    const Int64 number = value.AsInt64();
    if (number == 0) return false;
    HandleTable& table = Table();
    std::lock_guard<std::mutex> hold(table.lock);
    if (number > 0 && number <= std::numeric_limits<Integer>::max()) {
        const auto found = table.live.find(static_cast<Integer>(number));
        if (found != table.live.end()) {
            entry = found->second;
            return true;
        }
        if (number < table.next) {
            throw EscRuntimeError(L"Object reference " + std::to_wstring(number) + L" refers to a freed object");
        }
    }
    throw EscRuntimeError(L"Not an object reference: " + std::to_wstring(number));
}

// Ends the handles of what `pending` holds and, along the dependents, of what
// was reached through them. The table is locked.
void ReleaseAll(HandleTable& table, std::vector<const void*> pending) {
    while (!pending.empty()) {
        const void* address = pending.back();
        pending.pop_back();
        const auto found = table.byAddress.find(address);
        if (found != table.byAddress.end()) {
            table.live.erase(found->second);
            table.byAddress.erase(found);
        }
        const auto reached = table.dependents.find(address);
        if (reached == table.dependents.end()) continue;
        for (const TObject* dependent : reached->second) pending.push_back(dependent);
        table.dependents.erase(reached);
    }
}

// The handle of the object at this address when it is still the object that
// was entered: the same class and, for a component, watched. An entry that no
// longer fits is of an object freed without a word (no component); it ends, so
// that its handle is refused and the new object gets its own. The table is locked.
Integer LiveHandleAt(HandleTable& table, const TObject* object, bool component) {
    const auto found = table.byAddress.find(object);
    if (found == table.byAddress.end()) return 0;
    const Entry& entry = table.live.at(found->second);
    if (entry.object == object && entry.cls == object->ClassType() && entry.watched == component) return found->second;
    ReleaseAll(table, {object});
    return 0;
}

}  // namespace

Variant ObjectToVariant(const TObject* object) {
    if (!object) return 0;
    // A component tells the table when it is freed; enter the request outside the lock.
    auto* component = dynamic_cast<const TComponent*>(object);
    HandleTable& table = Table();
    {
        std::lock_guard<std::mutex> hold(table.lock);
        if (const Integer handle = LiveHandleAt(table, object, component != nullptr)) return handle;
        if (!component) return table.Enter(object, Entry{object, object->ClassType()});
    }
    Notifier().FreeNotification(const_cast<TComponent*>(component));
    std::lock_guard<std::mutex> hold(table.lock);
    if (const Integer handle = LiveHandleAt(table, object, true)) return handle;
    return table.Enter(object, Entry{object, object->ClassType(), true});
}

TObject* VariantToObject(const Variant& value) { return VariantToObject(value, nullptr); }

TObject* VariantToObject(const Variant& value, TClass expected) {
    Entry entry{};
    if (!Lookup(value, entry)) return nullptr;
    if (!entry.object) {
        throw EscRuntimeError(L"Class reference " + entry.cls->ClassName() + L" used as an object");
    }
    auto* object = const_cast<TObject*>(entry.object);
    if (expected && !object->InheritsFrom(expected)) {
        throw EscRuntimeError(L"Object of class " + object->ClassName() + L" is not a " + expected->ClassName());
    }
    return object;
}

Variant ClassToVariant(TClass aClass) {
    if (!aClass) return 0;
    HandleTable& table = Table();
    std::lock_guard<std::mutex> hold(table.lock);
    const auto found = table.byAddress.find(aClass);
    if (found != table.byAddress.end()) return found->second;
    return table.Enter(aClass, Entry{nullptr, aClass});
}

TClass VariantToClass(const Variant& value) {
    if (!VarIsOrdinal(value) || VarType(value) == varBoolean) return nullptr;
    const Int64 number = value.AsInt64();
    if (number <= 0 || number > std::numeric_limits<Integer>::max()) return nullptr;
    HandleTable& table = Table();
    std::lock_guard<std::mutex> hold(table.lock);
    const auto found = table.live.find(static_cast<Integer>(number));
    if (found == table.live.end() || found->second.object) return nullptr;
    return found->second.cls;
}

Variant ObjectToVariant(const TObject* object, const TObject* source) {
    const Variant handle = ObjectToVariant(object);
    if (!object || !source || object == source || dynamic_cast<const TComponent*>(object)) return handle;
    HandleTable& table = Table();
    std::lock_guard<std::mutex> hold(table.lock);
    std::vector<const TObject*>& list = table.dependents[source];
    if (std::find(list.begin(), list.end(), object) == list.end()) list.push_back(object);
    return handle;
}

void ReleaseObjectHandle(const TObject* object) {
    if (!object) return;
    HandleTable& table = Table();
    std::lock_guard<std::mutex> hold(table.lock);
    ReleaseAll(table, {object});
}

void ReleaseDependentHandles(const TObject* object) {
    HandleTable& table = Table();
    std::lock_guard<std::mutex> hold(table.lock);
    const auto reached = table.dependents.find(object);
    if (reached == table.dependents.end()) return;
    std::vector<const void*> pending(reached->second.begin(), reached->second.end());
    table.dependents.erase(reached);
    ReleaseAll(table, std::move(pending));
}

void MarkScriptCreated(const TObject* object) {
    if (!object) return;
    const Integer handle = ObjectToVariant(object).AsInteger();
    HandleTable& table = Table();
    std::lock_guard<std::mutex> hold(table.lock);
    const auto found = table.live.find(handle);
    if (found != table.live.end()) found->second.scriptCreated = true;
}

bool IsScriptCreated(const TObject* object) {
    HandleTable& table = Table();
    std::lock_guard<std::mutex> hold(table.lock);
    const auto found = table.byAddress.find(object);
    if (found == table.byAddress.end()) return false;
    const auto entry = table.live.find(found->second);
    return entry != table.live.end() && entry->second.scriptCreated;
}

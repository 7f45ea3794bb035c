#include "script/core/object_handles.h"

#include <limits>
#include <mutex>
#include <unordered_map>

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
    TClass cls;             // the class of a class reference
};

struct HandleTable {
    std::mutex lock;
    std::unordered_map<Integer, Entry> live;
    std::unordered_map<const void*, Integer> byAddress;  // objects and classes
    Integer next = 1;                                    // handles below it were given out

    Integer Enter(const void* address, Entry entry) {
        if (next == std::numeric_limits<Integer>::max()) throw EscRuntimeError(L"Out of object handles");
        const Integer handle = next++;
        live.emplace(handle, entry);
        byAddress.emplace(address, handle);
        return handle;
    }
};

HandleTable& Table() {
    static HandleTable table;
    return table;
}

THandleNotifier& Notifier() {
    static THandleNotifier notifier;
    return notifier;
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

}  // namespace

Variant ObjectToVariant(const TObject* object) {
    if (!object) return 0;
    // A component tells the table when it is freed; enter the request outside the lock.
    auto* component = dynamic_cast<const TComponent*>(object);
    HandleTable& table = Table();
    {
        std::lock_guard<std::mutex> hold(table.lock);
        const auto found = table.byAddress.find(object);
        if (found != table.byAddress.end()) return found->second;
        if (!component) return table.Enter(object, Entry{object, nullptr});
    }
    Notifier().FreeNotification(const_cast<TComponent*>(component));
    std::lock_guard<std::mutex> hold(table.lock);
    const auto found = table.byAddress.find(object);
    if (found != table.byAddress.end()) return found->second;
    return table.Enter(object, Entry{object, nullptr});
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

void ReleaseObjectHandle(const TObject* object) {
    if (!object) return;
    HandleTable& table = Table();
    std::lock_guard<std::mutex> hold(table.lock);
    const auto found = table.byAddress.find(object);
    if (found == table.byAddress.end()) return;
    table.live.erase(found->second);
    table.byAddress.erase(found);
}

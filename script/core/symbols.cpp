/*
 * Holds the value storage and element access behind script symbols. A symbol is itself an owning
 * list of its parameters, and its value is reached through Ref(), which gives either a frame slot
 * or the symbol's own Value. The array and string helpers store no element themselves: they take
 * indexes from their parameters and work on the preceding item of the chain, so Previous,
 * PreviousValue and the parameter values must be filled before GetValue or SetValue runs.
 */
#include "script/core/symbols.h"

#include <algorithm>
#include <cstdint>

#include "framework/rtl/class_builder.h"
#include "framework/rtl/strings.h"
#include "script/core/run_guard.h"

QV_DEFINE_CLASS(TscItemList) {}
QV_DEFINE_CLASS(TscCustomVariable) {}
QV_DEFINE_CLASS(TscParamItem) {}
QV_DEFINE_CLASS(TscVariable) {}
QV_DEFINE_CLASS(TscTypeVariable) {}
QV_DEFINE_CLASS(TscStringVariable) {}
QV_DEFINE_CLASS(TscCustomExpression) {}
QV_DEFINE_CLASS(TscCustomHelper) {}
QV_DEFINE_CLASS(TscArrayHelper) {}
QV_DEFINE_CLASS(TscStringHelper) {}

String TypeText(TscTypeCode code, const String& typeName) {
    switch (code) {
    case tcInteger: return L"Integer";
    case tcBoolean: return L"Boolean";
    case tcFloat: return L"Extended";
    case tcChar: return L"Char";
    case tcString: return L"String";
    case tcClass: return L"Class " + typeName;
    case tcArray: return L"Array";
    case tcEnum: return typeName;
    default: return L"Variant";
    }
}

TscItemList::~TscItemList() {
    // Not the virtual Clear: a descendant is already gone here.
    TscItemList::Clear();
}

// Emptied first, then freed first to last.
void TscItemList::Clear() { std::vector<std::unique_ptr<TObject>>().swap(items_); }

void TscItemList::IndexError(Integer index) {
    throw EListError(L"List index out of bounds (" + std::to_wstring(index) + L")");
}

// Owned once in the list: a list that cannot grow leaves the item to the caller.
void TscItemList::Add(TObject* item) { items_.emplace_back(item); }

// An index equal to Count appends. The range is checked before the list takes the item, so after
// this EListError the caller still owns it.
void TscItemList::Insert(Integer index, TObject* item) {
    if (index < 0 || index > Count()) {
        throw EListError(L"List index out of bounds (" + std::to_wstring(index) + L")");
    }
    items_.emplace(items_.begin() + index, item);
}

void TscItemList::Extract() {
    // Ownership is given up first; clearing straight away would delete the objects.
    for (auto& item : items_) (void)item.release();
    items_.clear();
}

Integer TscItemList::IndexOf(const TObject* item) const {
    const auto at = std::find_if(items_.begin(), items_.end(), [item](const auto& own) { return own.get() == item; });
    return at == items_.end() ? -1 : static_cast<Integer>(at - items_.begin());
}

// An item not in the list is ignored. Releasing before the erase keeps the object alive; later
// items move down one index.
void TscItemList::Remove(TObject* item) {
    const auto at = std::find_if(items_.begin(), items_.end(), [item](const auto& own) { return own.get() == item; });
    if (at == items_.end()) return;
    (void)at->release();
    items_.erase(at);
}

TscCustomVariable::TscCustomVariable(const String& name, const String& typeName, TscTypeCode typeCode)
    : TypeCode(typeCode), TypeName(typeName), name_(name), upperName_(NameKey(name)) {}

void TscCustomVariable::SetValue(const Variant& value) {
    if (!ReadOnly) Ref() = value;
}

Variant TscCustomVariable::GetValue() { return Ref(); }

Integer TscCustomVariable::RequiredCount() const {
    Integer count = 0;
    for (Integer i = 0; i < Count(); ++i) {
        if (!Params(i)->Optional) ++count;
    }
    return count;
}

TscParamItem::TscParamItem(const String& name, bool byRef, bool optional, const String& typeName, TscTypeCode typeCode)
    : TscCustomVariable(name, typeName, typeCode), Optional(optional), ByRef(byRef) {}

void TscStringVariable::SetValue(const Variant& value) {
    if (ReadOnly) return;
    // A text is stored as it is: long texts are copied once, not twice.
    if (value.Type() == varString) {
        Ref() = value;
    } else {
        Ref() = VarToStr(value);
    }
}

// Checks the type again because Ref() lets other code store a non-string past SetValue, and a
// variable never assigned still holds Null.
Variant TscStringVariable::GetValue() {
    const Variant& value = Ref();
    return value.Type() == varString ? value : Variant(VarToStr(value));
}

TscArrayHelper::TscArrayHelper(const String& name, const String& typeName, TscTypeCode typeCode, Integer dimensions)
    : TscCustomHelper(name, typeName, typeCode) {
    const Integer count = dimensions < 0 ? 3 : dimensions;
    for (Integer i = 0; i < count; ++i) {
        Add(new TscParamItem(L"p" + std::to_wstring(i), false, dimensions < 0 && i > 0, L"Integer", tcInteger));
    }
}

namespace {

// The indexes the parameters hold, up to the array's dimension count.
std::vector<Integer> ArrayIndexes(const TscCustomVariable& helper, const Variant& array) {
    const Integer dimensions = VarArrayDimCount(array);
    std::vector<Integer> indexes;
    // A value that is no array, or has more than three dimensions, gives no indexes; reading then
    // yields Null and writing does nothing.
    if (dimensions < 1 || dimensions > 3) return indexes;
    // The dimension count comes from the array, not the helper: the general helper on a
    // two-dimensional array reads p0 and p1 and leaves p2 alone.
    if (dimensions > helper.Count()) throw EscRuntimeError(L"Index required");
    for (Integer i = 0; i < dimensions; ++i) indexes.push_back(helper.Params(i)->Ref().AsInteger());
    return indexes;
}

Variant ElementAt(const Variant& array, const std::vector<Integer>& i) {
    switch (i.size()) {
    case 1: return array.GetElement({i[0]});
    case 2: return array.GetElement({i[0], i[1]});
    case 3: return array.GetElement({i[0], i[1], i[2]});
    default: return Null;
    }
}

}  // namespace

Variant TscArrayHelper::GetValue() {
    if (!Previous) return Null;
    const Variant& array = Previous->Ref();
    return ElementAt(array, ArrayIndexes(*this, array));
}

void TscArrayHelper::SetValue(const Variant& value) {
    if (!Previous) return;
    // A reference, since SetElement on a copy would leave the array in Previous unchanged.
    Variant& array = Previous->Ref();
    const std::vector<Integer> i = ArrayIndexes(*this, array);
    switch (i.size()) {
    case 1: array.SetElement({i[0]}, value); break;
    case 2: array.SetElement({i[0], i[1]}, value); break;
    case 3: array.SetElement({i[0], i[1], i[2]}, value); break;
    default: break;
    }
}

TscStringHelper::TscStringHelper(const String& name) : TscCustomHelper(name, L"Char", tcChar) {
    Add(new TscParamItem(L"p0", false, false, L"Integer", tcInteger));
}

WideChar& ScriptCharAt(String& text, const Variant& index) {
    // Taken as 64 bits so that a huge index is refused rather than cut down into range. For "abc",
    // 3 gives text[2] and 4 throws; an empty text refuses every index.
    const Int64 i = index.AsInt64();
    if (i < 1 || i > static_cast<Int64>(text.size())) {
        throw EscRuntimeError(L"String index out of range (" + std::to_wstring(i) + L")");
    }
    return text[static_cast<size_t>(i - 1)];
}

Variant TscStringHelper::GetValue() {
    String text = VarToStr(PreviousValue);
    return String(1, ScriptCharAt(text, Params(0)->Ref()));
}

void TscStringHelper::SetValue(const Variant& value) {
    String text = VarToStr(PreviousValue);
    const String source = VarToStr(value);
    // Only the first character of the source counts, and an empty one writes NUL: "abc" at index 2
    // with "xy" becomes "axc". A bad index throws before Previous is touched.
    ScriptCharAt(text, Params(0)->Ref()) = source.empty() ? WideChar(0) : source[0];
    // PreviousValue keeps the old text, so it must be refilled before the helper is used again.
    if (Previous) Previous->SetValue(text);
}

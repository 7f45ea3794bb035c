/*
 * Builds the general line-list operations on a few primitives that a descendant supplies: Get,
 * GetCount, Insert, Delete and Clear. Add goes through Insert, Put through Delete and
 * InsertObject, and Exchange through Put, so a descendant may override these only where it can do
 * better. Put, Exchange, Move, AddStrings and Assign run inside an update bracket, whose shared
 * counter merges nested brackets into one notification pair. Text searches scan from the first
 * line and leave equality to the virtual CompareStrings, while name=value access splits a line at
 * its first separator.
 */
#include "framework/rtl/string_lists.h"

#include "framework/rtl/class_builder.h"
#include "framework/rtl/exceptions.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/strings.h"

QV_DEFINE_CLASS(TStrings) {}

// ---- TStrings: lines and objects ----

void TStrings::Error(const wchar_t* message, Integer data) {
    // Appends the number to the message: data 5 gives "List index out of bounds (5)".
    throw EStringListError(String(message) + L" (" + std::to_wstring(data) + L")");
}

Integer TStrings::Add(const String& s) {
    const Integer index = GetCount();
    Insert(index, s);
    return index;
}

Integer TStrings::AddObject(const String& s, TObject* object) {
    // The object goes to the index Add returns, which need not be the last line in a descendant
    // that places lines itself.
    const Integer index = Add(s);
    PutObject(index, object);
    return index;
}

void TStrings::InsertObject(Integer index, const String& s, TObject* object) {
    Insert(index, s);
    PutObject(index, object);
}

// By default no objects are kept: reads give null and PutObject ignores its argument. A descendant
// that stores objects overrides both.
TObject* TStrings::GetObject(Integer) const { return nullptr; }

void TStrings::PutObject(Integer, TObject*) {}

void TStrings::Put(Integer index, const String& s) {
    // Fetched first, because Delete takes the line's object with it.
    TObject* object = GetObject(index);
    BeginUpdate();
    // The guard closes the bracket on every way out, including an exception from Delete or
    // InsertObject.
    TScopeExit endUpdate([&] { EndUpdate(); });
    Delete(index);
    InsertObject(index, s, object);
}

void TStrings::Exchange(Integer index1, Integer index2) {
    BeginUpdate();
    TScopeExit endUpdate([&] { EndUpdate(); });
    // Text and object of the first line are saved before Put overwrites them. Put keeps the object
    // already at an index, so objects are exchanged separately.
    const String text1 = Get(index1);
    TObject* object1 = GetObject(index1);
    Put(index1, Get(index2));
    PutObject(index1, GetObject(index2));
    Put(index2, text1);
    PutObject(index2, object1);
}

void TStrings::Move(Integer curIndex, Integer newIndex) {
    if (curIndex == newIndex) return;
    BeginUpdate();
    TScopeExit endUpdate([&] { EndUpdate(); });
    const String text = Get(curIndex);
    TObject* object = GetObject(curIndex);
    Delete(curIndex);
    InsertObject(newIndex, text, object);
}

void TStrings::AddStrings(const TStrings* strings) {
    BeginUpdate();
    TScopeExit endUpdate([&] { EndUpdate(); });
    for (Integer i = 0; i < strings->Count(); ++i) AddObject(strings->Get(i), strings->GetObject(i));
}

void TStrings::Assign(TPersistent* Source) {
    auto* source = dynamic_cast<TStrings*>(Source);
    if (source == nullptr) return inherited::Assign(Source);
    // Without this check, Clear would empty the source before it is copied.
    if (source == this) return;
    BeginUpdate();
    TScopeExit endUpdate([&] { EndUpdate(); });
    Clear();
    AddStrings(source);
}

bool TStrings::Equals(const TStrings* strings) const {
    if (strings == nullptr || strings->Count() != Count()) return false;
    for (Integer i = 0; i < Count(); ++i) {
        if (Get(i) != strings->Get(i)) return false;
    }
    return true;
}

void TStrings::BeginUpdate() {
    // Runs while the count is still 0, so that an override which tests UpdateCount() can still
    // send its notification.
    if (updateCount_ == 0) SetUpdateState(true);
    ++updateCount_;
}

void TStrings::EndUpdate() {
    // An unmatched call is ignored, which keeps the count from going negative.
    if (updateCount_ == 0) return;
    if (--updateCount_ == 0) SetUpdateState(false);
}

void TStrings::SetUpdateState(bool) {}

Integer TStrings::CompareStrings(const String& s1, const String& s2) const { return AnsiCompareText(s1, s2); }

// ---- TStrings: search and name=value lines ----

Integer TStrings::IndexOf(const String& s) const {
    for (Integer i = 0; i < GetCount(); ++i) {
        if (CompareStrings(Get(i), s) == 0) return i;
    }
    return -1;
}

Integer TStrings::IndexOfName(const String& name) const {
    for (Integer i = 0; i < GetCount(); ++i) {
        const String line = Get(i);
        const size_t separator = line.find(nameValueSeparator_);
        // A line without a separator has no name and is never matched, even if its whole text
        // equals the name.
        if (separator != String::npos && CompareStrings(line.substr(0, separator), name) == 0) return i;
    }
    return -1;
}

Integer TStrings::IndexOfObject(TObject* object) const {
    for (Integer i = 0; i < GetCount(); ++i) {
        if (GetObject(i) == object) return i;
    }
    return -1;
}

String TStrings::Names(Integer index) const {
    const String line = Get(index);
    const size_t separator = line.find(nameValueSeparator_);
    return separator == String::npos ? String() : line.substr(0, separator);
}

String TStrings::ValueFromIndex(Integer index) const {
    const String line = Get(index);
    const size_t separator = line.find(nameValueSeparator_);
    // Later separators belong to the value: with '=', the line "a=b=c" has the name "a" and the
    // value "b=c".
    return separator == String::npos ? String() : line.substr(separator + 1);
}

void TStrings::SetValueFromIndex(Integer index, const String& value) {
    Put(index, Names(index) + nameValueSeparator_ + value);
}

String TStrings::Values(const String& name) const {
    const Integer index = IndexOfName(name);
    return index < 0 ? String() : ValueFromIndex(index);
}

void TStrings::SetValues(const String& name, const String& value) {
    const Integer index = IndexOfName(name);
    if (!value.empty()) {
        const String line = name + nameValueSeparator_ + value;
        if (index < 0) {
            Add(line);
        } else {
            // Replaces the whole line, so the name takes the spelling passed in, while Put keeps
            // the line's object.
            Put(index, line);
        }
    } else if (index >= 0) {
        Delete(index);
    }
}

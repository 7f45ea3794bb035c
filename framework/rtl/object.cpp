/*
 * Supplies the run-time description of classes: type records, typed property access, the tables a
 * class builder fills, and a registry that finds classes by name. The builder stores property
 * records in ownProps_, which owns them, while props_ holds plain pointers forming the published
 * list. Lookups of declared properties, methods and fields walk from a class to its ancestors
 * through parent_, so the nearest entry wins. Names compare without regard to ASCII case
 * throughout. The identifier converters, the factories and the class registry each have their own
 * lock.
 */
#include "framework/rtl/object.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "framework/rtl/class_builder.h"
#include "framework/rtl/variant.h"

namespace {

// Folds only A to Z, by adding 32 (A is 65, a is 97), so the result does not depend on the locale;
// an accented capital stays different from its small letter.
wchar_t LowerAscii(wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + 32) : c; }

String LowerName(const String& s) {
    String r(s);
    for (auto& c : r) c = LowerAscii(c);
    return r;
}

}  // namespace

bool SameName(const String& a, const String& b) {
    // Equal lengths are required first, which also keeps b[i] in range in the loop below.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

// FNV-1a over whole wide characters instead of bytes. The case is folded as in SameName, so names
// that SameName calls equal hash alike, as a hash table keyed by name needs.
size_t NameHash(const String& name) {
    size_t hash = 14695981039346656037ull;
    for (wchar_t c : name) hash = (hash ^ static_cast<size_t>(LowerAscii(c))) * 1099511628211ull;
    return hash;
}

// --- type information -----------------------------------------------------

String TTypeInfo::Name() const {
    if (Kind == tkClass && ClassOf) return ClassOf()->ClassName();
    // A set without a name is named after its element type: over Boolean it gives "set of
    // Boolean".
    if (Kind == tkSet && TypeName.empty() && CompType) return L"set of " + CompType()->Name();
    return TypeName;
}

// The value is the position in EnumNames, from 0: for Boolean, "true" gives 1. An unknown name
// gives -1.
int TTypeInfo::EnumValue(const String& name) const {
    for (size_t i = 0; i < EnumNames.size(); ++i)
        if (SameName(EnumNames[i], name)) return static_cast<int>(i);
    return -1;
}

// A type that is not an enumeration gives the number as decimal text; an enumeration value outside
// the list gives an empty string.
String TTypeInfo::EnumName(Int64 value) const {
    if (Kind != tkEnumeration) return std::to_wstring(value);
    if (value < 0 || value >= static_cast<Int64>(EnumNames.size())) return String();
    return EnumNames[static_cast<size_t>(value)];
}

namespace {

struct IdentMaps {
    TIdentToInt toInt;
    TIntToIdent toIdent;
};

// The lock and the map are function-local statics, built on first use, so static initialisers in
// other source files can register before this file's own globals would be ready.
std::mutex& IdentLock() {
    static std::mutex lock;
    return lock;
}
std::map<const TTypeInfo*, IdentMaps>& IdentRegistry() {
    static std::map<const TTypeInfo*, IdentMaps> maps;
    return maps;
}

TTypeInfo Simple(TTypeKind kind, const wchar_t* name, bool isUnsigned = false) {
    TTypeInfo t;
    t.Kind = kind;
    t.TypeName = name;
    t.Unsigned = isUnsigned;
    return t;
}

}  // namespace

// The key is the address of the type record, so lookups must pass the same TTypeInfo object, not
// an equal copy. Registering a type again replaces both converters.
void RegisterIntegerConsts(const TTypeInfo* type, TIdentToInt identToInt, TIntToIdent intToIdent) {
    std::lock_guard guard(IdentLock());
    IdentRegistry()[type] = {identToInt, intToIdent};
}

// On false, for an unregistered type or one registered without this converter, identToInt keeps
// its former value.
bool FindIdentToInt(const TTypeInfo* type, TIdentToInt& identToInt) {
    std::lock_guard guard(IdentLock());
    auto it = IdentRegistry().find(type);
    if (it == IdentRegistry().end() || !it->second.toInt) return false;
    identToInt = it->second.toInt;
    return true;
}

bool FindIntToIdent(const TTypeInfo* type, TIntToIdent& intToIdent) {
    std::lock_guard guard(IdentLock());
    auto it = IdentRegistry().find(type);
    if (it == IdentRegistry().end() || !it->second.toIdent) return false;
    intToIdent = it->second.toIdent;
    return true;
}

// Each call makes a new record, even for a name used before. Its separate address lets the type
// have converters of its own in RegisterIntegerConsts.
const TTypeInfo* DefineIntegerType(const String& name) {
    auto* t = new TTypeInfo(Simple(tkInteger, L""));  // lives as long as the process
    t->TypeName = name;
    return t;
}

// Overload resolution picks the function by pointer type alone; the argument is unnamed and never
// read, so a null pointer will do. The static record is made once, so its address can identify the
// type.
#define QV_BUILTIN_TYPE(CType, ...)                        \
    const TTypeInfo* TypeInfoFor(CType*) {                 \
        static const TTypeInfo info = Simple(__VA_ARGS__); \
        return &info;                                      \
    }

// int and long share the name Integer, and their unsigned forms Cardinal, yet each C++ type has
// its own record: compare names, not addresses, to treat them alike.
QV_BUILTIN_TYPE(char, tkChar, L"AnsiChar")
QV_BUILTIN_TYPE(wchar_t, tkWChar, L"WideChar")
QV_BUILTIN_TYPE(signed char, tkInteger, L"ShortInt")
QV_BUILTIN_TYPE(unsigned char, tkInteger, L"Byte", true)
QV_BUILTIN_TYPE(short, tkInteger, L"SmallInt")
QV_BUILTIN_TYPE(unsigned short, tkInteger, L"Word", true)
QV_BUILTIN_TYPE(int, tkInteger, L"Integer")
QV_BUILTIN_TYPE(unsigned int, tkInteger, L"Cardinal", true)
QV_BUILTIN_TYPE(long, tkInteger, L"Integer")
QV_BUILTIN_TYPE(unsigned long, tkInteger, L"Cardinal", true)
QV_BUILTIN_TYPE(long long, tkInt64, L"Int64")
QV_BUILTIN_TYPE(unsigned long long, tkInt64, L"UInt64", true)
QV_BUILTIN_TYPE(float, tkFloat, L"Single")
QV_BUILTIN_TYPE(double, tkFloat, L"Double")
QV_BUILTIN_TYPE(long double, tkFloat, L"Extended")
QV_BUILTIN_TYPE(String, tkString, L"String")
QV_BUILTIN_TYPE(Variant, tkVariant, L"Variant")

const TTypeInfo* TypeInfoFor(bool*) {
    static const TTypeInfo info = MakeEnumTypeInfo("Boolean", "False, True");
    return &info;
}

// Turns the source text of an enumerator list into names. "Red = 1, Green" gives Red and Green:
// the text from '=' to the comma is skipped, and blanks and line breaks are dropped. An empty
// piece, as after a trailing comma, adds no name.
std::vector<String> SplitEnumNames(const char* names) {
    std::vector<String> result;
    String current;
    bool skipping = false;  // after '=' up to the next ','
    for (const char* p = names;; ++p) {
        const char c = *p;
        // The terminating zero is first handled like a comma, so the last name is stored before
        // the loop ends.
        if (c == ',' || c == '\0') {
            if (!current.empty()) result.push_back(current);
            current.clear();
            skipping = false;
            if (c == '\0') break;
        } else if (c == '=') {
            skipping = true;
        } else if (!skipping && c != ' ' && c != '\t' && c != '\n' && c != '\r') {
            current += static_cast<wchar_t>(c);
        }
    }
    return result;
}

TTypeInfo MakeEnumTypeInfo(const char* typeName, const char* names) {
    TTypeInfo t;
    t.Kind = tkEnumeration;
    t.TypeName = FromUtf8(typeName);
    t.EnumNames = SplitEnumNames(names);
    return t;
}

// The element type is kept as a function and not called here, so a set can be described before its
// element's record exists.
TTypeInfo MakeSetTypeInfo(const char* typeName, const TTypeInfo* (*element)()) {
    TTypeInfo t;
    t.Kind = tkSet;
    t.TypeName = FromUtf8(typeName);
    t.CompType = element;
    return t;
}

// --- property access ----------------------------------------------------------

namespace {

[[noreturn]] void RaiseWrongKind(const char* accessor) {
    throw EPropertyError(L"Invalid property type for " + FromUtf8(accessor));
}

// When first is tkInteger, last plays no part in the result.
bool KindIn(TTypeKind kind, TTypeKind first, TTypeKind last) {
    // The ordinal kinds are tkInteger..tkSet plus tkInt64; every other common form has one kind.
    if (first == tkInteger) return (kind >= tkInteger && kind <= tkSet) || kind == tkInt64;
    return kind >= first && kind <= last;
}

}  // namespace

template <class V>
V TPropInfo::ReadAs(TObject* instance, TTypeKind first, TTypeKind last, const char* what) const {
    // Read gets only the address of value, so V must be the common form of the property's kind,
    // such as Int64 for an ordinal. Checking the kind first keeps an accessor from writing another
    // type into it.
    if (!KindIn(Kind(), first, last)) RaiseWrongKind(what);
    if (!Read) throw EPropertyError(L"Property " + Name + L" is write-only");
    V value{};
    Read(*this, instance, &value);
    return value;
}

template <class V>
void TPropInfo::WriteAs(TObject* instance, const V& value, TTypeKind first, TTypeKind last, const char* what) const {
    // V is deduced from the argument, so each setter's parameter must have the same type its
    // getter names in ReadAs. A wrong kind is reported before a missing accessor.
    if (!KindIn(Kind(), first, last)) RaiseWrongKind(what);
    if (!Write) throw EPropertyError(L"Property " + Name + L" is read-only");
    Write(*this, instance, &value);
}

// Ordinals of every width travel as Int64 through this pair, sets included.
Int64 TPropInfo::GetOrd(TObject* o) const { return ReadAs<Int64>(o, tkInteger, tkSet, "an ordinal value"); }
void TPropInfo::SetOrd(TObject* o, Int64 v) const { WriteAs(o, v, tkInteger, tkSet, "an ordinal value"); }
Extended TPropInfo::GetFloat(TObject* o) const { return ReadAs<Extended>(o, tkFloat, tkFloat, "a float value"); }
void TPropInfo::SetFloat(TObject* o, Extended v) const { WriteAs(o, v, tkFloat, tkFloat, "a float value"); }
String TPropInfo::GetStr(TObject* o) const { return ReadAs<String>(o, tkString, tkString, "a string value"); }
void TPropInfo::SetStr(TObject* o, const String& v) const { WriteAs(o, v, tkString, tkString, "a string value"); }
TObject* TPropInfo::GetObject(TObject* o) const { return ReadAs<TObject*>(o, tkClass, tkClass, "an object value"); }
void TPropInfo::SetObject(TObject* o, TObject* v) const { WriteAs(o, v, tkClass, tkClass, "an object value"); }
TMethod TPropInfo::GetMethod(TObject* o) const { return ReadAs<TMethod>(o, tkMethod, tkMethod, "a method value"); }
void TPropInfo::SetMethod(TObject* o, const TMethod& v) const { WriteAs(o, v, tkMethod, tkMethod, "a method value"); }
Variant TPropInfo::GetVariant(TObject* o) const { return ReadAs<Variant>(o, tkVariant, tkVariant, "a variant value"); }
void TPropInfo::SetVariant(TObject* o, const Variant& v) const {
    WriteAs(o, v, tkVariant, tkVariant, "a variant value");
}

namespace rtl_detail {

// The message asks value for its class name, so value must not be null.
void RaiseWrongClass(const TPropInfo& prop, TObject* value) {
    throw EPropertyError(L"Property " + prop.Name + L" cannot hold a " + value->ClassName());
}

}  // namespace rtl_detail

// --- class builder -----------------------------------------------------------------

TPropInfo& TClassBuilderBase::NewProp(const wchar_t* name, const TTypeInfo* type) {
    auto prop = std::make_unique<TPropInfo>();
    prop->Name = name;
    prop->PropType = type;
    prop->DeclaringClass = info_;
    prop->Readable = true;
    // The record lives on the heap and stays put when its unique_ptr moves, so this reference
    // remains valid as ownProps_ grows.
    TPropInfo& added = *prop;
    info_->ownProps_.push_back(std::move(prop));
    return added;
}

// A name already in the list has its entry replaced in place, so a property published again keeps
// its position; a new name goes to the end. Only the pointer is stored, so the record must be
// owned elsewhere, as by ownProps_.
TPropBuilder TClassBuilderBase::AddPublished(TPropInfo& prop) {
    prop.Writable = prop.Write != nullptr;
    for (auto& existing : info_->props_) {
        if (SameName(existing->Name, prop.Name)) {
            existing = &prop;
            return TPropBuilder(prop);
        }
    }
    info_->props_.push_back(&prop);
    return TPropBuilder(prop);
}

// The property goes to declared_ and not to the published list, so FindProperty does not find it
// through this call.
TPropBuilder TClassBuilderBase::AddDeclared(TPropInfo& prop) {
    prop.Writable = prop.Write != nullptr;
    info_->declared_.push_back(&prop);
    return TPropBuilder(prop);
}

TPropBuilder TClassBuilderBase::Publish(const wchar_t* name) {
    const TPropInfo* declared = info_->FindDeclaredProperty(name);
    if (!declared) {
        // A misspelt name is a fault of the program: stop at start-up, saying which.
        std::fprintf(stderr, "%s publishes %s, which neither it nor an ancestor declares\n",
                     ToUtf8(info_->ClassName()).c_str(), ToUtf8(name).c_str());
        std::abort();
    }
    // The record is copied, not shared: changes made through the returned TPropBuilder, such as
    // Type, apply to this class and leave the ancestor's property as it was.
    auto prop = std::make_unique<TPropInfo>(*declared);
    prop->DeclaringClass = info_;
    TPropInfo& added = *prop;
    info_->ownProps_.push_back(std::move(prop));
    return AddPublished(added);
}

void TClassBuilderBase::Publish(std::initializer_list<const wchar_t*> names) {
    for (const wchar_t* name : names) Publish(name);
}

// The names must be a permutation of the published list. With A, B and C published, C A B is
// accepted; A A B has the right count but fails on the second A.
void TClassBuilderBase::PublishedOrder(std::initializer_list<const wchar_t*> names) {
    std::vector<const TPropInfo*> ordered;
    bool valid = names.size() == info_->props_.size();
    for (const wchar_t* name : names) {
        const TPropInfo* prop = info_->FindProperty(name);
        if (!prop || std::find(ordered.begin(), ordered.end(), prop) != ordered.end()) valid = false;
        // An unknown name adds a null here, but it never reaches props_, since valid is then false
        // and the program stops.
        ordered.push_back(prop);
    }
    if (!valid) {
        // A fault of the program, as a misspelt Publish.
        std::fprintf(stderr, "%s orders a list that is not its published list\n", ToUtf8(info_->ClassName()).c_str());
        std::abort();
    }
    info_->props_ = std::move(ordered);
}

// Gives the property another type record of the same kind, for instance one from
// DefineIntegerType. The kind must stay, because the stored accessors exchange values in that
// kind's common form.
TPropBuilder& TPropBuilder::Type(const TTypeInfo* type) {
    if (!type || type->Kind != prop_.Kind()) throw EPropertyError(L"Type of another kind for property " + prop_.Name);
    prop_.PropType = type;
    return *this;
}

// --- class descriptors ----------------------------------------------------------

bool TClassInfo::InheritsFrom(TClass ancestor) const {
    // The walk starts at the class itself, so a class counts as inheriting from itself; a null
    // ancestor gives false.
    for (TClass c = this; c; c = c->parent_)
        if (c == ancestor) return true;
    return false;
}

// Searches this class's published list alone, without a walk through the ancestors as in
// FindDeclaredProperty.
const TPropInfo* TClassInfo::FindProperty(const String& name) const {
    for (const TPropInfo* p : props_)
        if (SameName(p->Name, name)) return p;
    return nullptr;
}

const TPropInfo* TClassInfo::FindDeclaredProperty(const String& name) const {
    for (TClass c = this; c; c = c->parent_) {
        // The newest entry of a name wins: a class may publish again what it declared.
        for (auto it = c->ownProps_.rbegin(); it != c->ownProps_.rend(); ++it)
            if (SameName((*it)->Name, name)) return it->get();
    }
    return nullptr;
}

const TMethodEntry* TClassInfo::FindMethod(const String& name) const {
    for (TClass c = this; c; c = c->parent_)
        for (const auto& m : c->methods_)
            if (SameName(m.Name, name)) return &m;
    return nullptr;
}

const TMethodEntry* TClassInfo::FindMethodByCode(TMethodCode code) const {
    for (TClass c = this; c; c = c->parent_)
        for (const auto& m : c->methods_)
            if (m.Code == code) return &m;
    return nullptr;
}

const TFieldEntry* TClassInfo::FindField(const String& name) const {
    for (TClass c = this; c; c = c->parent_)
        for (const auto& f : c->fields_)
            if (SameName(f.Name, name)) return &f;
    return nullptr;
}

// A class without a classOps_ function uses that of its nearest ancestor that has one; null when
// none has.
const TObject* TClassInfo::ClassOps() const {
    for (TClass c = this; c; c = c->parent_)
        if (c->classOps_) return c->classOps_();
    return nullptr;
}

// The first factory for a signature stays and later ones are ignored. Signatures are compared with
// ==, not by address, since one type may have several type_info objects. Keeping the pointer is
// sound because type_info objects last until the program ends.
void TClassInfo::AddFactory(const std::type_info& signature, TFactoryCode code) const {
    std::lock_guard guard(factoryLock_);
    for (const auto& f : factories_)
        if (*f.signature == signature) return;
    factories_.push_back({&signature, code});
}

// Looks at this class's own factories; those of its ancestors are not consulted here.
TClassInfo::TFactoryCode TClassInfo::FindFactoryCode(const std::type_info& signature) const {
    std::lock_guard guard(factoryLock_);
    for (const auto& f : factories_)
        if (*f.signature == signature) return f.code;
    return nullptr;
}

// --- TObject ------------------------------------------------------------------

TClass TObject::StaticClass() {
    // Built on the first call; threads that arrive meanwhile wait until the static is initialised.
    static const TClassInfo* const info =
        TClassBuilder<TObject>::Build(L"TObject", nullptr, [](TClassBuilder<TObject>&) {});
    return info;
}

void* TObject::QueryInterface(const std::type_info&) { return nullptr; }

TMethodCode TObject::MethodAddress(const String& name) const {
    const TMethodEntry* m = ClassType()->FindMethod(name);
    return m ? m->Code : nullptr;
}

String TObject::MethodName(TMethodCode code) const {
    // A null code is not looked up, so it gives an empty name instead of matching an entry whose
    // Code is null.
    const TMethodEntry* m = code ? ClassType()->FindMethodByCode(code) : nullptr;
    return m ? m->Name : String();
}

void* TObject::operator new(std::size_t size) { return ::operator new(size); }

void TObject::operator delete(void* memory) { ::operator delete(memory); }

// With a destroying delete the language does not run the destructor itself, so this function must
// do every step. BeforeDestruction comes first, while the object is still whole and virtual calls
// reach its most derived overrides.
void TObject::operator delete(TObject* object, std::destroying_delete_t) {
    object->BeforeDestruction();
    // Gives the start of the complete object, which is the address to free even where the TObject
    // part lies at an offset. It must be taken before the destructor runs, because the dynamic
    // type is gone afterwards.
    void* memory = dynamic_cast<void*>(object);
    object->~TObject();
    ::operator delete(memory);
}

// --- class registry -------------------------------------------------------------

namespace {

struct ClassRegistry {
    std::mutex lock;
    std::map<String, TClass> byName;  // lower-case name
};

ClassRegistry& Registry() {
    static ClassRegistry registry;
    return registry;
}

}  // namespace

// Keys are folded by LowerName here and in each lookup, so "TList" and "tlist" mean the same
// entry. A second class of that name is ignored without an error.
void RegisterClass(TClass aClass) {
    if (!aClass) return;
    auto& r = Registry();
    std::lock_guard guard(r.lock);
    r.byName.emplace(LowerName(aClass->ClassName()), aClass);  // the first class of a name stays
}

void RegisterClasses(std::initializer_list<TClass> classes) {
    for (TClass c : classes) RegisterClass(c);
}

void UnRegisterClass(TClass aClass) {
    if (!aClass) return;
    auto& r = Registry();
    std::lock_guard guard(r.lock);
    auto it = r.byName.find(LowerName(aClass->ClassName()));
    // The entry is erased only if it holds this very class: one whose registration was ignored
    // must not remove the class that took the name first.
    if (it != r.byName.end() && it->second == aClass) r.byName.erase(it);
}

// Returns a copy made under the lock, ordered by lower-case name, so the caller can walk it while
// other threads register classes.
std::vector<TClass> RegisteredClasses() {
    auto& r = Registry();
    std::lock_guard guard(r.lock);
    std::vector<TClass> classes;
    for (const auto& [name, aClass] : r.byName) classes.push_back(aClass);
    return classes;
}

TClass GetClass(const String& name) {
    auto& r = Registry();
    std::lock_guard guard(r.lock);
    auto it = r.byName.find(LowerName(name));
    return it == r.byName.end() ? nullptr : it->second;
}

// Raises where GetClass returns null. GetClass has released the lock by then, so the registry is
// free while the exception is handled.
TClass FindClass(const String& name) {
    TClass c = GetClass(name);
    if (!c) throw EClassNotFound(L"Class " + name + L" not found");
    return c;
}

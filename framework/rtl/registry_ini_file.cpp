/*
 * Maps each section and value operation onto the registry key named by FileName() plus the
 * section. A call opens its key through a TRegKey, works on it and closes it on return, so no
 * handle or cached text outlives the call and writes take effect at once, with no UpdateFile
 * needed. ReadValue decides which values count as text and EnumNames supplies the names for the
 * listing methods. Reads treat a key that does not open as empty, while WriteString creates it and
 * raises on failure.
 */
#include "framework/rtl/registry_ini_file.h"

#include "framework/rtl/win32.h"

#include <vector>

#include "framework/rtl/handles.h"
#include "framework/rtl/os_error.h"
#include "framework/rtl/string_lists.h"

QV_DEFINE_CLASS(TRegistryIniFile) {}

namespace {

// An open registry key, closed when it goes.
class TRegKey {
public:
    // Use Open or Create once per object: a second success would overwrite key_ and its first
    // handle would stay open. Copying is deleted so that one handle is not closed twice.
    TRegKey() = default;
    TRegKey(const TRegKey&) = delete;
    TRegKey& operator=(const TRegKey&) = delete;
    ~TRegKey() {
        if (key_) RegCloseKey(key_);
    }
    bool Open(const String& path, REGSAM access) {
        return RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, access, &key_) == ERROR_SUCCESS;
    }
    LSTATUS Create(const String& path) {
        return RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key_,
                               nullptr);
    }
    HKEY Get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

// Names of the values (or subkeys) of a key; bounded by what the key says it holds.
std::vector<String> EnumNames(HKEY key, bool subkeys) {
    // The longest name comes back without its terminator, hence the + 1 on the buffer size below.
    DWORD count = 0, maxLength = 0;
    const LSTATUS info = subkeys ? RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &count, &maxLength, nullptr,
                                                    nullptr, nullptr, nullptr, nullptr, nullptr)
                                 : RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count,
                                                    &maxLength, nullptr, nullptr, nullptr);
    std::vector<String> names;
    if (info != ERROR_SUCCESS) return names;
    // Registry names are at most 16383 characters.
    std::vector<wchar_t> buffer(std::min<DWORD>(maxLength, 16383) + 1);
    for (DWORD i = 0;; ++i) {
        // The call overwrites length with the name's own length, so the full capacity must be set
        // again in each round.
        DWORD length = static_cast<DWORD>(buffer.size());
        const LSTATUS r = subkeys ? RegEnumKeyExW(key, i, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr)
                                  : RegEnumValueW(key, i, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr);
        if (r == ERROR_NO_MORE_ITEMS) break;
        if (r == ERROR_MORE_DATA) continue;  // grew since: skipped
        if (r != ERROR_SUCCESS) break;
        names.emplace_back(buffer.data(), length);
    }
    return names;
}

// A string value checked against its declared size; false when there is none or it is no string.
bool ReadValue(HKEY key, const String& ident, String& value) {
    // The first query asks only for type and size, so an oversized or non-string value is refused
    // before a buffer is allocated. A REG_EXPAND_SZ text is returned with its %variables%
    // unexpanded.
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key, ident.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return false;
    if ((type != REG_SZ && type != REG_EXPAND_SZ) || size > TRegistryIniFile::kMaxValueLength * sizeof(wchar_t))
        return false;
    // The division rounds down and one element is added, so an odd byte count fits too: 7 bytes
    // give 3 + 1 = 4 characters, or 8 bytes.
    std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
    // If the value grows between the two queries, the second one fails on the old size and the
    // value counts as unreadable.
    DWORD got = size;
    if (RegQueryValueExW(key, ident.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &got) !=
            ERROR_SUCCESS ||
        got > size)
        return false;
    // Stored strings may or may not carry terminators, so trailing nulls are cut: "abc" stored in
    // 8 bytes gives length 4, then 3.
    size_t length = got / sizeof(wchar_t);
    while (length > 0 && buffer[length - 1] == L'\0') --length;
    value.assign(buffer.data(), length);
    return true;
}

}  // namespace

TRegistryIniFile::TRegistryIniFile(const String& KeyPath) : TCustomIniFile(KeyPath) {}

String TRegistryIniFile::SectionPath(const String& section) const { return FileName() + L"\\" + section; }

String TRegistryIniFile::ReadString(const String& section, const String& ident, const String& defaultValue) {
    TRegKey key;
    String value;
    if (key.Open(SectionPath(section), KEY_READ) && ReadValue(key.Get(), ident, value)) return value;
    return defaultValue;
}

void TRegistryIniFile::WriteString(const String& section, const String& ident, const String& value) {
    TRegKey key;
    LSTATUS r = key.Create(SectionPath(section));
    // The size is in bytes and includes the terminator: "abc" is written as (3 + 1) * 2 = 8 bytes,
    // and an empty text as 2.
    if (r == ERROR_SUCCESS)
        r = RegSetValueExW(key.Get(), ident.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                           static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    if (r != ERROR_SUCCESS)
        throw EIniFileException(L"Unable to write to " + SectionPath(section) + L". " +
                                SystemErrorText(static_cast<Cardinal>(r)));
}

void TRegistryIniFile::ReadSection(const String& section, TStrings* strings) {
    strings->Clear();
    TRegKey key;
    if (!key.Open(SectionPath(section), KEY_READ)) return;
    // Lists the names of values of every type, including those for which ReadString would return
    // the default.
    for (const String& name : EnumNames(key.Get(), false)) strings->Add(name);
}

void TRegistryIniFile::ReadSections(TStrings* strings) {
    strings->Clear();
    TRegKey key;
    if (!key.Open(FileName(), KEY_READ)) return;
    for (const String& name : EnumNames(key.Get(), true)) strings->Add(name);
}

void TRegistryIniFile::ReadSectionValues(const String& section, TStrings* strings) {
    strings->Clear();
    TRegKey key;
    if (!key.Open(SectionPath(section), KEY_READ)) return;
    for (const String& name : EnumNames(key.Get(), false)) {
        String value;
        // Values that ReadValue refuses are left out, so this list can be shorter than that of
        // ReadSection.
        if (ReadValue(key.Get(), name, value)) strings->Add(name + L"=" + value);
    }
}

bool TRegistryIniFile::SectionExists(const String& section) {
    TRegKey key;
    return key.Open(SectionPath(section), KEY_READ);
}

// Tests for presence only, whatever the type: it can be true where ReadString still gives the
// default.
bool TRegistryIniFile::ValueExists(const String& section, const String& ident) {
    TRegKey key;
    return key.Open(SectionPath(section), KEY_READ) &&
           RegQueryValueExW(key.Get(), ident.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

void TRegistryIniFile::EraseSection(const String& section) {
    // Removes the key with its values and all subkeys below it. The result is ignored, so erasing
    // a missing section does nothing.
    RegDeleteTreeW(HKEY_CURRENT_USER, SectionPath(section).c_str());
}

void TRegistryIniFile::DeleteKey(const String& section, const String& ident) {
    TRegKey key;
    // Opens rather than creates, so deleting from a missing section does not bring that section
    // into being.
    if (key.Open(SectionPath(section), KEY_WRITE)) RegDeleteValueW(key.Get(), ident.c_str());
}

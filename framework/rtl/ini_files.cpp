/*
 * Answers INI lookups and edits from the parsed lines in sections_. The lookups and edits of
 * TIniFile call Refresh first, which loads the file again when it has changed on disk; an edit
 * then alters the lines and saves at once. The integer and boolean methods of the base class go
 * through ReadString and WriteString. FindSection and FindKey return pointers into vectors, so
 * they have to be called after Refresh, and their results are not to be used once lines or
 * sections are added, erased or reloaded.
 */
#include "framework/rtl/ini_files.h"

#include <algorithm>

#include "framework/rtl/class_builder.h"
#include "framework/rtl/exceptions.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/string_lists.h"
#include "framework/rtl/strings.h"

#include "framework/rtl/win32.h"
// The class definitions below name these functions of ours, not the Win32 macros.

namespace {

// Compares ordinally and ignores case, so "Main" equals "MAIN" whatever the user's locale.
bool SameIniName(const String& a, const String& b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

bool HasLineBreak(const String& text) { return text.find_first_of(L"\r\n") != String::npos; }

// Refuses names that Parse would read back differently. The key "a=b" with the value "c" would
// return as key "a" with value "b=c", a section "a]b" would end at the bracket, and a key starting
// with "[" or ";" would become a header or a comment.
void CheckNames(const String& section, const String& ident) {
    if (HasLineBreak(section) || section.find(L']') != String::npos) {
        throw EIniFileException(L"Invalid INI section name \"" + section + L"\"");
    }
    const String key = Trim(ident);
    if (key.empty() || HasLineBreak(ident) || ident.find(L'=') != String::npos || key[0] == L'[' || key[0] == L';') {
        throw EIniFileException(L"Invalid INI key name \"" + ident + L"\"");
    }
}

// The text written after "key=": quoted when trimming or unquoting on reading would change it.
String EncodeValue(const String& value) {
    if (HasLineBreak(value)) throw EIniFileException(L"An INI value cannot hold a line break");
    if (value.empty()) return value;
    // Every character up to the space counts as blank here, tabs and other control characters
    // included.
    const bool outerBlank = value.front() <= L' ' || value.back() <= L' ';
    // The value 'a' with its single quotes is wrapped in double quotes, of which Unquote then
    // removes only the outer pair. A single quote character alone needs none, since Unquote leaves
    // it.
    const bool outerQuotes =
        value.size() >= 2 && (value.front() == L'"' || value.front() == L'\'') && value.back() == value.front();
    return outerBlank || outerQuotes ? L"\"" + value + L"\"" : value;
}

}  // namespace

QV_DEFINE_CLASS(TCustomIniFile) {}
QV_DEFINE_CLASS(TIniFile) {}

// ---- TCustomIniFile ----

Integer TCustomIniFile::ReadInteger(const String& section, const String& ident, Integer defaultValue) {
    // Reading with an empty default makes a missing key and an empty value alike: both give
    // defaultValue.
    const String text = ReadString(section, ident, String());
    return text.empty() ? defaultValue : StrToIntDef(text, defaultValue);
}

void TCustomIniFile::WriteInteger(const String& section, const String& ident, Integer value) {
    WriteString(section, ident, IntToStr(value));
}

bool TCustomIniFile::ReadBool(const String& section, const String& ident, bool defaultValue) {
    // Any number other than 0 reads as true, not just the 1 that WriteBool writes.
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const String& section, const String& ident, bool value) {
    WriteString(section, ident, value ? L"1" : L"0");
}

// ---- TIniFile: lookups ----

TIniFile::TIniFile(const String& fileName) : TCustomIniFile(fileName), path_(ExpandFileName(fileName)) { Load(); }

// Saves nothing; the methods that change something save before they return.
TIniFile::~TIniFile() = default;

// With repeated headers the first one wins. The lines above the first header are never found, not
// even by an empty name.
TIniFile::Section* TIniFile::FindSection(const String& name) {
    for (Section& section : sections_) {
        if (section.hasHeader && SameIniName(section.name, name)) return &section;
    }
    return nullptr;
}

// Accepts a null section, so that callers can pass on the result of FindSection unchecked. The
// first of several equal keys wins.
TIniFile::Line* TIniFile::FindKey(Section* section, const String& ident) {
    if (section == nullptr) return nullptr;
    for (Line& line : section->lines) {
        if (!line.key.empty() && SameIniName(line.key, ident)) return &line;
    }
    return nullptr;
}

// A key that is present with an empty value returns the empty text, not the default.
String TIniFile::ReadString(const String& section, const String& ident, const String& defaultValue) {
    Refresh();
    const Line* line = FindKey(FindSection(section), Trim(ident));
    return line != nullptr ? line->value : defaultValue;
}

void TIniFile::ReadSection(const String& section, TStrings* strings) {
    Refresh();
    strings->BeginUpdate();
    // Ends the update even when filling the list throws.
    TScopeExit endUpdate([&] { strings->EndUpdate(); });
    strings->Clear();
    if (const Section* found = FindSection(section)) {
        for (const Line& line : found->lines) {
            if (!line.key.empty()) strings->Add(line.key);
        }
    }
}

void TIniFile::ReadSections(TStrings* strings) {
    Refresh();
    strings->BeginUpdate();
    TScopeExit endUpdate([&] { strings->EndUpdate(); });
    strings->Clear();
    for (const Section& section : sections_) {
        if (section.hasHeader) strings->Add(section.name);
    }
}

void TIniFile::ReadSectionValues(const String& section, TStrings* strings) {
    Refresh();
    strings->BeginUpdate();
    TScopeExit endUpdate([&] { strings->EndUpdate(); });
    strings->Clear();
    if (const Section* found = FindSection(section)) {
        for (const Line& line : found->lines) {
            // Lists the value as read, without its outer quotes.
            if (!line.key.empty()) strings->Add(line.key + L"=" + line.value);
        }
    }
}

bool TIniFile::SectionExists(const String& section) {
    Refresh();
    return FindSection(section) != nullptr;
}

bool TIniFile::ValueExists(const String& section, const String& ident) {
    Refresh();
    return FindKey(FindSection(section), Trim(ident)) != nullptr;
}

// ---- TIniFile: changes ----

void TIniFile::WriteString(const String& section, const String& ident, const String& value) {
    CheckNames(section, ident);
    const String key = Trim(ident);
    // Encoded before anything is touched, so that a value with a line break throws while sections_
    // is still unchanged.
    const String text = key + L"=" + EncodeValue(value);
    Refresh();
    Section* found = FindSection(section);
    if (found == nullptr) {
        Line header{EncodeLine(L"[" + section + L"]"), "\r\n", String(), String()};
        sections_.push_back(Section{section, true, std::move(header), {}});
        found = &sections_.back();
    }
    if (Line* line = FindKey(found, key)) {
        // An equal value leaves the file alone, its time and layout included.
        if (line->value == value) return;
        // Keeps the key as the file spells it: writing "name" over "Name = 1" gives "Name=" and
        // the new value, without the blanks around the sign.
        line->raw = EncodeLine(line->key + L"=" + EncodeValue(value));
        line->value = value;
    } else {
        // After the section's last key, so that blank lines and comments before
        // the next section stay there.
        auto at = found->lines.begin();
        // With the lines "a=1", blank and ";note", the new key goes to index 1. A section without
        // keys gets it directly below its header.
        for (auto it = found->lines.begin(); it != found->lines.end(); ++it) {
            if (!it->key.empty()) at = it + 1;
        }
        found->lines.insert(at, Line{EncodeLine(text), "\r\n", key, value});
    }
    dirty_ = true;
    Save();
}

void TIniFile::EraseSection(const String& section) {
    Refresh();
    const auto before = sections_.size();
    // Removes every section of that name, with its comments and blank lines. The test for a header
    // keeps an empty name from taking the lines at the top of the file.
    std::erase_if(sections_, [&](const Section& s) { return s.hasHeader && SameIniName(s.name, section); });
    if (sections_.size() == before) return;
    dirty_ = true;
    Save();
}

void TIniFile::DeleteKey(const String& section, const String& ident) {
    Refresh();
    Section* found = FindSection(section);
    Line* line = FindKey(found, Trim(ident));
    if (line == nullptr) return;
    // FindKey returned a pointer into this vector, so its distance from data() is the index to
    // erase.
    found->lines.erase(found->lines.begin() + (line - found->lines.data()));
    dirty_ = true;
    Save();
}

void TIniFile::UpdateFile() {
    // Save and Load both clear dirty_, so a file without a pending change is not written.
    if (dirty_) Save();
}

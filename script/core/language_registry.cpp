/*
 * Keeps the grammars as name=grammar entries in one string list, which the first registration
 * creates, lookups read and the unit's stop frees.
 */
#include "script/core/language_registry.h"

#include <memory>

#include "framework/rtl/format.h"
#include "framework/rtl/string_lists.h"
#include "framework/rtl/units.h"
#include "script/core/script_messages.h"

namespace {

// Entries name=grammar; made on first use, freed when the script units stop.
std::unique_ptr<TStringList>& Languages() {
    static std::unique_ptr<TStringList> languages;
    return languages;
}

void StopLanguages() { Languages().reset(); }

}  // namespace

QV_UNIT(kUnitScript, ScriptLanguages, nullptr, StopLanguages);

void RegisterLanguage(const String& name, const String& grammar) {
    auto& languages = Languages();
    if (!languages) languages = std::make_unique<TStringList>();
    const Integer index = languages->IndexOfName(name);
    if (index >= 0) {
        // Overwriting in place keeps the language's position in registration order.
        languages->SetStrings(index, languages->Names(index) + L"=" + grammar);
    } else {
        languages->Add(name + L"=" + grammar);
    }
}

String GetLanguage(const String& name) {
    const auto& languages = Languages();
    // No list exists before the first registration or after the stop; -1 then gives the same error
    // as an unknown name.
    const Integer index = languages ? languages->IndexOfName(name) : -1;
    if (index < 0) throw EscLanguageError(Format(SLangNotFound, {name}));
    return languages->ValueFromIndex(index);
}

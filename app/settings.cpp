/*
 * Carries the port, language, help base and PicID from the settings file into AppState and writes
 * all but the help base back. The language lives in AppState as a name, an index and the "|" list
 * that index counts in, while the file keeps the index and the list, so saving has to match the
 * name against the list again. AppDir must be set before any call and must end in a path
 * separator, because file names are simply appended to it. Message texts start from built-in ones
 * and are overlaid from the language's own file.
 */
#include "app/settings.h"

#include "app/app_state.h"
#include "app/language.h"
#include "framework/rtl/ini_files.h"
#include "framework/rtl/string_lists.h"
#include "framework/rtl/strings.h"

#include <algorithm>

const wchar_t kFormLanguage[] = L"English";

namespace {

const wchar_t kSection[] = L"SysInfo";
const wchar_t kLanguageSection[] = L"Language";
const wchar_t kDefaultLanguages[] = L"Chinese|English";
const wchar_t kDefaultDisplayNames[] = L"中文|英文";

}  // namespace

std::vector<String> SplitListText(const String& text) {
    // One pass: each item is copied once, whatever the length of the text.
    std::vector<String> items;
    size_t start = 0;
    // Empty text gives no items, and "a|" stops here after one item because start has reached the
    // size.
    while (start < text.size()) {
        const size_t bar = text.find(L'|', start);
        const size_t end = bar == String::npos ? text.size() : bar;
        items.push_back(text.substr(start, end - start));
        if (bar == String::npos) break;
        start = bar + 1;
    }
    return items;
}

String ListText(TStrings* items) {
    String text;
    for (Integer i = 0; i < items->Count(); ++i) text += (i > 0 ? L"|" : L"") + items->Strings(i);
    return text;
}

Integer PortNumberOf(const String& portName) {
    // "COM" plus one to five digits, so the number below stays at or under 99999 and cannot
    // overflow.
    if (portName.size() < 4 || portName.size() > 8 || UpperCase(portName.substr(0, 3)) != L"COM") return 0;
    Integer number = 0;
    for (WideChar ch : portName.substr(3)) {
        if (ch < L'0' || ch > L'9') return 0;
        number = number * 10 + (ch - L'0');
    }
    // "COM70000" parses but exceeds 65535 and gives 0, the same answer "COM0" gets by its value.
    return number <= 0xFFFF ? number : 0;
}

String SettingsFileName() { return AppState->AppDir + L"SysInfo.Ini"; }

String LanguageFileName(const String& languageName) { return AppState->AppDir + languageName + L".Ini"; }

void LoadSettings() {
    TIniFile ini(SettingsFileName());
    AppState->PortName = ini.ReadString(kSection, L"Com", L"Com1");
    if (PortNumberOf(AppState->PortName) == 0) AppState->PortName = L"COM1";
    const String defaultLanguage = ini.ReadString(kSection, L"DefaultLanguage", L"0");
    AppState->HelpBase = ini.ReadString(kSection, L"Help", L"KX");
    AppState->LanguageIndex = StrToIntDef(defaultLanguage, 0);
    // The file counts PicID from 0 and AppState from 1: "2" is held as 3, and SaveSettings
    // subtracts the 1 again. Text that is no number gives 1.
    Integer picId = 0;
    AppState->PicID = TryStrToInt(ini.ReadString(kSection, L"PicID", L"0"), picId) ? picId + 1 : 1;

    // An index outside the list names no language: the built-in texts apply.
    AppState->LanguageList = ini.ReadString(kSection, L"Language", kDefaultLanguages);
    const std::vector<String> names = SplitListText(AppState->LanguageList);
    const Integer index = AppState->LanguageIndex;
    AppState->LanguageName =
        index >= 0 && index < static_cast<Integer>(names.size()) ? names[static_cast<size_t>(index)] : String();
}

void SaveSettings() {
    TIniFile ini(SettingsFileName());
    ini.WriteString(kSection, L"Com", AppState->PortName);
    // The next start reads the index against the list the file holds then.
    const String& name = AppState->LanguageName;
    const std::vector<String> names = SplitListText(ini.ReadString(kSection, L"Language", kDefaultLanguages));
    const auto namesAt = [&](Integer at) {
        return at >= 0 && at < static_cast<Integer>(names.size()) && SameText(names[static_cast<size_t>(at)], name);
    };
    Integer index = AppState->LanguageIndex;
    // The current index is tried first, so a name listed twice keeps its place. If the file now
    // holds "English|Chinese" and English was chosen at index 1, the search finds it at 0 and 0 is
    // written. When the name is gone, the list from AppState is written as well, so that the
    // unchanged index still fits.
    if (!name.empty() && !namesAt(index)) {
        const auto found = std::find_if(names.begin(), names.end(), [&](const String& n) { return SameText(n, name); });
        if (found != names.end())
            index = static_cast<Integer>(found - names.begin());
        else
            ini.WriteString(kSection, L"Language", AppState->LanguageList);
    }
    ini.WriteString(kSection, L"DefaultLanguage", IntToStr(index));
    ini.WriteString(kSection, L"PicID", IntToStr(AppState->PicID - 1));
    ini.UpdateFile();
}

String ReadLanguageText(TIniFile& ini, const String& section, const String& key, const String& current) {
    String text = ini.ReadString(section, key, String());
    return text.empty() ? current : text;
}

void LoadMessages(const String& languageName) {
    TIniFile ini(LanguageFileName(languageName));
    *Messages = SameText(languageName, kFormLanguage) ? TLanguage::English() : TLanguage();
    // Each text is its own fallback. Messages was just replaced as a whole, so no text of the
    // previously loaded language can remain.
    Messages->ForEachText(
        [&ini](const wchar_t* key, String& text) { text = ReadLanguageText(ini, kLanguageSection, key, text); });
}

Integer FormLanguageIndex() {
    TIniFile ini(SettingsFileName());
    const std::vector<String> names = SplitListText(ini.ReadString(kSection, L"Language", kDefaultLanguages));
    // With the default list "Chinese|English" this finds index 1.
    const auto form =
        std::find_if(names.begin(), names.end(), [](const String& name) { return SameText(name, kFormLanguage); });
    return form == names.end() ? -1 : static_cast<Integer>(form - names.begin());
}

bool LanguageFileGivesTexts(const String& languageName) {
    TIniFile ini(LanguageFileName(languageName));
    TStringList sections;
    TStringList lines;
    ini.ReadSections(&sections);
    for (Integer i = 0; i < sections.Count(); ++i) {
        // "key=value": a key holds no "=", so the value follows the first one.
        ini.ReadSectionValues(sections.Strings(i), &lines);
        for (Integer j = 0; j < lines.Count(); ++j) {
            const String& line = lines.Strings(j);
            // In "key=" the sign is at 3 and 4 < 4 fails, so an empty value does not count;
            // "key=a" has length 5 and does.
            if (line.find(L'=') + 1 < line.size()) return true;
        }
    }
    return false;
}

String UseChosenLanguage(const String& keptName, Integer keptIndex) {
    // Taken before the name can be put back, so the answer names the file that gave no texts.
    String missing = LanguageFileName(AppState->LanguageName);
    if (LanguageFileGivesTexts(AppState->LanguageName)) {
        missing.clear();
    } else {
        AppState->LanguageName = keptName;
        AppState->LanguageIndex = keptIndex;
    }
    LoadMessages(AppState->LanguageName);
    return missing;
}

void LoadLanguageList(TStrings* displayNames, TStrings* names) {
    TIniFile ini(SettingsFileName());
    for (const String& name : SplitListText(ini.ReadString(kSection, L"Language", kDefaultLanguages))) names->Add(name);
    // Names and display names are separate values matched by position only, so both must list the
    // languages in the same order.
    for (const String& name : SplitListText(ini.ReadString(kSection, AppState->LanguageName, kDefaultDisplayNames)))
        displayNames->Add(name);
}

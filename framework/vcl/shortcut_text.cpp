// Shortcut texts of menu items: "Ctrl+S", "Shift+F5", "Alt+Bksp".
#include "framework/vcl/menus.h"

#include "framework/rtl/strings.h"

namespace {

struct TKeyName {
    Word key;
    const wchar_t* name;
};

constexpr TKeyName kKeyNames[] = {
    {VK_BACK, L"BkSp"},  {VK_TAB, L"Tab"},     {VK_ESCAPE, L"Esc"}, {VK_RETURN, L"Enter"}, {VK_SPACE, L"Space"},
    {VK_PRIOR, L"PgUp"}, {VK_NEXT, L"PgDn"},   {VK_END, L"End"},    {VK_HOME, L"Home"},    {VK_LEFT, L"Left"},
    {VK_UP, L"Up"},      {VK_RIGHT, L"Right"}, {VK_DOWN, L"Down"},  {VK_INSERT, L"Ins"},   {VK_DELETE, L"Del"},
};

constexpr const wchar_t* kShift = L"Shift+";
constexpr const wchar_t* kCtrl = L"Ctrl+";
constexpr const wchar_t* kAlt = L"Alt+";

// Serves both directions: ShortCutToText prints this name and TextToShortCut searches for it, so a
// name changed here also changes which texts are understood. Empty means the key has no name.
String KeyText(Word key) {
    for (const auto& k : kKeyNames)
        if (k.key == key) return k.name;
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return String(1, static_cast<wchar_t>(key));
    if (key >= VK_F1 && key <= VK_F24) return L"F" + std::to_wstring(key - VK_F1 + 1);
    if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) return L"Num " + std::to_wstring(key - VK_NUMPAD0);
    // Other keys by the keyboard layout's name of their character.
    const UINT ch = MapVirtualKeyW(key, MAPVK_VK_TO_CHAR) & 0xFFFF;
    if (ch >= 0x21) return String(1, static_cast<wchar_t>(ch));
    return String();
}

bool TakePrefix(String& text, const wchar_t* prefix) {
    const size_t n = wcslen(prefix);
    // The text is cut only on a match, which ignores letter case.
    if (text.size() < n || !SameText(text.substr(0, n), prefix)) return false;
    text.erase(0, n);
    return true;
}

}  // namespace

String ShortCutToText(TShortCut ShortCut) {
    // Without a key name the result is empty, even with modifiers set.
    const String key = KeyText(ShortCut & 0xFF);
    if (key.empty()) return String();
    String text;
    if (ShortCut & scShift) text += kShift;
    if (ShortCut & scCtrl) text += kCtrl;
    if (ShortCut & scAlt) text += kAlt;
    return text + key;
}

TShortCut TextToShortCut(const String& Text) {
    String rest = Text;
    TShortCut modifiers = 0;
    // Modifiers may come in any order: "Alt+Ctrl+S" loses Alt in the first round and Ctrl in the
    // second, and the third finds none and ends.
    for (bool found = true; found;) {
        found = false;
        if (TakePrefix(rest, kShift)) modifiers |= scShift, found = true;
        if (TakePrefix(rest, kCtrl)) modifiers |= scCtrl, found = true;
        if (TakePrefix(rest, kAlt)) modifiers |= scAlt, found = true;
    }
    if (rest.empty()) return 0;
    // The lowest key code whose name matches wins; "S" gives 0x53.
    for (Word key = 0x08; key <= 0xFF; ++key)
        if (const String name = KeyText(key); !name.empty() && SameText(name, rest)) return modifiers | key;
    return 0;
}

void ShortCutToKey(TShortCut ShortCut, Word& Key, TShiftState& Shift) {
    Key = ShortCut & 0xFF;
    Shift = TShiftState{};
    if (ShortCut & scShift) Shift += ssShift;
    if (ShortCut & scCtrl) Shift += ssCtrl;
    if (ShortCut & scAlt) Shift += ssAlt;
}

String StripHotkey(const String& Caption) {
    String result;
    result.reserve(Caption.size());
    for (size_t i = 0; i < Caption.size(); ++i) {
        if (Caption[i] == L'&') {
            // A doubled ampersand stands for a real one and a single one is dropped, also at the
            // end: "&Save && Exit" gives "Save & Exit".
            if (i + 1 < Caption.size() && Caption[i + 1] == L'&') {
                result += L'&';
                ++i;
            }
            continue;
        }
        result += Caption[i];
    }
    return result;
}

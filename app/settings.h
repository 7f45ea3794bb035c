// The settings file SysInfo.Ini beside the program, section SysInfo, and the
// message texts of a language file.
#pragma once

#include "framework/rtl/system.h"

#include <vector>

class TIniFile;
class TStrings;

// Items of a list value separated by "|": "a||b" gives three items, the second
// empty; a value ending in "|" gives no empty last item.
std::vector<String> SplitListText(const String& text);
// The items separated by "|", as SplitListText reads them back.
String ListText(TStrings* items);

// The number of a port name "COMn" (any case), n from 1 to 65535 in at most
// five digits; 0 for any other name.
Integer PortNumberOf(const String& portName);

// The settings file's full name.
String SettingsFileName();

// The full name of a language's file, <languageName>.Ini beside the program.
String LanguageFileName(const String& languageName);

// Reads the port, language, help base and PicID into the application state;
// a port name that names no port number becomes "COM1".
void LoadSettings();

// Writes Com, DefaultLanguage and PicID back: the language as its place in the
// list the file holds by then, with the list it was chosen from when that one no
// longer names it (the file deleted, emptied or edited while the program ran).
void SaveSettings();

// The text of `key` in `section` of a language file: its value, or `current`
// when the key is missing or its value empty (no text is ever made empty).
String ReadLanguageText(TIniFile& ini, const String& section, const String& key, const String& current);

// Reads the message texts of section Language of <languageName>.Ini into
// Messages; missing keys and empty values keep their built-in texts (English
// ones for English).
void LoadMessages(const String& languageName);

// The language every window's form is written in, and its place in the
// language list (-1 when not listed).
extern const wchar_t kFormLanguage[];
Integer FormLanguageIndex();

// Whether the language's file gives any text: a key with a value in one of its
// sections. A file that is missing, a folder, unreadable, empty, without keys in
// sections or with only empty values gives none, and counts as missing.
bool LanguageFileGivesTexts(const String& languageName);

// Settles the language every window and message shows: AppState's when its file
// gives texts (windows relabel from it as they show, messages come from it), else
// the kept one, which AppState then names again. Loads Messages for it; answers
// the full name of the file that gives none, else empty.
String UseChosenLanguage(const String& keptName, Integer keptIndex);

// Appends the language names (key Language) to names and their display names
// (the key named after the current language) to displayNames.
void LoadLanguageList(TStrings* displayNames, TStrings* names);

// A settings store in the registry with the operations of an INI file: sections
// are subkeys of a key under HKEY_CURRENT_USER, keys are string values.
#pragma once

#include "framework/rtl/ini_files.h"

class TRegistryIniFile : public TCustomIniFile {
    QV_CLASS(TRegistryIniFile, TCustomIniFile)
public:
    // KeyPath is relative to HKEY_CURRENT_USER ("Software\\Maker"); it is created
    // on the first write.
    explicit TRegistryIniFile(const String& KeyPath);

    // A value that is not a string, or longer than kMaxValueLength characters,
    // reads as the default.
    String ReadString(const String& section, const String& ident, const String& defaultValue) override;
    // Raises EIniFileException when the key cannot be created or written.
    void WriteString(const String& section, const String& ident, const String& value) override;
    void ReadSection(const String& section, TStrings* strings) override;
    void ReadSections(TStrings* strings) override;
    void ReadSectionValues(const String& section, TStrings* strings) override;
    bool SectionExists(const String& section) override;
    bool ValueExists(const String& section, const String& ident) override;
    void EraseSection(const String& section) override;
    void DeleteKey(const String& section, const String& ident) override;
    void UpdateFile() override {}

    static constexpr unsigned kMaxValueLength = 65536;

private:
    String SectionPath(const String& section) const;
};

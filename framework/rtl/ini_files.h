// Settings files of sections and name=value keys.
#pragma once

#include <utility>
#include <vector>

#include "framework/rtl/exceptions.h"
#include "framework/rtl/object.h"
#include "framework/rtl/system.h"
#include "framework/rtl/text_file_encoding.h"

class TStrings;

// A change that could not be written: names what refused it, the file (a
// link's target for a link) or the folder no new file could be made in.
class EIniFileWriteError : public EIniFileException {
public:
    EIniFileWriteError(String Message, String RefusedName, bool FolderRefused)
        : EIniFileException(std::move(Message)), refusedName_(std::move(RefusedName)), folderRefused_(FolderRefused) {}
    const String& RefusedName() const { return refusedName_; }
    bool FolderRefused() const { return folderRefused_; }

private:
    String refusedName_;
    bool folderRefused_;
};

// The operations every kind of settings store offers; section and key names
// are compared without regard to case, and every read has a default.
class TCustomIniFile : public TObject {
    QV_CLASS(TCustomIniFile, TObject)
public:
    explicit TCustomIniFile(const String& fileName) : fileName_(fileName) {}

    const String& FileName() const { return fileName_; }

    virtual String ReadString(const String& section, const String& ident, const String& defaultValue) = 0;
    virtual void WriteString(const String& section, const String& ident, const String& value) = 0;
    // Decimal, or hexadecimal after "$" or "0x"; the default when the value is not a number.
    Integer ReadInteger(const String& section, const String& ident, Integer defaultValue);
    void WriteInteger(const String& section, const String& ident, Integer value);
    // A number: non-zero is true. Written as "1" or "0".
    bool ReadBool(const String& section, const String& ident, bool defaultValue);
    void WriteBool(const String& section, const String& ident, bool value);

    // These clear `strings` and fill it: the keys of a section, the section
    // names, the "key=value" lines of a section.
    virtual void ReadSection(const String& section, TStrings* strings) = 0;
    virtual void ReadSections(TStrings* strings) = 0;
    virtual void ReadSectionValues(const String& section, TStrings* strings) = 0;
    virtual bool SectionExists(const String& section) = 0;
    virtual bool ValueExists(const String& section, const String& ident) = 0;
    virtual void EraseSection(const String& section) = 0;
    virtual void DeleteKey(const String& section, const String& ident) = 0;
    // Writes pending changes.
    virtual void UpdateFile() = 0;

private:
    String fileName_;
};

// An INI file read and written by this class itself (not through the system's
// profile functions, so that its encoding is kept): UTF-8 with a byte-order
// mark or code page 936 are read; changes are written back at once in the
// encoding read (code page 936 for a new file, UTF-8 with a byte-order mark
// when 936 cannot hold the text). A change is written to a temporary file in the
// same folder that then replaces the file, so a failed write leaves the old file
// (a symbolic link is written through to the file it names and stays a link);
// it raises EIniFileWriteError "Unable to write to <file or folder>. <reason>".
// A missing file reads as empty; a file that exists but cannot be read also reads
// as empty, and then refuses to be overwritten. Changes made to the file by
// others are picked up before each operation. A change rewrites only the lines of
// the keys it changes (or adds); every other line, header and line end keeps its
// bytes, whatever they are. Only regular disk files are read: a device name (NUL,
// COM1, \\.\...) or a folder reads as empty and refuses to be written.
// Values are trimmed; a value in matching double or single quotes is read without them,
// and values that need them to survive (outer blanks, outer quotes) are written quoted.
class TIniFile : public TCustomIniFile {
    QV_CLASS(TIniFile, TCustomIniFile)
public:
    explicit TIniFile(const String& fileName);
    ~TIniFile() override;

    String ReadString(const String& section, const String& ident, const String& defaultValue) override;
    void WriteString(const String& section, const String& ident, const String& value) override;
    void ReadSection(const String& section, TStrings* strings) override;
    void ReadSections(TStrings* strings) override;
    void ReadSectionValues(const String& section, TStrings* strings) override;
    bool SectionExists(const String& section) override;
    bool ValueExists(const String& section, const String& ident) override;
    void EraseSection(const String& section) override;
    void DeleteKey(const String& section, const String& ident) override;
    void UpdateFile() override;

    // The encoding the file was read in and is written back in.
    TTextFileEncoding Encoding() const { return encoding_; }

private:
    struct Line {
        std::string raw;  // the line's bytes, as in the file
        std::string eol;  // the bytes that end it (none on a last line without one)
        String key;       // empty for blank lines, comments and other text
        String value;     // unquoted
    };
    struct Section {
        String name;
        bool hasHeader = true;  // false for the lines before the first section
        Line header;            // the header line as in the file
        std::vector<Line> lines;
    };
    struct FileStamp {
        bool exists = false;
        UInt64 size = 0;
        UInt64 writeTime = 0;
        bool operator==(const FileStamp&) const = default;
    };

    void Refresh();
    void Load();
    void Parse(const std::string& bytes);
    std::string Serialise() const;
    // The bytes of a new or changed line in the file's encoding; a file in code page
    // 936 becomes UTF-8 with a byte-order mark when the text does not fit it.
    std::string EncodeLine(const String& text);
    void Save();
    FileStamp CurrentStamp() const;
    Section* FindSection(const String& name);
    Line* FindKey(Section* section, const String& ident);

    String path_;  // the file name made absolute
    std::vector<Section> sections_;
    TTextFileEncoding encoding_ = teCodePage936;
    FileStamp stamp_;
    bool unreadable_ = false;  // the file exists but could not be read
    String unreadableReason_;
    bool dirty_ = false;  // changed since it was last written
};

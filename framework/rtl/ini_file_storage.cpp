// TIniFile: reading the file, writing it safely, and noticing changes by others.
#include "framework/rtl/win32.h"

#include "framework/rtl/codepage.h"
#include "framework/rtl/exceptions.h"
#include "framework/rtl/handles.h"
#include "framework/rtl/ini_files.h"
#include "framework/rtl/os_error.h"
#include "framework/rtl/streams.h"
#include "framework/rtl/strings.h"

namespace {

// Takes off one pair of equal quotes and no more, which undoes what EncodeValue adds: "'a'" in
// double quotes comes back as 'a' with its single quotes. A lone quote or an unequal pair stays.
String Unquote(const String& value) {
    if (value.size() >= 2 && (value.front() == L'"' || value.front() == L'\'') && value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

// The whole file, or false when it exists but cannot be read (`reason` says why).
bool ReadWholeFile(const String& path, std::string& bytes, bool& exists, String& reason) {
    bytes.clear();
    exists = false;
    // A device or a folder is never opened: reading from one could block.
    reason = IrregularFileReason(path);
    // Reported as existing, so that Load marks the file unreadable instead of treating it as a
    // new, empty one.
    if (!reason.empty()) {
        exists = true;
        return false;
    }
    // Sharing everything lets other programs write, rename or delete the file while it is being
    // read.
    TKernelHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        const DWORD error = GetLastError();
        // A missing file or folder is a success with no bytes, which is how a new INI file starts.
        // Other errors are taken to mean that something is there and cannot be read.
        exists = error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
        if (exists) reason = SystemErrorText(error);
        return !exists;
    }
    exists = true;
    // The check by path ran before the open, so the opened handle is checked as well.
    if (GetFileType(file) != FILE_TYPE_DISK) {
        reason = NotRegularFileText;
        return false;
    }
    bool ok = true;
    char chunk[16384];
    for (;;) {
        DWORD read = 0;
        // A failure midway leaves the bytes read so far in place; Load discards them.
        if (!ReadFile(file, chunk, sizeof chunk, &read, nullptr)) {
            reason = SystemErrorText(GetLastError());
            ok = false;
            break;
        }
        if (read == 0) break;
        bytes.append(chunk, read);
    }
    return ok;
}

// The cast comes before the shift because a DWORD cannot be shifted by 32. High 1 and low 0 give
// 4294967296.
UInt64 Join(DWORD high, DWORD low) { return (static_cast<UInt64>(high) << 32) | low; }

}  // namespace

TIniFile::FileStamp TIniFile::CurrentStamp() const {
    FileStamp stamp;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (GetFileAttributesExW(path_.c_str(), GetFileExInfoStandard, &data)) {
        stamp.exists = true;
        stamp.size = Join(data.nFileSizeHigh, data.nFileSizeLow);
        stamp.writeTime = Join(data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime);
    }
    return stamp;
}

void TIniFile::Refresh() {
    // An unreadable file is tried again on each call even if its stamp is the same, since the
    // obstacle, such as another program's lock, can go without changing the file.
    if (unreadable_ || CurrentStamp() != stamp_) Load();
}

void TIniFile::Load() {
    // Taken before the read: if another program writes in between, the stamp is the older one and
    // the next Refresh loads again. Taken afterwards, it could hide that change.
    stamp_ = CurrentStamp();
    std::string bytes;
    bool exists = false;
    unreadable_ = !ReadWholeFile(path_, bytes, exists, unreadableReason_);
    if (unreadable_) bytes.clear();
    bytes = Utf16FileBytesAsUtf8(bytes);
    // A file that does not exist yet starts in code page 936; EncodeLine moves it to UTF-8 at the
    // first text that does not fit.
    encoding_ = exists ? DetectTextFileEncoding(bytes) : teCodePage936;
    Parse(bytes);
    dirty_ = false;
}

void TIniFile::Parse(const std::string& bytes) {
    sections_.clear();
    // A section without a header collects the lines above the first one, so sections_.back() is
    // valid from the start.
    sections_.push_back(Section{String(), false, {}, {}});
    const bool utf8 = encoding_ == teUtf8WithBom;
    // CR and LF are never part of a double-byte character in either encoding, so the
    // bytes split into lines before they are decoded.
    size_t start = utf8 && HasUtf8ByteOrderMark(bytes) ? 3 : 0;
    while (start < bytes.size()) {
        size_t end = start;
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') ++end;
        Line line;
        line.raw = bytes.substr(start, end - start);
        const size_t eolStart = end;
        // CR, LF and CR LF each end one line, and the bytes found are kept so that Serialise can
        // write them back unchanged.
        if (end < bytes.size() && bytes[end] == '\r') ++end;
        if (end < bytes.size() && bytes[end] == '\n') ++end;
        line.eol = bytes.substr(eolStart, end - eolStart);
        start = end;

        const String trimmed = Trim(CodePageToString(line.raw, utf8 ? CodePageUtf8 : CodePageChinese));
        if (!trimmed.empty() && trimmed[0] == L'[') {
            // "[Main] x" has its bracket at 5 and gives "Main"; without a closing bracket the rest
            // of the line is the name.
            const size_t close = trimmed.find(L']');
            sections_.push_back(Section{
                Trim(trimmed.substr(1, close == String::npos ? String::npos : close - 1)), true, std::move(line), {}});
            continue;
        }
        // A line such as Name = "a b" gives the key Name and the value a b. Blank lines, comments,
        // lines without a key and everything above the first header keep an empty key: lookups
        // pass over them, but their raw bytes are still written back.
        const size_t equals = trimmed.find(L'=');
        if (sections_.back().hasHeader && !trimmed.empty() && trimmed[0] != L';' && equals != String::npos &&
            equals > 0) {
            line.key = TrimRight(trimmed.substr(0, equals));
            line.value = Unquote(TrimLeft(trimmed.substr(equals + 1)));
        }
        sections_.back().lines.push_back(std::move(line));
    }
}

// May change encoding_ and the raw bytes of every line, so that the file never mixes encodings. It
// recodes in place and neither adds nor removes lines, so pointers and iterators into sections_
// stay valid across the call.
std::string TIniFile::EncodeLine(const String& text) {
    if (encoding_ == teCodePage936 && !FitsCodePage936(text)) {
        // Every line moves to UTF-8; its text stays what it was.
        const auto recode = [](Line& line) {
            line.raw = StringToCodePage(CodePageToString(line.raw, CodePageChinese), CodePageUtf8);
        };
        for (Section& section : sections_) {
            recode(section.header);
            for (Line& line : section.lines) recode(line);
        }
        encoding_ = teUtf8WithBom;
    }
    return StringToCodePage(text, encoding_ == teUtf8WithBom ? CodePageUtf8 : CodePageChinese);
}

std::string TIniFile::Serialise() const {
    // Lines go out as their raw bytes, so an edit leaves the spacing, comments and line ends of
    // the other lines alone.
    std::vector<const Line*> lines;
    for (const Section& section : sections_) {
        if (section.hasHeader) lines.push_back(&section.header);
        for (const Line& line : section.lines) lines.push_back(&line);
    }
    std::string bytes = encoding_ == teUtf8WithBom ? std::string(Utf8ByteOrderMark) : std::string();
    for (size_t i = 0; i < lines.size(); ++i) {
        bytes += lines[i]->raw;
        // A last line without an end gets one when a line now follows it.
        bytes += lines[i]->eol.empty() && i + 1 < lines.size() ? std::string("\r\n") : lines[i]->eol;
    }
    return bytes;
}

void TIniFile::Save() {
    const auto fail = [&](const String& reason, const TWriteRefusal& refusal) {
        // Back to what the file holds, so that the failed change is not written later.
        Load();
        throw EIniFileWriteError(L"Unable to write to " + refusal.Name + L". " + reason, refusal.Name, refusal.Folder);
    };
    // Must come before the write: after a failed read sections_ holds none of the file's content,
    // and saving it would replace that content with almost nothing.
    if (unreadable_) fail(L"The file exists but could not be read. " + unreadableReason_, {FileName()});
    const std::string bytes = Serialise();
    TWriteRefusal refusal;
    if (const Cardinal error = TryReplaceFileContents(path_, bytes.data(), bytes.size(), &refusal))
        fail(SystemErrorText(error), refusal.Name == path_ ? TWriteRefusal{FileName()} : refusal);
    // Takes the stamp of our own write, so that the next Refresh does not load the file again for
    // it.
    stamp_ = CurrentStamp();
    dirty_ = false;
}

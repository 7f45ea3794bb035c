/*
 * Moves bytes between callers and files, memory or module resources. TStream builds sizes, exact
 * reads and writes and copying on the virtual Read, Write and Seek that its descendants supply.
 * File streams share one handle between file_, which owns it, and handle_, which the inherited
 * methods use; memory streams share a block pointer, a size and a position, which must be
 * refreshed whenever the block moves. Separately, TryReplaceFileContents swaps a file's whole
 * contents by filling a temporary file beside the target and moving it over, so a failure leaves
 * the old file in place.
 */
#include "framework/rtl/streams.h"

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <iterator>

#include "framework/rtl/class_builder.h"
#include "framework/rtl/exceptions.h"
#include "framework/rtl/os_error.h"
#include "framework/rtl/strings.h"

#include "framework/rtl/win32.h"
// The class definitions below name these functions of ours, not the Win32 macros.

namespace {

// The result says what other openers may do while this handle is open. When the mode names no
// sharing, a reader lets others read and write, and a writer lets them only read.
DWORD ShareMode(Word mode, bool readOnly) {
    switch (mode & 0x00F0) {
    case fmShareExclusive: return 0;
    case fmShareDenyWrite: return FILE_SHARE_READ;
    case fmShareDenyRead: return FILE_SHARE_WRITE;
    case fmShareDenyNone: return FILE_SHARE_READ | FILE_SHARE_WRITE;
    default: return readOnly ? FILE_SHARE_READ | FILE_SHARE_WRITE : FILE_SHARE_READ;
    }
}

constexpr Integer kCopyChunk = 64 * 1024;

}  // namespace

QV_DEFINE_CLASS(TStream) {}
QV_DEFINE_CLASS(THandleStream) {}
QV_DEFINE_CLASS(TFileStream) {}
QV_DEFINE_CLASS(TCustomMemoryStream) {}
QV_DEFINE_CLASS(TMemoryStream) {}
QV_DEFINE_CLASS(TStringStream) {}
QV_DEFINE_CLASS(TResourceStream) {}

// ---- TStream ----

Int64 TStream::Seek(Int64 offset, Word origin) {
    // Any origin other than current or end counts as the beginning.
    switch (origin) {
    case soFromCurrent: return Seek(offset, soCurrent);
    case soFromEnd: return Seek(offset, soEnd);
    default: return Seek(offset, soBeginning);
    }
}

Int64 TStream::Position() { return Seek(0, soCurrent); }

void TStream::SetPosition(Int64 position) { Seek(position, soBeginning); }

// Measured by seeking to the end and back, so the stream must be seekable; the position is the
// same afterwards.
Int64 TStream::Size() {
    const Int64 position = Seek(0, soCurrent);
    const Int64 size = Seek(0, soEnd);
    Seek(position, soBeginning);
    return size;
}

void TStream::SetSize(Int64) { throw EStreamError(L"Stream size cannot be changed"); }

// All or nothing for the caller: a short read raises, though the bytes that did arrive have
// already been consumed. A count of zero or less does nothing.
void TStream::ReadBuffer(void* buffer, Integer count) {
    if (count > 0 && Read(buffer, count) != count) throw EReadError(L"Stream read error");
}

void TStream::WriteBuffer(const void* buffer, Integer count) {
    if (count > 0 && Write(buffer, count) != count) throw EWriteError(L"Stream write error");
}

// A count of 0 means the whole source from its start; any other count copies from the source's
// current position. Data moves in chunks of at most kCopyChunk: 150000 bytes go as 65536, 65536
// and 18928. A source that ends early raises EReadError, with the earlier chunks already written.
Int64 TStream::CopyFrom(TStream* source, Int64 count) {
    if (count == 0) {
        source->SetPosition(0);
        count = source->Size();
    }
    std::vector<Byte> buffer(static_cast<size_t>(std::min<Int64>(count, kCopyChunk)));
    Int64 copied = 0;
    while (copied < count) {
        const Integer chunk = static_cast<Integer>(std::min<Int64>(count - copied, kCopyChunk));
        source->ReadBuffer(buffer.data(), chunk);
        WriteBuffer(buffer.data(), chunk);
        copied += chunk;
    }
    return copied;
}

// ---- THandleStream ----

THandleStream::THandleStream(THandle handle) : handle_(handle) {}

// A failed read gives 0, just like the end of the file; ReadBuffer turns either into EReadError.
Integer THandleStream::Read(void* buffer, Integer count) {
    DWORD done = 0;
    if (count <= 0 || !ReadFile(handle_, buffer, static_cast<DWORD>(count), &done, nullptr)) return 0;
    return static_cast<Integer>(done);
}

Integer THandleStream::Write(const void* buffer, Integer count) {
    DWORD done = 0;
    if (count <= 0 || !WriteFile(handle_, buffer, static_cast<DWORD>(count), &done, nullptr)) return 0;
    return static_cast<Integer>(done);
}

Int64 THandleStream::Seek(Int64 offset, TSeekOrigin origin) {
    // Indexed by the value of origin, so the order must follow that of TSeekOrigin.
    static constexpr DWORD methods[] = {FILE_BEGIN, FILE_CURRENT, FILE_END};
    LARGE_INTEGER distance;
    distance.QuadPart = offset;
    LARGE_INTEGER result;
    // Failure is reported as -1, not raised.
    if (!SetFilePointerEx(handle_, distance, &result, methods[static_cast<int>(origin)])) return -1;
    return result.QuadPart;
}

void THandleStream::SetSize(Int64 size) {
    const Int64 position = Position();
    // SetEndOfFile cuts or extends the file at the current pointer, so the pointer has to move
    // there first.
    Seek(size, soBeginning);
    if (!SetEndOfFile(handle_)) {
        // Taken before the Seek, which could overwrite the thread's last error.
        const DWORD error = GetLastError();
        Seek(position, soBeginning);
        throw EStreamError(L"Stream size cannot be changed. " + SystemErrorText(error));
    }
    // Growing keeps the old position and shrinking pulls it back to the new end: position 100 with
    // size 40 becomes 40.
    Seek(std::min(position, size), soBeginning);
}

// ---- regular files ----

const wchar_t NotRegularFileText[] = L"It is not a regular disk file.";

String IrregularFileReason(const String& path) {
    const auto starts = [&](const wchar_t* prefix) { return path.rfind(prefix, 0) == 0; };
    // The device namespace; \\?\ names a disk file only with a drive or UNC path after it.
    if (starts(L"\\\\.\\") || starts(L"\\\\?\\")) {
        // Both prefixes are four characters long. "\\?\C:\a.txt" leaves "C:\a.txt" and passes as a
        // drive path, while anything under "\\.\" is refused even with a drive after it.
        const String rest = path.substr(4);
        const bool drive = rest.size() >= 3 && rest[1] == L':' && (rest[2] == L'\\' || rest[2] == L'/');
        const bool unc = rest.size() >= 4 && _wcsnicmp(rest.c_str(), L"UNC\\", 4) == 0;
        if (!starts(L"\\\\?\\") || !(drive || unc)) return NotRegularFileText;
    }
    // A reserved device name is a device in every folder and with every extension.
    const size_t slash = path.find_last_of(L"\\/:");
    // Reduces the path to its bare upper-case stem: "C:\logs\nul .txt" becomes "nul .txt", then
    // "nul ", then "NUL", and is refused.
    String name = path.substr(slash == String::npos ? 0 : slash + 1);
    name = name.substr(0, name.find(L'.'));
    while (!name.empty() && name.back() == L' ') name.pop_back();
    for (wchar_t& c : name) c = static_cast<wchar_t>(std::towupper(c));
    static const wchar_t* const devices[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$", L"CLOCK$"};
    bool device = std::any_of(std::begin(devices), std::end(devices), [&](const wchar_t* d) { return name == d; });
    // Exactly four characters, so COM1 is a device but COM10 is an ordinary name.
    if (name.size() == 4 && (name.starts_with(L"COM") || name.starts_with(L"LPT")) && name[3] >= L'0' &&
        name[3] <= L'9')
        device = true;
    if (device) return NotRegularFileText;
    // A path without attributes, such as a file yet to be created, passes here. An existing folder
    // is refused.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0)
        return NotRegularFileText;
    return String();
}

// ---- TFileStream ----

TFileStream::TFileStream(const String& fileName, Word mode) : THandleStream(INVALID_HANDLE_VALUE), fileName_(fileName) {
    // Compares against all bits of fmCreate, so a mode sharing only some of them still opens an
    // existing file.
    const bool create = (mode & fmCreate) == fmCreate;
    const auto refuse = [&](const String& reason) {
        const String what = create ? L"Cannot create file \"" : L"Cannot open file \"";
        if (create) throw EFCreateError(what + fileName + L"\". " + reason);
        throw EFOpenError(what + fileName + L"\". " + reason);
    };
    // Checked before CreateFileW, so that a refused name is never opened and a device is not
    // touched.
    if (const String reason = IrregularFileReason(fileName); !reason.empty()) refuse(reason);
    // What the name did not show, the handle does (a pipe, a console).
    const auto checkHandle = [&] {
        if (GetFileType(handle_) == FILE_TYPE_DISK) return;
        refuse(NotRegularFileText);  // the file closes with the stream's members
    };
    if (create) {
        // CREATE_ALWAYS empties a file that already exists. Read access is requested too, so what
        // was written can be read back through the same stream.
        file_.Reset(CreateFileW(fileName.c_str(), GENERIC_READ | GENERIC_WRITE, ShareMode(mode, false), nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file_) {
            throw EFCreateError(L"Cannot create file \"" + fileName + L"\". " + SystemErrorText(GetLastError()));
        }
        handle_ = file_;
        checkHandle();
        return;
    }
    // The low four bits choose the access, and any value not listed opens for reading.
    DWORD access = GENERIC_READ;
    switch (mode & 0x000F) {
    case fmOpenWrite: access = GENERIC_WRITE; break;
    case fmOpenReadWrite: access = GENERIC_READ | GENERIC_WRITE; break;
    default: break;
    }
    // OPEN_EXISTING means that opening for writing neither creates a missing file nor truncates an
    // existing one.
    file_.Reset(CreateFileW(fileName.c_str(), access, ShareMode(mode, access == GENERIC_READ), nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file_) {
        throw EFOpenError(L"Cannot open file \"" + fileName + L"\". " + SystemErrorText(GetLastError()));
    }
    handle_ = file_;
    checkHandle();
}

// ---- TCustomMemoryStream ----

void TCustomMemoryStream::SetPointer(void* memory, Int64 size) {
    // Only records where the block is; nothing is copied and position_ stays as it was, so callers
    // adjust it where needed.
    memory_ = memory;
    size_ = size;
}

Integer TCustomMemoryStream::Read(void* buffer, Integer count) {
    if (count <= 0 || position_ >= size_) return 0;
    // Near the end a read is short: size 10, position 8 and count 5 give 2 bytes.
    const Integer moved = static_cast<Integer>(std::min<Int64>(count, size_ - position_));
    std::memcpy(buffer, static_cast<const Byte*>(memory_) + position_, static_cast<size_t>(moved));
    position_ += moved;
    return moved;
}

Int64 TCustomMemoryStream::Seek(Int64 offset, TSeekOrigin origin) {
    switch (origin) {
    case soBeginning: position_ = offset; break;
    case soCurrent: position_ += offset; break;
    case soEnd: position_ = size_ + offset; break;
    }
    // Only the lower side is clamped. A position past the end is allowed: Read then gives 0, and a
    // TMemoryStream write there first extends the block, with zeros in the gap.
    if (position_ < 0) position_ = 0;
    return position_;
}

void TCustomMemoryStream::SaveToStream(TStream* stream) {
    // Writes the whole block whatever the position, which does not move.
    if (size_ > 0) stream->WriteBuffer(memory_, static_cast<Integer>(size_));
}

void TCustomMemoryStream::SaveToFile(const String& fileName) {
    TFileStream file(fileName, fmCreate);
    SaveToStream(&file);
}

// ---- TMemoryStream ----

Integer TMemoryStream::Write(const void* buffer, Integer count) {
    if (count <= 0) return 0;
    // Position 6 and count 4 give end 10: a stream of 8 bytes grows to 10, and one of 20 is
    // overwritten in place.
    const Int64 end = position_ + count;
    if (end > Size()) {
        // Grows by doubling, so that many small writes cost linear time.
        if (end > static_cast<Int64>(bytes_.capacity()))
            bytes_.reserve(std::max<size_t>(static_cast<size_t>(end), 2 * bytes_.capacity()));
        // Resizing can move the bytes, so the copy below must take its address afterwards.
        SetSize(end);
    }
    std::memcpy(bytes_.data() + position_, buffer, static_cast<size_t>(count));
    position_ = end;
    return count;
}

void TMemoryStream::SetSize(Int64 size) {
    if (size < 0) size = 0;
    bytes_.resize(static_cast<size_t>(size));
    // Must follow the resize, since the inherited Read works through this pointer and the old one
    // may be stale.
    SetPointer(bytes_.empty() ? nullptr : bytes_.data(), size);
    if (position_ > size) position_ = size;
}

void TMemoryStream::Clear() {
    bytes_.clear();
    // Asks the vector to give its memory back, whereas SetSize(0) keeps the capacity for reuse.
    bytes_.shrink_to_fit();
    SetPointer(nullptr, 0);
    position_ = 0;
}

void TMemoryStream::LoadFromStream(TStream* stream) {
    // Takes the whole source, not the rest from its current position, and replaces the present
    // contents. If the read fails, the stream already has its new size.
    stream->SetPosition(0);
    const Int64 size = stream->Size();
    SetSize(size);
    if (size > 0) stream->ReadBuffer(bytes_.data(), static_cast<Integer>(size));
    position_ = 0;
}

void TMemoryStream::LoadFromFile(const String& fileName) {
    // Denying writers keeps the size stable between measuring and reading.
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&file);
}

// ---- TStringStream ----

TStringStream::TStringStream(const std::string& bytes) {
    WriteBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
    // The write left the position at the end; rewinding lets the first read start at the first
    // byte.
    SetPosition(0);
}

std::string TStringStream::DataString() const {
    // Gives all bytes whatever the position; an empty stream has a null block, which must not
    // reach the range constructor.
    const auto* first = static_cast<const char*>(Memory());
    return first == nullptr ? std::string() : std::string(first, first + MemorySize());
}

// ---- Replacing a file whole ----

namespace {

// The name of the file an open handle reads, as the platform resolves it
// (through symbolic links), without the "\\?\" prefix; empty when not known.
String FinalPathName(HANDLE Handle) {
    std::vector<wchar_t> buffer(MAX_PATH + 1);
    // When the name does not fit, the call returns the size it needs and the second round has
    // room. If the name has grown again by then, it counts as unknown.
    for (int tries = 0; tries < 2; ++tries) {
        const DWORD length = GetFinalPathNameByHandleW(Handle, buffer.data(), static_cast<DWORD>(buffer.size()),
                                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) return String();
        if (length < buffer.size()) {
            String name(buffer.data(), length);
            // Index 7 is the backslash after UNC, so "\\?\UNC\srv\share\a" becomes
            // "\\srv\share\a".
            if (name.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\" + name.substr(7);
            if (name.rfind(L"\\\\?\\", 0) == 0) return name.substr(4);
            return name;
        }
        buffer.resize(length + 1);
    }
    return String();
}

// The final name of what `Path` opens (a folder too); empty, with the reason in
// `OpenError`, when it does not open.
String FinalPathOf(const String& Path, DWORD& OpenError) {
    // Asking for no access and sharing everything avoids clashes with other openers.
    // FILE_FLAG_BACKUP_SEMANTICS is needed to open a folder.
    const TKernelHandle handle(CreateFileW(Path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    OpenError = handle ? 0 : GetLastError();
    return handle ? FinalPathName(handle) : String();
}

// Where a write of `FileName` must land: the file itself, the file a symbolic
// link names, or nothing (false) for a name that stands in its folder but opens
// nothing: a link to a file that is not there. The platform lists such a link;
// Wine finds its name but answers that no entry is left.
bool WriteTarget(const String& FileName, String& Target) {
    Target = FileName;
    DWORD openError = 0;
    const String file = FinalPathOf(FileName, openError);
    if (file.empty()) {
        // Also taken when the file opened but its final name is unknown, since openError is then
        // 0; Target stays the given name.
        if (openError != ERROR_FILE_NOT_FOUND) return true;  // a write meets the same refusal
        WIN32_FIND_DATAW found;
        const TFindHandle find(FindFirstFileW(FileName.c_str(), &found));
        const DWORD findError = find ? 0 : GetLastError();
        // No entry of that name means a new file can be made there, which is true. An entry that
        // is found although the open failed gives findError 0, and so false.
        return findError == ERROR_FILE_NOT_FOUND || findError == ERROR_PATH_NOT_FOUND;
    }
    // Both names resolved alike, so that only a link makes them differ.
    const String folder = FinalPathOf(ExtractFilePath(FileName), openError);
    // If C:\data\a.ini is a link to D:\store\a.ini, the names differ and Target becomes the
    // latter. If only the folder is a link, both sides resolve into the same real folder and the
    // given name is kept.
    if (!folder.empty() && !SameText(IncludeTrailingPathDelimiter(folder) + ExtractFileName(FileName), file))
        Target = file;
    return true;
}

}  // namespace

// Returns 0 or a Win32 error code. Refusal may be null; it is filled only on failure, with the
// name to blame and whether that is the folder.
Cardinal TryReplaceFileContents(const String& FileName, const void* Data, std::size_t Size, TWriteRefusal* Refusal) {
    String target;
    const String expanded = ExpandFileName(FileName);
    const auto refuse = [&](DWORD Error, const String& What, bool Folder = false) {
        if (Refusal) *Refusal = TWriteRefusal{What, Folder};
        return Error;
    };
    if (!WriteTarget(expanded, target)) return refuse(ERROR_CANT_RESOLVE_FILENAME, FileName);
    // Refusals show the caller's own spelling unless a link led to another file.
    const String file = target == expanded ? FileName : target;
    // The temporary file goes into the target's own folder, behind any link, so that the final
    // move is a rename within one volume.
    String folder = ExcludeTrailingPathDelimiter(ExtractFilePath(target));
    if (folder.empty()) folder = L".";
    // WriteFile takes a 32-bit count, so a larger size would be cut by the cast below.
    if (Size > MAXDWORD) return refuse(ERROR_FILE_TOO_LARGE, file);
    // Windows refuses to move a file over a read-only one, Wine does not: asked
    // here, a read-only file is refused on both and stays as it was.
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        return refuse(ERROR_ACCESS_DENIED, file);
    // Wine answers a number also when it could not make the file: the file's
    // own creation below tells.
    wchar_t temporary[MAX_PATH + 1];
    // With 0 as the number, Windows picks an unused name and creates an empty file, which
    // CREATE_ALWAYS below then reopens.
    if (GetTempFileNameW(folder.c_str(), L"qv", 0, temporary) == 0) return refuse(GetLastError(), folder, true);
    DWORD error = 0;
    bool folderRefused = false;
    {
        TKernelHandle handle(
            CreateFileW(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD written = 0;
        if (!handle) {
            error = GetLastError();
            folderRefused = true;
        } else if (!WriteFile(handle, Data, static_cast<DWORD>(Size), &written, nullptr)) {
            error = GetLastError();
        } else if (written != Size) {
            // A write can succeed yet be short, in which case there is no error code to fetch.
            error = ERROR_DISK_FULL;
        } else if (!FlushFileBuffers(handle)) {
            error = GetLastError();
        }
    }  // closed before it is moved
    if (error == 0 && !MoveFileExW(temporary, target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        error = GetLastError();
    // Every failure after the name was chosen removes the temporary file, so no partial copy is
    // left beside the target.
    if (error != 0) DeleteFileW(temporary);
    return error == 0 ? 0 : refuse(error, folderRefused ? folder : file, folderRefused);
}

void ReplaceFileContents(const String& fileName, const void* data, std::size_t size) {
    if (const Cardinal error = TryReplaceFileContents(fileName, data, size))
        throw EFCreateError(L"Cannot create file \"" + fileName + L"\". " + SystemErrorText(error));
}

// ---- TResourceStream ----

TResourceStream::TResourceStream(THInstance instance, const String& resourceName, const wchar_t* resourceType) {
    Initialise(instance, resourceName.c_str(), resourceType, resourceName);
}

TResourceStream::TResourceStream(THInstance instance, Integer resourceId, const wchar_t* resourceType) {
    // MAKEINTRESOURCEW packs the number into a pointer that must not be read as text, so the error
    // message gets its own decimal form.
    Initialise(instance, MAKEINTRESOURCEW(resourceId), resourceType, std::to_wstring(resourceId));
}

void TResourceStream::Initialise(THInstance instance, const wchar_t* name, const wchar_t* type,
                                 const String& shownName) {
    auto module = static_cast<HMODULE>(instance);
    // Each step runs only if the one before succeeded, so one null test covers them all.
    HRSRC info = FindResourceW(module, name, type);
    HGLOBAL data = info != nullptr ? LoadResource(module, info) : nullptr;
    void* memory = data != nullptr ? LockResource(data) : nullptr;
    if (memory == nullptr) throw EResNotFound(L"Resource " + shownName + L" not found");
    // The block belongs to the loaded module: it is neither copied nor freed here, and the stream
    // may be read only while that module stays loaded.
    SetPointer(memory, SizeofResource(module, info));
}

Integer TResourceStream::Write(const void*, Integer) {
    throw EStreamError(L"Cannot write to a read-only resource stream");
}

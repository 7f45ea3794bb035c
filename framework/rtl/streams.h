// Byte streams: the abstract stream, streams over Win32 file handles, memory
// streams and read-only streams over resources of a module.
#pragma once

#include <string>
#include <vector>

#include "framework/rtl/handles.h"
#include "framework/rtl/object.h"
#include "framework/rtl/system.h"

// Where a seek offset counts from.
enum class TSeekOrigin { soBeginning, soCurrent, soEnd };
constexpr TSeekOrigin soBeginning = TSeekOrigin::soBeginning;
constexpr TSeekOrigin soCurrent = TSeekOrigin::soCurrent;
constexpr TSeekOrigin soEnd = TSeekOrigin::soEnd;

// The same origins as numbers, for Seek(offset, Word).
constexpr Word soFromBeginning = 0;
constexpr Word soFromCurrent = 1;
constexpr Word soFromEnd = 2;

// File open modes for TFileStream: one access mode or fmCreate, or'ed with one share mode.
constexpr Word fmCreate = 0xFF00;  // create anew (or truncate), read and write
constexpr Word fmOpenRead = 0x0000;
constexpr Word fmOpenWrite = 0x0001;
constexpr Word fmOpenReadWrite = 0x0002;
constexpr Word fmShareCompat = 0x0000;  // others may read (and write too when we only read)
constexpr Word fmShareExclusive = 0x0010;
constexpr Word fmShareDenyWrite = 0x0020;
constexpr Word fmShareDenyRead = 0x0030;
constexpr Word fmShareDenyNone = 0x0040;

// A Win32 handle, kept opaque here so that this header needs no <windows.h>.
using THandle = void*;
// A module handle (HINSTANCE).
using THInstance = void*;

class TStream : public TObject {
    QV_CLASS(TStream, TObject)
public:
    TStream() = default;

    // Read and Write move up to `count` bytes and return how many moved;
    // 0 at the end of the stream.
    virtual Integer Read(void* buffer, Integer count) = 0;
    virtual Integer Write(const void* buffer, Integer count) = 0;
    // Moves the position and returns the new one.
    virtual Int64 Seek(Int64 offset, TSeekOrigin origin) = 0;
    Int64 Seek(Int64 offset, Word origin);

    Int64 Position();
    void SetPosition(Int64 position);
    virtual Int64 Size();
    virtual void SetSize(Int64 size);

    // All or nothing: raise EReadError "Stream read error" / EWriteError
    // "Stream write error" when fewer than `count` bytes move.
    void ReadBuffer(void* buffer, Integer count);
    void WriteBuffer(const void* buffer, Integer count);

    // Copies `count` bytes from the source's position; count 0 copies the whole
    // source from its start. Returns the number of bytes copied.
    Int64 CopyFrom(TStream* source, Int64 count);
};

// A stream over a handle it does not own.
class THandleStream : public TStream {
    QV_CLASS(THandleStream, TStream)
public:
    explicit THandleStream(THandle handle);

    Integer Read(void* buffer, Integer count) override;
    Integer Write(const void* buffer, Integer count) override;
    using TStream::Seek;
    Int64 Seek(Int64 offset, TSeekOrigin origin) override;
    void SetSize(Int64 size) override;

    THandle Handle() const { return handle_; }

protected:
    THandle handle_;
};

// Why `path` is no regular disk file to open: a device name (CON, PRN, AUX, NUL,
// COM1..9, LPT1..9, with any extension, in any folder), the device namespace
// (\\.\...), a folder, or anything whose handle is not a disk file's.
// Empty for a regular file and for a missing one.
String IrregularFileReason(const String& path);
// The reason for a handle that is not a disk file's.
extern const wchar_t NotRegularFileText[];

// A stream over a file it opens and closes. Raises EFCreateError or EFOpenError
// naming the file and the system's reason when the file cannot be created or opened;
// only regular disk files are opened (see IrregularFileReason), never devices.
class TFileStream : public THandleStream {
    QV_CLASS(TFileStream, THandleStream)
public:
    TFileStream(const String& fileName, Word mode);

    const String& FileName() const { return fileName_; }

private:
    String fileName_;
    TKernelHandle file_;  // what handle_ reads and writes
};

// Writes the bytes to a new file beside `FileName`, flushes it and moves it over
// `FileName`, so a write that fails leaves the old file whole and no temporary behind.
// A symbolic link is written through: the new file is made beside the file it
// names and moved over that one, so the link stays; a link that names nothing
// is refused (ERROR_CANT_RESOLVE_FILENAME) and stays as it was. A read-only file
// is not replaced (ERROR_ACCESS_DENIED), as on Windows.
// Returns 0, or the Win32 error that stopped it; `Refusal`, when given, then
// names what refused the write.
struct TWriteRefusal {
    String Name;          // the file (a link's target for a link), or its folder
    bool Folder = false;  // no new file could be made in the folder
};
Cardinal TryReplaceFileContents(const String& FileName, const void* Data, std::size_t Size,
                                TWriteRefusal* Refusal = nullptr);
// As above; raises EFCreateError naming the file and the system's reason.
void ReplaceFileContents(const String& fileName, const void* data, std::size_t size);

// A stream over a block of memory; Memory() is valid until the size changes.
class TCustomMemoryStream : public TStream {
    QV_CLASS(TCustomMemoryStream, TStream)
public:
    Integer Read(void* buffer, Integer count) override;
    using TStream::Seek;
    Int64 Seek(Int64 offset, TSeekOrigin origin) override;
    Int64 Size() override { return size_; }

    void* Memory() const { return memory_; }
    void SaveToStream(TStream* stream);
    void SaveToFile(const String& fileName);

protected:
    void SetPointer(void* memory, Int64 size);
    Int64 MemorySize() const { return size_; }

    Int64 position_ = 0;

private:
    void* memory_ = nullptr;
    Int64 size_ = 0;
};

// A growable memory stream owning its bytes. Writing past the end grows it;
// seeking past the end and writing leaves zero bytes between.
class TMemoryStream : public TCustomMemoryStream {
    QV_CLASS(TMemoryStream, TCustomMemoryStream)
public:
    Integer Write(const void* buffer, Integer count) override;
    void SetSize(Int64 size) override;

    void Clear();
    void LoadFromStream(TStream* stream);
    void LoadFromFile(const String& fileName);

private:
    std::vector<Byte> bytes_;
};

// A memory stream whose contents are read and set as a byte string.
class TStringStream : public TMemoryStream {
    QV_CLASS(TStringStream, TMemoryStream)
public:
    explicit TStringStream(const std::string& bytes = {});

    std::string DataString() const;
};

// A read-only stream over a resource of a module. Raises EResNotFound
// "Resource <name> not found" when the module has no such resource.
class TResourceStream : public TCustomMemoryStream {
    QV_CLASS(TResourceStream, TCustomMemoryStream)
public:
    // `resourceType` is a name or an integer type such as RT_RCDATA.
    TResourceStream(THInstance instance, const String& resourceName, const wchar_t* resourceType);
    TResourceStream(THInstance instance, Integer resourceId, const wchar_t* resourceType);

    Integer Write(const void* buffer, Integer count) override;

private:
    void Initialise(THInstance instance, const wchar_t* name, const wchar_t* type, const String& shownName);
};

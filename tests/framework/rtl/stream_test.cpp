/*
 * Checks memory, file, string and resource streams, and the functions that replace a whole file.
 * Memory and file streams go through one shared check, so that seeking and short reads cannot
 * drift apart between them. The file tests work in temporary folders and read the bytes back
 * separately, after the stream that wrote them is closed. For failures they check the exception
 * type and what its message names, and also that the old file is intact and no extra file remains.
 * The link test needs a host system below Wine and is skipped elsewhere.
 */
#include "framework/rtl/streams.h"

#include "framework/rtl/win32.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "framework/rtl/exceptions.h"
#include "framework/rtl/strings.h"
#include "tests/support/cpu_time.h"
#include "tests/support/host_command.h"
#include "tests/support/temp_folder.h"

namespace {

// Reads from the current position to the end, not from the start, so callers must set the position
// first. The stream is left at its end.
std::string ReadAll(TStream& stream) {
    std::string bytes(static_cast<size_t>(stream.Size() - stream.Position()), '\0');
    stream.ReadBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
    return bytes;
}

// Both kinds of stream must seek, read short at the end and fail whole-buffer reads alike.
void CheckSeekAndRead(TStream& stream) {
    // Expects an empty stream and leaves these ten digits in it, which both callers build on.
    stream.WriteBuffer("0123456789", 10);
    EXPECT_EQ(stream.Size(), 10);
    EXPECT_EQ(stream.Position(), 10);
    // Each result follows from the one before: 10 - 4 = 6, 6 + 1 = 7, then 2 from the start, 2 + 3
    // = 5, and 10 - 1 = 9. Both families of origin names must act alike.
    EXPECT_EQ(stream.Seek(-4, soEnd), 6);
    EXPECT_EQ(stream.Seek(1, soCurrent), 7);
    EXPECT_EQ(stream.Seek(2, soFromBeginning), 2);
    EXPECT_EQ(stream.Seek(3, soFromCurrent), 5);
    EXPECT_EQ(stream.Seek(-1, soFromEnd), 9);

    stream.SetPosition(6);
    char buffer[10] = {};
    EXPECT_EQ(stream.Read(buffer, 10), 4);  // only what is left
    EXPECT_EQ(std::string(buffer, 4), "6789");
    // At the end Read returns 0 and raises nothing, which is how a reading loop knows to stop.
    EXPECT_EQ(stream.Read(buffer, 10), 0);

    stream.SetPosition(8);
    try {
        // Two bytes are left and three are asked for. Read would return 2, but ReadBuffer promises
        // the full count and so has to raise.
        stream.ReadBuffer(buffer, 3);
        ADD_FAILURE() << "read past the end was not reported";
    } catch (const EReadError& error) {
        EXPECT_EQ(error.Message(), L"Stream read error");
    }
}

TEST(StreamTest, MemoryStreamSeeksReadsAndGrows) {
    TMemoryStream stream;
    CheckSeekAndRead(stream);

    // Writing beyond the end fills the gap with zeros.
    stream.Seek(2, soEnd);
    stream.WriteBuffer("X", 1);
    ASSERT_EQ(stream.Size(), 13);
    // Both strings are given their length of 13, as a plain C string would end at the first zero
    // of the gap.
    EXPECT_EQ(std::string(static_cast<const char*>(stream.Memory()), 13), std::string("0123456789\0\0X", 13));

    // The position was 13 and would now lie outside the data, so shrinking pulls it back to the
    // new end.
    stream.SetSize(4);
    EXPECT_EQ(stream.Position(), 4);
    stream.SetPosition(0);
    EXPECT_EQ(ReadAll(stream), "0123");

    stream.Clear();
    EXPECT_EQ(stream.Size(), 0);
    EXPECT_EQ(stream.Position(), 0);
    // Clear gives up the memory as well as the contents, so a pointer taken from Memory() earlier
    // must not be used after it.
    EXPECT_EQ(stream.Memory(), nullptr);
}

TEST(StreamTest, ManySmallWritesToAMemoryStreamTakeLinearTime) {
    // Growing by the exact size each time took some 8 s for these writes; they
    // take well under this bound of the thread's processor time.
    constexpr int kWrites = 400000;
    constexpr auto kBound = std::chrono::seconds(2);
    TMemoryStream stream;
    int moves = 0;
    const void* memory = nullptr;
    const auto start = qvtest::ThreadCpuTime();
    for (int i = 0; i < kWrites; ++i) {
        const char byte = static_cast<char>(i);
        stream.WriteBuffer(&byte, 1);
        // A changed address means the block was reallocated. The first allocation counts too,
        // since memory starts as null.
        if (stream.Memory() != memory) {
            memory = stream.Memory();
            ++moves;
        }
    }
    EXPECT_LT(qvtest::ThreadCpuTime() - start, kBound);
    // Doubling from a single byte passes 400000 after 19 steps, as 2^19 is 524288, so 64 leaves
    // ample room. Growth by a fixed step would need far more moves, and this check does not depend
    // on the machine's speed.
    EXPECT_LE(moves, 64) << "the memory moves only as the capacity doubles";
    ASSERT_EQ(stream.Size(), kWrites);
    // The last byte is compared after the same narrowing to char as when it was written.
    EXPECT_EQ(static_cast<const char*>(stream.Memory())[kWrites - 1], static_cast<char>(kWrites - 1));
}

TEST(StreamTest, FileStreamSeeksReadsAndTruncates) {
    qvtest::TempFolder folder;
    {
        // The inner block closes the file before its bytes are read back below.
        TFileStream stream(folder.File(L"data.bin"), fmCreate);
        CheckSeekAndRead(stream);
        stream.SetSize(5);
        EXPECT_EQ(stream.Size(), 5);
    }
    EXPECT_EQ(folder.ReadBytes(L"data.bin"), "01234");

    {
        // This mode opens the file without emptying it, so after the seek to the end the two bytes
        // follow the five already there.
        TFileStream stream(folder.File(L"data.bin"), fmOpenReadWrite);
        stream.Seek(0, soEnd);
        stream.WriteBuffer("ab", 2);
    }
    TFileStream stream(folder.File(L"data.bin"), fmOpenRead | fmShareDenyWrite);
    EXPECT_EQ(ReadAll(stream), "01234ab");
    // A read-only file stream cannot be written.
    try {
        // The file can be opened but not written, so the error is the stream's own write error and
        // not an open error.
        stream.WriteBuffer("z", 1);
        ADD_FAILURE() << "write to a read-only stream was not reported";
    } catch (const EWriteError& error) {
        EXPECT_EQ(error.Message(), L"Stream write error");
    }
}

TEST(StreamTest, FileErrorsNameTheFile) {
    qvtest::TempFolder folder;
    const String missing = folder.File(L"\u9891\u7387.dat");
    try {
        TFileStream stream(missing, fmOpenRead);
        ADD_FAILURE() << "a missing file was opened";
    } catch (const EFOpenError& error) {
        // Only this part of the message is searched for, so further text, such as the system's
        // reason, may stand around it.
        EXPECT_NE(error.Message().find(L"Cannot open file \"" + missing + L"\""), String::npos) << error.what();
    }
    const String inMissingFolder = folder.File(L"no such folder\\new.dat");
    // A failed fmCreate raises EFCreateError, so a caller can tell it from a file that could not
    // be opened.
    try {
        TFileStream stream(inMissingFolder, fmCreate);
        ADD_FAILURE() << "a file was created in a missing folder";
    } catch (const EFCreateError& error) {
        EXPECT_NE(error.Message().find(L"Cannot create file \"" + inMissingFolder + L"\""), String::npos);
    }
    EXPECT_THROW(TMemoryStream().LoadFromFile(missing), EFOpenError);
}

TEST(StreamTest, ShareModesAreEnforced) {
    qvtest::TempFolder folder;
    const String name = folder.File(L"shared.bin");
    TFileStream writer(name, fmCreate | fmShareExclusive);
    // The second open denies nothing itself; it fails because the first one, still open, shares
    // nothing.
    EXPECT_THROW(TFileStream(name, fmOpenRead | fmShareDenyNone), EFOpenError);

    qvtest::TempFolder other;
    const String readable = other.File(L"readable.bin");
    { TFileStream create(readable, fmCreate); }
    // Two readers that deny writing can coexist, as neither asks to write. The writer below is
    // refused although it denies nothing, because both readers are still open.
    TFileStream reader(readable, fmOpenRead | fmShareDenyWrite);
    TFileStream secondReader(readable, fmOpenRead | fmShareDenyWrite);
    EXPECT_THROW(TFileStream(readable, fmOpenWrite | fmShareDenyNone), EFOpenError);
}

TEST(StreamTest, MemoryStreamFilesAndCopies) {
    qvtest::TempFolder folder;
    TMemoryStream source;
    source.WriteBuffer("abcdef", 6);
    source.SaveToFile(folder.File(L"copy.bin"));
    EXPECT_EQ(folder.ReadBytes(L"copy.bin"), "abcdef");

    TMemoryStream loaded;
    // Twelve bytes are there before six are loaded, so leftovers would show if loading wrote over
    // the old data without replacing it.
    loaded.WriteBuffer("old contents", 12);
    loaded.LoadFromFile(folder.File(L"copy.bin"));
    EXPECT_EQ(loaded.Size(), 6);
    EXPECT_EQ(loaded.Position(), 0);
    EXPECT_EQ(ReadAll(loaded), "abcdef");

    // CopyFrom with a count copies from the source's position; with 0, all of it.
    TStringStream target;
    // From position 2 a count of 3 copies "cde" and leaves the source at 5. The count of 0 then
    // starts from the beginning and copies all 6, so the target holds "cdeabcdef".
    source.SetPosition(2);
    EXPECT_EQ(target.CopyFrom(&source, 3), 3);
    EXPECT_EQ(source.Position(), 5);
    EXPECT_EQ(target.CopyFrom(&source, 0), 6);
    EXPECT_EQ(target.DataString(), "cdeabcdef");
    // Only two bytes are left from here, so a count of 5 cannot be met and raises instead of
    // copying less.
    source.SetPosition(4);
    EXPECT_THROW(target.CopyFrom(&source, 5), EReadError);

    // A string stream made from text starts at position 0, ready for reading, unlike one that has
    // just been written to.
    TStringStream text("bytes");
    EXPECT_EQ(text.Position(), 0);
    EXPECT_EQ(ReadAll(text), "bytes");
}

TEST(StreamTest, ReplacingAFileLeavesNothingBehindWhenItFails) {
    qvtest::TempFolder folder;
    folder.WriteBytes(L"image.dat", "old");
    const std::string fresh = "new contents";
    ReplaceFileContents(folder.File(L"image.dat"), fresh.data(), fresh.size());
    EXPECT_EQ(folder.ReadBytes(L"image.dat"), fresh);

    // A folder in the way cannot be replaced: the error names it, and nothing is left behind.
    ASSERT_TRUE(CreateDirectoryW(folder.File(L"kept").c_str(), nullptr));
    try {
        ReplaceFileContents(folder.File(L"kept"), "x", 1);
        ADD_FAILURE() << "a folder was replaced";
    } catch (const EFCreateError& error) {
        EXPECT_NE(error.Message().find(folder.File(L"kept")), String::npos) << error.what();
    }
    EXPECT_TRUE(DirectoryExists(folder.File(L"kept")));
    EXPECT_EQ(folder.ReadBytes(L"image.dat"), fresh);
    RemoveDirectoryW(folder.File(L"kept").c_str());
    // Compares the complete list of files, so a temporary file under any name would be noticed.
    EXPECT_EQ(folder.Files(), std::vector<String>{L"image.dat"}) << "a temporary file was left behind";

    // This form returns the system error code and raises nothing; 0 means success.
    EXPECT_NE(TryReplaceFileContents(folder.File(L"missing\\image.dat"), "x", 1), 0u);
    EXPECT_EQ(folder.Files(), std::vector<String>{L"image.dat"});

    // A file the user made read-only is refused as Windows refuses it (Wine
    // would move the new file over it) and stays as it was, read-only.
    const String file = folder.File(L"image.dat");
    ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(TryReplaceFileContents(file, "x", 1), static_cast<Cardinal>(ERROR_ACCESS_DENIED));
    try {
        ReplaceFileContents(file, "x", 1);
        ADD_FAILURE() << "a read-only file was replaced";
    } catch (const EFCreateError& error) {
        EXPECT_NE(error.Message().find(file), String::npos) << error.what();
    }
    EXPECT_EQ(folder.ReadBytes(L"image.dat"), fresh);
    EXPECT_NE(GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_EQ(folder.Files(), std::vector<String>{L"image.dat"}) << "a temporary file was left behind";
    // Windows does not delete a read-only file, so the attribute has to come off before the folder
    // can be cleared.
    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// How the name a file is written under stands on the host.
enum class Stand { Link, DanglingLink, LinkToReadOnly, LinkIntoClosedFolder, InClosedFolder };

// A symbolic link is written through to the file it names and stays a link; one
// that names nothing is refused and stays as it was; a refusal names what
// refused: the file (a link's target) or the folder no new file could be made
// in. The host makes the links and closes the folders: under Wine only.
TEST(StreamTest, ReplacingWritesThroughALinkAndNamesWhatRefused) {
    // An empty host path tells that no host system lies below, and then there is nothing to make
    // links with.
    if (qvtest::HostPath(L"C:\\").empty()) GTEST_SKIP() << "not under Wine: no host to make links on";
    {
        // Tried on a folder of its own first, because two of the rows make sense only if closing a
        // folder really works.
        qvtest::TempFolder probe;
        if (!qvtest::THostClosedFolder(probe.Path()).Closed())
            GTEST_SKIP() << "the host cannot close a folder to new files here";
    }
    // A marker for the table and not an error that is expected back: such rows only require a
    // result other than 0.
    constexpr Cardinal kSomeError = ~0u;
    const struct {
        const char* row;
        Stand stand;
        Cardinal error;  // kSomeError: the host's reason, whichever
        bool folderRefused;
    } cases[] = {
        {"a link to a file in another folder", Stand::Link, 0, false},
        {"a link to nothing", Stand::DanglingLink, ERROR_CANT_RESOLVE_FILENAME, false},
        {"a link to a read-only file", Stand::LinkToReadOnly, ERROR_ACCESS_DENIED, false},
        {"a link into a folder closed to new files", Stand::LinkIntoClosedFolder, kSomeError, true},
        {"a file in a folder closed to new files", Stand::InClosedFolder, kSomeError, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        // The name being replaced is in here, and the file a link points to is in there. With
        // separate folders a new file made beside the link instead of its target would show.
        qvtest::TempFolder here, there;
        const String name = here.File(L"image.dat");
        const bool link = c.stand != Stand::InClosedFolder;
        const String file = link ? there.File(L"image.dat") : name;
        // The dangling row gets no target file, which is what makes its link point to nothing.
        if (c.stand != Stand::DanglingLink) (link ? there : here).WriteBytes(L"image.dat", "old");
        if (link) {
            ASSERT_TRUE(qvtest::MakeHostLink(name, file));
        }
        if (c.stand == Stand::LinkToReadOnly) {
            ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
        }
        const bool closing = c.stand == Stand::LinkIntoClosedFolder || c.stand == Stand::InClosedFolder;
        const String folder = link ? there.Path() : here.Path();
        TWriteRefusal refusal;
        Cardinal error = 0;
        {
            // The folder is closed just for the call, and the object goes away with this block,
            // before the results are checked. Rows that need no closed folder leave the optional
            // empty.
            std::optional<qvtest::THostClosedFolder> closed;
            if (closing) {
                ASSERT_TRUE(closed.emplace(folder).Closed());
            }
            error = TryReplaceFileContents(name, "new", 3, &refusal);
        }
        if (c.error == kSomeError) {
            EXPECT_NE(0u, error);
        } else {
            EXPECT_EQ(c.error, error);
        }
        if (link) {
            EXPECT_TRUE(qvtest::IsHostLink(name)) << "the link stays";
        }
        if (error == 0) {
            // Only the plain link row succeeds, so the new bytes are looked for in the target's
            // folder.
            EXPECT_EQ("new", there.ReadBytes(L"image.dat"));
        } else {
            // The refusal must name the folder if no new file could be made in it, the link itself
            // if it leads nowhere, and otherwise the file the link points to.
            const String refused = c.folderRefused ? folder : c.stand == Stand::DanglingLink ? name : file;
            EXPECT_TRUE(SameText(refused, refusal.Name)) << ToUtf8(refusal.Name);
            EXPECT_EQ(c.folderRefused, refusal.Folder);
            if (c.stand == Stand::DanglingLink) {
                EXPECT_FALSE(there.Exists(L"image.dat")) << "nothing made where the link points";
            } else {
                // A refused write must leave the old contents whole, wherever the row put the
                // file.
                EXPECT_EQ("old", link ? there.ReadBytes(L"image.dat") : here.ReadBytes(L"image.dat"));
            }
        }
        for (const qvtest::TempFolder* f : {&here, &there})
            for (const String& left : f->Files()) EXPECT_EQ(L"image.dat", left) << "a temporary file was left behind";
        // Undoes the read-only row. In the dangling row the file does not exist, and the result is
        // ignored.
        SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (link) qvtest::HostCommand("rm -f '" + qvtest::HostPath(name) + "'");
    }
}

TEST(StreamTest, ResourceStreamReadsAModuleResource) {
    // A null module name stands for the running program, so the test executable itself has to
    // contain this resource.
    TResourceStream stream(GetModuleHandleW(nullptr), L"GREETING", RT_RCDATA);
    // Only the first 15 characters are compared, the length of the expected text, so the resource
    // may go on after them.
    EXPECT_EQ(ReadAll(stream).substr(0, 15), "hello, resource");
    // Resource data is read-only, so writing raises a stream error.
    EXPECT_THROW(stream.WriteBuffer("x", 1), EStreamError);

    try {
        TResourceStream missing(GetModuleHandleW(nullptr), L"NOSUCH", RT_RCDATA);
        ADD_FAILURE() << "a missing resource was found";
    } catch (const EResNotFound& error) {
        EXPECT_EQ(error.Message(), L"Resource NOSUCH not found");
    }
    // A resource can also be asked for by number, and a missing one raises the same exception.
    EXPECT_THROW(TResourceStream(GetModuleHandleW(nullptr), 4711, RT_RCDATA), EResNotFound);
}

}  // namespace

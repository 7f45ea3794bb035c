/*
 * Drives the text file functions through writing, appending, reading and failing, and compares the
 * raw bytes on disk where content matters. A file object is first given a name, then opened by
 * Rewrite, Append or Reset, and finally closed. Errors are tested in both modes: raised as
 * exceptions with a code, or kept in the file object until IOResult is read.
 */
#include "framework/rtl/text_file.h"

#include "framework/rtl/win32.h"

#include <gtest/gtest.h>

#include "framework/rtl/exceptions.h"
#include "tests/support/temp_folder.h"

namespace {

TEST(TextFileTest, RewriteAppendAndReadBack) {
    qvtest::TempFolder folder;
    TextFile file(8);  // a small buffer, so that lines cross it
    AssignFile(file, folder.File(L"SERIAL.TRC"));
    Rewrite(file);
    // With its line end this line has 27 characters, more than three times the buffer size, so it
    // has to be flushed in the middle.
    Writeln(file, L"Receive: abcdefghijklmnop");
    Write(file, L"Transmit: ");
    Writeln(file, L"[0D]");
    CloseFile(file);
    EXPECT_EQ(folder.ReadBytes(L"SERIAL.TRC"), "Receive: abcdefghijklmnop\r\nTransmit: [0D]\r\n");

    // The name stays assigned after closing, so the file can be reopened without another
    // AssignFile.
    Append(file);
    // Without text only the line end is written, which gives the empty line in the expected bytes.
    Writeln(file);
    Writeln(file, L"more");
    CloseFile(file);
    EXPECT_EQ(folder.ReadBytes(L"SERIAL.TRC"), "Receive: abcdefghijklmnop\r\nTransmit: [0D]\r\n\r\nmore\r\n");

    // Rewrite truncates.
    Rewrite(file);
    Writeln(file, L"new");
    CloseFile(file);
    EXPECT_EQ(folder.ReadBytes(L"SERIAL.TRC"), "new\r\n");

    // Mixes the three line ends CR LF, LF and CR. The last line has none and must still be
    // delivered before Eof stops the loop.
    folder.WriteBytes(L"lines.txt", "one\r\ntwo\nthree\rfour");
    AssignFile(file, folder.File(L"lines.txt"));
    Reset(file);
    std::vector<String> lines;
    while (!Eof(file)) {
        String line;
        Readln(file, line);
        lines.push_back(line);
    }
    CloseFile(file);
    EXPECT_EQ(lines, (std::vector<String>{L"one", L"two", L"three", L"four"}));
    EXPECT_EQ(IOResult(file), 0);
}

TEST(TextFileTest, DestructorWritesWhatIsBuffered) {
    qvtest::TempFolder folder;
    {
        // There is no CloseFile here on purpose: leaving the block destroys the object, and that
        // has to write the buffered text.
        TextFile file;
        AssignFile(file, folder.File(L"SERIAL.LOG"));
        Rewrite(file);
        Writeln(file, L"SERIAL v4.05");
    }
    EXPECT_EQ(folder.ReadBytes(L"SERIAL.LOG"), "SERIAL v4.05\r\n");
}

TEST(TextFileTest, FailuresRaiseWithTheirCodeWhileChecking) {
    qvtest::TempFolder folder;
    struct Case {
        const char* what;
        std::function<void(TextFile&)> action;
        Integer code;
    };
    const String missingFolder = folder.File(L"none\\SERIAL.TRC");
    // The codes come from two sources: Windows error codes when the system refuses, and the io
    // constants when the file object is in the wrong state. The lambdas capture by reference, so
    // the folder and the path must outlive the loop below.
    const std::vector<Case> cases = {
        {"create in a missing folder",
         [&](TextFile& f) {
             AssignFile(f, missingFolder);
             Rewrite(f);
         },
         ERROR_PATH_NOT_FOUND},
        {"append to a missing file",
         [&](TextFile& f) {
             AssignFile(f, folder.File(L"absent.log"));
             Append(f);
         },
         ERROR_FILE_NOT_FOUND},
        {"reset a missing file",
         [&](TextFile& f) {
             AssignFile(f, folder.File(L"absent.log"));
             Reset(f);
         },
         ERROR_FILE_NOT_FOUND},
        {"rewrite without a name", [](TextFile& f) { Rewrite(f); }, ioNotAssigned},
        {"write to a closed file", [](TextFile& f) { Writeln(f, L"x"); }, ioNotOpen},
        {"close a closed file", [](TextFile& f) { CloseFile(f); }, ioNotOpen},
        {"read a file open for writing",
         [&](TextFile& f) {
             AssignFile(f, folder.File(L"out.txt"));
             Rewrite(f);
             String s;
             Readln(f, s);
         },
         ioNotOpenForInput},
    };
    for (const Case& c : cases) {
        TextFile file;
        try {
            c.action(file);
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << c.what << ": no error";
        } catch (const EInOutError& error) {
            EXPECT_EQ(error.ErrorCode, c.code) << c.what;
            EXPECT_FALSE(error.Message().empty());
        }
        // An error that was raised is not also kept as a pending result.
        EXPECT_EQ(file.IOResult(), 0) << c.what;
    }
}

TEST(TextFileTest, WithoutCheckingTheResultIsKeptUntilRead) {
    qvtest::TempFolder folder;
    TextFile file;
    file.SetIOChecking(false);
    AssignFile(file, folder.File(L"none\\SERIAL.TRC"));
    Rewrite(file);
    // Skipped while the failure is unread.
    AssignFile(file, folder.File(L"SERIAL.TRC"));
    // This path is valid, yet the file stays closed, because the code of the first Rewrite is
    // still pending. That first code is the one reported.
    Rewrite(file);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(IOResult(file), ERROR_PATH_NOT_FOUND);
    // The first read cleared the code, so the second gives 0 and the file can be used again.
    EXPECT_EQ(IOResult(file), 0);

    AssignFile(file, folder.File(L"SERIAL.TRC"));
    // Append does not create a missing file. Once its code has been read, the Rewrite below goes
    // through.
    Append(file);
    EXPECT_EQ(IOResult(file), ERROR_FILE_NOT_FOUND);
    Rewrite(file);
    Writeln(file, L"kept");
    CloseFile(file);
    EXPECT_EQ(IOResult(file), 0);
    EXPECT_EQ(folder.ReadBytes(L"SERIAL.TRC"), "kept\r\n");
}

}  // namespace

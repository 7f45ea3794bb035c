// Buffered text files with an I/O result: assign a name, then create (Rewrite),
// extend (Append) or read (Reset); write and read lines; close.
//
// Lines are stored in the system's ANSI code page with CR LF line ends.
// A failure sets the I/O result (a Win32 error code, or 102 to 105 for misuse);
// while I/O checking is on (the default) it also raises EInOutError carrying the
// code. With checking off the caller reads the result through IOResult(), which
// clears it; operations after a failure do nothing until it has been read.
#pragma once

#include <string>

#include "framework/rtl/handles.h"
#include "framework/rtl/system.h"

// I/O results that are not Win32 error codes.
constexpr Integer ioNotAssigned = 102;       // no file name assigned
constexpr Integer ioNotOpen = 103;           // the file is not open
constexpr Integer ioNotOpenForInput = 104;   // reading a file opened for writing
constexpr Integer ioNotOpenForOutput = 105;  // writing a file opened for reading

class TextFile {
public:
    explicit TextFile(size_t bufferSize = 512);
    ~TextFile();  // closes the file, writing what is buffered
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    void Assign(const String& fileName);
    void Rewrite();  // creates the file anew (truncating it)
    void Append();   // opens the existing file for writing at its end
    void Reset();    // opens the existing file for reading from its start
    void Write(const String& text);
    void Writeln(const String& text = {});
    void Readln(String& line);  // an empty line at the end of the file
    bool Eof();
    void Flush();
    void Close();

    bool IsOpen() const { return mode_ != Mode::Closed; }
    const String& FileName() const { return fileName_; }

    bool IOChecking() const { return ioChecking_; }
    void SetIOChecking(bool on) { ioChecking_ = on; }
    // The result of the first failure since it was last read, 0 when none; clears it.
    Integer IOResult();

private:
    enum class Mode { Closed, Input, Output };

    bool Begin();  // false while an unread failure is pending
    void Fail(Integer code);
    void Open(Mode mode, unsigned long disposition);
    Integer FlushBuffer();  // 0, or the error of the failed write
    bool FillBuffer();

    String fileName_;
    TKernelHandle handle_;
    Mode mode_ = Mode::Closed;
    std::string buffer_;
    size_t bufferSize_;
    size_t readPosition_ = 0;
    bool atEnd_ = false;
    bool ioChecking_ = true;
    Integer ioResult_ = 0;
};

// The same operations as free functions.
inline void AssignFile(TextFile& file, const String& fileName) { file.Assign(fileName); }
inline void Rewrite(TextFile& file) { file.Rewrite(); }
inline void Append(TextFile& file) { file.Append(); }
inline void Reset(TextFile& file) { file.Reset(); }
inline void Write(TextFile& file, const String& text) { file.Write(text); }
inline void Writeln(TextFile& file, const String& text = {}) { file.Writeln(text); }
inline void Readln(TextFile& file, String& line) { file.Readln(line); }
inline bool Eof(TextFile& file) { return file.Eof(); }
inline void Flush(TextFile& file) { file.Flush(); }
inline void CloseFile(TextFile& file) { file.Close(); }
inline Integer IOResult(TextFile& file) { return file.IOResult(); }

/*
 * Reads and writes text files through one byte buffer, converting between String and ANSI bytes. A
 * file gets a name, is opened for input or output, used and closed; opening or assigning again
 * closes it first. Errors go to Fail, which throws while checking is on and otherwise stores the
 * code. A stored code turns later operations into no-ops until IOResult returns and clears it.
 */
#include "framework/rtl/text_file.h"

#include "framework/rtl/win32.h"

#include "framework/rtl/codepage.h"
#include "framework/rtl/exceptions.h"
#include "framework/rtl/os_error.h"
#include "framework/rtl/streams.h"

namespace {

String IOErrorText(Integer code) {
    switch (code) {
    case ioNotAssigned: return L"File not assigned";
    case ioNotOpen: return L"File not open";
    case ioNotOpenForInput: return L"File not open for input";
    case ioNotOpenForOutput: return L"File not open for output";
    default: return SystemErrorText(static_cast<Cardinal>(code));
    }
}

}  // namespace

// At least one byte, because a read of zero bytes would look like the end of the file.
TextFile::TextFile(size_t bufferSize) : bufferSize_(bufferSize ? bufferSize : 1) {}

TextFile::~TextFile() {
    // Uses FlushBuffer and not Close, since Fail can throw and a destructor must not; the error
    // code is dropped.
    if (mode_ == Mode::Output) FlushBuffer();
}

bool TextFile::Begin() { return ioResult_ == 0; }

void TextFile::Fail(Integer code) {
    if (ioChecking_) {
        // The exception carries the code; leaving it stored would block the next operation.
        ioResult_ = 0;
        throw EInOutError(IOErrorText(code), code);
    }
    ioResult_ = code;
}

Integer TextFile::IOResult() {
    const Integer result = ioResult_;
    ioResult_ = 0;
    return result;
}

void TextFile::Assign(const String& fileName) {
    if (!Begin()) return;
    if (IsOpen()) Close();
    fileName_ = fileName;
}

void TextFile::Open(Mode mode, unsigned long disposition) {
    if (!Begin()) return;
    if (IsOpen()) Close();
    if (fileName_.empty()) return Fail(ioNotAssigned);
    // Only regular disk files: reading a device could block.
    if (!IrregularFileReason(fileName_).empty()) return Fail(static_cast<Integer>(ERROR_INVALID_NAME));
    const DWORD access = mode == Mode::Input ? GENERIC_READ : GENERIC_WRITE;
    const DWORD share = mode == Mode::Input ? FILE_SHARE_READ | FILE_SHARE_WRITE : FILE_SHARE_READ;
    handle_.Reset(CreateFileW(fileName_.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle_) return Fail(static_cast<Integer>(GetLastError()));
    if (GetFileType(handle_) != FILE_TYPE_DISK) {
        handle_.Reset();
        return Fail(static_cast<Integer>(ERROR_INVALID_NAME));
    }
    mode_ = mode;
    buffer_.clear();
    readPosition_ = 0;
    // Close does not reset this flag, so without the line a file read to its end would seem empty
    // when reopened.
    atEnd_ = false;
}

void TextFile::Rewrite() { Open(Mode::Output, CREATE_ALWAYS); }

void TextFile::Append() {
    Open(Mode::Output, OPEN_EXISTING);
    if (mode_ != Mode::Output) return;
    LARGE_INTEGER zero{};
    if (!SetFilePointerEx(handle_, zero, nullptr, FILE_END)) Fail(static_cast<Integer>(GetLastError()));
}

void TextFile::Reset() { Open(Mode::Input, OPEN_EXISTING); }

void TextFile::Write(const String& text) {
    if (!Begin()) return;
    if (mode_ != Mode::Output) return Fail(mode_ == Mode::Closed ? ioNotOpen : ioNotOpenForOutput);
    buffer_ += StringToAnsi(text);
    if (buffer_.size() >= bufferSize_) {
        if (const Integer error = FlushBuffer()) Fail(error);
    }
}

void TextFile::Writeln(const String& text) { Write(text + L"\r\n"); }

Integer TextFile::FlushBuffer() {
    size_t done = 0;
    while (done < buffer_.size()) {
        DWORD written = 0;
        // WriteFile may take fewer bytes than offered, so the loop offers the rest. A call that
        // writes nothing counts as an error, or the loop could run forever.
        if (!WriteFile(handle_, buffer_.data() + done, static_cast<DWORD>(buffer_.size() - done), &written, nullptr) ||
            written == 0) {
            const DWORD error = GetLastError();
            // Dropping the bytes keeps Close or the destructor from trying the failed write again.
            buffer_.clear();
            return error != 0 ? static_cast<Integer>(error) : static_cast<Integer>(ERROR_WRITE_FAULT);
        }
        done += written;
    }
    buffer_.clear();
    return 0;
}

void TextFile::Flush() {
    if (!Begin()) return;
    if (mode_ == Mode::Output) {
        if (const Integer error = FlushBuffer()) Fail(error);
    }
}

bool TextFile::FillBuffer() {
    // True means buffer_[readPosition_] is valid, which Readln relies on.
    if (readPosition_ < buffer_.size()) return true;
    if (atEnd_) return false;
    buffer_.resize(bufferSize_);
    DWORD read = 0;
    if (!ReadFile(handle_, buffer_.data(), static_cast<DWORD>(bufferSize_), &read, nullptr)) {
        buffer_.clear();
        Fail(static_cast<Integer>(GetLastError()));
        return false;
    }
    buffer_.resize(read);
    readPosition_ = 0;
    // Only a read of zero bytes marks the end; a short block does not.
    atEnd_ = read == 0;
    return read != 0;
}

bool TextFile::Eof() {
    if (!Begin()) return true;
    if (mode_ != Mode::Input) {
        Fail(mode_ == Mode::Closed ? ioNotOpen : ioNotOpenForInput);
        return true;
    }
    return !FillBuffer();
}

void TextFile::Readln(String& line) {
    line.clear();
    if (!Begin()) return;
    if (mode_ != Mode::Input) return Fail(mode_ == Mode::Closed ? ioNotOpen : ioNotOpenForInput);
    std::string bytes;
    while (FillBuffer()) {
        const char ch = buffer_[readPosition_++];
        if (ch == '\n') break;
        if (ch == '\r') {
            // The LF may lie in the next block, so the buffer is refilled if needed before
            // looking.
            if (FillBuffer() && buffer_[readPosition_] == '\n') ++readPosition_;
            break;
        }
        bytes += ch;
    }
    // Converting the whole line at once keeps multibyte characters together across block borders.
    line = AnsiToString(bytes);
}

void TextFile::Close() {
    if (!Begin()) return;
    if (mode_ == Mode::Closed) return Fail(ioNotOpen);
    // The flush error is held back until the handle is released, because Fail may throw.
    const Integer error = mode_ == Mode::Output ? FlushBuffer() : 0;
    handle_.Reset();
    mode_ = Mode::Closed;
    buffer_.clear();
    if (error != 0) Fail(error);
}

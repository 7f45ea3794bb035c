// The platform exception classes the libraries raise and catch. Each library
// derives its own tree from Exception beside its code.
#pragma once

#include "framework/rtl/system.h"

// Declares `class Name : public Base` that takes its message like Exception.
#define QV_DECLARE_EXCEPTION(Name, Base) \
    class Name : public Base {           \
    public:                              \
        using Base::Base;                \
    }

QV_DECLARE_EXCEPTION(EAbort, Exception);         // silent: the message loop shows nothing
QV_DECLARE_EXCEPTION(EConvertError, Exception);  // text that is not a number, date, ...
QV_DECLARE_EXCEPTION(EVariantError, Exception);  // incompatible variant types or operations
QV_DECLARE_EXCEPTION(EInvalidCast, Exception);
QV_DECLARE_EXCEPTION(EDBEditError, Exception);       // text that does not fill an edit mask
QV_DECLARE_EXCEPTION(EInvalidOperation, Exception);  // an operation the object's state forbids
QV_DECLARE_EXCEPTION(EInvalidPointer, Exception);
QV_DECLARE_EXCEPTION(EOutOfResources, Exception);
QV_DECLARE_EXCEPTION(EOSError, Exception);    // a failed Win32 call
QV_DECLARE_EXCEPTION(EListError, Exception);  // list index out of bounds, duplicates
QV_DECLARE_EXCEPTION(EStringListError, EListError);
QV_DECLARE_EXCEPTION(EComponentError, Exception);  // duplicate or invalid component names
QV_DECLARE_EXCEPTION(EMenuError, Exception);       // menu item index out of bounds, item in two menus
QV_DECLARE_EXCEPTION(EClassNotFound, Exception);
QV_DECLARE_EXCEPTION(EPropertyError, Exception);  // unknown property, wrong kind
QV_DECLARE_EXCEPTION(EPropertyConvertError, Exception);
QV_DECLARE_EXCEPTION(EStreamError, Exception);
QV_DECLARE_EXCEPTION(EFCreateError, EStreamError);  // a file that cannot be created
QV_DECLARE_EXCEPTION(EFOpenError, EStreamError);    // a file that cannot be opened
QV_DECLARE_EXCEPTION(EFilerError, EStreamError);
QV_DECLARE_EXCEPTION(EReadError, EFilerError);  // malformed stream or form file
QV_DECLARE_EXCEPTION(EWriteError, EFilerError);
QV_DECLARE_EXCEPTION(EResNotFound, Exception);
QV_DECLARE_EXCEPTION(EIniFileException, Exception);  // an INI file that cannot be written
// Text file I/O; carries the I/O result (a Win32 error code or a text-file code).
class EInOutError : public Exception {
public:
    using Exception::Exception;
    EInOutError(String message, Integer errorCode) : Exception(std::move(message)), ErrorCode(errorCode) {}

    Integer ErrorCode = 0;
};
QV_DECLARE_EXCEPTION(EIntError, Exception);
QV_DECLARE_EXCEPTION(EDivByZero, EIntError);
QV_DECLARE_EXCEPTION(ERangeError, EIntError);
QV_DECLARE_EXCEPTION(EIntOverflow, EIntError);
QV_DECLARE_EXCEPTION(EMathError, Exception);
QV_DECLARE_EXCEPTION(EZeroDivide, EMathError);
QV_DECLARE_EXCEPTION(EOverflow, EMathError);
QV_DECLARE_EXCEPTION(EUnderflow, EMathError);
QV_DECLARE_EXCEPTION(EInvalidOp, EMathError);
QV_DECLARE_EXCEPTION(EThread, Exception);
QV_DECLARE_EXCEPTION(EPrinter, Exception);
QV_DECLARE_EXCEPTION(EOutOfMemory, Exception);
QV_DECLARE_EXCEPTION(EInvalidGraphic, Exception);           // image data that cannot be read
QV_DECLARE_EXCEPTION(EInvalidGraphicOperation, Exception);  // an operation the graphic cannot do

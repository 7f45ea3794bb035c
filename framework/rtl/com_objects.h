// Automation objects: the thread's COM apartment, creating an object by class
// name, and calling its members by name (late binding through IDispatch).
#pragma once

#include <vector>

#include "framework/rtl/exceptions.h"
#include "framework/rtl/variant.h"

// A failed automation call: the result code and the texts the object gave.
// The message reads "OLE error:" the code in eight hexadecimal digits, ": "
// the member's name, then one line per text the object gave ("Source",
// "Description", "Help File").
class EOleException : public Exception {
public:
    EOleException(Integer ErrorCode, const String& Member, const String& Source, const String& Description,
                  const String& HelpFile);
    Integer ErrorCode() const { return errorCode_; }
    const String& Source() const { return source_; }
    const String& Description() const { return description_; }
    const String& HelpFile() const { return helpFile_; }

private:
    Integer errorCode_;
    String source_;
    String description_;
    String helpFile_;
};

// A COM call that failed outside a member call (creating an object).
QV_DECLARE_EXCEPTION(EOleSysError, Exception);

// The calling thread's single-threaded COM apartment (with OLE), entered for
// this object's life. The application holds one for the user-interface thread.
class TComInitialization {
public:
    TComInitialization();
    ~TComInitialization();
    TComInitialization(const TComInitialization&) = delete;
    TComInitialization& operator=(const TComInitialization&) = delete;
    // Whether this object entered the apartment (and leaves it at its end).
    bool Initialized() const { return initialized_; }

private:
    bool initialized_ = false;
};

// Creates the automation object of a class name ("Scripting.Dictionary") or a
// class id in braces; its dispatch interface as a Variant (varDispatch).
// EOleSysError naming the class when it cannot.
Variant CreateOleObject(const String& ClassName);

enum TInvokeKind { ikMethod, ikPropertyGet, ikPropertyPut };

// Calls member Name of Object by name. Args in written order; for ikPropertyPut
// the last one is the value stored. ikMethod with WantResult also reads a
// property of that name, so that a parameterless property reads like a method.
// Without WantResult (and for ikPropertyPut) no result is asked for and Empty
// returns. A failure, an unknown name included, raises EOleException.
Variant DispatchInvoke(IDispatch* Object, const String& Name, TInvokeKind Kind, const std::vector<Variant>& Args,
                       bool WantResult = true);

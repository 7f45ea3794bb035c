// Members of automation objects, bound late: a designator step that names a
// member of a dispatch value calls it by name through IDispatch when the
// designator runs.
#pragma once

#include <vector>

#include "framework/rtl/com_objects.h"
#include "script/core/symbols.h"

// The most arguments one member call takes.
constexpr Integer kMaxOleArguments = 64;

// One member of an automation object, named as the script writes it. Its
// parameters (Variant, one per argument the script passes) receive the
// argument values from the designator; PreviousValue holds the object.
class TscOLEHelper : public TscCustomHelper {
    QV_CLASS(TscOLEHelper, TscCustomHelper)
public:
    TscOLEHelper(const String& name, Integer argumentCount);

    // A method call that, when its result is used, is also a property read.
    Variant GetValue() override;
    // A property write: the arguments, then the value stored.
    void SetValue(const Variant& value) override;

    // Calls the member on the object in PreviousValue. Without ResultUsed,
    // and for a property write, no result is asked for and Empty returns.
    // A failure, an unknown member or a value that is not an object included,
    // raises EOleException ("OLE error:" code ": " Name, then the object's texts).
    Variant DispatchCall(const std::vector<Variant>& arguments, TInvokeKind kind);

private:
    std::vector<Variant> ArgumentValues();
};

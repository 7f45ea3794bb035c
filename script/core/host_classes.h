// Host classes as scripts see them: the class symbol with its members
// (published properties, registered properties, methods, indexed properties and
// events) and the bridge that makes a script procedure the handler of a host
// event.
#pragma once

#include <memory>
#include <vector>

#include "script/core/argument_lists.h"
#include "script/core/script.h"

// A property of a host class: through the published-property access of the
// class (FromTypeInfo), or through a module's getter and setter. Read-only
// when made without a setter.
class TscPropertyHelper : public TscCustomHelper {
    QV_CLASS(TscPropertyHelper, TscCustomHelper)
public:
    TscPropertyHelper(const String& name, const String& typeName, TscTypeCode typeCode, TClass hostClass);
    void SetValue(const Variant& value) override;
    Variant GetValue() override;

    TClass HostClass;
    bool FromTypeInfo = false;
    TscPropertyGetter Getter;
    TscPropertySetter Setter;
};

// A method, constructor, indexed property or global function of a host
// module. The parameters hold the arguments when it is read.
class TscMethodHelper : public TscCustomHelper {
    QV_CLASS(TscMethodHelper, TscCustomHelper)
public:
    // Parses `syntax` ("function IntToStr(i: Integer): String") with the names
    // `script` knows.
    TscMethodHelper(const String& syntax, TscScript* script);
    Variant GetValue() override;
    // Writing an indexed property; ignored for anything else.
    void SetValue(const Variant& value) override;

    // Argument `index`; the parameter count gives the value an indexed-property
    // write stores.
    Variant GetParam(Integer index);
    // Writes back a by-reference argument.
    void SetParam(Integer index, const Variant& value);
    // For a constructor: the class the script named before calling it (nullptr
    // when it is called on an existing object). The callback constructs an
    // object of this class and returns its handle.
    TClass InstanceClass() const { return instanceClass_; }

    TClass HostClass = nullptr;  // nil for global functions
    String Syntax;
    String Category;
    String Description;
    bool IndexedProperty = false;
    TscArrayCallback ArrayCallback;
    TscMethodCallback Callback;
    Variant AssignedValue = Null;
    Variant ArgumentArray;

private:
    TscMethodHelper(std::unique_ptr<TscCustomVariable> declared, const String& syntax);
    Variant Call(const String& member, const Variant* written);
    TClass instanceClass_ = nullptr;
};

class TscCustomEvent;
using TscCustomEventClass = TClassOf<TscCustomEvent, TObject*, TscProcVariable*>;

// An event property of a host class. Writing a procedure's name makes a bridge
// of BridgeClass (owned by the calling script) the handler; writing "0" (nil)
// clears the event. Reading gives an empty string.
class TscEventHelper : public TscCustomHelper {
    QV_CLASS(TscEventHelper, TscCustomHelper)
public:
    TscEventHelper(const String& name, TClass hostClass, TscCustomEventClass bridgeClass);
    void SetValue(const Variant& value) override;
    Variant GetValue() override { return String(); }

    TClass HostClass;
    TscCustomEventClass BridgeClass;
};

// A host class. Made with every published property of the class (events
// excepted) as a property helper; modules add the rest. Reading it without an
// argument gives a class reference for the constructor that follows; with an
// argument (a type cast) the argument unchanged.
class TscClassVariable : public TscCustomVariable {
    QV_CLASS(TscClassVariable, TscCustomVariable)
public:
    TscClassVariable(TClass aClass, const String& ancestorName);
    ~TscClassVariable() override;
    Variant GetValue() override;

    TscMethodHelper* AddMethod(const String& syntax, TscMethodCallback callEvent);
    TscMethodHelper* AddConstructor(const String& syntax, TscMethodCallback callEvent);
    TscPropertyHelper* AddProperty(const String& name, const String& typeName, TscPropertyGetter getEvent,
                                   TscPropertySetter setEvent);
    TscEventHelper* AddEvent(const String& name, TscCustomEventClass eventClass);
    // Params: comma-separated index type names.
    TscMethodHelper* AddIndexProperty(const String& name, const String& params, const String& typeName,
                                      TscMethodCallback callEvent, bool readOnly);
    TscMethodHelper* AddDefaultProperty(const String& name, const String& params, const String& typeName,
                                        TscMethodCallback callEvent, bool readOnly);
    // The member (case ignored), else the ancestor's; nullptr when none.
    TscCustomVariable* FindMember(const String& name) const;

    TClass HostClass;
    String AncestorName;
    std::unique_ptr<TscItemList> Members;
    TscCustomVariable* DefaultProperty = nullptr;  // not owned
    TscScript* Script = nullptr;
};

// Bridges a host event to a script procedure; descendants have a handler
// method of the event's signature.
class TscCustomEvent : public TObject {
    QV_CLASS(TscCustomEvent, TObject)
public:
    TscCustomEvent(TObject* eventObject, TscProcVariable* handlerProc);
    // Clears the host event when it still calls this bridge.
    ~TscCustomEvent() override;
    // The handler method with this bridge as its object.
    virtual TMethod GetMethod() = 0;

    // Assigns the arguments to the procedure's parameters in order and runs it;
    // skipped while the procedure is already running.
    void CallHandler(const std::vector<TscArg>& args);

    TObject* EventObject;
    TscProcVariable* HandlerProc;
    String PropName;  // the event property the bridge was stored into

private:
    Variant eventHandle_;  // tells whether EventObject still lives
};

// The published properties of a class, inherited first, in declaration order.
const std::vector<const TPropInfo*>& ClassPropertyList(TClass aClass);

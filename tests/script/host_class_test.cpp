/*
 * Checks how script code reaches native C++ objects. The fixture registers native classes with a
 * script, and each fixture test builds designators from small XML fragments and reads or writes
 * through them. Published properties go straight to the object's accessors, while members added by
 * hand go through callbacks in a module object. Objects cross into script values as integer
 * handles, which have to be released before a non-component object dies. Other cases cover events
 * bound to script procedures, elements of strings and arrays, and members resolved only at run
 * time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <new>

#include "framework/rtl/class_builder.h"
#include "framework/rtl/properties.h"
#include "framework/rtl/string_lists.h"
#include "script/core/host_classes.h"
#include "script/core/run_guard.h"
#include "tests/script/program_fixture.h"

namespace {

class TScriptHost : public TComponent {
    QV_CLASS(TScriptHost, TComponent)
public:
    explicit TScriptHost(TComponent* AOwner) : TComponent(AOwner) {}
    String Caption() const { return caption_; }
    void SetCaption(const String& v) { caption_ = v; }
    bool Visible() const { return visible_; }
    void SetVisible(bool v) { visible_ = v; }
    Integer Width() const { return width_; }
    void SetWidth(Integer v) { width_ = v; }
    Integer Height() const { return 7; }
    TScriptHost* Peer() const { return peer_; }
    void SetPeer(TScriptHost* v) { peer_ = v; }
    TNotifyEvent OnClick() const { return onClick_; }
    void SetOnClick(TNotifyEvent v) { onClick_ = v; }
    // Calls the event without testing Assigned, so the events test also shows that calling a
    // cleared event does nothing.
    void Click() { onClick_(this); }

private:
    String caption_;
    bool visible_ = false;
    Integer width_ = 0;
    // A plain reference: the host never frees its peer.
    TScriptHost* peer_ = nullptr;
    TNotifyEvent onClick_;
};

// Bridges OnClick to a script procedure (Sender).
class TTestNotifyBridge : public TscCustomEvent {
    QV_CLASS(TTestNotifyBridge, TscCustomEvent)
public:
    using TscCustomEvent::TscCustomEvent;
    // The returned method points at this bridge, so the bridge has to outlive its assignment to
    // the event.
    TMethod GetMethod() override { return TNotifyEvent(this, &TTestNotifyBridge::Handle).Method(); }
    // The sender travels as the single argument, which fills the first parameter of the script
    // procedure.
    void Handle(TObject* sender) { CallHandler({TscArg(sender)}); }
};

}  // namespace

// The accessor types decide what a script sees: String gives tcString, bool gives tcBoolean, and a
// TScriptHost pointer gives tcClass with that class name.
QV_DEFINE_CLASS(TScriptHost) {
    c.Property(L"Caption", &TScriptHost::Caption, &TScriptHost::SetCaption);
    c.Property(L"Visible", &TScriptHost::Visible, &TScriptHost::SetVisible);
    c.Property(L"Width", &TScriptHost::Width, &TScriptHost::SetWidth);
    // With no setter given, the designator reports ReadOnly.
    c.Property(L"Height", &TScriptHost::Height);
    c.Property(L"Peer", &TScriptHost::Peer, &TScriptHost::SetPeer);
    c.Property(L"OnClick", &TScriptHost::OnClick, &TScriptHost::SetOnClick);
}
// AddEvent is given just the bridge class, so the inherited two-argument constructor has to be
// registered for bridges to be created from it.
QV_DEFINE_CLASS(TTestNotifyBridge) { c.Constructor<TObject*, TscProcVariable*>(); }

namespace {

using namespace scripttest;

// Host module callbacks for TStrings: Count, Add, Strings[] and a constructor.
class StringsModule : public TObject {
public:
    // Names in call order, logged by Method alone; reading Count leaves no entry.
    std::vector<String> calls;
    // One callback serves the constructor, Add and the indexed property, told apart by name. Names
    // arrive in upper case, and indexed access adds .GET or .SET. Parameters come from the caller
    // in source order, so for a write the index is 0 and the new value is 1.
    Variant Method(TObject* instance, TClass, const String& name, TscMethodHelper* caller) {
        calls.push_back(name);
        auto* strings = static_cast<TStrings*>(instance);
        // Creates the class the script named rather than the one the constructor was registered
        // on, so TStringList yields a TStringList although only TStrings declares Create. The
        // instance is not used on this path.
        if (name == L"CREATE") return ObjectToVariant(TClassOf<TObject>(caller->InstanceClass()).Create());
        if (name == L"ADD") return strings->Add(VarToStr(caller->GetParam(0)));
        if (name == L"STRINGS.GET") return strings->Strings(caller->GetParam(0).AsInteger());
        // A write has no result of its own and falls through to the final 0.
        if (name == L"STRINGS.SET") strings->SetStrings(caller->GetParam(0).AsInteger(), VarToStr(caller->GetParam(1)));
        return 0;
    }
    Variant Count(TObject* instance, TClass, const String&) { return static_cast<TStrings*>(instance)->Count(); }
};

class ScriptHostClasses : public ProgramFixture {
protected:
    ScriptHostClasses() {
        // Ancestors are registered ahead of the classes that name them as parent.
        script->AddClass(TObject::StaticClass(), String());
        hostClass = script->AddClass(TScriptHost::StaticClass(), L"TObject");
        stringsClass = script->AddClass(TStrings::StaticClass(), L"TObject");
        stringsClass->AddConstructor(L"constructor Create", TscMethodCallback(&module, &StringsModule::Method));
        stringsClass->AddMethod(L"function Add(const S: string): Integer",
                                TscMethodCallback(&module, &StringsModule::Method));
        stringsClass->AddProperty(L"Count", L"Integer", TscPropertyGetter(&module, &StringsModule::Count), nullptr);
        stringsClass->AddDefaultProperty(L"Strings", L"Integer", L"String",
                                         TscMethodCallback(&module, &StringsModule::Method), false);
        // Registered after its ancestor's default property, which it takes over.
        script->AddClass(TStringList::StaticClass(), L"TStrings");
    }
    // The list is a member and no component, so its handle has to be ended by hand. The destructor
    // body runs before members are destroyed, so the list is still alive here.
    ~ScriptHostClasses() override { ReleaseObjectHandle(&list); }

    StringsModule module;
    TscClassVariable* hostClass;
    TscClassVariable* stringsClass;
    TStringList list;
};

TEST_F(ScriptHostClasses, PublishedPropertiesReadAndWriteThroughTheirKinds) {
    TScriptHost host(nullptr);
    TScriptHost peer(nullptr);
    auto* h = new TscVariable(L"h", L"TScriptHost", tcClass);
    h->Value = ObjectToVariant(&host);
    script->Add(L"h", h);
    // Builds a new designator on each call, and the caller owns it. The variable h has to be in
    // the script first, because the name is looked up while building.
    const auto member = [&](const String& name) { return Dsgn(Node(L"h") + Node(name)); };

    std::unique_ptr<TscDesignator> caption(member(L"Caption"));
    EXPECT_EQ(caption->TypeCode, tcString);
    caption->SetValue(L"Hello");
    EXPECT_EQ(host.Caption(), L"Hello");
    EXPECT_EQ(VarToStr(caption->GetValue()), L"Hello");

    std::unique_ptr<TscDesignator> visible(member(L"Visible"));
    EXPECT_EQ(visible->TypeCode, tcBoolean);
    visible->SetValue(true);
    EXPECT_TRUE(host.Visible());
    EXPECT_EQ(VarType(visible->GetValue()), varBoolean);

    std::unique_ptr<TscDesignator> height(member(L"Height"));
    EXPECT_TRUE(height->ReadOnly);
    height->SetValue(99);  // no setter: nothing happens, nothing raised
    EXPECT_EQ(height->GetValue().AsInteger(), 7);

    std::unique_ptr<TscDesignator> peerProp(member(L"Peer"));
    EXPECT_EQ(peerProp->TypeCode, tcClass);
    EXPECT_EQ(peerProp->TypeName, L"TScriptHost");
    peerProp->SetValue(ObjectToVariant(&peer));
    EXPECT_EQ(host.Peer(), &peer);
    EXPECT_TRUE(peerProp->GetValue() == ObjectToVariant(&peer));
    // A reference to an object of another class is refused, the property unchanged.
    EXPECT_THROW(peerProp->SetValue(ObjectToVariant(&list)), EscRuntimeError);
    EXPECT_EQ(host.Peer(), &peer);

    // Building the designator throws, so the delete is never reached; it would free the result if
    // no exception came.
    EXPECT_THROW(delete member(L"Nothing"), EscCompileError);
    EXPECT_EQ(hostClass->FindMember(L"OnClick"), nullptr);  // events come from modules only
}

TEST_F(ScriptHostClasses, ReferencesAreCheckedHandlesAndFreedObjectsAreRefused) {
    auto* owner = new TScriptHost(nullptr);
    auto* child = new TScriptHost(owner);
    child->SetCaption(L"child");
    auto* h = new TscVariable(L"h", L"TScriptHost", tcClass);
    script->Add(L"h", h);
    // Built while h holds no object: the declared class is enough to find Caption, and the object
    // is looked up at each GetValue.
    std::unique_ptr<TscDesignator> caption(Dsgn(Node(L"h") + Node(L"Caption")));

    const Variant handle = ObjectToVariant(child);
    EXPECT_EQ(VarType(handle), varInteger);
    EXPECT_TRUE(ObjectToVariant(child) == handle);  // one handle per object
    h->Value = handle;
    EXPECT_EQ(VarToStr(caption->GetValue()), L"child");

    delete owner;  // frees the child with it
    EXPECT_THROW(VariantToObject(handle), EscRuntimeError);
    try {
        caption->GetValue();
        ADD_FAILURE() << "a freed object was used";
    } catch (const EscRuntimeError& e) {
        EXPECT_NE(e.Message().find(L"freed"), String::npos) << e.Message();
    }
    // An integer that is no live handle, a negative one, and values that are not integers at all.
    for (const Variant& bad : {Variant(987654321), Variant(-5), Variant(L"text"), Variant(true)}) {
        h->Value = bad;
        EXPECT_THROW(caption->GetValue(), EscRuntimeError) << VarToStr(bad);
    }
    // The handle itself is valid, so this refusal comes from the class check alone.
    h->Value = ObjectToVariant(&list);  // an object of another class
    EXPECT_THROW(caption->GetValue(), EscRuntimeError);
    h->Value = 0;  // nil reads as Null
    EXPECT_TRUE(caption->GetValue().IsNull());
}

// A host may free an object that is no component without telling the table;
// whatever is made at its address later must not inherit its handle.
TEST(ScriptObjectHandles, AnObjectAtAFreedObjectsAddressGetsItsOwnHandle) {
    // One buffer, sized and aligned for the larger class, forces each new object to the same
    // address as the last.
    alignas(std::max_align_t) unsigned char storage[std::max(sizeof(TStringList), sizeof(TScriptHost))];
    auto destroy = [](TObject* object) {
        object->BeforeDestruction();  // what delete does, memory kept
        object->~TObject();
    };

    auto* list = ::new (storage) TStringList;
    const Variant listHandle = ObjectToVariant(list);
    // No ReleaseObjectHandle here, so the handle table is not told that the list is gone.
    destroy(list);

    // A component: its handle must end when it is freed.
    auto* host = ::new (storage) TScriptHost(nullptr);
    const Variant hostHandle = ObjectToVariant(host);
    EXPECT_FALSE(hostHandle == listHandle);
    // The old handle has to fail even though a live object now sits at its address.
    EXPECT_THROW(VariantToObject(listHandle), EscRuntimeError);
    EXPECT_EQ(VariantToObject(hostHandle, TScriptHost::StaticClass()), host);
    destroy(host);
    EXPECT_THROW(VariantToObject(hostHandle), EscRuntimeError);

    // An object of another class.
    auto* strings = ::new (storage) TStringList;
    const Variant stringsHandle = ObjectToVariant(strings);
    destroy(strings);
    auto* plain = ::new (storage) TPersistent;
    const Variant plainHandle = ObjectToVariant(plain);
    EXPECT_FALSE(plainHandle == stringsHandle);
    EXPECT_THROW(VariantToObject(stringsHandle), EscRuntimeError);
    // A plain TPersistent does not end its own handle, so it is released while the object still
    // exists.
    ReleaseObjectHandle(plain);
    destroy(plain);
}

TEST_F(ScriptHostClasses, MethodsIndexedAndDefaultPropertiesGoThroughTheModule) {
    // The variable is a TStringList, while Add, Strings and Count were registered on TStrings, so
    // each lookup goes through the ancestor.
    auto* sl = new TscVariable(L"sl", L"TStringList", tcClass);
    sl->Value = ObjectToVariant(&list);
    script->Add(L"sl", sl);
    const String arg = L"<expr pos=\"1:1\"><string text=\"'x'\"/></expr>";
    std::unique_ptr<TscDesignator> add(Dsgn(Node(L"sl") + Node(L"Add") + arg));
    // The result is the index of the new item, 0 in an empty list.
    EXPECT_EQ(add->GetValue().AsInteger(), 0);
    EXPECT_EQ(list.Strings(0), L"x");

    const String index = L"<expr pos=\"1:1\"><number text=\"0\"/></expr>";
    std::unique_ptr<TscDesignator> byName(Dsgn(Node(L"sl") + Node(L"Strings") + Node(L"[") + index));
    // The bracket follows the variable directly, so the default property supplies the name
    // Strings.
    std::unique_ptr<TscDesignator> byDefault(Dsgn(Node(L"sl") + Node(L"[") + index));
    EXPECT_EQ(VarToStr(byName->GetValue()), L"x");
    byDefault->SetValue(L"y");
    EXPECT_EQ(VarToStr(byName->GetValue()), L"y");
    EXPECT_EQ(module.calls.back(), L"STRINGS.GET");
    // The log reads ADD, STRINGS.GET, STRINGS.SET, STRINGS.GET, so the write through the default
    // property reached the module under the same name as access by name.
    EXPECT_EQ(module.calls[module.calls.size() - 2], L"STRINGS.SET");

    std::unique_ptr<TscDesignator> count(Dsgn(Node(L"sl") + Node(L"Count")));
    EXPECT_EQ(count->GetValue().AsInteger(), 1);
    EXPECT_THROW(delete Dsgn(Node(L"sl") + Node(L"Strings") + Node(L"Count")), EscCompileError);  // index required
    EXPECT_THROW(delete Dsgn(Node(L"sl") + Node(L"Add")), EscCompileError);                       // not enough
}

TEST_F(ScriptHostClasses, ConstructorsGetTheClassTheScriptNamed) {
    // The mode makes a bare class name mean construction; the object is made when GetValue runs.
    std::unique_ptr<TscDesignator> create(Dsgn(Node(L"TStringList"), nullptr, dmConstructor));
    EXPECT_EQ(create->TypeCode, tcClass);
    EXPECT_EQ(create->TypeName, L"TStringList");
    TObject* made = VariantToObject(create->GetValue(), TStringList::StaticClass());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->ClassType(), TStringList::StaticClass());
    // The test owns the new object and ends its handle before deleting it.
    ReleaseObjectHandle(made);
    delete made;
    // A type cast gives its argument unchanged.
    std::unique_ptr<TscDesignator> cast(Dsgn(Node(L"TStrings") + L"<expr pos=\"1:1\"><number text=\"0\"/></expr>"));
    EXPECT_TRUE(cast->GetValue() == 0);
}

TEST_F(ScriptHostClasses, EventsBindScriptProceduresThroughOwnedBridges) {
    // The event has to be added before the designator below is built, since OnClick is not found
    // among the published members.
    hostClass->AddEvent(L"OnClick", TscCustomEventClass::Of<TTestNotifyBridge>());
    TScriptHost host(nullptr);
    auto* h = new TscVariable(L"h", L"TScriptHost", tcClass);
    h->Value = ObjectToVariant(&host);
    script->Add(L"h", h);
    TscVariable* clicks = Var(L"clicks", tcInteger, 0);
    auto* proc = new TscProcVariable(L"Clicked", false, script.get(), String(), tcVariant);
    script->Add(L"Clicked", proc);
    auto* sender = new TscParamItem(L"Sender", false, false, L"TObject", tcClass);
    proc->Add(sender);
    // The same item is both the declared parameter and the local variable, so an argument stored
    // in it is visible to the procedure body.
    proc->LocalScript()->Add(L"Sender", sender);
    Assign(proc->LocalScript()->RootStatement(), L"clicks", {D(Node(L"clicks")), Op(L"+"), K(1)});

    std::unique_ptr<TscDesignator> onClick(Dsgn(Node(L"h") + Node(L"OnClick")));
    // Event values are given as names; clicks exists but is a variable.
    EXPECT_THROW(onClick->SetValue(L"clicks"), EscRuntimeError);  // not a procedure
    onClick->SetValue(L"Clicked");
    host.Click();
    host.Click();
    EXPECT_EQ(clicks->Value.AsInteger(), 2);
    // The parameter still holds the argument of the last call, which identifies the sender.
    EXPECT_TRUE(VariantToObject(sender->GetValue()) == &host);
    onClick->SetValue(0);  // nil clears the event
    EXPECT_FALSE(host.OnClick().Assigned());
    host.Click();
    EXPECT_EQ(clicks->Value.AsInteger(), 2);
}

TEST_F(ScriptHostClasses, StringAndArrayElementsAndLateMembers) {
    TscVariable* s = Var(L"s", tcString, L"abcd");
    const String three = L"<expr pos=\"1:1\"><number text=\"3\"/></expr>";
    // String indexes start at 1, so index 3 of "abcd" is "c" and writing "X" gives "abXd".
    std::unique_ptr<TscDesignator> third(Dsgn(Node(L"s") + Node(L"[") + three));
    EXPECT_EQ(third->Kind, dkStringChar);
    third->SetValue(L"X");
    EXPECT_EQ(VarToStr(s->Value), L"abXd");
    EXPECT_EQ(VarToStr(third->GetValue()), L"X");
    s->Value = L"ab";
    EXPECT_THROW(third->GetValue(), EscRuntimeError);  // outside the string

    auto* a = new TscVariable(L"a", L"Integer", tcArray);
    // Bounds 0 to 4 make five elements, so index 3 is the fourth, unlike in the string above.
    a->Value = VarArrayCreate({0, 4}, varVariant);
    auto* helper = new TscArrayHelper(String(), L"Integer", tcInteger, 1);
    script->Add(String(), helper);
    // The helper gives the element type, Integer, and takes one index.
    a->Target = helper;
    script->Add(L"a", a);
    std::unique_ptr<TscDesignator> element(Dsgn(Node(L"a") + Node(L"[") + three));
    EXPECT_EQ(element->Kind, dkArrayElement);
    element->SetValue(42);
    EXPECT_EQ(a->Value[3].AsInteger(), 42);
    EXPECT_EQ(element->GetValue().AsInteger(), 42);

    // A Variant that holds Null while compiling resolves its members at the first run.
    TscVariable* v = Var(L"v", tcVariant, Null);
    // Null gives no class to search for Count, so the lookup is kept in LateSource instead of
    // failing.
    std::unique_ptr<TscDesignator> late(Dsgn(Node(L"v") + Node(L"Count")));
    EXPECT_TRUE(late->LateSource != nullptr);
    list.Add(L"one");
    v->Value = ObjectToVariant(&list);
    EXPECT_EQ(late->GetValue().AsInteger(), 1);
    // The first successful run resolves the member and drops the kept source.
    EXPECT_TRUE(late->LateSource == nullptr);
}

}  // namespace

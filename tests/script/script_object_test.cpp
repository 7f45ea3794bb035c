/*
 * Checks a script's symbol table and its calls from host code: lookup through a parent,
 * registration of variables, enums and classes, removal by owner tag, calls into script
 * procedures, the gathering of code lines and the spread of termination. A small host module
 * supplies one function and one constant, so symbols that come from modules can be told from those
 * added by hand. The called function is put together from symbol and statement objects instead of
 * being compiled from text.
 */
#include <gtest/gtest.h>

#include "framework/rtl/class_builder.h"
#include "script/core/host_classes.h"
#include "tests/script/program_fixture.h"

namespace {

// A host module that registers one function and one constant.
class TTestModule : public TscRTTIModule {
    QV_CLASS(TTestModule, TscRTTIModule)
public:
    // Constructing the module is what registers its names. The callback is bound to this object,
    // so the function can be called only while the module lives.
    explicit TTestModule(TscScript* AScript) : TscRTTIModule(AScript) {
        AScript->AddMethod(L"function IntToStr(i: Integer): String", L"conv", String(),
                           TscMethodCallback(this, &TTestModule::Call));
        AScript->AddConst(L"Answer", L"Integer", 42);
    }
    Variant Call(TObject*, TClass, const String&, TscMethodHelper* caller) { return VarToStr(caller->GetParam(0)); }
};

}  // namespace

QV_DEFINE_CLASS(TTestModule) {}

namespace {

using namespace scripttest;

class ScriptObject : public ProgramFixture {};

TEST_F(ScriptObject, NamesResolveOutwardAndRegistrationNeverReplaces) {
    TscScript inner(nullptr);
    inner.Parent = script.get();
    script->AddVariable(L"Shared", L"Integer", 1);
    inner.AddVariable(L"shared", L"Integer", 2);  // the parent defines it: ignored
    // FindLocal does not go on to the parent, so null here proves that nothing was added to inner.
    EXPECT_EQ(inner.FindLocal(L"Shared"), nullptr);
    EXPECT_EQ(inner.Find(L"SHARED")->GetValue().AsInteger(), 1);
    EXPECT_EQ(inner.Find(L"Shared")->TypeCode, tcInteger);

    // Added directly, a namesake goes first: lookups find the newest.
    auto* newer = new TscVariable(L"Shared", L"String", tcString);
    // Unlike AddVariable, Add does not turn away a name that is already defined.
    script->Add(L"Shared", newer);
    EXPECT_EQ(script->Find(L"shared"), newer);

    // Enum values count from 0 in list order and the blanks around the commas are dropped, so
    // ckBlue is 2.
    script->AddEnum(L"TColorKind", L"ckRed, ckGreen ,ckBlue");
    EXPECT_EQ(script->Find(L"ckBlue")->Value.AsInteger(), 2);
    EXPECT_EQ(script->Find(L"ckBlue")->TypeName, L"TColorKind");
    EXPECT_EQ(script->Find(L"TColorKind")->TypeCode, tcEnum);
    // Members of an enum set are single bits, not ordinals: the third one, stUnderline, is 1 << 2
    // = 4.
    script->AddEnumSet(L"TStyles", L"stBold, stItalic, stUnderline");
    EXPECT_EQ(script->Find(L"stUnderline")->Value.AsInteger(), 4);
    EXPECT_TRUE(script->Find(L"stBold")->ReadOnly);

    script->AddClass(TObject::StaticClass(), String());
    // Registering a class again returns null and leaves the first registration in force.
    EXPECT_EQ(script->AddClass(TObject::StaticClass(), String()), nullptr);
    EXPECT_EQ(script->FindHostClass(L"tobject"), TObject::StaticClass());
}

TEST_F(ScriptObject, ClearKeepsModulesWhileClearItemsRemovesOneOwnersSymbols) {
    RTTIModuleList()->push_back(TscRTTIModuleClass::Of<TTestModule>());
    script->CreateRTTIModules();
    // The entry comes off the list at once, so that scripts made later do not get the test module.
    RTTIModuleList()->pop_back();
    script->CreateRTTIModules();  // once only
    ASSERT_NE(script->Find(L"IntToStr"), nullptr);
    EXPECT_EQ(script->Find(L"IntToStr")->OwnerTag, kModuleOwnerTag);

    // A symbol takes the owner tag in force when it is added: Report gets 77 and Mine gets 0.
    script->OwnerTag = 77;
    script->AddVariable(L"Report", L"Integer", 1);
    script->OwnerTag = 0;
    script->AddVariable(L"Mine", L"Integer", 1);
    script->ErrorMessage = L"old";

    script->ClearItems(77);
    EXPECT_EQ(script->Find(L"Report"), nullptr);
    EXPECT_NE(script->Find(L"Mine"), nullptr);
    EXPECT_EQ(script->ErrorMessage, L"old");

    script->Clear();
    EXPECT_EQ(script->Find(L"Mine"), nullptr);
    EXPECT_NE(script->Find(L"IntToStr"), nullptr);
    EXPECT_EQ(script->Find(L"Answer")->Value.AsInteger(), 42);
    EXPECT_TRUE(script->ErrorMessage.empty());

    script->ClearRTTIModules();
    EXPECT_EQ(script->Find(L"IntToStr"), nullptr);
    EXPECT_FALSE(script->ModulesCreated);
}

TEST_F(ScriptObject, CallFunctionPassesArgumentsAndReturnsResults) {
    auto* twice = new TscProcVariable(L"Twice", true, script.get(), L"Integer", tcInteger);
    script->Add(L"Twice", twice);
    auto* x = new TscParamItem(L"x", true, false, L"Integer", tcInteger);
    // A parameter is registered twice: here for its place in the argument list, below in the local
    // script so that the body finds it by name.
    twice->Add(x);
    twice->LocalScript()->Add(L"x", x);
    Assign(twice->LocalScript()->RootStatement(), L"x", {D(Node(L"x")), Op(L"*"), K(2)});
    Assign(twice->LocalScript()->RootStatement(), L"Result", {D(Node(L"x")), Op(L"+"), K(1)});
    // x = 5 becomes 10, and the result is 10 + 1 = 11.
    EXPECT_EQ(script->CallFunction(L"Twice", VarArrayOf({5})).AsInteger(), 11);
    Variant args = VarArrayOf({3});
    EXPECT_EQ(script->CallFunctionByRef(L"Twice", args).AsInteger(), 7);
    // The parameter is by reference, so the doubled 3 comes back in the argument array.
    EXPECT_EQ(args[0].AsInteger(), 6);
    EXPECT_THROW(script->CallFunction(L"Twice", VarArrayOf({1, 2})), EListError);

    TscScript child(nullptr);
    child.Parent = script.get();
    EXPECT_TRUE(child.CallFunction(L"Twice", Null).IsNull());  // only the script's own
    EXPECT_TRUE(script->CallFunction(L"Integer", Null).IsNull());
}

TEST_F(ScriptObject, CodeLinesListEachLineOnce) {
    script->AddCodeLine(String(), L"3:5");
    script->AddCodeLine(String(), L"3:9");
    script->AddCodeLine(String(), L"13:1");
    script->AddCodeLine(L"unit1", L"1:1");
    // Only the line part of a position is kept, so 3:5 and 3:9 give a single 3.
    EXPECT_EQ(script->CodeLines()->Text(), L"=3,13,\r\nunit1=1,\r\n");
    // Gathering goes on from what the list holds, also after the host changed it.
    script->AddCodeLine(String(), L"13:7");
    script->AddCodeLine(String(), L"20:1");
    script->CodeLines()->Add(L"unit2=4,");
    script->AddCodeLine(L"UNIT2", L"4:2");
    script->AddCodeLine(L"unit2", L"5:1");
    EXPECT_EQ(script->CodeLines()->Text(), L"=3,13,20,\r\nunit1=1,\r\nunit2=4,5,\r\n");
    script->Clear();
    EXPECT_EQ(script->CodeLines()->Count(), 0);
}

TEST_F(ScriptObject, TerminateReachesTheLocalScriptsOfProcedures) {
    auto* proc = new TscProcVariable(L"P", false, script.get(), String(), tcVariant);
    script->Add(L"P", proc);
    script->Terminate();
    EXPECT_TRUE(script->Terminated);
    EXPECT_TRUE(proc->LocalScript()->Terminated);
    EXPECT_TRUE(proc->LocalScript()->ExitFlag);
}

}  // namespace

// Members of automation objects called from scripts: what reaches the
// object's IDispatch for each kind of use, and its error texts arriving as
// the script's exception.
#include <gtest/gtest.h>

#include <vector>

#include "framework/rtl/win32.h"
#include "framework/rtl/com_objects.h"
#include "script/core/script.h"

#include <oleauto.h>

namespace {

// Records each Invoke; "Fail" fails with the texts of an exception record,
// names it does not know fail the lookup.
class TRecordingObject : public IDispatch {
public:
    struct TCall {
        DISPID Member;
        WORD Flags;
        UINT ArgCount;
        UINT NamedCount;
        bool WantsResult;
        std::vector<Variant> Args;  // as passed: the last script argument first
    };
    std::vector<TCall> Calls;
    ULONG references = 1;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
        if (id == IID_IUnknown || id == IID_IDispatch) {
            *out = this;
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override { return --references; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT, LCID, DISPID* ids) override {
        static const wchar_t* const known[] = {L"Value", L"Sum", L"Fail"};
        for (DISPID i = 0; i < 3; ++i) {
            if (_wcsicmp(names[0], known[i]) == 0) {
                *ids = i + 1;
                return S_OK;
            }
        }
        *ids = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* error, UINT*) override {
        TCall call{id, flags, params->cArgs, params->cNamedArgs, result != nullptr, {}};
        for (UINT i = 0; i < params->cArgs; ++i) {
            call.Args.push_back(Variant::FromOle(reinterpret_cast<const tagVARIANT&>(params->rgvarg[i])));
        }
        Calls.push_back(call);
        if (id == DISPID_UNKNOWN) return DISP_E_MEMBERNOTFOUND;
        if (id == 3) {
            error->bstrSource = SysAllocString(L"Test.Server");
            error->bstrDescription = SysAllocString(L"The disk is full");
            error->scode = E_FAIL;
            return DISP_E_EXCEPTION;
        }
        if (result) {
            VariantInit(result);
            result->vt = VT_I4;
            result->lVal = 42;
        }
        return S_OK;
    }
};

class AutomationScript : public ::testing::Test {
protected:
    // Compiles and runs `source` with Server holding the object, either from
    // the start (members resolved when compiling) or assigned by the script.
    String Run(const String& source, bool knownWhenCompiling) {
        TscScript script(nullptr);
        script.CreateRTTIModules();
        script.AddVariable(L"Server", L"Variant", knownWhenCompiling ? Variant(&object) : Variant(Null));
        script.AddVariable(L"Given", L"Variant", Variant(&object));
        script.AddVariable(L"Answer", L"Variant", Null);
        script.Lines()->SetText(source);
        if (!script.Compile()) return L"compile: " + script.ErrorMessage;
        try {
            script.Execute();
        } catch (const Exception& e) {
            return e.Message();
        }
        answer = script.Find(L"Answer")->GetValue();
        return String();
    }
    TRecordingObject object;
    Variant answer;
};

TEST_F(AutomationScript, EachUseMakesItsKindOfCall) {
    for (const bool known : {true, false}) {
        object.Calls.clear();
        const String prefix = known ? L"begin\r\n" : L"begin\r\n  Server := Given;\r\n";
        EXPECT_EQ(String(), Run(prefix + L"  Server.Sum(1, 'two');\r\n  Answer := Server.Value;\r\n"
                                         L"  Server.Value := 'v';\r\nend.\r\n",
                                known));
        ASSERT_EQ(3u, object.Calls.size()) << known;
        // A procedure-style call: a method, no result buffer, arguments last first.
        const auto& sum = object.Calls[0];
        EXPECT_EQ(2, sum.Member);
        EXPECT_EQ(DISPATCH_METHOD, sum.Flags);
        EXPECT_FALSE(sum.WantsResult);
        ASSERT_EQ(2u, sum.ArgCount);
        EXPECT_EQ(L"two", sum.Args[0].AsString());
        EXPECT_EQ(1, sum.Args[1].AsInteger());
        // A read without arguments: method and property read at once.
        EXPECT_EQ(DISPATCH_METHOD | DISPATCH_PROPERTYGET, object.Calls[1].Flags);
        EXPECT_TRUE(object.Calls[1].WantsResult);
        EXPECT_EQ(42, answer.AsInteger());
        // A write: the value as the one named argument, no result.
        const auto& put = object.Calls[2];
        EXPECT_EQ(DISPATCH_PROPERTYPUT, put.Flags);
        EXPECT_EQ(1u, put.NamedCount);
        EXPECT_FALSE(put.WantsResult);
        ASSERT_EQ(1u, put.ArgCount);
        EXPECT_EQ(L"v", put.Args[0].AsString());
    }
}

TEST_F(AutomationScript, TheObjectsErrorTextsReachTheScript) {
    EXPECT_EQ(L"OLE error:80020009: Fail\r\nSource        ::  Test.Server\r\nDescription ::  The disk is full",
              Run(L"begin\r\n  Server.Fail;\r\nend.\r\n", true));
    // A try-except block of the script consumes it.
    EXPECT_EQ(String(), Run(L"begin\r\n  try\r\n    Server.Fail(1);\r\n  except\r\n    Answer := 'handled';\r\n"
                            L"  end;\r\nend.\r\n",
                            true));
    EXPECT_EQ(L"handled", answer.AsString());
    // An unknown member names itself as written.
    EXPECT_EQ(L"OLE error:80020003: NoSuchThing", Run(L"begin\r\n  Server.NoSuchThing;\r\nend.\r\n", true));
    // A member step met again after its variable stopped holding an object.
    EXPECT_EQ(L"OLE error:80004003: Value",
              Run(L"var\r\n  i: Integer;\r\nbegin\r\n  Server := Given;\r\n  for i := 1 to 2 do\r\n  begin\r\n"
                  L"    Server.Value;\r\n    Server := 5;\r\n  end;\r\nend.\r\n",
                  false));
}

}  // namespace

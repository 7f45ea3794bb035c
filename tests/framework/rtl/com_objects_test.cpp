// Late-bound calls on automation objects: a dictionary object the system
// provides, and an object of the test's own that fails with exception texts.
#include "framework/rtl/win32.h"

#include <oleauto.h>

#include <gtest/gtest.h>

#include "framework/rtl/com_objects.h"

namespace {

// A dispatch object whose one member "Fail" raises with source, description
// and help file, as automation servers report errors.
class TFailingObject : public IDispatch {
public:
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
        *ids = _wcsicmp(names[0], L"Fail") == 0 ? 7 : DISPID_UNKNOWN;
        return *ids == 7 ? S_OK : DISP_E_UNKNOWNNAME;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO* error,
                                     UINT*) override {
        if (id != 7) return DISP_E_MEMBERNOTFOUND;
        error->bstrSource = SysAllocString(L"Test.Server");
        error->bstrDescription = SysAllocString(L"The disk is full");
        error->bstrHelpFile = SysAllocString(L"server.hlp");
        error->scode = E_FAIL;
        return DISP_E_EXCEPTION;
    }
    ULONG references = 1;
};

}  // namespace

TEST(ComObjectsTest, CallsADictionaryObjectByName) {
    TComInitialization com;
    Variant dictionary = CreateOleObject(L"Scripting.Dictionary");
    ASSERT_EQ(varDispatch, dictionary.Type());
    IDispatch* object = dictionary.AsDispatch();

    // A method whose result is not used; a parameterless property read like a method.
    EXPECT_TRUE(DispatchInvoke(object, L"Add", ikMethod, {L"one", 1}, false).IsEmpty());
    DispatchInvoke(object, L"Add", ikMethod, {L"two", 2}, false);
    EXPECT_EQ(2, DispatchInvoke(object, L"Count", ikMethod, {}).AsInteger());
    // Property with an argument: read, then written (the value comes last).
    EXPECT_EQ(2, DispatchInvoke(object, L"Item", ikPropertyGet, {L"two"}).AsInteger());
    DispatchInvoke(object, L"Item", ikPropertyPut, {L"two", L"zwei"});
    EXPECT_EQ(L"zwei", DispatchInvoke(object, L"Item", ikPropertyGet, {L"two"}).AsString());
    EXPECT_TRUE(DispatchInvoke(object, L"Exists", ikMethod, {L"one"}).AsBoolean());

    try {
        DispatchInvoke(object, L"NoSuchMember", ikMethod, {});
        FAIL() << "an unknown member was called";
    } catch (const EOleException& e) {
        EXPECT_EQ(0u, e.Message().find(L"OLE error:"));
        EXPECT_NE(String::npos, e.Message().find(L": NoSuchMember"));
    }
    EXPECT_THROW(CreateOleObject(L"No.Such.Class"), EOleSysError);
}

TEST(ComObjectsTest, TheObjectsExceptionTextsMakeTheMessage) {
    TFailingObject object;
    try {
        DispatchInvoke(&object, L"Fail", ikMethod, {1, L"two"});
        FAIL() << "the failing call succeeded";
    } catch (const EOleException& e) {
        EXPECT_EQ(DISP_E_EXCEPTION, e.ErrorCode());
        EXPECT_EQ(L"The disk is full", e.Description());
        EXPECT_EQ(
            L"OLE error:80020009: Fail\r\nSource        ::  Test.Server\r\n"
            L"Description ::  The disk is full\r\nHelp File     ::  server.hlp",
            e.Message());
    }
    EXPECT_EQ(1u, object.references);
}

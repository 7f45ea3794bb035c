/*
 * Creates automation objects and calls their members by name, turning failed result codes into
 * exceptions. DispatchInvoke looks up the member's id, lays the arguments out as COM expects,
 * makes the call and converts the answer back to a Variant. Small holder classes own the VARIANTs,
 * strings and interface references, so that these are released when an exception leaves a function
 * too. COM must already be initialized on the thread, which is what TComInitialization does.
 */
#include "framework/rtl/com_objects.h"

#include "framework/rtl/win32.h"

#include <ole2.h>
#include <oleauto.h>

#include <cstdio>

namespace {

// The VARIANTs of one call, cleared on every path.
class TOleArgs {
public:
    explicit TOleArgs(size_t count) : values_(count) {
        // Each VARIANT starts as VT_EMPTY, so the destructor can clear the ones not yet filled if
        // converting an argument throws.
        for (VARIANT& v : values_) VariantInit(&v);
    }
    ~TOleArgs() {
        for (VARIANT& v : values_) VariantClear(&v);
    }
    // A copy would clear the same strings and references a second time.
    TOleArgs(const TOleArgs&) = delete;
    TOleArgs& operator=(const TOleArgs&) = delete;
    VARIANT* Data() { return values_.empty() ? nullptr : values_.data(); }
    VARIANT& operator[](size_t i) { return values_[i]; }

private:
    std::vector<VARIANT> values_;
};

// The texts of an EXCEPINFO, freed with it.
class TExcepInfo {
public:
    // Zeroed pointers matter because the destructor frees all three strings, and SysFreeString
    // accepts null for those the object did not set.
    TExcepInfo() { info = EXCEPINFO{}; }
    ~TExcepInfo() {
        SysFreeString(info.bstrSource);
        SysFreeString(info.bstrDescription);
        SysFreeString(info.bstrHelpFile);
    }
    TExcepInfo(const TExcepInfo&) = delete;
    TExcepInfo& operator=(const TExcepInfo&) = delete;
    // The length comes from the BSTR itself, so embedded nulls are kept.
    static String Text(BSTR text) { return text ? String(text, SysStringLen(text)) : String(); }
    EXCEPINFO info;
};

// Holds an interface reference and releases it.
template <class I>
class TComRef {
public:
    TComRef() = default;
    ~TComRef() {
        if (p) p->Release();
    }
    TComRef(const TComRef&) = delete;
    TComRef& operator=(const TComRef&) = delete;
    I* p = nullptr;
};

String HexCode(HRESULT code) {
    wchar_t text[16];
    // HRESULT is signed; the cast prints its bits, so E_POINTER reads 80004003. Eight digits and
    // the terminator fit in the 16 places.
    swprintf(text, 16, L"%08X", static_cast<unsigned>(code));
    return text;
}

}  // namespace

EOleException::EOleException(Integer ErrorCode, const String& Member, const String& Source, const String& Description,
                             const String& HelpFile)
    : Exception(L""), errorCode_(ErrorCode), source_(Source), description_(Description), helpFile_(HelpFile) {
    String text = L"OLE error:" + HexCode(ErrorCode) + L": " + Member;
    if (!Source.empty()) text += L"\r\nSource        ::  " + Source;
    if (!Description.empty()) text += L"\r\nDescription ::  " + Description;
    if (!HelpFile.empty()) text += L"\r\nHelp File     ::  " + HelpFile;
    // The message is built from the parts, so the base starts with an empty one. Empty texts add
    // no line: E_POINTER for Show gives just "OLE error:80004003: Show".
    SetMessage(text);
}

// SUCCEEDED also takes S_FALSE, the answer when the thread was already initialized; that call too
// must be matched by OleUninitialize. A failed call must not be, hence the flag.
TComInitialization::TComInitialization() { initialized_ = SUCCEEDED(OleInitialize(nullptr)); }

TComInitialization::~TComInitialization() {
    if (initialized_) OleUninitialize();
}

Variant CreateOleObject(const String& ClassName) {
    CLSID id;
    HRESULT hr =
        ClassName.starts_with(L"{") ? CLSIDFromString(ClassName.c_str(), &id) : CLSIDFromProgID(ClassName.c_str(), &id);
    if (FAILED(hr)) throw EOleSysError(L"Invalid class string \"" + ClassName + L"\" (" + HexCode(hr) + L")");
    TComRef<IDispatch> object;
    // Accepts servers loaded into this process as well as those running as a separate one. The
    // reference obtained is released by TComRef on return.
    hr = CoCreateInstance(id, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IDispatch,
                          reinterpret_cast<void**>(&object.p));
    if (FAILED(hr)) throw EOleSysError(L"Cannot create the object \"" + ClassName + L"\" (" + HexCode(hr) + L")");
    return Variant(object.p);  // the Variant holds a reference of its own
}

Variant DispatchInvoke(IDispatch* Object, const String& Name, TInvokeKind Kind, const std::vector<Variant>& Args,
                       bool WantResult) {
    if (!Object) throw EOleException(E_POINTER, Name, L"", L"", L"");
    // An unknown name is not checked here: the call with DISPID_UNKNOWN fails below.
    DISPID member = DISPID_UNKNOWN;
    LPOLESTR names[] = {const_cast<LPOLESTR>(Name.c_str())};
    Object->GetIDsOfNames(IID_NULL, names, 1, GetThreadLocale(), &member);

    // Arguments go last first.
    TOleArgs args(Args.size());
    // For Args {a, b}, args[1] gets a and args[0] gets b. A property's new value, written last,
    // thus lands in args[0].
    for (size_t i = 0; i < Args.size(); ++i) Args[Args.size() - 1 - i].ToOle(args[i]);
    DISPPARAMS params{};
    params.rgvarg = args.Data();
    params.cArgs = static_cast<UINT>(Args.size());
    DISPID putId = DISPID_PROPERTYPUT;
    WORD flags = DISPATCH_METHOD;
    bool result = WantResult;
    switch (Kind) {
    case ikMethod: flags = WantResult ? DISPATCH_METHOD | DISPATCH_PROPERTYGET : DISPATCH_METHOD; break;
    case ikPropertyGet: flags = DISPATCH_PROPERTYGET; break;
    case ikPropertyPut:
        flags = DISPATCH_PROPERTYPUT;
        // COM wants the stored value passed as an argument named DISPID_PROPERTYPUT, and named
        // arguments come first in the array. Args must therefore hold at least the value.
        params.rgdispidNamedArgs = &putId;
        params.cNamedArgs = 1;
        result = false;
        break;
    }
    TOleArgs answer(1);
    TExcepInfo error;
    UINT argError = 0;
    const HRESULT hr =
        Object->Invoke(member, IID_NULL, 0, flags, &params, result ? &answer[0] : nullptr, &error.info, &argError);
    if (FAILED(hr)) {
        // An object may put off writing its error texts until asked, so they are filled in before
        // being read. For other failures the texts are normally null, and the message holds only
        // the code and the name.
        if (hr == DISP_E_EXCEPTION && error.info.pfnDeferredFillIn) error.info.pfnDeferredFillIn(&error.info);
        throw EOleException(hr, Name, TExcepInfo::Text(error.info.bstrSource),
                            TExcepInfo::Text(error.info.bstrDescription), TExcepInfo::Text(error.info.bstrHelpFile));
    }
    return result ? Variant::FromOle(reinterpret_cast<const tagVARIANT&>(answer[0])) : Variant();
}

// Runs every golden script (tests/script/golden/*, compiled in as resources)
// in the language of its extension (.pas PascalScript, .cpps C++Script, .bas
// BasicScript, .js JScript) and compares what it prints, or the error it
// gives, with the expectations written inside it after "// " (or after "' "
// in BasicScript):
//   // expect: <text>                   one printed line, in order
//   // expect compile error: <unit ><line>:<column> <message>
//   // expect runtime error: <message>  the exception that leaves the program
//   // expect same as: <file>           the printed lines and runtime error of
//                                       that file: one program in several languages
//   // locale: second                   format settings of a day-first locale
// Scripts print through Print(Value); Get(Name) answers "got " and the name.
// Units named in uses clauses come from
// golden/*.pu files. The host object Host (class TGoldenHost) is registered
// from its published properties with two module methods.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "framework/rtl/class_builder.h"
#include "framework/rtl/com_objects.h"
#include "framework/rtl/format_settings.h"
#include "framework/rtl/streams.h"
#include "framework/rtl/strings.h"
#include "framework/rtl/win32.h"
#include "script/core/host_classes.h"
#include "script/core/script.h"

namespace {

class TGoldenHost : public TComponent {
    QV_CLASS(TGoldenHost, TComponent)
public:
    explicit TGoldenHost(TComponent* AOwner) : TComponent(AOwner) {}
    String Caption() const { return caption_; }
    void SetCaption(const String& v) { caption_ = v; }
    Integer Count() const { return count_; }
    void SetCount(Integer v) { count_ = v; }

private:
    String caption_;
    Integer count_ = 0;
};

}  // namespace

QV_DEFINE_CLASS(TGoldenHost) {
    c.Property(L"Caption", &TGoldenHost::Caption, &TGoldenHost::SetCaption);
    c.Property(L"Count", &TGoldenHost::Count, &TGoldenHost::SetCount);
}

namespace {

const String kPrefix = L"GOLDEN_";

String ResourceId(const String& fileName) {
    String id = UpperCase(kPrefix + fileName);
    for (WideChar& ch : id) {
        if (ch == L'.') ch = L'_';
    }
    return id;
}

// The text of a golden resource; empty when there is none.
String ReadGolden(const String& id) {
    if (!FindResourceW(nullptr, id.c_str(), MAKEINTRESOURCEW(10))) return String();
    TResourceStream stream(nullptr, id, MAKEINTRESOURCEW(10));
    const char* bytes = static_cast<const char*>(stream.Memory());
    return FromUtf8(std::string(bytes, static_cast<size_t>(stream.Size())));
}

// The script language of a golden resource by its extension; empty for units.
String LanguageOf(const String& id) {
    if (id.ends_with(L"_PAS")) return L"PascalScript";
    if (id.ends_with(L"_CPPS")) return L"C++Script";
    if (id.ends_with(L"_BAS")) return L"BasicScript";
    if (id.ends_with(L"_JS")) return L"JScript";
    return String();
}

BOOL CALLBACK CollectName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR names) {
    if (IS_INTRESOURCE(name)) return TRUE;
    const String id = name;
    if (id.starts_with(kPrefix) && !LanguageOf(id).empty()) reinterpret_cast<std::vector<String>*>(names)->push_back(id);
    return TRUE;
}

std::vector<String> GoldenScripts() {
    std::vector<String> names;
    EnumResourceNamesW(nullptr, MAKEINTRESOURCEW(10), CollectName, reinterpret_cast<LONG_PTR>(&names));
    return names;
}

struct TExpectations {
    std::vector<String> Output;
    String CompileError;
    String RuntimeError;
    bool SecondLocale = false;
    String SameAs;  // the file whose expectations these are
};

TExpectations ExpectationsOf(const String& source) {
    TExpectations expect;
    size_t start = 0;
    while (start < source.size()) {
        size_t end = source.find(L'\n', start);
        if (end == String::npos) end = source.size();
        String line = source.substr(start, end - start);
        if (!line.empty() && line.back() == L'\r') line.pop_back();
        start = end + 1;
        const auto after = [&](const String& marker, String& text) {
            const size_t at = line.find(marker);
            if (at == String::npos) return false;
            text = line.substr(at + marker.size());
            return true;
        };
        String text;
        for (const String comment : {L"// ", L"' "}) {
            if (after(comment + L"expect: ", text)) {
                expect.Output.push_back(text);
            } else if (after(comment + L"expect compile error: ", text)) {
                expect.CompileError = text;
            } else if (after(comment + L"expect runtime error: ", text)) {
                expect.RuntimeError = text;
            } else if (after(comment + L"expect same as: ", text)) {
                const TExpectations other = ExpectationsOf(ReadGolden(ResourceId(text)));
                expect.Output = other.Output;
                expect.RuntimeError = other.RuntimeError;
                expect.SameAs = text;
            } else if (after(comment + L"locale: ", text)) {
                expect.SecondLocale = text == L"second";
            } else {
                continue;
            }
            break;
        }
    }
    return expect;
}

// What the scripts reach of the host: Print, units and the host class's methods.
class TGoldenServices : public TObject {
public:
    std::vector<String> Output;

    Variant Print(TObject*, TClass, const String&, TscMethodHelper* caller) {
        Output.push_back(VarToStr(caller->GetParam(0)));
        return Variant();
    }
    Variant Get(TObject*, TClass, const String&, TscMethodHelper* caller) {
        return L"got " + VarToStr(caller->GetParam(0));
    }
    void GetUnit(TscScript*, const String& unitName, String& unitText) { unitText = ReadGolden(ResourceId(unitName)); }
    Variant HostMethod(TObject* instance, TClass, const String& name, TscMethodHelper* caller) {
        auto* host = static_cast<TGoldenHost*>(instance);
        if (name == L"BUMP") host->SetCount(host->Count() + caller->GetParam(0).AsInteger());
        if (name == L"DESCRIBE") return host->Caption() + L"#" + IntToStr(host->Count());
        return Variant();
    }
};

void UseFirstLocale() {
    DecimalSeparator = L'.';
    ThousandSeparator = L',';
    DateSeparator = L'/';
    TimeSeparator = L':';
    ShortDateFormat = L"m/d/yyyy";
    LongTimeFormat = L"h:nn:ss";
}

void UseSecondLocale() {
    DecimalSeparator = L',';
    ThousandSeparator = L'.';
    DateSeparator = L'.';
    TimeSeparator = L':';
    ShortDateFormat = L"dd.mm.yyyy";
    LongTimeFormat = L"hh:nn:ss";
}

class GoldenScript : public ::testing::TestWithParam<String> {};

TEST_P(GoldenScript, PrintsWhatItExpects) {
    const String source = ReadGolden(GetParam());
    ASSERT_FALSE(source.empty());
    const TExpectations expect = ExpectationsOf(source);
    if (!expect.SameAs.empty()) {
        ASSERT_FALSE(ReadGolden(ResourceId(expect.SameAs)).empty()) << ToUtf8(expect.SameAs);
        ASSERT_FALSE(expect.Output.empty() && expect.RuntimeError.empty()) << ToUtf8(expect.SameAs);
    }
    const TFormatSettingsSnapshot settings;
    if (expect.SecondLocale) {
        UseSecondLocale();
    } else {
        UseFirstLocale();
    }

    // Scripts may create automation objects.
    const TComInitialization com;
    TGoldenServices services;
    TGoldenHost host(nullptr);
    host.SetCaption(L"radio");
    auto script = std::make_unique<TscScript>(nullptr);
    script->CreateRTTIModules();
    script->AddClass(TObject::StaticClass(), String());
    TscClassVariable* hostClass = script->AddClass(TGoldenHost::StaticClass(), L"TObject");
    hostClass->AddMethod(L"procedure Bump(by: Integer)", TscMethodCallback(&services, &TGoldenServices::HostMethod));
    hostClass->AddMethod(L"function Describe: String", TscMethodCallback(&services, &TGoldenServices::HostMethod));
    script->AddObject(L"Host", &host);
    script->AddMethod(L"procedure Print(Value: Variant)", String(), String(),
                      TscMethodCallback(&services, &TGoldenServices::Print));
    script->AddMethod(L"function Get(Name: String): Variant", String(), String(),
                      TscMethodCallback(&services, &TGoldenServices::Get));
    script->SetOnGetUnit(TscGetUnitEvent(&services, &TGoldenServices::GetUnit));
    script->SetSyntaxType(LanguageOf(GetParam()));
    script->Lines()->SetText(source);

    const bool compiled = script->Compile();
    const String error =
        (script->ErrorUnit.empty() ? String() : script->ErrorUnit + L" ") + script->ErrorPosition + L" " +
        script->ErrorMessage;
    if (!expect.CompileError.empty()) {
        EXPECT_FALSE(compiled);
        EXPECT_EQ(error, expect.CompileError);
    } else {
        ASSERT_TRUE(compiled) << ToUtf8(error);
        String runtimeError;
        try {
            script->Execute();
        } catch (const Exception& e) {
            runtimeError = e.Message();
        }
        EXPECT_EQ(runtimeError, expect.RuntimeError);
    }
    EXPECT_EQ(services.Output, expect.Output);
    script.reset();
    ReleaseObjectHandle(&host);
}

std::string CaseName(const ::testing::TestParamInfo<String>& info) {
    // GOLDEN_CASE_STATEMENT_PAS -> CASE_STATEMENT; other languages keep their extension.
    String name = info.param.substr(kPrefix.size());
    if (name.ends_with(L"_PAS")) name.resize(name.size() - 4);
    return ToUtf8(name);
}

INSTANTIATE_TEST_SUITE_P(Golden, GoldenScript, ::testing::ValuesIn(GoldenScripts()), CaseName);

}  // namespace

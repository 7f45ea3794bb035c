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
//   // expect runtime error like: <text>  the same, each '*' standing for digits
// Scripts print through Print(Value); Get(Name) answers "got " and the name.
// They act as the user through Click(Control) (a real click now),
// ClickInModalLoop(Control) (a real click inside the modal loop the script
// enters next), AnswerMessageBox(Id) and AnswerFileDialog(FileName, Id) (the
// next box or file dialog answered by messages to its window), and read the
// display with ScreenPixel(Control, X, Y).
// Units named in uses clauses come from
// golden/*.pu files. The host object Host (class TGoldenHost) is registered
// from its published properties with two module methods.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "framework/rtl/win32.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/com_objects.h"
#include "framework/rtl/format_settings.h"
#include "framework/rtl/streams.h"
#include "framework/rtl/strings.h"
#include "framework/vcl/controls.h"
#include "script/core/host_classes.h"
#include "script/core/object_handles.h"
#include "script/core/script.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/locale_guard.h"
#include "tests/support/screen_forms.h"

#include <dlgs.h>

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
    if (id.starts_with(kPrefix) && !LanguageOf(id).empty())
        reinterpret_cast<std::vector<String>*>(names)->push_back(id);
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
    bool RuntimeErrorPattern = false;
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
            } else if (after(comment + L"expect runtime error like: ", text)) {
                expect.RuntimeError = text;
                expect.RuntimeErrorPattern = true;
            } else if (after(comment + L"expect same as: ", text)) {
                const TExpectations other = ExpectationsOf(ReadGolden(ResourceId(text)));
                expect.Output = other.Output;
                expect.RuntimeError = other.RuntimeError;
                expect.RuntimeErrorPattern = other.RuntimeErrorPattern;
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

// Whether `text` is `pattern` with each '*' standing for one or more digits.
bool MatchesPattern(const String& text, const String& pattern) {
    size_t t = 0;
    for (size_t p = 0; p < pattern.size(); ++p) {
        if (pattern[p] == L'*') {
            const size_t start = t;
            while (t < text.size() && iswdigit(text[t])) ++t;
            if (t == start) return false;
        } else if (t >= text.size() || text[t++] != pattern[p]) {
            return false;
        }
    }
    return t == text.size();
}

HWND WindowOf(const Variant& control) {
    auto* window = static_cast<TWinControl*>(VariantToObject(control, TWinControl::StaticClass()));
    if (!window) throw Exception(L"No control");
    return window->Handle();
}

// What the scripts reach of the host: Print, units, the host class's methods
// and the user's part.
class TGoldenServices : public TObject {
public:
    std::vector<String> Output;
    std::vector<std::unique_ptr<qvtest::DialogDriver>> Drivers;

    Variant Click(TObject*, TClass, const String&, TscMethodHelper* caller) {
        qvtest::ClickControl(WindowOf(caller->GetParam(0)));
        return Variant();
    }
    Variant ClickInModalLoop(TObject*, TClass, const String&, TscMethodHelper* caller) {
        const Variant control = caller->GetParam(0);
        auto& driver = Drivers.emplace_back(std::make_unique<qvtest::DialogDriver>());
        driver->Then([control] { return IsWindowVisible(WindowOf(control)) != FALSE; },
                     [control] { qvtest::ClickControl(WindowOf(control)); });
        return Variant();
    }
    Variant AnswerMessageBox(TObject*, TClass, const String&, TscMethodHelper* caller) {
        Drivers.emplace_back(std::make_unique<qvtest::DialogDriver>())
            ->AnswerMessageBox(caller->GetParam(0).AsInteger());
        return Variant();
    }
    Variant AnswerFileDialog(TObject*, TClass, const String&, TscMethodHelper* caller) {
        const std::wstring typed = VarToStr(caller->GetParam(0));
        const int press = caller->GetParam(1).AsInteger();
        Drivers.emplace_back(std::make_unique<qvtest::DialogDriver>([typed, press] {
            HWND box = qvtest::FindThreadWindow(L"#32770");
            if (!box) return false;
            HWND name = GetDlgItem(box, cmb13);
            if (!name) name = GetDlgItem(box, edt1);
            if (!name) return false;
            SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(typed.c_str()));
            qvtest::PressDialogButton(box, press);
            return true;
        }));
        return Variant();
    }
    Variant ScreenPixel(TObject*, TClass, const String&, TscMethodHelper* caller) {
        const qvtest::Pixels pixels = qvtest::CaptureClient(WindowOf(caller->GetParam(0)));
        const uint32_t rgb = pixels.At(caller->GetParam(1).AsInteger(), caller->GetParam(2).AsInteger());
        // As a TColor: red in the low byte.
        return static_cast<Integer>(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
    }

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

// The scripts' first locale: month first with a point, long times on a 24-hour clock.
qvtest::TestLocale FirstLocale() {
    qvtest::TestLocale locale = qvtest::MonthFirstLocale();
    locale.longTimeFormat = L"h:nn:ss";
    return locale;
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
    // The second locale: day first with a decimal comma.
    const qvtest::LocaleGuard locale(expect.SecondLocale ? qvtest::DayFirstLocale() : FirstLocale());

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
    script->AddMethod(L"procedure Click(Control: TWinControl)", String(), String(),
                      TscMethodCallback(&services, &TGoldenServices::Click));
    script->AddMethod(L"procedure ClickInModalLoop(Control: TWinControl)", String(), String(),
                      TscMethodCallback(&services, &TGoldenServices::ClickInModalLoop));
    script->AddMethod(L"procedure AnswerMessageBox(Id: Integer)", String(), String(),
                      TscMethodCallback(&services, &TGoldenServices::AnswerMessageBox));
    script->AddMethod(L"procedure AnswerFileDialog(FileName: String; Id: Integer)", String(), String(),
                      TscMethodCallback(&services, &TGoldenServices::AnswerFileDialog));
    script->AddMethod(L"function ScreenPixel(Control: TWinControl; X, Y: Integer): Integer", String(), String(),
                      TscMethodCallback(&services, &TGoldenServices::ScreenPixel));
    script->SetOnGetUnit(TscGetUnitEvent(&services, &TGoldenServices::GetUnit));
    script->SetSyntaxType(LanguageOf(GetParam()));
    script->Lines()->SetText(source);

    const bool compiled = script->Compile();
    const String error = (script->ErrorUnit.empty() ? String() : script->ErrorUnit + L" ") + script->ErrorPosition +
                         L" " + script->ErrorMessage;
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
        if (expect.RuntimeErrorPattern) {
            EXPECT_TRUE(MatchesPattern(runtimeError, expect.RuntimeError)) << ToUtf8(runtimeError);
        } else {
            EXPECT_EQ(runtimeError, expect.RuntimeError);
        }
    }
    for (const auto& driver : services.Drivers) {
        EXPECT_TRUE(driver->Done());
        EXPECT_FALSE(driver->TimedOut());
    }
    while (!services.Drivers.empty()) services.Drivers.pop_back();  // last armed first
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

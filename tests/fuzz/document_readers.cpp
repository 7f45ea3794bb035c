// The readers of documents: form text and component streams, report templates and
// prepared reports, the script's XML and script text in its four languages, and
// INI files (settings and language files).
#include <algorithm>
#include <memory>

#include "framework/rtl/exceptions.h"
#include "framework/rtl/filer.h"
#include "framework/rtl/form_text.h"
#include "framework/rtl/ini_files.h"
#include "framework/rtl/streams.h"
#include "framework/rtl/string_lists.h"
#include "framework/rtl/strings.h"
#include "framework/vcl/bitmap.h"
#include "framework/vcl/forms.h"
#include "report/model/bands.h"
#include "report/model/report.h"
#include "report/model/report_view.h"
#include "report/prepared/page_output.h"
#include "report/prepared/preview_pages.h"
#include "script/core/script.h"
#include "script/core/xml_tree.h"
#include "tests/fuzz/readers.h"
#include "tests/report/engine_fixture.h"
#include "tests/report/report_fixture.h"
#include "tests/support/temp_folder.h"

namespace fuzz {

namespace {

// Rewinds first, because writing leaves the position at the end. An empty stream gives an empty
// string without a read.
std::string BytesOf(TStream& stream) {
    std::string bytes(static_cast<size_t>(stream.Size()), '\0');
    stream.SetPosition(0);
    if (!bytes.empty()) stream.ReadBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
    return bytes;
}

// ---- forms ----

// The checkout's forms, read into a plain form: the root's class is TForm and
// the events, which name methods of the forms' own classes, are left out.
std::vector<std::string> FormTextSamples(const String& sources) {
    std::vector<std::string> samples;
    for (const wchar_t* pattern : {L"app/*.form", L"tests/framework/vcl/*.form", L"tests/menus/*.form"}) {
        for (const std::string& text : FilesOf(sources, pattern)) {
            std::string sample;
            size_t at = 0;
            for (bool first = true; at < text.size(); first = false) {
                // A line keeps its line break, so joining the kept lines restores the text. A last
                // line without a break runs to the end of the text.
                size_t end = text.find('\n', at);
                end = end == std::string::npos ? text.size() : end + 1;
                std::string line = text.substr(at, end - at);
                at = end;
                const size_t colon = line.find(':');
                // For example, "object MainForm: TMainForm" becomes "object Form: TForm", so that
                // the plain TForm made by the judge can take the stream. A first line without a
                // colon stays as it is.
                if (first && colon != std::string::npos) line = "object Form: TForm\r\n";
                const size_t name = line.find_first_not_of(' ');
                // The test is on spelling alone: after its indent the line must begin with "On"
                // and hold " = ". So "  OnClick = ButtonClick" is dropped, while "  object
                // OnePanel: TPanel" stays, since it begins with "object".
                if (name != std::string::npos && line.compare(name, 2, "On") == 0 &&
                    line.find(" = ") != std::string::npos) {
                    continue;
                }
                sample += line;
            }
            samples.push_back(sample);
        }
    }
    return samples;
}

// Converts the text samples, so both form readers start from the same forms and a change to the
// filter above affects both.
std::vector<std::string> FormBinarySamples(const String& sources) {
    std::vector<std::string> samples;
    for (const std::string& text : FormTextSamples(sources)) {
        TStringStream input(text);
        TMemoryStream output;
        ObjectTextToBinary(&input, &output);
        samples.push_back(BytesOf(output));
    }
    return samples;
}

std::string BinaryOf(TComponent* root) {
    TMemoryStream stream;
    {
        // The writer is buffered and flushes when destroyed, so its scope has to end before the
        // bytes are taken from the stream.
        TWriter writer(&stream);
        writer.WriteRootComponent(root);
    }
    return BytesOf(stream);
}

// Read into a new form: refused with a read error naming the place, or read and saved as read.
TVerdict JudgeComponentStream(const std::string& input, const std::string& kept) {
    // Both form readers use this judge, so ReadComponentFromStream is given text as well as binary
    // input. The form is always read in place into the object `make` returned.
    TRoundTrip<TForm> r;
    r.make = [] { return std::unique_ptr<TForm>(CreateForm<TForm>(nullptr)); };
    r.load = [](TForm& form, const std::string& bytes) {
        TStringStream stream(bytes);
        ReadComponentFromStream(&stream, &form);
    };
    r.save = [](TForm& form) { return BinaryOf(&form); };
    r.refusal = Is<EReadError>;
    // Turned off here alone: the report judges promise that a refused input leaves the report as
    // it was, while this one promises only the read error.
    r.keeps = false;
    return JudgeRoundTrip(r, input, kept);
}

// ---- reports ----

// A report of a group header, master data and memos over a data set of three rows.
std::unique_ptr<ReportBuilder> SampleReport() {
    auto b = std::make_unique<ReportBuilder>();
    TrpReportPage* page = b->AddPage(100);
    // Column g holds A, A, B, so the group condition changes once, after the second row: a run has
    // two groups, of two rows and one row.
    auto* data = b->AddData(
        L"Data", {{Variant(L"A"), Variant(1)}, {Variant(L"A"), Variant(2)}, {Variant(L"B"), Variant(3)}}, {L"g", L"x"});
    auto* group = b->AddBand<TrpGroupHeader>(page, L"Group", 0, 20);
    group->Condition = L"<Data.\"g\">";
    group->OutlineText = L"<Data.\"g\">";
    b->AddMemo(group, L"GroupText", L"Group [<Data.\"g\">]", 0, 20);
    auto* master = b->AddBand<TrpMasterData>(page, L"Master", 40, 30);
    master->SetDataSet(data);
    b->AddMemo(master, L"Value", L"[<Data.\"x\">] of [COUNT(Master)]", 0, 20, 0, 120);
    // The shape is handed to its band on construction and is not freed here.
    auto* shape = new TrpShapeView(master);
    shape->SetName(L"Shape1");
    shape->SetBounds(130, 0, 40, 20);
    return b;
}

// Saves the design without running it. The temporary builder lives until the whole expression
// ends, so the raw report pointer is valid throughout the save.
std::vector<std::string> TemplateSamples(const String&) { return {SaveText(SampleReport()->report.get())}; }

// A report that raises its errors instead of showing them, and is never given a password.
std::unique_ptr<TrpReport> SilentReport() {
    // The replacement is not undone when the report goes. A prompt on screen would make the
    // driver's child process end itself and the input count as a failure.
    ReportPasswordPrompt() = [](TrpReport*, String&) { return false; };
    auto report = std::make_unique<TrpReport>(nullptr);
    report->EngineOptions()->SetNewSilentMode(simReThrow);
    return report;
}

// Refused with the reader's error naming the line, or the value's error, the
// report kept; a password not given is refused too.
TVerdict JudgeTemplate(const std::string& input, const std::string& kept) {
    TRoundTrip<TrpReport> r;
    r.make = SilentReport;
    r.load = [](TrpReport& report, const std::string& bytes) { LoadText(&report, bytes); };
    r.save = [](TrpReport& report) { return SaveText(&report); };
    r.refusal = [](const Exception& e) { return Is<EReadError>(e) || Is<ErpReportError>(e); };
    // The password error is handled apart from the refusal predicate. If it left this function,
    // the child's loop would note it as a failure instead of a refusal.
    try {
        return JudgeRoundTrip(r, input, kept);
    } catch (const ErpPasswordError& e) {
        return {TVerdict::kRefused, ToUtf8(e.Message())};
    }
}

// The cast is unchecked, so it relies on the report's preview pages being a TrpPreviewPages.
TrpPreviewPages* Prepared(TrpReport& report) { return static_cast<TrpPreviewPages*>(report.PreviewPages()); }

std::string PreparedOf(TrpReport& report) {
    TMemoryStream stream;
    Prepared(report)->SaveToStream(&stream);
    return BytesOf(stream);
}

void LoadPrepared(TrpReport& report, const std::string& bytes) {
    TStringStream stream(bytes);
    Prepared(report)->LoadFromStream(&stream, false);
}

std::vector<std::string> PreparedSamples(const String&) {
    std::unique_ptr<ReportBuilder> b = SampleReport();
    // The pages to save come from a run, so a run that fails throws with the builder's errors
    // instead of handing out a useless sample.
    if (!b->Run()) throw Exception(L"The sample report does not run: " + b->Errors());
    // SampleReport sets no anchor, so one is added after the run to have the saved pages hold one
    // too.
    b->report->PreviewPages()->AddAnchor(L"Total");
    return {PreparedOf(*b->report)};
}

// Refused naming the line, the pages kept; or read, its first pages painted, and saved as read.
TVerdict JudgePrepared(const std::string& input, const std::string& kept) {
    TRoundTrip<TrpReport> r;
    r.make = SilentReport;
    r.load = LoadPrepared;
    r.save = PreparedOf;
    r.refusal = Is<EReadError>;
    r.use = [](TrpReport& report) {
        // One bitmap serves all the pages painted, each drawn over the last at half scale.
        TBitmap page;
        page.SetPixelFormat(pf24bit);
        page.SetSize(400, 570);
        // The cap bounds the time spent on an input with very many pages: 2 pages paint both, 500
        // paint the first 3, and none paints nothing.
        for (Integer i = 0; i < std::min<Integer>(report.PreviewPages()->PageCount(), 3); ++i) {
            PaintPreparedPage(report.PreviewPages(), i, page.Canvas(), 0.5, 0.5, 0, 0);
        }
        return std::string();
    };
    return JudgeRoundTrip(r, input, kept);
}

// ---- the script's XML and script text ----

std::vector<std::string> XmlSamples(const String& sources) {
    // Templates and prepared pages are both XML, so they double as samples here. The template
    // comes first on purpose or not, but it matters: the child passes the first sample to the
    // judge as `kept`.
    std::vector<std::string> samples = TemplateSamples(sources);
    samples.push_back(PreparedSamples(sources).front());
    return samples;
}

TVerdict JudgeXml(const std::string& input, const std::string& kept) {
    TRoundTrip<TscXMLDocument> r;
    r.make = [] { return std::make_unique<TscXMLDocument>(); };
    r.load = LoadBytes<TscXMLDocument>;
    r.save = SavedBytes<TscXMLDocument>;
    r.refusal = Is<EscXMLError>;
    // Saving has an error of its own here: a document may be read and still refuse to be written.
    r.unsaved = Is<EInvalidOperation>;
    return JudgeRoundTrip(r, input, kept);
}

// What the golden scripts call and use: Print, Get and units (empty here).
class TScriptHost : public TObject {
public:
    // Stands behind both Print and Get. JudgeScript compiles without executing, so what counts is
    // the declared signatures, not this result.
    Variant Nothing(TObject*, TClass, const String&, TscMethodHelper*) { return Null; }
    // Any unit a script asks for is answered with empty source.
    void Unit(TscScript*, const String&, String& text) { text.clear(); }
};

// Compiled, or refused naming the line and column.
template <const wchar_t* language>
TVerdict JudgeScript(const std::string& input, const std::string&) {
    // Declared before the script so that it is destroyed after it, because the script's callbacks
    // hold its address.
    TScriptHost host;
    TscScript script(nullptr);
    script.CreateRTTIModules();
    script.AddMethod(L"procedure Print(Value: Variant)", String(), String(),
                     TscMethodCallback(&host, &TScriptHost::Nothing));
    script.AddMethod(L"function Get(Name: String): Variant", String(), String(),
                     TscMethodCallback(&host, &TScriptHost::Nothing));
    script.SetOnGetUnit(TscGetUnitEvent(&host, &TScriptHost::Unit));
    script.SetSyntaxType(language);
    script.Lines()->SetText(FromUtf8(input));
    if (script.Compile()) return {};
    const String place = script.ErrorPosition;
    // A place counts as named when it holds at least one digit: "3:14" passes, while an empty
    // position makes the refusal a failure.
    if (place.find_first_of(L"0123456789") == String::npos) {
        return Failed("refused without naming the place: " + ToUtf8(script.ErrorMessage));
    }
    return {TVerdict::kRefused, ToUtf8(place + L" " + script.ErrorMessage)};
}

// The names are arrays at namespace scope because a string literal cannot be a template argument.
// Each one gives JudgeScript a separate instantiation, a plain function that fits the reader
// table.
constexpr wchar_t kPascal[] = L"PascalScript";
constexpr wchar_t kCpp[] = L"C++Script";
constexpr wchar_t kBasic[] = L"BasicScript";
constexpr wchar_t kJava[] = L"JScript";

// ---- INI files ----

// Every section's values, as a text.
std::string IniValues(TIniFile& ini) {
    // Each section is written as its name in brackets and then its values, in the order
    // ReadSections lists them. JudgeIni compares two such texts, so a changed order counts as a
    // difference as well as a changed value.
    TStringList sections, values;
    ini.ReadSections(&sections);
    std::string all;
    for (Integer i = 0; i < sections.Count(); ++i) {
        ini.ReadSectionValues(sections.Strings(i), &values);
        all += "[" + ToUtf8(sections.Strings(i)) + "]\n" + ToUtf8(values.Text());
    }
    return all;
}

// Read; one key written keeps every value read, and reads back.
TVerdict JudgeIni(const std::string& input, const std::string&) {
    qvtest::TempFolder folder;
    // TIniFile works on a file name, so the input goes to disk byte for byte in a folder of its
    // own.
    folder.WriteBytes(L"input.ini", input);
    const String file = folder.File(L"input.ini");
    std::string read;
    {
        // The scope closes this object before the file is opened again, so the checks below read
        // what reached the disk and not values held in memory.
        TIniFile ini(file);
        read = IniValues(ini);
        // The spaces at both ends are part of the check: reading back "written" without them fails
        // the input.
        ini.WriteString(L"Fuzz driver", L"Key", L" written ");
        ini.UpdateFile();
    }
    TIniFile again(file);
    if (again.ReadString(L"Fuzz driver", L"Key", String()) != L" written ") return Failed("the key written is lost");
    // Takes the added section out again, in this object, so that the remaining values can be
    // compared with those read at first.
    again.EraseSection(L"Fuzz driver");
    if (IniValues(again) != read) return Failed("a key written changed the values read");
    return {};
}

}  // namespace

// An entry gets its samples either from a file pattern or from a function, with the other left
// null. The name is more than a label: the driver selects readers by it, looks up the corpus
// folder under it, names the findings folder after it and derives the generator's salt from it.
// Renaming a reader therefore changes the inputs a given round produces and orphans its corpus
// folder.
void AddDocumentReaders(std::vector<TReader>& readers) {
    readers.push_back({"form-text", "form", {true}, nullptr, FormTextSamples, JudgeComponentStream});
    readers.push_back({"form-binary", "bin", {false}, nullptr, FormBinarySamples, JudgeComponentStream});
    readers.push_back({"report", "qrt", {true}, nullptr, TemplateSamples, JudgeTemplate});
    readers.push_back({"prepared", "qrp", {true}, nullptr, PreparedSamples, JudgePrepared});
    readers.push_back({"xml", "xml", {true}, nullptr, XmlSamples, JudgeXml});
    readers.push_back({"ini", "ini", {true}, L"app/languages/*.Ini", nullptr, JudgeIni});
    // The array is local, but its strings are literals and its judges plain functions, so the
    // pointers stay valid in the readers after this function returns.
    const struct {
        const char* name;
        const char* extension;
        const wchar_t* pattern;
        TVerdict (*judge)(const std::string&, const std::string&);
    } scripts[] = {
        {"pascal", "pas", L"tests/script/golden/*.pas", JudgeScript<kPascal>},
        {"cpp-script", "cpps", L"tests/script/golden/*.cpps", JudgeScript<kCpp>},
        {"basic", "bas", L"tests/script/golden/*.bas", JudgeScript<kBasic>},
        {"jscript", "js", L"tests/script/golden/*.js", JudgeScript<kJava>},
    };
    for (const auto& s : scripts) {
        readers.push_back({s.name, s.extension, {true}, s.pattern, nullptr, s.judge});
    }
}

}  // namespace fuzz

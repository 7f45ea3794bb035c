/*
 * Keeps the report engine's texts by key, together with the list of language files, the preview's
 * button images and the way to the help file. One shared object holds them; it is made and filled
 * with the built-in texts at the first call of Resources() and dropped when the unit stops. Texts
 * added later replace those with the same key, so a language can be laid over the built-in one.
 * UpdateScriptMessages must be called after such a change for the script's messages to follow.
 */
#include "report/support/report_resources.h"

#include "framework/rtl/win32.h"

#include <memory>

#include "framework/rtl/handles.h"
#include "framework/rtl/string_lists.h"
#include "framework/rtl/strings.h"
#include "framework/rtl/units.h"
#include "framework/vcl/application.h"
#include "framework/vcl/bitmap.h"
#include "framework/vcl/image_list.h"
#include "report/support/report_graphics.h"
#include "report/support/report_utils.h"
#include "script/core/script_messages.h"

QV_DEFINE_CLASS(TrpResources) {}

namespace {

struct THelpTopic {
    const wchar_t* FormClass;
    const wchar_t* Topic;
};

const THelpTopic kHelpTopics[] = {
    {L"TrpDesignerForm", L"Designer/Designer.htm"},
    {L"TrpOptionsEditor", L"Designer/Designer options.htm"},
    {L"TrpReportEditorForm", L"Designer/Report settings.htm"},
    {L"TrpPageEditorForm", L"Designer/Page options.htm"},
    {L"TrpCrossEditorForm", L"Cross-tab reports/Cross-tab reports.htm"},
    {L"TrpChartEditorForm", L"Diagrams/Diagrams.htm"},
    {L"TrpSyntaxMemo", L"Script/Script.htm"},
    {L"TrpDialogPage", L"Dialogue forms/Dialogue forms.htm"},
    {L"TrpDialogComponent", L"Data access components/Data access components.htm"},
    {L"TrpVarEditorForm", L"Creating reports/Variables.htm"},
    {L"TrpHighlightEditorForm", L"Creating reports/Conditional highlighting.htm"},
    {L"TrpSysMemoEditorForm", L"Creating reports/Inserting aggregate function.htm"},
    {L"TrpFormatEditorForm", L"Creating reports/Values formatting.htm"},
    {L"TrpGroupEditorForm", L"Creating reports/Report with groups.htm"},
    {L"TrpPictureEditorForm", L"Creating reports/'Picture' object.htm"},
    {L"TrpMemoEditorForm", L"Creating reports/The 'Text' object.htm"},
    {L"TrpSQLEditorForm", L"Data access components/TrpADOQuery.htm"},
};

// The HTML help function, bound when help is first asked for and the library is there.
using THtmlHelp = HWND(WINAPI*)(HWND Caller, const char* File, UINT Command, DWORD_PTR Data);
// Both stay null until Help succeeds in loading, and StopReportTexts sets them back.
HMODULE helpLibrary = nullptr;
THtmlHelp htmlHelp = nullptr;
constexpr UINT kHelpDisplayTopic = 1;

std::unique_ptr<TrpResources> resources;

}  // namespace

// Keys differing only in case are the same key, so Add with MBERROR replaces the text of mbError.
bool TrpResources::TKeyLess::operator()(const String& a, const String& b) const { return CompareText(a, b) < 0; }

TrpResources::TrpResources()
    : languages_(std::make_unique<TStringList>()), previewButtonImages_(std::make_unique<TImageList>(nullptr, 16, 16)) {
    FindLanguages();
}

TrpResources::~TrpResources() = default;

// Loads the strip from the program's resources when the list is empty, so images set earlier
// through SetPreviewButtonImages are kept.
TImageList* TrpResources::PreviewButtonImages() {
    if (previewButtonImages_->Count() == 0) {
        TBitmap strip;
        strip.LoadFromResourceName(GetModuleHandleW(nullptr), L"PREVIEWBUTTONS");
        SetPreviewButtonImages(&strip, false);
    }
    return previewButtonImages_.get();
}

// Without ClearFirst the new tiles go after the existing ones, whose indexes stay the same. No
// grey list is passed, so every tile lands in the one list.
void TrpResources::SetPreviewButtonImages(TBitmap* Bitmap, bool ClearFirst) {
    if (ClearFirst) previewButtonImages_->Clear();
    CutImages(Bitmap, 16, 16, nullptr, previewButtonImages_.get());
}

// An unknown key comes back as its own text, so a missing entry shows up as its key instead of a
// blank.
String TrpResources::Get(const String& Key) const {
    const auto it = names_.find(Key);
    return it == names_.end() ? Key : values_[it->second];
}

String TrpResources::GetByNumber(Integer N) const { return Get(IntToStr(N)); }

// names_ gives a key's position in values_. A known key keeps its position and gets the new text;
// a new one takes the current size, so it must be entered before push_back.
void TrpResources::Add(const String& Key, const String& Value) {
    const auto it = names_.find(Key);
    if (it != names_.end()) {
        values_[it->second] = Value;
        return;
    }
    names_.emplace(Key, values_.size());
    values_.push_back(Value);
}

// Reads Key=Value lines and adds them after the whole text has been read: when a limit throws, the
// texts held before are unchanged.
void TrpResources::AddStrings(const String& Text) {
    if (Text.size() > kMaxTextLength)
        throw EConvertError(L"Report texts of " + IntToStr(static_cast<Int64>(Text.size())) +
                            L" characters refused: at most " + IntToStr(static_cast<Int64>(kMaxTextLength)));
    std::vector<std::pair<String, String>> entries;
    size_t start = 0;
    size_t lines = 0;
    while (start < Text.size()) {
        size_t stop = Text.find_first_of(L"\r\n", start);
        if (stop == String::npos) stop = Text.size();
        // Empty and skipped lines count towards the limit as well.
        if (++lines > kMaxLines)
            throw EConvertError(L"Report texts of more than " + IntToStr(static_cast<Int64>(kMaxLines)) +
                                L" lines refused");
        const String line = Text.substr(start, stop - start);
        const size_t eq = line.find(L'=');
        // The first equals sign divides the line, so A=B=C gives key A and value B=C. Lines
        // without a key or without a value are skipped and leave an earlier text in place.
        if (eq != String::npos && eq > 0 && eq + 1 < line.size())
            entries.emplace_back(line.substr(0, eq), line.substr(eq + 1));
        start = stop + 1;
        // Takes CR LF as one break, which would otherwise count as an extra empty line.
        if (stop < Text.size() && Text[stop] == L'\r' && start < Text.size() && Text[start] == L'\n') ++start;
    }
    for (const auto& [key, value] : entries) Add(key, value);
}

// Writes into the script's own message variables; a message whose key is not held here keeps its
// present text.
void TrpResources::UpdateScriptMessages() const {
    for (const TscMessage& message : ScriptMessages) {
        const auto it = names_.find(message.Key);
        if (it != names_.end()) *message.Text = values_[it->second];
    }
}

void TrpResources::FindLanguages() {
    languages_->Clear();
    const String pattern = ProgramDirectory() + L"*.rtx";
    WIN32_FIND_DATAW data;
    TFindHandle find(FindFirstFileW(pattern.c_str(), &data));
    // No matching file leaves the list empty, which is not an error.
    if (!find) return;
    do {
        String name = LowerCase(data.cFileName);
        // A file GERMAN.RTX is listed as German: lowered, cut at the extension, then given a
        // capital.
        if (const size_t at = LowerCase(name).find(L".rtx"); at != String::npos) name.erase(at, 4);
        if (!name.empty()) name[0] = UpperCase(name.substr(0, 1))[0];
        languages_->Add(name);
    } while (FindNextFileW(find.Get(), &data));
    languages_->Sort();
}

String TrpResources::HelpTopic(const String& FormClassName) {
    String topic;
    // Runs through the whole table, so a later row would win over an earlier one for the same
    // class. A form not listed gives an empty topic, and Help then opens the file without one.
    for (const THelpTopic& row : kHelpTopics)
        if (SameText(row.FormClass, FormClassName)) topic = String(L"::/") + row.Topic;
    return topic;
}

void TrpResources::Help(TComponent* Form) const {
    // The help viewer is loaded when help is first asked for: few runs ask.
    if (!helpLibrary) {
        // A failed load is tried again at the next call. If the library loads but lacks the
        // function, Help does nothing from then on.
        helpLibrary = LoadLibraryW(L"HHCtrl.OCX");
        if (helpLibrary)
            htmlHelp = reinterpret_cast<THtmlHelp>(reinterpret_cast<void*>(GetProcAddress(helpLibrary, "HtmlHelpA")));
    }
    if (!htmlHelp) return;
    // The topic follows the file name, as in Name.chm::/Script/Script.htm. The "A" function takes
    // ANSI text, hence the conversion below.
    const String file = helpFile_ + (Form ? HelpTopic(Form->ClassName()) : String());
    htmlHelp(Application ? Application->Handle() : nullptr, StringToAnsi(file).c_str(), kHelpDisplayTopic, 0);
}

TrpResources& Resources() {
    if (!resources) {
        resources = std::make_unique<TrpResources>();
        resources->AddStrings(BuiltInReportTexts());
    }
    return *resources;
}

void ErrorMessage(const String& Text) {
    // Owned by the active form, which takes the activation and its focus back
    // when the box closes (the hidden application window would keep them).
    if (Application)
        Application->MessageBox(Text, Resources().Get(L"mbError"), MB_OK | MB_ICONERROR);
    else
        MessageBoxW(nullptr, Text.c_str(), Resources().Get(L"mbError").c_str(), MB_OK | MB_ICONERROR);
}

namespace {

void StartReportTexts() { Resources(); }

void StopReportTexts() {
    // The function pointer is cleared before its library is freed, as it would point into unloaded
    // code.
    htmlHelp = nullptr;
    if (helpLibrary) FreeLibrary(helpLibrary);
    helpLibrary = nullptr;
    resources.reset();
}

}  // namespace

QV_UNIT(kUnitReport + 0, ReportTexts, StartReportTexts, StopReportTexts);

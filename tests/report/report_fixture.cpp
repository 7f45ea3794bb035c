/*
 * Supplies streamable test components, a small report built from them, and text helpers for tests
 * that save, load and compare. Each QV_DEFINE_CLASS block lists what its class publishes, with the
 * setters through which values are applied. TTestReport puts a page, a band and a memo under one
 * report; SaveText and LoadText carry a report to a string and back.
 */
#include "tests/report/report_fixture.h"

#include "framework/rtl/filer.h"
#include "framework/rtl/streams.h"
#include "framework/rtl/strings.h"

namespace {

void PublishBounds(TClassBuilderBase& c) {
    for (const wchar_t* name : {L"Left", L"Top", L"Width", L"Height", L"Font", L"ParentFont", L"Visible"})
        c.Publish(name);
}

}  // namespace

QV_DEFINE_CLASS(TTestPage) {
    PublishBounds(c);
    c.Property(L"Landscape", &TTestPage::Landscape, &TTestPage::SetLandscape).Default(false);
    c.Property(L"PaperWidth", &TTestPage::PaperWidth, &TTestPage::SetPaperWidth).Default(210.0L);
    c.Property(L"PaperHeight", &TTestPage::PaperHeight, &TTestPage::SetPaperHeight).Default(297.0L);
    // No default: the size is always stored, so that it is set after the sides.
    c.Property(L"PaperSize", &TTestPage::PaperSize, &TTestPage::SetPaperSize);
    c.Property(L"LeftMargin", &TTestPage::LeftMargin, &TTestPage::SetLeftMargin).Default(10.0L);
    c.Property(L"TopMargin", &TTestPage::TopMargin, &TTestPage::SetTopMargin).Default(10.0L);
    // Has to come before ColumnPositions: SetColumns refills the list with its own positions and
    // would overwrite stored ones applied earlier.
    c.Property(L"Columns", &TTestPage::Columns, &TTestPage::SetColumns).Default(0);
    c.Property(L"ColumnPositions", &TTestPage::ColumnPositions, &TTestPage::SetColumnPositions);
}

TTestPage::TTestPage(TComponent* AOwner) : TrpComponent(AOwner), columnPositions_(new TStringList) {}
TTestPage::~TTestPage() { delete columnPositions_; }

// Setting a side replaces the paper size with 256, even if the side keeps its value: size 9
// followed by width 210 ends as 256.
void TTestPage::SetPaperWidth(Extended Value) {
    paperWidth_ = Value;
    paperSize_ = 256;
}

void TTestPage::SetPaperHeight(Extended Value) {
    paperHeight_ = Value;
    paperSize_ = 256;
}

// Only 9 also sets the sides, to 210 by 297, or 297 by 210 in landscape. Any other value is stored
// and leaves the sides alone.
void TTestPage::SetPaperSize(Integer Value) {
    paperSize_ = Value;
    if (Value == 9) {
        paperWidth_ = landscape_ ? 297 : 210;
        paperHeight_ = landscape_ ? 210 : 297;
    }
}

// An unchanged value must return early, since a second swap would turn the page back. The fields
// are swapped directly, not through the setters, so paperSize_ survives the turn.
void TTestPage::SetLandscape(bool Value) {
    if (Value == landscape_) return;
    landscape_ = Value;
    std::swap(paperWidth_, paperHeight_);
    std::swap(leftMargin_, topMargin_);
}

// Discards the positions held so far and spaces new ones 100 apart: 3 columns give 0, 100 and 200,
// and 0 leaves the list empty.
void TTestPage::SetColumns(Integer Value) {
    columns_ = Value;
    columnPositions_->Clear();
    for (Integer i = 0; i < Value; ++i) columnPositions_->Add(IntToStr(i * 100));
}

QV_DEFINE_CLASS(TTestBand) { PublishBounds(c); }

QV_DEFINE_CLASS(TTestDataSet) { c.Property(L"UserName", &TTestDataSet::UserName, &TTestDataSet::SetUserName); }

QV_DEFINE_CLASS(TTestMemo) {
    PublishBounds(c);
    c.Property(L"Align", &TTestMemo::Align, &TTestMemo::SetAlign).Default(baNone);
    c.Property(L"AutoWidth", &TTestMemo::AutoWidth, &TTestMemo::SetAutoWidth).Default(false);
    c.Property(L"DataSet", &TTestMemo::DataSet, &TTestMemo::SetDataSet);
    c.Publish(L"Description");
    c.Publish(L"OnBeforePrint");
}

QV_DEFINE_CLASS(TTestDialogPage) { PublishBounds(c); }

QV_DEFINE_CLASS(TTestDataView) { PublishBounds(c); }

void TTestDataView::DefineProperties(TFiler* Filer) {
    inherited::DefineProperties(Filer);
    // Numbers is streamed by hand as a list, so reader and writer must agree on its begin,
    // integers and end. Reading clears the old numbers first; the last argument keeps an empty
    // list out of the stream.
    Filer->DefineProperty(
        L"Numbers",
        [this](TReader* Reader) {
            Numbers.clear();
            Reader->ReadListBegin();
            while (!Reader->EndOfList()) Numbers.push_back(Reader->ReadInteger());
            Reader->ReadListEnd();
        },
        [this](TWriter* Writer) {
            Writer->WriteListBegin();
            for (Integer n : Numbers) Writer->WriteInteger(n);
            Writer->WriteListEnd();
        },
        !Numbers.empty());
}

TTestReport::TTestReport() {
    Report = new TrpReport(nullptr);
    Report->EngineOptions()->SetNewSilentMode(simSilent);
    Page = new TTestPage(Report);
    Page->SetName(L"Page1");
    Band = new TTestBand(Page);
    Band->SetName(L"Band1");
    Memo = new TTestMemo(Band);
    Memo->SetName(L"Memo1");
}

// Page, Band and Memo go too, each through its owner, so they are not deleted here.
TTestReport::~TTestReport() { delete Report; }

std::string SaveText(TrpReport* Report) {
    TStringStream stream;
    Report->SaveToStream(&stream);
    return stream.DataString();
}

void LoadText(TrpReport* Report, const std::string& Text) {
    TStringStream stream(Text);
    Report->LoadFromStream(&stream);
}

// Built on the first call and kept until the program ends, so the reference stays valid for
// callers.
const std::vector<LineBreakCase>& LineBreakCases() {
    static const std::vector<LineBreakCase> cases{
        {"a thousand bare line feeds", String(1000, L'\n')},
        {"CR LF", L"a\r\nb"},
        {"LF", L"a\nb"},
        {"CR", L"a\rb"},
        {"LF CR", L"a\n\rb"},
        {"CR CR LF", L"a\r\r\nb"},
        {"all kinds", L"a\r\n\nb\r\rc\n\r\nd"},
        {"a trailing CR LF", L"a\r\nb\r\n"},
        {"a trailing LF", L"a\n"},
        {"a trailing CR", L"a\r"},
        {"two trailing LF", L"a\n\n"},
        {"two trailing CR", L"a\r\r"},
        {"three trailing CR LF", L"a\r\n\r\n\r\n"},
        {"trailing LF CR", L"a\n\r"},
        {"one break", L"\r\n"},
        {"one bare LF", L"\n"},
        {"a leading break", L"\na"},
        {"one line", L"a"},
        {"no text", L""},
    };
    return cases;
}

// Gives the full length but at most 60 characters, with CR and LF spelled as escapes so that
// different breaks can be told apart in a failure message.
std::string Brief(const String& Text) {
    constexpr size_t kShownChars = 60;
    std::string shown;
    for (size_t i = 0; i < Text.size() && i < kShownChars; ++i)
        shown += Text[i] == L'\r' ? "\\r" : Text[i] == L'\n' ? "\\n" : ToUtf8(Text.substr(i, 1));
    return std::to_string(Text.size()) + " characters \"" + shown + (Text.size() > kShownChars ? "...\"" : "\"");
}

std::string FirstDifference(const std::string& A, const std::string& B) {
    // Ends on the first unequal byte, or on the shorter length when one text begins the other: abc
    // and ab differ at byte 2.
    size_t at = 0;
    while (at < A.size() && at < B.size() && A[at] == B[at]) ++at;
    if (at == A.size() && at == B.size()) return "the same";
    // Starts the excerpt up to 40 bytes before the difference; the test keeps the unsigned
    // subtraction from wrapping. It never exceeds either size, so substr does not throw.
    const size_t from = at > 40 ? at - 40 : 0;
    return "differing at byte " + std::to_string(at) + ": \"" + A.substr(from, 80) + "\" and \"" + B.substr(from, 80) +
           "\"";
}

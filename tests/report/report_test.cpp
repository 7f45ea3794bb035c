// The report component: defaults, Clear, what a load keeps and takes, the
// password, files, form streaming, the settings store and the dialogs' parent form.
#include "framework/rtl/win32.h"

#include <gtest/gtest.h>

#include <memory>

#include "framework/rtl/filer.h"
#include "framework/rtl/ini_files.h"
#include "framework/rtl/registry_ini_file.h"
#include "framework/rtl/streams.h"
#include "framework/rtl/strings.h"
#include "framework/vcl/buttons.h"
#include "framework/vcl/edit_controls.h"
#include "framework/vcl/forms.h"
#include "report/support/report_resources.h"
#include "script/core/script.h"
#include "tests/report/report_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

// Answers the password prompt for as long as it lives, counting the questions.
class TPasswordAnswer {
public:
    // The lambda keeps a pointer to this object in the shared prompt hook, so the object must stay
    // where it was built for as long as the hook is set. Confirm is what the prompt returns (False
    // acts as Cancel), and Answer is written to the Password reference whatever Confirm says.
    TPasswordAnswer(bool Confirm, String Answer) {
        ReportPasswordPrompt() = [this, Confirm, Answer](TrpReport*, String& Password) {
            ++Asked;
            Password = Answer;
            return Confirm;
        };
    }
    // Sets the hook to null and does not restore an earlier one, so two answers must not overlap:
    // the end of one would silence the other. Without this the hook would call into a dead object.
    ~TPasswordAnswer() { ReportPasswordPrompt() = nullptr; }
    int Asked = 0;
};

// Changes the first match only. A missing match fails the test but does not stop it, and the text
// comes back unchanged.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// A bare component that can stand for a preview and also lend a method to an event. Handler does
// nothing because the tests only ask whether the event is assigned.
class TOwnerProbe : public TComponent {
public:
    using TComponent::TComponent;
    void Handler(TObject*) {}
};

}  // namespace

TEST(Report, StartsEmptyWithItsDefaults) {
    TrpReport report(nullptr);
    EXPECT_EQ(report.PageCount(), 0);
    // Three lines, the middle one empty, each ended by a line break, the last one too.
    EXPECT_EQ(report.ScriptText()->Text(), L"begin\r\n\r\nend.\r\n");
    EXPECT_EQ(report.ScriptLanguage(), L"PascalScript");
    EXPECT_EQ(report.PrintOptions()->Copies, 1);
    EXPECT_EQ(report.PrintOptions()->Printer, Resources().Get(L"prDefault"));
    EXPECT_EQ(report.PreviewOptions()->Zoom, 1.0L);
    // 0xFFF has the twelve lowest bits set, so buttons 0 to 11 of the set are on.
    EXPECT_EQ(report.PreviewOptions()->Buttons.Bits(), 0xFFFu);
    EXPECT_EQ(report.IniFile(), L"\\Software\\Quillsoft");
    EXPECT_EQ(report.SysVariables()->CommaText(), L"Date,Time,Page,Page#,TotalPages,TotalPages#,Line,Line#");
    EXPECT_TRUE(report.Script()->ExtendedIdentChars);
    EXPECT_TRUE(report.Script()->ModulesCreated);
    // The setter accepts the value but has no effect: the version read back is still the report's
    // own.
    report.SetVersion(L"4.0");
    EXPECT_EQ(report.Version(), L"3.20");
    EXPECT_EQ(report.DescriptionText(), Resources().Get(L"obReport"));
}

TEST(Report, ClearKeepsTheHostsSettingsAndEvents) {
    TTestReport t;
    TrpReport* r = t.Report;
    // Declared after the report's fixture, so it is destroyed first while the report still refers
    // to it. That relies on the report forgetting a preview that goes, which the next test checks.
    TOwnerProbe preview(nullptr);
    r->SetPreview(&preview);
    r->SetIniFile(L"settings.ini");
    // OnBeginDoc is a method of the host and survives Clear; OnStartReport on the next line is a
    // name kept as text, and Clear empties it like the rest of the template.
    r->OnBeginDoc = TNotifyEvent(&preview, &TOwnerProbe::Handler);
    r->OnStartReport = L"Start";
    r->SetOldStyleProgress(true);
    r->ScriptText()->SetText(L"x");
    r->PrintOptions()->Copies = 3;
    r->PreviewOptions()->OutlineWidth = 300;
    r->PreviewOptions()->Zoom = 2;
    r->Clear();
    EXPECT_EQ(r->PageCount(), 0);
    EXPECT_EQ(r->Preview(), &preview);
    EXPECT_EQ(r->IniFile(), L"settings.ini");
    EXPECT_TRUE(r->OnBeginDoc.Assigned());
    EXPECT_TRUE(r->OldStyleProgress());
    EXPECT_EQ(r->OnStartReport, L"");
    EXPECT_EQ(r->ScriptText()->Text(), L"begin\r\n\r\nend.\r\n");
    EXPECT_EQ(r->PrintOptions()->Copies, 1);
    EXPECT_EQ(r->PreviewOptions()->OutlineWidth, 120);
    EXPECT_EQ(r->PreviewOptions()->Zoom, 2);  // not among what a reset resets
}

TEST(Report, APreviewThatGoesIsForgotten) {
    TrpReport report(nullptr);
    // On the heap, so that it can be deleted while the report is still alive.
    auto* preview = new TOwnerProbe(nullptr);
    report.SetPreview(preview);
    delete preview;
    EXPECT_EQ(report.Preview(), nullptr);
}

TEST(Report, LoadingKeepsTheReportsOwnOptionsAndTakesTheTemplates) {
    TTestReport source;
    // Each value set on the source differs from the receiving report's, so the checks below can
    // tell a value that was taken from one that was kept.
    source.Report->EngineOptions()->SetMaxMemSize(50);
    source.Report->EngineOptions()->SetConvertNulls(false);
    source.Report->EngineOptions()->SetDoublePass(true);
    source.Report->PreviewOptions()->OutlineVisible = true;
    source.Report->PreviewOptions()->Modal = false;
    source.Report->SetIniFile(L"other.ini");
    source.Report->SetShowProgress(false);
    const std::string text = SaveText(source.Report);

    TrpReport report(nullptr);
    report.EngineOptions()->SetNewSilentMode(simSilent);
    report.EngineOptions()->SerializedLoading = true;
    TOwnerProbe preview(nullptr);
    report.SetPreview(&preview);
    LoadText(&report, text);
    // The receiver stays at 10 although the source had 50. The memory limit, silent mode,
    // SerializedLoading, Modal, the settings name, ShowProgress and the preview stay the
    // receiver's; ConvertNulls, DoublePass, OutlineVisible and the page come from the loaded text.
    EXPECT_EQ(report.EngineOptions()->MaxMemSize(), 10);
    EXPECT_FALSE(report.EngineOptions()->ConvertNulls());
    EXPECT_TRUE(report.EngineOptions()->DoublePass());
    EXPECT_TRUE(report.EngineOptions()->SerializedLoading);
    EXPECT_EQ(report.EngineOptions()->NewSilentMode(), simSilent);
    EXPECT_TRUE(report.PreviewOptions()->OutlineVisible);
    EXPECT_TRUE(report.PreviewOptions()->Modal);
    EXPECT_EQ(report.IniFile(), L"\\Software\\Quillsoft");
    EXPECT_TRUE(report.ShowProgress());
    EXPECT_EQ(report.Preview(), &preview);
    EXPECT_EQ(report.PageCount(), 1);
}

TEST(Report, ReadErrorsAreShownByTheSilentMode) {
    TTestReport source;
    // Both the opening and the closing tag are renamed, so the text stays well formed and the
    // unknown class is the error that is met.
    const std::string text =
        Replace(Replace(SaveText(source.Report), "<TTestBand", "<TGone"), "</TTestBand>", "</TGone>");
    TrpReport report(nullptr);
    // With simReThrow the collected read errors arrive as an exception that the test can catch.
    report.EngineOptions()->SetNewSilentMode(simReThrow);
    try {
        LoadText(&report, text);
        FAIL() << "no error shown";
    } catch (const ErpReportError& e) {
        // The expected text stops just before the line number, and only that much of the message
        // is compared, so the test does not depend on where the band stands in the text.
        const String named =
            Resources().Get(L"clErrors") + L"\r\n" + Resources().Get(L"xrCantFindClass") + L" TGone (at line ";
        EXPECT_EQ(e.Message().substr(0, named.size()), named);
    }
}

TEST(Report, ThePasswordIsStoredShiftedAndAskedOnEveryLoad) {
    TTestReport t;
    t.Report->ReportOptions()->Password = L"abc";
    const std::string text = SaveText(t.Report);
    // Each character is stored 10 codes lower: a is 97 and becomes 87, which is W; b and c become
    // X and Y.
    EXPECT_NE(text.find("ReportOptions.Password=\"WXY\""), std::string::npos) << text;
    // The shift applies to the written text only; the report in memory still holds the plain
    // password.
    EXPECT_EQ(t.Report->ReportOptions()->Password, L"abc");
    EXPECT_EQ(t.Report->ReportOptions()->PreviousPassword, L"abc");
    {
        TPasswordAnswer answer(true, L"abc");
        TrpReport report(nullptr);
        LoadText(&report, text);
        LoadText(&report, text);
        // The second load asks again although the same report has just been opened with the right
        // password.
        EXPECT_EQ(answer.Asked, 2);
        EXPECT_EQ(report.ReportOptions()->Password, L"abc");
        // One page after two loads: a load replaces the pages and does not add to them.
        EXPECT_EQ(report.PageCount(), 1);
        // The reload after a run does not ask.
        report.Reloading = true;
        LoadText(&report, text);
        // The prompt is still installed here, so it is Reloading that keeps the count at 2.
        EXPECT_EQ(answer.Asked, 2);
    }
    // A password that encodes below code 10 wraps around.
    t.Report->ReportOptions()->Password = L"\x05";
    // Code 5 less 10 is -5, which wraps to 256 - 5 = 251, or 0xFB.
    EXPECT_NE(SaveText(t.Report).find("ReportOptions.Password=\"\xFB\""), std::string::npos);
}

TEST(Report, AWrongOrCancelledPasswordRefusesTheLoadAndKeepsTheReport) {
    TTestReport source;
    source.Report->ReportOptions()->Password = L"secret";
    const std::string text = SaveText(source.Report);
    struct Case {
        const char* name;
        bool confirm;
        const wchar_t* answer;
        bool prompt;
    };
    // The cancelled case gives the right password, so its refusal comes from the False result
    // alone. In the last case no prompt is installed and the answer is not used.
    for (const Case& c : {Case{"wrong", true, L"guess", true}, Case{"cancelled", false, L"secret", true},
                          Case{"nobody to ask", true, L"", false}}) {
        SCOPED_TRACE(c.name);
        TTestReport t;
        // Makes this report differ from the source, so a load that went through would show in the
        // comparison below.
        t.Memo->SetMemoText(L"mine");
        const std::string before = SaveText(t.Report);
        std::unique_ptr<TPasswordAnswer> answer;
        // Lives for one turn of the loop, so the hook is null again when the case without a prompt
        // runs.
        if (c.prompt) answer = std::make_unique<TPasswordAnswer>(c.confirm, c.answer);
        EXPECT_THROW(LoadText(t.Report, text), ErpPasswordError);
        // Compares the whole saved text, so a refused load may not leave even a part of the report
        // cleared or replaced.
        EXPECT_EQ(SaveText(t.Report), before);
    }
}

TEST(Report, FilesMissingDamagedAndSaved) {
    qvtest::TempFolder folder;
    TTestReport t;
    TTestReport source;
    source.Report->SaveToFile(folder.File(L"good.qrt"));
    EXPECT_TRUE(t.Report->LoadFromFile(folder.File(L"good.qrt")));
    EXPECT_EQ(t.Report->FileName(), folder.File(L"good.qrt"));
    EXPECT_NE(t.Report->FindObject(L"Memo1"), nullptr);
    const std::string bytes = folder.ReadBytes(L"good.qrt");
    // rfind from position 0 can match only at the start, so this checks what the file begins with.
    EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<TrpReport Name=\"\"", 0), 0u);
    EXPECT_NE(bytes.find("\r\n  <TTestPage"), std::string::npos);

    // A missing file changes nothing: it answers False, or fails naming the file.
    const std::string before = SaveText(t.Report);
    EXPECT_FALSE(t.Report->LoadFromFile(folder.File(L"missing.qrt")));
    EXPECT_EQ(SaveText(t.Report), before);
    // The name still belongs to the last file that was really loaded, not to the last one tried.
    EXPECT_EQ(t.Report->FileName(), folder.File(L"good.qrt"));
    try {
        // The second argument turns the False answer into an exception; the report and its file
        // name must stay as they were either way.
        t.Report->LoadFromFile(folder.File(L"missing.qrt"), true);
        ADD_FAILURE() << "loaded";
    } catch (const EFOpenError& e) {
        EXPECT_NE(e.Message().find(folder.File(L"missing.qrt")), String::npos) << ToUtf8(e.Message());
    }
    EXPECT_EQ(SaveText(t.Report), before);
    EXPECT_EQ(t.Report->FileName(), folder.File(L"good.qrt"));
}

TEST(Report, FormStreamingRebuildsThePagesUnlessStoreInDFMIsOff) {
    for (bool store : {true, false}) {
        SCOPED_TRACE(store ? "stored" : "not stored");
        TTestReport t;
        t.Report->SetName(L"Report1");
        t.Report->SetStoreInDFM(store);
        t.Memo->SetBounds(1, 2, 3, 4);
        TMemoryStream stream;
        {
            // The writer has its own block so that it is finished before the stream is read.
            TWriter writer(&stream);
            writer.WriteRootComponent(t.Report);
        }
        // Writing leaves the position at the end, and the reader starts from the current position.
        stream.SetPosition(0);
        TrpReport copy(nullptr);
        TReader reader(&stream);
        reader.ReadRootComponent(&copy);
        if (store) {
            ASSERT_NE(copy.FindObject(L"Memo1"), nullptr);
            // The memo's parent is the copy's own band, while its owner is the report itself:
            // nesting and ownership are restored separately.
            EXPECT_EQ(copy.FindObject(L"Memo1")->Parent(), copy.FindObject(L"Band1"));
            EXPECT_EQ(copy.FindObject(L"Memo1")->Owner(), &copy);
            EXPECT_EQ(copy.FindObject(L"Memo1")->Height(), 4);
        } else {
            EXPECT_EQ(copy.PageCount(), 0);
        }
    }
}

TEST(Report, OpenSettingsPicksTheRegistryForSoftwareKeys) {
    TrpReport report(nullptr);
    // A key of the test's own, so the report's default settings are not touched.
    report.SetIniFile(L"\\Software\\QV420ReportTests");
    {
        std::unique_ptr<TCustomIniFile> settings(report.OpenSettings());
        ASSERT_NE(dynamic_cast<TRegistryIniFile*>(settings.get()), nullptr);
        settings->WriteString(L"Preview", L"Zoom", L"150");
        EXPECT_EQ(settings->ReadString(L"Preview", L"Zoom", L""), L"150");
        EXPECT_EQ(settings->ReadString(L"Preview", L"Missing", L"d"), L"d");
        // Removes what the test wrote, as the registry outlasts the test.
        settings->EraseSection(L"Preview");
        EXPECT_FALSE(settings->SectionExists(L"Preview"));
    }
    qvtest::TempFolder folder;
    report.SetIniFile(folder.File(L"report.ini"));
    // Declared after the folder, so the settings are released before the folder goes.
    std::unique_ptr<TCustomIniFile> settings(report.OpenSettings());
    ASSERT_NE(dynamic_cast<TIniFile*>(settings.get()), nullptr);
    settings->WriteString(L"Print", L"Copies", L"2");
    // The settings object is still open here, so the write must have reached the disk at once.
    EXPECT_TRUE(folder.Exists(L"report.ini"));
}

TEST(Report, DialogControlsWaitOnAHiddenFormThatLetsThemGoWhenItIsFreed) {
    TForm* form = DialogParentForm();
    ASSERT_NE(form, nullptr);
    // Repeated calls share one form until it is freed.
    EXPECT_EQ(DialogParentForm(), form);
    EXPECT_FALSE(form->Visible());
    std::unique_ptr<TButton> button(new TButton(nullptr));
    std::unique_ptr<TEdit> edit(new TEdit(nullptr));
    button->SetParent(form);
    edit->SetParent(form);
    // Creates the edit's window, and with it the form's, while the button is left without one, so
    // both kinds of control are tried when the form goes.
    edit->HandleNeeded();
    EXPECT_FALSE(IsWindowVisible(form->Handle()));
    // The controls belong to their dialog pages: the form lets go of them before it goes.
    FreeDialogParentForm();
    EXPECT_EQ(button->Parent(), nullptr);
    EXPECT_EQ(edit->Parent(), nullptr);
    // The edit's window was a child of the form's and cannot outlive it, so the control must no
    // longer hold a handle.
    EXPECT_FALSE(edit->HandleAllocated());
    // The old pointer is dead by now; the next call makes a new form, so freeing it does not end
    // its use.
    EXPECT_NE(DialogParentForm(), nullptr);
}

// The shipped language files against the forms they relabel: every text a
// form's relabelling reads is named in both files, so that no window keeps a
// text of the other language.
#include "tests/app/app_fixture.h"
#include "tests/app/main_window_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "app/localise_form.h"
#include "app/setup_dialogs.h"
#include "app/small_windows.h"
#include "controls/editors/buttonspin/push_button.h"
#include "controls/editors/dropdown/combo_box.h"
#include "controls/editors/textmedia/tree_view.h"
#include "framework/rtl/component.h"
#include "framework/rtl/form_resources.h"
#include "framework/rtl/ini_files.h"
#include "framework/rtl/strings.h"
#include "framework/vcl/application.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/menus.h"
#include "framework/vcl/tree_view.h"

namespace {

using qvtest::DialogDriver;

struct RelabelledForm {
    const wchar_t* name;
    bool withLists;
    // Components, by name or name prefix, whose texts are never shown, are the
    // same in every language (tone codes) or are replaced whenever the form
    // shows (a caption the title replaces, the port buttons).
    std::vector<String> untranslated;
};

// The forms the program relabels from the language file, as it relabels them.
const std::vector<RelabelledForm> kRelabelledForms = {
    {L"fMainFrm", true, {L"fMainFrm"}},
    {L"fInfoMsg", true, {}},
    {L"fChInfo", true, {L"cbfmsd"}},
    {L"fBInfoEdit", true, {}},
    {L"fBFunSet", true, {L"qxRxShape", L"qxTxShape", L"qxWhisper", L"cbBattSave", L"qxComp", L"qxScrm"}},
    {L"fPassWord", true, {}},
    {L"fTestFrequency", true, {}},
    {L"fEmbeddedMessage", true, {}},
    {L"fSetPort", true, {L"qxPort"}},
    {L"fToneOption", false, {L"rCTCSS", L"rDCSN", L"rDCSI", L"gbList"}},
    {L"fSetLanguage", false, {}},
    {L"fModel", false, {}},
    {L"fFrmAbout", false, {L"fFrmAbout"}},
    {L"fReadRadio", false, {}},
    {L"fWriteRadio", false, {}},
};

const wchar_t* const kLanguageFiles[] = {L"English.Ini", L"Chinese.Ini"};

// The keys a form's relabelling reads for a text to translate: one with a
// letter (not a separator, a number or a ratio).
std::vector<String> KeysRead(TComponent* form, bool withLists) {
    std::vector<String> keys;
    RelabelForm(form, withLists, [&](const String& key, const String& current) {
        if (std::any_of(current.begin(), current.end(), [](wchar_t c) { return IsCharAlphaW(c); })) keys.push_back(key);
        return current;
    });
    return keys;
}

bool Untranslated(const RelabelledForm& form, const String& key) {
    return std::any_of(form.untranslated.begin(), form.untranslated.end(),
                       [&](const String& name) { return key.starts_with(name); });
}

class LanguageFilesTest : public AppFixture {
protected:
    void SetUp() override { StartUp(); }
};

TEST_F(LanguageFilesTest, EveryTextAFormRelabelsIsNamedInBothFiles) {
    // MDI children are read inside a frame, as in the program.
    const std::unique_ptr<TForm> frame = MdiFrameUnlessMainForm();
    const String folder = ExtractFilePath(Application->ExeName());
    for (const RelabelledForm& entry : kRelabelledForms) {
        SCOPED_TRACE(ToUtf8(entry.name));
        TClass cls = GetClass(String(L"T") + entry.name);
        ASSERT_NE(cls, nullptr);
        const auto make = cls->FindFactory<TComponent*>();
        ASSERT_NE(make, nullptr);
        std::unique_ptr<TComponent> form(dynamic_cast<TComponent*>(make(nullptr)));
        ASSERT_NE(form, nullptr);
        ASSERT_TRUE(ReadComponentResource(form.get(), String(L"T") + entry.name));
        const std::vector<String> keys = KeysRead(form.get(), entry.withLists);
        EXPECT_FALSE(keys.empty());
        for (const wchar_t* file : kLanguageFiles) {
            SCOPED_TRACE(ToUtf8(file));
            TIniFile ini(folder + file);
            String missing;
            for (const String& key : keys)
                if (!Untranslated(entry, key) && !ini.ValueExists(entry.name, key)) missing += key + L" ";
            EXPECT_EQ("", ToUtf8(missing)) << "keys missing in the form's section";
        }
    }
}

// The keys of a shown form whose text is not the one `ini` gives: what a
// relabelling that was skipped, or read from another file, leaves.
String NotFromFile(TComponent* form, TIniFile& ini) {
    const auto entry = std::find_if(kRelabelledForms.begin(), kRelabelledForms.end(),
                                    [&](const RelabelledForm& f) { return f.name == form->Name(); });
    if (entry == kRelabelledForms.end()) return L"(not a relabelled form) ";
    String wrong;
    RelabelForm(form, entry->withLists, [&](const String& key, const String& current) {
        if (!Untranslated(*entry, key) && ini.ReadString(form->Name(), key, current) != current) wrong += key + L" ";
        return current;
    });
    return wrong;
}

TForm* ChildNamed(const String& name) {
    for (int i = 0; i < fMainFrm->MDIChildCount(); ++i)
        if (fMainFrm->MDIChildren(i)->Name() == name) return dynamic_cast<TForm*>(fMainFrm->MDIChildren(i));
    return nullptr;
}

// At the first start (no settings file, the shipped files beside the program)
// every window and dialog shows the Chinese file's labels: the main window, each
// child window as its command opens it and each dialog while it shows.
TEST_F(MainWindowTest, AFirstStartShowsTheChineseFilesLabelsInEveryWindow) {
    Start("");
    ASSERT_EQ(L"Chinese", AppState->LanguageName);
    TIniFile ini(folder.File(L"Chinese.Ini"));
    EXPECT_EQ("", ToUtf8(NotFromFile(fMainFrm, ini)));
    const struct {
        const wchar_t* item;  // the menu item whose command opens it
        const wchar_t* form;
        bool modal;
    } cases[] = {
        {L"CI0", L"fChInfo", false},       {L"RI0", L"fInfoMsg", false},          {L"E1", L"fBInfoEdit", false},
        {L"E12", L"fBFunSet", false},      {L"P0", L"fPassWord", false},          {L"N4", L"fModel", true},
        {L"C2", L"fSetPort", true},        {L"nLanguage", L"fSetLanguage", true}, {L"nAbout", L"fFrmAbout", true},
        {L"E10", L"fTestFrequency", true}, {L"E11", L"fEmbeddedMessage", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ToUtf8(c.form));
        const UINT command = MenuItem(c.item)->Command();
        if (!c.modal) {
            qvtest::PostMenuCommand(fMainFrm->Handle(), command);
            ASSERT_TRUE(qvtest::PumpUntil([&] {
                TForm* child = ChildNamed(c.form);
                return child && IsWindowVisible(child->Handle());
            }));
            EXPECT_EQ("", ToUtf8(NotFromFile(ChildNamed(c.form), ini)));
            continue;
        }
        String wrong = L"(never shown)";
        DialogDriver driver;
        driver.Then([&] { return Showing<TForm>(c.form) != nullptr; },
                    [&] {
                        TForm* dialog = Showing<TForm>(c.form);
                        wrong = NotFromFile(dialog, ini);
                        PostMessageW(dialog->Handle(), WM_CLOSE, 0, 0);
                    });
        driver.Then([&] { return !Showing<TForm>(c.form); }, [] {});
        qvtest::PostMenuCommand(fMainFrm->Handle(), command);
        ASSERT_TRUE(qvtest::PumpUntil([&] { return driver.Done(); }));
        EXPECT_FALSE(driver.TimedOut());
        EXPECT_EQ("", ToUtf8(wrong));
    }
}

// Started in Chinese and switched to English, the main window shows no
// Chinese text: the tree's channel nodes and the port panel included.
TEST_F(MainWindowTest, SwitchingFromChineseToEnglishLeavesNoChineseText) {
    Start(kChineseStart);
    TTreeNode* channels = fMainFrm->qxZN7341->Items()->GetFirstNode()->Item(1);
    ASSERT_EQ(L"信道 1", channels->Item(0)->Text());
    ASSERT_EQ(L"端口：" + AppState->PortName, PanelText(3));
    {
        DialogDriver driver;
        driver.Then([] { return Showing<TfSetLanguage>(L"fSetLanguage") != nullptr; },
                    [] { ChooseListItem(Showing<TfSetLanguage>(L"fSetLanguage")->cbLanguage, L"英文"); });
        driver.Then([] { return Showing<TfSetLanguage>(L"fSetLanguage")->cbLanguage->Text() == L"英文"; },
                    [] { qvtest::ClickControl(Showing<TfSetLanguage>(L"fSetLanguage")->btnOk->Handle()); });
        qvtest::PostMenuCommand(fMainFrm->Handle(), MenuItem(L"nLanguage")->Command());
        ASSERT_TRUE(qvtest::PumpUntil([&] { return driver.Done(); }));
    }
    ASSERT_EQ(L"English", AppState->LanguageName);
    channels = fMainFrm->qxZN7341->Items()->GetFirstNode()->Item(1);
    EXPECT_EQ(L"No. - 1", channels->Item(0)->Text());
    EXPECT_EQ(L"No. - 16", channels->Item(15)->Text());
    EXPECT_EQ(L"Port: " + AppState->PortName, PanelText(3));
    EXPECT_EQ(L"&File", MenuItem(L"nFile")->Caption());
}

}  // namespace

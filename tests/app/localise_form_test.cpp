#include "tests/app/app_fixture.h"

#include "app/localise_form.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/codepage.h"
#include "framework/rtl/component.h"
#include "framework/rtl/string_lists.h"

#include <map>

// Stand-ins named like the classes the relabelling rules name; the rules find
// them by class name along the ancestry.
namespace relabel_test {

// Holds the two texts for the control classes derived from it. Those add no members, so any
// difference in how they are relabelled comes from the class name and its ancestry.
class TTestControl : public TComponent {
    QV_CLASS(TTestControl, TComponent)
public:
    using TComponent::TComponent;
    const String& Caption() const { return caption_; }
    void SetCaption(const String& v) { caption_ = v; }
    const String& Hint() const { return hint_; }
    void SetHint(const String& v) { hint_ = v; }

private:
    String caption_, hint_;
};

class TForm : public TTestControl {
    QV_CLASS(TForm, TTestControl)
public:
    using TTestControl::TTestControl;
};
class TLabel : public TTestControl {
    QV_CLASS(TLabel, TTestControl)
public:
    using TTestControl::TTestControl;
};
class TButton : public TTestControl {
    QV_CLASS(TButton, TTestControl)
public:
    using TTestControl::TTestControl;
};
class TqxButton : public TButton {  // a descendant: relabelled as a button
    QV_CLASS(TqxButton, TButton)
public:
    using TButton::TButton;
};
class TToolButton : public TTestControl {
    QV_CLASS(TToolButton, TTestControl)
public:
    using TTestControl::TTestControl;
};
class TEdit : public TTestControl {  // no rule: keeps its texts
    QV_CLASS(TEdit, TTestControl)
public:
    using TTestControl::TTestControl;
};
class TqxTabSheet : public TTestControl {
    QV_CLASS(TqxTabSheet, TTestControl)
public:
    using TTestControl::TTestControl;
};

class TListBox : public TComponent {
    QV_CLASS(TListBox, TComponent)
public:
    using TComponent::TComponent;
    ~TListBox() override { delete items_; }
    TObject* Items() { return items_; }
    // Takes ownership: the destructor deletes the list. The pointer is replaced without deleting
    // an earlier list, so set it once per box.
    void SetItems(TObject* v) { items_ = v; }
    Integer ItemIndex() const { return index_; }
    void SetItemIndex(Integer v) { index_ = v; }

private:
    TObject* items_ = nullptr;
    Integer index_ = -1;
};
class TComboBox : public TListBox {
    QV_CLASS(TComboBox, TListBox)
public:
    using TListBox::TListBox;
};

// Puts the items one object further away than in TListBox: they are reached through the combo's
// Properties and then its Items.
class TTestComboProperties : public TPersistent {
    QV_CLASS(TTestComboProperties, TPersistent)
public:
    TTestComboProperties() = default;
    ~TTestComboProperties() override { delete items_; }
    TObject* Items() { return items_; }
    // Public because Items has no setter; the fixture assigns the list here and the destructor
    // deletes it.
    TObject* items_ = nullptr;
};
class TqxComboBox : public TComponent {
    QV_CLASS(TqxComboBox, TComponent)
public:
    using TComponent::TComponent;
    // Points at a member of the combo, so callers must not delete it or keep it after the combo is
    // gone.
    TTestComboProperties* Properties() { return &properties_; }
    Integer ItemIndex() const { return index_; }
    void SetItemIndex(Integer v) { index_ = v; }

private:
    TTestComboProperties properties_;
    Integer index_ = -1;
};

// Publishes its column count but not its cells, which are reached through the GridCellAccess
// functions the fixture installs. Cells are keyed by column, then row; with three columns the
// valid columns are 0 to 2.
class TCellGrid : public TComponent {
    QV_CLASS(TCellGrid, TComponent)
public:
    using TComponent::TComponent;
    Integer ColCount() const { return 3; }
    std::map<std::pair<Integer, Integer>, String> cells;
};

// The derived controls register nothing themselves, so their Caption and Hint are found through
// this ancestor's registration.
QV_DEFINE_CLASS(TTestControl) {
    c.Property(L"Caption", &TTestControl::Caption, &TTestControl::SetCaption);
    c.Property(L"Hint", &TTestControl::Hint, &TTestControl::SetHint);
}
QV_DEFINE_CLASS(TForm) {}
QV_DEFINE_CLASS(TLabel) {}
QV_DEFINE_CLASS(TButton) {}
QV_DEFINE_CLASS(TqxButton) {}
QV_DEFINE_CLASS(TToolButton) {}
QV_DEFINE_CLASS(TEdit) {}
QV_DEFINE_CLASS(TqxTabSheet) {}
QV_DEFINE_CLASS(TListBox) {
    // Registered with a getter alone, so new texts have to be written into the existing list, not
    // assigned as a new one.
    c.Property(L"Items", &TListBox::Items);
    c.Property(L"ItemIndex", &TListBox::ItemIndex, &TListBox::SetItemIndex);
}
QV_DEFINE_CLASS(TComboBox) {}
QV_DEFINE_CLASS(TTestComboProperties) { c.Property(L"Items", &TTestComboProperties::Items); }
QV_DEFINE_CLASS(TqxComboBox) {
    c.Property(L"Properties", &TqxComboBox::Properties);
    c.Property(L"ItemIndex", &TqxComboBox::ItemIndex, &TqxComboBox::SetItemIndex);
}
QV_DEFINE_CLASS(TCellGrid) { c.Property(L"ColCount", &TCellGrid::ColCount); }

}  // namespace relabel_test

// The tests in the stand-ins' namespace, so that their names are the ones meant.
namespace relabel_test {

template <class T>
T* Make(TComponent* owner, const String& name, const String& caption = String(), Integer tag = 0) {
    T* component = new T(owner);
    component->SetName(name);
    component->SetTag(tag);
    // Types without a caption, such as the lists and the grid, have no SetCaption; the
    // compile-time test keeps the call out of their instances, and a caption passed for them is
    // ignored.
    if constexpr (std::is_base_of_v<TTestControl, T>) component->SetCaption(caption);
    return component;
}

// The object must be a TStrings, as the cast result is used unchecked. Text ends every item with a
// line break, so items A and B give "A\r\nB\r\n".
String ItemsText(TObject* items) { return dynamic_cast<TStrings*>(items)->Text(); }

TStringList* NewItems(std::initializer_list<const wchar_t*> texts) {
    auto* items = new TStringList;
    for (const wchar_t* text : texts) items->Add(text);
    return items;
}

class LocaliseFormTest : public AppFixture {
protected:
    LocaliseFormTest() {
        AppState->AppDir = folder.Path() + L"\\";
        // The accessors are global and cast without a check, so while they are installed the grids
        // passed in must be TCellGrid. Reading a cell that was never set creates an empty one.
        GridCellAccess.Get = [](TComponent* grid, Integer col, Integer row) {
            return static_cast<TCellGrid*>(grid)->cells[{col, row}];
        };
        GridCellAccess.Set = [](TComponent* grid, Integer col, Integer row, const String& text) {
            static_cast<TCellGrid*>(grid)->cells[{col, row}] = text;
        };
        // Made first because it owns the components that follow.
        form = Make<TForm>(nullptr, L"fTest", L"Form");
        label = Make<TLabel>(form, L"lbPort", L"Port");
        button = Make<TqxButton>(form, L"btOk", L"OK");
        tool = Make<TToolButton>(form, L"tbOpen", L"Open");
        tool->SetHint(L"Open a file");
        edit = Make<TEdit>(form, L"edText", L"text");
        sheet = Make<TqxTabSheet>(form, L"tsMain", L"Main");
        list = Make<TListBox>(form, L"lbList");
        list->SetItems(NewItems({L"One", L"Two"}));
        combo = Make<TComboBox>(form, L"cbPower");
        combo->SetItems(NewItems({L"Low", L"High"}));
        // A selection other than the default -1, so that a test can see whether it survives the
        // rewriting of the items.
        combo->SetItemIndex(1);
        tones = Make<TqxComboBox>(form, L"cbTone", String(), kTagFirstItemOnly);
        tones->Properties()->items_ = NewItems({L"None", L"67.0"});
        tones->SetItemIndex(1);
        fixedList = Make<TComboBox>(form, L"cbFixed", String(), kTagNoRelabel);
        fixedList->SetItems(NewItems({L"A"}));
        grid = Make<TCellGrid>(form, L"sgTable");
        grid->cells[{1, 1}] = L"Rx";
        grid->cells[{2, 1}] = L"Tx";
    }
    // Clears the global accessors so that they don't outlast this fixture, then deletes the form,
    // which frees the components it owns.
    ~LocaliseFormTest() override {
        GridCellAccess = {};
        delete form;
    }

    // Writes UTF-8 with a byte order mark. The name matches the "Test" the tests pass to
    // LocaliseForm.
    void WriteLanguage(const String& text) {
        folder.WriteBytes(L"Test.Ini", std::string(Utf8ByteOrderMark) + StringToCodePage(text, CodePageUtf8));
    }

    qvtest::TempFolder folder;
    TForm* form;
    TLabel* label;
    TqxButton* button;
    TToolButton* tool;
    TEdit* edit;
    TqxTabSheet* sheet;
    TListBox* list;
    TComboBox* combo;
    TqxComboBox* tones;
    TComboBox* fixedList;
    TCellGrid* grid;
};

// The value "no" marks entries that must not be applied: a class without a rule, an item after the
// first in cbTone, the list tagged against relabelling, and a key repeated in another form's
// section.
const wchar_t kFullLanguage[] =
    L"[fTest]\r\nfTest.Caption=窗口\r\nlbPort.Caption=端口\r\nbtOk.Caption=确定\r\n"
    L"tbOpen.Caption=打开\r\ntbOpen.Hint=打开文件\r\nedText.Caption=no\r\ntsMain.Caption=主页\r\n"
    L"lbList.0=一\r\nlbList.1=二\r\ncbPower.0=低\r\ncbPower.1=高\r\ncbTone.0=无\r\ncbTone.1=no\r\n"
    L"cbFixed.0=no\r\nsgTable.1=接收\r\nsgTable.2=发射\r\n[Other]\r\nlbPort.Caption=no\r\n";

TEST_F(LocaliseFormTest, RelabelsByClassRules) {
    WriteLanguage(kFullLanguage);
    LocaliseForm(form, L"Test", true);
    EXPECT_EQ(form->Caption(), L"窗口");
    EXPECT_EQ(label->Caption(), L"端口");
    EXPECT_EQ(button->Caption(), L"确定");
    EXPECT_EQ(tool->Caption(), L"打开");
    EXPECT_EQ(tool->Hint(), L"打开文件");
    EXPECT_EQ(edit->Caption(), L"text");  // no rule for its class
    EXPECT_EQ(sheet->Caption(), L"主页");
    EXPECT_EQ(ItemsText(list->Items()), L"一\r\n二\r\n");
    EXPECT_EQ(ItemsText(combo->Items()), L"低\r\n高\r\n");
    // Replacing the items must leave the selected index as the fixture set it.
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(ItemsText(tones->Properties()->Items()), L"无\r\n67.0\r\n");  // first item only
    EXPECT_EQ(tones->ItemIndex(), 1);
    EXPECT_EQ(ItemsText(fixedList->Items()), L"A\r\n");  // Tag -2
    // The extra parentheses are needed because the macro would otherwise split its arguments at
    // the commas inside the braces.
    EXPECT_EQ(grid->cells[(std::pair<Integer, Integer>{1, 1})], L"接收");
    EXPECT_EQ(grid->cells[(std::pair<Integer, Integer>{2, 1})], L"发射");
}

// Uses the same file as the full test, so the combos keep their texts because of the flag and not
// for want of keys.
TEST_F(LocaliseFormTest, WithoutListsOnlyListBoxesTakeItems) {
    WriteLanguage(kFullLanguage);
    LocaliseForm(form, L"Test", false);
    EXPECT_EQ(label->Caption(), L"端口");
    EXPECT_EQ(ItemsText(list->Items()), L"一\r\n二\r\n");
    EXPECT_EQ(ItemsText(combo->Items()), L"Low\r\nHigh\r\n");
    EXPECT_EQ(ItemsText(tones->Properties()->Items()), L"None\r\n67.0\r\n");
}

TEST_F(LocaliseFormTest, MissingFileSectionOrKeysKeepTheTexts) {
    LocaliseForm(form, L"Test", true);  // no file
    EXPECT_EQ(form->Caption(), L"Form");
    EXPECT_EQ(label->Caption(), L"Port");

    // Written without a byte order mark and with a single key, so one label changes while the
    // other texts must stay as the fixture made them.
    folder.WriteBytes(L"Test.Ini", StringToCodePage(L"[fTest]\r\nlbPort.Caption=端口\r\n", CodePageChinese));
    LocaliseForm(form, L"Test", true);
    EXPECT_EQ(label->Caption(), L"端口");  // code page 936 file
    EXPECT_EQ(form->Caption(), L"Form");
    EXPECT_EQ(button->Caption(), L"OK");
    EXPECT_EQ(tool->Hint(), L"Open a file");
    EXPECT_EQ(ItemsText(combo->Items()), L"Low\r\nHigh\r\n");
    EXPECT_EQ(grid->cells[(std::pair<Integer, Integer>{1, 1})], L"Rx");
}

}  // namespace relabel_test

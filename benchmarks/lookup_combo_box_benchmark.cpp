// The lookup combo box over 10,000 records of a data set: dropping it down and
// typing five characters of one record's text (each narrows the list by
// incremental filtering and completes the text), then closing it; against, as
// the baseline, the combo box holding the same 10,000 texts as items, dropped
// down and typed into the same way. Keys are handed to the control in this
// process as the message loop hands them on, each followed by painting what
// changed; the drop-down is waited for through the message loop.
#include "controls/data/lookup/lookup_combo_box.h"
#include "controls/editors/dropdown/combo_box.h"
#include "framework/data/data_link.h"
#include "framework/data/field_types.h"
#include "framework/data/record_set.h"
#include "framework/rtl/units.h"
#include "framework/vcl/application.h"
#include "framework/vcl/forms.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>

#include "benchmarks/timing.h"

namespace {

constexpr int kRecords = 10000;
constexpr int kRuns = 5;
constexpr int kTyped = 5;

// Five letters and the record number: every prefix of the letters narrows the list.
String RecordText(std::minstd_rand& ARandom, int AIndex) {
    String text;
    for (int i = 0; i < 5; ++i) text += static_cast<wchar_t>(L'A' + ARandom() % 26);
    wchar_t number[16];
    std::swprintf(number, 16, L" %05d", AIndex);
    return text + number;
}

void Deliver(HWND AWindow, UINT AMessage, WPARAM AWParam, LPARAM ALParam) {
    MSG msg{AWindow, AMessage, AWParam, ALParam, static_cast<DWORD>(GetMessageTime()), {}};
    if (!Application->IsKeyMsg(msg)) DispatchMessageW(&msg);
}

void PressKey(HWND AWindow, WORD AKey) {
    const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyW(AKey, MAPVK_VK_TO_VSC)) << 16;
    Deliver(AWindow, WM_KEYDOWN, AKey, scan | 1);
    Deliver(AWindow, WM_KEYUP, AKey, scan | static_cast<LPARAM>(0xC0000001));
}

void TypeCharacter(HWND AWindow, wchar_t AChar) {
    const WPARAM key = LOBYTE(VkKeyScanW(AChar));
    const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyW(static_cast<UINT>(key), MAPVK_VK_TO_VSC)) << 16;
    Deliver(AWindow, WM_KEYDOWN, key, scan | 1);
    Deliver(AWindow, WM_CHAR, AChar, scan | 1);
    Deliver(AWindow, WM_KEYUP, key, scan | static_cast<LPARAM>(0xC0000001));
}

// Drops AEdit down with F4, types the first five characters of AText and
// paints after each step; closes with Esc and empties the editor untimed.
double DropDownAndType(TForm* AForm, TqxCustomDropDownEdit* AEdit, const String& AText) {
    HWND inner = AEdit->InnerControl()->Handle();
    const double ms = bench::Milliseconds([&] {
        PressKey(inner, VK_F4);
        while (!AEdit->DroppedDown()) Application->ProcessMessages();
        Application->ProcessMessages();
        RedrawWindow(AEdit->PopupWindow()->Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        for (int i = 0; i < kTyped; ++i) {
            TypeCharacter(inner, static_cast<wchar_t>(towlower(AText[static_cast<size_t>(i)])));
            RedrawWindow(AForm->Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
            RedrawWindow(AEdit->PopupWindow()->Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        }
    });
    PressKey(inner, VK_ESCAPE);
    while (AEdit->DroppedDown()) Application->ProcessMessages();
    AEdit->SetEditValue(Null);
    Application->ProcessMessages();
    return ms;
}

}  // namespace

int main() {
    InitializeUnits();
    std::minstd_rand random(11);  // the same texts in every run
    std::vector<String> texts;
    for (int i = 0; i < kRecords; ++i) texts.push_back(RecordText(random, i));

    TADODataSet dataSet(nullptr);
    auto* id = new TIntegerField(&dataSet);
    id->SetFieldName(L"ID");
    id->SetDataSet(&dataSet);
    auto* name = new TStringField(&dataSet);
    name->SetFieldName(L"Name");
    name->SetSize(20);
    name->SetDataSet(&dataSet);
    dataSet.CreateDataSet();
    for (int i = 0; i < kRecords; ++i) {
        dataSet.Append();
        id->SetAsInteger(i);
        name->SetAsString(texts[static_cast<size_t>(i)]);
        dataSet.Post();
    }
    dataSet.First();
    TDataSource source(nullptr);
    source.SetDataSet(&dataSet);

    auto* form = CreateForm<TForm>(nullptr);
    form->SetBounds(0, 0, 500, 400);
    auto* lookup = new TqxLookupComboBox(form);
    lookup->SetParent(form);
    lookup->SetBounds(10, 10, 200, 24);
    lookup->Properties()->SetListSource(&source);
    lookup->Properties()->SetKeyFieldNames(L"ID");
    lookup->Properties()->SetListFieldNames(L"Name");
    auto* combo = new TqxComboBox(form);
    combo->SetParent(form);
    combo->SetBounds(250, 10, 200, 24);
    combo->Properties()->Items()->BeginUpdate();
    for (const String& text : texts) combo->Properties()->Items()->Add(text);
    combo->Properties()->Items()->EndUpdate();
    form->Show();
    Application->ProcessMessages();

    std::vector<double> lookupTimes, comboTimes;
    for (int run = 0; run < kRuns; ++run) {
        const String& text = texts[static_cast<size_t>((run * 7919) % kRecords)];
        lookup->SetFocus();
        Application->ProcessMessages();
        lookupTimes.push_back(DropDownAndType(form, lookup, text));
        combo->SetFocus();
        Application->ProcessMessages();
        comboTimes.push_back(DropDownAndType(form, combo, text));
    }
    const double lookupMs = bench::Median(lookupTimes);
    const double comboMs = bench::Median(comboTimes);
    std::printf("drop down and type %d characters over %d records (median of %d)\n", kTyped, kRecords, kRuns);
    std::printf("%-32s %8.1f ms\n", "lookup combo box", lookupMs);
    std::printf("%-32s %8.1f ms\n", "combo box (baseline)", comboMs);
    std::printf("%-32s %8.2fx\n", "ratio", comboMs > 0 ? lookupMs / comboMs : 0.0);
    delete form;
    return 0;
}

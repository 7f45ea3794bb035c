// Typing into the text editor: 10,000 characters as key-down and key-up
// messages through the message loop (which makes the characters), into a
// TqxTextEdit with 200 lookup items (each typed word is searched incrementally
// and completed), into the same editor without items, and, as the baseline,
// into the framework's plain edit control. The text is emptied from code
// before each word.
#include "controls/editcore/text_edit.h"
#include "framework/rtl/units.h"
#include "framework/vcl/application.h"
#include "framework/vcl/forms.h"

#include <chrono>
#include <functional>
#include <random>
#include <cstdio>
#include <string>

namespace {

constexpr int kCharacters = 10000;
constexpr int kItems = 200;

void Pump() { Application->ProcessMessages(); }

String ItemText(int AIndex) {
    wchar_t buffer[16];
    std::swprintf(buffer, 16, L"Item %03d", AIndex);
    return buffer;
}

// Types kCharacters characters as words "item NNN " into AWindow; AClear empties the control.
double CharactersPerSecond(HWND AWindow, const std::function<void()>& AClear) {
    std::minstd_rand pick(7);  // the same words in every run
    int typed = 0;
    const auto start = std::chrono::steady_clock::now();
    while (typed < kCharacters) {
        AClear();
        String word = L"item " + ItemText(static_cast<int>(pick() % kItems)).substr(5) + L" ";
        for (wchar_t c : word) {
            if (typed == kCharacters) break;
            const SHORT scan = VkKeyScanW(c);
            const WPARAM key = LOBYTE(scan);
            // The message loop translates the key into its character, as for real typing.
            PostMessageW(AWindow, WM_KEYDOWN, key, 1);
            PostMessageW(AWindow, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001));
            Pump();
            ++typed;
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return kCharacters / seconds;
}

}  // namespace

int main() {
    InitializeUnits();
    auto* form = CreateForm<TForm>(nullptr);
    form->SetBounds(0, 0, 400, 200);

    auto* withItems = new TqxTextEdit(form);
    withItems->SetParent(form);
    withItems->SetBounds(10, 10, 300, 24);
    for (int i = 0; i < kItems; ++i) withItems->Properties()->LookupItems()->Add(ItemText(i));

    auto* withoutItems = new TqxTextEdit(form);
    withoutItems->SetParent(form);
    withoutItems->SetBounds(10, 50, 300, 24);

    auto* plain = new TEdit(form);
    plain->SetParent(form);
    plain->SetBounds(10, 90, 300, 24);

    form->Show();
    Pump();

    const auto measure = [&](TWinControl* AFocus, TWinControl* AControl) {
        AFocus->SetFocus();
        Pump();
        return CharactersPerSecond(AFocus->Handle(), [AControl] { AControl->SetText(L""); });
    };
    const double items = measure(withItems->InnerControl(), withItems);
    const String sample = withItems->Text();
    const double noItems = measure(withoutItems->InnerControl(), withoutItems);
    const double baseline = measure(plain, plain);
    std::printf("text editor, %d lookup items   %9.0f characters/s  (last word shown: \"%ls\")\n", kItems, items,
                sample.c_str());
    std::printf("text editor, no lookup items   %9.0f characters/s\n", noItems);
    std::printf("plain edit control (baseline)  %9.0f characters/s  (%d characters each)\n", baseline, kCharacters);
    delete form;
    FinalizeUnits();
    return 0;
}

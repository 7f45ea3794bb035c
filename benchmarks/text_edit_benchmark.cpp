// The text editor's own work per keystroke: 500 characters typed as words
// into a TqxTextEdit with 200 lookup items (each word is searched incrementally
// and completed), into the same editor without items and, as the baseline, into
// the framework's plain edit control. Each keystroke is a key-down, its
// character and a key-up, handed to the control in this process as the message
// loop hands them on (the application's key pre-processing, then the window
// procedure), followed by painting what changed. The message queue is left
// out: under Wine, synthetic input through it is timed by the queue and the
// display server rather than by the editor. The text is emptied from code before
// each word, outside the timing.
#include "controls/editcore/text_edit.h"
#include "framework/rtl/units.h"
#include "framework/vcl/application.h"
#include "framework/vcl/forms.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <string>

namespace {

constexpr int kCharacters = 500;
constexpr int kItems = 200;

using Clock = std::chrono::steady_clock;

String ItemText(int AIndex) {
    wchar_t buffer[16];
    std::swprintf(buffer, 16, L"Item %03d", AIndex);
    return buffer;
}

// One message as the message loop treats it after taking it from the queue.
void Deliver(HWND AWindow, UINT AMessage, WPARAM AWParam, LPARAM ALParam) {
    MSG msg{AWindow, AMessage, AWParam, ALParam, static_cast<DWORD>(GetMessageTime()), {}};
    if (!Application->IsKeyMsg(msg)) DispatchMessageW(&msg);
}

struct TTiming {
    double keys = 0;   // seconds handling the key messages
    double paint = 0;  // seconds painting what they changed
    double Total() const { return keys + paint; }
};

// Types kCharacters characters as words "item NNN " into AWindow, a child of
// AForm; AClear empties the control.
TTiming Type(HWND AForm, HWND AWindow, const std::function<void()>& AClear) {
    std::minstd_rand pick(7);  // the same words in every run
    TTiming timing;
    int typed = 0;
    while (typed < kCharacters) {
        AClear();
        RedrawWindow(AForm, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        const String word = L"item " + ItemText(static_cast<int>(pick() % kItems)).substr(5) + L" ";
        for (wchar_t c : word) {
            if (typed == kCharacters) break;
            const WPARAM key = LOBYTE(VkKeyScanW(c));
            const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyW(static_cast<UINT>(key), MAPVK_VK_TO_VSC)) << 16;
            const auto start = Clock::now();
            Deliver(AWindow, WM_KEYDOWN, key, scan | 1);
            Deliver(AWindow, WM_CHAR, c, scan | 1);
            Deliver(AWindow, WM_KEYUP, key, scan | static_cast<LPARAM>(0xC0000001));
            const auto handled = Clock::now();
            RedrawWindow(AForm, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
            const auto painted = Clock::now();
            timing.keys += std::chrono::duration<double>(handled - start).count();
            timing.paint += std::chrono::duration<double>(painted - handled).count();
            ++typed;
        }
    }
    return timing;
}

void Report(const char* AName, const TTiming& ATiming) {
    const double perKey = 1e6 / kCharacters;
    std::printf("%-30s %7.1f us per keystroke (keys %6.1f, painting %6.1f)\n", AName, ATiming.Total() * perKey,
                ATiming.keys * perKey, ATiming.paint * perKey);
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
    Application->ProcessMessages();

    const auto measure = [&](TWinControl* AFocus, TWinControl* AControl) {
        AFocus->SetFocus();
        Application->ProcessMessages();
        const TTiming timing = Type(form->Handle(), AFocus->Handle(), [AControl] { AControl->SetText(L""); });
        Application->ProcessMessages();
        return timing;
    };
    const TTiming items = measure(withItems->InnerControl(), withItems);
    const String sample = withItems->Text();
    const TTiming noItems = measure(withoutItems->InnerControl(), withoutItems);
    const TTiming baseline = measure(plain, plain);
    char withItemsName[40];
    std::snprintf(withItemsName, sizeof withItemsName, "text editor, %d lookup items", kItems);
    Report(withItemsName, items);
    Report("text editor, no lookup items", noItems);
    Report("plain edit control (baseline)", baseline);
    std::printf("(%d keystrokes each; the last word in the editor with items: \"%ls\")\n", kCharacters, sample.c_str());
    delete form;
    FinalizeUnits();
    return 0;
}

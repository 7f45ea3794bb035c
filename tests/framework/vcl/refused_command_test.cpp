// A command given by a shortcut that a field refuses says why each time it is
// given, and once however often the command meets the refusal.
#include "tests/framework/vcl/window_fixture.h"

#include <exception>
#include <string>
#include <vector>

#include "framework/vcl/menus.h"
#include "framework/vcl/std_controls.h"

using qvtest::PumpUntil;

namespace {

// A command that settles the form's field twice (as a store settles it, then
// runs the command that settles it again): the field refuses both times.
class TRefusingCommand : public TObject {
public:
    TForm* form = nullptr;
    TWinControl* field = nullptr;
    int given = 0;
    void Run(TObject*) {
        ++given;
        for (int i = 0; i < 2; ++i) form->ReturnToRefusedControl(field, std::make_exception_ptr(Exception(L"Refused")));
    }
};

// The key pressed twice as one stream of real input, with the modifier (0 for
// none) held from before the first press to after the second, as a user holds
// Ctrl and taps S twice: the modifier goes down once.
void PressTwiceHolding(WORD Modifier, WORD Key) {
    std::vector<INPUT> inputs;
    const auto add = [&](WORD key, bool up) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = key;
        input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        inputs.push_back(input);
    };
    if (Modifier) add(Modifier, false);
    for (int i = 0; i < 2; ++i) {
        add(Key, false);
        add(Key, true);
    }
    if (Modifier) add(Modifier, true);
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

}  // namespace

// The shortcut's keys are taken by the application's loop and reach no window:
// pressed again, with nothing else between (F5 alone, or S twice while Ctrl is
// held), the command is a new one and its refusal shows again, once.
TEST_F(WindowTest, ARefusedShortcutSaysWhyEachTimeItIsGiven) {
    struct Way {
        const char* name;
        TShortCut shortCut;
        WORD held;  // a modifier held through both presses, 0 for none
        WORD key;
    };
    const Way ways[] = {
        {"F5", ShortCut(VK_F5, {}), 0, VK_F5},
        {"Ctrl held, S twice", ShortCut('S', {ssCtrl}), VK_CONTROL, 'S'},
    };
    TForm* form = NewForm(300, 200);
    auto* edit = new TEdit(form);
    edit->SetParent(form);
    edit->SetBounds(10, 10, 120, 24);
    auto* menu = new TMainMenu(form);
    auto* file = new TMenuItem(form);
    file->SetCaption(L"&File");
    menu->Items()->Add(file);
    auto* item = new TMenuItem(form);
    item->SetCaption(L"&Store");
    file->Add(item);
    form->SetMenu(menu);
    TRefusingCommand command;
    command.form = form;
    command.field = edit;
    item->OnClick = TNotifyEvent(&command, &TRefusingCommand::Run);
    form->Show();
    ASSERT_TRUE(qvtest::ShowInFront(form->Handle()));
    edit->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return edit->Focused(); }));
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        item->SetShortCut(way.shortCut);
        command.given = 0;
        reported.clear();
        PressTwiceHolding(way.held, way.key);
        EXPECT_TRUE(PumpUntil([&] { return command.given == 2 && GetKeyState(VK_CONTROL) >= 0; }));
        qvtest::PumpPending();
        EXPECT_EQ(2, command.given);
        EXPECT_EQ((std::vector<std::wstring>{L"Refused", L"Refused"}), reported);
        EXPECT_TRUE(edit->Focused());
    }
}

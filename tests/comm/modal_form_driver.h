// Drives the port selection form while it is shown modally, through the test
// support's dialog driver (every wait bounded).
#pragma once

#include "framework/rtl/win32.h"

#include <functional>

#include "comm/com_select_form.h"
#include "framework/vcl/buttons.h"
#include "framework/vcl/list_controls.h"
#include "framework/vcl/screen.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/screen_forms.h"

// Runs `action` on the port selection form once it is shown modally.
class ModalFormDriver {
public:
    explicit ModalFormDriver(std::function<void(TComSelectForm&)> action) {
        driver_.Then([this] { return (form_ = ShownForm()) != nullptr; }, [this, action] { action(*form_); });
    }
    bool Ran() const { return driver_.Done(); }

private:
    static TComSelectForm* ShownForm() {
        return qvtest::ScreenForm<TComSelectForm>(
            [](TComSelectForm& form) { return form.FormState().Contains(fsModal) && IsWindowVisible(form.Handle()); });
    }

    qvtest::DialogDriver driver_;
    TComSelectForm* form_ = nullptr;
};

inline void Click(TButton* button) { SendMessageW(button->Handle(), BM_CLICK, 0, 0); }

inline int ItemOf(TComSelectForm& form, const String& text) { return form.PortsComboBox->Items()->IndexOf(text); }

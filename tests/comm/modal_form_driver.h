// Drives the port selection form while it is shown modally: a timer firing
// inside its modal loop finds the form and runs an action that sends messages
// to its controls.
#pragma once

#include "framework/rtl/win32.h"

#include <functional>

#include "comm/com_select_form.h"
#include "framework/vcl/buttons.h"
#include "framework/vcl/list_controls.h"
#include "framework/vcl/screen.h"
#include "framework/vcl/timer.h"

// Runs `action` on the port selection form once it is shown modally.
class ModalFormDriver : public TObject {
public:
    explicit ModalFormDriver(std::function<void(TComSelectForm&)> action) : action_(std::move(action)) {
        timer_.SetInterval(10);
        timer_.SetOnTimer(TNotifyEvent(this, &ModalFormDriver::Tick));
    }
    bool Ran() const { return ran_; }

private:
    void Tick(TObject*) {
        for (int i = 0; i < Screen->FormCount(); ++i) {
            auto* form = dynamic_cast<TComSelectForm*>(Screen->Forms(i));
            if (form == nullptr || !form->FormState().Contains(fsModal) || !IsWindowVisible(form->Handle())) continue;
            timer_.SetEnabled(false);
            ran_ = true;
            action_(*form);
            return;
        }
    }

    std::function<void(TComSelectForm&)> action_;
    TTimer timer_{nullptr};
    bool ran_ = false;
};

inline void Click(TButton* button) { SendMessageW(button->Handle(), BM_CLICK, 0, 0); }

inline int ItemOf(TComSelectForm& form, const String& text) { return form.PortsComboBox->Items()->IndexOf(text); }

// A form read from its form resource but left hidden and without a window,
// whatever its resource says (an MDI child would show at once): for reading
// the texts of a window the user has not opened.
#pragma once

#include "framework/rtl/scope_guard.h"
#include "framework/vcl/forms.h"

namespace form_detail {
// Read by TCustomForm::AfterConstruction, which clears it at once.
extern thread_local bool createHidden;
}  // namespace form_detail

template <class T>
T* CreateHiddenForm(TComponent* AOwner) {
    form_detail::createHidden = true;
    TScopeExit reset([] { form_detail::createHidden = false; });
    return CreateForm<T>(AOwner);
}

// Whether an object is of a class: what the styler and the control subclasses share.
#pragma once

#include "framework/rtl/object.h"

template <class T>
bool Is(const TObject* object) {
    return dynamic_cast<const T*>(object) != nullptr;
}

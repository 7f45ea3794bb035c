// Whether a component's freeing has begun, for the popup window and its hooks.
#pragma once

#include "framework/rtl/component.h"

inline bool IsBeingFreed(const TComponent* AComponent) { return AComponent->ComponentState().Contains(csDestroying); }

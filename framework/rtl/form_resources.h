// Form resources: form files compiled into the program as RCDATA resources named
// by their form class (cmake: every *.form beside an area's code or tests).
#pragma once

#include "framework/rtl/component.h"

// Reads into Instance the form resources of its class and of its ancestors below
// RootAncestor, ancestors first (each resource named by its class name). False
// when none of them has a resource. Errors of a resource raise EReadError naming
// the resource.
bool InitInheritedComponent(TComponent* Instance, TClass RootAncestor);

// Reads the resource of that name (text or stream form) into Instance; false when
// the program has no such resource.
bool ReadComponentResource(TComponent* Instance, const String& ResourceName);

// Raising a compile error, as the expression builder and the compiler do.
#pragma once

#include "script/core/expression_builder.h"

[[noreturn]] inline void Fail(const String& message) { throw EscCompileError(message); }

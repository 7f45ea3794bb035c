// Type codes of type names and the rule that decides whether a value of one
// type may be assigned to another.
#pragma once

#include "framework/rtl/system.h"
#include "script/core/symbols.h"

// The type code of the symbol that `scope` finds for the name; tcClass when it
// finds none (or there is no scope), so an unregistered name is taken for a class.
TscTypeCode TypeCodeOf(const String& typeName, const IscSymbolScope* scope);

// Whether a value of `source` may be assigned to `target` (symbols or
// expressions, by type code and type name):
//   Integer     <- Integer, Variant, Enum          Boolean <- Boolean, Variant
//   Float       <- Integer, Float, Variant         Char, String <- Char, String, Variant
//   Class       <- Variant; Class when both names are registered host classes and
//                  the source's class is the target's or descends from it
//   Array       <- Array, Variant                  Variant <- anything
//   Enum        <- Enum of the same name (case ignored), Integer, Variant
//   Constructor <- nothing
// Type names are compared in their first 32 characters.
bool IsCompatible(const TscCustomVariable& target, const TscCustomVariable& source, const IscSymbolScope* scope);

// A string list that is also a TObject, standing in for a published Items
// property; its own unit, like app/string_items.cpp.
#pragma once

#include "framework/rtl/system.h"

#include <initializer_list>

class TObject;

TObject* NewTestItems(std::initializer_list<const wchar_t*> texts);
String TestItemsText(TObject* items);  // lines joined by CR LF

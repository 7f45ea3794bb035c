/*
 * Builds a string list that is handed around as a TObject and read back by a cross-cast between
 * its two bases.
 */
#include "tests/app/test_items.h"

#include "framework/rtl/object.h"
#include "framework/rtl/string_lists.h"

namespace {

class TTestItems : public TObject, public TStringList {};

}  // namespace

TObject* NewTestItems(std::initializer_list<const wchar_t*> texts) {
    auto* items = new TTestItems;
    for (const wchar_t* text : texts) items->Add(text);
    return items;
}

String TestItemsText(TObject* items) { return dynamic_cast<TStrings*>(items)->Text(); }

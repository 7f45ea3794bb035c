/*
 * Rewrites string list items through a callback and does nothing when the object is null or
 * another type.
 */
#include "app/string_items.h"

#include "framework/rtl/object.h"
#include "framework/rtl/string_lists.h"

#include <algorithm>

void RelabelStringItems(TObject* object, Integer last,
                        const std::function<String(Integer, const String&)>& relabel) {
    auto* items = dynamic_cast<TStrings*>(object);
    if (!items) return;
    // With 3 items, a last of 10 covers all 3 and a last of 0 none.
    const Integer count = last < 0 ? items->Count() : std::min(last, items->Count());
    for (Integer i = 0; i < count; ++i) {
        const String current = items->Strings(i);
        const String text = relabel(i, current);
        if (text != current) items->SetStrings(i, text);
    }
}

// Field names into a string list. Kept apart: the string list header and the
// event header both declare TNotifyEvent, so no file can include both.
#include <vector>

#include "framework/rtl/string_lists.h"

void AddFieldNamesTo(TStrings* List, const std::vector<String>& Names) {
    List->BeginUpdate();
    try {
        List->Clear();
        for (const String& name : Names) List->Add(name);
    } catch (...) {
        List->EndUpdate();
        throw;
    }
    List->EndUpdate();
}

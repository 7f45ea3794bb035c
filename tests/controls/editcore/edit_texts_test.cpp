// The editors' text table: every entry present once and fetched through the
// library's substitution.
#include "controls/editcore/edit_texts.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Checks the table as a whole, then single texts. The set rejects a second insert of the same
// name, so a duplicate fails with its name printed; an entry added to or taken from the table
// needs the 95 changed too.
TEST(EditTexts, TableHoldsEveryEntryOnce) {
    const auto table = EditTextTable();
    EXPECT_EQ(table.size(), 95u);
    std::set<String> names;
    for (const ResourceString* text : table) EXPECT_TRUE(names.insert(text->Name).second) << ToUtf8(text->Name);
    EXPECT_EQ(GetEditText(sqxEditInvalidInputValue), L"Invalid input value. Use escape key to abandon changes");
    EXPECT_EQ(GetEditText(sqxSEditRepositorySpinItem), L"SpinEdit|Represents a spin editor");
    EXPECT_EQ(GetEditText(sqxRegExprIncorrectSpace), L"The space character is not allowed after '\\'");
    EXPECT_EQ(GetEditText(sqxCheckBoxDisplayGrayed), L"");
}

TEST(EditTexts, PassThroughTheResourceStringHook) {
    const TResourceStringHook saved = ResourceStringHook;
    // For "now" the hook leaves result alone, and the text must come back unchanged.
    ResourceStringHook = [](const String& text, String& result) {
        if (text == L"today") result = L"\x4ECA\x5929";
    };
    EXPECT_EQ(GetEditText(sqxDateToday), L"\x4ECA\x5929");
    EXPECT_EQ(GetEditText(sqxDateNow), L"now");
    ResourceStringHook = saved;
}

}  // namespace

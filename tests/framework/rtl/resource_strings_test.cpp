/*
 * Checks that a resource string's text is resolved when it is used, so a change of hook shows at
 * the next load.
 */
#include "framework/rtl/resource_strings.h"

#include <gtest/gtest.h>

namespace {

QV_RESOURCE_STRING(sTestInvalidValue, L"The edit value is invalid");

TEST(ResourceStringsTest, FetchedOnUseThroughTheHook) {
    EXPECT_STREQ(sTestInvalidValue.Name, L"sTestInvalidValue");
    EXPECT_EQ(LoadResString(sTestInvalidValue), L"The edit value is invalid");
    // Writes the result only for the text it knows; other strings keep their own.
    ResourceStringHook = [](const String& text, String& result) {
        if (text == L"The edit value is invalid") result = L"\u7f16\u8f91\u503c\u65e0\u6548";
    };
    EXPECT_EQ(LoadResString(sTestInvalidValue), L"\u7f16\u8f91\u503c\u65e0\u6548");
    ResourceStringHook = [](const String&, String&) {};  // a hook that leaves the text
    EXPECT_EQ(LoadResString(sTestInvalidValue), L"The edit value is invalid");
    // The hook is global, so it is removed before other tests run.
    ResourceStringHook = nullptr;
    EXPECT_EQ(LoadResString(sTestInvalidValue), L"The edit value is invalid");
}

}  // namespace

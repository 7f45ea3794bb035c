/*
 * Checks that wide text survives a trip through UTF-8 and that an exception offers its message
 * both as wide text and as UTF-8.
 */
#include "framework/rtl/system.h"

#include <gtest/gtest.h>

namespace {

TEST(SystemTest, TextCrossesUtf8BothWays) {
    // The last sample lies beyond U+FFFF, so 16-bit wide characters hold it as a surrogate pair.
    const String samples[] = {L"", L"QV-420", L"\u4fe1\u9053 1", L"\U0001F4FB radio"};
    for (const String& sample : samples) {
        EXPECT_EQ(FromUtf8(ToUtf8(sample)), sample);
    }
    EXPECT_EQ(ToUtf8(L"\u4fe1"), "\xe4\xbf\xa1");
}

TEST(SystemTest, ExceptionCarriesItsMessage) {
    try {
        throw Exception(L"\u9891\u7387 out of range");
    } catch (const std::exception& caught) {
        EXPECT_STREQ(caught.what(), "\xe9\xa2\x91\xe7\x8e\x87 out of range");
        auto& exception = dynamic_cast<const Exception&>(caught);
        EXPECT_EQ(exception.Message(), L"\u9891\u7387 out of range");
    }
    // Asking what() before the change would expose a narrow text kept from the first call.
    Exception changed(L"first");
    (void)changed.what();
    changed.SetMessage(L"second");
    EXPECT_STREQ(changed.what(), "second");
}

}  // namespace

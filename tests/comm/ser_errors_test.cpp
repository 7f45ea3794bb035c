// Result codes, their texts and the exception classes they raise.
#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>

#include "comm/ser_exceptions.h"

namespace {

// The sign is dropped for the lookup, so a positive number and the negative result code share one
// text: 2007 and -2007 both give the text for a device that is not open.
TEST(SerErrorTextTest, HoldsEveryCodeAndFindsTextsByAbsoluteValue) {
    EXPECT_EQ(ErrorTextCount(), 892);
    EXPECT_EQ(ErrorText(0), L"OK");
    EXPECT_EQ(ErrorText(2007), L"ie_NOpen - device not open");
    EXPECT_EQ(ErrorText(-2007), L"ie_NOpen - device not open");
    EXPECT_EQ(ErrorText(-2001), L"ie_BadId - Specified comport doesn't exist");
    EXPECT_EQ(ErrorText(-2011), L"The ComNumber property of the TSerComPort has not been set");
    EXPECT_EQ(ErrorText(-3006), L"Output buffer too small for block");
    EXPECT_EQ(ErrorText(-162), L"General failure");
    EXPECT_EQ(ErrorText(15501), L"Time      Type      SubType       Data      OtherData");
    // The trailing blank belongs to the text and must survive any edit of the table.
    EXPECT_EQ(ErrorText(15608), L"DCD ");
}

TEST(SerErrorTextTest, FallsBackToTheSystemMessageWithControlCharactersBlanked) {
    // 32 is not in the table: the system's text for error 32, on one line.
    const String text = ErrorText(-32);
    EXPECT_FALSE(text.empty());
    for (wchar_t c : text) EXPECT_GE(c, 32);
    // Windows ends its messages with a line break. Blanking each control character by itself would
    // leave two blanks in a row, which this rules out.
    EXPECT_EQ(text.find(L"  "), String::npos);
    // An entry with an empty text takes the system text too, or stays empty.
    const String empty = ErrorText(4200);
    EXPECT_EQ(empty.find(L'\n'), String::npos);
    EXPECT_LE(ErrorText(15742).size(), 255u);
}

// True only if the code raises an E with that message. The catch also takes classes derived from
// E, so one code can be tested against its own class and its family: -1002 passes as EBadArgument
// and as EGeneral. The number is compared only when the exception is an ESerException.
template <class E>
bool RaisesAs(int code, int expectedCode, const String& message) {
    try {
        RaiseForCode(code);
    } catch (const E& error) {
        const auto* ser = dynamic_cast<const ESerException*>(&error);
        if (ser != nullptr && ser->ErrorCode() != expectedCode) return false;
        return error.Message() == message;
    } catch (...) {
        return false;
    }
    // Reached when the call returned instead of raising.
    return false;
}

TEST(SerRaiseForCodeTest, MapsCodesToTheirClassesAndFamilies) {
    EXPECT_EQ(RaiseForCode(0), 0);
    // Results that are not negative are handed back unchanged, so only negative ones raise.
    EXPECT_EQ(RaiseForCode(17), 17);
    EXPECT_EQ(RaiseForCode(-2001, true), -2001);  // a component being loaded gets the code back

    EXPECT_TRUE(RaisesAs<EBadId>(-2001, -2001, L"ie_BadId - Specified comport doesn't exist"));
    EXPECT_TRUE(RaisesAs<EOpenComm>(-2008, -2008, L"ie_Open - device already open"));
    EXPECT_TRUE(RaisesAs<ECommNotOpen>(-2007, -2007, L"ie_NOpen - device not open"));
    EXPECT_TRUE(RaisesAs<ENoPortSelected>(-2011, -2011, ErrorText(-2011)));
    EXPECT_TRUE(RaisesAs<EBadArgument>(-1002, -1002, L"Bad argument passed to function"));
    EXPECT_TRUE(RaisesAs<EGeneral>(-1002, -1002, L"Bad argument passed to function"));
    EXPECT_TRUE(RaisesAs<ENullApi>(-3001, -3001, L"No device layer specified"));
    EXPECT_TRUE(RaisesAs<EPutBlockFail>(-3004, -3004, L"Failed to put entire block"));
    EXPECT_TRUE(RaisesAs<EOutputBufferTooSmall>(-3006, -3006, L"Output buffer too small for block"));
    EXPECT_TRUE(RaisesAs<EBufferIsEmpty>(-3007, -3007, L"Buffer is empty"));
    EXPECT_TRUE(RaisesAs<ESerialIO>(-3007, -3007, L"Buffer is empty"));
    EXPECT_TRUE(RaisesAs<EBadTriggerHandle>(-5003, -5003, L"Bad trigger handle"));
    // From here on most messages are compared with the table's own entry, which checks the class
    // and the lookup but not the wording.
    EXPECT_TRUE(RaisesAs<EInternal>(-7003, -7003, ErrorText(-7003)));
    EXPECT_TRUE(RaisesAs<EProtocol>(-6008, -6008, ErrorText(-6008)));
    EXPECT_TRUE(RaisesAs<ETapiReinit>(-13882, -13882, ErrorText(-13882)));
    EXPECT_TRUE(RaisesAs<ERasLoadFail>(-13980, -13980, ErrorText(-13980)));
}

TEST(SerRaiseForCodeTest, CodesWithoutAClassRaiseTheRootOrPlatformErrors) {
    // Texts but no class.
    EXPECT_TRUE(RaisesAs<ESerException>(-1001, 0, L"Serial exception"));
    // The exception carries 0 here, not the code passed in, so a handler cannot tell from it which
    // code was raised.
    EXPECT_TRUE(RaisesAs<ESerException>(-3002, 0, L"Serial exception"));
    EXPECT_TRUE(RaisesAs<ESerException>(-99999, 0, L"Serial exception"));
    EXPECT_THROW(RaiseForCode(-8), EOutOfMemory);
    try {
        RaiseForCode(-32);  // a port in use by another program
        FAIL();
    } catch (const EInOutError& error) {
        // Platform errors hold the positive system number in a field, while ESerException returns
        // the negative code from a method.
        EXPECT_EQ(error.ErrorCode, 32);
        EXPECT_EQ(error.Message(), ErrorText(32));
    }
    try {
        RaiseForCode(-5);
        FAIL();
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.ErrorCode, 5);
        // This wording is fixed, unlike error 32 above, whose message is whatever ErrorText gives.
        EXPECT_EQ(error.Message(), L"File access denied");
    }
}

// An exception built from text has no code and reports 0; one built from a code keeps it, sign
// included.
TEST(SerExceptionTest, PlainTextCarriesCodeZero) {
    const ESerException error(L"Something else");
    EXPECT_EQ(error.ErrorCode(), 0);
    EXPECT_EQ(error.Message(), L"Something else");
    const EBadId bad(-2001);
    EXPECT_EQ(bad.ErrorCode(), -2001);
}

}  // namespace

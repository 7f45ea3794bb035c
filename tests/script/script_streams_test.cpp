/*
 * Checks that script stream reads and writes cut the asked count to what the stream or the text
 * holds, and that a negative count moves nothing and leaves the position where it was.
 */
#include <gtest/gtest.h>

#include "script/core/script_streams.h"

namespace {

TEST(ScriptStreams, CountsAreClampedToTheDataThere) {
    TStringStream stream("abcdef");
    stream.SetPosition(2);
    EXPECT_EQ(ScriptStreamRead(&stream, 10), L"cdef");  // 4 left of 10 asked
    EXPECT_EQ(ScriptStreamRead(&stream, 2147483647), L"");
    stream.SetPosition(0);
    EXPECT_EQ(ScriptStreamRead(&stream, -3), L"");
    EXPECT_EQ(stream.Position(), 0);

    TStringStream out;
    EXPECT_EQ(ScriptStreamWrite(&out, L"xyz", 2147483647), 3);  // no more than the text holds
    EXPECT_EQ(ScriptStreamWrite(&out, L"xyz", -1), 0);
    EXPECT_EQ(ScriptStreamWrite(&out, L"xyz", 1), 1);
    EXPECT_EQ(out.DataString(), "xyzx");
}

}  // namespace

// Comparing edit values, and the tagged variant stream form: the bytes of each
// tag, round trips, and damaged streams refused with the position named.
#include "controls/editcore/variant_utils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Checks how edit values compare and how they travel through the binary stream form. Writing tests
// store a value in a memory stream and compare the raw bytes with a table. Round trips rewind that
// stream and read it back, and refusal tests load hand-made bytes and look for the reported
// position in the error. Streams must be rewound between writing and reading, as both move the
// same position.
std::vector<Byte> Bytes(TMemoryStream& stream) {
    const Byte* data = static_cast<const Byte*>(stream.Memory());
    return std::vector<Byte>(data, data + stream.Size());
}

// Returns a copy of the bytes, because the stream and its memory end with this call.
std::vector<Byte> Written(const Variant& value) {
    TMemoryStream stream;
    StreamWriteVariant(&stream, value);
    return Bytes(stream);
}

// Rewinds after writing, so reading starts at the first byte and the positions in error messages
// count from 0. An empty vector skips the write, as its data pointer may be null.
void Load(TMemoryStream& stream, const std::vector<Byte>& bytes) {
    stream.Clear();
    if (!bytes.empty()) stream.WriteBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
    stream.SetPosition(0);
}

TEST(CompareVariants, OrdersNullFirstAndArraysByLengthThenElements) {
    const struct {
        Variant a, b;
        // The exact result is compared, not just its sign. Arrays of 3 and 5 elements give 3 - 5 =
        // -2, while arrays of equal length give the result of the first differing pair: 2 against
        // 5 is -1, whatever follows.
        Integer expected;
    } cases[] = {
        {Null, Variant(5), -1},
        {Variant(5), Null, 1},
        {Null, Null, 0},
        {Variant(3), Variant(3.0), 0},
        {Variant(2), Variant(7), -1},
        {Variant(L"b"), Variant(L"a"), 1},
        {VarArrayOf({1, 2, 3}), VarArrayOf({1, 2, 3, 4, 5}), -2},
        {VarArrayOf({1, 2, 3}), VarArrayOf({1, 5, 0}), -1},
        {VarArrayOf({1, Null}), VarArrayOf({1, Null}), 0},
        {VarArrayOf({}), VarArrayOf({}), 0},
        {VarArrayOf({1}), Variant(1), 1},
        {Variant(1), VarArrayOf({1}), -1},
        // Values the variant layer cannot compare count as smaller.
        {Variant(L"abc"), Variant(5), -1},
        {Variant(5), Variant(L"abc"), -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CompareVariants(c.a, c.b), c.expected) << VarToStr(c.a) << " vs " << VarToStr(c.b);
        // Equality must agree with the comparison: values are equal exactly when the result is 0.
        EXPECT_EQ(VariantsEqual(c.a, c.b), c.expected == 0);
    }
}

TEST(VariantsEqualBoolAsText, BooleansCompareAsText) {
    // As variants, true and -1 have the same numeric value, but their texts differ. Once one side
    // is a boolean, the text decides; 1 and 1.0 below, with no boolean involved, still compare as
    // numbers.
    EXPECT_FALSE(VariantsEqualBoolAsText(Variant(true), Variant(-1)));
    EXPECT_TRUE(VariantsEqualBoolAsText(Variant(true), Variant(true)));
    EXPECT_TRUE(VariantsEqualBoolAsText(Variant(true), Variant(L"True")));
    EXPECT_FALSE(VariantsEqualBoolAsText(Variant(false), Variant(0)));
    EXPECT_FALSE(VariantsEqualBoolAsText(Null, Variant(true)));
    EXPECT_TRUE(VariantsEqualBoolAsText(Null, Null));
    EXPECT_TRUE(VariantsEqualBoolAsText(Variant(1), Variant(1.0)));
}

TEST(VariantTests, NullOrEmptyStringDatesNumbersAndArrays) {
    EXPECT_TRUE(VariantIsNullOrEmptyString(Null));
    EXPECT_TRUE(VariantIsNullOrEmptyString(Variant(L"")));
    EXPECT_TRUE(VariantIsNullOrEmptyString(Variant::FromOleString(L"")));
    // Unassigned is a state apart from Null and does not count as empty here.
    EXPECT_FALSE(VariantIsNullOrEmptyString(Unassigned));
    EXPECT_FALSE(VariantIsNullOrEmptyString(Variant(L" ")));
    EXPECT_TRUE(VariantHoldsDate(Variant::FromDateTime(45000)));
    // The type decides, not the value: the same number held as a double is no date.
    EXPECT_FALSE(VariantHoldsDate(Variant(45000.0)));
    EXPECT_FALSE(VariantHoldsDate(Null));
    EXPECT_TRUE(VariantHoldsNumber(Variant(Currency(2.5))));
    EXPECT_FALSE(VariantHoldsNumber(Variant(L"1")));
    EXPECT_TRUE(VarTypeIsCurrencyOrBcd(varCurrency));
    EXPECT_FALSE(VarTypeIsCurrencyOrBcd(varDouble));
    EXPECT_TRUE(VariantsEqualSameType(Variant(3), Variant(3)));
    // CompareVariants treats 3 and 3.0 as equal; this stricter test also wants the same variant
    // type.
    EXPECT_FALSE(VariantsEqualSameType(Variant(3), Variant(3.0)));

    Variant list = VariantArrayOfTwo(Variant(1), Variant(L"x"));
    AppendToVariantArray(list, Null);
    // Bounds start at 0, so appending to two elements moves the high bound from 1 to 2.
    ASSERT_EQ(VarArrayHighBound(list, 1), 2);
    EXPECT_EQ(list[0].AsInteger(), 1);
    EXPECT_EQ(list[1].AsString(), L"x");
    EXPECT_TRUE(VarIsNull(list[2]));
    EXPECT_EQ(VarArrayHighBound(VariantArrayOfOne(Variant(7)), 1), 0);
}

TEST(StreamWriteVariant, WritesEachTagAsTheStreamFormSays) {
    // A string too long for the one-byte length takes tag 12 and a four-byte length, low byte
    // first: 44 + 1 * 256 = 300.
    std::vector<Byte> long300 = {12, 44, 1, 0, 0};
    long300.insert(long300.end(), 300, 'x');
    // Integers take the smallest signed size that holds them. 100 fits one byte, 1000 is 232 + 3 *
    // 256 in two, and 100000 needs four. The unsigned byte 200 exceeds the signed byte limit of
    // 127, so it takes two.
    const struct {
        Variant value;
        // An array is tag 1, its element count as a tagged integer, then its elements, each with
        // its own tag. Currency is stored scaled by 10000: 1.5 becomes 15000, or 0x3A98, low byte
        // first. Wide strings count characters, not bytes, so two characters take four bytes after
        // the length.
        std::vector<Byte> bytes;
    } cases[] = {
        {Variant(100), {2, 100}},
        {Variant(1000), {3, 232, 3}},
        {Variant(100000), {4, 160, 134, 1, 0}},
        {Variant(-1), {2, 255}},
        {Variant(static_cast<unsigned char>(200)), {3, 200, 0}},
        {Variant(L""), {6, 0}},
        {Variant(String(300, L'x')), long300},
        {Variant(true), {9}},
        {Variant(false), {8}},
        {Null, {0}},
        {Unassigned, {13}},
        {VarArrayOf({1, 2}), {1, 2, 2, 2, 1, 2, 2}},
        {Variant(1.5f), {15, 0, 0, 0xC0, 0x3F}},
        {Variant(Currency(1.5)), {16, 0x98, 0x3A, 0, 0, 0, 0, 0, 0}},
        {Variant::FromOleString(L"ab"), {18, 2, 0, 0, 0, 'a', 0, 'b', 0}},
        // Types without a tag of their own go as their text.
        {Variant(static_cast<unsigned short>(7)), {6, 1, '7'}},
        {Variant(static_cast<long long>(5000000000LL)), {6, 10, '5', '0', '0', '0', '0', '0', '0', '0', '0', '0'}},
    };
    for (const auto& c : cases) EXPECT_EQ(Written(c.value), c.bytes) << VarToStr(c.value);
    // A double goes as the 80-bit extended form: tag, 10 bytes.
    EXPECT_EQ(Written(Variant(2.0)).size(), 11u);
    // For doubles and dates the tag is checked here, and the round trips below cover the contents.
    EXPECT_EQ(Written(Variant(2.0))[0], 5);
    EXPECT_EQ(Written(Variant::FromDateTime(1.0))[0], 17);
}

TEST(StreamWriteVariant, RefusesWhatHasNoStreamForm) {
    TMemoryStream stream;
    // The bounds come in pairs, so this asks for a two-dimensional array, which the stream form
    // cannot hold.
    EXPECT_THROW(StreamWriteVariant(&stream, VarArrayCreate({0, 1, 0, 1}, varVariant)), EWriteError);
    // Repeats the call to look at the message. If nothing were thrown, this block would pass
    // silently, but the check above would already have failed.
    try {
        StreamWriteVariant(&stream, VarArrayCreate({0, 1, 0, 1}, varVariant));
    } catch (const EWriteError& e) {
        EXPECT_EQ(e.Message(), L"Stream write error");
    }
}

TEST(StreamReadVariant, RoundTripsEveryTag) {
    const struct {
        Variant value;
        // The type read back follows the stream tag and can differ from the one written: the
        // integer -100 returns as a short integer, and the unsigned 42 returns as a string.
        TVarType readType;
    } cases[] = {
        {Null, varNull},
        {Unassigned, varEmpty},
        {Variant(true), varBoolean},
        {Variant(false), varBoolean},
        {Variant(-100), varShortInt},
        {Variant(static_cast<short>(-30000)), varSmallint},
        {Variant(1234567), varInteger},
        {Variant(0.1), varDouble},
        {Variant(0.25f), varSingle},
        {Variant(Currency(-12.3456)), varCurrency},
        {Variant::FromDateTime(45000.75), varDate},
        {Variant(L"short"), varString},
        {Variant(String(400, L'y')), varString},
        {Variant(L"\x4E2D\x6587 text"), varString},
        {Variant::FromOleString(L"wide \x4E2D"), varOleStr},
        {Variant(static_cast<unsigned>(42)), varString},
    };
    for (const auto& c : cases) {
        TMemoryStream stream;
        StreamWriteVariant(&stream, c.value);
        stream.SetPosition(0);
        const Variant back = StreamReadVariant(&stream);
        EXPECT_EQ(VarType(back), c.readType) << VarToStr(c.value);
        EXPECT_TRUE(VariantsEqual(back, c.value)) << VarToStr(c.value) << " came back as " << VarToStr(back);
        // Reading must end exactly at the last byte, otherwise a value stored after this one would
        // be read from the wrong place.
        EXPECT_EQ(stream.Position(), stream.Size());
    }
    TMemoryStream stream;
    StreamWriteVariant(&stream, VarArrayOf({1, VarArrayOf({L"a", Null}), 2.5}));
    stream.SetPosition(0);
    const Variant back = StreamReadVariant(&stream);
    ASSERT_TRUE(VarIsArray(back));
    EXPECT_EQ(CompareVariants(back, VarArrayOf({1, VarArrayOf({L"a", Null}), 2.5})), 0);
    // Empty and large arrays keep their bounds as they grow while read.
    for (Integer count : {0, 1, 17, 20000}) {
        Variant array = VarArrayCreate({0, count - 1}, varVariant);
        // Values below 100 fit the one-byte integer form, so every element takes two bytes in the
        // stream.
        for (Integer i = 0; i < count; ++i) array.SetElement({i}, i % 100);
        TMemoryStream arrayStream;
        // The text behind the array shows that reading the array consumes its own bytes and no
        // more.
        StreamWriteVariant(&arrayStream, VarArrayOf({array, L"after"}));
        arrayStream.SetPosition(0);
        const Variant read = StreamReadVariant(&arrayStream);
        ASSERT_EQ(VarArrayHighBound(read[0], 1), count - 1) << count;
        EXPECT_EQ(CompareVariants(read, VarArrayOf({array, L"after"})), 0) << count;
    }
}

TEST(StreamReadVariant, RefusesDamagedStreamsNamingThePositionAndChangesNothing) {
    std::vector<Byte> deep;
    // The loop runs once more than the limit allows. Each round adds an array header with a count
    // of 1, and the final 0 is a Null as the innermost element.
    for (int i = 0; i <= kMaxStreamVariantNesting; ++i) deep.insert(deep.end(), {1, 2, 1});
    deep.push_back(0);
    // 400 KB of arrays nested 32 deep, each counting every byte after it as its elements:
    // the second count already claims the bytes the first array's other elements need.
    std::vector<Byte> claims;
    // Each header has six bytes: the array tag, the tag of a four-byte integer, and the count,
    // filled in below once the total size is known.
    for (int i = 0; i < kMaxStreamVariantNesting; ++i) claims.insert(claims.end(), {1, 4, 0, 0, 0, 0});
    claims.resize(400 * 1024, 0);
    for (int i = 0; i < kMaxStreamVariantNesting; ++i) {
        // The count equals the bytes left after this header: 409600 - 6 = 409594 for the first
        // array and 409588 for the second.
        const Integer count = static_cast<Integer>(claims.size()) - (i + 1) * 6;
        // Skips the two tag bytes of header i. The copy avoids an unaligned write, and it relies
        // on the machine storing the low byte first, as the stream does.
        std::memcpy(claims.data() + i * 6 + 2, &count, 4);
    }
    const struct {
        const char* what;
        std::vector<Byte> bytes;
        // The position is that of the refused item, counted from 0. An element needs at least one
        // byte, so a length must also leave room for the elements still owed to outer arrays. In
        // 1, 2, 2, 6, 2, 'a', 'b' the string at position 3 asks for two bytes, but one of the two
        // left belongs to the second element, so its length at position 4 is refused.
        const wchar_t* position;
    } cases[] = {
        {"empty stream", {}, L"position 0"},
        {"unknown tag 7", {7, 1, 2}, L"unknown value tag 7 at position 0"},
        {"unknown tag 19", {19}, L"unknown value tag 19"},
        {"unknown tag 200", {200}, L"unknown value tag 200"},
        {"short integer", {4, 1, 2}, L"position 1"},
        {"short extended", {5, 0, 0, 0}, L"position 1"},
        {"string longer than the data", {6, 10, 'a', 'b'}, L"length 10 at position 1"},
        {"long string lying", {12, 0xFF, 0xFF, 0xFF, 0x7F, 'a'}, L"at position 1"},
        {"negative long string", {12, 0xFF, 0xFF, 0xFF, 0xFF}, L"negative length"},
        {"wide string lying", {18, 3, 0, 0, 0, 'a', 0}, L"length 3 at position 1"},
        {"array count lying", {1, 4, 0x00, 0x00, 0x00, 0x10, 2, 1}, L"at position 1"},
        {"negative array count", {1, 2, 0xFE}, L"negative length"},
        {"array count with a wrong tag", {1, 6, 1, '3'}, L"value tag 6 for an element count at position 1"},
        {"array ends early", {1, 2, 2, 2, 1}, L"position 5"},
        {"unknown tag inside an array", {1, 2, 2, 2, 1, 14}, L"unknown value tag 14 at position 5"},
        {"arrays nested too deep", deep, L"nested deeper"},
        {"inner array taking the bytes of the outer's elements", {1, 2, 3, 1, 2, 2, 0, 0}, L"length 2 at position 4"},
        {"string taking the bytes of the array's elements", {1, 2, 2, 6, 2, 'a', 'b'}, L"length 2 at position 4"},
        {"nested arrays claiming the same bytes", claims, L"at position 7"},
    };
    for (const auto& c : cases) {
        TMemoryStream stream;
        Load(stream, c.bytes);
        // Filled beforehand, so the check after the failed read can show that the target was left
        // untouched.
        Variant value = Variant(L"kept");
        try {
            StreamReadVariant(&stream, value);
            // Reports the case and lets the loop go on to the others.
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const EReadError& e) {
            // Searching backwards from index 0 can match only at the start, so this tests for a
            // prefix.
            EXPECT_EQ(e.Message().rfind(L"Stream read error", 0), 0u) << c.what;
            EXPECT_NE(e.Message().find(c.position), String::npos) << c.what << ": " << ToUtf8(e.Message());
        }
        EXPECT_EQ(value.AsString(), L"kept") << c.what;
    }
}

TEST(TypedStreamValues, RoundTripAndRefuseLyingLengths) {
    TMemoryStream stream;
    StreamWriteBoolean(&stream, true);
    StreamWriteByte(&stream, 0xAB);
    StreamWriteSmallInt(&stream, -2);
    StreamWriteWord(&stream, 65000);
    StreamWriteInteger(&stream, -123456);
    StreamWriteLargeInt(&stream, 1LL << 40);
    StreamWriteCurrency(&stream, Currency(9.5));
    StreamWriteDateTime(&stream, 123.5);
    StreamWriteExtended(&stream, 1.25L);
    StreamWriteAnsiString(&stream, "bytes");
    StreamWriteWideString(&stream, L"\x4E2D\x6587");
    // These values carry no tags, so the size is the plain sum, 61 bytes. Each string adds a
    // four-byte length: 4 + 5 for the byte string, and 4 + 4 for two wide characters.
    EXPECT_EQ(stream.Size(), 1 + 1 + 2 + 2 + 4 + 8 + 8 + 8 + 10 + 4 + 5 + 4 + 4);
    stream.SetPosition(0);
    // With no tags to tell the types apart, the reads must follow the order of the writes.
    EXPECT_TRUE(StreamReadBoolean(&stream));
    EXPECT_EQ(StreamReadByte(&stream), 0xAB);
    EXPECT_EQ(StreamReadSmallInt(&stream), -2);
    EXPECT_EQ(StreamReadWord(&stream), 65000);
    EXPECT_EQ(StreamReadInteger(&stream), -123456);
    // Bit 40 lies outside 32 bits, so a value cut to an integer would come back as 0.
    EXPECT_EQ(StreamReadLargeInt(&stream), 1LL << 40);
    EXPECT_EQ(StreamReadCurrency(&stream).Scaled(), 95000);
    EXPECT_EQ(StreamReadDateTime(&stream), 123.5);
    EXPECT_EQ(StreamReadExtended(&stream), 1.25L);
    AnsiString bytes;
    StreamReadAnsiString(&stream, bytes);
    EXPECT_EQ(bytes, "bytes");
    EXPECT_EQ(StreamReadWideString(&stream), L"\x4E2D\x6587");
    // The stream is used up here, so even a single byte must be refused.
    EXPECT_THROW(StreamReadByte(&stream), EReadError);

    TMemoryStream lying;
    // The length reads as 0x40000000, over a billion, with one byte behind it.
    Load(lying, {0x00, 0x00, 0x00, 0x40, 'a'});
    EXPECT_THROW(StreamReadAnsiString(&lying), EReadError);
    // The failed read may have moved the position, so it is reset to present the same length to
    // the wide string reader.
    lying.SetPosition(0);
    EXPECT_THROW(StreamReadWideString(&lying), EReadError);
}

}  // namespace

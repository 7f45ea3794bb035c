#include "tests/app/app_fixture.h"

#include "app/channel_codec.h"
#include "framework/rtl/exceptions.h"
#include "framework/rtl/format_settings.h"

#include <cmath>

#include "tests/support/locale_guard.h"

namespace {

class ChannelCodecTest : public AppFixture {
protected:
    ChannelCodecTest() { StartUp(); }
    Byte* Record(int channel) { return &AppState->Image[ChannelOffset(channel)]; }
};

std::array<Byte, 16> FilledRecord(std::initializer_list<Byte> start) {
    std::array<Byte, 16> record;
    record.fill(0xFF);
    std::copy(start.begin(), start.end(), record.begin());
    return record;
}

TEST_F(ChannelCodecTest, DecodesStoredRecords) {
    auto used = FilledRecord({0x25, 0x06, 0x60, 0x44, 0x00, 0x05, 0x60, 0x44, 0x23, 0x80, 0x70, 0x06, 0b1011001});
    TChannelData data = DecodeChannel(used.data());
    EXPECT_TRUE(data.Valid);
    EXPECT_DOUBLE_EQ(data.RxFreq, 446.00625);
    EXPECT_DOUBLE_EQ(data.TxFreq, 446.005);
    EXPECT_EQ(data.DecodeTone, L"D023N");
    EXPECT_EQ(data.EncodeTone, L"67.0");
    const Byte bits[7] = {1, 0, 0, 1, 1, 0, 1};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(data.Bits[i], bits[i]) << i;

    auto empty = FilledRecord({});
    data = DecodeChannel(empty.data());
    EXPECT_FALSE(data.Valid);
    EXPECT_EQ(data.RxFreq, -1.0);

    auto zero = FilledRecord({0, 0, 0, 0});
    data = DecodeChannel(zero.data());
    EXPECT_TRUE(data.Valid);
    EXPECT_EQ(data.RxFreq, 0.0);
    EXPECT_EQ(data.TxFreq, -1.0);  // FF FF FF FF: no transmit frequency
    EXPECT_EQ(data.DecodeTone, L"");

    auto badNibble = FilledRecord({0x25, 0x06, 0x6A, 0x44});
    EXPECT_FALSE(DecodeChannel(badNibble.data()).Valid);
}

TEST_F(ChannelCodecTest, DecodesToneBytes) {
    struct Case {
        Byte b0, b1;
        const wchar_t* text;
    } cases[] = {{0x23, 0x80, L"D023N"}, {0x54, 0xC7, L"D754I"}, {0x70, 0x06, L"67.0"},
                 {0x03, 0x25, L"250.3"}, {0xFF, 0xFF, L""},      {0x23, 0xA0, L""}};
    for (const Case& c : cases) {
        auto record = FilledRecord({0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, c.b0, c.b1});
        EXPECT_EQ(DecodeChannel(record.data()).DecodeTone, c.text);
    }
}

TEST_F(ChannelCodecTest, EncodesFrequencies) {
    struct Case {
        const wchar_t* text;
        std::array<Byte, 4> bytes;
    } cases[] = {{L"446.00625", {0x25, 0x06, 0x60, 0x44}},
                 {L"446.00625MHz", {0x25, 0x06, 0x60, 0x44}},
                 {L"136", {0x00, 0x00, 0x60, 0x13}},
                 {L"0.00001", {0x01, 0x00, 0x00, 0x00}},
                 {L"446.000004", {0x00, 0x00, 0x60, 0x44}},  // rounded to 10 Hz
                 {L"", {0xFF, 0xFF, 0xFF, 0xFF}}};
    for (const Case& c : cases) EXPECT_EQ(EncodeFrequencyBcd(c.text), c.bytes) << ToUtf8(c.text);
    // Not a number, or not eight digits: refused rather than stored wrongly.
    for (const wchar_t* bad : {L"abc", L"-1", L"1000"})
        EXPECT_THROW(EncodeFrequencyBcd(bad), EConvertError) << ToUtf8(bad);
}

TEST_F(ChannelCodecTest, EncodesTones) {
    struct Case {
        const wchar_t* text;
        std::array<Byte, 2> bytes;
    } cases[] = {{L"D023N", {0x23, 0x80}},  {L"D754I", {0x54, 0xC7}}, {L"D023n", {0x23, 0x80}},
                 {L"D023i", {0x23, 0xC0}},  {L"67.0", {0x70, 0x06}},  {L"250.3", {0x03, 0x25}},
                 {L"67.0Hz", {0x70, 0x06}}, {L"", {0xFF, 0xFF}},      {L"Hz", {0xFF, 0xFF}}};
    for (const Case& c : cases) EXPECT_EQ(EncodeToneCode(c.text), c.bytes) << ToUtf8(c.text);
    // Text no decode gives: wrong length, a digit that is no hexadecimal digit,
    // a wrong polarity letter, letters in a CTCSS value, a value beyond four digits.
    for (const wchar_t* bad : {L"D023", L"D0233N", L"DG23N", L"D02 N", L"D023X", L"x", L"6A.0", L"1000.0", L"-6.0"})
        EXPECT_THROW(EncodeToneCode(bad), EConvertError) << ToUtf8(bad);
}

// Whatever tone the bytes decode to stores back to exactly those bytes, DCS codes
// with digits beyond 7 included, as decode and as encode tone alike.
TEST_F(ChannelCodecTest, DecodedTonesStoreBackUnchanged) {
    struct Case {
        Byte b0, b1;
        const wchar_t* text;
    } cases[] = {{0x23, 0x80, L"D023N"}, {0x54, 0xC7, L"D754I"}, {0x23, 0x8A, L"DA23N"}, {0xC7, 0x86, L"D6C7N"},
                 {0x96, 0xC7, L"D796I"}, {0x89, 0xC0, L"D089I"}, {0xFF, 0x8F, L"DFFFN"}, {0xAB, 0xCF, L"DFABI"},
                 {0x00, 0x80, L"D000N"}, {0x70, 0x06, L"67.0"},  {0x03, 0x25, L"250.3"}, {0x00, 0x00, L"0.0"},
                 {0x99, 0x79, L"799.9"}, {0x00, 0x90, L"900.0"}, {0xFF, 0xFF, L""}};
    for (const Case& c : cases) {
        for (int kind : {cfDecodeTone, cfEncodeTone}) {
            const int at = kind == cfDecodeTone ? 8 : 10;
            Byte* record = Record(5);
            std::fill(record, record + 16, Byte{0x00});
            record[at] = c.b0;
            record[at + 1] = c.b1;
            const TChannelData data = DecodeChannel(record);
            const String& text = kind == cfDecodeTone ? data.DecodeTone : data.EncodeTone;
            EXPECT_EQ(text, c.text);
            record[at] = record[at + 1] = 0x5A;
            StoreChannelField(5, kind, text);
            EXPECT_EQ(record[at], c.b0) << ToUtf8(text);
            EXPECT_EQ(record[at + 1], c.b1) << ToUtf8(text);
        }
    }
}

// Storing every field as the channel windows show it, in the order the channel
// editor stores them, gives back the record it was decoded from.
TEST_F(ChannelCodecTest, DecodedRecordsStoreBackUnchanged) {
    const std::array<Byte, 16> records[] = {
        // Non-octal DCS codes, switch bits 1 and 7 and bytes 13-15 set.
        {0x25, 0x06, 0x60, 0x44, 0x00, 0x05, 0x60, 0x44, 0x23, 0x8A, 0x96, 0xC7, 0b10101010, 1, 2, 3},
        // Highest and lowest frequencies, CTCSS values beyond the selector list.
        {0x99, 0x99, 0x99, 0x99, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x99, 0x99, 0b01010101, 0xFF, 0, 0x7F},
        // No transmit frequency, yet an encode tone; no decode tone.
        {0x00, 0x50, 0x12, 0x15, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x54, 0xCF, 0x00, 0xAA, 0xBB, 0xCC},
    };
    for (const auto& original : records) {
        Byte* record = Record(7);
        std::copy(original.begin(), original.end(), record);
        const TChannelData data = DecodeChannel(record);
        ASSERT_TRUE(data.Valid);
        StoreChannelField(7, cfRxFrequency, FormatFrequency(data.RxFreq));
        StoreChannelField(7, cfTxFrequency, data.TxFreq < 0 ? String() : FormatFrequency(data.TxFreq));
        StoreChannelField(7, cfDecodeTone, data.DecodeTone);
        StoreChannelField(7, cfEncodeTone, data.EncodeTone);
        for (int bit = 0; bit < 7; ++bit) StoreChannelField(7, cfFirstBit + bit, data.Bits[bit] ? L"1" : L"0");
        for (int i = 0; i < 16; ++i) EXPECT_EQ(record[i], original[i]) << "byte " << i;
    }
}

TEST_F(ChannelCodecTest, ToneTextsRoundTrip) {
    for (const String& tone : ToneSelectorList()) {
        if (tone == L"None") continue;
        auto bytes = EncodeToneCode(tone);
        auto record = FilledRecord({0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, bytes[0], bytes[1]});
        EXPECT_EQ(DecodeChannel(record.data()).DecodeTone, tone);
    }
}

TEST_F(ChannelCodecTest, NormalisesTypedTones) {
    struct Case {
        const wchar_t* typed;
        const wchar_t* normal;
    } cases[] = {{L"", L""},           {L"10", L"30.0"},     {L"300", L"290.0"},   {L"67", L"67.0"},
                 {L"6x", L"290.0"},    {L"D089N", L"D777N"}, {L"D023", L"D777N"},  {L"d023N", L"D777N"},
                 {L"D023i", L"D023i"}, {L"D754I", L"D754I"}, {L"None", L"D777N"},  {L"250.34", L"250.3"},
                 {L"D029N", L"D777N"}, {L"D823I", L"D777N"}, {L"D0A3N", L"D777N"}, {L"D777X", L"D777N"}};
    for (const Case& c : cases) EXPECT_EQ(NormaliseToneText(c.typed), c.normal) << ToUtf8(c.typed);
}

TEST_F(ChannelCodecTest, StoresFieldsIntoTheRecord) {
    StoreChannelField(3, cfRxFrequency, L"446.00625");
    StoreChannelField(3, cfTxFrequency, L"446.00625");
    StoreChannelField(3, cfDecodeTone, L"D023N");
    StoreChannelField(3, cfEncodeTone, L"67.0");
    StoreChannelField(3, cfFirstBit + kNarrowBit, L"1");
    StoreChannelField(3, cfFirstBit + kWhisperBit, L"1");
    Byte* record = Record(3);
    EXPECT_EQ(record[0], 0x25);
    EXPECT_EQ(record[7], 0x44);
    EXPECT_EQ(record[8], 0x23);
    EXPECT_EQ(record[11], 0x06);
    EXPECT_EQ(record[12], 0xFF);  // bits set on a blank byte stay set
    StoreChannelField(3, cfFirstBit + kNarrowBit, L"0");
    StoreChannelField(3, cfFirstBit + kBusyLockBit, L"yes");  // anything but "1" clears
    EXPECT_EQ(record[12], 0xFA);

    // No transmit frequency: no encode tone either; the decode tone stays.
    StoreChannelField(3, cfTxFrequency, L"");
    for (int i = 4; i < 8; ++i) EXPECT_EQ(record[i], 0xFF);
    EXPECT_EQ(record[10], 0xFF);
    EXPECT_EQ(record[11], 0xFF);
    EXPECT_EQ(record[8], 0x23);

    // No receive frequency clears the whole channel.
    StoreChannelField(3, cfTxFrequency, L"446.00625");
    StoreChannelField(3, cfRxFrequency, L"");
    for (int i = 0; i < 16; ++i) EXPECT_EQ(record[i], 0xFF) << i;
    // Neighbouring records are untouched.
    EXPECT_EQ(Record(2)[15], 0xFF);
    EXPECT_EQ(AppState->Image[ChannelOffset(4)], 0xFF);

    EXPECT_THROW(StoreChannelField(0, cfRxFrequency, L"446"), ERangeError);
    EXPECT_THROW(StoreChannelField(17, cfRxFrequency, L"446"), ERangeError);
}

// Below 256 MHz many frequencies on the raster have no exact binary form and
// lie just below their 10 Hz step once multiplied (150.0125 x 100000 is
// 15001249.999...): stored, checked and shown they are rounded, never cut to
// the step below.
TEST_F(ChannelCodecTest, FrequenciesJustBelowTheirStepAreRoundedNotCut) {
    SelectBand(240);  // the VHF model, band 150 - 174 MHz
    struct Case {
        const wchar_t* typed;
        std::array<Byte, 4> bytes;
        const wchar_t* shown;
    } cases[] = {
        {L"150.0125", {0x50, 0x12, 0x00, 0x15}, L"150.01250"},  // 6.25 kHz raster
        {L"150.015", {0x00, 0x15, 0x00, 0x15}, L"150.01500"},   // 5 kHz raster
        {L"150.2", {0x00, 0x00, 0x02, 0x15}, L"150.20000"},
        {L"167.76250", {0x50, 0x62, 0x77, 0x16}, L"167.76250"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.typed));
        const double mhz = NumberTextToFloat(c.typed);
        ASSERT_LT(mhz * 100000, std::round(mhz * 100000));  // the case is one
        EXPECT_EQ(EncodeFrequencyBcd(c.typed), c.bytes);
        EXPECT_DOUBLE_EQ(SnapFrequency(mhz), mhz);
        qvtest::DialogDriver none;
        EXPECT_EQ(CheckTypedFrequency(mhz), c.shown);
        EXPECT_TRUE(none.AnsweredBoxes().empty());
        // Decoded and shown, then stored again: the same bytes.
        auto record = FilledRecord({c.bytes[0], c.bytes[1], c.bytes[2], c.bytes[3]});
        const TChannelData data = DecodeChannel(record.data());
        EXPECT_EQ(FormatFrequency(data.RxFreq), c.shown);
        StoreChannelField(6, cfRxFrequency, FormatFrequency(data.RxFreq));
        EXPECT_TRUE(std::equal(c.bytes.begin(), c.bytes.end(), Record(6)));
    }
}

TEST_F(ChannelCodecTest, SnapsToTheChannelRaster) {
    struct Case {
        double typed, snapped;
    } cases[] = {{446.00625, 446.00625}, {446.005, 446.005},  {446.007, 446.005},   {446.0031, 446.0},
                 {446.0125, 446.0125},   {446.0075, 446.005}, {446.00875, 446.005}, {446.006251, 446.006251}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(SnapFrequency(c.typed), c.snapped) << c.typed;
}

TEST_F(ChannelCodecTest, ChecksTypedFrequenciesAgainstModelAndBand) {
    // UHF model 300 to 650 MHz, band 450 to 470 MHz; VHF model 67 to 300 MHz,
    // band 150 to 174 MHz. A model's own limits are inside it.
    struct Case {
        Byte band;
        double typed;
        const wchar_t* result;
        const String* message;
    } cases[] = {
        {244, 455.0125, L"455.01250", nullptr},
        {244, 460.007, L"460.00500", nullptr},
        {244, 400, L"400.00000", &Messages->OutRange},
        {244, 470.00625, L"470.00625", &Messages->OutRange},
        {244, 700, L"470.00000", &Messages->ErrRange},
        {244, 100, L"450.00000", &Messages->ErrRange},
        {244, 650, L"650.00000", &Messages->OutRange},
        {244, 650.00001, L"470.00000", &Messages->ErrRange},
        {244, 300, L"300.00000", &Messages->OutRange},
        {244, 299.99999, L"450.00000", &Messages->ErrRange},
        {240, 300, L"300.00000", &Messages->OutRange},
        {240, 300.00001, L"174.00000", &Messages->ErrRange},
        {240, 67, L"67.00000", &Messages->OutRange},
        {240, 66.99999, L"150.00000", &Messages->ErrRange},
        {240, 174, L"174.00000", nullptr},
    };
    for (const Case& c : cases) {
        if (AppState->Image[kBandCodeOffset] != c.band) SelectBand(c.band);
        // A box that shows is answered; the case says whether one should.
        qvtest::DialogDriver driver;
        driver.AnswerMessageBox(IDOK);
        EXPECT_EQ(CheckTypedFrequency(c.typed), c.result) << c.typed;
        const std::vector<qvtest::MessageBoxSeen>& boxes = driver.AnsweredBoxes();
        if (!c.message) {
            EXPECT_TRUE(boxes.empty()) << c.typed;
            continue;
        }
        ASSERT_EQ(boxes.size(), 1u) << c.typed;
        EXPECT_EQ(boxes[0].caption, Messages->Caution);
        EXPECT_EQ(boxes[0].text, *c.message);
        EXPECT_EQ(BoxKind(boxes[0]), kInfoBox);
    }
}

// Typing admits only '.', and the tone lists hold it: a comma locale must not
// turn every typed fraction into an error or change the stored bytes.
TEST_F(ChannelCodecTest, NumbersUseThePointWhateverTheLocale) {
    for (const qvtest::TestLocale* locale : {&qvtest::MonthFirstLocale(), &qvtest::DayFirstLocale()}) {
        qvtest::LocaleGuard guard(*locale);
        SCOPED_TRACE(testing::Message() << "decimal separator " << char(DecimalSeparator));
        EXPECT_EQ(EncodeFrequencyBcd(L"446.0075"), (std::array<Byte, 4>{0x50, 0x07, 0x60, 0x44}));
        EXPECT_EQ(EncodeFrequencyBcd(L"446.00625MHz"), (std::array<Byte, 4>{0x25, 0x06, 0x60, 0x44}));
        EXPECT_EQ(EncodeToneCode(L"67.0"), (std::array<Byte, 2>{0x70, 0x06}));
        EXPECT_EQ(NormaliseToneText(L"67"), L"67.0");
        EXPECT_EQ(NormaliseToneText(L"88.5"), L"88.5");
        EXPECT_EQ(CheckTypedFrequency(455.0125), L"455.01250");
        EXPECT_EQ(FormatFrequency(446.005), L"446.00500");
        auto record = FilledRecord({0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x70, 0x06});
        EXPECT_EQ(DecodeChannel(record.data()).DecodeTone, L"67.0");
        double value = 0;
        EXPECT_TRUE(TryNumberTextToFloat(L"446.0075", value));
        EXPECT_DOUBLE_EQ(value, 446.0075);
        // The locale's comma is no decimal point here.
        EXPECT_FALSE(TryNumberTextToFloat(L"446,0075", value));
        EXPECT_THROW(EncodeFrequencyBcd(L"446,0075"), EConvertError);
    }
}

TEST(ToneSelectorListTest, HoldsNoneCtcssAndBothDcsPolarities) {
    const auto& list = ToneSelectorList();
    ASSERT_EQ(list.size(), 206u);
    EXPECT_EQ(list[0], L"None");
    EXPECT_EQ(list[1], L"67.0");
    EXPECT_EQ(list[39], L"250.3");
    EXPECT_EQ(list[40], L"D023N");
    EXPECT_EQ(list[122], L"D754N");
    EXPECT_EQ(list[123], L"D023I");
    EXPECT_EQ(list[205], L"D754I");
}

}  // namespace

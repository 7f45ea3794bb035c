/*
 * Converts between the packed bytes of a channel record and the text that users read and type.
 * Decoding turns BCD bytes into digit text and takes a hexadecimal letter in a frequency or CTCSS
 * value as the mark of no valid number. Encoding scales a number to an integer, writes it with a
 * fixed count of digits and stores the digit pairs lowest first. StoreChannelField writes straight
 * into AppState->Image, while the helpers for typed input correct a value, sometimes with a
 * warning, and leave storing to the caller.
 */
#include "app/channel_codec.h"

#include "app/app_state.h"
#include "app/language.h"
#include "app/value_text.h"
#include "framework/rtl/exceptions.h"
#include "framework/rtl/float_format.h"
#include "framework/rtl/format_settings.h"
#include "framework/rtl/strings.h"

#include <algorithm>

namespace {

// BCD uses 0 to 9 alone, so a letter shows that the bytes hold no number, as in a blank FF FF FF
// FF.
bool HasHexLetter(const String& text) {
    for (WideChar c : text)
        if (IsHexDigit(c) && !(c >= L'0' && c <= L'9')) return true;
    return false;
}

bool IsOctalDigit(WideChar c) { return c >= L'0' && c <= L'7'; }

// Four BCD bytes, most significant first, as eight hexadecimal digits.
String FrequencyDigits(const Byte* bytes) {
    return ByteToHexText(bytes[3]) + ByteToHexText(bytes[2]) + ByteToHexText(bytes[1]) + ByteToHexText(bytes[0]);
}

// Bytes 25 06 60 44 give "44600625" and so 446.00625 MHz. The letter test has to precede StrToInt;
// blank bytes end there with -1.0, which DecodeChannel tests for.
double DecodeFrequency(const Byte* bytes) {
    const String digits = FrequencyDigits(bytes);
    if (HasHexLetter(digits)) return -1.0;
    return StrToInt(digits) / 100000.0;
}

String DecodeTone(const Byte* bytes) {
    if (bytes[0] == 0xFF && bytes[1] == 0xFF) return String();
    const String digits = ByteToHexText(bytes[1]) + ByteToHexText(bytes[0]);
    // The polarity marks 8 and C are read before the letter test, which would reject C. Bytes 23
    // 80 give "8023" and so D023N, 23 C0 give D023I, and 70 06 give "0670" and so 67.0.
    if (digits[0] == L'8') return L"D" + digits.substr(1, 3) + L"N";
    if (digits[0] == L'C') return L"D" + digits.substr(1, 3) + L"I";
    if (HasHexLetter(digits)) return String();
    return FormatNumberText(L"0.0", StrToInt(digits) / 10.0);
}

// The text up to a unit suffix, when it has one.
String CutAt(const String& text, const String& suffix) {
    const Integer at = Pos(suffix, text);
    return at > 0 ? Copy(text, 1, at - 1) : text;
}

// value rounded and written with exactly `width` digits; EConvertError when it
// is negative or does not fit, so no digit is lost or mistaken for another.
String FixedDigits(double value, int width, const String& text) {
    const String digits = FormatFloat(String(static_cast<size_t>(width), L'0'), value);
    if (static_cast<int>(digits.size()) != width || digits[0] == L'-')
        throw EConvertError(L"'" + text + L"' is out of range");
    return digits;
}

}  // namespace

TChannelData DecodeChannel(const Byte* record) {
    TChannelData data;
    data.RxFreq = DecodeFrequency(record);
    // Without a receive frequency the other fields keep their defaults. A missing transmit
    // frequency does not stop the decoding: TxFreq is then -1.0 although Valid is true.
    if (data.RxFreq < 0) return data;
    data.TxFreq = DecodeFrequency(record + 4);
    data.DecodeTone = DecodeTone(record + 8);
    data.EncodeTone = DecodeTone(record + 10);
    for (int bit = 0; bit < 7; ++bit) data.Bits[bit] = (record[12] >> bit) & 1;
    data.Valid = true;
    return data;
}

void StoreChannelField(int channel, int kind, const String& text) {
    // ChannelOffset checks nothing itself, and a number outside 1 to 16 would address other parts
    // of the image.
    if (channel < 1 || channel > 16) throw ERangeError(L"Channel " + IntToStr(channel) + L" out of range");
    Byte* record = &AppState->Image[ChannelOffset(channel)];
    switch (kind) {
    case cfRxFrequency: {
        // Encoding comes before the first write, so text that throws EConvertError leaves the
        // record as it was.
        const auto bytes = EncodeFrequencyBcd(text);
        std::copy(bytes.begin(), bytes.end(), record);
        if (text.empty()) std::fill(record + 4, record + kChannelRecordSize, Byte{0xFF});
        break;
    }
    case cfTxFrequency: {
        const auto bytes = EncodeFrequencyBcd(text);
        std::copy(bytes.begin(), bytes.end(), record + 4);
        if (text.empty()) record[10] = record[11] = 0xFF;
        break;
    }
    case cfDecodeTone:
    case cfEncodeTone: {
        const auto bytes = EncodeToneCode(text);
        Byte* tone = record + (kind == cfDecodeTone ? 8 : 10);
        tone[0] = bytes[0];
        tone[1] = bytes[1];
        break;
    }
    default:
        if (kind >= cfFirstBit && kind <= cfFirstBit + 7) {
            const Byte mask = static_cast<Byte>(1u << (kind - cfFirstBit));
            // Other text than "1" clears the bit, including the "-1" of a selector with nothing
            // chosen.
            if (text == L"1")
                record[12] |= mask;
            else
                record[12] &= static_cast<Byte>(~mask);
        }
        break;
    }
}

std::array<Byte, 4> EncodeFrequencyBcd(const String& text) {
    const String number = CutAt(text, L"MHz");
    if (number.empty()) return {0xFF, 0xFF, 0xFF, 0xFF};
    // 446.00625 becomes 44600625, the rounding taking up the binary error of the product, and is
    // stored as 25 06 60 44. Eight digits limit the value to 999.99999.
    const String digits = FixedDigits(NumberTextToFloat(number) * 100000, 8, text);
    return {HexTextToByte(digits.substr(6, 2)), HexTextToByte(digits.substr(4, 2)), HexTextToByte(digits.substr(2, 2)),
            HexTextToByte(digits.substr(0, 2))};
}

std::array<Byte, 2> EncodeToneCode(const String& text) {
    const String tone = CutAt(text, L"Hz");
    if (tone.empty()) return {0xFF, 0xFF};
    if (tone[0] == L'D') {
        // D, three digits a b c, polarity N or I. The digits are stored as
        // hexadecimal nibbles: radios hold codes with digits beyond 7 ("DA23N"
        // from 23 8A), and such a code must store back to the bytes it came from.
        WideChar polarity = tone.size() == 5 ? tone[4] : L'?';
        if (polarity == L'N' || polarity == L'n')
            polarity = L'8';
        else if (polarity == L'I' || polarity == L'i')
            polarity = L'C';
        else
            polarity = L'?';
        if (polarity == L'?' || !IsHexDigit(tone[1]) || !IsHexDigit(tone[2]) || !IsHexDigit(tone[3]))
            throw EConvertError(L"'" + text + L"' is not a valid DCS code");
        // The last two digits form byte 0, the polarity nibble and the first digit byte 1: "D023I"
        // gives 23 C0.
        return {HexTextToByte(tone.substr(2, 2)), HexTextToByte(String{polarity, tone[1]})};
    }
    const String digits = FixedDigits(NumberTextToFloat(tone) * 10, 4, text);
    return {HexTextToByte(digits.substr(2, 2)), HexTextToByte(digits.substr(0, 2))};
}

String NormaliseToneText(const String& text) {
    if (text.empty()) return text;
    if (text[0] >= L'0' && text[0] <= L'9') {
        double value = 0;
        // Text that starts with a digit but is no number, such as "1.2.3", takes the upper limit.
        if (!TryNumberTextToFloat(text, value)) return FormatNumberText(L"0.0", 290);
        if (value < 30) value = 30;
        if (value > 290) value = 290;
        return FormatNumberText(L"0.0", value);
    }
    // Stricter than EncodeToneCode: digits beyond 7 fail, so "DA23N" turns into "D777N". So would
    // the label for no tone, which callers must handle first.
    const bool dcs = text.size() == 5 && text[0] == L'D' && IsOctalDigit(text[1]) && IsOctalDigit(text[2]) &&
                     IsOctalDigit(text[3]) &&
                     (text[4] == L'N' || text[4] == L'I' || text[4] == L'n' || text[4] == L'i');
    return dcs ? text : String(L"D777N");
}

double SnapFrequency(double mhz) {
    // Whole units of 10 Hz make the remainders exact. With steps of 625 and 500, 44600625 is a
    // multiple of 625 and is kept, while 44600700 fits neither and drops to 44600500. Both steps
    // start at 0 in TALL and must be set before a call, as they divide here.
    Int64 units = StrToInt64(FormatFloat(L"00000000", mhz * 100000));
    if (units % AppState->Step6_25kHz == 0 || units % AppState->Step5kHz == 0) return mhz;
    units -= units % AppState->Step5kHz;
    return units / 100000.0;
}

String CheckTypedFrequency(double mhz) { return FormatFrequency(SnapFrequency(CheckFrequencyRange(mhz))); }

double CheckFrequencyRange(double mhz) {
    // With a model of 400 to 470 and a band of 440 to 450, 480 is replaced by 450, while 460 is
    // kept with a warning. A replaced value equals a band limit, so the second test adds no
    // further message.
    if (mhz > AppState->ModelUpper) {
        mhz = AppState->BandHigh;
        ShowMessageText(Messages->Caution, Messages->ErrRange, kInfoBox);
    } else if (mhz < AppState->ModelLower) {
        mhz = AppState->BandLow;
        ShowMessageText(Messages->Caution, Messages->ErrRange, kInfoBox);
    }
    if (mhz > AppState->BandHigh || mhz < AppState->BandLow)
        ShowMessageText(Messages->Caution, Messages->OutRange, kInfoBox);
    return mhz;
}

String FormatFrequency(double mhz) { return FormatNumberText(L"0.00000", mhz); }

String FormatNumberText(const String& pattern, double value) {
    String text = FormatFloat(pattern, value);
    if (DecimalSeparator != L'.') std::replace(text.begin(), text.end(), DecimalSeparator, L'.');
    return text;
}

bool TryNumberTextToFloat(const String& text, double& value) {
    if (DecimalSeparator == L'.') return TryStrToFloat(text, value);
    // The locale's own separator is no decimal point here.
    if (text.find(DecimalSeparator) != String::npos) return false;
    // TryStrToFloat expects the locale's separator, so where that is a comma "67.0" is passed on
    // as "67,0".
    String local = text;
    std::replace(local.begin(), local.end(), L'.', DecimalSeparator);
    return TryStrToFloat(local, value);
}

double NumberTextToFloat(const String& text) {
    double value = 0;
    if (!TryNumberTextToFloat(text, value)) throw EConvertError(L"'" + text + L"' is not a valid floating point value");
    return value;
}

const std::vector<String>& ToneSelectorList() {
    static const std::vector<String> list = [] {
        static const wchar_t* const kCtcss[] = {
            L"67.0",  L"69.3",  L"71.9",  L"74.4",  L"77.0",  L"79.7",  L"82.5",  L"85.4",  L"88.5",  L"91.5",
            L"94.8",  L"97.4",  L"100.0", L"103.5", L"107.2", L"110.9", L"114.8", L"118.8", L"123.0", L"127.3",
            L"131.8", L"136.5", L"141.3", L"146.2", L"151.4", L"156.7", L"162.2", L"167.9", L"173.8", L"179.9",
            L"186.2", L"192.8", L"203.5", L"210.7", L"218.1", L"225.7", L"233.6", L"241.8", L"250.3"};
        static const wchar_t* const kDcs[] = {
            L"023", L"025", L"026", L"031", L"032", L"043", L"047", L"051", L"054", L"065", L"071", L"072",
            L"073", L"074", L"114", L"115", L"116", L"125", L"131", L"132", L"134", L"143", L"152", L"155",
            L"156", L"162", L"165", L"172", L"174", L"205", L"223", L"226", L"243", L"244", L"245", L"251",
            L"261", L"263", L"265", L"271", L"306", L"311", L"315", L"331", L"343", L"346", L"351", L"364",
            L"365", L"371", L"411", L"412", L"413", L"423", L"431", L"432", L"445", L"464", L"465", L"466",
            L"503", L"506", L"516", L"532", L"546", L"565", L"606", L"612", L"624", L"627", L"631", L"632",
            L"654", L"662", L"664", L"703", L"712", L"723", L"731", L"732", L"734", L"743", L"754"};
        std::vector<String> items{L"None"};
        for (const wchar_t* tone : kCtcss) items.push_back(tone);
        for (const wchar_t* code : kDcs) items.push_back(String(L"D") + code + L"N");
        for (const wchar_t* code : kDcs) items.push_back(String(L"D") + code + L"I");
        return items;
    }();
    return list;
}

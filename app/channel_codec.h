// The 16-byte channel record and the conversions between stored values and
// the texts the channel windows show and take.
//
// Record: 0-3 receive frequency, 4-7 transmit frequency (8 BCD digits in units
// of 10 Hz, least significant byte first, FF FF FF FF absent), 8-9 decode tone,
// 10-11 encode tone (FF FF none; DCS 0x80 / 0xC0 + first octal digit in byte 1;
// CTCSS tenths of a hertz in BCD), 12 switch bits, 13-15 carried unchanged.
#pragma once

#include "framework/rtl/system.h"

#include <array>
#include <vector>

struct TChannelData {
    bool Valid = false;    // the receive frequency is a valid value
    double RxFreq = -1.0;  // MHz, -1.0 when invalid
    double TxFreq = -1.0;
    String DecodeTone;  // "" for no tone, "67.0", "D023N"
    String EncodeTone;
    Byte Bits[7] = {};  // bits 0 to 6 of the switch byte, each 0 or 1
};

// Kinds of StoreChannelField.
enum TChannelField {
    cfRxFrequency = 0,
    cfTxFrequency = 1,
    cfDecodeTone = 2,
    cfEncodeTone = 3,
    cfFirstBit = 4,  // 4 to 11: bit (kind - 4) of the switch byte
};

// Switch bits of byte 12.
constexpr int kBusyLockBit = 0;   // 0 = on
constexpr int kNarrowBit = 2;     // 1 = narrow
constexpr int kHighPowerBit = 3;  // 1 = high
constexpr int kScanAddBit = 4;    // 0 = on
constexpr int kCompanderBit = 5;  // 0 = on
constexpr int kScramblerBit = 6;  // 0 = on
constexpr int kWhisperBit = 7;    // 0 = on

TChannelData DecodeChannel(const Byte* record);

// Encodes one field of channel 1 to 16 from its text into the radio image.
// An empty receive frequency clears the whole channel; an empty transmit
// frequency also clears the encode tone.
void StoreChannelField(int channel, int kind, const String& text);

// "446.00625" (optionally followed by "MHz") as 4 bytes; FF FF FF FF for "".
std::array<Byte, 4> EncodeFrequencyBcd(const String& text);

// "D023N", "67.0" (optionally followed by "Hz") as 2 bytes; FF FF for "".
// DCS digits are stored as hexadecimal nibbles, so every tone text that
// DecodeChannel gives ("DA23N" from 23 8A) stores back to the bytes it came
// from; EConvertError for text no decode gives (wrong length or letters).
std::array<Byte, 2> EncodeToneCode(const String& text);

// The canonical tone for typed text: CTCSS clamped to 30.0 to 290.0, a valid
// DCS code kept, anything else "D777N".
String NormaliseToneText(const String& text);

// A frequency on the channel raster: kept on a 6.25 or 5 kHz step, otherwise
// lowered to the 5 kHz step below.
double SnapFrequency(double mhz);

// Range check of a typed frequency against the model and band, with its
// warnings; the snapped frequency as "0.00000".
String CheckTypedFrequency(double mhz);
// The range check alone: outside the model, the nearer band limit with
// ErrRange; outside the band, OutRange. The frequency is not snapped.
double CheckFrequencyRange(double mhz);

// Frequency and tone texts as the windows show them.
String FormatFrequency(double mhz);

// Numbers of frequency and tone texts, written and read with '.' as the
// decimal point whatever the locale's separator: the typing filters admit only
// '.', and the tone lists hold it. Reading refuses the locale's separator.
String FormatNumberText(const String& pattern, double value);
bool TryNumberTextToFloat(const String& text, double& value);
double NumberTextToFloat(const String& text);  // EConvertError when not a number

// "None", the 39 CTCSS tones, the 83 DCS codes with "N", then with "I".
const std::vector<String>& ToneSelectorList();

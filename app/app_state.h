// The application state: settings, current model and band, and the radio image
// every window reads and writes in place.
#pragma once

#include "framework/rtl/system.h"

#include <array>

class TMacType;
class TMacList;
class TFrqList;
class TLanguage;

// Map of the 448-byte radio image. Offsets 16 to 383 are the radio's memory
// addresses 0 to 367; the rest lives only in the program and in files.
constexpr int kImageSize = 448;
constexpr int kPasswordOffset = 0;     // 8 characters
constexpr int kNewPasswordOffset = 8;  // 8 characters
constexpr int kRadioOffset = 16;       // radio address 0
constexpr int kRadioSize = 368;
constexpr int kChannelRecordSize = 16;
constexpr int kFunctionOffset = 304;  // 20 function settings, one byte each
constexpr int kFunctionCount = 20;
constexpr int kIdentOffset = 336;  // 'P', model code, band code, 0, 0
constexpr int kBandCodeOffset = 341;
constexpr int kRadioPasswordOffset = 344;
constexpr int kSerialOffset = 352;     // 16 characters
constexpr int kTimeStampOffset = 368;  // 7 bytes

// Image offset of the record of channel n (1 to 16).
constexpr int ChannelOffset(int channel) { return kChannelRecordSize * (channel + 1); }

using TRadioImage = std::array<Byte, kImageSize>;

class TALL {
public:
    String LanguageName;
    Integer LanguageIndex = 0;
    String LanguageList;  // the list LanguageIndex was chosen from, items separated by "|"
    Integer CurrentChannel = 0;
    String PortName;
    String AppDir;  // with its trailing separator
    String Title;
    Integer ChannelCount = 0;
    String ModelName;
    String BandText;
    double ModelUpper = 0;  // MHz
    double ModelLower = 0;
    double BandHigh = 0;
    double BandLow = 0;
    String ModelCode;
    Integer PicID = 0;
    Byte Modified = 0;
    Byte EditLock = 0;
    String HelpBase;
    Byte TestOnlineVisible = 0;
    Byte SerialEditable = 0;
    Byte NewPasswordOn = 0;
    TMacType* Model = nullptr;  // not owned
    Integer Step5kHz = 0;       // frequency steps in units of 10 Hz
    Integer Step6_25kHz = 0;
    TRadioImage Image{};
};

// The four application objects; the data module creates them once.
extern TMacList* ModelTable;
extern TALL* AppState;
extern TFrqList* BandTable;
extern TLanguage* Messages;

// The byte itself when low <= value <= high, otherwise the default.
Byte ClampOrDefault(Byte value, Byte low, Byte high, Byte defaultValue);

// Makes the image that of a new file: everything blank, factory function
// settings, identification block and the current time as the write time.
void ResetImage();

// Writes 'P', the model code and the band code at offsets 336 to 343.
void WriteIdentBlock();

// Brings the function settings into range and refreshes the band code.
void SanitiseFunctions();

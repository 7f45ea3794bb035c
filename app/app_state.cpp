#include "app/app_state.h"

#include "app/model_tables.h"
#include "app/time_stamp.h"

#include "framework/rtl/win32.h"

TMacList* ModelTable = nullptr;
TALL* AppState = nullptr;
TFrqList* BandTable = nullptr;
TLanguage* Messages = nullptr;

namespace {

// Function settings of a new image, offsets 304 to 323.
constexpr Byte kNewFunctions[kFunctionCount] = {
    1,    1,    0,    0, 5, 1,    1, 1, 0, 1,  // 304-313
    0xFF, 0xFF, 0xFF, 1, 3, 0xFF, 1, 5, 1, 6   // 314-323
};

}  // namespace

Byte ClampOrDefault(Byte value, Byte low, Byte high, Byte defaultValue) {
    return (value >= low && value <= high) ? value : defaultValue;
}

void ResetImage() {
    TRadioImage& image = AppState->Image;
    // Offsets 432 to 447 keep what they hold.
    for (int i = kRadioOffset; i < 432; ++i) image[i] = 0xFF;
    for (int i = kPasswordOffset; i < kRadioOffset; ++i) image[i] = 0xFF;
    AppState->NewPasswordOn = 0;
    for (int i = 0; i < kFunctionCount; ++i) image[kFunctionOffset + i] = kNewFunctions[i];
    WriteIdentBlock();

    SYSTEMTIME now;
    GetLocalTime(&now);
    EncodeTimeStamp(now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, &image[kTimeStampOffset]);
}

void WriteIdentBlock() {
    TRadioImage& image = AppState->Image;
    image[kIdentOffset + 7] = 0;
    image[kIdentOffset + 6] = 0;
    image[kBandCodeOffset] = BandTable->CodeOf(AppState->BandText);
    const String& code = AppState->ModelCode;
    for (int i = 3; i >= 0; --i) {
        // A code shorter than four characters leaves spaces, as the file header does.
        const WideChar c = i < static_cast<int>(code.size()) ? code[i] : L' ';
        image[kIdentOffset + 1 + i] = static_cast<Byte>(c);
    }
    image[kIdentOffset] = 0x50;
}

void SanitiseFunctions() {
    Byte* f = &AppState->Image[kFunctionOffset];  // f[i] is offset 304 + i
    for (int i = 0; i <= 3; ++i) f[i] &= 1;       // 304-307
    f[4] = ClampOrDefault(f[4], 0, 8, 4);         // 308 VOX gain
    for (int i = 5; i <= 9; ++i) f[i] &= 1;       // 309-313
    // 316: RX shape in the low half, TX shape in the high half.
    f[12] = static_cast<Byte>((f[12] & 0xF0) | ClampOrDefault(f[12] & 0x0F, 0, 2, 0));
    f[12] = static_cast<Byte>((ClampOrDefault(f[12] >> 4, 0, 2, 0) << 4) | (f[12] & 0x0F));
    f[13] = ClampOrDefault(f[13], 0, 2, 0);  // 317 epilogue
    f[14] = ClampOrDefault(f[14], 0, 4, 4);  // 318 battery save
    f[17] = ClampOrDefault(f[17], 0, 9, 5);  // 321 squelch
    f[18] = ClampOrDefault(f[18], 0, 3, 1);  // 322 side key
    // 323 TX time-out: the radio keeps values beyond the window's 11 choices.
    f[19] = ClampOrDefault(f[19], 0, 30, 6);
    const Byte bandCode = BandTable->CodeOf(AppState->BandText);
    if (AppState->Image[kBandCodeOffset] != bandCode) AppState->Image[kBandCodeOffset] = bandCode;
}

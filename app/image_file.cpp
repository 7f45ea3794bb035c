/*
 * Converts between the radio image in memory and its file form, a short header followed by the
 * radio's data. Saving builds all the bytes first and only then replaces the file. Opening reads
 * and checks the whole file before it touches AppState, then sets the band limits, the image, the
 * model and the main window in that order. Both end by clearing Modified, so the flag tells
 * whether memory differs from the file.
 */
#include "app/image_file.h"

#include "app/app_state.h"
#include "app/language.h"
#include "app/model_tables.h"
#include "app/value_text.h"
#include "framework/rtl/exceptions.h"
#include "framework/rtl/float_format.h"
#include "framework/rtl/streams.h"
#include "framework/rtl/strings.h"

#include "framework/rtl/win32.h"

#include <algorithm>
#include <memory>

IMainWindowLink* MainWindowLink = nullptr;

namespace {

using TFileBytes = std::array<Byte, kImageFileSize>;

// A band limit as three decimal digits.
String BandDigits(double mhz) {
    // Pads and rounds to whole numbers: 66 gives 066. A limit of 1000 gives four digits and is
    // refused, since the header has room for three.
    const String digits = FormatFloat(L"000", mhz);
    if (digits.size() != 3 || digits[0] == L'-')
        throw EConvertError(L"Band limit " + digits + L" does not fit the file header");
    return digits;
}

TFileBytes BuildFileBytes() {
    TFileBytes bytes;
    // Bytes 14 and 15 are not assigned below and keep this 0xFF.
    std::fill(bytes.begin(), bytes.begin() + kImageFileHeaderSize, Byte{0xFF});
    // Pads a short model code with spaces and cuts a long one: code AB gives PAB and two spaces.
    const String start = Copy(L"P" + AppState->ModelCode + L"        ", 1, 5);
    for (int i = 0; i < 5; ++i) bytes[i] = static_cast<Byte>(start[i]);
    const String band = BandDigits(AppState->BandLow) + BandDigits(AppState->BandHigh);
    // Packs two digits into each byte: limits 136 and 174 form 136174, stored as 0x13, 0x61, 0x74.
    for (int i = 0; i < 3; ++i) bytes[5 + i] = HexTextToByte(band.substr(2 * i, 2));
    SYSTEMTIME now;
    GetLocalTime(&now);
    // The year goes low byte first: 2024 is stored as 232, then 7.
    bytes[8] = static_cast<Byte>(now.wYear % 256);
    bytes[9] = static_cast<Byte>(now.wYear / 256);
    bytes[10] = static_cast<Byte>(now.wMonth);
    bytes[11] = static_cast<Byte>(now.wDay);
    bytes[12] = static_cast<Byte>(now.wHour);
    bytes[13] = static_cast<Byte>(now.wMinute);
    std::copy(AppState->Image.begin() + kRadioOffset, AppState->Image.end(), bytes.begin() + kImageFileHeaderSize);
    return bytes;
}

void Refuse(const String& text) { ShowMessageText(Messages->Confirmation, text, kInfoBox); }

bool AllDecimalDigits(const String& text) {
    return std::all_of(text.begin(), text.end(), [](WideChar c) { return c >= L'0' && c <= L'9'; });
}

}  // namespace

bool SaveImageFile(const String& fileName) {
    try {
        // Built inside the try, so a band limit that does not fit is reported like a failed write,
        // with the old file untouched.
        const TFileBytes bytes = BuildFileBytes();
        ReplaceFileContents(fileName, bytes.data(), bytes.size());
    } catch (const Exception& error) {
        Refuse(Messages->SaveError + L"\r\n" + fileName + L"\r\n" + error.Message());
        return false;
    }
    AppState->Modified = 0;
    return true;
}

bool OpenImageFile(const String& fileName) {
    TFileBytes bytes;
    {
        // The inner block closes the file before the checks and the refresh run.
        TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
        // Exactly one image: a shorter or longer file would mix with the image in memory.
        if (stream.Size() != kImageFileSize) {
            Refuse(Messages->FileError + L"\r\n" + fileName);
            return false;
        }
        stream.ReadBuffer(bytes.data(), kImageFileSize);
    }

    // Everything is checked before any state changes.
    const String code = Trim(Copy(BytesToText(bytes.data(), 5), 2, 4));
    TMacType* model = ModelTable->FindByCode(code);
    if (!model) {
        Refuse(Messages->ModError);
        return false;
    }
    const String band = ByteToHexText(bytes[5]) + ByteToHexText(bytes[6]) + ByteToHexText(bytes[7]);
    // A byte that is not two decimal digits, such as 0x1A, yields a letter and is refused here, so
    // the StrToInt calls below get digits only.
    if (!AllDecimalDigits(band)) {
        Refuse(Messages->FileError + L"\r\n" + fileName);
        return false;
    }

    AppState->BandLow = StrToInt(band.substr(0, 3));
    AppState->BandHigh = StrToInt(band.substr(3, 3));
    TRadioImage& image = AppState->Image;
    std::copy(bytes.begin() + kImageFileHeaderSize, bytes.end(), image.begin() + kRadioOffset);
    // The password field takes the start of the header.
    std::copy(bytes.begin(), bytes.begin() + 8, image.begin() + kPasswordOffset);
    // Must follow the copy above, because the band code is read from the new image.
    SetModelByBand(model, image[kBandCodeOffset], true);
    SanitiseFunctions();
    if (MainWindowLink) {
        MainWindowLink->SetFileName(fileName);
        MainWindowLink->UpdateStatusBar();
        MainWindowLink->RefreshChildren(1);
    }
    // Cleared last, so a flag set by the steps above does not make a newly opened file look
    // edited.
    AppState->Modified = 0;
    return true;
}

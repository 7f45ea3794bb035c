// The grid's message boxes and number-cell formatting.
#include "grid/grid_messages.h"

#include "framework/rtl/float_format.h"
#include "framework/rtl/format.h"
#include "framework/rtl/format_settings.h"
#include "framework/rtl/strings.h"
#include "framework/vcl/application.h"

namespace {

Integer ShowBox(const String& Text, const String& Caption, UINT Flags) {
    // Before an Application object exists the box still appears, but it has no owner window.
    if (Application) return Application->MessageBox(Text, Caption, Flags);
    return ::MessageBoxW(nullptr, Text.c_str(), Caption.c_str(), Flags);
}

}  // namespace

void ShowInfoBox(const String& Text) { ShowBox(Text, L"Caution", MB_OK | MB_ICONINFORMATION); }

void ShowErrorBox(const String& Text) { ShowBox(Text, L"Caution", MB_OK | MB_ICONERROR); }

bool AskConfirmation(const String& Text, Integer DefaultButton) {
    UINT flags = MB_OKCANCEL | MB_ICONQUESTION;
    if (DefaultButton == 2) flags |= MB_DEFBUTTON2;
    // Closing the box without choosing OK, like a box that could not be shown, counts as a
    // refusal.
    return ShowBox(Text, L"Confirmation", flags) == IDOK;
}

String StripThousandSeparators(const String& S) {
    String result = S;
    if (ThousandSeparator != L'\0') std::erase(result, ThousandSeparator);
    return Trim(result);
}

String FormatCellNumber(const String& S, Integer IntLength, Integer DecLength, bool TrailingZero, bool ZeroNull,
                        bool ThousandSep) {
    const String text = StripThousandSeparators(S);
    // These texts give an empty cell whatever ZeroNull says, while "0.00" goes on to the
    // conversion and is emptied only if ZeroNull is set.
    if (text.empty() || text == L"-" || text == L"0." || text == L"0") return String();
    const Extended value = StrToFloat(text);
    if (value == 0 && ZeroNull) return String();
    // IntLength 8 and DecLength 2 give "%8.2f"; the 8 is a minimum width, so the padding it adds
    // is trimmed at the end.
    const String width = std::to_wstring(IntLength) + L"." + std::to_wstring(DecLength);
    String result = Format(L"%" + width + (ThousandSep ? L"n" : L"f"), {value});
    // The full stop itself, as the stored texts are compared and re-read by it.
    if (!TrailingZero && result.find(L'.') != String::npos)
        while (!result.empty() && result.back() == L'0') result.pop_back();
    // "12.00" has become "12." by now and ends as "12", while "100", having no full stop, kept its
    // zeros.
    if (!result.empty() && result.back() == L'.') result.pop_back();
    return Trim(result);
}

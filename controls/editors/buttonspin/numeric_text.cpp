/*
 * Tries the plain conversion first; on failure it strips a trailing exponent letter, with or
 * without its sign, and converts the rest.
 */
#include "controls/editors/buttonspin/numeric_text.h"

#include "framework/rtl/float_format.h"

bool TextToNumber(const String& AText, Extended& AValue) {
    if (TextToFloat(AText, AValue)) return true;
    String text = AText;
    if (!text.empty() && (text.back() == L'+' || text.back() == L'-')) text.pop_back();
    // A sign needs the letter before it: "5-" is refused.
    if (text.empty() || (text.back() != L'e' && text.back() != L'E')) return false;
    text.pop_back();
    // "1EE" or a mantissa that is itself unfinished stays refused.
    if (text.empty() || text.back() == L'e' || text.back() == L'E') return false;
    return TextToFloat(text, AValue);
}

// TqxStandardMask: building the items from the mask text, fitting, checking
// and extracting texts.
#include "controls/editcore/standard_mask.h"

#include <algorithm>

#include "framework/rtl/class_builder.h"
#include "framework/rtl/format_settings.h"

// Turns a mask text into one item per character position and uses those items to lay out, check
// and extract texts. SetMask parses the mask and must run before the other methods have positions
// to work on. FitText spreads loose input over the positions, IsValid tests a text that already
// has the full width, and ExtractValue reduces such a text to the value to store. They share the
// items, the blank character and the flag that keeps literals.
QV_DEFINE_CLASS(TqxStandardMask) {}

namespace {

bool IsLetter(WideChar C) { return (C >= L'A' && C <= L'Z') || (C >= L'a' && C <= L'z'); }

bool IsMany(const TqxStandardMaskCustomItem* AItem) {
    return dynamic_cast<const TqxStandardMaskManyItem*>(AItem) != nullptr;
}

}  // namespace

// The verdict is taken on the character as it came, before the case conversion, which touches
// ASCII letters alone.
bool TqxStandardMaskManyItem::Check(WideChar& ACh) const {
    const bool result = Accepts(ACh);
    if (caseControl_ == 0 && ACh >= L'a' && ACh <= L'z') ACh = static_cast<WideChar>(ACh - L'a' + L'A');
    if (caseControl_ == 1 && ACh >= L'A' && ACh <= L'Z') ACh = static_cast<WideChar>(ACh - L'A' + L'a');
    return result;
}

bool TqxStandardMaskAlphaItem::Accepts(WideChar ACh) const { return IsLetter(ACh); }

bool TqxStandardMaskAlphaNumericItem::Accepts(WideChar ACh) const {
    return IsLetter(ACh) || (ACh >= L'0' && ACh <= L'9');
}

void TqxStandardMask::Clear() {
    mask_.clear();
    saveLiteralCharacters_ = true;
    blank_ = L'_';
    items_.clear();
}

void TqxStandardMask::SetMask(const String& AMask) {
    Clear();
    mask_ = AMask;
    // A leading "!" makes no position, though mask_ keeps it.
    const String m = !AMask.empty() && AMask[0] == L'!' ? AMask.substr(1) : AMask;
    // Applies to the items that follow, so ">LL<a" gives two upper-case positions and an optional
    // lower-case one.
    Integer caseControl = 2;
    const auto literal = [&](WideChar C) { items_.push_back(std::make_unique<TqxStandardMaskLiteralItem>(C)); };
    for (size_t i = 0; i < m.size(); ++i) {
        const WideChar c = m[i];
        const size_t rest = m.size() - i - 1;
        switch (c) {
        case L'L':
        // A lower-case mask letter makes the position optional.
        case L'l': items_.push_back(std::make_unique<TqxStandardMaskAlphaItem>(caseControl, c == L'l')); break;
        case L'A':
        case L'a': items_.push_back(std::make_unique<TqxStandardMaskAlphaNumericItem>(caseControl, c == L'a')); break;
        case L'C':
        case L'c': items_.push_back(std::make_unique<TqxStandardMaskASCIIItem>(caseControl, c == L'c')); break;
        case L'0':
        case L'9': items_.push_back(std::make_unique<TqxStandardMaskNumericItem>(caseControl, c == L'9')); break;
        case L'#': items_.push_back(std::make_unique<TqxStandardMaskNumericSymbolItem>(caseControl)); break;
        // The separator is copied now; a later change of the format settings needs another
        // SetMask.
        case L':': literal(TimeSeparator); break;
        case L'/': literal(DateSeparator); break;
        case L'\\':
            // The next character is taken literally, whatever its mask meaning; a backslash at the
            // end adds nothing.
            if (rest > 0) literal(m[++i]);
            break;
        case L'>': caseControl = 0; break;
        case L'<':
            if (rest > 0 && m[i + 1] == L'>') {
                caseControl = 2;
                ++i;
            } else {
                caseControl = 1;
            }
            break;
        case L';':
            // Sections count only at the very end. In "000;1;_" three characters follow the first
            // semicolon, so literals are saved and the blank is "_". In "00;5" the semicolon and
            // the 5 become literals.
            if (rest == 3 && (m[i + 1] == L'0' || m[i + 1] == L'1') && m[i + 2] == L';') {
                saveLiteralCharacters_ = m[i + 1] == L'1';
                blank_ = m[i + 3];
                return;
            }
            if (rest == 1 && (m[i + 1] == L'0' || m[i + 1] == L'1')) {
                saveLiteralCharacters_ = m[i + 1] == L'1';
                return;
            }
            literal(c);
            break;
        default: literal(c); break;
        }
    }
}

String TqxStandardMask::EmptyText() const {
    String result;
    for (const auto& item : items_) {
        auto* literal = dynamic_cast<const TqxStandardMaskLiteralItem*>(item.get());
        result += literal ? literal->Literal() : blank_;
    }
    return result;
}

String TqxStandardMask::EmptyValue() const {
    String result;
    for (const auto& item : items_) {
        if (auto* literal = dynamic_cast<const TqxStandardMaskLiteralItem*>(item.get())) {
            if (saveLiteralCharacters_) result += literal->Literal();
        } else {
            result += L' ';
        }
    }
    return result;
}

// Each character takes the first open position that accepts it, and one that fits nowhere is
// dropped. With mask "00-00", "1234" becomes "12-34": the 3 is refused by the literal and moves
// on.
void TqxStandardMask::FitText(String& AText, bool AUseConverted) const {
    String result = EmptyText();
    std::vector<bool> filled(items_.size(), false);
    for (const WideChar typed : AText) {
        // One copy for every test of this character: a conversion carries over.
        WideChar ch = typed;
        for (size_t i = 0; i < items_.size(); ++i) {
            if (filled[i]) continue;
            if (items_[i]->Check(ch)) {
                result[i] = AUseConverted ? ch : typed;
                filled[i] = true;
                break;
            }
            // A blank or space uses up an open position without changing it, so "_5" on "00" stays
            // "_5".
            if ((typed == blank_ || typed == L' ') && IsMany(items_[i].get())) {
                filled[i] = true;
                break;
            }
        }
    }
    AText = result;
}

bool TqxStandardMask::IsValid(String& AText) const {
    if (AText.size() != items_.size()) return false;
    for (size_t i = 0; i < items_.size(); ++i) {
        // Saved first because Check may convert the character in place. After a false result,
        // earlier positions may already be converted.
        const WideChar typed = AText[i];
        if (items_[i]->Check(AText[i])) continue;
        auto* many = dynamic_cast<const TqxStandardMaskManyItem*>(items_[i].get());
        if (!(many && many->Optional() && (typed == blank_ || typed == L' '))) return false;
    }
    return true;
}

// With mask "00-00" and literals left out, "12-3_" becomes "123 ". Text beyond the last item is
// dropped.
void TqxStandardMask::ExtractValue(String& AText) const {
    String result;
    const size_t n = std::min(AText.size(), items_.size());
    for (size_t i = 0; i < n; ++i) {
        const bool many = IsMany(items_[i].get());
        if (!many && !saveLiteralCharacters_) continue;
        result += many && AText[i] == blank_ ? L' ' : AText[i];
    }
    AText = result;
}

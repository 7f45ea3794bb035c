// Masked edits and the mask language.
//
// An edit mask has up to three sections separated by ';':
//   mask ; save-literals ; blank
// The save-literals section is '0' (Text leaves the literal characters out) or
// anything else (Text keeps them; the default); the blank section is the
// character shown in positions not yet filled ('_' by default).
// In the mask:
//   L  a letter, required           l  a letter, optional
//   A  a letter or digit, required  a  a letter or digit, optional
//   C  any character, required      c  any character, optional
//   0  a digit, required            9  a digit, optional
//   #  a digit or sign, optional
//   :  the locale's time separator  /  the locale's date separator
//   >  what follows in upper case   <  what follows in lower case
//   <> what follows as typed        \  the next character is a literal
//   !  a text shorter than the mask fills the positions from the right
//      (its missing optional characters show as leading blanks)
// Any other character is a literal shown and stored as it is.
#pragma once

#include <vector>

#include "framework/vcl/edit_controls.h"

// A parsed edit mask.
class TEditMaskInfo {
public:
    TEditMaskInfo() = default;
    explicit TEditMaskInfo(const String& EditMask);

    enum TCaseMode { cmAsTyped, cmUpper, cmLower };
    struct TPosition {
        bool Literal = false;
        WideChar Char = 0;  // the literal, or the mask character of an input position
        TCaseMode Case = cmAsTyped;
    };

    bool Empty() const { return positions_.empty(); }
    Integer Length() const { return static_cast<Integer>(positions_.size()); }
    const TPosition& At(Integer Index) const { return positions_[static_cast<size_t>(Index)]; }
    bool SaveLiterals() const { return saveLiterals_; }
    WideChar Blank() const { return blank_; }
    bool LeadingBlanks() const { return leadingBlanks_; }

    // Whether the character may stand in input position Index; Ch is turned to
    // the position's case.
    bool Accepts(Integer Index, WideChar& Ch) const;
    bool Required(Integer Index) const;
    // The first input position at or after Index (Length() when none).
    Integer NextInput(Integer Index) const;
    // The last input position before Index (-1 when none).
    Integer PriorInput(Integer Index) const;

    // The edit text (every position, blanks where nothing is) for a value: the
    // value holds the literals when SaveLiterals, else only the input
    // characters. Characters that do not fit are left out.
    String EditTextOf(const String& Value) const;
    // The value an edit text stands for, blanks as spaces.
    String TextOf(const String& EditText) const;
    // The first required position left blank in an edit text; -1 when complete.
    Integer FirstMissing(const String& EditText) const;
    // An edit text of blanks and literals only.
    String EmptyEditText() const;

private:
    std::vector<TPosition> positions_;
    bool saveLiterals_ = true;
    WideChar blank_ = L'_';
    bool leadingBlanks_ = false;
};

// Value as the mask shows it, with the literals (the mask's own ones when
// Value leaves them out) and blank characters in the unfilled positions.
String FormatMaskText(const String& EditMask, const String& Value);

class TCustomMaskEdit : public TCustomEdit {
    QV_CLASS(TCustomMaskEdit, TCustomEdit)
public:
    explicit TCustomMaskEdit(TComponent* AOwner);

    const String& EditMask() const { return editMask_; }
    void SetEditMask(const String& Value);
    bool IsMasked() const { return !mask_.Empty(); }
    // The text as shown: literals and blank characters included.
    String EditText();
    void SetEditText(const String& Value);
    // Raises EDBEditError when a required position is blank (the caret goes
    // there first).
    virtual void ValidateEdit();
    // Puts back the text the control had before the user's changes (Escape).
    void Reset();

protected:
    void CreateWnd() override;
    void Dispatch(TMessage& Message) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(WideChar& Key) override;
    void CMEnter(TMessage& Message) override;
    void CMExit(TMessage& Message) override;
    // Reports a validation failure; the base raises EDBEditError.
    virtual void ValidateError();
    // Whether the mask accepts Key at the caret; used by KeyPress.
    bool InputChar(WideChar Key);

private:
    void SetRawText(const String& Value);
    String RawText();
    void GetSel(Integer& Start, Integer& End);
    void SetSel(Integer Start, Integer End);
    void BlankRange(Integer Start, Integer End);
    void PasteText(const String& Value);
    void CheckCursor();

    String editMask_;
    TEditMaskInfo mask_;
    String savedText_;  // edit text on entering, for Reset
};

class TMaskEdit : public TCustomMaskEdit {
    QV_CLASS(TMaskEdit, TCustomMaskEdit)
public:
    explicit TMaskEdit(TComponent* AOwner) : TCustomMaskEdit(AOwner) {}
};

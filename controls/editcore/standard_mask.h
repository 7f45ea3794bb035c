// TqxStandardMask: the fixed-width mask of the mask editor's standard mode. A
// mask text such as "000-0000;1;_" becomes one item per character position,
// each a literal or a class of accepted characters with an optional case
// conversion; up to two sections after the positions say whether the stored
// value keeps the literals and which character shows in empty positions.
#pragma once

#include <memory>
#include <vector>

#include "framework/rtl/object.h"

class TqxStandardMaskCustomItem {
public:
    virtual ~TqxStandardMaskCustomItem() = default;
    // Whether ACh fits the position; a many item converts ACh's case whatever
    // the outcome.
    virtual bool Check(WideChar& ACh) const = 0;
};

class TqxStandardMaskLiteralItem : public TqxStandardMaskCustomItem {
public:
    explicit TqxStandardMaskLiteralItem(WideChar ALiteral) : literal_(ALiteral) {}
    WideChar Literal() const { return literal_; }
    bool Check(WideChar& ACh) const override { return ACh == literal_; }

private:
    WideChar literal_;
};

// Case control: 0 upper case, 1 lower case, 2 unchanged.
class TqxStandardMaskManyItem : public TqxStandardMaskCustomItem {
public:
    TqxStandardMaskManyItem(Integer ACaseControl, bool AOptional) : caseControl_(ACaseControl), optional_(AOptional) {}
    Integer CaseControl() const { return caseControl_; }
    bool Optional() const { return optional_; }
    bool Check(WideChar& ACh) const override;

protected:
    virtual bool Accepts(WideChar ACh) const = 0;

private:
    Integer caseControl_;
    bool optional_;
};

class TqxStandardMaskAlphaItem : public TqxStandardMaskManyItem {
public:
    using TqxStandardMaskManyItem::TqxStandardMaskManyItem;

protected:
    bool Accepts(WideChar ACh) const override;
};

class TqxStandardMaskAlphaNumericItem : public TqxStandardMaskManyItem {
public:
    using TqxStandardMaskManyItem::TqxStandardMaskManyItem;

protected:
    bool Accepts(WideChar ACh) const override;
};

class TqxStandardMaskASCIIItem : public TqxStandardMaskManyItem {
public:
    using TqxStandardMaskManyItem::TqxStandardMaskManyItem;

protected:
    bool Accepts(WideChar) const override { return true; }
};

class TqxStandardMaskNumericItem : public TqxStandardMaskManyItem {
public:
    using TqxStandardMaskManyItem::TqxStandardMaskManyItem;

protected:
    bool Accepts(WideChar ACh) const override { return ACh >= L'0' && ACh <= L'9'; }
};

// "+", "-" or a digit; always optional.
class TqxStandardMaskNumericSymbolItem : public TqxStandardMaskManyItem {
public:
    explicit TqxStandardMaskNumericSymbolItem(Integer ACaseControl) : TqxStandardMaskManyItem(ACaseControl, true) {}

protected:
    bool Accepts(WideChar ACh) const override { return ACh == L'+' || ACh == L'-' || (ACh >= L'0' && ACh <= L'9'); }
};

class TqxStandardMask : public TObject {
    QV_CLASS(TqxStandardMask, TObject)
public:
    TqxStandardMask() = default;

    const String& Mask() const { return mask_; }
    void SetMask(const String& AMask);
    void Clear();
    Integer Count() const { return static_cast<Integer>(items_.size()); }
    TqxStandardMaskCustomItem* Items(Integer AIndex) const { return items_.at(static_cast<size_t>(AIndex)).get(); }
    bool SaveLiteralCharacters() const { return saveLiteralCharacters_; }
    WideChar BlankChar() const { return blank_; }

    // One character a position: the literal, or the blank character.
    String EmptyText() const;
    // A space a non-literal position and, when the literals are saved, the literals.
    String EmptyValue() const;
    // Fits the characters of AText into the positions in order; AText becomes
    // exactly Count characters long.
    void FitText(String& AText, bool AUseConverted) const;
    // Every position holds a character its item accepts (converted in place),
    // or an optional position its blank.
    bool IsValid(String& AText) const;
    // AText becomes the value to store: blanks as spaces, literals kept or left out.
    void ExtractValue(String& AText) const;

private:
    String mask_;
    bool saveLiteralCharacters_ = true;
    WideChar blank_ = L'_';
    std::vector<std::unique_ptr<TqxStandardMaskCustomItem>> items_;
};

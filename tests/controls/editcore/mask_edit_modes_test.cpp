// The mask edit modes on their own: a small stand-in for the editor holds a
// text, a selection with its caret end, and performs what the inner edit
// would do natively, so each decision is checked on text and selection alone.
#include "controls/editcore/mask_edit_modes.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "controls/editcore/mask_edit.h"
#include "framework/rtl/strings.h"

namespace {

class FakeEditor : public IqxMaskEditModeEditor {
public:
    FakeEditor(TqxEditMaskKind AKind, const String& AMask) : properties(nullptr) {
        properties.SetMaskKind(AKind);
        properties.SetEditMask(AMask);
        mode.reset(properties.GetModeClass(AKind).Create(this, &properties));
        mode->ApplyMask(AMask);
    }

    // The text with the caret at its end.
    void Show(const String& AText) {
        text = AText;
        anchor = caret = static_cast<Integer>(text.size());
        mode->TextAssigned(text);
    }
    // A selection made with the mouse: AStart to the caret at AStart + ALength.
    void Select(Integer AStart, Integer ALength) {
        anchor = AStart;
        caret = AStart + ALength;
        mode->CaretMoved();
    }
    // A key as the editor hands it on: the inner edit performs it when the mode answers True.
    void Key(Word AKey) {
        bool native = false;
        switch (AKey) {
        case VK_LEFT: native = mode->KeyLeft(); break;
        case VK_RIGHT: native = mode->KeyRight(); break;
        case VK_DELETE: native = mode->KeyDelete(); break;
        case VK_HOME: native = mode->KeyHome(); break;
        case VK_END: native = mode->KeyEnd(); break;
        default: break;
        }
        if (native) NativeKey(AKey);
    }
    void Char(WideChar AChar) {
        const bool native = AChar == 8 ? mode->KeyBackspace() : mode->KeyChar(AChar);
        if (native) NativeChar(AChar);
    }
    void Type(const String& AText) {
        for (WideChar c : AText) Char(c);
    }

    // IqxMaskEditModeEditor
    TqxCustomMaskEditProperties* ModeProperties() override { return &properties; }
    bool IsInnerEditUnavailable() override { return false; }
    bool HasWindow() override { return true; }
    bool IsFocused() override { return true; }
    bool IsUserModified() override { return false; }
    bool Selecting() override { return selecting; }
    void SetSelecting(bool AValue) override { selecting = AValue; }
    Integer SelStart() override { return std::min(anchor, caret); }
    Integer SelLength() override { return std::abs(caret - anchor); }
    Integer GetCaretIndex() override { return caret; }
    void SetSelStart(Integer AValue) override {
        SetInnerSelStart(AValue);
        mode->CaretMoved();
    }
    void SetSelLength(Integer AValue) override {
        SetInnerSelLength(AValue);
        mode->CaretMoved();
    }
    void SetInnerSelStart(Integer AValue) override { anchor = caret = Clamp(AValue); }
    void SetInnerSelLength(Integer AValue) override {
        anchor = SelStart();
        caret = Clamp(anchor + AValue);
    }
    String Text() override { return text; }
    String GetMaskedText() override { return text; }
    String GetDisplayText() override { return text; }
    Variant GetEditValue() override { return text; }
    void SetDisplayValue(const Variant& AValue) override {
        text = VarToStr(AValue);
        anchor = caret = 0;
    }
    void ChangeEditValue(const Variant& AValue) override { SetDisplayValue(AValue); }
    String ReadDisplayText() override { return text; }
    void WriteDisplayValue(const Variant& AValue) override { SetDisplayValue(AValue); }
    bool ValidateMaskChar(WideChar&, Integer) override { return true; }
    void SendSyntheticKey(Word AKey) override {
        synthetic += L"[" + IntToStr(AKey) + L"]";
        NativeKey(AKey);
    }
    void SendSyntheticChar(WideChar AChar) override {
        synthetic += AChar == 8 ? String(L"[BS]") : String(1, AChar);
        NativeChar(AChar);
    }

    TqxMaskEditProperties properties;
    std::unique_ptr<TqxMaskEditCustomMode> mode;
    String text;
    Integer anchor = 0;
    Integer caret = 0;
    bool selecting = false;
    String synthetic;

private:
    Integer Clamp(Integer AValue) const { return std::clamp<Integer>(AValue, 0, static_cast<Integer>(text.size())); }
    void ReplaceSelection(const String& AText) {
        const Integer start = SelStart();
        text.replace(start, SelLength(), AText);
        anchor = caret = start + static_cast<Integer>(AText.size());
    }
    // What a single-line edit does with these keys (Shift not held).
    void NativeKey(Word AKey) {
        switch (AKey) {
        case VK_DELETE:
            if (SelLength() == 0 && caret < static_cast<Integer>(text.size())) caret = caret + 1;
            ReplaceSelection(String());
            break;
        case VK_LEFT: anchor = caret = Clamp(caret - 1); break;
        case VK_RIGHT: anchor = caret = Clamp(caret + 1); break;
        case VK_HOME: anchor = caret = 0; break;
        case VK_END: anchor = caret = Clamp(static_cast<Integer>(text.size())); break;
        default: break;
        }
    }
    void NativeChar(WideChar AChar) {
        if (AChar != 8) {
            ReplaceSelection(String(1, AChar));
            return;
        }
        if (SelLength() == 0 && caret > 0) anchor = caret - 1;
        ReplaceSelection(String());
    }
};

// A selection of two or more characters collapses by Left onto its first
// editable position and by Right onto its last, stepping over literals.
TEST(MaskEditStandardMode, ArrowsCollapseSelectionsOntoEditablePositions) {
    const struct {
        Integer start, length;
        Word key;
        Integer caret;
    } cases[] = {
        {1, 4, VK_LEFT, 1},  {3, 2, VK_LEFT, 4},  {3, 1, VK_LEFT, 2},  {4, 1, VK_LEFT, 2},
        {0, 1, VK_LEFT, 0},  {1, 4, VK_RIGHT, 4}, {0, 4, VK_RIGHT, 2}, {2, 1, VK_RIGHT, 4},
        {6, 1, VK_RIGHT, 7}, {7, 0, VK_RIGHT, 7}, {4, 3, VK_RIGHT, 7}, {5, 2, VK_LEFT, 5},
    };
    for (const auto& c : cases) {
        FakeEditor edit(emkStandard, L"000-000;1;_");
        edit.Show(L"123-456");
        edit.Select(c.start, c.length);
        edit.Key(c.key);
        EXPECT_EQ(edit.SelStart(), c.caret) << c.start << "," << c.length << " key " << c.key;
        // The caret shows as a one-character selection.
        EXPECT_EQ(edit.SelLength(), c.caret < 7 ? 1 : 0) << c.start << "," << c.length << " key " << c.key;
        EXPECT_EQ(edit.text, L"123-456");
    }
}

TEST(MaskEditStandardMode, TypingOverALiteralLandsOnTheNextPositionAndASelectionIsBlankedFirst) {
    FakeEditor edit(emkStandard, L"00-00;1;_");
    edit.Show(L"12-34");
    edit.Select(2, 0);
    edit.Type(L"9");
    EXPECT_EQ(edit.text, L"12-94");
    EXPECT_EQ(edit.SelStart(), 4);
    edit.Select(0, 4);
    edit.Type(L"7");
    EXPECT_EQ(edit.text, L"7_-_4");
    EXPECT_EQ(edit.SelStart(), 1);
    String value;
    edit.mode->ValueFromText(edit.text, value);
    EXPECT_EQ(value, L"7 - 4");
}

TEST(MaskEditRegExprMode, KeysKeepHeadAndTailAndDropARestThatNoLongerFits) {
    FakeEditor edit(emkRegExpr, L"\\d\\d-\\d\\d");
    edit.Show(L"12-34");
    // Typing over "12": "5" cannot be followed by "-34", so that rest goes.
    edit.Select(0, 2);
    edit.Type(L"5");
    EXPECT_EQ(edit.text, L"5");
    EXPECT_EQ(edit.synthetic, L"[46]5");

    edit.synthetic.clear();
    edit.Show(L"12-34");
    // Backspace after "2" leaves "1", which "-34" cannot follow.
    edit.Select(2, 0);
    edit.Char(8);
    EXPECT_EQ(edit.text, L"1");
    // Typing at the end goes on from the head.
    edit.Type(L"x7-8");
    EXPECT_EQ(edit.text, L"17-8");

    // Delete before the hyphen: "2" goes, "-34" no longer fits behind "1".
    edit.Show(L"12-34");
    edit.Select(1, 0);
    edit.Key(VK_DELETE);
    EXPECT_EQ(edit.text, L"1");

    // Moving through the text keeps head and tail in step with the caret.
    edit.Show(L"12-34");
    edit.Key(VK_HOME);
    edit.Key(VK_RIGHT);
    edit.Key(VK_RIGHT);
    edit.Key(VK_RIGHT);
    EXPECT_EQ(static_cast<TqxMaskEditRegExprMode*>(edit.mode.get())->Head(), L"12-");
    EXPECT_EQ(static_cast<TqxMaskEditRegExprMode*>(edit.mode.get())->Tail(), L"34");
    // Backspace over "-": "34" cannot follow "12" and goes with it.
    edit.Char(8);
    EXPECT_EQ(edit.text, L"12");
    edit.Type(L"-34");
    EXPECT_EQ(edit.text, L"12-34");
}

TEST(MaskEditRegExprExMode, ForcedLiteralsComeAndGoWithTheirCharacter) {
    FakeEditor edit(emkRegExprEx, L"'('\\d+");
    String empty;
    edit.mode->EmptyValueText(empty);
    EXPECT_EQ(empty, L"(");
    edit.Show(L"(12");
    // A selection from the start keeps the forced leading literal.
    edit.Select(0, 3);
    edit.Type(L"7");
    EXPECT_EQ(edit.text, L"(7");
    // Delete at the start is refused.
    edit.Select(0, 0);
    edit.Key(VK_DELETE);
    EXPECT_EQ(edit.text, L"(7");

    FakeEditor dashes(emkRegExprEx, L"\\d\\d-\\d\\d-\\d\\d");
    dashes.Show(L"");
    dashes.Type(L"1234");
    EXPECT_EQ(dashes.text, L"12-34-");
    // Deleting "2" takes its forced "-" along; "34-" cannot follow "1" and goes too.
    dashes.Select(1, 0);
    dashes.Key(VK_DELETE);
    EXPECT_EQ(dashes.text, L"1");
    // Backspace after a forced literal removes it with the character before it.
    dashes.Type(L"2");
    EXPECT_EQ(dashes.text, L"12-");
    dashes.Char(8);
    EXPECT_EQ(dashes.text, L"1");
}

}  // namespace

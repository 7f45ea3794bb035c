// Mask edit modes: the objects a mask editor hands every editing key, paste
// and text change to. A mode decides what the text becomes, where the caret
// goes, and whether the inner edit may still perform the key natively (a key
// operation answers True) or the key was handled or refused (False).
//
// A mode reaches its editor only through IqxMaskEditModeEditor, so its
// decisions depend on the text, the selection and the key alone. Modes without
// an editor serve the mask properties: compiling a mask before it is accepted,
// formatting values for display.
#pragma once

#include <memory>

#include "controls/editcore/reg_expr.h"
#include "controls/editcore/standard_mask.h"
#include "controls/editcore/text_edit_properties.h"
#include "framework/rtl/variant.h"

QV_ENUM(TqxEditMaskKind, emkStandard, emkRegExpr, emkRegExprEx)

// A mask that cannot be used (a regular expression that does not compile).
class EqxMaskEditError : public Exception {
public:
    using Exception::Exception;
};

class TqxCustomMaskEditProperties;

// What a mode reads and changes of its editor; TqxCustomMaskEdit answers it.
class IqxMaskEditModeEditor {
public:
    virtual ~IqxMaskEditModeEditor() = default;

    // The editor's active properties.
    virtual TqxCustomMaskEditProperties* ModeProperties() = 0;
    virtual bool IsInnerEditUnavailable() = 0;
    virtual bool HasWindow() = 0;
    virtual bool IsFocused() = 0;
    virtual bool IsUserModified() = 0;
    // Shift was held when the last key went down.
    virtual bool Selecting() = 0;
    virtual void SetSelecting(bool AValue) = 0;

    virtual Integer SelStart() = 0;
    virtual Integer SelLength() = 0;
    virtual Integer GetCaretIndex() = 0;
    // Both notify the mode (CaretMoved).
    virtual void SetSelStart(Integer AValue) = 0;
    virtual void SetSelLength(Integer AValue) = 0;
    // The inner edit's selection, set without notifying the mode.
    virtual void SetInnerSelStart(Integer AValue) = 0;
    virtual void SetInnerSelLength(Integer AValue) = 0;

    virtual String Text() = 0;
    // The inner edit's current text.
    virtual String GetMaskedText() = 0;
    virtual String GetDisplayText() = 0;
    virtual Variant GetEditValue() = 0;
    virtual void SetDisplayValue(const Variant& AValue) = 0;
    virtual void ChangeEditValue(const Variant& AValue) = 0;
    // The data binding's display text, and writing it back.
    virtual String ReadDisplayText() = 0;
    virtual void WriteDisplayValue(const Variant& AValue) = 0;

    // APosition is 1-based; clearing AChar refuses it with a beep.
    virtual bool ValidateMaskChar(WideChar& AChar, Integer APosition) = 0;
    // A key or a character the inner edit performs natively.
    virtual void SendSyntheticKey(Word AKey) = 0;
    virtual void SendSyntheticChar(WideChar AChar) = 0;
};

class TqxMaskEditCustomMode;

// An editor that owns a mode.
class IqxMaskEditModeOwner {
public:
    virtual ~IqxMaskEditModeOwner() = default;
    virtual TqxMaskEditCustomMode* Mode() const = 0;
};

using TqxMaskEditModeClass = TClassOf<TqxMaskEditCustomMode, IqxMaskEditModeEditor*, TqxCustomMaskEditProperties*>;

// Every character #0, #9, #10, #12, #13 or a space; the empty text is blank.
bool IsBlankMaskChar(WideChar AChar);
bool IsBlankMask(const String& AMask);

class TqxMaskEditCustomMode : public TObject {
    QV_CLASS(TqxMaskEditCustomMode, TObject)
public:
    // AProperties is kept only for a mode without editor.
    TqxMaskEditCustomMode(IqxMaskEditModeEditor* AEdit, TqxCustomMaskEditProperties* AProperties);

    TEditCharCase CharCase() const { return charCase_; }
    void SetCharCase(TEditCharCase AValue) { charCase_ = AValue; }
    TqxEditEchoMode EchoMode() const { return echoMode_; }
    void SetEchoMode(TqxEditEchoMode AValue) { echoMode_ = AValue; }
    const String& EditMask() const { return editMask_; }
    Integer ClipboardTextLength() const { return clipboardTextLength_; }
    void SetClipboardTextLength(Integer AValue) { clipboardTextLength_ = AValue; }
    // The text about to be inserted, from the clipboard or from the editor's
    // SetSelText; sets the length too.
    const String& ClipboardText() const { return clipboardText_; }
    void SetClipboardText(const String& AText) {
        clipboardText_ = AText;
        clipboardTextLength_ = static_cast<Integer>(AText.size());
    }
    IqxMaskEditModeEditor* Editor() const { return editor_; }
    bool PendingValue() const { return pendingValue_; }

    // The editor's active properties, else the mode's own.
    TqxCustomMaskEditProperties* ActiveProperties() const;
    // An editor is set and its inner edit is available.
    bool EditorUsable() const;
    void BeepIfAllowed() const;
    void SetInnerSelStart(Integer AValue) const;
    void SetInnerSelLength(Integer AValue) const;

    // Operations of the class, in their order.
    virtual TqxEditMaskKind ModeKind() const { return emkStandard; }
    virtual void FinishPaste() = 0;
    virtual void ApplyMask(const String& AMask) = 0;
    virtual void EmptyValueText(String& AText) = 0;
    virtual void FormatByMask(const String& AText, String& AResult) = 0;
    virtual void HandleSelectAll() = 0;
    virtual bool CaretAtStart() = 0;
    virtual bool CaretAtEnd() = 0;
    virtual bool IsTextComplete(const String& AText) = 0;
    virtual void CaretMoved() = 0;
    virtual void PreparePaste() = 0;
    virtual bool KeyBackspace() = 0;
    virtual bool KeyDelete() = 0;
    virtual bool KeyEnd() = 0;
    virtual bool KeyHome() = 0;
    virtual bool KeyLeft() = 0;
    virtual bool KeyRight() = 0;
    // May change AChar's case; the inner edit types what AChar holds.
    virtual bool KeyChar(WideChar& AChar) = 0;
    virtual void TextAssigned(const String& AText) = 0;
    // Shows the editor's value through the mask.
    virtual void RefreshText();
    virtual void ApplyPendingValue() = 0;
    virtual void ValueFromText(const String& AText, String& AValue) = 0;

    // Shorthands of the operations that answer through an argument.
    String FormatByMask(const String& AText);
    String ValueFromText(const String& AText);

protected:
    // A text's length in the editor's positions.
    static Integer Len(const String& S) { return static_cast<Integer>(S.size()); }

    String editMask_;
    bool pendingValue_ = false;

private:
    TEditCharCase charCase_ = ecNormal;
    TqxEditEchoMode echoMode_ = eemNormal;
    TqxCustomMaskEditProperties* properties_ = nullptr;
    Integer clipboardTextLength_ = 0;
    String clipboardText_;
    IqxMaskEditModeEditor* editor_ = nullptr;
};

// A fixed-length template of literals and blank positions: typing overwrites,
// deleting blanks a position, the caret shows as a one-character selection.
class TqxMaskEditStandardMode : public TqxMaskEditCustomMode {
    QV_CLASS(TqxMaskEditStandardMode, TqxMaskEditCustomMode)
public:
    TqxMaskEditStandardMode(IqxMaskEditModeEditor* AEdit, TqxCustomMaskEditProperties* AProperties);

    TqxStandardMask* StandardMask() const { return standardMask_.get(); }

    void FinishPaste() override;
    void ApplyMask(const String& AMask) override;
    void EmptyValueText(String& AText) override;
    void FormatByMask(const String& AText, String& AResult) override;
    void HandleSelectAll() override {}
    bool CaretAtStart() override;
    bool CaretAtEnd() override;
    bool IsTextComplete(const String& AText) override;
    void CaretMoved() override;
    void PreparePaste() override;
    bool KeyBackspace() override;
    bool KeyDelete() override;
    bool KeyEnd() override;
    bool KeyHome() override;
    bool KeyLeft() override;
    bool KeyRight() override;
    bool KeyChar(WideChar& AChar) override;
    void TextAssigned(const String&) override { CaretMoved(); }
    void RefreshText() override;
    void ApplyPendingValue() override;
    void ValueFromText(const String& AText, String& AValue) override;
    // The character an emptied position shows (1-based); #0 leaves it as it is.
    virtual WideChar GetBlankChar(Integer APosition);

    using TqxMaskEditCustomMode::FormatByMask;
    using TqxMaskEditCustomMode::ValueFromText;

private:
    bool IsLiteral(Integer APosition) const;

    std::unique_ptr<TqxStandardMask> standardMask_;
    Integer savedSelStart_ = 0;
    // The masked text when a paste began.
    String savedText_;
};

// A free-length regular-expression mask: each typed character must extend a
// valid prefix, and the text after the caret must still fit behind it. Between
// keys the text is split at the caret into a head the engine has consumed and
// a tail it has not.
class TqxMaskEditRegExprMode : public TqxMaskEditCustomMode {
    QV_CLASS(TqxMaskEditRegExprMode, TqxMaskEditCustomMode)
public:
    TqxMaskEditRegExprMode(IqxMaskEditModeEditor* AEdit, TqxCustomMaskEditProperties* AProperties);

    TqxEditMaskKind ModeKind() const override { return emkRegExpr; }
    TqxRegExpr* Engine() const { return engine_.get(); }
    const String& Head() const { return head_; }
    const String& Tail() const { return tail_; }

    void FinishPaste() override {}
    void ApplyMask(const String& AMask) override;
    void EmptyValueText(String& AText) override { AText.clear(); }
    void FormatByMask(const String& AText, String& AResult) override;
    void HandleSelectAll() override;
    bool CaretAtStart() override;
    bool CaretAtEnd() override;
    bool IsTextComplete(const String& AText) override;
    void CaretMoved() override { resync_ = true; }
    void PreparePaste() override {}
    bool KeyBackspace() override;
    bool KeyDelete() override;
    bool KeyEnd() override;
    bool KeyHome() override;
    bool KeyLeft() override;
    bool KeyRight() override;
    bool KeyChar(WideChar& AChar) override;
    void TextAssigned(const String& AText) override;
    void RefreshText() override;
    void ApplyPendingValue() override {}
    void ValueFromText(const String& AText, String& AValue) override { AValue = AText; }
    virtual void CutSelection();
    virtual void RestoreCut();

    void UpdateCaseSensitivity();

    using TqxMaskEditCustomMode::FormatByMask;
    using TqxMaskEditCustomMode::ValueFromText;

protected:
    // Backspace (AForward false) and Delete: the selection, else the character
    // before or after the caret, leaves the text; False when the native key
    // must not run.
    bool RemoveText(bool AForward);
    void SyncHeadAndTail();
    bool TailFits();
    void DropTail();
    // Compiles the engine's source into AEngine; False without a source or when
    // it does not compile.
    bool CompileCopy(TqxRegExpr& AEngine) const;
    // Compiles AMask into the engine, raising EqxMaskEditError.
    void CompileMask(const String& AMask);
    void StepLeft();
    void StepRight();

    bool cutAtStart_ = false;
    String head_;
    std::unique_ptr<TqxRegExpr> engine_;
    String cutText_;
    String tail_;
    bool resync_ = false;
};

// The regular-expression mode with auto-completion: characters that are the
// only possible continuation (forced literals) are inserted by the mode and
// removed together with the character that forced them.
class TqxMaskEditRegExprExMode : public TqxMaskEditRegExprMode {
    QV_CLASS(TqxMaskEditRegExprExMode, TqxMaskEditRegExprMode)
public:
    TqxMaskEditRegExprExMode(IqxMaskEditModeEditor* AEdit, TqxCustomMaskEditProperties* AProperties);

    TqxEditMaskKind ModeKind() const override { return emkRegExprEx; }
    const String& ForcedText() const { return forcedText_; }

    void ApplyMask(const String& AMask) override;
    void EmptyValueText(String& AText) override;
    void FormatByMask(const String& AText, String& AResult) override;
    void HandleSelectAll() override;
    bool IsTextComplete(const String& AText) override;
    void PreparePaste() override { SyncWithCaret(); }
    bool KeyBackspace() override;
    bool KeyDelete() override;
    bool KeyEnd() override;
    bool KeyHome() override;
    bool KeyLeft() override;
    bool KeyRight() override;
    bool KeyChar(WideChar& AChar) override;
    void TextAssigned(const String& AText) override;
    void ApplyPendingValue() override;
    void CutSelection() override;
    void RestoreCut() override;

    using TqxMaskEditCustomMode::FormatByMask;

private:
    void ResetPending();
    void CollectForcedLiteral(WideChar AChar) { collectedText_ += AChar; }
    void ForcedLiteralAdded(WideChar AChar) { forcedText_ += AChar; }
    void ForcedLiteralRemoved() { ++removedLiteralCount_; }
    void StepForward();
    void StepBack();
    void SyncWithCaret();
    void ReAddTail();
    void SettleTail();
    // Switches auto-completion off and on again: answers whether forced
    // literals were reported.
    bool ToggleAutoComplete();
    // Sets up AEngine for the forced leading literals, collecting them; False
    // when it does not compile.
    bool PrepareCollectingEngine(TqxRegExpr& AEngine);
    // With forced leading literals before the selection: moves the selection
    // behind them; answers whether it did.
    bool ReselectAfterLeadingLiterals();

    String collectedText_;
    Integer removedLiteralCount_ = 0;
    String forcedText_;
};

// The grid's in-place editor: a borderless multi-line masked edit laid over
// the current cell's block, forwarding navigation keys to the grid.
#pragma once

#include "framework/vcl/mask_edit.h"
#include "grid/cell_grid.h"

class TInplaceEdit : public TCustomMaskEdit {
    QV_CLASS(TInplaceEdit, TCustomMaskEdit)
public:
    explicit TInplaceEdit(TComponent* AOwner);

    TCustomCellGrid* Grid() const { return grid_; }
    void SetGrid(TCustomCellGrid* Value) { grid_ = Value; }
    // Shows the editor at ARect (client pixels of the grid); an empty one hides it.
    void MoveTo(const TRect& ARect, bool Redraw);
    void HideEditor();
    void CaretToEnd();
    // The text the cell takes: empty while a mask shows nothing but its literals
    // and blanks.
    String CellText();
    // The text as it was loaded, which Escape puts back.
    const String& LoadedText() const { return loadedText_; }

protected:
    void CreateParams(TCreateParams& Params) override;
    void WndProc(TMessage& Message) override;
    void Dispatch(TMessage& Message) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyUp(Word& Key, TShiftState Shift) override;
    void KeyPress(WideChar& Key) override;
    void ValidateError() override;
    virtual void SetTextMargins();
    virtual void LoadCellText();

private:
    friend class TCustomCellGrid;
    void PassToGrid(Word& Key, TShiftState Shift);
    Integer TextEnd();

    TCustomCellGrid* grid_ = nullptr;
    TCellInfo cell_;
    LONG clickTime_ = 0;  // the grid's last left-button press
    String loadedText_;
};

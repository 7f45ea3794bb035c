// Small controls of the report engine's windows: a scrolling surface with flat
// scroll bars that descendants draw on (the preview's page workspace), a flat
// combo box (the preview's zoom box) and a borderless panel for non-button
// controls inside a tool bar.
#pragma once

#include <memory>

#include "framework/vcl/list_controls.h"
#include "framework/vcl/std_controls.h"

// ---- scrolling surface ----

// Positions run from 0 to range - the visible size of that direction; the
// scroll bars show the range, the visible size as their page, and the position.
class TrpScrollWin : public TCustomControl {
    QV_CLASS(TrpScrollWin, TCustomControl)
public:
    explicit TrpScrollWin(TComponent* AOwner);

    // The visible size the ranges are scrolled through.
    Integer ViewWidth() const { return viewWidth_; }
    void SetViewWidth(Integer Value);
    Integer ViewHeight() const { return viewHeight_; }
    void SetViewHeight(Integer Value);
    Integer HorzRange() const { return horzRange_; }
    void SetHorzRange(Integer Value);
    Integer VertRange() const { return vertRange_; }
    void SetVertRange(Integer Value);
    Integer HorzPosition() const { return horzPosition_; }
    void SetHorzPosition(Integer Value);
    Integer VertPosition() const { return vertPosition_; }
    void SetVertPosition(Integer Value);
    Integer LargeChange() const { return largeChange_; }
    void SetLargeChange(Integer Value) { largeChange_ = Value; }
    Integer SmallChange() const { return smallChange_; }
    void SetSmallChange(Integer Value) { smallChange_ = Value; }

protected:
    // After a position changed; nothing here.
    virtual void HorzPositionChanged() {}
    virtual void VertPositionChanged() {}
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void Dispatch(TMessage& Message) override;
    void Paint() override;

private:
    struct Axis {
        Integer TrpScrollWin::*view;
        Integer TrpScrollWin::*range;
        Integer TrpScrollWin::*position;
        int bar;
    };
    static const Axis kHorz, kVert;
    void ApplyRange(const Axis& axis);
    void SetPosition(const Axis& axis, Integer Value);
    void Scroll(const Axis& axis, Word Code, Integer Position);

    Integer viewWidth_ = 0, viewHeight_ = 0;
    Integer horzRange_ = 0, vertRange_ = 0;
    Integer horzPosition_ = 0, vertPosition_ = 0;
    Integer largeChange_ = 10, smallChange_ = 1;
};

// ---- flat combo box ----

// A drop-down combo box with an edit part and owner-drawn items of fixed
// height, drawn flat until the mouse or the focus makes it hot.
class TrpCustomComboBox : public TCustomComboBox {
    QV_CLASS(TrpCustomComboBox, TCustomComboBox)
public:
    explicit TrpCustomComboBox(TComponent* AOwner);
    ~TrpCustomComboBox() override;

    // Width of the dropped-down list; 0: the control's width - 1.
    Integer ListWidth() const { return listWidth_; }
    void SetListWidth(Integer Value) { listWidth_ = Value; }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool Value);
    // Height of the dropped-down list: the items shown (at most DropDownCount)
    // times the item height, + 4 for its edge.
    Integer DropDownHeight();
    // Whether the list last opened above the control.
    bool ListOpenedUpward() const { return listOpenedUpward_; }
    HWND ListHandle() const { return list_; }
    HWND EditHandle() const { return edit_; }
    static constexpr Integer kButtonWidth = 11;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    void Dispatch(TMessage& Message) override;
    // Fills the picture area left of the edit part (EditOffset wide) with the window colour.
    virtual void PaintPicture(TCanvas* Canvas, const TRect& Rect);
    Integer EditOffset = 0;

private:
    class TListHook;
    void ListWndProc(TMessage& Message);
    void UpdateItemHeight();
    void PlaceEdit();
    bool Hot();
    void PaintFlat();

    Integer listWidth_ = 0;
    bool readOnly_ = false;
    HWND edit_ = nullptr;
    HWND list_ = nullptr;
    std::unique_ptr<TListHook> listHook_;
    bool mouseInControl_ = false;
    bool listOpenedUpward_ = false;
};

class TrpComboBox : public TrpCustomComboBox {
    QV_CLASS(TrpComboBox, TrpCustomComboBox)
public:
    explicit TrpComboBox(TComponent* AOwner) : TrpCustomComboBox(AOwner) {}
};

// ---- tool-bar panel ----

class TrpTBPanel : public TPanel {
    QV_CLASS(TrpTBPanel, TPanel)
public:
    explicit TrpTBPanel(TComponent* AOwner);
    // In a panel of a tool bar aligned left or right it stacks from the top,
    // else from the left.
    void SetParent(TWinControl* AParent) override;

protected:
    void Paint() override;
};

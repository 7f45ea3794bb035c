// The tab painter interface: everything a tab control draws, and several of its
// geometric decisions, come from a painter made for one control by the painter
// factory from the control's Style. TqxPCCustomPainter holds the operations
// with their defaults, the clip-region stack, the rotation services and the
// drawing of a tab's image and caption (tab_content.cpp); the styles derive
// from it. Class operations (asked before any instance exists) live in the
// class's TqxPCPainterClassOps, entered in its descriptor:
//     QV_DEFINE_CLASS(TqxPCTabsPainter) { c.ClassOps<TqxPCTabsPainterClassOps>(); }
//     PCPainterClassOps(painterClass)->GetStyleID();
// TqxPCPainterParentInfo is the painter's read-only view of its control.
#pragma once

#include "framework/rtl/win32.h"

#include <memory>
#include <span>
#include <vector>

#include "controls/foundation/canvas.h"
#include "controls/pagecontrol/tab_types.h"
#include "framework/rtl/object.h"
#include "framework/vcl/gdi_handles.h"
#include "framework/vcl/graphics.h"

class TBitmap;
class TFont;
class TqxCustomTabControl;
class TqxLookAndFeel;
class TqxPCCustomPainter;
class TqxTab;
class TqxTabSlants;

using TqxPCPainterClass = TClassOf<TqxPCCustomPainter, TqxCustomTabControl*>;

// Class operations of a painter class.
class TqxPCPainterClassOps : public TObject {
    QV_CLASS(TqxPCPainterClassOps, TObject)
public:
    TqxPCPainterClassOps() = default;

    virtual bool AllowRotate() const { return true; }
    virtual TqxPCStandardStyle GetStandardStyle() const { return tsTabs; }
    virtual TqxPCStyleID GetStyleID() const { return qxPCNoStyle; }
    virtual String GetStyleName() const { return String(); }
    virtual bool HasLookAndFeel(TqxLookAndFeel*) const { return false; }
    virtual bool IsDefault(TqxLookAndFeel*) const { return false; }
    virtual bool IsTabJoinedToPage() const { return true; }
    virtual bool AllowMultiSelection() const { return false; }
    virtual bool AllowTabRowsRearrangement() const { return true; }
    virtual bool IsStandardPainter() const { return false; }
    virtual bool IsTabFocusIndependent() const { return false; }
};

// The class operations of a painter class; those of TqxPCCustomPainter for a class without its own.
const TqxPCPainterClassOps* PCPainterClassOps(TClass APainterClass);

// The tab being drawn.
struct TqxPCTabContentData {
    Integer TabVisibleIndex = -1;
    TRect ImageRect;
    TRect TextRect;
};

class TqxPCPainterParentInfo : public TObject {
    QV_CLASS(TqxPCPainterParentInfo, TObject)
public:
    explicit TqxPCPainterParentInfo(TqxCustomTabControl* AParent) : parent_(AParent) {}

    TqxCustomTabControl* Parent() const { return parent_; }
    TqxCanvas* Canvas() const;
    TColor Color() const;
    TColor FontColor() const;
    Integer Width() const;
    Integer Height() const;
    bool HideTabs() const;
    Integer ImageBorder() const;
    Integer MainTabVisibleIndex() const;
    bool MultiLine() const;
    TqxPCNavigatorButtons NavigatorButtons() const;
    TqxPCNavigatorButtonState NavigatorButtonState(TqxPCNavigatorButton AButton) const;
    TqxPCNavigatorPosition NavigatorPosition() const;
    TqxPCOptions Options() const;
    bool RaggedRight() const;
    bool Rotate() const;
    Integer RowCount() const;
    bool ScrollOpposite() const;
    bool ShowFrame() const;
    Integer TabHeight() const;
    TqxTabPosition TabPosition() const;
    TqxTabSlants* TabSlants() const;
    Integer TabWidth() const;
    Integer TopLeftRowCount() const;
    TRect TopLeftTabsRect() const;
    TRect BottomRightTabsRect() const;
    TqxTab* VisibleTabs(Integer TabVisibleIndex) const;
    // COLOR_HOTLIGHT on the systems that have it as a tracking colour, else pure blue.
    TColor HotTrackColor() const;
    // The colour of the tab's page, or of the control when it has none.
    TColor PageColor(Integer TabVisibleIndex) const;
    // Some rows lie on the side opposite TabPosition.
    bool HasOppositeRows() const;

private:
    TqxCustomTabControl* parent_;
};

class TqxPCCustomPainter : public TObject {
    QV_CLASS(TqxPCCustomPainter, TObject)
public:
    explicit TqxPCCustomPainter(TqxCustomTabControl* AParent);
    // Deletes the clip regions still stacked.
    ~TqxPCCustomPainter() override;

    TqxCustomTabControl* ParentControl() const { return parentControl_; }
    TqxPCPainterParentInfo* ParentInfo() const { return parentInfo_.get(); }
    const TqxPCPainterClassOps* ClassOps() const { return PCPainterClassOps(ClassType()); }
    TqxPCTabContentData TabContentData;

    // The operations, in their order.
    virtual Integer CalculateTabNormalWidth(TqxTab* Tab) = 0;
    virtual void GetTabCorrection(Integer TabVisibleIndex, TqxPCTabCorrection& Correction);
    virtual void DrawTabImageAndText(Integer TabVisibleIndex);
    virtual void PaintPageClientArea();
    virtual Integer GetButtonsDistance(TqxPCNavigatorButton, TqxPCNavigatorButton) { return 0; }
    virtual Integer GetButtonsRegionFromTabsOffset() { return 0; }
    virtual Integer GetButtonsRegionHOffset() { return 0; }
    virtual Integer GetButtonsRegionWOffset() { return 0; }
    virtual TColor GetPageClientColor();
    virtual void GetPageClientRectOffset(TRect& Offset);
    virtual void GetPageFrameRectOffset(TRect& Offset);
    virtual void GetTabImageOffsets(Integer TabVisibleIndex, TRect& Offsets) = 0;
    virtual void GetTabTextOffsets(Integer TabVisibleIndex, TRect& Offsets) = 0;
    virtual Integer GetFrameWidth() { return 0; }
    virtual TPoint CalculateGoDialogPosition(const TPoint& Size) = 0;
    virtual Integer GetImageTextDistance() = 0;
    virtual Integer GetMinTabNormalWidth() = 0;
    virtual void GetExtraOffsets(TPoint& Offsets) = 0;
    virtual TColor GetTabColor(Integer TabVisibleIndex) = 0;
    // A new region (the caller's).
    virtual TqxRegion* GetTabClipRgn(Integer TabVisibleIndex);
    virtual TqxRegionCombineMode GetTabClipRgnOperation(Integer) { return rcmIntersect; }
    virtual void GetTextNormalMargins(Integer TabVisibleIndex, TPoint& Margins) = 0;
    virtual void GetTabNativePartAndState(Integer TabVisibleIndex, Integer& PartId, Integer& StateId);
    virtual void GetTabsInterval(TPoint& Interval) { Interval = TPoint(0, 0); }
    virtual void GetTabsPosition(TqxPCNavigatorButtons NavigatorButtons, TqxPCTabsPosition& Position) = 0;
    virtual void GetTextCutMargins(Integer TabVisibleIndex, TPoint& Margins) = 0;
    virtual void InternalPaint();
    virtual void PrepareTabImageAndTextRects(Integer TabVisibleIndex, const TRect& ImageRect,
                                             const TRect& TextRect) = 0;
    virtual bool IsNativePainting() { return false; }
    virtual bool IsOverButton(Integer X, Integer Y, TqxPCNavigatorButton& Button) = 0;
    virtual bool PtInTab(Integer, Integer, Integer) { return true; }
    virtual bool IsMainTab(Integer TabVisibleIndex) = 0;
    virtual bool IsTabTransparent(Integer) { return false; }
    virtual bool NeedRedrawOnResize() { return IsNativePainting(); }
    virtual bool HasFrame();
    virtual void Paint() { InternalPaint(); }
    virtual void PaintButtons() = 0;
    virtual void PaintPageArea();
    virtual void PaintFrame() = 0;
    virtual void PaintTabs() = 0;
    // Lets a style paint the tab background into an off-screen bitmap drawn later at R.
    virtual void PrepareTabContentBitmap(TBitmap*, const TRect&, Integer) {}
    virtual void RepaintButton(TqxPCNavigatorButton, TqxPCNavigatorButtonState) {}
    virtual void RepaintButtonsRegion() {}
    virtual void RepaintTab(Integer, TqxPCTabPropertyChanged) {}
    virtual Integer CalculateTabNormalHeight() = 0;
    virtual void GetGoDialogButtonBounds(TRect& R) = 0;

    // Clip stack: a nil entry stands for a canvas without clip region.
    void SaveClipRgn();
    void RestoreClipRgn();
    bool SaveClipRgnAndSetRect(const TRect& R, bool Intersect);
    Integer ClipRgnStackCount() const { return static_cast<Integer>(clipRgnStack_.size()); }

    void GetPageFrameRect(TRect& R);
    void GetPageClientRect(TRect& R);
    // Tab-position-relative offsets to real sides: the "Top" input lands on the tabs' side.
    static void RotateRect(TRect& Offset, TqxTabPosition ATabPosition);
    // Shapes designed for a top tab: 0 as is, 1 mirrored vertically, 2 and 3 turned.
    static void RotatePoint(const TRect& R, TPoint& P, Integer Kind);
    static void RotatePoints(const TRect& R, std::span<TPoint> Points, Integer Kind, Integer HighIndex);
    void DrawPolyline(std::span<const TPoint> Points, Integer HighIndex, TColor AColor);
    void DrawRotatedPolyline(const TRect& R, std::span<const TPoint> Points, TColor AColor, Integer Kind,
                             Integer HighIndex);
    void InvalidateRect(const TRect& R);
    void InvalidateTab(Integer TabVisibleIndex);
    void InvalidateTabsArea(Integer TabVisibleIndex);
    bool IsOwnerDraw();
    bool DoCustomDrawTab(Integer TabVisibleIndex);
    void DoDrawTabEx(Integer TabVisibleIndex, TFont* AFont);
    TColor GetHighlightedTabColor() const { return clHighlight; }
    TColor GetDisabledTextShadowColor() const { return clBtnHighlight; }
    TColor GetDisabledTextColor() const { return clBtnShadow; }
    void GetImageSize(TSize& Size);
    void GetRotatedImageSize(TSize& Size);
    bool HasImage(Integer TabVisibleIndex);
    TBitmap* CreateTextBitmap(Integer TabVisibleIndex);
    TBitmap* GetTextBitmap(Integer TabVisibleIndex);

    // Drawing a tab's image and caption (tab_content.cpp).
    void CalculateTabContentRects(Integer TabVisibleIndex, TRect& ImageRect, TRect& TextRect);
    void PrepareTabContent(Integer TabVisibleIndex, const TRect& ImageRect, const TRect& TextRect);
    void DrawCaption(Integer TabVisibleIndex);
    void DrawTurnedCaption(Integer TabVisibleIndex);
    void DrawCaptionOnBitmap(Integer TabVisibleIndex, TBitmap* ABitmap, const String& ACaption, const TRect& R,
                             bool AEnabled, TColor ATabColor);
    TColor GetTabTextColor(Integer TabVisibleIndex);
    TColor GetHighlightedTextColor(Integer TabVisibleIndex);
    void ExcludeTabContentFromClip(Integer TabVisibleIndex);

protected:
    TqxCanvas* Canvas() const;
    TqxTab* VisibleTab(Integer TabVisibleIndex) const;

private:
    TqxCustomTabControl* parentControl_;
    std::unique_ptr<TqxPCPainterParentInfo> parentInfo_;
    std::vector<TGdiObject<HRGN>> clipRgnStack_;  // a null handle: no clip region
};

// How many of the four navigator buttons a set holds.
Integer GetButtonsCount(TqxPCNavigatorButtons AButtons);
// AButton is one of the two.
bool ContainsButton(TqxPCNavigatorButton AButton1, TqxPCNavigatorButton AButton2, TqxPCNavigatorButton AButton);
// Width and height of the text on one line in the canvas font, measured on the shared screen canvas.
TSize MeasureText(const String& AText, TqxCanvas* ACanvas);
// Sizes the bitmap, gives it the canvas's font, pen and brush and fills it with AColor.
void PrepareContentBitmap(TBitmap* ABitmap, TqxCanvas* ACanvas, const TSize& ASize, TColor AColor);
// For each display row: the first and last visible index of the shown range in it (-1, -1 when none).
struct TqxPCLineIndexBounds {
    Integer First = -1;
    Integer Last = -1;
};
using TqxPCLineIndexBoundsArray = std::vector<TqxPCLineIndexBounds>;
void GetLineIndexBounds(TqxCustomTabControl* AControl, TqxPCLineIndexBoundsArray& Bounds);
// The one screen canvas the page control measures on (made on first use).
TqxScreenCanvas* GetScreenCanvas();

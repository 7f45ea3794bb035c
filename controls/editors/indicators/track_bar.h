// The track bar: an integer slider editor with a track between Min and Max, a
// thumb at the position, tick marks or numbers on one or both sides and an
// optional selection band. Keys and the mouse change the position at once,
// each change committed. The view data lays it out (track_bar_layout.cpp) and
// writes the track and thumb rectangles back into the properties for the
// mouse; the view info paints it (track_bar_paint.cpp).
#pragma once

#include <memory>

#include "controls/editcore/edit.h"
#include "controls/editcore/edit_properties.h"
#include "controls/editcore/edit_styles.h"
#include "controls/editcore/text_edit_view_info.h"
#include "controls/editors/filter_edit_helpers.h"
#include "controls/foundation/look_and_feel.h"
#include "framework/vcl/bitmap.h"

QV_ENUM(TqxTrackBarOrientation, tboHorizontal, tboVertical)
QV_ENUM(TqxTrackBarTextOrientation, tbtoHorizontal, tbtoVertical)
QV_ENUM(TqxTrackBarTickMarks, qxtmBoth, qxtmTopLeft, qxtmBottomRight)
QV_ENUM(TqxTrackBarTickType, tbttTicks, tbttNumbers, tbttValueNumber)
QV_ENUM(TqxTrackBarThumbType, qxttNone, qxttRegular, qxttCustom)
QV_ENUM(TqxTrackBarThumbStep, qxtsNormal, qxtsJump)

using TqxGetThumbRectEvent = TEvent<void(TObject* Sender, TRect& ARect)>;
using TqxDrawThumbEvent = TEvent<void(TObject* Sender, TqxCanvas* ACanvas, const TRect& ARect)>;

// Holds the slider's settings and also carries the geometry of the last layout back to the
// control. A setter that changes a value calls Changed, except SetThumbStep, which is silent, as
// is StoreSelection. Code that uses either of those and needs a repaint has to cause it itself.
class TqxCustomTrackBarProperties : public TqxCustomEditProperties {
    QV_CLASS(TqxCustomTrackBarProperties, TqxCustomEditProperties)
public:
    explicit TqxCustomTrackBarProperties(TPersistent* AOwner);

    void Assign(TPersistent* Source) override;

    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool Value);
    Integer BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(Integer Value);
    Integer Frequency() const { return frequency_; }
    void SetFrequency(Integer Value);
    // Min and Max never refuse a value: the other bound moves to keep Min <= Max.
    Integer Min() const { return min_; }
    void SetMin(Integer Value);
    Integer Max() const { return max_; }
    void SetMax(Integer Value);
    TqxTrackBarOrientation Orientation() const { return orientation_; }
    void SetOrientation(TqxTrackBarOrientation Value);
    TqxTrackBarTextOrientation TextOrientation() const { return textOrientation_; }
    void SetTextOrientation(TqxTrackBarTextOrientation Value);
    Integer PageSize() const { return pageSize_; }
    void SetPageSize(Integer Value);
    Integer SelectionStart() const { return selectionStart_; }
    // Stored as given: neither clamped to Min and Max nor ordered against SelectionEnd. A reader
    // can therefore meet a start of 8 with an end of 3.
    void SetSelectionStart(Integer Value);
    Integer SelectionEnd() const { return selectionEnd_; }
    void SetSelectionEnd(Integer Value);
    TColor SelectionColor() const { return selectionColor_; }
    void SetSelectionColor(TColor Value);
    bool ShowTicks() const { return showTicks_; }
    void SetShowTicks(bool Value);
    TqxTrackBarThumbType ThumbType() const { return thumbType_; }
    void SetThumbType(TqxTrackBarThumbType Value);
    bool ShowTrack() const { return showTrack_; }
    void SetShowTrack(bool Value);
    TColor TickColor() const { return tickColor_; }
    void SetTickColor(TColor Value);
    TqxTrackBarTickType TickType() const { return tickType_; }
    void SetTickType(TqxTrackBarTickType Value);
    TqxTrackBarTickMarks TickMarks() const { return tickMarks_; }
    void SetTickMarks(TqxTrackBarTickMarks Value);
    Integer TickSize() const { return tickSize_; }
    void SetTickSize(Integer Value);
    TColor TrackColor() const { return trackColor_; }
    void SetTrackColor(TColor Value);
    Integer TrackSize() const { return trackSize_; }
    void SetTrackSize(Integer Value);
    Integer ThumbHeight() const { return thumbHeight_; }
    void SetThumbHeight(Integer Value);
    Integer ThumbWidth() const { return thumbWidth_; }
    void SetThumbWidth(Integer Value);
    TColor ThumbColor() const { return thumbColor_; }
    void SetThumbColor(TColor Value);
    TColor ThumbHighlightColor() const { return thumbHighlightColor_; }
    void SetThumbHighlightColor(TColor Value);
    TqxTrackBarThumbStep ThumbStep() const { return thumbStep_; }
    // Needs no notification, since the control reads this setting at the moment a press lands
    // beside the thumb. A new value applies from the next press.
    void SetThumbStep(TqxTrackBarThumbStep Value) { thumbStep_ = Value; }

    // The selection bounds written by the control while selecting, without notification.
    void StoreSelection(Integer AStart, Integer AEnd) {
        // The pair is kept exactly as passed, so the caller puts the lower bound first, as
        // UpdateSelection does.
        selectionStart_ = AStart;
        selectionEnd_ = AEnd;
    }

    // The layout's results, read by the control's mouse handling (control coordinates).
    TRect TrackRect;
    // Used for hit tests and also as the origin of a drag, whose distance is taken from this
    // rectangle's centre.
    TRect ThumbRect;
    // How many pixels one unit of position takes along the track. With 18, a point 40 pixels in
    // lies 2 whole units above Min. It is 0 until a layout sets it, and GetPositionAtPoint then
    // answers Min.
    double PixelsPerValue = 0;

    // The rectangle is passed by reference, so a handler can change it. The control looks in its
    // own properties for this event before the active ones.
    TqxGetThumbRectEvent OnGetThumbRect;
    // The handler gets the canvas and a rectangle it cannot alter. DoDrawThumb raises the event
    // and does nothing when no handler is assigned.
    TqxDrawThumbEvent OnDrawThumb;

    // The position an edit value stands for: numbers rounded, integer texts
    // read, anything else Min. Not clamped.
    Integer EditValueToPosition(const Variant& AValue) const;
    void DoDrawThumb(TqxCanvas* ACanvas, const TRect& ARect);

    // Operations of the class, in their order.
    virtual Integer ClampPosition(Int64 AValue) const;

    // Overrides.
    bool CanCompareEditValue() const override { return true; }
    bool AreChangeEventsSeparate() const override { return false; }
    Word GetCapabilityFlags() override { return 0x280D; }
    TqxEditControlClass GetEditClass() const override;
    TqxContainerStyleClass GetStyleClass() const override;
    TClass GetViewDataClass() const override;
    TqxContainerViewInfoClass GetViewInfoClass() const override;
    void EditValueToDisplayValue(const Variant& AEditValue, Variant& ADisplayValue, bool AEditFocused) override;
    String GetDisplayText(const Variant& AEditValue, bool AFullText) override;

private:
    bool autoSize_ = true;
    Integer borderWidth_ = 0;
    Integer frequency_ = 1;
    // min_ <= max_ holds from these initial values on, and both setters restore it. ClampPosition
    // depends on it, because std::clamp is undefined when the lower bound is above the upper one.
    Integer min_ = 0;
    Integer max_ = 10;
    TqxTrackBarOrientation orientation_ = tboHorizontal;
    TqxTrackBarTextOrientation textOrientation_ = tbtoHorizontal;
    Integer pageSize_ = 1;
    // The bounds start equal at 0, the same pair that a Ctrl press on the thumb writes.
    Integer selectionStart_ = 0;
    Integer selectionEnd_ = 0;
    TColor selectionColor_ = clHighlight;
    bool showTicks_ = true;
    TqxTrackBarThumbType thumbType_ = qxttRegular;
    bool showTrack_ = true;
    TColor tickColor_ = clWindowText;
    TqxTrackBarTickType tickType_ = tbttTicks;
    TqxTrackBarTickMarks tickMarks_ = qxtmBottomRight;
    Integer tickSize_ = 3;
    TColor trackColor_ = clWindow;
    Integer trackSize_ = 5;
    Integer thumbHeight_ = 12;
    Integer thumbWidth_ = 7;
    TColor thumbColor_ = clBtnFace;
    TColor thumbHighlightColor_ = clSilver;
    TqxTrackBarThumbStep thumbStep_ = qxtsNormal;
};

// Adds no behaviour. It publishes the inherited properties and is the class registered with the
// editor repository and the filter controller.
class TqxTrackBarProperties : public TqxCustomTrackBarProperties {
    QV_CLASS(TqxTrackBarProperties, TqxCustomTrackBarProperties)
public:
    explicit TqxTrackBarProperties(TPersistent* AOwner) : TqxCustomTrackBarProperties(AOwner) {}
};

// The normal style draws no border by default; no style hot-tracks by default.
class TqxTrackBarStyle : public TqxEditStyle {
    QV_CLASS(TqxTrackBarStyle, TqxEditStyle)
public:
    using TqxEditStyle::TqxEditStyle;

protected:
    TqxContainerBorderStyle DefaultBorderStyle() const override;
    bool DefaultHotTrack() const override { return false; }
};

// Bits of the view info's MouseFlags.
constexpr Integer qxtbmfInside = 1;
// Kept up to date by MouseMove while nothing is dragged, and by MouseUp. MouseLeave clears it.
constexpr Integer qxtbmfOverThumb = 2;
// Set by a left press inside the thumb. MouseUp clears it, and so does MouseEnter if the button is
// no longer down. The bits combine: 7 means inside, over the thumb and dragging.
constexpr Integer qxtbmfDragging = 4;

// Everything needed to paint one state of the slider: sizes, colours, rectangles and an off-screen
// bitmap. Its rectangles are relative to that bitmap, so they cannot be compared with mouse points
// directly; GetThumbBounds gives the thumb in control coordinates.
class TqxCustomTrackBarViewInfo : public TqxCustomTextEditViewInfo {
    QV_CLASS(TqxCustomTrackBarViewInfo, TqxCustomTextEditViewInfo)
public:
    TqxCustomTrackBarViewInfo();
    ~TqxCustomTrackBarViewInfo() override;

    std::unique_ptr<TqxLookAndFeel> LookAndFeel;
    Integer Position = 0;
    Integer SelectionStart = 0;
    Integer SelectionEnd = 0;
    bool SelectionVisible = false;
    std::unique_ptr<TBitmap> Bitmap;
    // Declared after Bitmap on purpose to keep: members are destroyed in reverse order, so the
    // canvas goes before the bitmap.
    std::unique_ptr<TqxCanvas> BitmapCanvas;
    // The starting sizes here and below equal the defaults of the matching properties, so an info
    // that has not been laid out yet still holds plausible numbers.
    Integer ThumbWidth = 7;
    Integer ThumbHeight = 12;
    Integer TrackSize = 5;
    Integer TrackBarBorderWidth = 0;
    // Visual-style thumb states: 1 normal, 2 hot, 3 pressed, 5 disabled.
    Integer ThumbState = 1;
    TRect ClientRectCopy;
    // Bitmap coordinates.
    TRect ContentRect;
    TRect TrackArea;
    TRect TrackRect;
    TRect ThumbRect;
    TRect SelectionRect;
    // A plain pointer that starts as null. Unlike the unique_ptr members, it does not release its
    // object along with the view info.
    TWinControl* EditControl = nullptr;
    // A combination of the qxtbmf bits, written by the control's mouse handlers. MouseMove and
    // MouseUp compare the old and new value and refresh only when they differ.
    Integer MouseFlags = 0;
    bool PointedThumb = false;
    Integer ThumbLength = 0;
    Integer ThumbThickness = 0;
    static constexpr Integer EndMargin = 7;
    TColor TickColor = clWindowText;
    double PixelsPerValue = 0;
    bool Transparent = false;

    // Operations of the class, in their order.
    virtual void DrawTrack(TqxCanvas* ACanvas);
    virtual void DrawSelection(TqxCanvas* ACanvas);
    virtual void DrawTicks(TqxCanvas* ACanvas);
    virtual void DrawThumb(TqxCanvas* ACanvas);
    // ThumbRect as the mouse hits it, in control coordinates: the theme's thumb
    // centred in it when native, else one pixel larger at the right and bottom.
    virtual void GetThumbBounds(TRect& R);
    virtual Integer GetThumbPart() const;
    virtual void DrawContent(TqxCanvas* ACanvas);

    void Assign(TqxContainerViewInfo* ASource) override;
    void OffsetRects(Integer DX, Integer DY) override;
    void Paint(TqxCanvas* ACanvas) override;
    bool HasHotButton() const override { return true; }
    // Every point counts, so the track and the margins react to the pointer as well as the thumb.
    bool IsHotTrackPoint(const TPoint&) const override { return true; }
    // Returns without touching the text or the rectangle, so the caller must not use them.
    bool IsTextHintNeeded(TqxCanvas*, const TPoint&, String&, bool&, TRect&) override { return false; }
    // The base class belongs to text editors. This empty override keeps the edit value from being
    // drawn as text over the slider.
    void PaintText(TqxCanvas*) override {}

    // The cast is unchecked. It holds because GetViewInfoClass of the track bar properties is what
    // names this class.
    TqxCustomTrackBarProperties* TrackBarProperties() const {
        return static_cast<TqxCustomTrackBarProperties*>(Properties);
    }

private:
    void DrawBackground(TqxCanvas* ACanvas);
    TColor GetThumbColor() const;
    void DrawPointedThumb(TqxCanvas* ACanvas, TColor AColor);
    void DrawPointedThumbReversed(TqxCanvas* ACanvas, TColor AColor);
    void DrawKindLines(TqxCanvas* ACanvas, const TPoint* ALight, Integer ALightLast, const TPoint* AMid,
                       Integer AMidLast, const TPoint* ADark, Integer ADarkLast);
};

// Turns the properties and the given bounds into a filled view info. Each step writes its results
// into the view info it receives, and the steps are virtual so that a derived class can replace
// one and keep the rest.
class TqxCustomTrackBarViewData : public TqxCustomEditViewData {
    QV_CLASS(TqxCustomTrackBarViewData, TqxCustomEditViewData)
public:
    using TqxCustomEditViewData::TqxCustomEditViewData;

    // Unchecked like the view info's cast, and resting on GetViewDataClass in the same way.
    TqxCustomTrackBarProperties* TrackBarProperties() const {
        return static_cast<TqxCustomTrackBarProperties*>(Properties);
    }

    bool HasCustomThumbRect() const;
    void GetCustomThumbRect(TRect& R) const;

    // Operations of the class, in their order.
    virtual void CalculateTrackBarLayout(TqxCanvas* ACanvas, TqxCustomTrackBarViewInfo* AViewInfo);
    virtual Integer GetTickAreaSize(TqxCanvas* ACanvas, TqxCustomTrackBarViewInfo* AViewInfo, bool ATopLeft);
    virtual void CalculateViewInfoProps(TqxCustomTrackBarViewInfo* AViewInfo);
    virtual void CalculateContentRect(TqxCustomTrackBarViewInfo* AViewInfo);
    virtual void CalculateTrackArea(TqxCanvas* ACanvas, TqxCustomTrackBarViewInfo* AViewInfo);
    virtual void CalculateTrackRect(TqxCustomTrackBarViewInfo* AViewInfo);
    virtual void CalculateThumbSize(TqxCustomTrackBarViewInfo* AViewInfo);
    virtual void CalculateThumbRect(TqxCustomTrackBarViewInfo* AViewInfo);
    virtual void CalculateSelectionRect(TqxCustomTrackBarViewInfo* AViewInfo);

    void Calculate(TqxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, Integer Button, TShiftState Shift,
                   TqxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) override;
    void PrepareDrawnValue(TqxCanvas* ACanvas, const Variant& AValue, TqxCustomEditViewInfo* AViewInfo) override;
    void CalculateConstantPartSize(TqxCanvas* ACanvas, bool AIsInplace, TSize& ASize, TqxCustomEditViewInfo* AViewInfo,
                                   TSize& AMinContentSize) override;

private:
    const TqxGetThumbRectEvent& ThumbRectHandler() const;
};

// Turns keys and mouse input into positions. The position itself is not a field: it is derived
// from the edit value and the active range on every call. The only state added here is the Shift
// selection's flag and anchor.
class TqxCustomTrackBar : public TqxCustomEdit {
    QV_CLASS(TqxCustomTrackBar, TqxCustomEdit)
public:
    explicit TqxCustomTrackBar(TComponent* AOwner);

    // These may be a different object from the control's own properties. Input code reads its
    // range, rectangles and steps from here, so that it agrees with what is in effect.
    TqxCustomTrackBarProperties* ActiveProperties() {
        return static_cast<TqxCustomTrackBarProperties*>(GetActiveProperties());
    }
    TqxCustomTrackBarViewInfo* TrackBarViewInfo() const { return static_cast<TqxCustomTrackBarViewInfo*>(ViewInfo()); }

    // The edit value as a position within [Min, Max]; the edit value itself may lie outside.
    Integer Position();
    void SetPosition(Integer Value);
    // Position() is not const, hence the cast. 0 is the value a new control starts with, so it can
    // be left out of the form.
    bool IsPositionStored() const { return const_cast<TqxCustomTrackBar*>(this)->Position() != 0; }
    // The OnGetThumbRect of the own properties when assigned, else the active properties'.
    const TqxGetThumbRectEvent& GetThumbRectHandler();

    // A virtual call made in a base constructor does not reach this override. InitializeTrackBar
    // therefore asks again once the base is built.
    bool DefaultParentColor() const override { return true; }
    // The arrows, Home, End and the Page keys all move the thumb, as GetPositionForKey shows.
    bool WantNavigationKeys() override { return true; }
    TqxEditSizeProperties GetEditSizeProperties() override { return TqxEditSizeProperties{1, 0}; }
    void SynchronizeDisplayValue() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyUp(Word& Key, TShiftState Shift) override;
    void MouseEnter(TControl* AControl) override;
    void MouseLeave(TControl* AControl) override;

protected:
    // The properties class passed in must derive from TqxCustomTrackBarProperties, as
    // ActiveProperties casts without a check. An in-place editor never starts a Shift selection
    // and also asks for the Tab key.
    TqxCustomTrackBar(TComponent* AOwner, TqxCustomEditPropertiesClass APropertiesClass, bool AIsInplace = false);

    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void WMLButtonUp(TWMMouse& Message) override;
    void WndProc(TMessage& Message) override;

    // The common way in for keys, presses and drags. Unlike SetPosition, it asks DoEditing for
    // permission, marks the value as modified by the user and commits it.
    void SetPositionByUser(Integer APosition);
    // Stretches the band from the anchor to APosition, so it may be called only while
    // selectingWithShift_ is set.
    void UpdateSelection(Integer APosition);
    // Returns the current position for a key it does not handle, which KeyDown takes as nothing to
    // do.
    Integer GetPositionForKey(Word Key);
    // MouseDown calls this only after InThumb has said no. A result equal to the current position
    // means that the press changes nothing.
    Integer GetClickPosition(const TPoint& P);
    // Not limited to the range: with Min 0 and 10 pixels per value, a point 25 pixels before the
    // track gives -2. GetClickPosition clamps the result.
    Integer GetPositionAtPoint(const TPoint& P);

private:
    void InitializeTrackBar();
    bool InThumb(const TPoint& P);

    // True from the press of Shift to its release, or until a Ctrl press on the thumb. It stays
    // false for in-place editors.
    bool selectingWithShift_ = false;
    // The position at the moment Shift went down. It means something only while
    // selectingWithShift_ is true.
    Integer selectionAnchor_ = 0;
};

// The control that forms use: the behaviour comes from the base, and this class adds typed
// accessors and the published properties.
class TqxTrackBar : public TqxCustomTrackBar {
    QV_CLASS(TqxTrackBar, TqxCustomTrackBar)
public:
    explicit TqxTrackBar(TComponent* AOwner);

    // Hides the base accessor to give the exact type. The cast holds because the constructor
    // passes TqxTrackBarProperties as the class to create.
    TqxTrackBarProperties* Properties() const {
        return static_cast<TqxTrackBarProperties*>(TqxCustomTrackBar::Properties());
    }
    // Writing assigns into the editor's own properties.
    void SetProperties(TqxTrackBarProperties* Value) { TqxCustomTrackBar::Properties()->Assign(Value); }
    // The cast relies on GetStyleClass naming TqxTrackBarStyle.
    TqxTrackBarStyle* Style() const { return static_cast<TqxTrackBarStyle*>(TqxCustomTrackBar::GetStyle()); }
    void SetStyle(TqxTrackBarStyle* Value) { TqxCustomTrackBar::SetStyle(Value); }
};

// Filter values of a track bar column are entered in a spin editor within its range.
class TqxFilterTrackBarHelper : public TqxFilterSpinEditHelper {
    QV_CLASS(TqxFilterTrackBarHelper, TqxFilterSpinEditHelper)
public:
    TqxFilterTrackBarHelper() = default;

    // Reads the range and page size from AEditProperties and writes only to AProperties, so the
    // column's own settings stay unchanged.
    void InitializeFilterProperties(TqxCustomEditProperties* AProperties, TqxCustomEditProperties* AEditProperties,
                                    bool AHasButtons) const override;
};

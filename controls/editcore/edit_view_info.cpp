/*
 * Turns an editor's properties, style, bounds and mouse position into a view info holding
 * rectangles, colours and button states, which then paints itself and finds what changed since an
 * earlier one. Calculate drives the work in a fixed order: state and border style, colours,
 * buttons, and last the client area that these leave over. The steps share members of the view
 * data, such as ContainerState, Selected, Style, Bounds and the button group indices, so a step
 * run alone works with the values of the last calculation. Size queries run the same calculation
 * over a huge rectangle and measure what the borders and buttons take from it.
 */
#include "controls/editcore/edit_view_info.h"

#include <algorithm>
#include <climits>

#include "controls/editcore/edit_paint_utils.h"
#include "controls/foundation/control.h"
#include "controls/foundation/office11_colors.h"
#include "controls/foundation/themes.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"

// Registers the constructor with properties, style and in-place flag, the same three arguments
// that CreateViewData passes through a class reference. Changing one list means changing the
// other.
QV_DEFINE_CLASS(TqxCustomEditViewData) {
    c.Constructor<TqxCustomEditProperties*, TqxContainerStyle*, bool>();
    c.ClassOps<TqxCustomEditViewDataClassOps>();
}

QV_DEFINE_CLASS(TqxCustomEditViewDataClassOps) {}

// The constructor without arguments is what GetConstantPartSize relies on when it creates a view
// info from the class that the properties name.
QV_DEFINE_CLASS(TqxCustomEditViewInfo) { c.Constructor<>(); }

namespace {

constexpr int kThemeFillColor = 3802;  // TMT_FILLCOLOR
constexpr int kEditTextPart = 1;       // EP_EDITTEXT

// The right and bottom edges lie outside: with R from 0 to 10, x = 9 is in and x = 10 is not. Two
// buttons that share an edge therefore never both claim a point, and an empty rectangle contains
// none.
bool PointIn(const TRect& R, const TPoint& P) {
    return P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom;
}

void OffsetBy(TRect& R, Integer DX, Integer DY) {
    R.Left += DX;
    R.Right += DX;
    R.Top += DY;
    R.Bottom += DY;
}

// AExtent holds four margin widths, not a position. (0, 0, 100, 20) with extent (2, 2, 19, 2)
// gives (2, 2, 81, 18). Nothing is clamped, so margins larger than R yield an inverted rectangle.
TRect Inset(const TRect& R, const TRect& AExtent) {
    return TRect(R.Left + AExtent.Left, R.Top + AExtent.Top, R.Right - AExtent.Right, R.Bottom - AExtent.Bottom);
}

// Compares the whole set, so the left button must be held alone or as a double click. With Ctrl,
// Shift or a second mouse button added, the result is false.
bool IsLeftPressShift(TShiftState Shift) {
    return Shift == TShiftState{ssLeft} || Shift == TShiftState{ssLeft, ssDouble};
}

// Checks the four numbers because the rectangle holds margins: (1, 1, 1, 1) has no width as a
// rectangle but is a real margin on each side.
bool MarginsEmpty(const TRect& R) { return R.Left == 0 && R.Top == 0 && R.Right == 0 && R.Bottom == 0; }

}  // namespace

// TqxCustomEditViewInfo ----------------------------------------------------------------

TqxCustomEditViewInfo::TqxCustomEditViewInfo() = default;

TqxCustomEditViewInfo::~TqxCustomEditViewInfo() = default;

// Adds or drops view infos at the end and keeps the others with their last state, which
// CalculateButtonsViewInfo later reads as the previous button state. A negative count is treated
// as 0.
void TqxCustomEditViewInfo::SetButtonCount(Integer ACount) {
    ACount = std::max<Integer>(ACount, 0);
    const TqxEditButtonViewInfoClass buttonClass = GetButtonViewInfoClass();
    while (ButtonCount() < ACount) buttonsInfo_.emplace_back(buttonClass.Create());
    while (ButtonCount() > ACount) buttonsInfo_.pop_back();
}

// Names the class that SetButtonCount creates. View infos already in the list stay as they are,
// even if a later call were to name another class.
TqxEditButtonViewInfoClass TqxCustomEditViewInfo::GetButtonViewInfoClass() const {
    return TqxEditButtonViewInfoClass::Of<TqxEditButtonViewInfo>();
}

// True means the handler has done the drawing. Without a handler, or for an editor that is not in
// place, the answer stays false and nothing is drawn here.
bool TqxCustomEditViewInfo::DoInplaceCustomDraw(TqxCanvas* ACanvas) {
    bool done = false;
    if (IsInplace && OnCustomDraw) OnCustomDraw(this, ACanvas, done);
    return done;
}

// A plain cast between two enumerations: a style that both of them name must have the same number
// in each. GetBorderStyle of the view data casts the other way under the same condition.
TqxContainerBorderStyle TqxCustomEditViewInfo::GetBorderStyle() const {
    return static_cast<TqxContainerBorderStyle>(EditBorderStyle);
}

void TqxCustomEditViewInfo::InternalPaint(TqxCanvas* ACanvas) { DrawEditBackgroundAndButtons(ACanvas, this, true, 0); }

// Makes this object a snapshot to compare with later. The fields copied include those that
// GetChangedRegion and Repaint read from the old view info, so a field newly compared there has to
// be copied here too. A source of another class gets the inherited copy alone.
void TqxCustomEditViewInfo::Assign(TqxContainerViewInfo* ASource) {
    if (auto* source = dynamic_cast<TqxCustomEditViewInfo*>(ASource)) {
        SetBackgroundColor(source->BackgroundColor);
        BorderColor = source->BorderColor;
        EditBorderStyle = source->EditBorderStyle;
        ContainerState = source->ContainerState;
        NativeState = source->NativeState;
        // Must come before the loop, which needs a button here for each button of the source.
        SetButtonCount(source->ButtonCount());
        for (Integer i = 0; i < ButtonCount(); ++i) ButtonInfo(i)->Assign(source->ButtonInfo(i));
        PressedButton = source->PressedButton;
        HotButton = source->HotButton;
    }
    inherited::Assign(ASource);
}

// The caller owns the returned region. The unique_ptr holds it until the end, so it is freed if a
// step in between throws.
TqxRegion* TqxCustomEditViewInfo::GetChangedRegion(TqxContainerViewInfo* APrevViewInfo) {
    std::unique_ptr<TqxRegion> result(inherited::GetChangedRegion(APrevViewInfo));
    auto* prev = dynamic_cast<TqxCustomEditViewInfo*>(APrevViewInfo);
    // Without a border its colour is not visible, so a change of BorderColor alone must not force
    // a full repaint.
    const bool hasBorder = EditBorderStyle != ebsNone;
    // Buttons can be compared one by one only while the counts agree and the frame is unchanged.
    // If either fails, or the earlier view info is of another class, the whole of Bounds is added
    // instead.
    if (prev && (!hasBorder || prev->BorderColor == BorderColor) && prev->EditBorderStyle == EditBorderStyle &&
        prev->ButtonCount() == ButtonCount() && prev->NativeState == NativeState) {
        for (Integer i = 0; i < ButtonCount(); ++i) {
            std::unique_ptr<TqxRegion> region(ButtonInfo(i)->GetUpdateRegion(prev->ButtonInfo(i)));
            // Combine is handed ownership of the region, hence the release. An empty region is not
            // passed on and is freed at the end of the loop body.
            if (!region->IsEmpty()) result->Combine(region.release(), rcmAdd);
        }
    } else if (!Bounds.IsEmpty()) {
        result->Combine(new TqxRegion(Bounds), rcmAdd);
    }
    return result.release();
}

// Moves the rectangles this class adds to the inherited ones. One added later has to be moved here
// as well, or it would stay at the old place. Buttons need both of theirs shifted, since painting
// and hit tests don't all use the same one.
void TqxCustomEditViewInfo::OffsetRects(Integer DX, Integer DY) {
    inherited::OffsetRects(DX, DY);
    OffsetBy(InnerEditRect, DX, DY);
    OffsetBy(BorderClientRect, DX, DY);
    for (auto& button : buttonsInfo_) {
        OffsetBy(button->Bounds, DX, DY);
        OffsetBy(button->VisibleBounds, DX, DY);
    }
}

// The index counts view infos, that is visible buttons; ButtonIndex of the view info leads back to
// the collection. Default drawing follows unless the handler sets done.
void TqxCustomEditViewInfo::DrawButton(TqxCanvas* ACanvas, Integer AButtonVisibleIndex) {
    bool done = false;
    if (OnDrawButton) OnDrawButton(this, ACanvas, AButtonVisibleIndex, done);
    if (!done) DrawEditButtonDefault(ACanvas, this, AButtonVisibleIndex);
}

void TqxCustomEditViewInfo::DrawButtonBorder(TqxCanvas* ACanvas, Integer AButtonVisibleIndex, TqxEditButtonStyle AStyle,
                                             const TRect& R) {
    DrawEditButton(ACanvas, this, AButtonVisibleIndex, AStyle, R);
}

void TqxCustomEditViewInfo::DrawButtonContent(TqxCanvas* ACanvas, Integer AButtonVisibleIndex, const TRect& R,
                                              const TRect& AContentRect, TColor AContentColor,
                                              TColor ABackgroundColor) {
    DrawEditButtonContent(ACanvas, this, AButtonVisibleIndex, R, AContentRect, AContentColor, ABackgroundColor);
}

void TqxCustomEditViewInfo::DrawButtonBackground(TqxCanvas* ACanvas, Integer AButtonVisibleIndex, TColor AColor,
                                                 const TRect& R) {
    bool done = false;
    if (OnDrawButtonBackground) OnDrawButtonBackground(this, ACanvas, done, AButtonVisibleIndex, R);
    if (done) return;
    TqxEditButtonViewInfo* button = ButtonInfo(AButtonVisibleIndex);
    // The gradient needs all four conditions. A disabled or transparent button, another button
    // style or gradients switched off lead to the solid fill in AColor at the end.
    if (button->Data.State != ebsDisabled && !button->Data.Transparent && button->Data.Style == btsOffice11 &&
        button->Data.Gradient) {
        // The current clip is saved and put back when the scope is left, by the return below or by
        // an exception, so the narrower clip can't leak into later drawing.
        std::unique_ptr<TqxRegion> clip(ACanvas->GetClipRegion());
        TScopeExit restore([&] { ACanvas->SetClipRegion(clip.release(), rcmSet); });
        ACanvas->IntersectClipRect(R);
        const Integer inset = button->Data.State == ebsNormal ? 1 : 0;
        // The band takes its height from the border rectangle, not from R, while the clip keeps
        // the painting inside R. In the normal state it is one pixel shorter at both ends: a
        // border from 2 to 22 gives a band from 3 to 21, and a hot or pressed button the full 2 to
        // 22.
        const TRect band(R.Left, BorderRect.Top + inset, R.Right, BorderRect.Bottom - inset);
        TColor color1 = Office11GradientBeginColor();
        TColor color2 = Office11GradientEndColor();
        if (button->Data.State == ebsPressed) {
            color1 = Office11PressedColor1();
            color2 = Office11PressedColor2();
        } else if (button->Data.State == ebsHot) {
            color1 = Office11HotColor1();
            color2 = Office11HotColor2();
        }
        FillTwoColorGradient(ACanvas->GetHandle(), band, color1, color2, false);
        return;
    }
    FillRectSolid(ACanvas, R, AColor);
}

// Goes by the stored state of each button, so a pressed button does not count as hot.
bool TqxCustomEditViewInfo::HasHotButton() const {
    return std::any_of(buttonsInfo_.begin(), buttonsInfo_.end(),
                       [](const auto& button) { return button->Data.State == ebsHot; });
}

// Button rectangles are relative to Origin, so the point is converted first: with Origin (100,
// 50), the point (110, 60) is tested as (10, 10).
bool TqxCustomEditViewInfo::IsHotTrackPoint(const TPoint& P) const {
    const TPoint local(P.X - Origin.X, P.Y - Origin.Y);
    return std::any_of(buttonsInfo_.begin(), buttonsInfo_.end(),
                       [&](const auto& button) { return PointIn(button->Bounds, local); });
}

// Asks the variant with bounds, passing an empty rectangle for them.
bool TqxCustomEditViewInfo::IsTextHintNeeded(TqxCanvas* ACanvas, const TPoint& P, String& AText, bool& AIsMultiLine,
                                             TRect& ATextRect) {
    return IsTextHintNeededInBounds(ACanvas, P, AText, AIsMultiLine, ATextRect, TRect());
}

// This level has no text of its own, so no hint is needed and the output arguments are left
// untouched.
bool TqxCustomEditViewInfo::IsTextHintNeededInBounds(TqxCanvas*, const TPoint&, String&, bool&, TRect&, const TRect&) {
    return false;
}

// Compares like Repaint, with an empty inner rectangle and so no inner area to leave out.
bool TqxCustomEditViewInfo::RepaintControl(TWinControl* AControl, TqxCustomEditViewInfo* AOldViewInfo) {
    return Repaint(AControl, TRect(), AOldViewInfo);
}

// Invalidates what differs from AOldViewInfo and tells whether a difference was found. Without an
// old view info the visible frame is invalidated, yet the result is false because nothing was
// compared.
bool TqxCustomEditViewInfo::Repaint(TWinControl* AControl, const TRect& AInnerEditRect,
                                    TqxCustomEditViewInfo* AOldViewInfo) {
    // Without a window handle there is nothing on screen to invalidate.
    if (!AControl || !AControl->HandleAllocated()) return false;
    TRect frame = Bounds;
    // Bounds is relative to Origin while invalidation works in the control's client coordinates.
    // Cutting the frame to the client area leaves it empty when the editor is wholly outside, and
    // then the frame test further down skips it.
    OffsetBy(frame, Origin.X, Origin.Y);
    RECT client{};
    GetClientRect(AControl->WindowHandle(), &client);
    TRect visibleFrame;
    IntersectRect(visibleFrame.AsRect(), frame.AsRect(), &client);
    if (!AOldViewInfo) {
        InvalidateRectOutside(AControl, visibleFrame, AInnerEditRect, EraseBackground);
        return false;
    }
    bool result = false;
    // These differences affect the whole surface. A change of the container state counts only for
    // view infos that say they repaint on it.
    const bool changed = NativeState != AOldViewInfo->NativeState || BackgroundColor != AOldViewInfo->BackgroundColor ||
                         (RepaintsOnStateChange() && ContainerState != AOldViewInfo->ContainerState) ||
                         ButtonCount() != AOldViewInfo->ButtonCount();
    // Stays empty when neither the surface nor the border differs; in that case only the buttons
    // are left to compare.
    TRect area;
    if (changed) {
        area = visibleFrame;
    } else if ((EditBorderStyle != ebsNone && BorderColor != AOldViewInfo->BorderColor) ||
               EditBorderStyle != AOldViewInfo->EditBorderStyle) {
        // The border lines lie around the border rectangle.
        const Integer w =
            std::max(ContainerBorderWidth(GetBorderStyle()), ContainerBorderWidth(AOldViewInfo->GetBorderStyle()));
        // Taking the wider of the old and new borders also covers the lines of a thicker border
        // that has just gone. With a border rectangle of (2, 2, 98, 18) and w = 2 the area is (0,
        // 0, 100, 20).
        area = TRect(BorderRect.Left - w, BorderRect.Top - w, BorderRect.Right + w, BorderRect.Bottom + w);
        OffsetBy(area, Origin.X, Origin.Y);
    }
    if (!area.IsEmpty()) {
        InvalidateRectOutside(AControl, area, AInnerEditRect, EraseBackground);
        result = true;
    }
    // With different counts the buttons can't be paired, and the whole frame has been handled
    // above already. Otherwise each button is asked, even after one has reported a change, because
    // the call itself does the invalidating.
    if (ButtonCount() == AOldViewInfo->ButtonCount())
        for (Integer i = 0; i < ButtonCount(); ++i)
            if (ButtonInfo(i)->Repaint(AControl, AOldViewInfo->ButtonInfo(i), Origin)) result = true;
    return result;
}

// TqxCustomEditViewData: life and state ---------------------------------------------------

TqxCustomEditViewData* TqxCustomEditViewDataClassOps::CreateViewData(TClass AClass,
                                                                     TqxCustomEditProperties* AProperties,
                                                                     TqxContainerStyle* AStyle, bool AIsInplace,
                                                                     bool APreview) const {
    // Preview is set once Create has returned, so code that runs during construction can't see the
    // value asked for here.
    TqxCustomEditViewData* result = TqxCustomEditViewDataClass(AClass).Create(AProperties, AStyle, AIsInplace);
    result->Preview = APreview;
    return result;
}

TqxCustomEditViewData::TqxCustomEditViewData(TqxCustomEditProperties* AProperties, TqxContainerStyle* AStyle,
                                             bool AIsInplace)
    : IsInplace(AIsInplace), Properties(AProperties), Style(AStyle) {}

// The set-up is done here because a virtual call from a C++ constructor would not reach an
// override in a derived class. InitializeDefaults comes before Initialize, so Initialize can
// replace a default but not the reverse.
void TqxCustomEditViewData::AfterConstruction() {
    inherited::AfterConstruction();
    InitializeDefaults();
    SelectionColor = clDefault;
    SelectionTextColor = clDefault;
    Initialize();
}

void TqxCustomEditViewData::InitializeDefaults() {
    InplaceMargins = TRect();
    Enabled = true;
}

// Caches what the calculation needs from the properties and the style, both of which must be set.
// The cached values do not follow later changes: VisibleButtonCount, for one, sizes the button
// list, so this has to run again when buttons are added, removed or hidden.
void TqxCustomEditViewData::Initialize() {
    VisibleButtonCount = Properties->Buttons()->GetVisibleCount();
    PlainValueKind = Properties->GetDataValueKind(false) == 0;
    TqxEditAlignment* alignment = Properties->GetAlignment();
    HorzAlignment = alignment->Horz();
    VertAlignment = alignment->Vert();
    // Must precede InitializeContentParams, which reads NativeStyle for the height correction.
    NativeStyle = IsNativeStyle(Style->LookAndFeel());
    InitializeContentParams(ContentParams);
}

bool TqxCustomEditViewData::InitializeContentParams(TqxEditContentParams& AParams) {
    GetContentOffsets(AParams.Offsets);
    // Chosen so that both side offsets and the correction add up to 3, whatever the offsets are:
    // with 1 and 1 it is 1, with 2 and 2 it would be -1.
    AParams.HorzCorrection = 3 - AParams.Offsets.Left - AParams.Offsets.Right;
    AParams.NativeHeightCorrection = NativeStyle ? NativeInnerEditHeightCorrection(Properties, IsInplace) : 0;
    // An empty rectangle and zero flags mean that Calculate adds neither of the two content bits
    // to the drawing flags.
    AParams.Rect = TRect();
    AParams.Flags = 0;
    return false;
}

// A standalone editor gets two pixels more at the bottom than one in place.
void TqxCustomEditViewData::GetContentOffsets(TRect& R) { R = IsInplace ? TRect(1, 1, 1, 1) : TRect(1, 1, 1, 3); }

// With the offsets above, the width is 1 + 1 + 1 = 3. The height is 1 + 3 = 4 standalone and 1 + 1
// = 2 in place, or 3 in place when the native correction of 1 applies.
void TqxCustomEditViewData::GetContentMarginsSize(TSize& ASize) {
    const TqxEditContentParams& p = ContentParams;
    ASize = TSize(p.Offsets.Left + p.Offsets.Right + p.HorzCorrection,
                  p.Offsets.Top + p.Offsets.Bottom + p.NativeHeightCorrection);
}

// This level knows no conversion, so the text is cleared rather than left with what the caller had
// in it.
void TqxCustomEditViewData::EditValueToDisplayText(const Variant&, String& AText) { AText.clear(); }

// The conversion runs first, so the OnDisplayText handler sees the finished text and has the last
// word on it.
void TqxCustomEditViewData::GetDisplayText(const Variant& AEditValue, String& AText) {
    EditValueToDisplayText(AEditValue, AText);
    DoGetDisplayText(AText);
}

void TqxCustomEditViewData::DoGetDisplayText(String& AText) {
    if (OnDisplayText) OnDisplayText(this, AText);
}

// Asked only for buttons whose own width is 0. Without a handler the answer is 0 again, and
// CalcEditButtonWidth gets that as the width.
Integer TqxCustomEditViewData::QueryDefaultButtonWidth(Integer AIndex) {
    Integer width = 0;
    if (OnDefaultButtonWidth) OnDefaultButtonWidth(this, AIndex, width);
    return width;
}

// Without a linked edit the result is -1, which matches no button because indices start at 0.
Integer TqxCustomEditViewData::GetCapturedButtonIndex() const { return Edit ? Edit->LinkedCapturedButtonIndex() : -1; }

// A linked edit reports its live focus; the stored Focused field counts only when there is none.
bool TqxCustomEditViewData::GetFocused() const { return Edit ? Edit->LinkedInternalFocused() : Focused; }

// Native drawing needs a look that asks for it and a usable edit theme; if either is missing, or
// there is no look at all, the editor is drawn without the theme.
bool TqxCustomEditViewData::IsNativeStyle(TqxLookAndFeel* ALookAndFeel) const {
    return ALookAndFeel && ALookAndFeel->GetNativeStyle() && NativeStyleThemeUsable(totEdit);
}

bool TqxCustomEditViewData::HasShadow() { return EditHasShadow(this); }

// A plain container style has no edit settings, so the cast may fail and a neutral value is
// returned; the next three methods work alike. btsDefault is not a final answer:
// CalculateButtonsViewInfo turns it into a real style.
TqxEditButtonStyle TqxCustomEditViewData::StyleButtonStyle() const {
    auto* style = dynamic_cast<TqxCustomEditStyle*>(Style);
    return style ? style->GetButtonStyle() : btsDefault;
}

TqxEditButtonTransparency TqxCustomEditViewData::StyleButtonTransparency() const {
    auto* style = dynamic_cast<TqxCustomEditStyle*>(Style);
    return style ? style->GetButtonTransparency() : ebtNone;
}

// epbsDefault leaves the choice to the end of Calculate, which derives it from the look or the
// border.
TqxEditPopupBorderStyle TqxCustomEditViewData::StylePopupBorderStyle() const {
    auto* style = dynamic_cast<TqxCustomEditStyle*>(Style);
    return style ? style->GetPopupBorderStyle() : epbsDefault;
}

bool TqxCustomEditViewData::StyleGradientButtons() const {
    auto* style = dynamic_cast<TqxCustomEditStyle*>(Style);
    return style && style->GetGradientButtons();
}

// The order sets the priority: disabled excludes everything else, and at design time an editor is
// never focused or hot. Only then is focus checked, and hot can be added on top of either
// remaining state.
TqxContainerState TqxCustomEditViewData::GetContainerState(const TRect& ABounds, const TPoint& P, Integer,
                                                           TShiftState Shift, bool) {
    if (!Enabled) return TqxContainerState{qcsDisabled};
    if (IsDesigning) return TqxContainerState{qcsNormal};
    TqxContainerState state = GetFocused() ? TqxContainerState{qcsFocused} : TqxContainerState{qcsNormal};
    // A container names its own hot area; without one it is the bounds less the in-place margins.
    TRect hotArea;
    TqxContainer* container = GetEditContainer();
    if (container)
        container->GetHotTrackBounds(hotArea);
    else
        hotArea = Inset(ABounds, InplaceMargins);
    if (PointIn(hotArea, P)) {
        // With a mouse button or a modifier key held, the editor becomes hot only if its container
        // has the mouse captured. Dragging across it from elsewhere therefore doesn't light it up.
        if (Shift.Empty() || (container && container->MouseCapture())) state += qcsHot;
    }
    return state;
}

// Geometry ---------------------------------------------------------------------------------

TqxEditBorderStyle TqxCustomEditViewData::GetBorderStyle() {
    // In place, the border belongs to the margins and none is reported. The ultra flat and Office
    // 11 styles are reduced to a single line here; what sets them apart is the colour, see
    // GetBorderColor.
    if (IsInplace) return ebsNone;
    const TqxEditBorderStyle style = static_cast<TqxEditBorderStyle>(Style->BorderStyle());
    return style == ebsUltraFlat || style == ebsOffice11 ? ebsSingle : style;
}

// Gives the width taken on each side by the border and, if present, the shadow. In place it is
// just the margins, with no shadow added.
void TqxCustomEditViewData::GetBorderExtent(TRect& R) {
    if (IsInplace) {
        R = InplaceMargins;
        return;
    }
    // A transparent border keeps its two pixels of room although no line is visible.
    if (Style->TransparentBorder()) {
        R = TRect(2, 2, 2, 2);
    } else if (!Style->HasBorder() || (NativeStyle && Style->GetBaseStyle()->BorderStyle() == cbsNone)) {
        R = TRect();
    } else if (NativeStyle) {
        R = TRect(2, 2, 2, 2);
    } else {
        // A side without an edge takes no room: with w = 1 and only the left and right edges on,
        // the extent is (1, 0, 1, 0).
        const Integer w = ContainerBorderWidth(static_cast<TqxContainerBorderStyle>(GetBorderStyle()));
        const TqxBorders edges = Style->Edges();
        R = TRect(edges.Contains(bLeft) ? w : 0, edges.Contains(bTop) ? w : 0, edges.Contains(bRight) ? w : 0,
                  edges.Contains(bBottom) ? w : 0);
    }
    // The shadow falls to the right and below, so it adds to those two sides, on top of whatever
    // border was chosen above.
    if (HasShadow()) {
        R.Right += qxContainerShadowWidth;
        R.Bottom += qxContainerShadowWidth;
    }
}

// Gives the margins of the area in which buttons are placed. It differs from the border extent
// only for a standalone native editor, where the theme decides how far the content may reach.
void TqxCustomEditViewData::GetClientExtent(TqxCanvas* ACanvas, TRect& R) {
    if (IsInplace) {
        R = InplaceMargins;
        return;
    }
    if (!NativeStyle) {
        GetBorderExtent(R);
        return;
    }
    const TqxContainerStyle* base = Style->GetBaseStyle();
    if (base->BorderStyle() != cbsNone) {
        // Stays in force if there is no theme handle or the theme call fails.
        R = TRect(2, 2, 2, 2);
        if (HTHEME theme = CachedThemeHandle(totEdit)) {
            // A sample box of 100 by 100 turns the theme's content rectangle into margins: content
            // (1, 1, 99, 99) gives (1, 1, 1, 1).
            const TRect box(0, 0, 100, 100);
            TRect content = box;
            if (SUCCEEDED(qd::GetThemeBackgroundContentRectByRef(theme, ACanvas->GetHandle(), 1, 1, box, content)))
                R = TRect(content.Left, content.Top, 100 - content.Right, 100 - content.Bottom);
        }
    } else if (base->TransparentBorder()) {
        R = TRect(2, 2, 2, 2);
    } else {
        R = TRect();
    }
}

// Works out what the border, scroll bars and buttons take from the bounds. It reads the member
// Bounds and the final button rectangles, so Calculate must have set the one and placed the others
// first.
void TqxCustomEditViewData::GetContentExtent(TqxCanvas* ACanvas, TqxCustomEditViewInfo* AViewInfo, TRect& R) {
    GetBorderExtent(R);
    // In these layout modes the sides come from the client extent, the same margins the buttons
    // were placed in; top and bottom keep the border extent.
    if (Properties->ButtonLayoutMode() != 0 && AViewInfo->ButtonCount() > 0) {
        TRect client;
        GetClientExtent(ACanvas, client);
        R.Left = client.Left;
        R.Right = client.Right;
    }
    if (HScrollBar) R.Bottom += HScrollBar->Height();
    if (VScrollBar) R.Right += VScrollBar->Width();
    for (Integer i = 0; i < AViewInfo->ButtonCount(); ++i) {
        const TqxEditButtonViewInfo* button = AViewInfo->ButtonInfo(i);
        // A button that found no room has an empty rectangle at the origin, and measuring from it
        // would give a false extent.
        if (button->Bounds.IsEmpty()) continue;
        // Takes the maximum, not a sum, because distances are measured from the outer bounds and
        // already contain the border and buttons further out. With bounds up to 100 and a right
        // button starting at 83, the right extent is at least 17.
        if (button->Data.LeftAlignment)
            R.Left = std::max(R.Left, button->Bounds.Right - Bounds.Left);
        else
            R.Right = std::max(R.Right, Bounds.Right - button->Bounds.Left);
    }
}

TColor TqxCustomEditViewData::GetBorderColor() {
    // Read from the style itself, because GetBorderStyle would have turned both special styles
    // into a single line.
    const TqxContainerBorderStyle style = Style->BorderStyle();
    if (style != cbsUltraFlat && style != cbsOffice11) return Style->BorderColor();
    // Uses the member ContainerState, which Calculate must have updated for the current mouse
    // position. Hot counts only if the style has hot tracking; an enabled editor in the designer
    // is shown highlighted.
    const bool highlighted = ContainerState.Contains(qcsFocused) ||
                             (ContainerState.Contains(qcsHot) && Style->HotTrack()) || (IsDesigning && Enabled);
    return highlighted ? GetEditBorderHighlightColor(style == cbsOffice11) : clBtnShadow;
}

// Calculation ------------------------------------------------------------------------------

void TqxCustomEditViewData::Calculate(TqxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, Integer Button,
                                      TShiftState Shift, TqxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) {
    TqxContainer* container = GetEditContainer();
    TqxCustomEditViewInfo& vi = *AViewInfo;

    // State, active style and border; a thinner border shrinks the hot area, so once more.
    const Integer previousWidth = ContainerBorderWidth(vi.GetBorderStyle());
    // The state comes first because the active style taken from the container may depend on it.
    // Style is replaced for all later steps too, so hot tracking, border, colours and fonts come
    // from the same style.
    auto calculateState = [&] {
        vi.ContainerState = GetContainerState(ABounds, P, Button, Shift, AIsMouseEvent);
        Selected = vi.ContainerState.Contains(qcsFocused) || vi.ContainerState.Contains(qcsHot);
        if (container) Style = container->ActiveStyle();
        if (IsDesigning || IsInplace || !Style->HotTrack())
            vi.HotState = qxhsNoHotTrack;
        else
            vi.HotState = Selected ? qxhsHot : qxhsNotHot;
        vi.EditBorderStyle =
            IsInplace || !NativeStyle ? GetBorderStyle() : static_cast<TqxEditBorderStyle>(Style->BorderStyle());
    };
    calculateState();
    if (!IsInplace && !NativeStyle && ContainerBorderWidth(vi.GetBorderStyle()) < previousWidth) calculateState();
    vi.BorderStyle = vi.GetBorderStyle();
    vi.BorderWidth = ContainerBorderWidth(vi.BorderStyle);
    // Copied to the member because GetBorderColor and CalculateButtonsViewInfo read it there.
    ContainerState = vi.ContainerState;
    vi.Properties = Properties;

    // A right edge of INT_MAX marks a measuring run, in which an in-place editor must not stretch
    // its buttons over an unlimited width. A standalone editor stretches in layout mode 1 alone.
    ButtonsStretched = IsInplace ? ABounds.Right != INT_MAX && Properties->ButtonLayoutMode() != 0
                                 : Properties->ButtonLayoutMode() == 1;

    Bounds = ABounds;
    vi.Bounds = ABounds;
    vi.Enabled = Enabled;
    vi.Focused = GetFocused();
    // Reset first because the view info is reused; the container, if there is one, then turns on
    // what applies.
    vi.EraseBackground = false;
    vi.InnerEditVisible = false;
    vi.NestedEdit = false;
    if (container) {
        vi.EraseBackground = container->WantsEraseBackground();
        if (container->InnerControl()) vi.InnerEditVisible = container->InnerControl()->Visible();
        // A container that is itself the inner control of another one marks this editor as nested.
        vi.NestedEdit = dynamic_cast<IqxContainerInnerControl*>(container) != nullptr;
    }
    vi.PaintingDataCopy = Edit && Edit->LinkedPaintingDataCopy();
    vi.IsDesigning = IsDesigning;
    vi.IsInplace = IsInplace;
    vi.DrawingFlags = Flags;
    if (!ContentParams.Rect.IsEmpty()) vi.DrawingFlags |= qxedfContentRect;
    if (ContentParams.Flags & 1) vi.DrawingFlags |= qxedfContentFlag;
    vi.Edges = Style->Edges();
    vi.Font = Style->DirectAccessMode() ? Style->Font() : Style->GetPaintFont();
    vi.Shadow = !IsInplace && HasShadow();
    vi.WindowHandle = WindowHandle;

    // Colours come before buttons, because each button copies the background colour from the view
    // info.
    CalculateBordersAndColors(AViewInfo);
    CalculateButtonsViewInfo(ACanvas, ABounds, P, Button, Shift, AViewInfo, AIsMouseEvent);

    // Can be measured only now that the buttons have their places; what is left of the bounds is
    // the client area.
    TRect extent;
    GetContentExtent(ACanvas, AViewInfo, extent);
    vi.ClientRect = Inset(vi.Bounds, extent);
    // An existing inner control has its own position, which is used as it is; otherwise the editor
    // draws its content in the client area.
    vi.InnerEditRect = container && container->InnerControl() ? container->InnerControl()->BoundsRect() : vi.ClientRect;

    vi.PopupBorderStyle = StylePopupBorderStyle();
    // The default is resolved by the look's kind in place. Standalone, it follows the border: flat
    // for none or flat, and single for the others.
    if (vi.PopupBorderStyle == epbsDefault) {
        if (IsInplace) {
            switch (Style->LookAndFeel()->GetKind()) {
            case lfFlat: vi.PopupBorderStyle = epbsFlat; break;
            case lfStandard: vi.PopupBorderStyle = epbsFrame3D; break;
            default: vi.PopupBorderStyle = epbsSingle; break;
            }
        } else {
            vi.PopupBorderStyle =
                vi.EditBorderStyle == ebsNone || vi.EditBorderStyle == ebsFlat ? epbsFlat : epbsSingle;
        }
    }
}

void TqxCustomEditViewData::CalculateBordersAndColors(TqxCustomEditViewInfo* AViewInfo) {
    TqxCustomEditViewInfo& vi = *AViewInfo;
    vi.NativeStyle = NativeStyle;
    // The tests run by priority, and 0 stands for drawing without a theme. Read-only comes before
    // focus, so a focused read-only editor gets 6 and not 5. The number is also the state passed
    // to the theme below and is compared in Repaint.
    if (!NativeStyle)
        vi.NativeState = 0;
    else if (!Enabled)
        vi.NativeState = 4;
    else if (Properties->GetReadOnly())
        vi.NativeState = 6;
    else if (vi.ContainerState.Contains(qcsFocused))
        vi.NativeState = 5;
    else if (vi.ContainerState.Contains(qcsHot))
        vi.NativeState = 2;
    else
        vi.NativeState = 1;
    TRect extent;
    GetBorderExtent(extent);
    vi.BorderRect = Inset(vi.Bounds, extent);
    vi.BorderClientRect = vi.BorderRect;
    // Margins other than zero are what give an in-place editor a border.
    vi.HasInplaceBorder = !MarginsEmpty(InplaceMargins);
    // In place, the border colour is left alone.
    if (!IsInplace) vi.BorderColor = GetBorderColor();
    vi.TextColor = Style->GetTextColor();
    TColor background = Style->Color();
    TqxContainer* container = GetEditContainer();
    // The theme's fill colour replaces the style colour only for an enabled native editor whose
    // style has no colour assigned and whose container doesn't take its parent's colour. If the
    // theme can't supply one, the style colour remains.
    if (!(container && container->DefaultParentColor()) && NativeStyle && Enabled && !Style->IsValueAssigned(csvColor))
        if (HTHEME theme = CachedThemeHandle(totEdit)) {
            COLORREF fill;
            if (SUCCEEDED(qd::GetThemeColor(theme, kEditTextPart, vi.NativeState, kThemeFillColor, &fill)))
                background = static_cast<TColor>(fill);
        }
    vi.SetBackgroundColor(background);
}

void TqxCustomEditViewData::CalculateButtonsViewInfo(TqxCanvas* ACanvas, const TRect& ABounds, const TPoint& P,
                                                     Integer Button, TShiftState Shift,
                                                     TqxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) {
    TqxCustomEditViewInfo& vi = *AViewInfo;
    const TqxEditButtonTransparency transparency = StyleButtonTransparency();
    // Both flags come from the member that Calculate has just set, so that must have been done for
    // the same point.
    const bool focused = ContainerState.Contains(qcsFocused);
    const bool hot = ContainerState.Contains(qcsHot);
    // ebtHideInactive shows buttons only with focus, ebtHideUnselected with focus or under the
    // mouse. Hidden buttons are removed from the view info altogether, so they take no room and
    // can't be hit.
    if (VisibleButtonCount == 0 || (!focused && transparency == ebtHideInactive) ||
        (!focused && !hot && transparency == ebtHideUnselected)) {
        vi.SetButtonCount(0);
        vi.PressedButton = -1;
        vi.HotButton = -1;
        return;
    }
    vi.SetButtonCount(VisibleButtonCount);
    vi.RepaintButtons = false;
    // Must be read before the next line clears PressedButton. Outside a mouse event the earlier
    // press is forgotten.
    const Integer previousPressed = AIsMouseEvent ? vi.PressedButton : -1;
    vi.PressedButton = -1;
    vi.HotButton = -1;
    // -1 means that the group has no button yet. CalculateButtonBounds fills these in and
    // recognises the first button of a group by it.
    LeftGroupLeftmost = LeftGroupRightmost = RightGroupLeftmost = RightGroupRightmost = -1;

    TqxEditButtonStyle buttonStyle = StyleButtonStyle();
    // In place, the look decides the button style, as there is no border to match; standalone, the
    // buttons follow the border style.
    if (buttonStyle == btsDefault) {
        if (IsInplace) {
            switch (Style->LookAndFeel()->GetKind()) {
            case lfFlat: buttonStyle = btsFlat; break;
            case lfStandard: buttonStyle = bts3D; break;
            case lfOffice11: buttonStyle = btsOffice11; break;
            default: buttonStyle = btsUltraFlat; break;
            }
        } else {
            switch (static_cast<TqxEditBorderStyle>(Style->BorderStyle())) {
            case ebsNone: buttonStyle = btsSimple; break;
            case ebsSingle: buttonStyle = btsHotFlat; break;
            case ebsFlat: buttonStyle = btsFlat; break;
            case ebsUltraFlat: buttonStyle = btsUltraFlat; break;
            case ebsOffice11: buttonStyle = btsOffice11; break;
            default: buttonStyle = bts3D; break;
            }
        }
    }

    // Placement: the collection from its end, view infos from theirs, so that
    // view info order is collection order.
    TRect clientExtent;
    GetClientExtent(ACanvas, clientExtent);
    // The free area, which shrinks with each button placed; what remains afterwards is the width
    // that stretching can hand out.
    TRect r = Inset(ABounds, clientExtent);
    TqxEditButtons* buttons = Properties->Buttons();
    Integer next = vi.ButtonCount() - 1;
    bool fontPrepared = false;
    // Hidden buttons use up no view info. With A, hidden B and C there are two: C at index 2 gets
    // view info 1, B is skipped, and A at index 0 gets view info 0.
    for (Integer index = buttons->Count() - 1; index >= 0 && next >= 0; --index) {
        TqxEditButton* button = buttons->Items(index);
        if (!button->Visible()) continue;
        TqxEditButtonViewInfo* info = vi.ButtonInfo(next);
        info->ButtonIndex = index;
        info->Data.Style = buttonStyle;
        // Caption widths depend on the canvas font, so it must be set before the first text button
        // is measured. Once is enough, and without text buttons it is not done at all.
        if (!fontPrepared && button->Kind() == bkText) {
            ACanvas->SetFont(Style->GetPaintFont());
            vi.PrepareCanvasFont(ACanvas);
            fontPrepared = true;
        }
        CalculateButtonViewInfo(ACanvas, AViewInfo, r, next);
        --next;
    }

    // Must happen before the loop below, since hit testing needs the final button rectangles.
    if (ButtonsStretched && r.Width() > 0) StretchButtons(AViewInfo, r.Width());

    for (Integer i = 0; i < vi.ButtonCount(); ++i) {
        TqxEditButtonViewInfo* info = vi.ButtonInfo(i);
        TqxEditButton* button = buttons->Items(info->ButtonIndex);
        const bool forced = IsButtonPressed(AViewInfo, i);
        // The state left by the last calculation; together with the mouse input it tells a press
        // that goes on from a new one.
        const TqxEditButtonState previous = info->Data.State;
        TqxEditButtonState state;
        // A disabled editor or button wins even over a button that is to be shown pressed. Such a
        // forced press in turn holds wherever the pointer is.
        if (!Enabled || !button->Enabled()) {
            state = ebsDisabled;
        } else if (!forced && (IsDesigning || !PointIn(info->VisibleBounds, P))) {
            state = ebsNormal;
        } else {
            // Covers dragging out and back: pressing makes the button captured, leaving it makes
            // it normal, and on return with the left button still down this test lets it be
            // pressed again. Other buttons on the way stay normal, as their index isn't the
            // captured one.
            const bool captured =
                Button == qxcmbNone && Shift.Contains(ssLeft) && previous == ebsNormal && i == GetCapturedButtonIndex();
            const bool leftPress = Button == qxcmbLeft && IsLeftPressShift(Shift);
            // A plain move within a pressed button carries no button event, so the press is kept
            // by the earlier state for as long as the left button is down.
            const bool stillPressed = previous == ebsPressed && Shift.Contains(ssLeft);
            if (forced || leftPress || stillPressed || captured) vi.RepaintButtons = true;
            // Hot needs an empty shift state, so a button under the pointer doesn't light up while
            // a mouse button or modifier key is held.
            if (!forced && !captured && Shift.Empty()) {
                state = ebsHot;
                vi.HotButton = i;
            } else if (forced || (captured && CanPressButton(AViewInfo, i)) ||
                       (IsLeftPressShift(Shift) &&
                        ((Button == qxcmbLeft && CanPressButton(AViewInfo, i)) || i == previousPressed)) ||
                       stillPressed) {
                state = ebsPressed;
                vi.PressedButton = i;
            } else {
                state = ebsNormal;
            }
        }
        // Called before the state is stored and the native data worked out, so a state changed by
        // the handler takes effect in both.
        if (vi.OnButtonState) vi.OnButtonState(state);
        info->Data.State = state;
        CalculateButtonNativeInfo(info);
    }

    const bool hasLeft = LeftGroupLeftmost >= 0;
    const bool hasRight = RightGroupRightmost >= 0;
    if (hasLeft) vi.ButtonInfo(LeftGroupLeftmost)->Data.Leftmost = true;
    // Stretched groups meet in the middle and form one row, so with buttons on both sides the
    // inner neighbours are not outer ends. Without stretching, each group has a left and a right
    // end of its own.
    if (RightGroupLeftmost >= 0 && !(ButtonsStretched && hasLeft))
        vi.ButtonInfo(RightGroupLeftmost)->Data.Leftmost = true;
    if (hasRight) vi.ButtonInfo(RightGroupRightmost)->Data.Rightmost = true;
    if (LeftGroupRightmost >= 0 && !(ButtonsStretched && hasRight))
        vi.ButtonInfo(LeftGroupRightmost)->Data.Rightmost = true;
    // The row now counts as one group. This must wait until here because StretchButtons still
    // needs the alignment; the next calculation sets it afresh from the button.
    if (ButtonsStretched)
        for (Integer i = 0; i < vi.ButtonCount(); ++i) vi.ButtonInfo(i)->Data.LeftAlignment = false;
}

// Hands out AFreeWidth, the gap left between the groups, in proportion to the current button
// widths.
void TqxCustomEditViewData::StretchButtons(TqxCustomEditViewInfo* AViewInfo, Integer AFreeWidth) {
    TqxCustomEditViewInfo& vi = *AViewInfo;
    const Integer count = vi.ButtonCount();
    bool anyStretchable = false;
    for (Integer i = 0; i < count; ++i) anyStretchable = anyStretchable || vi.ButtonInfo(i)->Stretchable;
    // If no button is marked stretchable, all of them share.
    auto shares = [&](Integer i) { return !anyStretchable || vi.ButtonInfo(i)->Stretchable; };
    Integer total = 0;
    Integer lastSharing = -1;
    for (Integer i = 0; i < count; ++i)
        if (shares(i)) {
            total += vi.ButtonInfo(i)->Bounds.Width();
            if (lastSharing < 0) lastSharing = i;  // visited last
        }
    // Buttons placed in an empty rectangle have no width to share by.
    if (total <= 0) return;
    Integer left = AFreeWidth;
    for (Integer i = count - 1; i >= 0; --i) {
        if (!shares(i)) continue;
        TqxEditButtonViewInfo* info = vi.ButtonInfo(i);
        // The product is formed in 64 bits so that it can't overflow before the division. Rounding
        // leftovers go to the button visited last: three buttons of 20 sharing 10 pixels get 3, 3
        // and 4, so no pixel of the gap remains.
        const Integer share =
            i == lastSharing ? left
                             : static_cast<Integer>(static_cast<long long>(info->Bounds.Width()) * AFreeWidth / total);
        left -= share;
        const bool leftAligned = info->Data.LeftAlignment;
        // The outer edge stays and the inner one moves: a left-aligned button grows to the right,
        // any other to the left.
        if (leftAligned) {
            info->Bounds.Right += share;
            info->VisibleBounds.Right += share;
        } else {
            info->Bounds.Left -= share;
            info->VisibleBounds.Left -= share;
        }
        // Buttons with a lower index were placed later and lie further in, so those of the same
        // group move inwards by the share; otherwise the grown button would overlap them.
        for (Integer j = 0; j < i; ++j) {
            TqxEditButtonViewInfo* before = vi.ButtonInfo(j);
            if (before->Data.LeftAlignment != leftAligned) continue;
            const Integer dx = leftAligned ? share : -share;
            OffsetBy(before->Bounds, dx, 0);
            OffsetBy(before->VisibleBounds, dx, 0);
        }
    }
}

void TqxCustomEditViewData::CalculateButtonViewInfo(TqxCanvas* ACanvas, TqxCustomEditViewInfo* AViewInfo, TRect& R,
                                                    Integer AButtonVisibleIndex) {
    TqxEditButtonViewInfo* info = AViewInfo->ButtonInfo(AButtonVisibleIndex);
    TqxEditButton* button = Properties->Buttons()->Items(info->ButtonIndex);
    const TqxEditButtonTransparency transparency = StyleButtonTransparency();
    // Applies when a down button is the only visible button of the editor.
    info->Data.ComboBoxStyle = AViewInfo->ButtonCount() == 1 && button->Kind() == bkDown;
    info->Data.Kind = button->Kind();
    if (button->Kind() == bkText) {
        info->Data.Caption = button->Caption();
        info->Data.TextColor = button->TextColor();
        info->Data.VisibleCaption = button->VisibleCaption();
    }
    info->Data.Default = button->Default();
    info->Glyph = button->GetGlyph();
    info->HasBackground = AViewInfo->EraseBackground;
    info->Data.Gradient = StyleGradientButtons();
    info->Data.IsInplace = IsInplace;
    info->Data.LeftAlignment = button->LeftAlignment();
    // Cleared because view infos are reused; the outer ends are marked again once all buttons have
    // been placed.
    info->Data.Leftmost = false;
    info->Data.Rightmost = false;
    info->Data.NativeStyle = NativeStyle;
    info->Stretchable = button->Stretchable();
    // A width of 0 on the button means that it has none of its own.
    info->Width = button->Width() != 0 ? button->Width() : QueryDefaultButtonWidth(info->ButtonIndex);
    // With ebtInactive the button is transparent until the editor is focused or hot, which
    // Calculate has recorded in Selected.
    info->Data.Transparent = transparency == ebtAlways || (transparency == ebtInactive && !Selected);
    info->Data.BackgroundColor = AViewInfo->BackgroundColor;
    // Comes last, as the width is computed from the data filled in above.
    CalculateButtonBounds(ACanvas, AViewInfo, R, AButtonVisibleIndex);
}

void TqxCustomEditViewData::CalculateButtonBounds(TqxCanvas* ACanvas, TqxCustomEditViewInfo* AViewInfo, TRect& R,
                                                  Integer AButtonVisibleIndex) {
    TqxEditButtonViewInfo* info = AViewInfo->ButtonInfo(AButtonVisibleIndex);
    // No room left: the button gets empty rectangles, can't be hit, and joins neither group, so it
    // is never marked as an outer end.
    if (R.IsEmpty()) {
        info->Bounds = TRect();
        info->VisibleBounds = TRect();
        return;
    }
    const Integer w = CalcEditButtonWidth(ACanvas, info);
    // Bounds keeps the full width while VisibleBounds is cut to the room left. With w = 20 and 12
    // pixels free, the button is 20 wide, 12 of them visible, and R becomes empty for those that
    // follow.
    const Integer visible = std::min(w, R.Width());
    if (info->Data.LeftAlignment) {
        info->Bounds = TRect(R.Left, R.Top, R.Left + w, R.Bottom);
        info->VisibleBounds = TRect(R.Left, R.Top, R.Left + visible, R.Bottom);
        R.Left += visible;
        if (LeftGroupLeftmost < 0) LeftGroupLeftmost = AButtonVisibleIndex;
        LeftGroupRightmost = AButtonVisibleIndex;
    } else {
        info->Bounds = TRect(R.Right - w, R.Top, R.Right, R.Bottom);
        info->VisibleBounds = TRect(R.Right - visible, R.Top, R.Right, R.Bottom);
        R.Right -= visible;
        // Placement starts at the outer edge, so the first button of this group is its rightmost
        // and the latest one its leftmost so far. The left group above mirrors this.
        if (RightGroupRightmost < 0) RightGroupRightmost = AButtonVisibleIndex;
        RightGroupLeftmost = AButtonVisibleIndex;
    }
}

void TqxCustomEditViewData::CalculateButtonNativeInfo(TqxEditButtonViewInfo* AButtonViewInfo) {
    CalcEditButtonNativeInfo(AButtonViewInfo);
}

// Sizes ------------------------------------------------------------------------------------

void TqxCustomEditViewData::GetConstantPartSize(TqxCanvas* ACanvas, const TqxEditSizeProperties&,
                                                TSize& AMinContentSize, TqxCustomEditViewInfo* AViewInfo,
                                                TSize& ASize) {
    // Owns the view info made for measuring and frees it on return; one passed in by the caller is
    // used as it stands.
    std::unique_ptr<TqxCustomEditViewInfo> temporary;
    if (!AViewInfo) {
        temporary.reset(dynamic_cast<TqxCustomEditViewInfo*>(Properties->GetViewInfoClass().Create()));
        if (!temporary) temporary = std::make_unique<TqxCustomEditViewInfo>();
        AViewInfo = temporary.get();
        // The huge rectangle leaves room for the buttons at full width, and the point (-1, -1)
        // lies outside it, so nothing is hot. The run also overwrites shared members such as
        // Bounds and ContainerState, so Calculate must run again with real bounds before those are
        // relied on.
        Calculate(ACanvas, TRect(0, 0, INT_MAX, INT_MAX), TPoint(-1, -1), qxcmbNone, TShiftState(), AViewInfo, false);
    }
    CalculateConstantPartSize(ACanvas, IsInplace, ASize, AViewInfo, AMinContentSize);
}

void TqxCustomEditViewData::CalculateConstantPartSize(TqxCanvas* ACanvas, bool AIsInplace, TSize& ASize,
                                                      TqxCustomEditViewInfo* AViewInfo, TSize& AMinContentSize) {
    const TqxCustomEditViewInfo& vi = *AViewInfo;
    // Bounds less client area is what borders, buttons and scroll bars take, whatever the size of
    // the bounds: extents of 2 and 19 give a width of 21.
    ASize = TSize(vi.Bounds.Width() - vi.ClientRect.Width(), vi.Bounds.Height() - vi.ClientRect.Height());
    AMinContentSize = TSize(0, 0);
    Integer h = 0;
    bool fontSet = false;
    for (Integer i = 0; i < vi.ButtonCount(); ++i) {
        const TqxEditButtonViewInfo* button = vi.ButtonInfo(i);
        if (button->Data.Kind == bkGlyph && button->Glyph && !button->Glyph->Empty())
            h = std::max(h, button->Glyph->Height());
        // Captions influence the height only in place. The font is set once, before the first
        // caption is measured.
        if (AIsInplace && button->Data.Kind == bkText) {
            if (!fontSet) {
                ACanvas->SetFont(Style->GetPaintFont());
                fontSet = true;
            }
            h = std::max(h, ACanvas->TextHeight(button->Data.VisibleCaption));
        }
    }
    if (h > 0) {
        TRect client;
        GetClientExtent(ACanvas, client);
        // ASize.cy is subtracted because CalculateEditSize adds it to the content again. A glyph
        // of 16, client margins of 2 and 2, a button margin of 4 and a constant part of 4 give 20,
        // and so 24 in total.
        AMinContentSize.cy = std::max<Integer>(
            0, h + client.Top + client.Bottom + EditButtonContentVertMargin(ACanvas, AViewInfo) - ASize.cy);
    }
}

// There is no content to measure at this level, so the constant part and the buttons' minimum
// decide the size.
void TqxCustomEditViewData::InternalGetEditContentSize(TqxCanvas*, const Variant&, const TqxEditSizeProperties&,
                                                       TSize& ASize) {
    ASize = TSize(0, 0);
}

void TqxCustomEditViewData::GetEditContentSize(TqxCanvas* ACanvas, const Variant& AEditValue, TSize& ASize,
                                               const TqxEditSizeProperties& AEditSizeProperties) {
    // In these layout modes the value doesn't matter: the width is 0 and the height one line of
    // text. "Zg" is measured because it has both a tall letter and one reaching below the
    // baseline.
    if (Properties->ButtonLayoutMode() != 0) {
        TSize margins;
        GetContentMarginsSize(margins);
        ACanvas->SetFont(Style->GetPaintFont());
        ASize = TSize(0, margins.cy + ACanvas->TextHeight(L"Zg"));
        return;
    }
    InternalGetEditContentSize(ACanvas, AEditValue, AEditSizeProperties, ASize);
}

void TqxCustomEditViewData::CalculateEditSize(TqxCanvas* ACanvas, const Variant& AEditValue, TSize& ASize, Integer,
                                              const TqxEditSizeProperties& AEditSizeProperties) {
    TSize constant;
    TSize minContent;
    // Passing no view info makes the call set up and measure one of its own.
    GetConstantPartSize(ACanvas, AEditSizeProperties, minContent, nullptr, constant);
    TqxEditSizeProperties properties = AEditSizeProperties;
    bool widthUsedUp = false;
    // A negative width means that none was asked for. If 30 is asked for and the constant part
    // takes 40, the content gets 0 and the result is 30 wide as requested, not 40.
    if (properties.Width >= 0) {
        properties.Width -= constant.cx;
        if (properties.Width < 0) {
            properties.Width = 0;
            widthUsedUp = true;
        }
    }
    TSize content;
    GetEditContentSize(ACanvas, AEditValue, content, properties);
    // The content may not be smaller than what the button glyphs and captions need.
    content.cx = std::max(content.cx, minContent.cx);
    content.cy = std::max(content.cy, minContent.cy);
    ASize = TSize(widthUsedUp ? AEditSizeProperties.Width : constant.cx + content.cx, constant.cy + content.cy);
    TqxContainer* container = GetEditContainer();
    if (IsInplace || !container) return;
    const TSizeConstraints* constraints = container->Constraints();
    // A limit of 0 means no limit. The minimum is applied after the maximum and so wins if they
    // conflict: with a maximum of 20 and a minimum of 30 the height is 30.
    if (constraints->MaxHeight() != 0) ASize.cy = std::min(ASize.cy, constraints->MaxHeight());
    if (constraints->MinHeight() != 0) ASize.cy = std::max(ASize.cy, constraints->MinHeight());
    if (constraints->MaxWidth() != 0) ASize.cx = std::min(ASize.cx, constraints->MaxWidth());
    if (constraints->MinWidth() != 0) ASize.cx = std::max(ASize.cx, constraints->MinWidth());
}

// Painting services --------------------------------------------------------------------

bool EditHasShadow(TqxCustomEditViewData* AViewData) {
    TqxContainerStyle* style = AViewData->GetStyle();
    // A native editor never has a shadow, even if its style asks for one, so the extents leave no
    // room for it.
    return style->Shadow() && !AViewData->IsNativeStyle(style->LookAndFeel());
}

// Counts the whole collection, hidden buttons included, so the extra pixel doesn't come and go
// with their visibility.
Integer NativeInnerEditHeightCorrection(TqxCustomEditProperties* AProperties, bool AIsInplace) {
    return AIsInplace && AProperties->Buttons()->Count() > 0 ? 1 : 0;
}

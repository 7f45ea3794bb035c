// Control subclassing: the subclass's window procedure and the flat painters
// of each control class.
#include "menus/control_subclass.h"
#include "menus/menu_drawing.h"
#include "menus/object_kind.h"

#include <algorithm>
#include <optional>

#include "framework/rtl/strings.h"
#include "framework/vcl/bitmap.h"
#include "framework/vcl/buttons.h"
#include "framework/vcl/edit_controls.h"
#include "framework/vcl/ext_controls.h"
#include "framework/vcl/list_controls.h"
#include "framework/vcl/std_controls.h"
#include "framework/vcl/tree_view.h"
#include "menus/menu_colors.h"

namespace {

using menu_drawing::Fill;
using menu_drawing::Frame;
using menu_drawing::Line;

// Messages during which painting waits (position changes, notifications).
constexpr UINT kBusyMessages[] = {WM_WINDOWPOSCHANGED, 48656, 184, 45072, 45073, 45108};
// The tag whose controls take their face from their parent's colour.
constexpr Integer kParentFaceTag = 1000;
// Bits of the tag of a bit button that draws its caption over the whole button.
constexpr Integer kWholeCaptionTag = 1002;
constexpr const wchar_t* kLookupComboName = L"TDBLookupComboBox";

// An exact match on the class name: unlike a dynamic_cast, it doesn't accept a derived class under
// another name.
bool NameIs(const TObject* object, const wchar_t* name) { return object->ClassName() == name; }

// Lines of 5, 3 and 1 pixels pointing down (or up) from (x, y).
void DrawArrow(TCanvas* canvas, Integer x, Integer y, bool up, TColor color) {
    for (Integer i = 0; i < 3; ++i) {
        const Integer row = up ? y + 2 - i : y + i;
        Line(canvas, x + i, row, x + 5 - i, row, color);
    }
}

// A canvas on a control's surface for one painting: its whole window, its
// client area, or for a windowless control its part of the parent.
class TSurface {
public:
    // When there is no window to draw on, the constructor returns with scope_ empty, and operator
    // bool is then false. The painters must test it before they use the canvas.
    TSurface(TControl* control, bool wholeWindow, HDC paintDC) {
        if (auto* win = dynamic_cast<TWinControl*>(control)) {
            if (!win->HandleAllocated()) return;
            const HWND wnd = win->WindowHandle();
            dc_ = wholeWindow ? TWindowDC(wnd, GetWindowDC(wnd)) : TWindowDC(wnd);
            RECT r{};
            if (wholeWindow) {
                GetWindowRect(wnd, &r);
                // GetWindowRect answers in screen coordinates, while a window context starts at
                // the window's own corner, so the rectangle is shifted to start at (0, 0).
                OffsetRect(&r, -r.left, -r.top);
            } else {
                GetClientRect(wnd, &r);
            }
            bounds_ = TRect(r.left, r.top, r.right, r.bottom);
            if (dc_) scope_.emplace(canvas_, dc_);
            return;
        }
        bounds_ = Rect(0, 0, control->Width(), control->Height());
        if (paintDC) {
            // Painting of the parent: the context is moved to the control already.
            scope_.emplace(canvas_, paintDC);
            return;
        }
        TWinControl* parent = control->Parent();
        if (!parent || !parent->HandleAllocated()) return;
        dc_ = TWindowDC(parent->WindowHandle());
        if (!dc_) return;
        // The origin moves to the control, so painters count from (0, 0) here as well: for a
        // control at (40, 10) their (0, 0) is the parent's (40, 10).
        SetViewportOrgEx(dc_, control->Left(), control->Top(), nullptr);
        scope_.emplace(canvas_, dc_);
    }
    explicit operator bool() const { return scope_.has_value(); }
    TCanvas* Canvas() { return &canvas_; }
    const TRect& Bounds() const { return bounds_; }

private:
    // Members are destroyed in reverse order, so scope_ ends while canvas_ and dc_ still exist.
    // The order of these lines matters.
    TWindowDC dc_;
    TCanvas canvas_;
    std::optional<TCanvasContextScope> scope_;
    TRect bounds_;
};

// The rectangle that makes TMenuStyler::DrawGlyph put a glyph Width wide with
// its top-left corner at At: it places a glyph 3 pixels below the top, centred
// in the icon width when narrower, else 2 pixels in from the reading side.
TRect GlyphPlace(TMenuStyler* menu, TPoint At, Integer Width, bool RightToLeft, Integer Bottom) {
    const Integer iconWidth = menu->IconWidth();
    // With an icon width of 20 and At.X 10, a glyph 16 wide gives left 8, and centring in 20 adds
    // 2, back to 10. A glyph 24 wide also gives left 8, plus the inset of 2. Read from the right
    // it gives left 12 and right edge 36, so the glyph ends at 34 and again starts at 10.
    Integer left;
    if (Width < iconWidth)
        left = At.X - (iconWidth - Width) / 2;
    else
        left = RightToLeft ? At.X + 2 : At.X - 2;
    return TRect(left, At.Y - 3, left + std::max(Width, iconWidth), Bottom);
}

}  // namespace

// Y is the bottom edge of the box. The first pass joins (X + 2, Y - 5), (X + 4, Y - 3) and (X + 9,
// Y - 8); two more, each a pixel higher, make the tick three pixels thick.
void DrawTick(TCanvas* ACanvas, Integer X, Integer Y) {
    for (Integer i = 0; i < 3; ++i) {
        ACanvas->MoveTo(X + 2, Y - i - 5);
        ACanvas->LineTo(X + 4, Y - i - 3);
        ACanvas->LineTo(X + 9, Y - i - 8);
    }
}

// The subclass puts its own window procedure in front of the control's, lets the old one run first
// and then paints the flat look over the result. It keeps the original border settings for Restore
// to give back. It frees itself when the styler is switched off or the control's window is
// destroyed for good, so a pointer to it can go stale at those points.
QV_DEFINE_CLASS(TControlSubClass) {}

TControlSubClass::TControlSubClass(TMenuStyler* Menu, TControl* Control)
    : TComponent(Menu), control_(Control), menu_(Menu) {
    control_->FreeNotification(this);
    // The look is saved now, before the painters switch Ctl3D off, as Restore has no other source
    // for it.
    origCtl3D_ = control_->Ctl3D();
    if (auto* edit = dynamic_cast<TCustomEdit*>(control_)) origBorderStyle_ = edit->BorderStyle();
    if (auto* list = dynamic_cast<TCustomListBox*>(control_)) origBorderStyle_ = list->BorderStyle();
    if (auto* tree = dynamic_cast<TCustomTreeView*>(control_)) origBorderStyle_ = tree->BorderStyle();
    oldWindowProc_ = control_->WindowProc;
    ownProc_ = TWndMethod(this, &TControlSubClass::WndProc);
    control_->WindowProc = ownProc_;
}

// Takes the control over from Source. The saved look and procedure are copied, not read from the
// control, which may already be flattened and whose WindowProc is Source's: reading that would
// chain the two. Once WindowProc is replaced, Source's IsOurs is false and its destructor restores
// nothing.
TControlSubClass::TControlSubClass(TMenuStyler* Menu, const TControlSubClass& Source)
    : TComponent(Menu), control_(Source.control_), menu_(Menu) {
    control_->FreeNotification(this);
    origCtl3D_ = Source.origCtl3D_;
    origBorderStyle_ = Source.origBorderStyle_;
    oldWindowProc_ = Source.oldWindowProc_;
    busy_ = Source.busy_;
    hot_ = Source.hot_;
    pressed_ = Source.pressed_;
    ownProc_ = TWndMethod(this, &TControlSubClass::WndProc);
    control_->WindowProc = ownProc_;
}

TControlSubClass::~TControlSubClass() {
    if (control_) {
        // A subclass never leaves the control with a procedure that is gone.
        if (IsOurs()) Restore();
        control_->RemoveFreeNotification(this);
    }
}

void TControlSubClass::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == control_) control_ = nullptr;
}

// False once something else has hooked the control after this object. Restore then leaves
// WindowProc alone, since writing the old procedure would cut the later hook out.
bool TControlSubClass::IsOurs() const { return control_ && control_->WindowProc == ownProc_; }

bool TControlSubClass::IsGraphic() const { return control_ && !dynamic_cast<TWinControl*>(control_); }

void TControlSubClass::Restore() {
    if (!control_) return;
    if (IsOurs()) control_->WindowProc = oldWindowProc_;
    const bool edit = Is<TCustomEdit>(control_) || NameIs(control_, kLookupComboName);
    const bool list = Is<TCustomListBox>(control_) || Is<TCustomTreeView>(control_);
    if (edit || list) {
        // Changing these properties can make the control recreate its window. busy_ tells
        // WM_DESTROY in WndProc that the window will be back, so the subclass isn't deleted
        // meanwhile.
        busy_ = true;
        control_->SetCtl3D(origCtl3D_);
        if (auto* e = dynamic_cast<TCustomEdit*>(control_)) e->SetBorderStyle(origBorderStyle_);
        if (auto* l = dynamic_cast<TCustomListBox*>(control_)) l->SetBorderStyle(origBorderStyle_);
        if (auto* t = dynamic_cast<TCustomTreeView*>(control_)) t->SetBorderStyle(origBorderStyle_);
        busy_ = false;
        // The system draws its own border again.
        if (auto* win = dynamic_cast<TWinControl*>(control_); win && win->HandleAllocated())
            RedrawWindow(win->WindowHandle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE);
    }
}

void TControlSubClass::Invalidate() {
    if (control_) control_->Invalidate();
}

void TControlSubClass::Repaint() {
    if (control_) control_->Repaint();
}

TColor TControlSubClass::ParentColor() const {
    return control_ && control_->Parent() ? control_->Parent()->Color() : clBtnFace;
}

TColor TControlSubClass::FaceBase() const {
    return control_ && control_->Tag() == kParentFaceTag ? ParentColor() : clBtnFace;
}

// Except for two messages, the old procedure runs first, so what is painted here lies on top of
// the control's own drawing. WM_PAINT of a windowless control and WM_NCPAINT of the lookup combo
// are answered with 1 and not passed on.
void TControlSubClass::WndProc(TMessage& Message) {
    TControl* control = control_;
    if (!control) {
        Message.Result = 0;
        return;
    }
    const bool graphicPaint = Message.Msg == WM_PAINT && IsGraphic();
    const bool lookupNcPaint = Message.Msg == WM_NCPAINT && NameIs(control, kLookupComboName);
    if (graphicPaint || lookupNcPaint)
        Message.Result = 1;
    else
        oldWindowProc_(Message);
    if (!control_) return;  // freed while the message ran

    if (menu_ && !menu_->Active()) {
        // The styler is off: the control gets its own look back for good.
        Message.Result = 1;
        try {
            // An exception from Restore is dropped: it must not leave this object alive, nor pass
            // out through the window procedure.
            Restore();
        } catch (...) {
        }
        delete this;
        return;
    }
    lastMessage_ = Message.Msg;
    const bool enabled = control->Enabled();
    switch (Message.Msg) {
    case WM_DESTROY:
        // With busy_ set the window is being recreated and the subclass stays for the new one.
        // Otherwise the control gets its look back and this object goes.
        if (!busy_) {
            Restore();
            delete this;
        }
        return;
    case WM_SETFOCUS:
        hot_ = true;
        PaintControl();
        break;
    case WM_KILLFOCUS:
        hot_ = false;
        PaintControl();
        break;
    case WM_PAINT:
        // Ends the state that the messages of kBusyMessages begin. Until this paint, a WM_DESTROY
        // leaves the subclass in place.
        busy_ = false;
        if (graphicPaint && Message.WParam) {
            // A windowless control paints on its parent's context.
            paintDC_ = reinterpret_cast<HDC>(Message.WParam);
            PaintControl();
            // The context belongs to the parent's current paint, so paintDC_ is set for this one
            // call and cleared again. PaintSpeedButton hands it to TSurface.
            paintDC_ = nullptr;
        } else {
            PaintControl();
        }
        break;
    case WM_NCPAINT:
        if (Is<TCustomListBox>(control) || Is<TCustomTreeView>(control) || Is<TCustomEdit>(control)) PaintControl();
        break;
    case 240:
    case 241:
        hot_ = false;
        PaintControl();
        break;
    case 243: PaintControl(); break;
    case WM_KEYDOWN:
        if (Message.WParam == VK_SPACE) {
            // A held key repeats WM_KEYDOWN; spaceSeen_ lets the first one through to painting and
            // ignores the rest.
            const bool first = !spaceSeen_;
            spaceDown_ = spaceSeen_ = true;
            if (first) PaintControl();
        }
        break;
    case WM_KEYUP:
        if (Message.WParam == VK_SPACE) {
            spaceDown_ = spaceSeen_ = false;
            PaintControl();
        }
        break;
    case WM_MOUSEMOVE:
        // The half under the mouse can change while the mouse stays inside the control, so the
        // moves themselves trigger painting.
        if (enabled && NameIs(control, L"TUpDown")) PaintControl();
        break;
    case WM_LBUTTONDOWN:
        pressed_ = true;
        PaintControl();
        break;
    case WM_LBUTTONUP:
        pressed_ = false;
        // A windowless control is repainted in full, so that what lies behind it is drawn again. A
        // transparent speed button is ANDed onto that background, and painting it twice on the
        // same pixels would mix in the previous state.
        if (IsGraphic())
            Repaint();
        else
            PaintControl();
        break;
    // Windows sends this in place of the second WM_LBUTTONDOWN, so pressed_ would stay false.
    // Perform runs the press through WndProc again.
    case WM_LBUTTONDBLCLK:
        // A double click counts as a second press.
        if (NameIs(control, L"TButton") || Is<TSpeedButton>(control) || Is<TCheckBox>(control))
            control->Perform(WM_LBUTTONDOWN, Message.WParam, Message.LParam);
        break;
    case CM_FOCUSCHANGED:
    case CM_PARENTCOLORCHANGED:
    case CM_TEXTCHANGED: PaintControl(); break;
    case CM_ENABLEDCHANGED:
        if (Message.WParam == 0) hot_ = false;
        PaintControl();
        break;
    case CM_MOUSEENTER:
        if (enabled) {
            hot_ = true;
            if (IsGraphic())
                Repaint();
            else
                PaintControl();
        }
        break;
    case CM_MOUSELEAVE:
        if (enabled) {
            hot_ = false;
            if (IsGraphic())
                Invalidate();
            else
                PaintControl();
        }
        break;
    case CM_EXIT:
        hot_ = false;
        PaintControl();
        break;
    default:
        if (std::find(std::begin(kBusyMessages), std::end(kBusyMessages), Message.Msg) != std::end(kBusyMessages))
            busy_ = true;
        break;
    }
}

void TControlSubClass::PaintControl() {
    if (!control_ || !menu_) return;
    if (auto* win = dynamic_cast<TWinControl*>(control_)) {
        if (!win->HandleAllocated()) return;
        // Asked anew at each painting, so the focused look doesn't depend on which focus messages
        // came through.
        focused_ = win->Focused();
    }
    if (menu_->ColorsDirty()) menu_->UpdateColors();
    TControl* c = control_;
    if (Is<TCustomComboBox>(c)) PaintCombo(false);
    if (NameIs(c, kLookupComboName)) PaintCombo(true);
    if (Is<TCustomEdit>(c)) PaintEdit();
    if (Is<TCustomCheckBox>(c)) PaintCheckBox(false);
    if (Is<TRadioButton>(c)) PaintCheckBox(true);
    // TBitBtn derives from TButton, so it is tested first; otherwise the plain button painter
    // would be used for it.
    if (Is<TBitBtn>(c))
        PaintBitButton();
    else if (Is<TButton>(c))
        PaintButton();
    if (NameIs(c, L"TUpDown")) PaintUpDown();
    if (auto* speed = dynamic_cast<TSpeedButton*>(c); speed && speed->Flat()) PaintSpeedButton();
    if (Is<TCustomPanel>(c)) PaintPanel();
    if (Is<TCustomGroupBox>(c)) PaintGroupBox();
    if (Is<TCustomListBox>(c)) PaintListBorder(dynamic_cast<TCustomListBox*>(c)->BorderStyle() != bsNone);
    if (Is<TCustomTreeView>(c)) PaintListBorder(dynamic_cast<TCustomTreeView*>(c)->BorderStyle() != bsNone);
    if (Is<TProgressBar>(c)) PaintProgressBar();
}

// --- Painters ----------------------------------------------------------------------

void TControlSubClass::PaintCombo(bool Lookup) {
    auto* combo = dynamic_cast<TCustomComboBox*>(control_);
    const TMenuStylerColors& k = menu_->Colors();
    if (Lookup) {
        busy_ = true;
        control_->SetCtl3D(false);
        busy_ = false;
    }
    TSurface s(control_, Lookup, nullptr);
    if (!s) return;
    TCanvas* canvas = s.Canvas();
    TRect r = s.Bounds();
    const TColor own = control_->Color();
    // The lookup combo ends up with three rings: from outside in, the parent's colour, the frame
    // of the state and the control's own colour. For the plain combo r isn't shrunk, so the
    // state's frame below replaces the parent's colour.
    Frame(canvas, r, ParentColor());
    Line(canvas, r.Left, r.Top, r.Right, r.Top, ParentColor());
    // The lookup combo's frame lies one pixel further in, on its window's border.
    if (Lookup) r = TRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
    Frame(canvas, TRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1), own);
    const TColor inner = hot_ ? k.SelectFrame : (focused_ ? LightenColor(k.SelectFrame, 60) : own);
    Frame(canvas, TRect(r.Left, r.Top, r.Right, r.Bottom), inner);
    if (combo && combo->Style() == csSimple) return;
    // With a thumb width of 17 the button is 18 pixels wide, or 19 when hot or focused. For
    // r.Right 120 the wider one runs from 100 to 119.
    Integer width = GetSystemMetrics(SM_CXHTHUMB) + 1;
    if (hot_ || focused_) width += 1;
    const bool dropped = combo && combo->DroppedDown();
    TColor face = clBtnFace;
    // The order decides: an open list is commonly hot or focused too, and its face must win.
    if (dropped)
        face = k.CheckedFillSelected;
    else if (hot_)
        face = k.SelectFill;
    else if (focused_)
        face = k.CheckedFill;
    else if (control_->Tag() == kParentFaceTag)
        face = LightenColor(ParentColor(), 16);
    const TRect button(r.Right - 1 - width, r.Top + 1, r.Right - 1, r.Bottom - 1);
    Fill(canvas, button, face);
    // The strip of 5 pixels left of the button takes the control's colour. It also wipes the
    // column that is left over when the button goes from 19 pixels back to 18.
    Fill(canvas, TRect(button.Left - 5, r.Top + 1, button.Left, r.Bottom - 1), own);
    Line(canvas, button.Left, r.Top + 1, button.Left, r.Bottom - 1, (hot_ || focused_) ? k.SelectFrame : own);
    const TColor arrow = (!control_->Enabled() || dropped) ? clWhite : clBlack;
    if (Lookup)
        DrawArrow(canvas, r.Right - 9, r.Top + 8, false, arrow);
    else
        DrawArrow(canvas, r.Right - 10, r.Top + 10, false, arrow);
}

void TControlSubClass::PaintEdit() {
    const TMenuStylerColors& k = menu_->Colors();
    // With Ctl3D off the system doesn't draw its sunken edge. The property is set at each
    // painting, and busy_ covers the window that may be recreated for it.
    busy_ = true;
    control_->SetCtl3D(false);
    busy_ = false;
    TSurface s(control_, true, nullptr);
    if (!s) return;
    TCanvas* canvas = s.Canvas();
    const TRect r = s.Bounds();
    const TColor own = control_->Color();
    if (origBorderStyle_ == bsSingle) {
        Frame(canvas, r, (hot_ || focused_) ? LightenColor(k.SelectFrame, 60) : DarkenColor(ParentColor(), 60));
        // The inner line of the sunken edge takes the edit's colour.
        Frame(canvas, TRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1), own);
    } else {
        // Without a border the frame shows on hover alone; in the other states the edit's own
        // colour hides it. hot_ is also set by focus, hence the test for focused_.
        const TColor color = hot_ && !focused_ ? LightenColor(AverageColor({own, ParentColor()}), 40) : own;
        Frame(canvas, r, color);
    }
}

void TControlSubClass::PaintCheckBox(bool Radio) {
    const TMenuStylerColors& k = menu_->Colors();
    TSurface s(control_, false, nullptr);
    if (!s) return;
    TCanvas* canvas = s.Canvas();
    const TRect client = s.Bounds();
    const Integer inset = Radio ? 4 : 3;
    const Integer side = GetSystemMetrics(SM_CXHTHUMB) - (Radio ? 1 : 0);
    const TAlignment alignment = Radio ? dynamic_cast<TRadioButton*>(control_)->Alignment()
                                       : dynamic_cast<TCustomCheckBox*>(control_)->Alignment();
    // In a control 31 high with a thumb width of 17, a check box gets top 3 + (31 - 6 - 17) / 2 =
    // 7, and a radio button, one pixel smaller with inset 4, gets 4 + (31 - 8 - 16) / 2 = 7. The
    // limit of 0 keeps the box from rising above the inset in a low control.
    const Integer top = client.Top + inset + std::max<Integer>((client.Height() - 2 * inset - side) / 2, 0);
    // On the caption's far side: the right of a left-justified caption, mirrored.
    const bool right = (alignment == taLeftJustify) != menu_drawing::MirrorsLayout(control_);
    const Integer left = right ? client.Right - side : client.Left;
    const TRect box(left, top, left + side, top + side);
    const bool enabled = control_->Enabled();
    const bool lit = hot_ || focused_;
    // The whole square is cleared to wipe the system's box, as the new one is drawn 2 pixels
    // inside it.
    Fill(canvas, box, control_->Color());
    const TRect inner(box.Left + 2, box.Top + 2, box.Right - 2, box.Bottom - 2);
    canvas->Pen()->SetStyle(psSolid);
    canvas->Pen()->SetWidth(1);
    canvas->Brush()->SetStyle(bsSolid);
    if (Radio) {
        canvas->Pen()->SetColor(hot_ ? k.SelectFrame : clBtnShadow);
        canvas->Brush()->SetColor(lit ? k.SelectFill : clWindow);
        canvas->Ellipse(inner);
        if (dynamic_cast<TRadioButton*>(control_)->Checked()) {
            const TColor dot = enabled ? clHighlight : k.DisabledText;
            canvas->Pen()->SetColor(dot);
            canvas->Brush()->SetColor(dot);
            canvas->Ellipse(inner.Left + 2, inner.Top + 2, inner.Right - 2, inner.Bottom - 2);
        }
        return;
    }
    auto* check = dynamic_cast<TCustomCheckBox*>(control_);
    const bool pressed = pressed_ || spaceDown_;
    canvas->Pen()->SetColor(lit ? k.SelectFrame : clBtnShadow);
    TColor fill = lit ? k.SelectFill : clWindow;
    // Later tests override earlier ones: grayed beats pressed, and pressed beats lit. The tick's
    // colour below is settled the same way, with disabled weakest and grayed strongest.
    if (pressed) fill = k.CheckedFillSelected;
    if (check->State() == cbGrayed) fill = clSilver;
    canvas->Brush()->SetColor(fill);
    canvas->Rectangle(inner);
    if (check->State() == cbUnchecked) return;
    TColor tick = clHighlight;
    if (!enabled) tick = k.DisabledText;
    if (pressed) tick = clWindow;
    if (check->State() == cbGrayed) tick = 8421504;
    canvas->Pen()->SetColor(tick);
    DrawTick(canvas, inner.Left, inner.Bottom);
}

void TControlSubClass::PaintButtonFace(TCanvas* ACanvas, const TRect& R) {
    const TMenuStylerColors& k = menu_->Colors();
    Fill(ACanvas, R, ParentColor());
    const TColor face = hot_ ? LightenColor(FaceBase(), k.HotFaceLighten)
                             : (control_->Tag() == kParentFaceTag ? LightenColor(ParentColor(), 16) : k.IconColumn);
    const TColor frame = (hot_ || focused_) ? LightenColor(k.SelectFrame, 60) : clBtnShadow;
    ACanvas->Pen()->SetStyle(psSolid);
    ACanvas->Pen()->SetWidth(1);
    ACanvas->Pen()->SetColor(LightenColor(frame, 30));
    ACanvas->Brush()->SetStyle(bsSolid);
    ACanvas->Brush()->SetColor(face);
    ACanvas->RoundRect(R.Left, R.Top, R.Right, R.Bottom, 4, 4);
    if (!control_->Enabled()) return;
    const TColor edge = DarkenColor(frame, 50);
    // The dark edge moves from the bottom and right to the left and top, so the button looks
    // sunken. A mouse press counts while the mouse is over the button; a held space bar counts by
    // itself.
    if ((pressed_ && hot_) || spaceDown_) {
        Line(ACanvas, R.Left + 1, R.Bottom - 2, R.Left + 1, R.Top + 1, edge);
        Line(ACanvas, R.Left + 1, R.Top + 1, R.Right - 1, R.Top + 1, edge);
    } else {
        Line(ACanvas, R.Left + 1, R.Bottom - 2, R.Right - 2, R.Bottom - 2, edge);
        Line(ACanvas, R.Right - 2, R.Bottom - 2, R.Right - 2, R.Top, edge);
    }
}

void TControlSubClass::PaintButton() {
    auto* button = dynamic_cast<TButton*>(control_);
    TSurface s(control_, false, nullptr);
    if (!s) return;
    TCanvas* canvas = s.Canvas();
    const TRect r = s.Bounds();
    PaintButtonFace(canvas, r);
    TFont font;
    font.Assign(control_->Font());
    const TRect text = r;
    const Integer h = canvas->TextHeight(L"W");
    const bool rtl = menu_drawing::IsRightToLeft(control_);
    // The caption gets a band one line high in the middle: in a button 25 high with a line height
    // of 13, it runs from 6 to 19.
    menu_->DrawItemText(
        control_, control_->Caption(), DT_CENTER | DT_SINGLELINE | (rtl ? DT_RTLREADING : 0), &font, rtl, false,
        button->Default(), control_->Enabled(), false,
        TRect(text.Left, text.Top + (text.Height() - h) / 2, text.Right, text.Top + (text.Height() - h) / 2 + h),
        canvas, String());
}

void TControlSubClass::PaintBitButton() {
    auto* button = dynamic_cast<TBitBtn*>(control_);
    TSurface s(control_, false, nullptr);
    if (!s) return;
    TCanvas* canvas = s.Canvas();
    const TRect r = s.Bounds();
    PaintButtonFace(canvas, r);
    const bool rtl = menu_drawing::IsRightToLeft(control_);
    const bool enabled = control_->Enabled();
    const String caption = control_->Caption();
    TFont font;
    font.Assign(control_->Font());
    // DrawGlyphAndCaption measures the caption on this canvas, so the font must be selected before
    // that call.
    canvas->SetFont(&font);
    // The bits that 1002 has must all be set: 1003 passes, while 1000, the value of
    // kParentFaceTag, lacks one of them and doesn't.
    if ((control_->Tag() & kWholeCaptionTag) == kWholeCaptionTag) {
        // The caption alone, over the whole button less a margin, from its reading side.
        const Integer h = canvas->TextHeight(L"W");
        const TRect area(r.Left + 4, r.Top + 2, r.Right - 4, r.Bottom - 2);
        const Integer top = area.Top + (area.Height() - h) / 2;
        menu_->DrawItemText(control_, caption, DT_SINGLELINE | (rtl ? DT_RIGHT | DT_RTLREADING : DT_LEFT), &font, rtl,
                            false, button->Default(), enabled, false, TRect(area.Left, top, area.Right, top + h),
                            canvas, String());
        return;
    }
    // The first image of the glyph and the caption as one block, by Layout and Spacing.
    std::optional<TBitmap> glyph;
    if (TBitmap* source = button->Glyph(); source && !source->Empty()) {
        glyph.emplace();
        glyph->SetPixelFormat(pf24bit);
        CopyGlyphImage(source, button->NumGlyphs(), 0, *glyph);
    }
    DrawGlyphAndCaption(canvas, r, glyph ? &*glyph : nullptr, caption, &font, button->Layout(), button->Spacing(), rtl,
                        false, button->Default());
}

// The glyph and caption are measured, placed as one block by CalcButtonLayout, then drawn
// separately. AFont must already be the canvas's font, since TextExtent measures with that. Glyph
// may be null.
void TControlSubClass::DrawGlyphAndCaption(TCanvas* ACanvas, const TRect& R, TBitmap* Glyph, const String& Caption,
                                           TFont* AFont, TButtonLayout Layout, Integer Spacing, bool RightToLeft,
                                           bool Down, bool Default) {
    const bool enabled = control_->Enabled();
    // A caption of spaces counts as none: its size and the spacing become 0, so the glyph is
    // placed alone and not pushed aside.
    const bool blank = Trim(Caption).empty();
    const TSize text = blank ? TSize{0, 0} : ACanvas->TextExtent(Caption);
    const TSize glyphSize = Glyph ? TSize{Glyph->Width(), Glyph->Height()} : TSize{0, 0};
    TPoint glyphPos, textPos;
    CalcButtonLayout(R, glyphSize, text, Layout, -1, blank ? 0 : Spacing, glyphPos, textPos);
    if (Glyph)
        menu_->DrawGlyph(control_, ACanvas, RightToLeft, false, Down, enabled, pressed_, hot_,
                         GlyphPlace(menu_, glyphPos, glyphSize.cx, RightToLeft, R.Bottom), Glyph);
    if (!blank)
        menu_->DrawItemText(control_, Caption, DT_LEFT | DT_SINGLELINE | (RightToLeft ? DT_RTLREADING : 0), AFont,
                            RightToLeft, false, Default, enabled, false,
                            TRect(textPos.X, textPos.Y, textPos.X + text.cx + 1, textPos.Y + text.cy), ACanvas,
                            String());
}

void TControlSubClass::PaintUpDown() {
    const TMenuStylerColors& k = menu_->Colors();
    TSurface s(control_, false, nullptr);
    if (!s) return;
    TCanvas* canvas = s.Canvas();
    const TRect r = s.Bounds();
    POINT mouse{};
    GetCursorPos(&mouse);
    ScreenToClient(dynamic_cast<TWinControl*>(control_)->WindowHandle(), &mouse);
    const bool enabled = control_->Enabled();
    const TColor outline = LightenColor(ParentColor(), 80);
    const TColor rest =
        control_->Tag() == kParentFaceTag ? LightenColor(ParentColor(), 16) : LightenColor(k.SelectFill, 16);
    // With an odd height the lower half gets the extra row: 25 is split into 12 and 13.
    const Integer middle = r.Top + r.Height() / 2;
    const TRect halves[] = {TRect(r.Left, r.Top, r.Right, middle), TRect(r.Left, middle, r.Right, r.Bottom)};
    for (int i = 0; i < 2; ++i) {
        const TRect& h = halves[i];
        // The right and bottom edges are excluded, so the middle row belongs to the lower half and
        // the two are not lit together.
        const bool under =
            enabled && hot_ && mouse.x >= h.Left && mouse.x < h.Right && mouse.y >= h.Top && mouse.y < h.Bottom;
        const TColor frame = under ? k.SelectFrame : outline;
        // The corner pixel tells whether this half is already drawn at rest. Skipping it then
        // spares a redraw, and flicker, at each mouse move.
        if (!under && canvas->Pixels(h.Left, h.Top) == static_cast<TColor>(ColorToRGB(frame))) continue;
        Fill(canvas, h, under ? (pressed_ ? k.CheckedFillSelected : LightenColor(k.SelectFill, 60)) : rest);
        Frame(canvas, h, frame);
        const TColor arrow = (!enabled || (under && pressed_)) ? clWhite : clBlack;
        DrawArrow(canvas, h.Left + (h.Width() - 5) / 2, h.Top + (h.Height() - 3) / 2, i == 0, arrow);
    }
}

void TControlSubClass::PaintSpeedButton() {
    auto* button = dynamic_cast<TSpeedButton*>(control_);
    const TMenuStylerColors& k = menu_->Colors();
    // Flat buttons check the mouse again: the leave message may be missing.
    hot_ = hot_ && control_->MouseInClient();
    TSurface s(control_, false, paintDC_);
    if (!s) return;
    TCanvas* canvas = s.Canvas();
    const TRect r = s.Bounds();
    TColor face = control_->Color();
    if (hot_ && button->Down())
        face = k.CheckedFillSelected;
    else if (button->Down())
        face = k.CheckedFill;
    else if (hot_)
        face = k.SelectFill;
    if (button->Transparent()) {
        // The face blends into what lies behind (an AND copy); the hot face is
        // lightened first where the display has the colours for it.
        const TColor blend = hot_ && !button->Down() && menu_->HighColor() ? LightenColor(k.SelectFill, 20) : face;
        const TRect all(0, 0, r.Width(), r.Height());
        TBitmap tint;
        tint.SetPixelFormat(pf24bit);
        tint.SetSize(r.Width(), r.Height());
        Fill(tint.Canvas(), all, blend);
        // AND keeps just the bits set in both: on white the tint appears unchanged, on black it
        // stays black, and a component F0 under CC becomes C0.
        canvas->SetCopyMode(cmSrcAnd);
        canvas->CopyRect(r, tint.Canvas(), all);
        canvas->SetCopyMode(cmSrcCopy);
    } else {
        Fill(canvas, r, face);
    }
    if (hot_ || button->Down()) Frame(canvas, r, hot_ ? k.SelectFrame : LightenColor(clBtnShadow, 30));
    if ((pressed_ && hot_) || button->Down()) {
        const TColor edge = DarkenColor(clBtnShadow, 50);
        Line(canvas, r.Left, r.Bottom - 1, r.Left, r.Top, edge);
        Line(canvas, r.Left, r.Top, r.Right, r.Top, edge);
    }
    // The image for the state, of NumGlyphs, and the caption laid out as a bit button's.
    std::optional<TBitmap> glyph;
    if (TBitmap* source = button->Glyph(); source && !source->Empty()) {
        const Integer count = std::max<Integer>(button->NumGlyphs(), 1);
        // The first image serves when NumGlyphs has none for the state: a pressed button with 2
        // images uses image 0. Disabled is tested first, so a disabled button that is down shows
        // image 1, not 3.
        Integer index = 0;
        if (!control_->Enabled() && count >= 2)
            index = 1;
        else if (pressed_ && hot_ && count >= 3)
            index = 2;
        else if (button->Down() && count >= 4)
            index = 3;
        glyph.emplace();
        glyph->SetPixelFormat(pf24bit);
        CopyGlyphImage(source, count, index, *glyph);
    }
    const String caption = control_->Caption();
    TFont font;
    font.Assign(control_->Font());
    canvas->SetFont(&font);
    DrawGlyphAndCaption(canvas, r, glyph ? &*glyph : nullptr, caption, &font, button->Layout(), button->Spacing(),
                        false, button->Down(), false);
}

void TControlSubClass::PaintPanel() {
    // PaintControl is also called for mouse and focus messages, but a panel's look doesn't depend
    // on them, so it draws just for WM_PAINT.
    if (lastMessage_ != WM_PAINT) return;
    auto* panel = dynamic_cast<TCustomPanel*>(control_);
    TSurface s(control_, false, nullptr);
    if (!s) return;
    TCanvas* canvas = s.Canvas();
    TRect r = s.Bounds();
    const TColor light = LightenColor(control_->Color(), 60);
    const TColor dark = DarkenColor(control_->Color(), 60);
    auto bevel = [&](TPanelBevel cut, const TRect& b) {
        if (cut != bvRaised && cut != bvLowered) return;
        const TColor topLeft = cut == bvRaised ? light : dark;
        const TColor bottomRight = cut == bvRaised ? dark : light;
        // Each pass draws one ring a pixel further in. The light and dark sides swap between
        // raised and lowered, as if lit from the top left.
        for (Integer i = 0; i < panel->BevelWidth(); ++i) {
            Line(canvas, b.Left + i, b.Bottom - 1 - i, b.Left + i, b.Top + i, topLeft);
            Line(canvas, b.Left + i, b.Top + i, b.Right - 1 - i, b.Top + i, topLeft);
            Line(canvas, b.Right - 1 - i, b.Top + i, b.Right - 1 - i, b.Bottom - 1 - i, bottomRight);
            Line(canvas, b.Right - 1 - i, b.Bottom - 1 - i, b.Left + i, b.Bottom - 1 - i, bottomRight);
        }
    };
    bevel(panel->BevelOuter(), r);
    // The inner bevel starts past the outer one and the border: with a bevel of 1 and a border of
    // 2 in a panel 100 wide, it runs from 3 to 97.
    const Integer in = panel->BevelWidth() + panel->BorderWidth();
    bevel(panel->BevelInner(), TRect(r.Left + in, r.Top + in, r.Right - in, r.Bottom - in));
}

void TControlSubClass::PaintGroupBox() {
    if (lastMessage_ != WM_PAINT) return;
    TSurface s(control_, false, nullptr);
    if (!s) return;
    TCanvas* canvas = s.Canvas();
    const TRect r = s.Bounds();
    const TColor own = control_->Color();
    canvas->SetFont(control_->Font());
    const String caption = control_->Caption();
    // An empty caption is measured as W, so the top line keeps the height it would have beside a
    // text.
    const TSize text = canvas->TextExtent(caption.empty() ? String(L"W") : caption);
    const Integer top = text.cy / 2;
    const TColor light = control_->Ctl3D() ? LightenColor(own, 60) : DarkenColor(own, 60);
    const TColor dark = DarkenColor(own, 60);
    Frame(canvas, r, own);
    Fill(canvas, TRect(r.Left + 1, r.Top, r.Right - 1, top + 1), own);
    Line(canvas, r.Left, r.Bottom - 1, r.Left, r.Top + top, dark);
    Line(canvas, r.Right - 1, r.Top + top, r.Right - 1, r.Bottom - 1, light);
    Line(canvas, r.Right - 1, r.Bottom - 1, r.Left, r.Bottom - 1, light);
    // The caption's gap in the top line, 9 pixels in from the reading side.
    const Integer gap = caption.empty() ? 0 : text.cx + 2;
    const bool mirrored = menu_drawing::MirrorsLayout(control_);
    // In a box 200 wide a caption of 40 pixels gives a gap of 42: from 9 to 51, or from 149 to 191
    // when mirrored. The text starts one pixel inside.
    const Integer textLeft = mirrored ? r.Right - 9 - gap : r.Left + 9;
    const Integer textRight = textLeft + gap;
    Line(canvas, r.Left, r.Top + top, textLeft - 1, r.Top + top, dark);
    Line(canvas, textRight, r.Top + top, r.Right - 1, r.Top + top, dark);
    if (!caption.empty()) {
        canvas->Brush()->SetStyle(bsClear);
        canvas->Font()->SetColor(control_->Enabled() ? control_->Font()->Color() : menu_->Colors().DisabledText);
        const HDC dc = canvas->Handle();
        const UINT align = GetTextAlign(dc);
        if (menu_drawing::IsRightToLeft(control_)) SetTextAlign(dc, align | TA_RTLREADING);
        canvas->TextOut(textLeft + 1, r.Top, caption);
        SetTextAlign(dc, align);
    }
}

void TControlSubClass::PaintListBorder(bool HasBorder) {
    const TMenuStylerColors& k = menu_->Colors();
    busy_ = true;
    control_->SetCtl3D(false);
    busy_ = false;
    TSurface s(control_, true, nullptr);
    if (!s) return;
    TCanvas* canvas = s.Canvas();
    const TRect r = s.Bounds();
    TColor color;
    // A list without a border still gets a one-pixel frame; at rest it has the parent's colour and
    // can't be told from the surroundings.
    if (hot_ || focused_)
        color = LightenColor(k.SelectFrame, HasBorder ? 60 : 80);
    else
        color = HasBorder ? DarkenColor(ParentColor(), 60) : ParentColor();
    Frame(canvas, r, color);
    if (HasBorder) Frame(canvas, TRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1), control_->Color());
}

void TControlSubClass::PaintProgressBar() {
    TSurface s(control_, true, nullptr);
    if (!s) return;
    // The frame's colour follows hot_ alone, and the bar itself is left as the control drew it.
    Frame(s.Canvas(), s.Bounds(), hot_ ? menu_->Colors().SelectFrame : DarkenColor(ParentColor(), 60));
}

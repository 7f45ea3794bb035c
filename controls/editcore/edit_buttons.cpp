/*
 * Holds the settings of an editor's buttons and decides when a painted button needs redrawing.
 * Each button setter returns early on an equal value, otherwise stores it and calls Changed. The
 * collection's Update override then passes the notice on through OnChange, with the collection as
 * sender. Separately, the view info compares its painted state with that of an older view info.
 * The result decides between an empty region and Bounds in GetUpdateRegion, and whether Repaint
 * invalidates anything.
 */
#include "controls/editcore/edit_buttons.h"

#include "controls/editcore/container.h"
#include "controls/editcore/edit_paint_utils.h"
#include "controls/editcore/edit_repository.h"
#include "controls/foundation/shared_classes.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"

QV_DEFINE_CLASS(TqxEditButton) {
    using B = TqxEditButton;
    // The declared defaults repeat the field initialisers in the header, so change both together.
    // By the VCL convention a value equal to its declared default is left out when the object is
    // streamed.
    c.Property(L"Caption", &B::Caption, &B::SetCaption);
    c.Property(L"Default", &B::Default, &B::SetDefault).Default(false);
    c.Property(L"Enabled", &B::Enabled, &B::SetEnabled).Default(true);
    c.Property(L"Glyph", &B::Glyph, &B::SetGlyph);
    c.Property(L"Kind", &B::Kind, &B::SetKind).Default(bkDown);
    c.Property(L"LeftAlignment", &B::LeftAlignment, &B::SetLeftAlignment).Default(false);
    c.Property(L"Stretchable", &B::Stretchable, &B::SetStretchable).Default(true);
    c.Property(L"Visible", &B::Visible, &B::SetVisible).Default(true);
    c.Property(L"Width", &B::Width, &B::SetWidth).Default(0);
}

QV_DEFINE_CLASS(TqxEditButtons) {}

QV_DEFINE_CLASS(TqxEditButtonViewInfo) {}

// TqxEditButton ----------------------------------------------------------------

TqxEditButton::TqxEditButton(TCollection* Collection) : TCollectionItem(Collection) {
    // The base constructor has already run, so a count of 1 means this is the first button. It
    // becomes the default one just when added in the designer. During loading the flag is left
    // alone, so the streamed value decides.
    if (Collection && Collection->Count() == 1) {
        TComponent* component = OwningComponentOf(Collection->Owner());
        if (component && component->ComponentState().Contains(csDesigning) &&
            !component->ComponentState().Contains(csLoading))
            default_ = true;
    }
}

TqxEditButton::~TqxEditButton() = default;

void TqxEditButton::Assign(TPersistent* Source) {
    auto* source = dynamic_cast<TqxEditButton*>(Source);
    if (!source) {
        TCollectionItem::Assign(Source);
        return;
    }
    TCollection* collection = Collection();
    if (collection) collection->BeginUpdate();
    // The guard pairs EndUpdate with BeginUpdate even if a setter below throws. A button without a
    // collection skips both.
    TScopeExit endUpdate([collection] {
        if (collection) collection->EndUpdate();
    });
    SetCaption(source->Caption());
    visibleCaption_ = source->visibleCaption_;
    // Copying a set flag goes through SetDefault, so it also takes the flag from the other buttons
    // of this collection.
    SetDefault(source->Default());
    SetEnabled(source->Enabled());
    // GetGlyph creates a missing bitmap, so after this line both buttons hold one and GlyphIfAny
    // returns non-nil on either.
    SetGlyph(source->GetGlyph());
    SetKind(source->Kind());
    SetLeftAlignment(source->LeftAlignment());
    SetStretchable(source->Stretchable());
    SetTextColor(source->TextColor());
    SetVisible(source->Visible());
    SetWidth(source->Width());
}

void TqxEditButton::SetCaption(const TCaption& Value) {
    if (caption_ == Value) return;
    caption_ = Value;
    // The stripped text is derived before Changed, so listeners find both captions up to date.
    StripHotKeyPrefixes(caption_, visibleCaption_);
    Changed(false);
}

void TqxEditButton::SetDefault(bool Value) {
    if (default_ == Value) return;
    // The flags are cleared by writing the fields directly, which gives one notice for the whole
    // move. With buttons 0, 1 and 2 and 0 as default, setting 2 leaves just 2 set. Setting false
    // picks no successor.
    if (Value)
        if (auto* buttons = dynamic_cast<TqxEditButtons*>(Collection()))
            for (int i = 0; i < buttons->Count(); ++i) buttons->GetItem(i)->default_ = false;
    default_ = Value;
    Changed(true);
}

void TqxEditButton::SetEnabled(bool Value) {
    if (enabled_ == Value) return;
    enabled_ = Value;
    Changed(false);
}

TBitmap* TqxEditButton::GetGlyph() {
    if (!glyph_) glyph_ = std::make_unique<TBitmap>();
    glyph_->OnChange = TNotifyEvent(this, &TqxEditButton::GlyphChanged);
    return glyph_.get();
}

void TqxEditButton::SetGlyph(TBitmap* Value) {
    if (!Value) {
        glyph_.reset();
    } else {
        // The content goes into the button's own bitmap; Value is not adopted.
        GetGlyph()->Assign(Value);
    }
    Changed(false);
}

void TqxEditButton::SetKind(TqxEditButtonKind Value) {
    if (kind_ == Value) return;
    kind_ = Value;
    Changed(false);
}

void TqxEditButton::SetLeftAlignment(bool Value) {
    if (leftAlignment_ == Value) return;
    leftAlignment_ = Value;
    Changed(false);
}

void TqxEditButton::SetStretchable(bool Value) {
    if (stretchable_ == Value) return;
    stretchable_ = Value;
    Changed(false);
}

void TqxEditButton::SetTextColor(TColor Value) {
    if (textColor_ == Value) return;
    textColor_ = Value;
    Changed(false);
}

void TqxEditButton::SetVisible(bool Value) {
    if (visible_ == Value) return;
    visible_ = Value;
    Changed(false);
}

void TqxEditButton::SetWidth(Integer Value) {
    if (Value < 0 || width_ == Value) return;
    width_ = Value;
    Changed(false);
}

// TqxEditButtons ---------------------------------------------------------------

TqxEditButtons::TqxEditButtons(TPersistent* AOwner)
    : TCollection(TCollectionItemClass::Of<TqxEditButton>()), owner_(AOwner) {}

Integer TqxEditButtons::GetVisibleCount() const {
    Integer count = 0;
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->Visible()) ++count;
    return count;
}

void TqxEditButtons::Update(TCollectionItem*) {
    // The item argument is ignored, so listeners learn that something changed but not which
    // button.
    if (OnChange.Assigned()) OnChange(this);
}

// TqxEditButtonViewInfo --------------------------------------------------------

void TqxEditButtonViewInfo::Assign(TPersistent* Source) {
    auto* source = dynamic_cast<TqxEditButtonViewInfo*>(Source);
    if (!source) {
        TPersistent::Assign(Source);
        return;
    }
    // These are the four values SameLook compares, plus Bounds. Caption, glyph and the remaining
    // data are not copied.
    Data.NativeState = source->Data.NativeState;
    Data.BackgroundColor = source->Data.BackgroundColor;
    Bounds = source->Bounds;
    Data.Style = source->Data.Style;
    Data.State = source->Data.State;
}

bool TqxEditButtonViewInfo::SameLook(const TqxEditButtonViewInfo* AOld) const {
    // Without an older view info the look counts as changed. Bounds are not compared.
    return AOld && Data.Style == AOld->Data.Style && Data.State == AOld->Data.State &&
           Data.BackgroundColor == AOld->Data.BackgroundColor && Data.NativeState == AOld->Data.NativeState;
}

TqxRegion* TqxEditButtonViewInfo::GetUpdateRegion(TqxEditButtonViewInfo* AOldViewInfo) {
    if (SameLook(AOldViewInfo)) return new TqxRegion();
    return new TqxRegion(Bounds);
}

bool TqxEditButtonViewInfo::Repaint(TWinControl* AControl, TqxEditButtonViewInfo* AOldViewInfo, const TPoint& AOffset) {
    if (SameLook(AOldViewInfo)) return false;
    TRect R = Bounds;
    // The shift is applied to a copy, so Bounds keeps its place: a left edge of 10 with an X
    // offset of 5 invalidates from 15.
    OffsetRect(R.AsRect(), AOffset.X, AOffset.Y);
    InvalidateRectOutside(AControl, R, TRect(), HasBackground);
    return true;
}

// Edit buttons: the buttons an editor shows inside its frame (ellipsis, drop-down
// arrow, glyph or caption), as a collection that belongs to the editor's
// properties, and the painted state of one visible button that the editor's view
// info keeps between layouts.
#pragma once

#include <memory>

#include "controls/editcore/edit_styles.h"
#include "controls/foundation/canvas.h"
#include "framework/rtl/collection.h"
#include "framework/vcl/bitmap.h"
#include "framework/vcl/controls.h"

QV_ENUM(TqxEditButtonKind, bkEllipsis, bkDown, bkGlyph, bkText)

class TqxEditButtons;

class TqxEditButton : public TCollectionItem {
    QV_CLASS(TqxEditButton, TCollectionItem)
public:
    explicit TqxEditButton(TCollection* Collection);
    ~TqxEditButton() override;

    void Assign(TPersistent* Source) override;

    const TCaption& Caption() const { return caption_; }
    void SetCaption(const TCaption& Value);
    // The button clicked by the properties' click key; at most one per collection.
    bool Default() const { return default_; }
    void SetDefault(bool Value);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool Value);
    // Created on first read; drawing into it updates the editor.
    TBitmap* GetGlyph();
    TBitmap* Glyph() { return GetGlyph(); }
    // nil frees the glyph.
    void SetGlyph(TBitmap* Value);
    // The glyph without creating it (nil until first read).
    TBitmap* GlyphIfAny() const { return glyph_.get(); }
    TqxEditButtonKind Kind() const { return kind_; }
    void SetKind(TqxEditButtonKind Value);
    bool LeftAlignment() const { return leftAlignment_; }
    void SetLeftAlignment(bool Value);
    // Takes a share of free width in the buttons-only layout.
    bool Stretchable() const { return stretchable_; }
    void SetStretchable(bool Value);
    TColor TextColor() const { return textColor_; }
    void SetTextColor(TColor Value);
    bool Visible() const { return visible_; }
    void SetVisible(bool Value);
    // Caption without hot-key prefixes: what a text button draws.
    const String& VisibleCaption() const { return visibleCaption_; }
    // 0: the automatic width; a negative value is ignored.
    Integer Width() const { return width_; }
    void SetWidth(Integer Value);

private:
    void GlyphChanged(TObject*) { Changed(false); }

    TCaption caption_;
    bool default_ = false;
    bool enabled_ = true;
    std::unique_ptr<TBitmap> glyph_;
    TqxEditButtonKind kind_ = bkDown;
    bool leftAlignment_ = false;
    bool stretchable_ = true;
    TColor textColor_ = clBtnText;
    bool visible_ = true;
    String visibleCaption_;
    Integer width_ = 0;
};

class TqxEditButtons : public TCollection {
    QV_CLASS(TqxEditButtons, TCollection)
public:
    // AOwner: the properties object the buttons belong to.
    explicit TqxEditButtons(TPersistent* AOwner);

    TqxEditButton* GetItem(int Index) const { return static_cast<TqxEditButton*>(TCollection::Items(Index)); }
    TqxEditButton* Items(int Index) const { return GetItem(Index); }
    void SetItem(int Index, TqxEditButton* Value) { SetItems(Index, Value); }
    TqxEditButton* Add() { return static_cast<TqxEditButton*>(TCollection::Add()); }
    Integer GetVisibleCount() const;

    // Told of every change (Sender: the collection); the owner sets it to its ButtonsChanged.
    TNotifyEvent OnChange;

protected:
    TPersistent* GetOwner() override { return owner_; }
    void Update(TCollectionItem* Item) override;

private:
    TPersistent* owner_;
};
using TqxEditButtonsClass = TClassOf<TqxEditButtons, TPersistent*>;

// State of a painted button.
enum TqxEditButtonState : Byte { ebsDisabled = 0, ebsNormal = 1, ebsPressed = 2, ebsHot = 3 };

// What the painters draw a button with, filled by the view data on each layout.
struct TqxEditButtonViewInfoData {
    TColor BackgroundColor = clBtnFace;
    String Caption;  // bkText only
    bool Default = false;
    bool Gradient = false;
    bool IsInplace = false;
    TqxEditButtonKind Kind = bkDown;
    bool LeftAlignment = false;
    // Leftmost and Rightmost mark the outer buttons of a group for the frame painters.
    bool Leftmost = false;
    bool NativeStyle = false;
    bool Rightmost = false;
    TqxEditButtonState State = ebsNormal;
    TqxEditButtonStyle Style = bts3D;  // never btsDefault
    TColor TextColor = clBtnText;
    bool Transparent = false;
    String VisibleCaption;
    // The theme part's background is partially transparent.
    bool BackgroundPartiallyTransparent = false;
    // The only button of the editor is a bkDown one: drawn as a combo box drop-down.
    bool ComboBoxStyle = false;
    Integer NativePart = 0;
    Integer NativeState = 0;
};

class TqxEditButtonViewInfo : public TPersistent {
    QV_CLASS(TqxEditButtonViewInfo, TPersistent)
public:
    TqxEditButtonViewInfo() = default;

    // The whole button in the editor's client coordinates.
    TRect Bounds;
    TqxEditButtonViewInfoData Data;
    TBitmap* Glyph = nullptr;  // not owned
    // The editor erases the background when it repaints.
    bool HasBackground = false;
    // Index of the button in the collection.
    Integer ButtonIndex = 0;
    bool Stretchable = false;
    // The part of Bounds shown when the editor is too narrow.
    TRect VisibleBounds;
    Integer Width = 0;

    // Copies native state, background colour, Bounds, style and state.
    void Assign(TPersistent* Source) override;
    // Empty when nothing painted changed against AOldViewInfo, else Bounds. The caller owns it.
    virtual TqxRegion* GetUpdateRegion(TqxEditButtonViewInfo* AOldViewInfo);
    // Invalidates Bounds moved by AOffset in AControl when something painted
    // changed; True when it did.
    virtual bool Repaint(TWinControl* AControl, TqxEditButtonViewInfo* AOldViewInfo, const TPoint& AOffset);

private:
    bool SameLook(const TqxEditButtonViewInfo* AOld) const;
};
using TqxEditButtonViewInfoClass = TClassOf<TqxEditButtonViewInfo>;

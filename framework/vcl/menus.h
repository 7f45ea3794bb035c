// Menus: TMenuItem (a tree of items, each a native menu entry), TMenu with its
// main-menu and popup-menu kinds, and the shortcut texts of items.
//
// Every item with sub-items owns a native menu (HMENU) that is rebuilt from the
// sub-items whenever one of them changes. Items are found from the window
// system through their command number (WM_COMMAND) and their item data (the
// item itself, for owner drawing). A form shows its main menu as its menu bar;
// a popup menu is tracked on a hidden window of its own that hears the items'
// commands and drawing requests.
#pragma once

#include "framework/rtl/win32.h"

#include <memory>
#include <vector>

#include "framework/vcl/controls.h"
#include "framework/vcl/gdi_handles.h"
#include "framework/vcl/owner_draw.h"

class TMenu;
class TMenuItem;
class TImageList;
class TBitmap;

QV_ENUM(TPopupAlignment, paLeft, paRight, paCenter)

using TMenuMeasureItemEvent = TEvent<void(TObject* Sender, TCanvas* ACanvas, Integer& Width, Integer& Height)>;
using TMenuDrawItemEvent = TEvent<void(TObject* Sender, TCanvas* ACanvas, TRect ARect, bool Selected)>;
using TAdvancedMenuDrawItemEvent = TEvent<void(TObject* Sender, TCanvas* ACanvas, TRect ARect, TOwnerDrawState State)>;

// Shortcut texts: "Ctrl+O", "Shift+F5", "Ctrl+Alt+Del"; an unknown text gives 0.
String ShortCutToText(TShortCut ShortCut);
TShortCut TextToShortCut(const String& Text);
void ShortCutToKey(TShortCut ShortCut, Word& Key, TShiftState& Shift);
// The caption without its accelerator marks ("&&" stays one "&").
String StripHotkey(const String& Caption);

class TMenuItem : public TComponent {
    QV_CLASS(TMenuItem, TComponent)
public:
    explicit TMenuItem(TComponent* AOwner);
    ~TMenuItem() override;

    // The tree. Items are owned by their owner component (the form); removing
    // an item from its parent does not free it.
    int Count() const { return static_cast<int>(items_.size()); }
    TMenuItem* Items(int Index) const;  // raises EMenuError out of range
    TMenuItem* operator[](int Index) const { return Items(Index); }
    TMenuItem* Parent() const { return parent_; }
    int IndexOf(const TMenuItem* Item) const;
    void Add(TMenuItem* Item);
    void Insert(int Index, TMenuItem* Item);
    void Delete(int Index);  // takes the item out (and frees it)
    void Remove(TMenuItem* Item);
    void Clear();  // frees every sub-item
    // The direct sub-item with this caption (accelerator marks ignored).
    TMenuItem* Find(const String& ACaption) const;
    int MenuIndex() const;
    void SetMenuIndex(int Value);
    // The menu this item belongs to (nullptr while it is in none).
    TMenu* GetParentMenu() const;
    bool IsLine() const { return caption_ == L"-"; }

    // Native side: the menu of the sub-items (nullptr without sub-items) and
    // the command number WM_COMMAND carries for this item.
    HMENU Handle();
    bool HandleAllocated() const { return static_cast<bool>(handle_); }
    Word Command() const { return command_; }

    virtual void Click();
    // Sizes and paints the item (owner drawing): the events when assigned,
    // else the item's own drawing.
    virtual void MeasureItem(TCanvas* ACanvas, Integer& Width, Integer& Height);
    virtual void AdvancedDrawItem(TCanvas* ACanvas, TRect ARect, TOwnerDrawState State, bool TopLevel);
    // Runs the item whose shortcut this is (searching the sub-items); whether one ran.
    bool RunShortCut(TShortCut Value);
    TMenuItem* FindItemByCommand(Word ACommand);

    // Properties.
    const String& Caption() const { return caption_; }
    void SetCaption(const String& Value);
    bool Checked() const { return checked_; }
    void SetChecked(bool Value);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool Value);
    bool Visible() const { return visible_; }
    void SetVisible(bool Value);
    bool Default() const { return default_; }
    void SetDefault(bool Value);
    bool RadioItem() const { return radioItem_; }
    void SetRadioItem(bool Value);
    Byte GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(Byte Value);
    TShortCut ShortCut() const { return shortCut_; }
    void SetShortCut(TShortCut Value);
    Integer ImageIndex() const { return imageIndex_; }
    void SetImageIndex(Integer Value);
    const String& Hint() const { return hint_; }
    void SetHint(const String& Value) { hint_ = Value; }
    // Images for the sub-items (else the menu's Images).
    TImageList* SubMenuImages() const { return subMenuImages_; }
    void SetSubMenuImages(TImageList* Value);
    // A glyph of the item's own, drawn when it is at least a pixel wide.
    TBitmap* Bitmap();
    void SetBitmap(TBitmap* Value);
    bool HasBitmap() const;

    TNotifyEvent OnClick;
    TMenuMeasureItemEvent OnMeasureItem;
    TMenuDrawItemEvent OnDrawItem;
    TAdvancedMenuDrawItemEvent OnAdvancedDrawItem;

    // Streaming: sub-items are written and read under their parent item.
    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
    TComponent* GetParentComponent() override;
    bool HasParent() override { return true; }
    void SetParentComponent(TComponent* Value) override;
    void SetChildOrder(TComponent* Child, int Order) override;

protected:
    friend class TMenu;
    void Loaded() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // Something shown changed: the parent's native menu is rebuilt.
    void MenuChanged(bool Rebuild);
    // The default painting of an owner-drawn item.
    void DoDrawText(TCanvas* ACanvas, const String& ACaption, TRect& Rect, bool Selected, UINT Flags);
    void DrawItem(TCanvas* ACanvas, TRect ARect, bool Selected);

private:
    void RebuildHandle();
    void AppendTo(HMENU Menu, bool TopLevel);
    void TurnSiblingsOff();
    TImageList* GlyphImages() const;
    bool OwnerDrawn() const;

    std::vector<TMenuItem*> items_;
    TMenuItem* parent_ = nullptr;
    TMenu* menu_ = nullptr;  // set on the root item of a menu
    TMenuHandle handle_;
    Word command_ = 0;
    String caption_;
    String hint_;
    bool checked_ = false;
    bool enabled_ = true;
    bool visible_ = true;
    bool default_ = false;
    bool radioItem_ = false;
    Byte groupIndex_ = 0;
    TShortCut shortCut_ = 0;
    Integer imageIndex_ = -1;
    TImageList* subMenuImages_ = nullptr;
    std::unique_ptr<TBitmap> bitmap_;
};

class TMenu : public TComponent {
    QV_CLASS(TMenu, TComponent)
public:
    explicit TMenu(TComponent* AOwner);
    ~TMenu() override;

    TMenuItem* Items() const { return items_.get(); }
    HMENU Handle() { return items_->Handle(); }
    TImageList* Images() const { return images_; }
    void SetImages(TImageList* Value);
    // Items are drawn by their owner-draw events (or the item's own drawing)
    // instead of by the system.
    bool OwnerDraw() const { return ownerDraw_; }
    void SetOwnerDraw(bool Value);

    // Runs the item with the key's shortcut; whether one ran.
    bool IsShortCut(TWMKey& Message);
    // Runs the item of a WM_COMMAND number; whether it was one of this menu's.
    bool DispatchCommand(Word ACommand);
    TMenuItem* FindItem(HMENU Handle, Word ACommand);
    // Owner-draw requests (WM_MEASUREITEM, WM_DRAWITEM) for this menu's items.
    static bool DispatchOwnerDraw(TMessage& Message);

    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

protected:
    friend class TMenuItem;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // A native menu of this menu changed.
    virtual void MenuChanged(TMenuItem* Source);
    virtual bool IsMenuBar() const { return false; }

private:
    TImageList* images_ = nullptr;
    bool ownerDraw_ = false;
    // Last, so that it goes first: the root item goes while this menu can still
    // answer for it; its sub-items (owned by the form) go with it.
    std::unique_ptr<TMenuItem> items_;
};

// The menu bar of a form (its Menu property).
class TMainMenu : public TMenu {
    QV_CLASS(TMainMenu, TMenu)
public:
    explicit TMainMenu(TComponent* AOwner) : TMenu(AOwner) {}
    ~TMainMenu() override;
    // The form whose menu bar this is (nullptr when none shows it).
    TCustomForm* Form() const;

protected:
    void MenuChanged(TMenuItem* Source) override;
    bool IsMenuBar() const override { return true; }
};

class TPopupMenu : public TMenu {
    QV_CLASS(TPopupMenu, TMenu)
public:
    explicit TPopupMenu(TComponent* AOwner);
    ~TPopupMenu() override;

    // Shows the menu at a screen point; the chosen item's OnClick runs from the
    // message loop after the menu closed.
    virtual void Popup(Integer X, Integer Y);
    // The control the menu was last shown for.
    TComponent* PopupComponent() const { return popupComponent_; }
    void SetPopupComponent(TComponent* Value);
    TPoint PopupPoint() const { return popupPoint_; }
    bool AutoPopup() const { return autoPopup_; }
    void SetAutoPopup(bool Value) { autoPopup_ = Value; }
    TPopupAlignment Alignment() const { return alignment_; }
    void SetAlignment(TPopupAlignment Value) { alignment_ = Value; }

    TNotifyEvent OnPopup;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    virtual void DoPopup(TObject* Sender);

private:
    TComponent* popupComponent_ = nullptr;
    TPoint popupPoint_;
    bool autoPopup_ = true;
    TPopupAlignment alignment_ = paLeft;
};

// The hidden window that owns tracked popup menus (their commands and drawing).
HWND PopupListWindow();

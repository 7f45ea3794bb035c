// TMenuItem: the item tree, its properties and the native menus built from it.
#include "framework/vcl/menus.h"

#include <algorithm>
#include <map>

#include "framework/rtl/class_builder.h"
#include "framework/rtl/strings.h"
#include "framework/vcl/bitmap.h"
#include "framework/vcl/image_list.h"

// Keeps the tree of menu items and mirrors it into native menus. A parent deletes the sub-items it
// still holds when it is destroyed, and the root alone carries the pointer to its TMenu, which
// GetParentMenu finds by walking up. Native menus are created on the first call of Handle; after
// that, setters store a value and call MenuChanged, which refills the parent's native menu and
// then notifies the TMenu. A process-wide table of command numbers leads from native messages back
// to live items.
QV_DEFINE_CLASS(TMenuItem) {
    c.Property(L"Bitmap", &TMenuItem::Bitmap, &TMenuItem::SetBitmap).Stored(&TMenuItem::HasBitmap);
    c.Property(L"Caption", &TMenuItem::Caption, &TMenuItem::SetCaption);
    c.Property(L"Checked", &TMenuItem::Checked, &TMenuItem::SetChecked).Default(false);
    c.Property(L"Default", &TMenuItem::Default, &TMenuItem::SetDefault).Default(false);
    c.Property(L"Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled).Default(true);
    c.Property(L"GroupIndex", &TMenuItem::GroupIndex, &TMenuItem::SetGroupIndex).Default(Byte{0});
    c.Property(L"Hint", &TMenuItem::Hint, &TMenuItem::SetHint);
    c.Property(L"ImageIndex", &TMenuItem::ImageIndex, &TMenuItem::SetImageIndex).Default(-1);
    c.Property(L"RadioItem", &TMenuItem::RadioItem, &TMenuItem::SetRadioItem).Default(false);
    c.Property(L"ShortCut", &TMenuItem::ShortCut, &TMenuItem::SetShortCut).Default(TShortCut{0});
    c.Property(L"SubMenuImages", &TMenuItem::SubMenuImages, &TMenuItem::SetSubMenuImages);
    c.Property(L"Visible", &TMenuItem::Visible, &TMenuItem::SetVisible).Default(true);
    c.Property(L"OnAdvancedDrawItem", &TMenuItem::OnAdvancedDrawItem, &TMenuItem::OnAdvancedDrawItem);
    c.Property(L"OnClick", &TMenuItem::OnClick, &TMenuItem::OnClick);
    c.Property(L"OnDrawItem", &TMenuItem::OnDrawItem, &TMenuItem::OnDrawItem);
    c.Property(L"OnMeasureItem", &TMenuItem::OnMeasureItem, &TMenuItem::OnMeasureItem);
}

namespace {

// Live items by command number. WM_COMMAND carries the number; owner-draw
// requests carry the item, which is trusted only when it is found here.
// Lives as long as the process: items freed at exit, when the units still
// started are stopped, leave it after the static objects are gone.
std::map<Word, TMenuItem*>& Commands() {
    static auto* commands = new std::map<Word, TMenuItem*>;
    return *commands;
}

constexpr Word kFirstCommand = 1;
constexpr Word kLastCommand = 0xEFFF;  // above are the system's numbers

// Numbers are handed out in a circle, skipping those in use: after 0xEFFF comes 1 again. A freed
// number is therefore not reused until the counter comes round, and 0 is never given. The loop
// makes enough tries to cover the whole range before it gives up.
Word AllocateCommand(TMenuItem* item) {
    static Word next = kFirstCommand;
    auto& commands = Commands();
    for (Word tries = 0; tries <= kLastCommand; ++tries) {
        const Word candidate = next;
        next = next >= kLastCommand ? kFirstCommand : static_cast<Word>(next + 1);
        if (!commands.contains(candidate)) {
            commands[candidate] = item;
            return candidate;
        }
    }
    throw EMenuError(L"Too many menu items");
}

// Removes every entry of a native menu without destroying the sub-menus it
// shows: each belongs to its own item.
void DetachEntries(HMENU menu) {
    // RemoveMenu leaves sub-menus alive, where DeleteMenu would destroy them. The break keeps a
    // failing removal from looping for ever.
    while (GetMenuItemCount(menu) > 0)
        if (!RemoveMenu(menu, 0, MF_BYPOSITION)) break;
}

}  // namespace

TMenuItem* MenuItemFromCommand(Word Command) {
    auto& commands = Commands();
    auto it = commands.find(Command);
    return it == commands.end() ? nullptr : it->second;
}

// Compares addresses and never reads through Data, so the address of a deleted item gives null
// instead of an access to freed memory. The search is linear because the table is keyed by number.
TMenuItem* MenuItemFromData(ULONG_PTR Data) {
    auto* item = reinterpret_cast<TMenuItem*>(Data);
    if (!item) return nullptr;
    for (const auto& [command, live] : Commands())
        if (live == item) return item;
    return nullptr;
}

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) { command_ = AllocateCommand(this); }

TMenuItem::~TMenuItem() {
    // Sub-items go with their parent.
    while (!items_.empty()) {
        TMenuItem* last = items_.back();
        // Clears the child's parent_ first, so that its destructor does not call back into this
        // list.
        Remove(last);
        delete last;
    }
    // Makes the parent refill its native menu, so that no entry there keeps pointing at this item.
    if (parent_) parent_->Remove(this);
    if (handle_) {
        // Destroying a native menu also destroys the sub-menus attached to it, so the entries are
        // taken off first.
        DetachEntries(handle_);
        handle_.Reset();
    }
    Commands().erase(command_);
}

// --- Tree --------------------------------------------------------------------

TMenuItem* TMenuItem::Items(int Index) const {
    if (Index < 0 || Index >= Count()) throw EMenuError(L"Menu index out of range");
    return items_[Index];
}

int TMenuItem::IndexOf(const TMenuItem* Item) const {
    auto it = std::find(items_.begin(), items_.end(), Item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void TMenuItem::Add(TMenuItem* Item) { Insert(Count(), Item); }

// The checks come before the first change, so a refused insertion leaves the tree as it was. The
// root of a TMenu is refused too. An index equal to Count() appends.
void TMenuItem::Insert(int Index, TMenuItem* Item) {
    if (!Item) return;
    if (Item->parent_) throw EMenuError(L"Menu inserted twice");
    if (Item->menu_) throw EMenuError(L"Sub-menu is not in menu");
    // Walking up from this catches the item itself and any ancestor; a cycle would make
    // GetParentMenu loop for ever.
    for (TMenuItem* p = this; p; p = p->parent_)
        if (p == Item) throw EMenuError(L"A menu item cannot contain itself");
    if (Index < 0 || Index > Count()) throw EMenuError(L"Menu index out of range");
    items_.insert(items_.begin() + Index, Item);
    Item->parent_ = this;
    // Refills this item's own native menu; MenuChanged then refills the parent's, where the entry
    // may have just gained a sub-menu.
    RebuildHandle();
    MenuChanged(true);
}

// Does not delete the item: it is the caller's to delete or insert elsewhere.
void TMenuItem::Remove(TMenuItem* Item) {
    const int index = IndexOf(Item);
    if (index < 0) throw EMenuError(L"Menu item not found");
    items_.erase(items_.begin() + index);
    Item->parent_ = nullptr;
    RebuildHandle();
    if (!ComponentState().Contains(csDestroying)) MenuChanged(true);
}

void TMenuItem::Delete(int Index) {
    TMenuItem* item = Items(Index);
    Remove(item);
    delete item;
}

void TMenuItem::Clear() {
    while (!items_.empty()) Delete(Count() - 1);
}

// Searches direct sub-items, not deeper levels, and returns the first match. Accelerator marks are
// stripped on both sides, so "Open" finds "&Open".
TMenuItem* TMenuItem::Find(const String& ACaption) const {
    const String wanted = StripHotkey(ACaption);
    for (TMenuItem* item : items_)
        if (SameText(StripHotkey(item->caption_), wanted)) return item;
    return nullptr;
}

int TMenuItem::MenuIndex() const { return parent_ ? parent_->IndexOf(this) : -1; }

void TMenuItem::SetMenuIndex(int Value) {
    if (!parent_) return;
    TMenuItem* parent = parent_;
    const int count = parent->Count();
    // Too large a value means the last place: in A, B, C, moving A to 5 clamps to 2, and taking A
    // out and inserting it at 2 gives B, C, A.
    Value = std::clamp(Value, 0, count - 1);
    if (Value == MenuIndex()) return;
    auto& list = parent->items_;
    list.erase(list.begin() + MenuIndex());
    list.insert(list.begin() + Value, this);
    parent->RebuildHandle();
    parent->MenuChanged(true);
}

TMenu* TMenuItem::GetParentMenu() const {
    const TMenuItem* item = this;
    while (item->parent_) item = item->parent_;
    return item->menu_;
}

// --- Streaming ---------------------------------------------------------------

void TMenuItem::GetChildren(const TGetChildProc& Proc, TComponent*) {
    for (TMenuItem* item : items_) Proc(item);
}

TComponent* TMenuItem::GetParentComponent() {
    // The root item stays hidden from streaming: its children name the TMenu as their parent, and
    // SetParentComponent maps a TMenu back to its root.
    if (parent_ && parent_->menu_) return parent_->menu_;
    return parent_;
}

void TMenuItem::SetParentComponent(TComponent* Value) {
    if (parent_) parent_->Remove(this);
    if (auto* menu = dynamic_cast<TMenu*>(Value))
        menu->Items()->Add(this);
    else if (auto* item = dynamic_cast<TMenuItem*>(Value))
        item->Add(this);
}

void TMenuItem::SetChildOrder(TComponent* Child, int Order) {
    if (auto* item = dynamic_cast<TMenuItem*>(Child); item && item->parent_ == this) item->SetMenuIndex(Order);
}

void TMenuItem::Loaded() {
    TComponent::Loaded();
    MenuChanged(true);
}

void TMenuItem::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == subMenuImages_) {
        subMenuImages_ = nullptr;
        RebuildHandle();
    }
}

// --- Properties --------------------------------------------------------------

void TMenuItem::SetCaption(const String& Value) {
    if (caption_ == Value) return;
    caption_ = Value;
    MenuChanged(true);
}

void TMenuItem::SetChecked(bool Value) {
    if (checked_ == Value) return;
    checked_ = Value;
    // Siblings are switched off before MenuChanged, so one refill shows both changes.
    if (Value && radioItem_) TurnSiblingsOff();
    MenuChanged(true);
}

void TMenuItem::SetEnabled(bool Value) {
    if (enabled_ == Value) return;
    enabled_ = Value;
    MenuChanged(true);
}

void TMenuItem::SetVisible(bool Value) {
    if (visible_ == Value) return;
    visible_ = Value;
    MenuChanged(true);
}

void TMenuItem::SetDefault(bool Value) {
    if (default_ == Value) return;
    // At most one default per parent; the fields are written directly to avoid a refill for each
    // sibling.
    if (Value && parent_)
        for (TMenuItem* sibling : parent_->items_)
            if (sibling != this) sibling->default_ = false;
    default_ = Value;
    MenuChanged(true);
}

void TMenuItem::SetRadioItem(bool Value) {
    if (radioItem_ == Value) return;
    radioItem_ = Value;
    if (checked_ && radioItem_) TurnSiblingsOff();
    MenuChanged(true);
}

void TMenuItem::SetGroupIndex(Byte Value) {
    if (groupIndex_ == Value) return;
    groupIndex_ = Value;
    if (checked_ && radioItem_) TurnSiblingsOff();
    MenuChanged(true);
}

// A checked radio item unchecks the other radio items of its group.
void TMenuItem::TurnSiblingsOff() {
    // While a form loads, checked states are kept as they are read.
    if (!parent_ || ComponentState().Contains(csLoading)) return;
    for (TMenuItem* sibling : parent_->items_)
        if (sibling != this && sibling->radioItem_ && sibling->groupIndex_ == groupIndex_) sibling->checked_ = false;
}

void TMenuItem::SetShortCut(TShortCut Value) {
    if (shortCut_ == Value) return;
    shortCut_ = Value;
    MenuChanged(true);
}

void TMenuItem::SetImageIndex(Integer Value) {
    if (imageIndex_ == Value) return;
    imageIndex_ = Value;
    MenuChanged(true);
}

void TMenuItem::SetSubMenuImages(TImageList* Value) {
    if (subMenuImages_ == Value) return;
    if (subMenuImages_) subMenuImages_->RemoveFreeNotification(this);
    subMenuImages_ = Value;
    if (Value) Value->FreeNotification(this);
    // The list serves the entries inside this item's sub-menu, so its own native menu is refilled
    // and not the parent's.
    RebuildHandle();
}

TBitmap* TMenuItem::Bitmap() {
    if (!bitmap_) bitmap_ = std::make_unique<TBitmap>();
    return bitmap_.get();
}

void TMenuItem::SetBitmap(TBitmap* Value) {
    Bitmap()->Assign(Value);
    MenuChanged(true);
}

// An empty bitmap, such as one just created by Bitmap(), counts as none.
bool TMenuItem::HasBitmap() const { return bitmap_ && bitmap_->Width() > 0; }

TImageList* TMenuItem::GlyphImages() const {
    // Looks at the direct parent alone; a list set further up is not inherited, and the menu's own
    // list comes next.
    if (parent_ && parent_->subMenuImages_) return parent_->subMenuImages_;
    TMenu* menu = GetParentMenu();
    return menu ? menu->Images() : nullptr;
}

bool TMenuItem::OwnerDrawn() const {
    TMenu* menu = GetParentMenu();
    return menu && menu->OwnerDraw();
}

// --- Actions -----------------------------------------------------------------

void TMenuItem::Click() {
    if (!enabled_) return;
    if (OnClick.Assigned()) OnClick(this);
}

bool TMenuItem::RunShortCut(TShortCut Value) {
    // Items without a shortcut hold 0, so a zero value would match the first of them.
    if (Value == 0) return false;
    for (TMenuItem* item : items_) {
        // Skips the whole branch below a hidden or disabled item. A match counts as handled even
        // when no OnClick is assigned.
        if (!item->visible_ || !item->enabled_) continue;
        if (item->shortCut_ == Value) {
            item->Click();
            return true;
        }
        if (item->RunShortCut(Value)) return true;
    }
    return false;
}

TMenuItem* TMenuItem::FindItemByCommand(Word ACommand) {
    if (command_ == ACommand) return this;
    for (TMenuItem* item : items_)
        if (TMenuItem* found = item->FindItemByCommand(ACommand)) return found;
    return nullptr;
}

// --- Native menus ------------------------------------------------------------

HMENU TMenuItem::Handle() {
    if (handle_) return handle_;
    if (items_.empty() && !menu_) return nullptr;
    TMenu* menu = GetParentMenu();
    handle_.Reset((menu_ && menu && menu->IsMenuBar()) ? CreateMenu() : CreatePopupMenu());
    if (!handle_) throw EOutOfResources(L"Cannot create a menu");
    RebuildHandle();
    return handle_;
}

void TMenuItem::RebuildHandle() {
    if (!handle_ || ComponentState().Contains(csDestroying)) return;
    // An item that lost its last sub-item becomes a plain entry again and gives up its native
    // menu; a root keeps its own.
    if (items_.empty() && !menu_) {
        DetachEntries(handle_);
        handle_.Reset();
        return;
    }
    // Refilling in place keeps the handle value, so a window showing this menu need not be given a
    // new one. Hidden items are left out, so native positions can differ from MenuIndex.
    DetachEntries(handle_);
    TMenu* menu = GetParentMenu();
    const bool topLevel = menu_ && menu && menu->IsMenuBar();
    for (TMenuItem* item : items_)
        if (item->visible_) item->AppendTo(handle_, topLevel);
}

void TMenuItem::AppendTo(HMENU Menu, bool TopLevel) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_ID | MIIM_FTYPE | MIIM_STATE | MIIM_DATA | MIIM_SUBMENU;
    info.wID = command_;
    info.dwItemData = reinterpret_cast<ULONG_PTR>(this);
    // Handle creates and fills the sub-menu when needed, so building a root builds the visible
    // tree below it.
    info.hSubMenu = items_.empty() ? nullptr : Handle();
    String text = caption_;
    if (IsLine()) {
        info.fType = MFT_SEPARATOR;
    } else {
        // The system shows the text after the tab in a column of its own; entries on a menu bar
        // have no such column.
        if (shortCut_ != 0 && !TopLevel) text += L"\t" + ShortCutToText(shortCut_);
        if (radioItem_) info.fType |= MFT_RADIOCHECK;
    }
    if (OwnerDrawn()) {
        info.fType |= MFT_OWNERDRAW;
    } else if (!IsLine()) {
        info.fMask |= MIIM_STRING;
        info.dwTypeData = text.data();
        // A glyph from the image list or the item's bitmap, drawn on request.
        TImageList* images = GlyphImages();
        if ((images && imageIndex_ >= 0) || HasBitmap()) {
            info.fMask |= MIIM_BITMAP;
            // Makes the system send measure and draw requests for the glyph, which
            // DispatchOwnerDraw answers.
            info.hbmpItem = HBMMENU_CALLBACK;
        }
    }
    if (checked_) info.fState |= MFS_CHECKED;
    if (!enabled_) info.fState |= MFS_DISABLED | MFS_GRAYED;
    if (default_) info.fState |= MFS_DEFAULT;
    InsertMenuItemW(Menu, static_cast<UINT>(GetMenuItemCount(Menu)), TRUE, &info);
}

void TMenuItem::MenuChanged(bool Rebuild) {
    if (ComponentState().Contains(csDestroying)) return;
    // An item's entry lives in its parent's native menu, so that is the one to refill. A root has
    // no parent and just notifies its TMenu.
    if (Rebuild && parent_) parent_->RebuildHandle();
    if (TMenu* menu = GetParentMenu()) menu->MenuChanged(this);
}

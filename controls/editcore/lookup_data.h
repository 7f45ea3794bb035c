// Lookup data: the logic behind a text editor's lookup items. It counts and
// reads the items (the properties' LookupItems here; descendants map keys to
// records), keeps the current item and the row highlighted in the drop-down
// list, searches items by a typed prefix, steps through them, creates the list
// box shown in a drop-down editor's popup and tells the editor when an item
// was selected. The editor reaches it only through IqxTextEditLookupData; it
// reaches its editor only through IqxTextEditLookupDataOwner.
//
// TqxCustomEditListBox: the inner list box as the list of a drop-down editor,
// with hot tracking, item text and height hooks and a selection-changed
// notification.
#pragma once

#include "framework/rtl/variant.h"
#include "framework/vcl/owner_draw.h"

#include "controls/editcore/edit_popup_window.h"
#include "controls/editcore/inner_list_box.h"
#include "controls/editcore/text_edit_properties.h"

class TqxContainerStyle;
class TqxFreeNotificator;

// What lookup data and its list ask of the text editor they belong to; the text
// editor implements it. The names say which of the editor's members each stands for.
class IqxTextEditLookupDataOwner {
public:
    virtual ~IqxTextEditLookupDataOwner() = default;
    // GetActiveProperties: the repository item's properties or the editor's own.
    virtual TqxCustomTextEditProperties* GetLookupActiveProperties() = 0;
    // ActiveStyle: the style the editor shows now; the list takes its colour and font.
    virtual TqxContainerStyle* GetLookupActiveStyle() = 0;
    // DoEditing: whether the value may be changed now.
    virtual bool LookupDoEditing() = 0;
    // The in-editable-test flag: set while DoEditing evaluates IsEditable.
    virtual bool IsLookupEditableTestRunning() = 0;
    // Text: what the editor shows.
    virtual String GetLookupEditText() = 0;
    // The lookup-text flag: set while the lookup data hands an item to the editor.
    virtual void SetLookupTextFlag(bool AValue) = 0;
};

// Where StepCurrentItem goes.
enum TqxLookupStepDirection : Byte { lsdFirst, lsdLast, lsdNext, lsdPrevious, lsdPageUp, lsdPageDown };

class TqxCustomEditListBox : public TqxCustomInnerListBox {
    QV_CLASS(TqxCustomEditListBox, TqxCustomInnerListBox)
public:
    explicit TqxCustomEditListBox(TComponent* AOwner);

    // The item under the mouse becomes the selected one.
    bool HotTrack() const { return hotTrack_; }
    void SetHotTrack(bool AValue) { hotTrack_ = AValue; }
    // The editor of the popup that owns the list; nil when there is none.
    IqxTextEditLookupDataOwner* GetEdit();

    void SetItemIndex(Integer Value) override;
    // Only where the text can only be chosen from the list, or not edited at all.
    bool IsFocusRectDrawn() override;

    // Operations of the class, in their order.
    // True when the descendant painted the item itself.
    virtual bool DoDrawItem(Integer, const TRect&, TOwnerDrawState) { return false; }
    virtual void GetItemText(Integer AIndex, String& AText);
    virtual void ApplyItemStyle() {}
    // The height ARowCount rows take; AMaxHeight is the room there is for them.
    virtual Integer GetHeight(Integer ARowCount, Integer AMaxHeight);
    // The height of "Wg" in the list's font, whatever AIndex.
    virtual Integer GetItemHeight(Integer AIndex);
    virtual Integer GetItemWidth(Integer AIndex);

    TNotifyEvent OnSelectionChanged;

protected:
    void Click() override;
    void DrawItem(Integer Index, const TRect& Rect, TOwnerDrawState State) override;
    void MeasureItem(Integer Index, Integer& Height) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) override;
    void CMShowingChanged(TMessage& Message) override;
    // Rows measured in the old font take the height of the new one.
    void CMFontChanged(TMessage& Message) override;

private:
    void SelectionChanged();
    // The list's font on the shared screen canvas.
    TqxCanvas* MeasureCanvas();

    bool hotTrack_ = true;
};

using TqxCustomEditListBoxClass = TClassOf<TqxCustomEditListBox, TComponent*>;

// What a text editor knows of its lookup data.
class IqxTextEditLookupData {
public:
    virtual ~IqxTextEditLookupData() = default;
    virtual bool AdjustListSize(TSize& ASize, Integer AMaxHeight) = 0;
    // The list row goes back to the current item; called when a popup closes.
    virtual void ResetListSelection() = 0;
    // Called by a drop-down editor before it is destroyed.
    virtual void EditorDestroying() = 0;
    virtual void BeforeDropDown() = 0;
    virtual void SyncListWithTypedText(const String& AText) = 0;
    virtual bool IsItemText(const String& AText) = 0;
    // The list; nil before PrepareList.
    virtual TWinControl* GetListControl() = 0;
    // The current key as an integer.
    virtual void GetCurrentItemValue(Variant& Value) = 0;
    // The item's text for a key within the items, else empty.
    virtual void GetItemTextOfKey(const Variant& AKey, String& AText) = 0;
    virtual TNotifyEvent GetOnCurrentKeyChanged() = 0;
    virtual TNotifyEvent GetOnSelectItem() = 0;
    virtual void CalculateListSize(Integer AMaxHeight, Integer AMaxWidth, TSize& ASize) = 0;
    virtual void StepCurrentItem(TqxLookupStepDirection ADirection, bool AWrap) = 0;
    virtual void PrepareList(TqxCustomPopupWindow* AOwner) = 0;
    virtual bool HasNoItems() = 0;
    // P in screen coordinates.
    virtual bool IsMouseOverList(const TPoint& P) = 0;
    // Searches the items (from the list row when AFromCurrent, else from the
    // first) for one starting with AText, ignoring case; on success AText holds
    // the item's own characters of the prefix and ATail the rest of the item.
    virtual bool FindItemByPrefix(String& AText, String& ATail, bool AFromCurrent) = 0;
    virtual void SetListBounds(const TRect& R) = 0;
    virtual void ListItemsChanged() = 0;
    // The user picked the highlighted row.
    virtual void SelectListItem() = 0;
    virtual void MakeItemCurrent(const Variant& AKey) = 0;
    virtual void SetOnCurrentKeyChanged(const TNotifyEvent& Value) = 0;
    virtual void SetOnSelectItem(const TNotifyEvent& Value) = 0;
    virtual void SyncSelection() = 0;
};

class TqxCustomTextEditLookupData : public TqxInterfacedPersistent, public IqxTextEditLookupData {
    QV_CLASS(TqxCustomTextEditLookupData, TqxInterfacedPersistent)
public:
    // AOwner: the text editor (an IqxTextEditLookupDataOwner).
    explicit TqxCustomTextEditLookupData(TPersistent* AOwner);
    ~TqxCustomTextEditLookupData() override;

    // The current item, -1 for none.
    Integer CurrentKey() const { return currentKey_; }
    // The row highlighted in the list, -1 for none.
    Integer ListRow() const { return listRow_; }
    TqxCustomEditListBox* List() const { return list_; }

    // Keys within -1 .. GetItemCount - 1 become current (and the list row); others are ignored.
    void SetCurrentItem(Integer AIndex);
    void SelectListRow(Integer AIndex);
    // The first item equal to AText ignoring case, -1 when none.
    Integer ItemIndexOfText(const String& AText);
    IqxTextEditLookupDataOwner* GetEdit() const { return edit_; }
    TqxCustomTextEditProperties* GetActiveProperties();

    // Operations of the class, in their order.
    virtual void GetItemText(Integer AIndex, String& AText);
    virtual Integer GetItemCount();
    virtual TqxCustomEditListBoxClass GetListBoxClass() const { return nullptr; }
    virtual void ListSelectionChanged(TObject* Sender);
    // Exact match in MRU mode when AExactInMRUMode and the properties' MRU mode are
    // set, else a prefix search (see FindItemByPrefix); a miss may clear the current
    // item, by the text editing mode.
    virtual bool LocateText(String& AText, String& ATail, bool AFromCurrent, bool AExactInMRUMode);
    virtual void UpdateListItemCount();
    bool AdjustListSize(TSize&, Integer) override { return true; }
    void BeforeDropDown() override {}
    void SyncListWithTypedText(const String&) override {}
    bool IsItemText(const String& AText) override { return ItemIndexOfText(AText) != -1; }
    void CalculateListSize(Integer, Integer, TSize& ASize) override { ASize = TSize{0, 0}; }
    void PrepareList(TqxCustomPopupWindow* AOwner) override;
    void SetListBounds(const TRect& R) override;
    void ListItemsChanged() override { UpdateListItemCount(); }
    void SyncSelection() override;

    // The rest of IqxTextEditLookupData.
    void ResetListSelection() override { SelectListRow(currentKey_); }
    void EditorDestroying() override {}
    TWinControl* GetListControl() override { return list_; }
    void GetCurrentItemValue(Variant& Value) override { Value = currentKey_; }
    void GetItemTextOfKey(const Variant& AKey, String& AText) override;
    TNotifyEvent GetOnCurrentKeyChanged() override { return onCurrentKeyChanged_; }
    TNotifyEvent GetOnSelectItem() override { return onSelectItem_; }
    void StepCurrentItem(TqxLookupStepDirection ADirection, bool AWrap) override;
    bool HasNoItems() override { return GetItemCount() == 0; }
    bool IsMouseOverList(const TPoint& P) override;
    bool FindItemByPrefix(String& AText, String& ATail, bool AFromCurrent) override {
        return LocateText(AText, ATail, AFromCurrent, false);
    }
    void SelectListItem() override;
    void MakeItemCurrent(const Variant& AKey) override;
    void SetOnCurrentKeyChanged(const TNotifyEvent& Value) override { onCurrentKeyChanged_ = Value; }
    void SetOnSelectItem(const TNotifyEvent& Value) override { onSelectItem_ = Value; }

private:
    void SetListItemCount(Integer ACount);
    void ListFreed(TComponent* AComponent);
    void DoSelectItem();

    Integer currentKey_ = -1;
    Integer listRow_ = -1;
    TqxCustomEditListBox* list_ = nullptr;  // owned by the popup
    IqxTextEditLookupDataOwner* edit_;
    TNotifyEvent onCurrentKeyChanged_;
    TNotifyEvent onSelectItem_;
    // Clears list_ when the popup frees the list.
    std::unique_ptr<TqxFreeNotificator> listWatch_;
};

using TqxCustomTextEditLookupDataClass = TClassOf<TqxCustomTextEditLookupData, TPersistent*>;

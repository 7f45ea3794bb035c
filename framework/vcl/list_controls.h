// Lists over native windows: the list box (LISTBOX) and the combo box
// (COMBOBOX). Their Items are kept by the control and mirrored into the window,
// so they outlive a re-created window.
#pragma once

#include "framework/rtl/string_lists.h"
#include "framework/vcl/controls.h"
#include "framework/vcl/owner_draw.h"

QV_ENUM(TListBoxStyle, lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable, lbVirtual, lbVirtualOwnerDraw)
QV_ENUM(TComboBoxStyle, csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable)

class TWinControl;
using TDrawItemEvent = TEvent<void(TWinControl* Control, Integer Index, TRect Rect, TOwnerDrawState State)>;
using TMeasureItemEvent = TEvent<void(TWinControl* Control, Integer Index, Integer& Height)>;
// A virtual list's search: the index of the first item beginning with FindString, or -1.
using TLBFindDataEvent = TEvent<Integer(TWinControl* Control, const String& FindString)>;

// The items of a list or combo box: kept here, shown by the window. Sorted
// lists place added lines in order.
class TListControlItems : public TStrings {
    QV_CLASS(TListControlItems, TStrings)
public:
    // The window messages of the list kind (LB_ or CB_ numbers).
    struct TMessages {
        UINT InsertString;
        UINT DeleteString;
        UINT ResetContent;
    };
    TListControlItems(TWinControl* Control, const TMessages& Messages) : control_(Control), messages_(Messages) {}

    Integer Add(const String& s) override;
    Integer AddObject(const String& s, TObject* object) override;
    void Insert(Integer index, const String& s) override;
    void InsertObject(Integer index, const String& s, TObject* object) override;
    void Delete(Integer index) override;
    void Clear() override;
    Integer IndexOf(const String& s) const override;

    bool Sorted() const { return sorted_; }
    void SetSorted(bool Value);
    // Fills a new window with the items.
    void FillWindow(HWND Wnd) const;

protected:
    String Get(Integer index) const override;
    Integer GetCount() const override;
    TObject* GetObject(Integer index) const override;
    void Put(Integer index, const String& s) override;
    void PutObject(Integer index, TObject* object) override;
    void SetUpdateState(bool updating) override;

private:
    struct Item {
        String text;
        TObject* object = nullptr;
    };
    void Check(Integer index) const;
    HWND Window() const;

    TWinControl* control_;
    TMessages messages_;
    std::vector<Item> items_;
    bool sorted_ = false;
};

class TCustomListBox : public TWinControl {
    QV_CLASS(TCustomListBox, TWinControl)
public:
    explicit TCustomListBox(TComponent* AOwner);
    ~TCustomListBox() override;

    TStrings* Items() const { return items_.get(); }
    void SetItems(TStrings* Value) { items_->Assign(Value); }
    virtual Integer ItemIndex();
    virtual void SetItemIndex(Integer Value);
    Integer Count() const { return items_->Count(); }
    Integer SelCount();
    bool Selected(Integer Index);
    void SetSelected(Integer Index, bool Value);
    void ClearSelection();
    void SelectAll();
    Integer TopIndex();
    void SetTopIndex(Integer Value);
    Integer ItemHeight();
    void SetItemHeight(Integer Value);
    // The width the list scrolls sideways over (0: no sideways scrolling).
    Integer ScrollWidth() const { return scrollWidth_; }
    void SetScrollWidth(Integer Value);
    // The item at a client point; with Existing, -1 past the last item, else
    // the index after it.
    Integer ItemAtPos(const TPoint& Pos, bool Existing);
    TRect ItemRect(Integer Index);
    void Clear() { items_->Clear(); }

    TListBoxStyle Style() const { return style_; }
    void SetStyle(TListBoxStyle Value);
    bool MultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool Value);
    bool ExtendedSelect() const { return extendedSelect_; }
    void SetExtendedSelect(bool Value);
    bool Sorted() const { return items_->Sorted(); }
    void SetSorted(bool Value);
    bool IntegralHeight() const { return integralHeight_; }
    void SetIntegralHeight(bool Value);
    Integer Columns() const { return columns_; }
    void SetColumns(Integer Value);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle Value);
    // Typing selects the first item that starts with what was typed lately.
    bool AutoComplete() const { return autoComplete_; }
    void SetAutoComplete(bool Value) { autoComplete_ = Value; }
    TCanvas* Canvas() { return canvas_.get(); }

    TDrawItemEvent OnDrawItem;
    TMeasureItemEvent OnMeasureItem;
    TLBFindDataEvent OnDataFind;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    void Dispatch(TMessage& Message) override;
    void KeyPress(WideChar& Key) override;
    // The data-find search of the virtual styles: OnDataFind, else -1.
    virtual Integer DoFindData(const String& Data);
    virtual void DrawItem(Integer Index, const TRect& Rect, TOwnerDrawState State);
    virtual void MeasureItem(Integer Index, Integer& Height);
    // Whether an owner-drawn item with the focus gets the focus frame.
    virtual bool IsFocusRectDrawn() { return true; }

private:
    friend class TListControlItems;
    void CNDrawItem(TWMDrawItem& Message);
    void CNMeasureItem(TWMMeasureItem& Message);

    std::unique_ptr<TListControlItems> items_;
    std::unique_ptr<TControlCanvas> canvas_;
    TListBoxStyle style_ = lbStandard;
    bool multiSelect_ = false;
    bool extendedSelect_ = true;
    bool integralHeight_ = false;
    Integer columns_ = 0;
    TBorderStyle borderStyle_ = bsSingle;
    bool autoComplete_ = true;
    Integer itemHeight_ = 16;
    Integer scrollWidth_ = 0;
    Integer itemIndex_ = -1;  // while there is no window
    Integer topIndex_ = 0;
    std::vector<bool> selected_;  // while there is no window
    String filter_;
    DWORD lastKeyTime_ = 0;
};

class TListBox : public TCustomListBox {
    QV_CLASS(TListBox, TCustomListBox)
public:
    explicit TListBox(TComponent* AOwner) : TCustomListBox(AOwner) {}
};

class TCustomComboBox : public TWinControl {
    QV_CLASS(TCustomComboBox, TWinControl)
public:
    explicit TCustomComboBox(TComponent* AOwner);
    ~TCustomComboBox() override;

    TStrings* Items() const { return items_.get(); }
    void SetItems(TStrings* Value) { items_->Assign(Value); }
    virtual Integer ItemIndex();
    virtual void SetItemIndex(Integer Value);
    TComboBoxStyle Style() const { return style_; }
    void SetStyle(TComboBoxStyle Value);
    Integer ItemHeight();
    void SetItemHeight(Integer Value);
    Integer DropDownCount() const { return dropDownCount_; }
    void SetDropDownCount(Integer Value);
    bool DroppedDown();
    void SetDroppedDown(bool Value);
    bool Sorted() const { return items_->Sorted(); }
    void SetSorted(bool Value);
    Integer MaxLength() const { return maxLength_; }
    void SetMaxLength(Integer Value);
    Integer SelStart();
    void SetSelStart(Integer Value);
    Integer SelLength();
    void SetSelLength(Integer Value);
    void SelectAll();
    void Clear();
    TCanvas* Canvas() { return canvas_.get(); }
    // The focus may be in the edit part, a window of the combo box's own.
    bool Focused() override;

    TNotifyEvent OnChange;
    TNotifyEvent OnSelect;
    TNotifyEvent OnDropDown;
    TNotifyEvent OnCloseUp;
    TDrawItemEvent OnDrawItem;
    TMeasureItemEvent OnMeasureItem;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    void Dispatch(TMessage& Message) override;
    virtual void Change();
    // A choice from the list: OnSelect, or OnChange when there is none.
    virtual void Select();
    virtual void DropDown();
    virtual void CloseUp();
    virtual void DrawItem(Integer Index, const TRect& Rect, TOwnerDrawState State);
    virtual void MeasureItem(Integer Index, Integer& Height);

private:
    void CNDrawItem(TWMDrawItem& Message);
    void CNMeasureItem(TWMMeasureItem& Message);
    bool OwnerDraw() const { return style_ == csOwnerDrawFixed || style_ == csOwnerDrawVariable; }
    // The keys of the edit part go through the combo box's key handling (the
    // form's key preview, then its own handlers) before the edit sees them.
    static LRESULT CALLBACK EditPartProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam, UINT_PTR Id, DWORD_PTR Data);
    void HookEditPart();
    void UnhookEditPart();
    // The window has an edit part (drop-down or simple).
    bool HasEditPart();

    std::unique_ptr<TListControlItems> items_;
    std::unique_ptr<TControlCanvas> canvas_;
    HWND editPart_ = nullptr;
    TComboBoxStyle style_ = csDropDown;
    Integer itemHeight_ = 16;
    Integer dropDownCount_ = 8;
    Integer maxLength_ = 0;
    Integer itemIndex_ = -1;  // while there is no window
    bool creating_ = false;
};

class TComboBox : public TCustomComboBox {
    QV_CLASS(TComboBox, TCustomComboBox)
public:
    explicit TComboBox(TComponent* AOwner) : TCustomComboBox(AOwner) {}
};

// Owner-draw state from the item state bits of a DRAWITEMSTRUCT.
TOwnerDrawState OwnerDrawStateOf(UINT ItemState);

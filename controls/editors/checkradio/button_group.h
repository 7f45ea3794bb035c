// The button group: the base of editors that show one child button window per
// item of a collection inside a group box, laid out in columns (the radio
// group is its one concrete kind). The items collection reports which item was
// added, deleted or changed, so that exactly that item's button is made or
// freed; the view data lays out the buttons' bounds column by column and
// computes their states for painting without the child windows; the control
// creates, places and styles the button windows, forwards their events as its
// own and moves the focus among them with the arrow keys by row and column.
#pragma once

#include <vector>

#include "controls/editors/checkradio/group_box.h"
#include "framework/rtl/collection.h"

class TqxButtonGroupItem : public TCollectionItem {
    QV_CLASS(TqxButtonGroupItem, TCollectionItem)
public:
    explicit TqxButtonGroupItem(TCollection* Collection) : TCollectionItem(Collection) {}

    void Assign(TPersistent* Source) override;

    const String& Caption() const { return caption_; }
    void SetCaption(const String& Value);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool Value);
    Integer Tag() const { return tag_; }
    void SetTag(Integer Value) { tag_ = Value; }

private:
    String caption_;
    bool enabled_ = true;
    Integer tag_ = 0;
};

// What the collection reports while it notifies its owner.
enum TqxButtonGroupItemsChange : Byte { bgcAdded = 0, bgcDeleted = 1, bgcChanged = 2 };

class TqxButtonGroupItems : public TOwnedCollection {
    QV_CLASS(TqxButtonGroupItems, TOwnedCollection)
public:
    TqxButtonGroupItems(TPersistent* AOwner, TCollectionItemClass AItemClass);

    TqxButtonGroupItem* Items(int Index) const { return static_cast<TqxButtonGroupItem*>(TCollection::Items(Index)); }
    // The captions, by index.
    String ItemCaption(Integer AIndex) const { return Items(AIndex)->Caption(); }

    // Set while one item's change is being reported to the owner.
    bool Notifying() const { return notifying_; }
    Integer ChangedItemIndex() const { return changedIndex_; }
    TqxButtonGroupItemsChange ChangedItemOperation() const { return changeOperation_; }

protected:
    void Notify(TCollectionItem* Item, TCollectionNotification Action) override;
    void Update(TCollectionItem* Item) override;

private:
    bool notifying_ = false;
    bool pending_ = false;
    Integer changedIndex_ = -1;
    TqxButtonGroupItemsChange changeOperation_ = bgcChanged;
};

class TqxCustomButtonGroupProperties : public TqxCustomGroupBoxProperties {
    QV_CLASS(TqxCustomButtonGroupProperties, TqxCustomGroupBoxProperties)
public:
    explicit TqxCustomButtonGroupProperties(TPersistent* AOwner) : TqxCustomGroupBoxProperties(AOwner) {}
    ~TqxCustomButtonGroupProperties() override;

    void Assign(TPersistent* Source) override;

    // Values below 1 become 1.
    Integer Columns() const { return columns_; }
    void SetColumns(Integer Value);
    // Made by CreateItems on first use.
    TqxButtonGroupItems* Items() const;
    void SetItems(TqxButtonGroupItems* Value) { Items()->Assign(Value); }
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool Value);

    Integer GetRowCount() const;

    // Operations of the class, in their order.
    virtual TqxButtonGroupItems* CreateItems() const;
    // 0 without items; else the columns that spreading the items evenly uses.
    virtual Integer GetColumnCount() const;

    // Overrides.
    TqxCustomEditProperties* CreatePreviewProperties() override;
    TqxEditControlClass GetEditClass() const override;
    TClass GetViewDataClass() const override;
    TqxContainerViewInfoClass GetViewInfoClass() const override;
    Word GetCapabilityFlags() override;

private:
    Integer columns_ = 1;
    mutable std::unique_ptr<TqxButtonGroupItems> items_;
    bool wordWrap_ = false;
};

// One item's button as painted without the child windows.
class TqxButtonGroupButtonViewInfo : public TqxGroupBoxButtonViewInfo {
    QV_CLASS(TqxButtonGroupButtonViewInfo, TqxGroupBoxButtonViewInfo)
public:
    TqxButtonGroupButtonViewInfo() = default;

    String Caption;
    Integer Column = 0;
    Integer Row = 0;
};

class TqxButtonGroupViewInfo : public TqxGroupBoxViewInfo {
    QV_CLASS(TqxButtonGroupViewInfo, TqxGroupBoxViewInfo)
public:
    TqxButtonGroupViewInfo() = default;

    TRect MarginsRect;
    // The library's text flags of the item captions.
    Integer CaptionFlags = 0;

    TqxButtonGroupButtonViewInfo* Button(Integer AIndex) const {
        return static_cast<TqxButtonGroupButtonViewInfo*>(ButtonInfo(AIndex));
    }
    TqxEditButtonViewInfoClass GetButtonViewInfoClass() const override;
};

// The layout values a kind of button group measures its buttons with.
struct TqxButtonGroupMetrics {
    Integer TextGapWithWidthLimit = 0;
    Integer WidthCorrection = 0;
    Integer TextGap = 0;
    Integer TotalHorizontalMargin = 0;
    Integer LeftOffset = 0;
    Integer ColumnAreaWidthCorrection = 0;
    Integer ColumnSpacing = 0;
    Integer GlyphWidth = 0;
    Integer GlyphHeight = 0;
};

class TqxCustomButtonGroup;

class TqxButtonGroupViewData : public TqxGroupBoxViewData {
    QV_CLASS(TqxButtonGroupViewData, TqxGroupBoxViewData)
public:
    using TqxGroupBoxViewData::TqxGroupBoxViewData;

    // Set while the auto size measures word-wrapped captions.
    bool MeasuringWrapped = false;

    TqxCustomButtonGroupProperties* GroupProperties() const {
        return static_cast<TqxCustomButtonGroupProperties*>(Properties);
    }

    // Operations of the class, in their order.
    virtual void CalculateButtonPositions(TqxCanvas* ACanvas, TqxCustomEditViewInfo* AViewInfo);
    virtual void InitializeButtons(TqxCustomEditViewInfo* AViewInfo);
    virtual Integer GetDrawTextFlags();
    virtual void GetButtonMetrics(bool AWidthLimited, TqxCanvas* ACanvas, TqxButtonGroupMetrics& AMetrics);
    virtual TRect GetMarginsRect() { return TRect(); }
    virtual void CalculateButtonNativeInfo(TqxCustomEditViewInfo*, TqxButtonGroupButtonViewInfo*) {}
    virtual bool IsButtonNativeStyle(TqxLookAndFeel* ALookAndFeel);

    // Overrides.
    void Calculate(TqxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, Integer Button, TShiftState Shift,
                   TqxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) override;
    void CalculateButtonsViewInfo(TqxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, Integer Button,
                                  TShiftState Shift, TqxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) override;
    // The auto size: the widest caption per column, or with a width limit the
    // rows' heights, grown by word-wrapped captions with WordWrap.
    void GetConstantPartSize(TqxCanvas* ACanvas, const TqxEditSizeProperties& AEditSizeProperties,
                             TSize& AMinContentSize, TqxCustomEditViewInfo* AViewInfo, TSize& ASize) override;

private:
    TqxEditButtonStyle ItemButtonStyle() const;
};

class TqxCustomButtonGroup : public TqxCustomGroupBox {
    QV_CLASS(TqxCustomButtonGroup, TqxCustomGroupBox)
public:
    explicit TqxCustomButtonGroup(TComponent* AOwner);
    ~TqxCustomButtonGroup() override;

    TqxCustomButtonGroupProperties* ActiveProperties() {
        return static_cast<TqxCustomButtonGroupProperties*>(GetActiveProperties());
    }
    Integer ButtonCount() const { return static_cast<Integer>(buttons_.size()); }
    TWinControl* Buttons(Integer AIndex) const { return buttons_[AIndex]; }
    std::vector<TWinControl*>::const_iterator ButtonsBegin() const { return buttons_.begin(); }
    std::vector<TWinControl*>::const_iterator ButtonsEnd() const { return buttons_.end(); }
    // The index of the button holding the focus, -1 when none does.
    Integer FocusedButtonIndex() const;

    // Operations of the class, in their order.
    virtual void ArrangeButtons();
    virtual TWinControl* CreateButton() { return nullptr; }
    virtual void InitializeButton(TWinControl* AButton);
    virtual void SetButtonCount(Integer ACount);
    virtual void UpdateButtonStyles();
    virtual void UpdateButtons();
    virtual bool IsButtonDC(HDC) { return false; }

    // Overrides.
    bool Focused() override;
    bool HasChildTabStops() override { return SelectingFirst(); }
    void PropertiesChanged(TObject* Sender) override;
    void ContainerStyleChanged(TObject* Sender) override;
    void CursorChanged() override;
    bool RefreshViewState(const TPoint& P, Integer AButton, TShiftState AShift, bool AIsMouseEvent) override;
    void ActivateByMouse(TShiftState Shift, Integer X, Integer Y, TqxCustomEditData*& AEditData) override;
    void DoEditKeyDown(Word& Key, TShiftState Shift) override;

protected:
    TqxCustomButtonGroup(TComponent* AOwner, TqxCustomEditPropertiesClass APropertiesClass);

    void Loaded() override;
    void CreateHandle() override;
    void Dispatch(TMessage& Message) override;

public:
    // Removes a button that is being destroyed from the list.
    void ForgetButton(TWinControl* AButton);

protected:
    // Moves the focus by an arrow key from the focused button; False when the key is not one or no button has the
    // focus.
    bool MoveFocusByArrow(Word Key);

private:
    void InitializeButtonGroup();
    void ButtonDragDrop(TObject* Sender, TObject* Source, Integer X, Integer Y);
    void ButtonDragOver(TObject* Sender, TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept);
    void ButtonKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void ButtonKeyPress(TObject* Sender, WideChar& Key);
    void ButtonKeyUp(TObject* Sender, Word& Key, TShiftState Shift);
    void ButtonMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
    void ButtonMouseMove(TObject* Sender, TShiftState Shift, Integer X, Integer Y);
    void ButtonMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
    void ButtonMouseWheel(TObject* Sender, TShiftState Shift, Integer WheelDelta, TPoint MousePos, bool& Handled);

    std::vector<TWinControl*> buttons_;  // owned through the control hierarchy
    bool updatingButtons_ = false;
};

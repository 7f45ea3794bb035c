// TqxImageComboBox: a combo box whose items are records of a value, a
// description and an image index. The edit value is the Value of the chosen
// item (any variant); the editor and its owner-drawn list show the item's
// image and description. Items are only chosen from the list.
#pragma once

#include <memory>

#include "controls/editors/dropdown/combo_box.h"
#include "controls/editors/dropdown/combo_list.h"
#include "framework/rtl/collection.h"
#include "framework/vcl/image_list.h"

// Declares a combo box that stores one thing and shows another: the edit value is any variant,
// while the screen shows the picture and text of the item that carries it. The properties object
// owns the items and is the place where a value or a text is turned into an item. It also names
// the classes for view data, view info, edit and lookup data, and the lookup data in turn names
// the owner-drawn list box. View data and list box reach the items by casting back to these
// properties, so they work only with this family of properties classes. Image lists are borrowed
// from outside and watched.
class TqxCustomImageComboBoxProperties;

QV_ENUM(TqxImageAlign, iaLeft, iaRight)

class TqxImageComboBoxItem : public TCollectionItem {
    QV_CLASS(TqxImageComboBoxItem, TCollectionItem)
public:
    explicit TqxImageComboBoxItem(TCollection* Collection);

    void Assign(TPersistent* Source) override;

    const String& Description() const { return description_; }
    void SetDescription(const String& Value);
    Integer ImageIndex() const { return imageIndex_; }
    void SetImageIndex(Integer Value);
    Integer Tag() const { return tag_; }
    // The tag is plain data for the program: the call writes the field and sends no change notice.
    void SetTag(Integer Value) { tag_ = Value; }
    const Variant& Value() const { return value_; }
    // Compared exactly, type included.
    void SetValue(const Variant& Value);
    bool IsTagStored() const { return tag_ != 0; }
    // Null is also the initial value, so an untouched item reports false here, while an item whose
    // value is the number 0 reports true.
    bool IsValueStored() const { return !value_.IsNull(); }

private:
    String description_;
    // -1 names no entry of an image list, whose indexes start at 0. The default index in the
    // properties and the index in the view info start the same way.
    Integer imageIndex_ = -1;
    Integer tag_ = 0;
    Variant value_ = Null;
};

class TqxImageComboBoxItems : public TOwnedCollection {
    QV_CLASS(TqxImageComboBoxItems, TOwnedCollection)
public:
    explicit TqxImageComboBoxItems(TPersistent* AOwner);

    // The cast is unchecked. It holds as long as the collection contains nothing but items of this
    // class.
    TqxImageComboBoxItem* Items(int Index) const {
        return static_cast<TqxImageComboBoxItem*>(TCollection::Items(Index));
    }
    TqxImageComboBoxItem* Add() { return static_cast<TqxImageComboBoxItem*>(TCollection::Add()); }

protected:
    // TCollection passes the item that changed, or nil when the change concerns the collection as
    // a whole, so Item must be tested before use.
    void Update(TCollectionItem* Item) override;
};

class TqxCustomImageComboBoxProperties : public TqxCustomComboBoxProperties {
    QV_CLASS(TqxCustomImageComboBoxProperties, TqxCustomComboBoxProperties)
public:
    explicit TqxCustomImageComboBoxProperties(TPersistent* AOwner);
    ~TqxCustomImageComboBoxProperties() override;

    void Assign(TPersistent* Source) override;

    const String& DefaultDescription() const { return defaultDescription_; }
    void SetDefaultDescription(const String& Value);
    Integer DefaultImageIndex() const { return defaultImageIndex_; }
    void SetDefaultImageIndex(Integer Value);
    TqxImageAlign ImageAlign() const { return imageAlign_; }
    void SetImageAlign(TqxImageAlign Value);
    TImageList* Images() const { return images_; }
    void SetImages(TImageList* Value);
    // Lends the collection. The properties keep ownership through items_, so callers must not
    // delete the pointer or keep it longer than the properties.
    TqxImageComboBoxItems* ImageItems() const { return items_.get(); }
    void SetImageItems(TqxImageComboBoxItems* Value);
    TImageList* LargeImages() const { return largeImages_; }
    void SetLargeImages(TImageList* Value);
    bool MultiLineText() const { return multiLineText_; }
    void SetMultiLineText(bool Value);
    bool ShowDescriptions() const { return showDescriptions_; }
    void SetShowDescriptions(bool Value);

    // The first item whose Value equals AValue (Booleans compared as text); nil when none.
    TqxImageComboBoxItem* FindItemByValue(const Variant& AValue) const;
    // Nil unless ShowDescriptions; else the first item of that description, ignoring case.
    TqxImageComboBoxItem* FindItemByText(const String& AText) const;
    // The item's description (DefaultDescription without one; empty without
    // ShowDescriptions) and image index (DefaultImageIndex without one).
    void GetItemDescriptionAndImage(TqxImageComboBoxItem* AItem, String& ADescription, Integer& AImageIndex) const;
    void GetDescriptionAndImageByValue(const Variant& AValue, String& ADescription, Integer& AImageIndex) const;

    // Overrides.
    void FreeNotification(TComponent* AComponent) override;
    TClass GetViewDataClass() const override;
    TqxContainerViewInfoClass GetViewInfoClass() const override;
    TqxEditControlClass GetEditClass() const override;
    TClass GetLookupDataClass() const override;
    Byte GetDisplayFormatOptions() override { return 0; }
    // The value is not looked at: one that belongs to no item counts as valid too, and does not
    // have to be among the items to be kept.
    bool IsEditValueValid(Variant&) override { return true; }
    void EditValueToDisplayValue(const Variant& AEditValue, Variant& ADisplayValue, bool AEditFocused) override;
    String GetDisplayText(const Variant& AEditValue, bool AFullText) override;
    bool CompareDisplayValues(const Variant& AEditValue1, const Variant& AEditValue2) override;
    Word GetCapabilityFlags() override;
    Byte GetDataValueKind(bool) override { return 0; }
    // FindItemByText finds nothing while ShowDescriptions is off, so in that state no text counts
    // as a lookup item, not even one that matches a description exactly.
    bool IsLookupItemText(const String& AText) override { return FindItemByText(AText) != nullptr; }

private:
    // Which of the image lists sent the notice makes no difference: the properties report a change
    // as a whole.
    void ImagesChanged(TObject*) { Changed(); }
    // AField is a reference to the pointer member, so one routine can serve images_ with
    // imagesLink_ and largeImages_ with largeImagesLink_.
    void MoveLink(TImageList*& AField, TImageList* AValue, TChangeLink* ALink);

    String defaultDescription_;
    Integer defaultImageIndex_ = -1;
    TqxImageAlign imageAlign_ = iaLeft;
    TImageList* images_ = nullptr;       // not owned
    TImageList* largeImages_ = nullptr;  // not owned
    // An image list reports changes of its pictures through a TChangeLink registered with it. Each
    // list has a link of its own, so one can be exchanged without disturbing the other.
    std::unique_ptr<TChangeLink> imagesLink_;
    std::unique_ptr<TChangeLink> largeImagesLink_;
    std::unique_ptr<TqxImageComboBoxItems> items_;
    bool multiLineText_ = false;
    bool showDescriptions_ = true;
};

// Adds no behaviour of its own. It is the type that TqxImageComboBox::Properties casts to.
class TqxImageComboBoxProperties : public TqxCustomImageComboBoxProperties {
    QV_CLASS(TqxImageComboBoxProperties, TqxCustomImageComboBoxProperties)
public:
    explicit TqxImageComboBoxProperties(TPersistent* AOwner) : TqxCustomImageComboBoxProperties(AOwner) {}
};

// Holds the image part of the drawing state beside the text state it inherits. The members start
// as "no image": no list, index -1.
class TqxImageComboBoxViewInfo : public TqxCustomTextEditViewInfo {
    QV_CLASS(TqxImageComboBoxViewInfo, TqxCustomTextEditViewInfo)
public:
    TqxImageAlign ImageAlign = iaLeft;
    TImageList* Images = nullptr;
    bool ShowDescriptions = true;
    Integer ImageIndex = -1;
    TRect ImageRect;
    // The editor shows what lies behind it.
    bool Transparent = false;

    // The base knows nothing of ImageRect, so a move has to reach it here as well. Otherwise the
    // text would shift and the picture stay behind.
    void OffsetRects(Integer DX, Integer DY) override;
    void Paint(TqxCanvas* ACanvas) override;
};

class TqxImageComboBoxViewData : public TqxCustomComboBoxViewData {
    QV_CLASS(TqxImageComboBoxViewData, TqxCustomComboBoxViewData)
public:
    using TqxCustomComboBoxViewData::TqxCustomComboBoxViewData;

    void Calculate(TqxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, Integer Button, TShiftState Shift,
                   TqxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) override;
    void PrepareDrawnValue(TqxCanvas* ACanvas, const Variant& AValue, TqxCustomEditViewInfo* AViewInfo) override;
    void EditValueToDisplayText(const Variant& AEditValue, String& AText) override;
    // At least as high as the images.
    void CalculateConstantPartSize(TqxCanvas* ACanvas, bool AIsInplace, TSize& ASize, TqxCustomEditViewInfo* AViewInfo,
                                   TSize& AMinContentSize) override;
    // Wider by the image and its gap.
    void InternalGetEditContentSize(TqxCanvas* ACanvas, const Variant& AEditValue,
                                    const TqxEditSizeProperties& AEditSizeProperties, TSize& ASize) override;

private:
    // Unchecked as well: this view data may only be created for properties derived from
    // TqxCustomImageComboBoxProperties.
    TqxCustomImageComboBoxProperties* ImageProperties() const {
        return static_cast<TqxCustomImageComboBoxProperties*>(Properties);
    }
};

class TqxImageComboBoxListBox : public TqxComboBoxListBox {
    QV_CLASS(TqxImageComboBoxListBox, TqxComboBoxListBox)
public:
    explicit TqxImageComboBoxListBox(TComponent* AOwner);

    // The widest row: image column and description.
    virtual Integer GetContentWidth();

    bool DoDrawItem(Integer AIndex, const TRect& ARect, TOwnerDrawState AState) override;
    Integer GetItemHeight(Integer AIndex) override;
    Integer GetHeight(Integer ARowCount, Integer AMaxHeight) override;
    void ApplyItemStyle() override;

private:
    TqxCustomImageComboBoxProperties* ImageProperties();
    // LargeImages when set, else Images.
    TImageList* ListImages();

    Integer measureWidth_ = 0;
};

class TqxImageComboBoxLookupData : public TqxComboBoxLookupData {
    QV_CLASS(TqxImageComboBoxLookupData, TqxComboBoxLookupData)
public:
    explicit TqxImageComboBoxLookupData(TPersistent* AOwner) : TqxComboBoxLookupData(AOwner) {}

    // Ties the drop-down to the owner-drawn list box of this file. A derived editor with another
    // list box overrides this and keeps the rest.
    TqxCustomEditListBoxClass GetListBoxClass() const override {
        return TqxCustomEditListBoxClass::Of<TqxImageComboBoxListBox>();
    }
    void GetItemText(Integer AIndex, String& AText) override;
    Integer GetItemCount() override;
    // The current item is the one of the editor's value.
    void SyncSelection() override;
};

class TqxCustomImageComboBox : public TqxCustomComboBox {
    QV_CLASS(TqxCustomImageComboBox, TqxCustomComboBox)
public:
    explicit TqxCustomImageComboBox(TComponent* AOwner);

    // Goes through GetActiveProperties on each call, so the result follows the properties in force
    // at that moment. Fetch it again rather than storing it.
    TqxCustomImageComboBoxProperties* ActiveProperties() {
        return static_cast<TqxCustomImageComboBoxProperties*>(GetActiveProperties());
    }

    // Overrides.
    void DisplayValueToEditValue(const Variant& ADisplayValue, Variant& AEditValue, bool AEditFocused) override;
    void LookupKeyToEditValue(const Variant& AKey, Variant& AEditValue) override;
    void SynchronizeDisplayValue() override;
    // Accepts characters from the space (32) upwards. Control characters such as Backspace (8),
    // Enter (13) and Escape (27) are refused here.
    bool IsValidChar(WideChar AChar) override { return AChar >= 32; }
    void GetPopupContentSize(TSize& ASize) override;

protected:
    // Lets a derived editor hand in its own properties class. That choice has to agree with the
    // casts in the accessors of the derived class.
    TqxCustomImageComboBox(TComponent* AOwner, TqxCustomEditPropertiesClass APropertiesClass);
};

class TqxImageComboBox : public TqxCustomImageComboBox {
    QV_CLASS(TqxImageComboBox, TqxCustomImageComboBox)
public:
    explicit TqxImageComboBox(TComponent* AOwner);

    // Hides the base accessor to return the narrower type. The cast holds only if the constructor
    // passed this properties class to the base.
    TqxImageComboBoxProperties* Properties() const {
        return static_cast<TqxImageComboBoxProperties*>(TqxCustomImageComboBox::Properties());
    }
    TqxImageComboBoxProperties* GetProperties() const { return Properties(); }
    // Writing assigns into the editor's own properties.
    void SetProperties(TqxImageComboBoxProperties* Value) { TqxCustomImageComboBox::Properties()->Assign(Value); }
    Variant GetEditValueProp() { return EditValue(); }
    void SetEditValueProp(const Variant& Value) { SetEditValue(Value); }
};

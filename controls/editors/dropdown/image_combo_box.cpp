// TqxImageComboBoxItem and its collection, TqxCustomImageComboBoxProperties,
// the image combo box's view data, view info, list box and lookup data,
// TqxCustomImageComboBox, TqxImageComboBox and the registration of the
// "ImageComboBox" kind.
#include "controls/editors/dropdown/image_combo_box.h"

#include <algorithm>

#include "controls/editcore/edit_paint_utils.h"
#include "controls/editcore/edit_published.h"
#include "controls/editcore/edit_repository.h"
#include "controls/editcore/edit_texts.h"
#include "controls/editcore/variant_utils.h"
#include "controls/foundation/class_registries.h"
#include "controls/foundation/shared_classes.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/strings.h"
#include "framework/rtl/units.h"

namespace {

// Guards StartImageComboBox against a second run, which would register the properties class again.
bool imageComboBoxRegistered = false;

void StartImageComboBox() {
    if (imageComboBoxRegistered) return;
    imageComboBoxRegistered = true;
    EditorPropertiesRegistry()->Register(TqxImageComboBoxProperties::StaticClass(),
                                         GetEditText(sqxSEditRepositoryImageComboBoxItem));
}

// Stricter than the comparison FindItemByValue uses: the variant types must match too. Replacing
// the integer 1 by the string "1" therefore counts as a change and is stored. Two Nulls are equal
// by type alone, without a call to the comparison.
bool ExactlyEqual(const Variant& A, const Variant& B) {
    return VarType(A) == VarType(B) && (A.IsNull() || VariantsEqualBoolAsText(A, B));
}

// Gives nullptr for a null collection, a collection of another class, or an owner that is not an
// image combo box properties object, so callers need one check for all three.
TqxCustomImageComboBoxProperties* PropertiesOf(TCollection* ACollection) {
    auto* items = dynamic_cast<TqxImageComboBoxItems*>(ACollection);
    return items ? dynamic_cast<TqxCustomImageComboBoxProperties*>(items->Owner()) : nullptr;
}

}  // namespace

// The registration stays until the registry itself goes.
QV_UNIT(kUnitEditors + 43, EditorsImageComboBox, StartImageComboBox, nullptr);

// --- TqxImageComboBoxItem -------------------------------------------------------

TqxImageComboBoxItem::TqxImageComboBoxItem(TCollection* Collection) : TCollectionItem(Collection) {
    // Its own position, while the images reach that far.
    TqxCustomImageComboBoxProperties* properties = PropertiesOf(Collection);
    // The base constructor has already added the item to the collection, so its position is
    // Count() - 1. The third item has index 2 and takes image 2 if the list holds at least three
    // images; with two images the field keeps its initial value. Without a collection the index is
    // -1 and nothing is set.
    const Integer index = Collection ? Collection->Count() - 1 : -1;
    if (properties && properties->Images() && index >= 0 && properties->Images()->Count() > index) imageIndex_ = index;
}

// Copies the fields directly and announces once at the end; the setters would announce each
// changed field by itself. A source of another class, or a null one, goes to the base class.
void TqxImageComboBoxItem::Assign(TPersistent* Source) {
    auto* source = dynamic_cast<TqxImageComboBoxItem*>(Source);
    if (!source) {
        TCollectionItem::Assign(Source);
        return;
    }
    description_ = source->description_;
    imageIndex_ = source->imageIndex_;
    tag_ = source->tag_;
    value_ = source->value_;
    Changed(false);
}

// An unchanged text returns early, so no notification goes out. Otherwise Changed leads through
// the collection's Update to Changed() of the owning properties, which is how an edited item
// reaches the editors.
void TqxImageComboBoxItem::SetDescription(const String& Value) {
    if (description_ == Value) return;
    description_ = Value;
    Changed(false);
}

void TqxImageComboBoxItem::SetImageIndex(Integer Value) {
    if (imageIndex_ == Value) return;
    imageIndex_ = Value;
    Changed(false);
}

// Compares with ExactlyEqual so that a change of variant type alone is still kept.
void TqxImageComboBoxItem::SetValue(const Variant& Value) {
    if (ExactlyEqual(value_, Value)) return;
    value_ = Value;
    Changed(false);
}

QV_DEFINE_CLASS(TqxImageComboBoxItem) {
    using I = TqxImageComboBoxItem;
    c.Constructor<TCollection*>();
    c.Property(L"Description", &I::Description, &I::SetDescription);
    c.Property(L"ImageIndex", &I::ImageIndex, &I::SetImageIndex);
    c.Property(L"Tag", &I::Tag, &I::SetTag).Stored(&I::IsTagStored);
    c.Property(L"Value", &I::Value, &I::SetValue).Stored(&I::IsValueStored);
}

TqxImageComboBoxItems::TqxImageComboBoxItems(TPersistent* AOwner)
    : TOwnedCollection(AOwner, TCollectionItemClass::Of<TqxImageComboBoxItem>()) {}

// Passes a change of an item or of the list on to the owning properties. An owner that is no edit
// properties object, or no owner at all, is skipped.
void TqxImageComboBoxItems::Update(TCollectionItem* Item) {
    TOwnedCollection::Update(Item);
    if (auto* properties = dynamic_cast<TqxCustomEditProperties*>(Owner())) properties->Changed();
}

QV_DEFINE_CLASS(TqxImageComboBoxItems) {}

// --- TqxCustomImageComboBoxProperties -------------------------------------------------

TqxCustomImageComboBoxProperties::TqxCustomImageComboBoxProperties(TPersistent* AOwner)
    : TqxCustomComboBoxProperties(AOwner),
      imagesLink_(std::make_unique<TChangeLink>()),
      largeImagesLink_(std::make_unique<TChangeLink>()),
      items_(std::make_unique<TqxImageComboBoxItems>(this)) {
    BeginUpdate();
    SetDropDownListStyle(lsFixedList);
    EndUpdate(false);
    // Both links share one handler, so a change inside the small or the large image list is
    // treated alike.
    imagesLink_->OnChange = TNotifyEvent(this, &TqxCustomImageComboBoxProperties::ImagesChanged);
    largeImagesLink_->OnChange = TNotifyEvent(this, &TqxCustomImageComboBoxProperties::ImagesChanged);
}

// The order matters. The free notifications are withdrawn while the fields still name the lists,
// then the links go, then the items. The items are destroyed here, inside an update block, and not
// left to member destruction, because removing items can call back into Changed() through the
// collection's Update.
TqxCustomImageComboBoxProperties::~TqxCustomImageComboBoxProperties() {
    if (images_) FreeNotificator()->RemoveSender(images_);
    if (largeImages_) FreeNotificator()->RemoveSender(largeImages_);
    imagesLink_.reset();
    largeImagesLink_.reset();
    BeginUpdate();
    items_.reset();
    EndUpdate(false);
}

void TqxCustomImageComboBoxProperties::Assign(TPersistent* Source) {
    auto* source = dynamic_cast<TqxCustomImageComboBoxProperties*>(Source);
    if (!source) {
        TqxCustomComboBoxProperties::Assign(Source);
        return;
    }
    BeginUpdate();
    // The scope guard closes the update block on each way out, an exception included, so the
    // properties cannot stay locked in an update.
    TScopeExit endUpdate([this] { EndUpdate(); });
    TqxCustomComboBoxProperties::Assign(Source);
    SetDefaultDescription(source->defaultDescription_);
    SetDefaultImageIndex(source->defaultImageIndex_);
    SetImageAlign(source->imageAlign_);
    // Going through the setter registers this object's own change link with the source's list.
    // Copying the pointer alone would leave this object without change and free notifications. The
    // list itself is shared, not copied.
    SetImages(source->images_);
    SetImageItems(source->items_.get());
    SetLargeImages(source->largeImages_);
    SetMultiLineText(source->multiLineText_);
    SetShowDescriptions(source->showDescriptions_);
}

void TqxCustomImageComboBoxProperties::SetDefaultDescription(const String& Value) {
    if (defaultDescription_ == Value) return;
    defaultDescription_ = Value;
    Changed();
}

void TqxCustomImageComboBoxProperties::SetDefaultImageIndex(Integer Value) {
    if (defaultImageIndex_ == Value) return;
    defaultImageIndex_ = Value;
    Changed();
}

void TqxCustomImageComboBoxProperties::SetImageAlign(TqxImageAlign Value) {
    if (imageAlign_ == Value) return;
    imageAlign_ = Value;
    Changed();
}

// AField is a reference to images_ or largeImages_, so one routine serves both. The old list is
// unhooked before the field is overwritten, since afterwards nothing here would lead to it. A null
// AValue just detaches the old list, and Changed() still runs so that the picture disappears from
// the editor.
void TqxCustomImageComboBoxProperties::MoveLink(TImageList*& AField, TImageList* AValue, TChangeLink* ALink) {
    if (AField == AValue) return;
    if (AField) {
        AField->UnRegisterChanges(ALink);
        FreeNotificator()->RemoveSender(AField);
    }
    AField = AValue;
    if (AField) {
        AField->RegisterChanges(ALink);
        FreeNotificator()->AddSender(AField);
    }
    Changed();
}

void TqxCustomImageComboBoxProperties::SetImages(TImageList* Value) { MoveLink(images_, Value, imagesLink_.get()); }

void TqxCustomImageComboBoxProperties::SetLargeImages(TImageList* Value) {
    MoveLink(largeImages_, Value, largeImagesLink_.get());
}

// Copies the contents into the collection owned here; the object passed in stays with the caller.
void TqxCustomImageComboBoxProperties::SetImageItems(TqxImageComboBoxItems* Value) {
    items_->Assign(Value);
    Changed();
}

void TqxCustomImageComboBoxProperties::SetMultiLineText(bool Value) {
    if (multiLineText_ == Value) return;
    multiLineText_ = Value;
    Changed();
}

void TqxCustomImageComboBoxProperties::SetShowDescriptions(bool Value) {
    if (showDescriptions_ == Value) return;
    showDescriptions_ = Value;
    Changed();
}

// The fields are cleared directly and not through SetImages, because MoveLink would call
// UnRegisterChanges on a list that is being destroyed. The two tests are independent, as one list
// can serve as both Images and LargeImages.
void TqxCustomImageComboBoxProperties::FreeNotification(TComponent* AComponent) {
    TqxCustomComboBoxProperties::FreeNotification(AComponent);
    if (AComponent == images_) images_ = nullptr;
    if (AComponent == largeImages_) largeImages_ = nullptr;
}

// A linear search in item order: of several items with equal values the first wins. nullptr means
// that no item matches, which GetItemDescriptionAndImage turns into the default description and
// image.
TqxImageComboBoxItem* TqxCustomImageComboBoxProperties::FindItemByValue(const Variant& AValue) const {
    for (Integer i = 0; i < items_->Count(); ++i)
        if (VariantsEqualBoolAsText(items_->Items(i)->Value(), AValue)) return items_->Items(i);
    return nullptr;
}

// With descriptions hidden the display text is empty for each item, so text cannot identify one
// and the search is refused. Otherwise letter case is ignored and the first match wins.
TqxImageComboBoxItem* TqxCustomImageComboBoxProperties::FindItemByText(const String& AText) const {
    if (!showDescriptions_) return nullptr;
    for (Integer i = 0; i < items_->Count(); ++i)
        if (AnsiSameText(items_->Items(i)->Description(), AText)) return items_->Items(i);
    return nullptr;
}

// The one place where the defaults come in. A null item yields the default description and default
// image index; with "None" and -1 as defaults, an unknown value shows "None" and no picture.
// Hiding the descriptions empties the text, default text included, but leaves the image index as
// it is.
void TqxCustomImageComboBoxProperties::GetItemDescriptionAndImage(TqxImageComboBoxItem* AItem, String& ADescription,
                                                                  Integer& AImageIndex) const {
    ADescription = showDescriptions_ ? (AItem ? AItem->Description() : defaultDescription_) : String();
    AImageIndex = AItem ? AItem->ImageIndex() : defaultImageIndex_;
}

void TqxCustomImageComboBoxProperties::GetDescriptionAndImageByValue(const Variant& AValue, String& ADescription,
                                                                     Integer& AImageIndex) const {
    GetItemDescriptionAndImage(FindItemByValue(AValue), ADescription, AImageIndex);
}

TClass TqxCustomImageComboBoxProperties::GetViewDataClass() const { return TqxImageComboBoxViewData::StaticClass(); }

TqxContainerViewInfoClass TqxCustomImageComboBoxProperties::GetViewInfoClass() const {
    return TqxContainerViewInfoClass::Of<TqxImageComboBoxViewInfo>();
}

TqxEditControlClass TqxCustomImageComboBoxProperties::GetEditClass() const {
    return TqxEditControlClass::Of<TqxImageComboBox>();
}

TClass TqxCustomImageComboBoxProperties::GetLookupDataClass() const {
    return TqxImageComboBoxLookupData::StaticClass();
}

// The display value is the description alone; the image index is looked up as a by-product and
// dropped. With descriptions hidden the result is an empty string for any value.
void TqxCustomImageComboBoxProperties::EditValueToDisplayValue(const Variant& AEditValue, Variant& ADisplayValue,
                                                               bool) {
    String description;
    Integer image = -1;
    GetDescriptionAndImageByValue(AEditValue, description, image);
    ADisplayValue = description;
}

String TqxCustomImageComboBoxProperties::GetDisplayText(const Variant& AEditValue, bool) {
    Variant display;
    EditValueToDisplayValue(AEditValue, display, false);
    return VarToStr(display);
}

// Two values compare equal when they would look the same in the editor. Items that both read
// "Open" with images 0 and 1 differ while Images is set and are equal without it. LargeImages has
// no say here, since the editor itself draws from Images.
bool TqxCustomImageComboBoxProperties::CompareDisplayValues(const Variant& AEditValue1, const Variant& AEditValue2) {
    String text1, text2;
    Integer image1 = -1, image2 = -1;
    GetDescriptionAndImageByValue(AEditValue1, text1, image1);
    GetDescriptionAndImageByValue(AEditValue2, text2, image2);
    return text1 == text2 && (!images_ || image1 == image2);
}

// Two bits depend on the current settings: 0x20 while there is at least one button and 0x40 while
// descriptions are shown. With both the result is 0x187C.
Word TqxCustomImageComboBoxProperties::GetCapabilityFlags() {
    Word flags = 0x181C;
    if (Buttons()->Count() > 0) flags |= 0x20;
    if (showDescriptions_) flags |= 0x40;
    return flags;
}

QV_DEFINE_CLASS(TqxCustomImageComboBoxProperties) {
    using P = TqxCustomImageComboBoxProperties;
    c.Declare(L"DefaultDescription", &P::DefaultDescription, &P::SetDefaultDescription);
    // Default() names the value at which streaming leaves the property out, so it must agree with
    // what a newly constructed object holds. If the two drift apart, a saved value is lost on
    // loading.
    c.Declare(L"DefaultImageIndex", &P::DefaultImageIndex, &P::SetDefaultImageIndex).Default(-1);
    c.Declare(L"ImageAlign", &P::ImageAlign, &P::SetImageAlign).Default(iaLeft);
    c.Declare(L"Images", &P::Images, &P::SetImages);
    c.Declare(L"Items", &P::ImageItems, &P::SetImageItems);
    c.Declare(L"LargeImages", &P::LargeImages, &P::SetLargeImages);
    c.Declare(L"MultiLineText", &P::MultiLineText, &P::SetMultiLineText).Default(false);
    c.Declare(L"ShowDescriptions", &P::ShowDescriptions, &P::SetShowDescriptions).Default(true);
}

// The properties are declared in the custom class and made visible here by name, so a new property
// there needs its name in this list to appear in this class.
QV_DEFINE_CLASS(TqxImageComboBoxProperties) {
    c.Constructor<TPersistent*>();
    c.Publish({L"Alignment",
               L"AssignedValues",
               L"ButtonGlyph",
               L"DefaultDescription",
               L"DefaultImageIndex",
               L"DropDownRows",
               L"ImageAlign",
               L"Images",
               L"ImeMode",
               L"ImeName",
               L"ImmediateDropDown",
               L"ImmediatePost",
               L"ImmediateUpdateText",
               L"Items",
               L"LargeImages",
               L"MultiLineText",
               L"PopupAlignment",
               L"PostPopupValueOnTab",
               L"ReadOnly",
               L"Revertable",
               L"ShowDescriptions"});
    c.Publish(L"ValidateOnEnter").Default(true);
    c.Publish({L"OnButtonClick", L"OnChange", L"OnCloseQuery", L"OnCloseUp", L"OnEditValueChanged", L"OnInitPopup",
               L"OnPopup", L"OnValidate"});
}

// --- View info and view data ---------------------------------------------------------

void TqxImageComboBoxViewInfo::OffsetRects(Integer DX, Integer DY) {
    // The base class knows nothing of ImageRect, so it is shifted here by the same distance.
    // Without that the text would move and the picture stay behind.
    TqxCustomTextEditViewInfo::OffsetRects(DX, DY);
    ImageRect = TRect(ImageRect.Left + DX, ImageRect.Top + DY, ImageRect.Right + DX, ImageRect.Bottom + DY);
}

// Draws the picture first and then lets the base class paint the rest. An index outside the list,
// such as the default -1, or an empty rectangle skips the picture and leaves the whole area to the
// base class.
void TqxImageComboBoxViewInfo::Paint(TqxCanvas* ACanvas) {
    if (Images && ImageIndex >= 0 && ImageIndex < Images->Count() && !ImageRect.IsEmpty()) {
        {
            // The clip region is saved and put back within this inner block, because the two
            // intersections would otherwise confine the base class's painting to the picture.
            // Clipping to BorderClientRect keeps a picture larger than the editor off its border.
            // release() hands the saved region over to SetClipRegion.
            std::unique_ptr<TqxRegion> saved(ACanvas->GetClipRegion());
            TScopeExit restore([&] { ACanvas->SetClipRegion(saved.release(), rcmSet); });
            ACanvas->IntersectClipRect(ImageRect);
            ACanvas->IntersectClipRect(BorderClientRect);
            if (Transparent)
                Images->Draw(ACanvas->Canvas(), ImageRect.Left, ImageRect.Top, ImageIndex, Enabled);
            else
                DrawImageListImage(ACanvas, Images, ImageIndex, ImageRect, BackgroundColor, Enabled);
        }
        // Takes the finished picture out of the clip region so that the background painted by the
        // base class does not cover it. This has to follow the restore above, which would undo it.
        if (!Transparent) ACanvas->ExcludeClipRect(ImageRect);
    }
    TqxCustomTextEditViewInfo::Paint(ACanvas);
}

QV_DEFINE_CLASS(TqxImageComboBoxViewInfo) {}

void TqxImageComboBoxViewData::Calculate(TqxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, Integer Button,
                                         TShiftState Shift, TqxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) {
    // The base class goes first: it sets the ClientRect and Text that the steps below narrow or
    // clear.
    TqxCustomComboBoxViewData::Calculate(ACanvas, ABounds, P, Button, Shift, AViewInfo, AIsMouseEvent);
    auto* vi = dynamic_cast<TqxImageComboBoxViewInfo*>(AViewInfo);
    if (!vi) return;
    TqxCustomImageComboBoxProperties* properties = ImageProperties();
    vi->ImageAlign = properties->ImageAlign();
    vi->Images = properties->Images();
    vi->ShowDescriptions = properties->ShowDescriptions();
    // The item shown: the editor's current one, else the one of its value.
    if (auto* edit = dynamic_cast<TqxCustomImageComboBox*>(GetEdit())) {
        vi->Transparent = edit->IsTransparent();
        // The current index is preferred to the value, because items with equal values can still
        // differ in picture. An index out of range falls back to the search by value. When there
        // is no image combo box editor this block is skipped, and ImageIndex stays as
        // PrepareDrawnValue set it.
        const Integer current = edit->ItemIndex();
        TqxImageComboBoxItem* item = current >= 0 && current < properties->ImageItems()->Count()
                                         ? properties->ImageItems()->Items(current)
                                         : properties->FindItemByValue(edit->EditValue());
        String description;
        properties->GetItemDescriptionAndImage(item, description, vi->ImageIndex);
    }
    TRect r = vi->ClientRect;
    TRect text = r;
    // Reset on each calculation, as the view info can be used again after the images were removed.
    // An empty rectangle tells Paint to draw no picture.
    vi->ImageRect = TRect();
    if (TImageList* images = properties->Images()) {
        // Example with a client area 100 wide and 20 high and 16 by 16 images. On the left the
        // picture covers 2 to 18 and the text area starts at 20. On the right it covers 82 to 98
        // and the text area ends at 80. Without descriptions it is centred at 42. Its top is 2 in
        // each case; a picture higher than the area gets a negative offset and is clipped in
        // Paint.
        const Integer w = images->Width(), h = images->Height();
        Integer left;
        if (!properties->ShowDescriptions()) {
            left = r.Left + (r.Width() - w) / 2;
        } else if (properties->ImageAlign() == iaRight) {
            left = r.Right - 2 - w;
            text.Right = left - 2;
        } else {
            left = r.Left + 2;
            text.Left = r.Left + w + 4;
        }
        const Integer top = r.Top + (r.Height() - h) / 2;
        vi->ImageRect = TRect(left, top, left + w, top + h);
        // Outside in-place use the client rectangle shrinks to the text part, beside the picture;
        // an in-place editor keeps the full one. TextRect leaves the picture out in both cases.
        if (!IsInplace) vi->ClientRect = text;
        vi->TextRect = TRect(text.Left + 2, text.Top + 1, text.Right - 2, text.Bottom - 1);
    }
    // Clears what the base class set, so that a picture without description is not overprinted
    // with text.
    if (!properties->ShowDescriptions()) vi->Text.clear();
    if (!IsInplace) vi->Selected = false;
}

// Prepares the view info from a value alone, with no current item to ask. The item is found by
// value, so among duplicates the first supplies text and picture, and an unknown value gets the
// defaults. The text set by the base class is replaced.
void TqxImageComboBoxViewData::PrepareDrawnValue(TqxCanvas* ACanvas, const Variant& AValue,
                                                 TqxCustomEditViewInfo* AViewInfo) {
    TqxCustomComboBoxViewData::PrepareDrawnValue(ACanvas, AValue, AViewInfo);
    auto* vi = dynamic_cast<TqxImageComboBoxViewInfo*>(AViewInfo);
    if (!vi) return;
    String description;
    ImageProperties()->GetDescriptionAndImageByValue(AValue, description, vi->ImageIndex);
    vi->Text = description;
}

void TqxImageComboBoxViewData::EditValueToDisplayText(const Variant& AEditValue, String& AText) {
    Integer image = -1;
    ImageProperties()->GetDescriptionAndImageByValue(AEditValue, AText, image);
}

void TqxImageComboBoxViewData::CalculateConstantPartSize(TqxCanvas* ACanvas, bool AIsInplace, TSize& ASize,
                                                         TqxCustomEditViewInfo* AViewInfo, TSize& AMinContentSize) {
    // The content must be at least as high as an image, so a 32-pixel image raises a minimum of 13
    // to 32, while a smaller image changes nothing.
    TqxCustomComboBoxViewData::CalculateConstantPartSize(ACanvas, AIsInplace, ASize, AViewInfo, AMinContentSize);
    if (TImageList* images = ImageProperties()->Images())
        AMinContentSize.cy = std::max<Integer>(AMinContentSize.cy, images->Height());
}

void TqxImageComboBoxViewData::InternalGetEditContentSize(TqxCanvas* ACanvas, const Variant& AEditValue,
                                                          const TqxEditSizeProperties& AEditSizeProperties,
                                                          TSize& ASize) {
    TqxCustomComboBoxViewData::InternalGetEditContentSize(ACanvas, AEditValue, AEditSizeProperties, ASize);
    TImageList* images = ImageProperties()->Images();
    // Makes room beside the text for the picture and its gaps: a 16-pixel image adds 21 to the
    // width, no image list adds 1.
    ASize.cx += images ? images->Width() + 5 : 1;
}

QV_DEFINE_CLASS(TqxImageComboBoxViewData) { c.Constructor<TqxCustomEditProperties*, TqxContainerStyle*, bool>(); }

// --- TqxImageComboBoxListBox ---------------------------------------------------------

TqxImageComboBoxListBox::TqxImageComboBoxListBox(TComponent* AOwner) : TqxComboBoxListBox(AOwner) {
    SetBorderStyle(bsNone);
    // The variable style lets each row have its own height, which wrapped descriptions need.
    SetStyle(lbOwnerDrawVariable);
}

// Gives nullptr while there is no combo box or its active properties are of another class; the
// methods below check for it.
TqxCustomImageComboBoxProperties* TqxImageComboBoxListBox::ImageProperties() {
    TqxCustomComboBox* combo = ComboBox();
    return combo ? dynamic_cast<TqxCustomImageComboBoxProperties*>(combo->ActiveProperties()) : nullptr;
}

// The drop-down list prefers the large images and falls back to the small ones. Measuring and
// drawing both ask here, so they agree on the image size.
TImageList* TqxImageComboBoxListBox::ListImages() {
    TqxCustomImageComboBoxProperties* properties = ImageProperties();
    if (!properties) return nullptr;
    return properties->LargeImages() ? properties->LargeImages() : properties->Images();
}

// A list box with variable rows asks for a row's height when the row is added and then keeps it.
// Making the window again forces new measuring; without a handle there is nothing to renew.
void TqxImageComboBoxListBox::ApplyItemStyle() {
    if (HandleAllocated()) RecreateWnd();
}

// Measures the widest row: description plus image column. With 16-pixel images a text of 80 pixels
// needs 104, without images 84. The image width counts for each row, even one without a valid
// image index, because the column is kept free there too.
Integer TqxImageComboBoxListBox::GetContentWidth() {
    TqxCustomImageComboBoxProperties* properties = ImageProperties();
    if (!properties) return 0;
    TImageList* images = ListImages();
    TqxCanvas* canvas = QxCanvas();
    canvas->SetFont(Font());
    Integer widest = 0;
    for (Integer i = 0; i < properties->ImageItems()->Count(); ++i) {
        const Integer column = images ? images->Width() + 8 : 4;
        widest = std::max(widest, column + canvas->TextWidth(properties->ImageItems()->Items(i)->Description()));
    }
    // More items than visible rows means a scroll bar, for instance 10 items with 8 rows, and its
    // width must not be taken from the text.
    if (properties->ImageItems()->Count() > properties->DropDownRows()) widest += GetSystemMetrics(SM_CXVSCROLL);
    return widest;
}

// Relies on measureWidth_, which GetHeight sets beforehand. A wrapped row takes the height of its
// text plus 2 or that of the image plus 2, whichever is larger: two lines of 13 pixels give 28
// against 18 for a 16-pixel image.
Integer TqxImageComboBoxListBox::GetItemHeight(Integer AIndex) {
    TqxCustomImageComboBoxProperties* properties = ImageProperties();
    TImageList* images = ListImages();
    TqxCanvas* canvas = QxCanvas();
    canvas->SetFont(Font());
    const Integer imagePart = images ? images->Height() + 2 : 0;
    // These deductions follow the insets in DoDrawItem: 2 pixels beside the text and an image
    // column of the image width plus 4. A width of 120 with 16-pixel images leaves 98 for the
    // text. A change to one place needs the other, or wrapped text is cut off. A result of zero or
    // less selects the single-line height below.
    Integer textWidth = measureWidth_ - 2;
    if (images) textWidth -= images->Width() + 4;
    if (properties && properties->MultiLineText() && textWidth > 0 && AIndex >= 0 &&
        AIndex < properties->ImageItems()->Count()) {
        RECT r{0, 0, textWidth, 0};
        const String& text = properties->ImageItems()->Items(AIndex)->Description();
        ::DrawTextW(canvas->GetHandle(), text.c_str(), static_cast<int>(text.size()), &r,
                    DT_NOPREFIX | DT_CALCRECT | DT_EXPANDTABS | DT_WORDBREAK);
        return std::max<Integer>(imagePart, r.bottom - r.top + 2);
    }
    // The sample text has a tall letter and a descender, so single-line rows get the same height
    // whatever they contain.
    return std::max<Integer>(canvas->TextHeight(L"Wg") + 2, imagePart);
}

// Fixes the width at which wrapped rows are measured and then lets the base class work out the
// height. The width is the owner rectangle less the popup's left and right margins, such as 150
// less 1 and 1, or 148.
Integer TqxImageComboBoxListBox::GetHeight(Integer ARowCount, Integer AMaxHeight) {
    TqxCustomImageComboBoxProperties* properties = ImageProperties();
    const bool multiLine = properties && properties->MultiLineText();
    // Zero makes GetItemHeight use single lines, so a width left from an earlier multi-line
    // opening has no effect.
    measureWidth_ = 0;
    TqxCustomComboBox* combo = ComboBox();
    if (multiLine && combo && combo->PopupWindow()) {
        TRect extent;
        combo->PopupWindow()->ViewInfo()->GetClientExtent(extent);
        TRect owner;
        combo->GetPopupOwnerRect(owner);
        measureWidth_ = owner.Width() - extent.Left - extent.Right;
    }
    Integer height = TqxComboBoxListBox::GetHeight(ARowCount, AMaxHeight);
    // Rows that do not all show, or do not fit the room, get a scroll bar beside them.
    if (multiLine && properties && (ARowCount < properties->ImageItems()->Count() || height > AMaxHeight)) {
        // The scroll bar narrows the rows, and narrower rows may wrap into more lines, so the
        // height is worked out a second time. With a bar of 17 pixels the width of 148 becomes
        // 131.
        measureWidth_ -= GetSystemMetrics(SM_CXVSCROLL);
        height = TqxComboBoxListBox::GetHeight(ARowCount, AMaxHeight);
    }
    return height;
}

// Draws background, image and text itself unless the combo box has owner-drawn items, which go to
// the base class. An index outside the items still gets its background filled, so no old pixels
// remain, and counts as drawn.
bool TqxImageComboBoxListBox::DoDrawItem(Integer AIndex, const TRect& ARect, TOwnerDrawState AState) {
    TqxCustomComboBox* combo = ComboBox();
    if (combo && combo->IsOwnerDrawnItems()) return TqxComboBoxListBox::DoDrawItem(AIndex, ARect, AState);
    TqxCustomImageComboBoxProperties* properties = ImageProperties();
    TCanvas* canvas = Canvas();
    canvas->FillRect(ARect);
    if (!properties || AIndex < 0 || AIndex >= properties->ImageItems()->Count()) return true;
    TqxImageComboBoxItem* item = properties->ImageItems()->Items(AIndex);
    // The wrapping flags match those used for measuring in GetItemHeight, so a wrapped text breaks
    // at the same places and fits the row.
    UINT flags = properties->MultiLineText() ? DT_NOPREFIX | DT_EXPANDTABS | DT_WORDBREAK
                                             : DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER;
    const bool rightToLeft = UseRightToLeftReading();
    if (rightToLeft) flags |= DT_RIGHT | DT_RTLREADING;
    TRect text = ARect;
    if (rightToLeft)
        text.Right -= 2;
    else
        text.Left += 2;
    if (TImageList* images = ListImages()) {
        // In a row from 0 to 120 with 16-pixel images the column is 20 wide. On the left the
        // picture is drawn at 1 and the text starts at 20; on the right the picture is drawn at
        // 101 and the text ends at 100.
        const Integer column = images->Width() + 4;
        TRect image = ARect;
        if (properties->ImageAlign() == iaRight) {
            image.Left = ARect.Right - column;
            text.Right = image.Left;
        } else {
            image.Right = ARect.Left + column;
            text.Left = image.Right;
        }
        // An item without a valid image draws none, but its text has already been moved past the
        // column, so the descriptions stay aligned.
        if (item->ImageIndex() >= 0 && item->ImageIndex() < images->Count())
            images->Draw(canvas, image.Left + 1, image.Top + (image.Height() - images->Height()) / 2,
                         item->ImageIndex(), Enabled());
    }
    if (!item->Description().empty()) {
        // Transparent mode keeps the text from painting a box of background colour over the filled
        // row. The previous mode is put back for later users of the canvas.
        const int mode = SetBkMode(canvas->Handle(), TRANSPARENT);
        RECT r = *text.AsRect();
        ::DrawTextW(canvas->Handle(), item->Description().c_str(), static_cast<int>(item->Description().size()), &r,
                    flags);
        SetBkMode(canvas->Handle(), mode);
    }
    return true;
}

QV_DEFINE_CLASS(TqxImageComboBoxListBox) { c.Constructor<TComponent*>(); }

// --- TqxImageComboBoxLookupData ----------------------------------------------------------

namespace {

// Gives nullptr when the active properties are of another class; the callers then report no items
// or empty text.
TqxCustomImageComboBoxProperties* LookupProperties(TqxCustomTextEditLookupData* AData) {
    return dynamic_cast<TqxCustomImageComboBoxProperties*>(AData->GetActiveProperties());
}

}  // namespace

// Clears the text first, so an index out of range yields an empty string. The description is
// returned even when ShowDescriptions is off, since that setting is not consulted here.
void TqxImageComboBoxLookupData::GetItemText(Integer AIndex, String& AText) {
    AText.clear();
    TqxCustomImageComboBoxProperties* properties = LookupProperties(this);
    if (properties && AIndex >= 0 && AIndex < properties->ImageItems()->Count())
        AText = properties->ImageItems()->Items(AIndex)->Description();
}

Integer TqxImageComboBoxLookupData::GetItemCount() {
    TqxCustomImageComboBoxProperties* properties = LookupProperties(this);
    return properties ? properties->ImageItems()->Count() : 0;
}

// Moves the list to the item that has the editor's value, or to -1 when none has it. Among items
// with equal values the first is selected.
void TqxImageComboBoxLookupData::SyncSelection() {
    TqxCustomImageComboBoxProperties* properties = LookupProperties(this);
    auto* edit = dynamic_cast<TqxCustomEdit*>(GetEdit());
    if (!properties || !edit) return;
    TqxImageComboBoxItem* item = properties->FindItemByValue(edit->EditValue());
    SetCurrentItem(item ? item->Index() : -1);
}

QV_DEFINE_CLASS(TqxImageComboBoxLookupData) { c.Constructor<TPersistent*>(); }

// --- TqxCustomImageComboBox ----------------------------------------------------------------

TqxCustomImageComboBox::TqxCustomImageComboBox(TComponent* AOwner)
    : TqxCustomImageComboBox(AOwner, TqxCustomEditPropertiesClass::Of<TqxCustomImageComboBoxProperties>()) {}

TqxCustomImageComboBox::TqxCustomImageComboBox(TComponent* AOwner, TqxCustomEditPropertiesClass APropertiesClass)
    : TqxCustomComboBox(AOwner, APropertiesClass) {}

// The key is an item index, not a value: key 2 gives the value of the third item. A Null key
// counts as -1, and any index outside the items gives Null.
void TqxCustomImageComboBox::LookupKeyToEditValue(const Variant& AKey, Variant& AEditValue) {
    const Integer index = AKey.IsNull() ? -1 : static_cast<Integer>(AKey.AsInt64());
    TqxImageComboBoxItems* items = ActiveProperties()->ImageItems();
    AEditValue = index >= 0 && index < items->Count() ? items->Items(index)->Value() : Variant(Null);
}

// The display text is ignored, because descriptions can repeat or be hidden and so do not identify
// an item. The current item decides instead; with none selected the result is Null.
void TqxCustomImageComboBox::DisplayValueToEditValue(const Variant&, Variant& AEditValue, bool) {
    LookupKeyToEditValue(Variant(ItemIndex()), AEditValue);
}

// After the value has changed, brings the list selection into line and raises a click if the
// current item's value became another one.
void TqxCustomImageComboBox::SynchronizeDisplayValue() {
    TqxCustomComboBox::SynchronizeDisplayValue();
    IqxTextEditLookupData* lookup = GetLookupData();
    if (!lookup) return;
    {
        // Saved before the selection moves and restored at the end of the block, so what
        // SetModifiedAndClick does to these flags does not outlast the synchronization.
        PushModifiedFlags();
        TScopeExit pop([this] { PopModifiedFlags(); });
        Variant previous;
        lookup->GetCurrentItemValue(previous);
        {
            // Clicks are locked just while the selection moves. The lock must be gone before the
            // comparison below, which raises the click itself, once and after the new item is in
            // place.
            LockClick(true);
            TScopeExit unlock([this] { LockClick(false); });
            lookup->SyncSelection();
        }
        Variant current;
        lookup->GetCurrentItemValue(current);
        if (!VariantsEqualBoolAsText(previous, current)) SetModifiedAndClick();
    }
    HideListSelection();
    UpdateDrawnValue();
}

void TqxCustomImageComboBox::GetPopupContentSize(TSize& ASize) {
    TqxCustomComboBox::GetPopupContentSize(ASize);
    if (ActiveProperties()->MultiLineText()) {
        // Wrapped rows adapt to the width of the owner, against which GetHeight measures them, so
        // no content width of their own is requested.
        ASize.cx = 0;
        return;
    }
    // Widens the size from the base class to the widest row where needed and does not reduce it.
    if (auto* list = dynamic_cast<TqxImageComboBoxListBox*>(GetLookupData()->GetListControl()))
        ASize.cx = std::max(ASize.cx, list->GetContentWidth());
}

QV_DEFINE_CLASS(TqxCustomImageComboBox) {}

// --- TqxImageComboBox -------------------------------------------------------------------------

TqxImageComboBox::TqxImageComboBox(TComponent* AOwner)
    : TqxCustomImageComboBox(AOwner, TqxCustomEditPropertiesClass::Of<TqxImageComboBoxProperties>()) {}

QV_DEFINE_CLASS(TqxImageComboBox) {
    using E = TqxImageComboBox;
    c.Constructor<TComponent*>();
    PublishEditorLayout(c);
    // The editor itself is asked whether its value is to be saved, as no fixed default would fit a
    // variant.
    c.Property(L"EditValue", &E::GetEditValueProp, &E::SetEditValueProp).StoredBy<E>([](E* e) {
        return e->IsEditValueStored();
    });
    PublishEditorStyles(c);
    c.Publish({L"Visible", L"OnClick", L"OnContextPopup"});
    c.Property(L"OnEditing", &E::OnEditing, &E::OnEditing);
    c.Publish(
        {L"OnEnter", L"OnExit", L"OnKeyDown", L"OnKeyPress", L"OnKeyUp", L"OnMouseDown", L"OnMouseMove", L"OnMouseUp"});
}

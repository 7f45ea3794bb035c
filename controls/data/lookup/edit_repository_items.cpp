/*
 * Supplies the repository items that hold one kind of editor settings each. A macro generates, for
 * each pair of item and properties class, the constructor, a typed getter and setter, and the
 * class registration. The constructor tells the base item which properties class to use; later
 * reads go through PropertiesAs, which checks the kind before casting, and writes go to the base
 * SetProperties. The image combo box item adds a Notification override, because its properties
 * point to image lists that can be destroyed before it.
 */
#include "controls/data/lookup/edit_repository_items.h"

#include "controls/editcore/mask_edit.h"
#include "controls/editcore/text_edit_properties.h"
#include "controls/editors/buttonspin/currency_edit.h"
#include "controls/editors/buttonspin/hyperlink_edit.h"
#include "controls/editors/buttonspin/spin_edit.h"
#include "controls/editors/buttonspin/time_edit.h"
#include "controls/editors/calendarcalc/calc_edit.h"
#include "controls/editors/calendarcalc/date_edit_properties.h"
#include "controls/editors/checkradio/check_box.h"
#include "controls/editors/checkradio/radio_group.h"
#include "controls/editors/dropdown/button_edit.h"
#include "controls/editors/dropdown/combo_box.h"
#include "controls/editors/dropdown/image_combo_box.h"
#include "controls/editors/dropdown/mru_edit.h"
#include "controls/editors/dropdown/popup_edit.h"
#include "controls/editors/textmedia/blob_edit.h"
#include "controls/editors/textmedia/image.h"
#include "controls/editors/textmedia/memo.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/exceptions.h"
#include "framework/vcl/image_list.h"

namespace {

// Turns the base item's untyped properties into P, or throws EInvalidCast naming the actual class
// and the expected one. Descendants of P pass, since the test is InheritsFrom and not equality.
template <class P>
P* PropertiesAs(const TqxEditRepositoryItem* AItem) {
    // The qualified name picks the base accessor. The typed Properties() of an item calls this
    // function, so going through that one would recurse without end.
    TqxCustomEditProperties* properties = AItem->TqxEditRepositoryItem::Properties();
    if (!properties->InheritsFrom(P::StaticClass()))
        throw EInvalidCast(properties->ClassName() + L" is not a " + P::StaticClass()->ClassName());
    // The check above makes this static_cast valid.
    return static_cast<P*>(properties);
}

}  // namespace

// The Name::Properties defined here hides the base accessor of the same name, hence the qualified
// base call in SetProperties; unqualified, it would call itself.
#define QX_DEFINE_EDIT_REPOSITORY_ITEM(Name, PropertiesClass)                                         \
    Name::Name(TComponent* AOwner)                                                                    \
        : TqxEditRepositoryItem(AOwner, TqxCustomEditPropertiesClass::Of<PropertiesClass>()) {}       \
    PropertiesClass* Name::Properties() const { return PropertiesAs<PropertiesClass>(this); }         \
    void Name::SetProperties(PropertiesClass* Value) { TqxEditRepositoryItem::SetProperties(Value); } \
    QV_DEFINE_CLASS(Name) { c.Property(L"Properties", &Name::Properties, &Name::SetProperties); }

QX_DEFINE_EDIT_REPOSITORY_ITEM(TqxEditRepositoryTextItem, TqxTextEditProperties)
QX_DEFINE_EDIT_REPOSITORY_ITEM(TqxEditRepositoryButtonItem, TqxButtonEditProperties)
QX_DEFINE_EDIT_REPOSITORY_ITEM(TqxEditRepositoryImageItem, TqxImageProperties)
QX_DEFINE_EDIT_REPOSITORY_ITEM(TqxEditRepositoryComboBoxItem, TqxComboBoxProperties)
QX_DEFINE_EDIT_REPOSITORY_ITEM(TqxEditRepositoryMaskItem, TqxMaskEditProperties)
QX_DEFINE_EDIT_REPOSITORY_ITEM(TqxEditRepositoryPopupItem, TqxPopupEditProperties)
QX_DEFINE_EDIT_REPOSITORY_ITEM(TqxEditRepositoryCalcItem, TqxCalcEditProperties)
QX_DEFINE_EDIT_REPOSITORY_ITEM(TqxEditRepositoryDateItem, TqxDateEditProperties)
QX_DEFINE_EDIT_REPOSITORY_ITEM(TqxEditRepositoryCurrencyItem, TqxCurrencyEditProperties)
QX_DEFINE_EDIT_REPOSITORY_ITEM(TqxEditRepositorySpinItem, TqxSpinEditProperties)
QX_DEFINE_EDIT_REPOSITORY_ITEM(TqxEditRepositoryMemoItem, TqxMemoProperties)
QX_DEFINE_EDIT_REPOSITORY_ITEM(TqxEditRepositoryBlobItem, TqxBlobEditProperties)
QX_DEFINE_EDIT_REPOSITORY_ITEM(TqxEditRepositoryCheckBoxItem, TqxCheckBoxProperties)
QX_DEFINE_EDIT_REPOSITORY_ITEM(TqxEditRepositoryTimeItem, TqxTimeEditProperties)
QX_DEFINE_EDIT_REPOSITORY_ITEM(TqxEditRepositoryMRUItem, TqxMRUEditProperties)
QX_DEFINE_EDIT_REPOSITORY_ITEM(TqxEditRepositoryHyperLinkItem, TqxHyperLinkEditProperties)
QX_DEFINE_EDIT_REPOSITORY_ITEM(TqxEditRepositoryRadioGroupItem, TqxRadioGroupProperties)
QX_DEFINE_EDIT_REPOSITORY_ITEM(TqxEditRepositoryImageComboBoxItem, TqxImageComboBoxProperties)

void TqxEditRepositoryImageComboBoxItem::Notification(TComponent* AComponent, TOperation Operation) {
    // The base class sees each notification first, including those ignored below.
    TqxEditRepositoryItem::Notification(AComponent, Operation);
    // Leaves before Properties() is touched when this item is itself being torn down.
    if (Operation != opRemove || ComponentState().Contains(csDestroying)) return;
    TqxImageComboBoxProperties* properties = Properties();
    // Two separate tests, not an else: one image list may serve as both the normal and the large
    // images, and then both pointers have to be cleared.
    if (properties->Images() == AComponent) properties->SetImages(nullptr);
    if (properties->LargeImages() == AComponent) properties->SetLargeImages(nullptr);
}

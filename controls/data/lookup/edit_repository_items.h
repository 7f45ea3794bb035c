// Repository items of the editor kinds: each owns one properties object of its
// kind. Properties() answers it as that kind (EInvalidCast when another object
// sits there); SetProperties copies the given settings into it.
#pragma once

#include "controls/editcore/edit_repository.h"

// Declares one item class. The properties class is only forward declared, so users of this header
// don't pull in the editor headers; code that looks inside the properties must include the
// editor's own header. The member bodies come from QX_DEFINE_EDIT_REPOSITORY_ITEM in the .cpp.
#define QX_EDIT_REPOSITORY_ITEM(Name, PropertiesClass) \
    class PropertiesClass;                             \
    class Name : public TqxEditRepositoryItem {        \
        QV_CLASS(Name, TqxEditRepositoryItem)          \
    public:                                            \
        explicit Name(TComponent* AOwner);             \
        PropertiesClass* Properties() const;           \
        void SetProperties(PropertiesClass* Value);    \
    };

// Each row needs a row with the same two names in the .cpp. A class declared here without one
// compiles, but fails to link as soon as it is used.
QX_EDIT_REPOSITORY_ITEM(TqxEditRepositoryTextItem, TqxTextEditProperties)
QX_EDIT_REPOSITORY_ITEM(TqxEditRepositoryButtonItem, TqxButtonEditProperties)
QX_EDIT_REPOSITORY_ITEM(TqxEditRepositoryImageItem, TqxImageProperties)
QX_EDIT_REPOSITORY_ITEM(TqxEditRepositoryComboBoxItem, TqxComboBoxProperties)
QX_EDIT_REPOSITORY_ITEM(TqxEditRepositoryMaskItem, TqxMaskEditProperties)
QX_EDIT_REPOSITORY_ITEM(TqxEditRepositoryPopupItem, TqxPopupEditProperties)
QX_EDIT_REPOSITORY_ITEM(TqxEditRepositoryCalcItem, TqxCalcEditProperties)
QX_EDIT_REPOSITORY_ITEM(TqxEditRepositoryDateItem, TqxDateEditProperties)
QX_EDIT_REPOSITORY_ITEM(TqxEditRepositoryCurrencyItem, TqxCurrencyEditProperties)
QX_EDIT_REPOSITORY_ITEM(TqxEditRepositorySpinItem, TqxSpinEditProperties)
QX_EDIT_REPOSITORY_ITEM(TqxEditRepositoryMemoItem, TqxMemoProperties)
QX_EDIT_REPOSITORY_ITEM(TqxEditRepositoryBlobItem, TqxBlobEditProperties)
QX_EDIT_REPOSITORY_ITEM(TqxEditRepositoryCheckBoxItem, TqxCheckBoxProperties)
QX_EDIT_REPOSITORY_ITEM(TqxEditRepositoryTimeItem, TqxTimeEditProperties)
QX_EDIT_REPOSITORY_ITEM(TqxEditRepositoryMRUItem, TqxMRUEditProperties)
QX_EDIT_REPOSITORY_ITEM(TqxEditRepositoryHyperLinkItem, TqxHyperLinkEditProperties)
QX_EDIT_REPOSITORY_ITEM(TqxEditRepositoryRadioGroupItem, TqxRadioGroupProperties)

class TqxImageComboBoxProperties;

// Also lets go of an image list that is being destroyed.
class TqxEditRepositoryImageComboBoxItem : public TqxEditRepositoryItem {
    // Written out by hand because the macro has no room for an override. The .cpp still defines
    // the constructor and both accessors through its macro, so their signatures must stay as the
    // macro spells them.
    QV_CLASS(TqxEditRepositoryImageComboBoxItem, TqxEditRepositoryItem)
public:
    explicit TqxEditRepositoryImageComboBoxItem(TComponent* AOwner);
    TqxImageComboBoxProperties* Properties() const;
    void SetProperties(TqxImageComboBoxProperties* Value);

protected:
    // Acts on opRemove only, and compares AComponent with both image list pointers of the
    // properties.
    void Notification(TComponent* AComponent, TOperation Operation) override;
};

#undef QX_EDIT_REPOSITORY_ITEM

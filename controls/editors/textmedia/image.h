// TqxImage: the picture editor. Its value is a picture kept as its graphic's
// stream bytes in a string (image_value.h); it shows the picture fitted,
// centred or scrolled by its own bars, and edits it through a context menu, the
// clipboard keys and the picture file dialogs. A stored value its graphic class
// cannot read stays the value, shown as a placeholder with the reason, until the
// user replaces the picture.
#pragma once

#include <memory>

#include "controls/editcore/edit.h"
#include "controls/editcore/edit_properties.h"
#include "framework/vcl/bitmap.h"
#include "framework/vcl/picture.h"

class TPopupMenu;
class TImageList;
class TqxImageViewInfo;

QV_ENUM(TqxImageTransparency, gtDefault, gtOpaque, gtTransparent)
QV_ENUM(TqxPopupMenuItem, pmiCut, pmiCopy, pmiPaste, pmiDelete, pmiLoad, pmiSave, pmiCustom)
using TqxPopupMenuItems = TSet<TqxPopupMenuItem>;

using TqxImageAssignPictureEvent = TEvent<void(TObject* Sender, TPicture* Picture)>;
using TqxImageGraphicClassEvent =
    TEvent<void(TObject* AItem, Integer ARecordIndex, bool APastingFromClipboard, TGraphicClass& AGraphicClass)>;
using TqxImageEditGraphicClassEvent =
    TEvent<void(TObject* Sender, bool APastingFromClipboard, TGraphicClass& AGraphicClass)>;

// Which context-menu items show, and the custom item's caption and glyph.
class TqxPopupMenuLayout : public TPersistent {
    QV_CLASS(TqxPopupMenuLayout, TPersistent)
public:
    TqxPopupMenuLayout() = default;
    ~TqxPopupMenuLayout() override;

    void Assign(TPersistent* Source) override;

    TqxPopupMenuItems MenuItems() const { return menuItems_; }
    void SetMenuItems(TqxPopupMenuItems Value) { menuItems_ = Value; }
    String CustomMenuItemCaption() const { return customMenuItemCaption_; }
    void SetCustomMenuItemCaption(const String& Value) { customMenuItemCaption_ = Value; }
    // Made on first read.
    TBitmap* GetCustomMenuItemGlyph();
    // Nil frees the glyph; a bitmap is copied into it.
    void SetCustomMenuItemGlyph(TBitmap* Value);
    bool HasCustomMenuItemGlyph() const { return static_cast<bool>(glyph_); }

private:
    TqxPopupMenuItems menuItems_{pmiCut, pmiCopy, pmiPaste, pmiDelete, pmiLoad, pmiSave};
    String customMenuItemCaption_;
    std::unique_ptr<TBitmap> glyph_;
};

class TqxCustomImageProperties : public TqxCustomEditProperties {
    QV_CLASS(TqxCustomImageProperties, TqxCustomEditProperties)
public:
    // The height of a cell without an editor and without a picture.
    static constexpr Integer kContentHeightWithoutPicture = 15;

    explicit TqxCustomImageProperties(TPersistent* AOwner);
    ~TqxCustomImageProperties() override;

    void Assign(TPersistent* Source) override;

    String Caption() const { return caption_; }
    void SetCaption(const String& Value);
    bool Center() const { return center_; }
    void SetCenter(bool Value);
    String CustomFilter() const { return customFilter_; }
    void SetCustomFilter(const String& Value) { customFilter_ = Value; }
    TGraphicClass GraphicClass() const { return graphicClass_; }
    void SetGraphicClass(TGraphicClass Value);
    // The class's name; a name no registered class has is ignored, an empty one sets none.
    String GraphicClassName() const;
    void SetGraphicClassName(const String& Value);
    bool IsGraphicClassNameStored() const { return graphicClass_ != GetDefaultGraphicClass(); }
    TqxImageTransparency GraphicTransparency() const { return graphicTransparency_; }
    void SetGraphicTransparency(TqxImageTransparency Value);
    TqxPopupMenuLayout* PopupMenuLayout() const { return popupMenuLayout_.get(); }
    void SetPopupMenuLayout(TqxPopupMenuLayout* Value) { popupMenuLayout_->Assign(Value); }
    bool ShowFocusRect() const { return showFocusRect_; }
    void SetShowFocusRect(bool Value);
    bool Stretch() const { return stretch_; }
    void SetStretch(bool Value);

    TqxImageAssignPictureEvent OnAssignPicture;
    TNotifyEvent OnCustomClick;
    TqxImageGraphicClassEvent OnGetGraphicClass;

    // Operations of the class, in their order.
    virtual TGraphicClass GetDefaultGraphicClass() const;
    virtual TGraphicClass GetGraphicClass(TObject* AItem, Integer ARecordIndex, bool APastingFromClipboard);

    bool CanValidate() override { return true; }
    bool CanResetEditValue() override { return true; }
    Byte GetDataValueKind(bool) override { return 0; }
    Word GetCapabilityFlags() override;
    String GetDisplayText(const Variant& AEditValue, bool AFullText) override;
    TqxEditControlClass GetEditClass() const override;
    TClass GetViewDataClass() const override;
    TqxContainerViewInfoClass GetViewInfoClass() const override;
    void ValidateDisplayValue(Variant& ADisplayValue, TCaption& AErrorText, bool& AError,
                              IqxEditValidation* AEdit) override;

protected:
    void DefineProperties(TFiler* Filer) override;

private:
    void ReadIsGraphicClassNameEmpty(TReader* Reader);
    void WriteIsGraphicClassNameEmpty(TWriter* Writer);

    String caption_;
    bool center_ = true;
    String customFilter_;
    TGraphicClass graphicClass_;
    TqxImageTransparency graphicTransparency_ = gtDefault;
    std::unique_ptr<TqxPopupMenuLayout> popupMenuLayout_;
    bool showFocusRect_ = true;
    bool stretch_ = false;
};

class TqxImageProperties : public TqxCustomImageProperties {
    QV_CLASS(TqxImageProperties, TqxCustomImageProperties)
public:
    explicit TqxImageProperties(TPersistent* AOwner) : TqxCustomImageProperties(AOwner) {}
};

class TqxCustomImage : public TqxCustomEdit {
    QV_CLASS(TqxCustomImage, TqxCustomEdit)
public:
    explicit TqxCustomImage(TComponent* AOwner);
    ~TqxCustomImage() override;

    TqxCustomImageProperties* ActiveProperties() {
        return static_cast<TqxCustomImageProperties*>(GetActiveProperties());
    }
    TqxImageViewInfo* ImageViewInfo() const;
    TPicture* Picture() const { return picture_.get(); }
    void SetPicture(TPicture* Value) { picture_->Assign(Value); }
    UINT ClipboardFormat() const { return clipboardFormat_; }
    // The reason the stored value could not be read as a picture; empty when it could.
    const String& PictureLoadError() const { return loadError_; }
    // The context menu, made by the first right click (nil until then).
    TPopupMenu* ContextMenu() const { return contextMenu_.get(); }

    TqxImageEditGraphicClassEvent OnGetGraphicClass;

    // Operations of the class, in their order.
    virtual bool CanPasteFromClipboard();
    virtual void DoCustomClick();
    virtual TGraphicClass GetGraphicClass(bool APastingFromClipboard);

    void DoAssignPicture();
    void LoadPictureFromFile();
    void SavePictureToFile();
    // Fills, shows and enables the context menu's items for the present state.
    void PreparePopupMenu();
    // Runs a context-menu command by its tag, as a user action.
    void ExecuteMenuCommand(Integer ATag);

    Variant GetEditValue() override;
    void Clear() override;
    void CopyToClipboard() override;
    void CutToClipboard() override;
    void PasteFromClipboard() override;
    bool Focused() override;
    bool IsAutoHeight() override;
    bool IsAutoWidth() override { return true; }
    void PropertiesChanged(TObject* Sender) override;
    bool HasScrollBars() const override { return true; }
    void InitScrollBarsParameters() override;
    void Scroll(TScrollBarKind AScrollBarKind, TScrollCode AScrollCode, Integer& AScrollPos) override;
    void UpdateScrollBars() override;

protected:
    TqxCustomImage(TComponent* AOwner, TqxCustomEditPropertiesClass APropertiesClass);

    void InternalSetEditValue(const Variant& Value) override;
    // The bars are worked out again once the window gives the client area its size.
    void CreateWnd() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(WideChar& Key) override;
    void DoContextPopup(TPoint MousePos, bool& Handled) override;
    bool IsEditValueStored() override { return false; }

private:
    void InitializeImage();
    void PictureChanged(TObject* Sender);
    void MenuItemClick(TObject* Sender);
    void ApplyScrollPositions();
    void ResetScrollPositions();
    template <class F>
    void AsUserAction(F&& AAction);

    std::unique_ptr<TPicture> picture_;
    std::unique_ptr<TPopupMenu> contextMenu_;
    UINT clipboardFormat_ = 0;
    bool settingEditValue_ = false;
    bool dialogShowing_ = false;
    // A stored value that is no picture of the class: kept as the value until
    // the user replaces the picture.
    Variant undecodedValue_;
    String loadError_;
};

class TqxImage : public TqxCustomImage {
    QV_CLASS(TqxImage, TqxCustomImage)
public:
    explicit TqxImage(TComponent* AOwner);

    TqxImageProperties* Properties() const { return static_cast<TqxImageProperties*>(TqxCustomImage::Properties()); }
    TqxImageProperties* GetProperties() const { return Properties(); }
    void SetProperties(TqxImageProperties* Value) { TqxCustomImage::Properties()->Assign(Value); }
};

// The context menu's glyphs (cut, copy, paste, delete, load, save), made at start-up.
TImageList* MenuImages();

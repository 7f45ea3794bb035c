// TqxBlobEdit: the editor of a large value (text, picture, OLE object or raw
// data). It shows an icon of the kind and whether there is data, a fixed word or
// the first line of a text; its popup holds a memo or a picture editor with OK
// and Cancel (or Close) in the popup's system panel. The display part (the icon
// list, the texts, the view data and view info) is blob_edit_view_info.h.
#pragma once

#include <memory>

#include "controls/editors/buttonspin/push_button.h"
#include "controls/editors/dropdown/popup_edit.h"
#include "controls/editors/textmedia/image.h"
#include "controls/editors/textmedia/memo.h"

QV_ENUM(TqxBlobEditKind, bekAuto, bekMemo, bekPict, bekOle, bekBlob)
QV_ENUM(TqxBlobPaintStyle, bpsDefault, bpsIcon, bpsText)

class TqxCustomBlobEdit;

class TqxCustomBlobEditProperties : public TqxCustomPopupEditProperties {
    QV_CLASS(TqxCustomBlobEditProperties, TqxCustomPopupEditProperties)
public:
    explicit TqxCustomBlobEditProperties(TPersistent* AOwner);

    void Assign(TPersistent* Source) override;

    bool AlwaysSaveData() const { return alwaysSaveData_; }
    void SetAlwaysSaveData(bool Value) { alwaysSaveData_ = Value; }
    TqxBlobEditKind BlobEditKind() const { return blobEditKind_; }
    // Also makes the first button a drop-down one for a memo or picture, else an ellipsis.
    void SetBlobEditKind(TqxBlobEditKind Value);
    TqxBlobPaintStyle BlobPaintStyle() const { return blobPaintStyle_; }
    void SetBlobPaintStyle(TqxBlobPaintStyle Value);
    bool MemoAutoReplace() const { return memoAutoReplace_; }
    void SetMemoAutoReplace(bool Value) { memoAutoReplace_ = Value; }
    TEditCharCase MemoCharCase() const { return memoCharCase_; }
    void SetMemoCharCase(TEditCharCase Value) { memoCharCase_ = Value; }
    Integer MemoMaxLength() const { return memoMaxLength_; }
    void SetMemoMaxLength(Integer Value) { memoMaxLength_ = Value; }
    bool MemoOEMConvert() const { return memoOEMConvert_; }
    void SetMemoOEMConvert(bool Value) { memoOEMConvert_ = Value; }
    TScrollStyle MemoScrollBars() const { return memoScrollBars_; }
    void SetMemoScrollBars(TScrollStyle Value) { memoScrollBars_ = Value; }
    bool MemoWantReturns() const { return memoWantReturns_; }
    void SetMemoWantReturns(bool Value) { memoWantReturns_ = Value; }
    bool MemoWantTabs() const { return memoWantTabs_; }
    void SetMemoWantTabs(bool Value) { memoWantTabs_ = Value; }
    bool MemoWordWrap() const { return memoWordWrap_; }
    void SetMemoWordWrap(bool Value) { memoWordWrap_ = Value; }
    bool PictureAutoSize() const { return pictureAutoSize_; }
    void SetPictureAutoSize(bool Value) { pictureAutoSize_ = Value; }
    String PictureFilter() const { return pictureFilter_; }
    void SetPictureFilter(const String& Value) { pictureFilter_ = Value; }
    TGraphicClass PictureGraphicClass() const { return pictureGraphicClass_; }
    void SetPictureGraphicClass(TGraphicClass Value);
    String PictureGraphicClassName() const;
    // A name no registered class has is ignored; an empty one sets none.
    void SetPictureGraphicClassName(const String& Value);
    bool IsPictureGraphicClassNameStored() const { return pictureGraphicClass_ != GetDefaultGraphicClass(); }
    TqxImageTransparency PictureTransparency() const { return pictureTransparency_; }
    void SetPictureTransparency(TqxImageTransparency Value) { pictureTransparency_ = Value; }
    bool ShowExPopupItems() const { return showExPopupItems_; }
    void SetShowExPopupItems(bool Value) { showExPopupItems_ = Value; }
    bool ShowPicturePopup() const { return showPicturePopup_; }
    void SetShowPicturePopup(bool Value) { showPicturePopup_ = Value; }

    TqxImageAssignPictureEvent OnAssignPicture;
    TqxImageGraphicClassEvent OnGetGraphicClass;

    // Operations of the class, in their order.
    virtual TGraphicClass GetDefaultGraphicClass() const;

    TGraphicClass GetGraphicClass(TObject* AItem, Integer ARecordIndex, bool APastingFromClipboard);
    // The kind the editor works with: an automatic kind is the one the defaults
    // provider reports, or bekBlob without one; it stays automatic while the
    // provider has no data. The first button follows it.
    TqxBlobEditKind ResolveBlobEditKind();

    TqxEditControlClass GetEditClass() const override;
    TClass GetViewDataClass() const override;
    TqxContainerViewInfoClass GetViewInfoClass() const override;
    TqxCustomEditPopupWindowClass GetPopupWindowClass() const override;
    bool DropDownOnClick() override { return true; }
    bool IsEditValueValid(Variant&) override { return true; }
    bool AreChangeEventsSeparate() const override { return false; }
    Byte GetDisplayFormatOptions() override { return 0; }
    Word GetCapabilityFlags() override;
    Byte GetDataValueKind(bool) override;
    String GetDisplayText(const Variant& AEditValue, bool AFullText) override;
    bool CompareDisplayValues(const Variant& AEditValue1, const Variant& AEditValue2) override;

protected:
    void DefineProperties(TFiler* Filer) override;

private:
    bool alwaysSaveData_ = true;
    TqxBlobEditKind blobEditKind_ = bekAuto;
    TqxBlobPaintStyle blobPaintStyle_ = bpsIcon;
    bool memoAutoReplace_ = false;
    TEditCharCase memoCharCase_ = ecNormal;
    Integer memoMaxLength_ = 0;
    bool memoOEMConvert_ = false;
    TScrollStyle memoScrollBars_ = ssNone;
    bool memoWantReturns_ = true;
    bool memoWantTabs_ = true;
    bool memoWordWrap_ = true;
    bool pictureAutoSize_ = true;
    String pictureFilter_;
    TGraphicClass pictureGraphicClass_;
    TqxImageTransparency pictureTransparency_ = gtDefault;
    bool showExPopupItems_ = true;
    bool showPicturePopup_ = true;
};

class TqxBlobEditProperties : public TqxCustomBlobEditProperties {
    QV_CLASS(TqxBlobEditProperties, TqxCustomBlobEditProperties)
public:
    explicit TqxBlobEditProperties(TPersistent* AOwner) : TqxCustomBlobEditProperties(AOwner) {}
};

// What a key in the popup does: mrOk or mrCancel close it, 0 keeps it open; a
// closing key becomes 0 for the editor inside.
Integer BlobPopupKeyResult(Word& Key, TShiftState Shift, bool AEnterCloses, bool AAlwaysSaveData);

class TqxPopupMemo : public TqxMemo {
    QV_CLASS(TqxPopupMemo, TqxMemo)
public:
    explicit TqxPopupMemo(TComponent* AOwner) : TqxMemo(AOwner) {}
    TqxCustomBlobEdit* BlobEdit = nullptr;

protected:
    void KeyDown(Word& Key, TShiftState Shift) override;
    // The character of a key that closed the popup (Ctrl+Enter's line feed) is not typed.
    void KeyPress(WideChar& Key) override;

private:
    bool closingKey_ = false;
};

class TqxPopupImage : public TqxImage {
    QV_CLASS(TqxPopupImage, TqxImage)
public:
    explicit TqxPopupImage(TComponent* AOwner) : TqxImage(AOwner) {}
    TqxCustomBlobEdit* BlobEdit = nullptr;

protected:
    void KeyDown(Word& Key, TShiftState Shift) override;
};

class TqxBlobEditPopupWindow : public TqxPopupEditPopupWindow {
    QV_CLASS(TqxBlobEditPopupWindow, TqxPopupEditPopupWindow)
public:
    explicit TqxBlobEditPopupWindow(TControl* AOwnerControl) : TqxPopupEditPopupWindow(AOwnerControl) {}

    void ForwardChar(WideChar AKey) override;
};

class TqxCustomBlobEdit : public TqxCustomPopupEdit {
    QV_CLASS(TqxCustomBlobEdit, TqxCustomPopupEdit)
public:
    explicit TqxCustomBlobEdit(TComponent* AOwner);
    ~TqxCustomBlobEdit() override;

    TqxCustomBlobEditProperties* ActiveProperties() {
        return static_cast<TqxCustomBlobEditProperties*>(GetActiveProperties());
    }
    TqxCustomEdit* PopupEditor() const { return popupEditor_.get(); }
    TqxButton* OKButton() const { return okButton_.get(); }
    TqxButton* CancelButton() const { return cancelButton_.get(); }
    Integer PopupButtonWidth() const { return popupButtonWidth_; }

    TqxImageEditGraphicClassEvent OnGetGraphicClass;

    // Operations of the class, in their order.
    virtual void InitializePopupControl();
    virtual void DestroyPopupControls();
    virtual void PopupEditorEditing(TObject* Sender, bool& CanEdit);

    TGraphicClass GetGraphicClass(bool APastingFromClipboard);
    // The popup's closing key sets the popup window's result.
    void SetPopupResult(Integer AResult);

    void DoInitPopup() override;
    bool CanDropDown() override;
    TWinControl* GetPopupFocusedControl() override;
    void GetPopupContentSize(TSize& ASize) override;
    void PopupWindowClosed(TObject* Sender) override;
    void PreparePopupWindow() override;
    void PropertiesChanged(TObject* Sender) override;
    bool IsInnerEditShown() override { return false; }
    // Only a memo takes a text; while its popup is open the text goes to the popup memo and
    // the editor itself is not modified until the popup closes with it.
    void SetTextByUser(const String& Value) override;
    void SynchronizeDisplayValue() override;
    void SynchronizeEditValue() override {}
    // While the popup is open its memo and buttons follow the editor's colour and font.
    void ColorChanged() override;
    void FontChanged() override;

protected:
    TqxCustomBlobEdit(TComponent* AOwner, TqxCustomEditPropertiesClass APropertiesClass);

    void GetMessageText(String& AText) override;
    bool SetMessageText(const String& AText) override;

private:
    template <class T>
    T* EnsurePopupEditor();
    void CreatePopupButtons();
    std::unique_ptr<TqxButton> CreatePopupButton(const String& ACaption, Integer AHeight);
    void PopupEditorChanged(TObject* Sender);
    void PopupImageClosePopup(TObject* Sender, Integer AReason);
    void PopupImageGetGraphicClass(TObject* Sender, bool APastingFromClipboard, TGraphicClass& AGraphicClass);
    void PopupImagePropertiesGetGraphicClass(TObject* AItem, Integer ARecordIndex, bool APastingFromClipboard,
                                             TGraphicClass& AGraphicClass);
    void TakeValueFromPopup();
    void AssignPictureFromPopup();
    bool IsEditableNow();

    std::unique_ptr<TqxCustomEdit> popupEditor_;
    std::unique_ptr<TqxButton> okButton_;
    std::unique_ptr<TqxButton> cancelButton_;
    Integer popupButtonWidth_ = 0;
};

class TqxBlobEdit : public TqxCustomBlobEdit {
    QV_CLASS(TqxBlobEdit, TqxCustomBlobEdit)
public:
    explicit TqxBlobEdit(TComponent* AOwner);

    TqxBlobEditProperties* Properties() const {
        return static_cast<TqxBlobEditProperties*>(TqxCustomBlobEdit::Properties());
    }
    TqxBlobEditProperties* GetProperties() const { return Properties(); }
    void SetProperties(TqxBlobEditProperties* Value) { TqxCustomBlobEdit::Properties()->Assign(Value); }
};

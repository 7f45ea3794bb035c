// TqxCustomDropDownEdit: the base of the editors that open a popup window
// beside themselves. A mask editor that owns one edit popup window, opens it
// through a posted show request, closes it with a close reason, takes the
// popup's result into the value by that reason, remembers a size the user gave
// the popup and, for editors whose popup shows the lookup list, drives it.
// Its settings live in TqxCustomDropDownEditProperties.
//
// TqxEditPopupControlLookAndFeel: the look-and-feel the controls inside the
// popup follow; unassigned values come from the editor's buttons and style.
#pragma once

#include <memory>

#include "controls/editcore/mask_edit.h"
#include "controls/editors/dropdown/edit_popup_window.h"
#include "framework/vcl/forms.h"

class TBitmap;
class TqxCustomDropDownEdit;

using TqxCustomEditPopupWindowClass = TClassOf<TqxCustomEditPopupWindow, TControl*>;

class TqxCustomDropDownEditProperties : public TqxCustomMaskEditProperties {
    QV_CLASS(TqxCustomDropDownEditProperties, TqxCustomMaskEditProperties)
public:
    explicit TqxCustomDropDownEditProperties(TPersistent* AOwner);
    ~TqxCustomDropDownEditProperties() override;

    void Assign(TPersistent* Source) override;

    TBitmap* ButtonGlyph() const { return buttonGlyph_.get(); }
    void SetButtonGlyph(TBitmap* Value);
    bool ImmediateDropDown() const { return immediateDropDown_; }
    void SetImmediateDropDown(bool Value) { immediateDropDown_ = Value; }
    bool ImmediatePopup() const { return immediatePopup_; }
    void SetImmediatePopup(bool Value) { immediatePopup_ = Value; }
    TAlignment PopupAlignment() const;
    void SetPopupAlignment(TAlignment Value);
    bool PopupAutoSize() const { return popupAutoSize_; }
    void SetPopupAutoSize(bool Value) { popupAutoSize_ = Value; }
    bool PopupClientEdge() const { return popupClientEdge_; }
    void SetPopupClientEdge(bool Value);
    Integer PopupHeight() const { return popupHeight_; }
    void SetPopupHeight(Integer Value);
    Integer PopupMinHeight() const { return popupMinHeight_; }
    void SetPopupMinHeight(Integer Value);
    Integer PopupMinWidth() const { return popupMinWidth_; }
    void SetPopupMinWidth(Integer Value);
    bool PopupSizeable() const { return popupSizeable_; }
    void SetPopupSizeable(bool Value);
    bool PopupSysPanelStyle() const { return popupSysPanelStyle_; }
    void SetPopupSysPanelStyle(bool Value);
    Integer PopupWidth() const { return popupWidth_; }
    void SetPopupWidth(Integer Value);
    bool PostPopupValueOnTab() const { return postPopupValueOnTab_; }
    void SetPostPopupValueOnTab(bool Value) { postPopupValueOnTab_ = Value; }

    TqxPopupDirection PopupDirection() const { return popupDirection_; }
    TqxPopupAlignHorz PopupHorzAlignment() const { return popupHorzAlignment_; }
    TqxPopupAlignVert PopupVertAlignment() const { return popupVertAlignment_; }
    Integer GlyphButtonIndex() const { return glyphButtonIndex_; }

    // Operations of the class, in their order.
    virtual Integer GetDropDownButtonIndex() { return 0; }
    // A left press in the text area opens the popup.
    virtual bool DropDownOnClick() { return false; }
    // ImmediatePost posts after the popup window closed rather than inside CloseUp.
    virtual bool PostOnPopupClosed() { return false; }
    virtual TqxCustomEditPopupWindowClass GetPopupWindowClass() const;
    virtual bool IsPopupSizeAdjustable() { return true; }
    virtual bool PopupWindowCapturesFocus() { return false; }

    // Overrides.
    void Changed() override;
    TqxEditControlClass GetEditClass() const override;
    TClass GetViewDataClass() const override;
    bool UseLookupListInPopup() override { return true; }

    TCloseQueryEvent OnCloseQuery;
    TNotifyEvent OnCloseUp;
    TNotifyEvent OnInitPopup;
    TNotifyEvent OnPopup;

protected:
    // Descendants with an assigned-values class of their own pass it here.
    TqxCustomDropDownEditProperties(TPersistent* AOwner, TqxCustomEditPropertiesValuesClass AValuesClass);
    // The button that shows ButtonGlyph.
    void SetGlyphButtonIndex(Integer AValue) { glyphButtonIndex_ = AValue; }

private:
    void GlyphChanged(TObject*) { Changed(); }

    std::unique_ptr<TBitmap> buttonGlyph_;
    bool changing_ = false;
    Integer glyphButtonIndex_ = 0;
    bool immediateDropDown_ = true;
    bool immediatePopup_ = false;
    Byte popupAlignment_ = 0;  // left 0, centre 1, right 2
    bool popupAutoSize_ = true;
    bool popupClientEdge_ = false;
    TqxPopupDirection popupDirection_ = podVertical;
    Integer popupHeight_ = 0;
    TqxPopupAlignHorz popupHorzAlignment_ = phaLeft;
    Integer popupMinHeight_ = 0;
    Integer popupMinWidth_ = 0;
    bool popupSizeable_ = false;
    bool popupSysPanelStyle_ = false;
    TqxPopupAlignVert popupVertAlignment_ = pvaBottom;
    Integer popupWidth_ = 0;
    bool postPopupValueOnTab_ = false;
};

// What an in-place drop-down editor keeps across activations.
class TqxCustomDropDownEditData : public TqxCustomEditData {
    QV_CLASS(TqxCustomDropDownEditData, TqxCustomEditData)
public:
    explicit TqxCustomDropDownEditData(TqxCustomEdit* AEdit) : TqxCustomEditData(AEdit) {}

    bool SizeRemembered = false;
    Integer PopupWidth = 0;
    Integer PopupHeight = 0;
};

class TqxCustomDropDownEditViewData : public TqxCustomTextEditViewData {
    QV_CLASS(TqxCustomDropDownEditViewData, TqxCustomTextEditViewData)
public:
    using TqxCustomTextEditViewData::TqxCustomTextEditViewData;

    bool PopupOpen = false;
    bool HotPopup = false;

    void Calculate(TqxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, Integer Button, TShiftState Shift,
                   TqxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) override;
    bool CanPressButton(TqxCustomEditViewInfo* AViewInfo, Integer AButtonVisibleIndex) override;
};

// The inner edit: no hint while the popup is open.
class TqxCustomDropDownInnerEdit : public TqxCustomInnerTextEdit {
    QV_CLASS(TqxCustomDropDownInnerEdit, TqxCustomInnerTextEdit)
public:
    explicit TqxCustomDropDownInnerEdit(TComponent* AOwner) : TqxCustomInnerTextEdit(AOwner) {}

protected:
    void Dispatch(TMessage& Message) override;
};

class TqxEditPopupControlLookAndFeel : public TqxLookAndFeel {
    QV_CLASS(TqxEditPopupControlLookAndFeel, TqxLookAndFeel)
public:
    explicit TqxEditPopupControlLookAndFeel(TqxCustomDropDownEdit* AEdit);
    // Re-resolves Kind and NativeStyle and tells the linked look-and-feels what changed.
    void Synchronize();

protected:
    TqxLookAndFeelKind ResolveKind() const override;
    bool ResolveNativeStyle() const override;

private:
    TqxCustomDropDownEdit* edit_;
};

// Private message to the editor: the lookup list follows a pasted text.
constexpr UINT CM_QX_SYNCLOOKUPAFTERPASTE = 0x806C;

class TqxCustomDropDownEdit : public TqxCustomMaskEdit, public IqxEditPopupWindowOwner {
    QV_CLASS(TqxCustomDropDownEdit, TqxCustomMaskEdit)
public:
    ~TqxCustomDropDownEdit() override;

    TqxCustomDropDownEditProperties* ActiveProperties() {
        return static_cast<TqxCustomDropDownEditProperties*>(GetActiveProperties());
    }
    TqxCustomEditPopupWindow* PopupWindow() const { return popupWindow_.get(); }
    TqxEditPopupControlLookAndFeel* PopupControlsLookAndFeel() const { return popupLookAndFeel_.get(); }
    TqxPopupCloseReason CloseReason() const { return closeReason_; }
    bool DroppedDown() const { return HasPopupWindow(); }
    // Opens (through a posted request) or closes (pcrOther) the popup.
    void SetDroppedDown(bool AValue);
    // The list ignores its next mouse move.
    bool SkipListMouseMove() const { return skipListMouseMove_; }
    void SetSkipListMouseMove(bool AValue) { skipListMouseMove_ = AValue; }
    bool HotPopup() const { return hotPopup_; }
    bool UserResizedPopup() const { return userResized_; }
    // A show request waits in the popup window's queue.
    bool IsPopupRequestPending();
    // Drops a waiting show request; its close-up handling still runs.
    void CancelPendingPopup();

    // Operations of the class, in their order.
    virtual bool CanDropDown() { return false; }
    void CloseUp(TqxPopupCloseReason AReason) override;
    virtual void CreatePopupWindow();
    virtual void DoInitPopup();
    virtual void DoPopup();
    // Opens the popup after the current message; nothing when the window is not visible.
    virtual void DropDown();
    virtual void PopupContentChanged() {}
    virtual TWinControl* GetPopupFocusedControl();
    void GetPopupContentSize(TSize& ASize) override = 0;
    virtual void InitializeLookupList();
    virtual void SetupPopupWindow();
    virtual void PopupLookAndFeelChanged(TqxLookAndFeel*, TqxLookAndFeelValues) {}
    void SetPopupContentBounds(const TRect& R) override;
    virtual void PreparePopupWindow();

    // Handlers installed on the popup window.
    virtual void PopupWindowCloseQuery(TObject* Sender, bool& CanClose);
    virtual void PopupWindowClosed(TObject* Sender);
    virtual void PopupWindowClosing(TObject*) {}
    virtual void PopupWindowShowed(TObject* Sender);
    virtual void PopupWindowShowing(TObject*) {}

    void GetPopupOwnerRect(TRect& R) override;
    void DoCloseQuery(bool& CanClose);
    void DoCloseUp();

    // IqxEditPopupWindowOwner
    bool IsPopupSizeAdjustable() override { return ActiveProperties()->IsPopupSizeAdjustable(); }
    TqxLookAndFeelKind PopupLookAndFeelKind() override { return popupLookAndFeel_->GetKind(); }
    IqxTextEditLookupData* PopupLookupList() override;
    void PopupResizedByUser() override;
    bool PopupSizeRemembered() override { return sizeRemembered_; }

    // Overrides.
    bool HasPopupWindow() const override;
    bool Focused() override;
    void Activate(TqxCustomEditData*& AEditData) override;
    void ActivateByKey(WideChar Key, TqxCustomEditData*& AEditData) override;
    void ActivateByMouse(TShiftState Shift, Integer X, Integer Y, TqxCustomEditData*& AEditData) override;
    bool Deactivate() override;
    void FocusChanged() override;
    void ContainerStyleChanged(TObject* Sender) override;
    TqxCustomEditViewData* CreateViewData() override;
    void DoButtonDown(Integer AButtonVisibleIndex) override;
    void DoEditKeyDown(Word& Key, TShiftState Shift) override;
    void DoEditKeyPress(WideChar& Key) override;
    void BeforeTabNavigation(TShiftState Shift) override;
    bool RefreshViewState(const TPoint& P, Integer AButton, TShiftState AShift, bool AIsMouseEvent) override;
    bool CanSendActivationKey(WideChar AKey) override;
    bool IsEditorKey(Word Key, TShiftState Shift) override;
    void PropertiesChanged(TObject* Sender) override;
    void PasteFromClipboard() override;
    bool CanChangeLookupItem(bool AByMouseWheel) override;
    TqxCustomEditDataClass GetEditDataClass() const override {
        return TqxCustomEditDataClass::Of<TqxCustomDropDownEditData>();
    }
    void InitializeEditData() override;
    TqxContainerStyleValues GetIgnoredStyleValues() const override { return 0; }

protected:
    TqxCustomDropDownEdit(TComponent* AOwner, TqxCustomEditPropertiesClass APropertiesClass,
                          TqxInnerEditClass AInnerEditClass = nullptr);

    void BeforeDestruction() override;
    void CreateHandle() override;
    void DestroyWnd() override;
    // Docking closes the popup first.
    void DoStartDock(TObject*& DragObject) override;
    void DoExit() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) override;
    void Dispatch(TMessage& Message) override;
    virtual void SyncLookupAfterPaste();
    void UpdateHotPopupState();
    // The reason the next closing reports, for closings that do not pass through CloseUp.
    void SetCloseReason(TqxPopupCloseReason AReason) { closeReason_ = AReason; }
    TqxCustomDropDownEditData* DropDownEditData() const;

private:
    void InitializeDropDownEdit();
    void ClearPopupWindowEvents();

    std::unique_ptr<TqxCustomEditPopupWindow> popupWindow_;
    std::unique_ptr<TqxEditPopupControlLookAndFeel> popupLookAndFeel_;
    TqxPopupCloseReason closeReason_ = pcrOther;
    bool userResized_ = false;
    bool sizeRemembered_ = false;
    bool hotPopup_ = false;
    bool activatingByMouse_ = false;
    bool skipListMouseMove_ = false;
    bool initialized_ = false;
};

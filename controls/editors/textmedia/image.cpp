// TqxCustomImageProperties, TqxCustomImage and TqxImage, the context menu with
// its glyphs, and the registration of the "Image" kind.
#include "controls/editors/textmedia/image.h"

#include "controls/editcore/edit_repository.h"
#include "controls/editcore/edit_texts.h"
#include "controls/editors/dropdown/edit_popup_window.h"
#include "controls/editors/textmedia/image_value.h"
#include "controls/editors/textmedia/image_view_info.h"
#include "controls/foundation/class_registries.h"
#include "controls/foundation/scroll_bar.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/exceptions.h"
#include "framework/rtl/filer.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/units.h"
#include "framework/vcl/application.h"
#include "framework/vcl/clipboard.h"
#include "framework/vcl/dialogs.h"
#include "framework/vcl/icon.h"
#include "framework/vcl/image_list.h"
#include "framework/vcl/jpeg_image.h"
#include "framework/vcl/menus.h"
#include "framework/vcl/metafile.h"

namespace {

// Implements the picture editor: its settings, the control itself, its context menu and its
// published properties. A value set from outside is decoded into picture_, and a change of that
// picture comes back through PictureChanged, which updates the value field, the modified flags and
// the scroll bars. Keys and menu commands run inside AsUserAction, so PictureChanged can tell the
// user's change from one made by code, while settingEditValue_ marks a value that is just being
// loaded. The view info paints from the same picture without owning it, and gets its scroll
// offsets from ApplyScrollPositions.
std::unique_ptr<TImageList> menuImages;

// The bitmap resources of the glyphs: cut, copy, paste, delete, load, save
// (editor_bitmaps.rc).
constexpr Integer kFirstMenuImage = 5000;
// The list indexes 0 to 5 are also the tags of the menu commands in PreparePopupMenu, so the order
// of the bitmaps must match that of the commands.
constexpr Integer kMenuImageCount = 6;

void StartImage() {
    EditorPropertiesRegistry()->Register(TqxImageProperties::StaticClass(), GetEditText(sqxSEditRepositoryImageItem));
}

void StopImage() { menuImages.reset(); }

// Positions of the context menu's items; separators after Delete and Save.
enum TMenuPosition { mpCut, mpCopy, mpPaste, mpDelete, mpSeparator1, mpLoad, mpSave, mpSeparator2, mpCustom };

}  // namespace

// The registration stays until the registry itself goes.
QV_UNIT(kUnitEditors + 61, EditorsImage, StartImage, StopImage);

// Read from the resources when a context menu first shows them.
TImageList* MenuImages() {
    if (menuImages) return menuImages.get();
    auto images = std::make_unique<TImageList>(nullptr);
    bool sized = false;
    for (Integer id = kFirstMenuImage; id < kFirstMenuImage + kMenuImageCount; ++id) {
        TBitmap glyph;
        glyph.LoadFromResourceID(GetModuleHandleW(nullptr), id);
        // The first glyph fixes the cell size, before anything is added to the list.
        if (!sized) {
            images->SetWidth(glyph.Width());
            images->SetHeight(glyph.Height());
            sized = true;
        }
        images->AddMasked(&glyph, clDefault);
    }
    // Handed over only when complete, so an exception while loading leaves no half-filled list
    // behind.
    menuImages = std::move(images);
    return menuImages.get();
}

// --- TqxPopupMenuLayout ---------------------------------------------------------------------

TqxPopupMenuLayout::~TqxPopupMenuLayout() = default;

void TqxPopupMenuLayout::Assign(TPersistent* Source) {
    auto* source = dynamic_cast<TqxPopupMenuLayout*>(Source);
    if (!source) {
        TPersistent::Assign(Source);
        return;
    }
    menuItems_ = source->menuItems_;
    customMenuItemCaption_ = source->customMenuItemCaption_;
    // Reads the source's field rather than its getter, which would create an empty bitmap in the
    // source. A null glyph clears the one here.
    SetCustomMenuItemGlyph(source->glyph_.get());
}

// Creates the bitmap on first request, so a caller gets an object it can fill and the layout keeps
// owning it. To learn whether there is a glyph, ask HasCustomMenuItemGlyph instead.
TBitmap* TqxPopupMenuLayout::GetCustomMenuItemGlyph() {
    if (!glyph_) glyph_ = std::make_unique<TBitmap>();
    return glyph_.get();
}

// The layout copies the image into its own bitmap and the caller keeps Value; null removes the
// glyph.
void TqxPopupMenuLayout::SetCustomMenuItemGlyph(TBitmap* Value) {
    if (!Value) {
        glyph_.reset();
        return;
    }
    GetCustomMenuItemGlyph()->Assign(Value);
}

QV_DEFINE_CLASS(TqxPopupMenuLayout) {
    using L = TqxPopupMenuLayout;
    // A property equal to its stated default is not streamed, so this set has to agree with the
    // starting value of the field. The custom item is left out of it.
    c.Property(L"MenuItems", &L::MenuItems, &L::SetMenuItems)
        .Default(TqxPopupMenuItems{pmiCut, pmiCopy, pmiPaste, pmiDelete, pmiLoad, pmiSave});
    c.Property(L"CustomMenuItemCaption", &L::CustomMenuItemCaption, &L::SetCustomMenuItemCaption);
    c.Property(L"CustomMenuItemGlyph", &L::GetCustomMenuItemGlyph, &L::SetCustomMenuItemGlyph)
        .Stored(&L::HasCustomMenuItemGlyph);
}

// --- TqxCustomImageProperties ---------------------------------------------------------------

TqxCustomImageProperties::TqxCustomImageProperties(TPersistent* AOwner)
    : TqxCustomEditProperties(AOwner), popupMenuLayout_(std::make_unique<TqxPopupMenuLayout>()) {
    // A virtual call in a constructor reaches this class's version, so an override of
    // GetDefaultGraphicClass in a derived class has no effect here.
    graphicClass_ = GetDefaultGraphicClass();
}

TqxCustomImageProperties::~TqxCustomImageProperties() = default;

void TqxCustomImageProperties::Assign(TPersistent* Source) {
    auto* source = dynamic_cast<TqxCustomImageProperties*>(Source);
    if (!source) {
        TqxCustomEditProperties::Assign(Source);
        return;
    }
    // Each setter below may call Changed; the update bracket holds them together, and the scope
    // guard closes it even if one throws.
    BeginUpdate();
    TScopeExit done([&] { EndUpdate(); });
    TqxCustomEditProperties::Assign(Source);
    SetCaption(source->Caption());
    SetCenter(source->Center());
    SetCustomFilter(source->CustomFilter());
    SetGraphicClass(source->GraphicClass());
    SetGraphicTransparency(source->GraphicTransparency());
    SetPopupMenuLayout(source->PopupMenuLayout());
    SetShowFocusRect(source->ShowFocusRect());
    SetStretch(source->Stretch());
    // The events are plain fields, so copying them does not call Changed.
    OnAssignPicture = source->OnAssignPicture;
    OnCustomClick = source->OnCustomClick;
    OnGetGraphicClass = source->OnGetGraphicClass;
}

void TqxCustomImageProperties::SetCaption(const String& Value) {
    if (caption_ == Value) return;
    caption_ = Value;
    Changed();
}

void TqxCustomImageProperties::SetCenter(bool Value) {
    if (center_ == Value) return;
    center_ = Value;
    Changed();
}

void TqxCustomImageProperties::SetGraphicClass(TGraphicClass Value) {
    if (graphicClass_ == Value) return;
    graphicClass_ = Value;
    Changed();
}

String TqxCustomImageProperties::GraphicClassName() const {
    return graphicClass_ ? graphicClass_.ClassName() : String();
}

// An empty name sets no class, while a name that is not found leaves the present class as it is.
void TqxCustomImageProperties::SetGraphicClassName(const String& Value) {
    if (Value.empty()) {
        SetGraphicClass(nullptr);
        return;
    }
    if (TGraphicClass found = FindGraphicClass(Value)) SetGraphicClass(found);
}

void TqxCustomImageProperties::SetGraphicTransparency(TqxImageTransparency Value) {
    if (graphicTransparency_ == Value) return;
    graphicTransparency_ = Value;
    Changed();
}

void TqxCustomImageProperties::SetShowFocusRect(bool Value) {
    if (showFocusRect_ == Value) return;
    showFocusRect_ = Value;
    Changed();
}

void TqxCustomImageProperties::SetStretch(bool Value) {
    if (stretch_ == Value) return;
    stretch_ = Value;
    Changed();
}

// Gives the first registered class, or a null class when none is registered.
TGraphicClass TqxCustomImageProperties::GetDefaultGraphicClass() const {
    const auto& classes = RegisteredGraphicClasses();
    return classes.empty() ? TGraphicClass() : classes.front();
}

// With no class set, a paste starts from TBitmap and a load from none. The event runs last and may
// replace the result, even with null.
TGraphicClass TqxCustomImageProperties::GetGraphicClass(TObject* AItem, Integer ARecordIndex,
                                                        bool APastingFromClipboard) {
    TGraphicClass result = graphicClass_;
    if (!result && APastingFromClipboard) result = TGraphicClass::Of<TBitmap>();
    OnGetGraphicClass(AItem, ARecordIndex, APastingFromClipboard, result);
    return result;
}

Word TqxCustomImageProperties::GetCapabilityFlags() { return TqxCustomEditProperties::GetCapabilityFlags() | 2 | 4; }

// The caption stands for a picture of any kind; only Null gives an empty text.
String TqxCustomImageProperties::GetDisplayText(const Variant& AEditValue, bool) {
    return VarIsNull(AEditValue) ? String() : caption_;
}

TqxEditControlClass TqxCustomImageProperties::GetEditClass() const { return TqxEditControlClass::Of<TqxImage>(); }

TClass TqxCustomImageProperties::GetViewDataClass() const { return TqxImageViewData::StaticClass(); }

TqxContainerViewInfoClass TqxCustomImageProperties::GetViewInfoClass() const {
    return TqxContainerViewInfoClass::Of<TqxImageViewInfo>();
}

// A picture the user changed fires OnAssignPicture when the editor validates it;
// no OnValidate runs.
void TqxCustomImageProperties::ValidateDisplayValue(Variant&, TCaption&, bool&, IqxEditValidation* AEdit) {
    auto* image = dynamic_cast<TqxCustomImage*>(AEdit);
    if (!image) return;
    {
        // The handler gets the live picture and may change it, so value changes are locked for
        // just this call and unlocked even if it throws.
        image->LockEditValueChanging(true);
        TScopeExit unlock([&] { image->LockEditValueChanging(false); });
        image->DoAssignPicture();
    }
    // DoEditing has to run with the modified flag down. The flags are saved first, and the guard
    // brings them back when the method ends.
    image->PushModifiedFlags();
    TScopeExit pop([&] { image->PopModifiedFlags(); });
    image->SetModifiedFlag(false);
    image->DoEditing();
}

void TqxCustomImageProperties::DefineProperties(TFiler* Filer) {
    TqxCustomEditProperties::DefineProperties(Filer);
    // An empty class name is not written; this says that it is empty.
    Filer->DefineProperty(
        L"IsGraphicClassNameEmpty",
        [this](TReader* Reader) {
            // The constructor sets a default class, so without this entry an editor saved with no
            // class would load with the default one. The entry is written only while graphicClass_
            // is null.
            if (Reader->ReadBoolean()) SetGraphicClass(nullptr);
        },
        [](TWriter* Writer) { Writer->WriteBoolean(true); }, !graphicClass_);
}

QV_DEFINE_CLASS(TqxCustomImageProperties) {
    using P = TqxCustomImageProperties;
    c.Constructor<TPersistent*>();
    c.Declare(L"Caption", &P::Caption, &P::SetCaption);
    c.Declare(L"Center", &P::Center, &P::SetCenter).Default(true);
    c.Declare(L"CustomFilter", &P::CustomFilter, &P::SetCustomFilter);
    c.Declare(L"GraphicClassName", &P::GraphicClassName, &P::SetGraphicClassName).Stored(&P::IsGraphicClassNameStored);
    c.Declare(L"GraphicTransparency", &P::GraphicTransparency, &P::SetGraphicTransparency).Default(gtDefault);
    c.Declare(L"PopupMenuLayout", &P::PopupMenuLayout, &P::SetPopupMenuLayout);
    c.Declare(L"ShowFocusRect", &P::ShowFocusRect, &P::SetShowFocusRect).Default(true);
    c.Declare(L"Stretch", &P::Stretch, &P::SetStretch).Default(false);
    c.Declare(L"OnAssignPicture", &P::OnAssignPicture, &P::OnAssignPicture);
    c.Declare(L"OnCustomClick", &P::OnCustomClick, &P::OnCustomClick);
    c.Declare(L"OnGetGraphicClass", &P::OnGetGraphicClass, &P::OnGetGraphicClass);
}

// Publishes what the base classes declare, including the names declared just above, so a renamed
// property has to be changed in both places.
QV_DEFINE_CLASS(TqxImageProperties) {
    c.Constructor<TPersistent*>();
    c.Publish({L"AssignedValues", L"Caption", L"Center", L"CustomFilter", L"GraphicClassName", L"GraphicTransparency"});
    c.Publish(L"ImmediatePost").Default(false);
    c.Publish({L"PopupMenuLayout", L"ReadOnly", L"ShowFocusRect", L"Stretch", L"OnAssignPicture", L"OnChange",
               L"OnCustomClick", L"OnEditValueChanged", L"OnGetGraphicClass"});
}

// --- TqxCustomImage ---------------------------------------------------------------------------

TqxCustomImage::TqxCustomImage(TComponent* AOwner)
    : TqxCustomImage(AOwner, TqxCustomEditPropertiesClass::Of<TqxCustomImageProperties>()) {}

TqxCustomImage::TqxCustomImage(TComponent* AOwner, TqxCustomEditPropertiesClass APropertiesClass)
    : TqxCustomEdit(AOwner, APropertiesClass) {
    InitializeImage();
}

void TqxCustomImage::InitializeImage() {
    // AutoSize goes off before the bounds are set, so that the starting size of 140 by 100 is not
    // adjusted to an empty picture.
    SetAutoSize(false);
    SetBounds(Left(), Top(), 140, 100);
    // CanPasteFromClipboard falls back to this format when the graphic class is none of those it
    // knows.
    clipboardFormat_ = CF_PICTURE;
    picture_ = std::make_unique<TPicture>();
    picture_->OnChange = TNotifyEvent(this, &TqxCustomImage::PictureChanged);
    // The view info only borrows the picture; the destructor takes the pointer back before
    // picture_ is freed.
    if (TqxImageViewInfo* vi = ImageViewInfo()) vi->SetSharedPicture(picture_.get());
}

// The base class destructor runs after picture_ is gone, so the view info must drop its pointer
// here. OnChange is cleared so that freeing the picture cannot call back into a partly destroyed
// editor.
TqxCustomImage::~TqxCustomImage() {
    contextMenu_.reset();
    if (TqxImageViewInfo* vi = ImageViewInfo()) vi->SetSharedPicture(nullptr);
    picture_->OnChange = TNotifyEvent();
}

TqxImageViewInfo* TqxCustomImage::ImageViewInfo() const { return dynamic_cast<TqxImageViewInfo*>(ViewInfo()); }

// Runs an action with UserAction on. The earlier state is restored rather than set to false, so a
// nested call does not end the outer one's user action, and an exception does not leave the flag
// on.
template <class F>
void TqxCustomImage::AsUserAction(F&& AAction) {
    const bool previous = UserAction();
    SetUserAction(true);
    TScopeExit restore([&] { SetUserAction(previous); });
    AAction();
}

// A value that could not be decoded leaves the picture empty, but its raw data is still returned
// here, so reading the value back does not lose it. Null means there is neither a picture nor such
// data.
Variant TqxCustomImage::GetEditValue() {
    if (PictureHasNoGraphic(picture_.get())) return undecodedValue_.IsEmpty() ? Null : undecodedValue_;
    return PictureToBlobValue(picture_.get());
}

void TqxCustomImage::InternalSetEditValue(const Variant& Value) {
    // Assigning the picture below can call PictureChanged, which must not treat a loaded value as
    // a new picture. The guard lowers the modified flag before it ends this state.
    settingEditValue_ = true;
    TScopeExit done([&] {
        SetModifiedFlag(false);
        settingEditValue_ = false;
    });
    // Forget the last failure first, or GetEditValue could return the old raw data during this
    // load.
    undecodedValue_ = Unassigned;
    loadError_.clear();
    // Picture data comes as a string variant; Null and any other type empty the picture.
    if (!VarIsStr(Value)) {
        picture_->Assign(nullptr);
        SetEditValueField(Null);
        return;
    }
    const TqxPictureLoadResult loaded = LoadPictureFromBlobValue(picture_.get(), GetGraphicClass(false), Value);
    // On failure the raw value and the error text are kept. The field is set again because a
    // change of the picture during the attempt would have stored Null, with undecodedValue_ still
    // unassigned at that time.
    if (!loaded.Loaded) {
        undecodedValue_ = Value;
        loadError_ = loaded.ErrorText;
        SetEditValueField(Value);
        if (HandleAllocated()) Invalidate();
    }
}

// An in-place editor asks the event of its properties, with no item and record -1. A standalone
// one takes the class from the properties but asks its own event, so the event of the properties
// does not run.
TGraphicClass TqxCustomImage::GetGraphicClass(bool APastingFromClipboard) {
    if (IsInplace()) return ActiveProperties()->GetGraphicClass(nullptr, -1, APastingFromClipboard);
    TGraphicClass result = ActiveProperties()->GraphicClass();
    if (!result && APastingFromClipboard) result = TGraphicClass::Of<TBitmap>();
    OnGetGraphicClass(this, APastingFromClipboard, result);
    return result;
}

void TqxCustomImage::PictureChanged(TObject*) {
    // The value field follows the picture, so EditValue reads what GetEditValue gives.
    SetEditValueField(GetEditValue());
    {
        LockChangeEvents(true);
        TScopeExit unlock([&] { LockChangeEvents(false); });
        TqxCustomImageProperties* properties = ActiveProperties();
        if (properties->GraphicTransparency() != gtDefault && !PictureHasNoGraphic(picture_.get())) {
            // Changing the transparency of the graphic can itself fire OnChange. The handler is
            // taken off meanwhile, or this method would call itself again.
            const TNotifyEvent handler = picture_->OnChange;
            picture_->OnChange = TNotifyEvent();
            TScopeExit restore([&] { picture_->OnChange = handler; });
            picture_->Graphic()->SetTransparent(properties->GraphicTransparency() == gtTransparent);
        }
        // A new picture starts at its top left corner, as offsets from the last one may lie
        // outside it.
        if (!IsLoading()) {
            ResetScrollPositions();
            AdjustInnerControl();
        }
        if (!settingEditValue_) {
            // The user's picture replaces a value that could not be read.
            undecodedValue_ = Unassigned;
            loadError_.clear();
            // Only a change made inside AsUserAction counts as the user's; code that assigns
            // Picture still reaches HandleChange, but without this flag.
            if (UserAction()) SetUserModifiedFlag(true);
            HandleChange();
            RefreshContainer(false);
        }
        // The conditions are tested in order, so the entered value is checked only when immediate
        // posting is on and possible, and committed only if the check passes.
        if (properties->ImmediatePost() && CanPostEditValue() && CheckEnteredValue(true)) CommitEditValue(false);
    }
    UpdateScrollBars();
}

void TqxCustomImage::PropertiesChanged(TObject* Sender) {
    if (IsInnerEditUnavailable()) return;
    // Takes the picture through the same steps as a new one, so that a changed transparency
    // reaches the graphic and the layout is worked out again.
    PictureChanged(nullptr);
    UpdateScrollBars();
    TqxCustomEdit::PropertiesChanged(Sender);
}

// The handler of the editor's own properties runs first. With a repository item the handler of the
// active properties runs too, and sees the picture as the first one left it.
void TqxCustomImage::DoAssignPicture() {
    static_cast<TqxCustomImageProperties*>(Properties())->OnAssignPicture(this, picture_.get());
    if (RepositoryItem()) ActiveProperties()->OnAssignPicture(this, picture_.get());
}

void TqxCustomImage::DoCustomClick() {
    static_cast<TqxCustomImageProperties*>(Properties())->OnCustomClick(this);
    if (RepositoryItem()) ActiveProperties()->OnCustomClick(this);
}

// A file dialog takes the real focus away; the editor still counts as focused until it closes.
bool TqxCustomImage::Focused() { return dialogShowing_ || TqxCustomEdit::Focused(); }

// Without a picture there is no height to follow, so the editor keeps its own.
bool TqxCustomImage::IsAutoHeight() { return TqxCustomEdit::IsAutoHeight() && !PictureHasNoGraphic(picture_.get()); }

// --- Clipboard and commands ----------------------------------------------------------------------

void TqxCustomImage::Clear() {
    // If editing is refused the picture stays. Otherwise dropping the graphic reaches
    // PictureChanged through OnChange.
    if (DoEditing()) picture_->SetGraphic(nullptr);
}

void TqxCustomImage::CopyToClipboard() {
    TGraphic* graphic = picture_->Graphic();
    if (PictureHasNoGraphic(picture_.get())) return;
    // A JPEG is offered as its decoded bitmap, the form that other programs and PasteFromClipboard
    // can read as CF_BITMAP.
    if (auto* jpeg = dynamic_cast<TJPEGImage*>(graphic)) {
        Clipboard()->Assign(jpeg->Bitmap());
    } else if (dynamic_cast<TBitmap*>(graphic)) {
        Clipboard()->Assign(picture_.get());
    } else {
        // Other graphics go as their drawing.
        TBitmap bitmap;
        bitmap.SetSize(graphic->Width(), graphic->Height());
        // The drawing may not cover its whole rectangle, so the bitmap is filled with white first.
        bitmap.Canvas()->Brush()->SetColor(clWhite);
        bitmap.Canvas()->FillRect(TRect(0, 0, graphic->Width(), graphic->Height()));
        bitmap.Canvas()->Draw(0, 0, graphic);
        Clipboard()->Assign(&bitmap);
    }
}

// Copies first, because Clear drops the graphic. When editing is refused the copy is still made
// and the picture stays.
void TqxCustomImage::CutToClipboard() {
    CopyToClipboard();
    Clear();
}

void TqxCustomImage::PasteFromClipboard() {
    // The clipboard is tested first, so that editing does not start when there is nothing to
    // paste.
    if (!CanPasteFromClipboard() || !DoEditing()) return;
    if (!Clipboard()->HasFormat(CF_BITMAP)) {
        picture_->Assign(Clipboard());
        return;
    }
    // Passing true lets the event choose another class for a paste. For JPEG the clipboard bitmap
    // is converted and compressed before the picture gets it; for other classes it stays a bitmap.
    if (GetGraphicClass(true) == TGraphicClass::Of<TJPEGImage>()) {
        TBitmap bitmap;
        bitmap.Assign(Clipboard());
        TJPEGImage jpeg;
        jpeg.Assign(&bitmap);
        jpeg.JPEGNeeded();
        picture_->SetGraphic(&jpeg);
    } else {
        picture_->Bitmap()->Assign(Clipboard());
    }
}

// Bitmap and JPEG need a bitmap on the clipboard, a metafile needs CF_METAFILEPICT, and an icon is
// never pasted. This reads the class from the properties and not through GetGraphicClass, so
// opening the menu does not fire the event.
bool TqxCustomImage::CanPasteFromClipboard() {
    const TGraphicClass graphicClass = ActiveProperties()->GraphicClass();
    if (graphicClass == TGraphicClass::Of<TBitmap>() || graphicClass == TGraphicClass::Of<TJPEGImage>())
        return Clipboard()->HasFormat(CF_BITMAP);
    if (graphicClass == TGraphicClass::Of<TIcon>()) return false;
    if (graphicClass == TGraphicClass::Of<TMetafile>()) return Clipboard()->HasFormat(CF_METAFILEPICT);
    return Clipboard()->HasFormat(clipboardFormat_);
}

void TqxCustomImage::KeyDown(Word& Key, TShiftState Shift) {
    // The base goes first and gets Key by reference; if it sets Key to 0, none of the shortcuts
    // below match.
    TqxCustomEdit::KeyDown(Key, Shift);
    AsUserAction([&] {
        if (Key == VK_INSERT && Shift.Contains(ssShift))
            PasteFromClipboard();
        else if (Key == VK_INSERT && Shift.Contains(ssCtrl))
            CopyToClipboard();
        else if (Key == VK_DELETE && Shift.Contains(ssShift))
            CutToClipboard();
    });
}

void TqxCustomImage::KeyPress(WideChar& Key) {
    TqxCustomEdit::KeyPress(Key);
    AsUserAction([&] {
        // Control characters: 3 is Ctrl+C, 22 is Ctrl+V and 24 is Ctrl+X.
        switch (Key) {
        case 3: CopyToClipboard(); break;
        case 22: PasteFromClipboard(); break;
        case 24: CutToClipboard(); break;
        default: break;
        }
    });
}

void TqxCustomImage::LoadPictureFromFile() {
    if (!IsEditable()) return;
    TOpenDialog dialog(nullptr);
    TqxCustomImageProperties* properties = ActiveProperties();
    dialog.SetFilter(!properties->CustomFilter().empty() ? properties->CustomFilter()
                                                         : GraphicFilter(properties->GraphicClass()));
    bool confirmed = false;
    {
        // Focused reports true while this is set. The inner block clears it before the file is
        // loaded, even if the dialog throws.
        dialogShowing_ = true;
        TScopeExit shown([&] { dialogShowing_ = false; });
        confirmed = dialog.Execute();
    }
    // Editing is asked for only after the user has chosen a file. A cancelled dialog and a refused
    // edit both close a popup as cancelled; a failed load throws before either close call.
    if (confirmed && DoEditing()) {
        picture_->LoadFromFile(dialog.FileName());
        DoClosePopup(pcrAccept);
    } else {
        DoClosePopup(pcrCancel);
    }
}

void TqxCustomImage::SavePictureToFile() {
    if (PictureHasNoGraphic(picture_.get())) return;
    TSaveDialog dialog(Application);
    // The class comes from the graphic itself and not from the properties, so that the filter and
    // extension fit the data really held. Saving does not need an editable editor.
    const TGraphicClass graphicClass(picture_->Graphic()->ClassType());
    TqxCustomImageProperties* properties = ActiveProperties();
    dialog.SetFilter(!properties->CustomFilter().empty() ? properties->CustomFilter() : GraphicFilter(graphicClass));
    dialog.SetDefaultExt(GraphicExtension(graphicClass));
    bool confirmed = false;
    {
        dialogShowing_ = true;
        TScopeExit shown([&] { dialogShowing_ = false; });
        confirmed = dialog.Execute();
    }
    if (confirmed) picture_->SaveToFile(dialog.FileName());
}

// --- Context menu --------------------------------------------------------------------------------

void TqxCustomImage::DoContextPopup(TPoint MousePos, bool& Handled) {
    // A menu assigned to the editor takes the place of the built-in one, and an empty item set
    // turns the built-in one off.
    if (PopupMenu() || ActiveProperties()->PopupMenuLayout()->MenuItems().Empty()) {
        TqxCustomEdit::DoContextPopup(MousePos, Handled);
        return;
    }
    Handled = true;
    // Position (-1, -1) means the menu was asked for from the keyboard, so it opens near the top
    // left corner of the editor.
    const TPoint point = MousePos.X == -1 && MousePos.Y == -1 ? TPoint(10, 10) : MousePos;
    PreparePopupMenu();
    const TPoint screen = ClientToScreen(point);
    contextMenu_->Popup(screen.X, screen.Y);
}

void TqxCustomImage::PreparePopupMenu() {
    TqxPopupMenuLayout* layout = ActiveProperties()->PopupMenuLayout();
    // The items are built once and kept. Captions, visibility and enabled states below are set
    // again at each opening, so changes of language, layout or picture show up.
    if (!contextMenu_) {
        contextMenu_ = std::make_unique<TPopupMenu>(nullptr);
        contextMenu_->SetImages(MenuImages());
        // The order here must be that of TMenuPosition, where -1 is a separator. Tags skip the
        // separators, so Load is at position 5 but has tag 4.
        const Integer tags[] = {0, 1, 2, 3, -1, 4, 5, -1, 6};
        for (Integer tag : tags) {
            auto* item = new TMenuItem(contextMenu_.get());
            item->SetTag(tag);
            if (tag == -1) {
                item->SetCaption(L"-");
            } else {
                // Tags 0 to 5 are also the glyph indexes; the custom item gets its own bitmap
                // further down.
                if (tag != 6) item->SetImageIndex(tag);
                item->OnClick = TNotifyEvent(this, &TqxCustomImage::MenuItemClick);
            }
            contextMenu_->Items()->Add(item);
        }
    }
    TMenuItem* items = contextMenu_->Items();
    const std::pair<Integer, const ResourceString*> captions[] = {
        {mpCut, &sqxMenuItemCaptionCut},       {mpCopy, &sqxMenuItemCaptionCopy}, {mpPaste, &sqxMenuItemCaptionPaste},
        {mpDelete, &sqxMenuItemCaptionDelete}, {mpLoad, &sqxMenuItemCaptionLoad}, {mpSave, &sqxMenuItemCaptionSave}};
    for (const auto& [position, caption] : captions) items->Items(position)->SetCaption(GetEditText(*caption));
    const TqxPopupMenuItems shown = layout->MenuItems();
    const std::pair<Integer, TqxPopupMenuItem> visibility[] = {
        {mpCut, pmiCut},   {mpCopy, pmiCopy}, {mpPaste, pmiPaste},  {mpDelete, pmiDelete},
        {mpLoad, pmiLoad}, {mpSave, pmiSave}, {mpCustom, pmiCustom}};
    for (const auto& [position, item] : visibility) items->Items(position)->SetVisible(shown.Contains(item));
    // A separator shows only if the group below it has a visible item, so the menu does not end in
    // a line.
    items->Items(mpSeparator1)->SetVisible(shown.Contains(pmiLoad) || shown.Contains(pmiSave));
    items->Items(mpSeparator2)->SetVisible(shown.Contains(pmiCustom));
    TMenuItem* custom = items->Items(mpCustom);
    custom->SetCaption(layout->CustomMenuItemCaption());
    if (layout->HasCustomMenuItemGlyph()) {
        TBitmap* glyph = layout->GetCustomMenuItemGlyph();
        glyph->SetTransparent(true);
        custom->SetBitmap(glyph);
    } else {
        // The item is reused, so a glyph from an earlier opening has to be removed.
        custom->SetBitmap(nullptr);
    }
    const bool editable = IsEditable();
    const bool empty = PictureHasNoGraphic(picture_.get());
    const bool icon = ActiveProperties()->GraphicClass() == TGraphicClass::Of<TIcon>();
    // Cutting needs both an editable editor and something to copy, while copying and saving also
    // work in a read-only one. Icons are neither cut nor copied.
    items->Items(mpCut)->SetEnabled(editable && !empty && !icon);
    items->Items(mpCopy)->SetEnabled(!empty && !icon);
    items->Items(mpPaste)->SetEnabled(editable && CanPasteFromClipboard());
    items->Items(mpDelete)->SetEnabled(editable && !empty);
    items->Items(mpLoad)->SetEnabled(editable);
    items->Items(mpSave)->SetEnabled(!empty);
    custom->SetEnabled(true);
}

void TqxCustomImage::MenuItemClick(TObject* Sender) {
    if (auto* item = dynamic_cast<TMenuItem*>(Sender)) ExecuteMenuCommand(item->Tag());
}

void TqxCustomImage::ExecuteMenuCommand(Integer ATag) {
    AsUserAction([&] {
        switch (ATag) {
        case 0: CutToClipboard(); break;
        case 1: CopyToClipboard(); break;
        case 2: PasteFromClipboard(); break;
        case 3: Clear(); break;
        case 4: LoadPictureFromFile(); break;
        case 5: SavePictureToFile(); break;
        case 6: DoCustomClick(); break;
        // An unknown tag does nothing.
        default: break;
        }
    });
}

// --- Scrolling -------------------------------------------------------------------------------------

void TqxCustomImage::InitScrollBarsParameters() {
    TqxCustomImageProperties* properties = ActiveProperties();
    // The area inside the border and the bars shown so far.
    TRect client = ClientBounds();
    TRect border;
    GetBorderExtent(border);
    client = TRect(client.Left + border.Left, client.Top + border.Top, client.Right - border.Right,
                   client.Bottom - border.Bottom);
    // Scroll bars serve only a picture drawn at its own size from the corner of a standalone
    // editor. A centred or stretched one, or an editor that sizes itself, returns before any are
    // set.
    if (IsInplace() || AutoSize() || client.IsEmpty() || PictureHasNoGraphic(picture_.get()) || properties->Center() ||
        properties->Stretch())
        return;
    TqxImageViewInfo* vi = ImageViewInfo();
    // A picture 300 wide in a client of 100 gets the range 0 to 299 and page 100, so its last
    // position is 200. One line step is 8 pixels, the same as in Scroll.
    SetScrollBarInfo(sbHorizontal, 0, picture_->Width() - 1, 8, client.Width(), vi->LeftOffset, true, true);
    SetScrollBarInfo(sbVertical, 0, picture_->Height() - 1, 8, client.Height(), vi->TopOffset, true, true);
    ApplyScrollPositions();
}

void TqxCustomImage::Scroll(TScrollBarKind AScrollBarKind, TScrollCode AScrollCode, Integer& AScrollPos) {
    TqxControlScrollBar* bar = AScrollBarKind == sbHorizontal ? HScrollBar() : VScrollBar();
    if (!bar) return;
    if (AScrollCode == scLineUp)
        AScrollPos -= 8;
    else if (AScrollCode == scLineDown)
        AScrollPos += 8;
    const Integer size = AScrollBarKind == sbHorizontal ? picture_->Width() : picture_->Height();
    // With size 300 and page 100 a request for 250 becomes 200. If the page is larger than the
    // picture the limit is negative, and the outer max makes it 0.
    AScrollPos = std::max(0, std::min(AScrollPos, size - bar->PageSize()));
    bar->SetPosition(AScrollPos);
    // The caller gets the position the bar really took.
    AScrollPos = bar->Position();
    ApplyScrollPositions();
}

void TqxCustomImage::ApplyScrollPositions() {
    if (!HandleAllocated()) return;
    TqxImageViewInfo* vi = ImageViewInfo();
    if (!vi) return;
    // A hidden bar gives offset 0, so a picture that now fits returns to its corner. The view info
    // is calculated again before the repaint, which uses the new offsets.
    vi->LeftOffset = IsHScrollBarVisible() ? HScrollBar()->Position() : 0;
    vi->TopOffset = IsVScrollBarVisible() ? VScrollBar()->Position() : 0;
    CalculateViewInfoAtCursor();
    InvalidateRect(vi->ClientRect, false);
}

void TqxCustomImage::ResetScrollPositions() {
    if (HScrollBar()) HScrollBar()->SetPosition(0);
    if (VScrollBar()) VScrollBar()->SetPosition(0);
    // The offsets are cleared directly because ApplyScrollPositions does nothing while there is no
    // window handle.
    if (TqxImageViewInfo* vi = ImageViewInfo()) {
        vi->LeftOffset = 0;
        vi->TopOffset = 0;
    }
}

void TqxCustomImage::CreateWnd() {
    TqxCustomEdit::CreateWnd();
    // Offsets could not be applied before the window existed, so the bars are set up again now.
    UpdateScrollBars();
}

void TqxCustomImage::UpdateScrollBars() {
    TqxCustomEdit::UpdateScrollBars();
    ApplyScrollPositions();
}

QV_DEFINE_CLASS(TqxCustomImage) {}

// --- TqxImage ----------------------------------------------------------------------------------------

TqxImage::TqxImage(TComponent* AOwner)
    : TqxCustomImage(AOwner, TqxCustomEditPropertiesClass::Of<TqxImageProperties>()) {}

QV_DEFINE_CLASS(TqxImage) {
    using E = TqxImage;
    c.Constructor<TComponent*>();
    c.Property(L"Picture", &E::Picture, &E::SetPicture);
    c.Property(L"Properties", &E::Properties, &E::SetProperties);
    c.Property(L"OnGetGraphicClass", &E::OnGetGraphicClass, &E::OnGetGraphicClass);
    c.Publish({L"Align", L"Anchors"});
    // InitializeImage turns AutoSize off, so this default must stay false; otherwise an unchanged
    // editor would stream the property.
    c.Property(L"AutoSize", &E::AutoSize, &E::SetAutoSize).Default(false);
    c.Publish({L"Constraints", L"DragCursor", L"DragKind", L"DragMode", L"Enabled"});
    c.Publish(L"ParentColor").Default(false);
    c.Publish({L"ParentShowHint", L"PopupMenu", L"Style", L"StyleDisabled", L"StyleFocused", L"StyleHot", L"TabOrder"});
    c.Publish(L"TabStop").Default(true);
    c.Publish({L"Visible", L"OnClick", L"OnContextPopup", L"OnDblClick", L"OnDragDrop", L"OnDragOver"});
    c.Property(L"OnEditing", &E::OnEditing, &E::OnEditing);
    c.Publish({L"OnEndDrag", L"OnEnter", L"OnExit", L"OnKeyDown", L"OnKeyPress", L"OnKeyUp", L"OnMouseDown",
               L"OnMouseMove", L"OnMouseUp", L"OnEndDock", L"OnStartDock", L"OnStartDrag"});
}

// TStatusBar, its panels and their collection.
#include "framework/vcl/status_bar.h"

#include <vector>

// --- TStatusPanel ------------------------------------------------------------

TStatusPanel::TStatusPanel(TCollection* Collection) : TCollectionItem(Collection) {}

// Copies the fields directly instead of through the setters, so a panel-to-panel copy raises one
// notification rather than up to five. It passes true because the width may have changed, and that
// shifts the parts after it. A source of another type, or null, fails the cast and goes to the
// base class.
void TStatusPanel::Assign(TPersistent* Source) {
    if (auto* panel = dynamic_cast<TStatusPanel*>(Source)) {
        text_ = panel->text_;
        width_ = panel->width_;
        alignment_ = panel->alignment_;
        bevel_ = panel->bevel_;
        style_ = panel->style_;
        Changed(true);
        return;
    }
    TCollectionItem::Assign(Source);
}

// An empty caption falls back to the inherited name, so a panel without text still has something
// to show in a list.
String TStatusPanel::DisplayName() { return text_.empty() ? TCollectionItem::DisplayName() : text_; }

void TStatusPanel::SetText(const String& Value) {
    if (text_ == Value) return;
    text_ = Value;
    Changed(false);
}

// Unlike text or bevel, a width shifts the right edge of later panels, so this asks for a full
// update with true where those setters pass false.
void TStatusPanel::SetWidth(Integer Value) {
    if (width_ == Value) return;
    width_ = Value;
    Changed(true);
}

void TStatusPanel::SetAlignment(TAlignment Value) {
    if (alignment_ == Value) return;
    alignment_ = Value;
    Changed(false);
}

void TStatusPanel::SetBevel(TStatusPanelBevel Value) {
    if (bevel_ == Value) return;
    bevel_ = Value;
    Changed(false);
}

void TStatusPanel::SetStyle(TStatusPanelStyle Value) {
    if (style_ == Value) return;
    style_ = Value;
    Changed(false);
}

// --- TStatusPanels -----------------------------------------------------------

TStatusPanels::TStatusPanels(TStatusBar* StatusBar)
    : TCollection(TCollectionItemClass::Of<TStatusPanel>()), statusBar_(StatusBar) {}

TPersistent* TStatusPanels::GetOwner() { return statusBar_; }

// A null Item means the whole collection changed, so the part layout is rebuilt; otherwise only
// that item's part is sent again and the edges stay as they are.
void TStatusPanels::Update(TCollectionItem* Item) {
    if (!statusBar_) return;
    if (Item)
        statusBar_->UpdatePanel(Item->Index());
    else
        statusBar_->UpdatePanels();
}

// --- TStatusBar --------------------------------------------------------------

TStatusBar::TStatusBar(TComponent* AOwner)
    : TWinControl(AOwner), panels_(std::make_unique<TStatusPanels>(this)), canvas_(std::make_unique<TControlCanvas>()) {
    controlStyle_ = TControlStyle{csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque};
    canvas_->SetControl(this);
    SetColor(clBtnFace);
    SetParentColor(false);
    SetBounds(0, 0, 200, 19);
    SetAlign(alBottom);
    // The native status bar class has to be registered before a window can be created from it, and
    // the constructor runs ahead of CreateWnd.
    INITCOMMONCONTROLSEX init{sizeof(init), ICC_BAR_CLASSES};
    InitCommonControlsEx(&init);
}

TStatusBar::~TStatusBar() {
    canvas_->FreeHandle();
    panels_.reset();
}

void TStatusBar::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    // Subclassing comes after the base call because it amends the parameters that call has filled
    // in.
    CreateSubClass(Params, STATUSCLASSNAMEW);
    // The bar is placed by its Align, not by the native control.
    Params.Style |= CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NOMOVEY;
    if (sizeGrip_) Params.Style |= SBARS_SIZEGRIP;
}

// A new native window knows nothing of the panels, so they are sent again each time one is
// created, including after the RecreateWnd in SetSizeGrip.
void TStatusBar::CreateWnd() {
    TWinControl::CreateWnd();
    UpdatePanels();
}

// UpdatePanels does nothing while csLoading is set, so panels read from a stream reach the window
// here, once the base call has ended loading.
void TStatusBar::Loaded() {
    TWinControl::Loaded();
    UpdatePanels();
}

// Leaving simple mode needs the full UpdatePanels: UpdatePanel returns early in that mode, so
// panel edits made meanwhile were stored but not sent.
void TStatusBar::SetSimplePanel(bool Value) {
    if (simplePanel_ == Value) return;
    simplePanel_ = Value;
    if (HandleAllocated()) SendMessageW(WindowHandle(), SB_SIMPLE, Value ? TRUE : FALSE, 0);
    UpdatePanels();
}

// Outside simple mode the text is only stored; UpdatePanels sends it when the mode is switched on.
void TStatusBar::SetSimpleText(const String& Value) {
    if (simpleText_ == Value) return;
    simpleText_ = Value;
    if (HandleAllocated() && simplePanel_)
        SendMessageW(WindowHandle(), SB_SETTEXTW, SB_SIMPLEID, reinterpret_cast<LPARAM>(simpleText_.c_str()));
}

void TStatusBar::SetSizeGrip(bool Value) {
    if (sizeGrip_ == Value) return;
    sizeGrip_ = Value;
    // The grip is a window style applied in CreateParams, so an existing window is rebuilt to pick
    // it up.
    if (HandleAllocated()) RecreateWnd();
}

// Gives an empty rectangle when there is no window yet or the control rejects the index, so
// callers need not check first.
TRect TStatusBar::PanelRect(int Index) {
    if (!HandleAllocated()) return TRect();
    RECT r{};
    if (!SendMessageW(WindowHandle(), SB_GETRECT, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(&r)))
        return TRect();
    return TRect(r.left, r.top, r.right, r.bottom);
}

// The parts' right edges from the panels' widths; the last part reaches the end.
void TStatusBar::UpdatePanels() {
    if (!HandleAllocated() || ComponentState().Contains(csLoading)) return;
    const HWND wnd = WindowHandle();
    SendMessageW(wnd, SB_SIMPLE, simplePanel_ ? TRUE : FALSE, 0);
    if (simplePanel_) {
        SendMessageW(wnd, SB_SETTEXTW, SB_SIMPLEID, reinterpret_cast<LPARAM>(simpleText_.c_str()));
        return;
    }
    const int count = panels_->Count();
    // At least one entry is kept, since a bar without panels still has one part.
    std::vector<int> edges(static_cast<size_t>(std::max(count, 1)));
    int right = 0;
    for (int i = 0; i < count; ++i) {
        right += panels_->Items(i)->Width();
        // Edges are running totals, not widths, and -1 extends a part to the end of the bar.
        // Widths 50, 80 and 100 give 50, 130 and -1, so the last panel's own width has no effect.
        edges[static_cast<size_t>(i)] = i == count - 1 ? -1 : right;
    }
    if (count == 0) edges[0] = -1;
    SendMessageW(wnd, SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
    // Clears what a removed panel may have left in the one remaining part.
    if (count == 0) SendMessageW(wnd, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(L""));
    // Texts follow SB_SETPARTS because each part must exist before it can be given one.
    for (int i = 0; i < count; ++i) UpdatePanel(i);
}

// Callers may pass any index: one outside the collection is ignored, as are calls made before the
// window exists, during loading or in simple mode.
void TStatusBar::UpdatePanel(int Index) {
    if (!HandleAllocated() || ComponentState().Contains(csLoading) || simplePanel_) return;
    if (Index < 0 || Index >= panels_->Count()) return;
    TStatusPanel* panel = panels_->Items(Index);
    // The message takes the part index in the low byte and the drawing flags above it, so both are
    // combined in one value. Panel 2 with pbNone gives 2 | SBT_NOBORDERS; pbLowered adds no flag,
    // as a sunken border is the native default.
    WPARAM flags = static_cast<WPARAM>(Index);
    if (panel->Bevel() == pbNone) flags |= SBT_NOBORDERS;
    if (panel->Bevel() == pbRaised) flags |= SBT_POPOUT;
    // Neither text nor alignment is sent for such a part; its content is painted when CNDrawItem
    // receives the request.
    if (panel->Style() == psOwnerDraw) {
        // The panel itself is the item data of its drawing requests.
        SendMessageW(WindowHandle(), SB_SETTEXTW, flags | SBT_OWNERDRAW, reinterpret_cast<LPARAM>(panel));
        return;
    }
    // A tab before the text centres it; two right-align it.
    String text;
    if (panel->Alignment() == taCenter) text = L"\t";
    if (panel->Alignment() == taRightJustify) text = L"\t\t";
    text += panel->Text();
    SendMessageW(WindowHandle(), SB_SETTEXTW, flags, reinterpret_cast<LPARAM>(text.c_str()));
}

// Owner-draw requests are taken here before the base class sees them; everything else passes
// through.
void TStatusBar::Dispatch(TMessage& Message) {
    if (Message.Msg == CN_DRAWITEM) {
        CNDrawItem(Crack<TWMDrawItem>(Message));
        return;
    }
    TWinControl::Dispatch(Message);
}

void TStatusBar::CNDrawItem(TWMDrawItem& Message) {
    DRAWITEMSTRUCT* item = Message.DrawItemStruct;
    // Set before the index check, so a request for a panel that no longer exists is also reported
    // as handled.
    Message.Result = TRUE;
    const int index = static_cast<int>(item->itemID);
    if (index < 0 || index >= panels_->Count()) return;
    TStatusPanel* panel = panels_->Items(index);
    // Ties the shared canvas to the device context of this request only while the scope lives, so
    // DrawPanel and its handler must finish painting before returning.
    TCanvasContextScope scope(*canvas_, item->hDC);
    canvas_->SetFont(Font());
    canvas_->Brush()->SetColor(clBtnFace);
    DrawPanel(panel, TRect(item->rcItem.left, item->rcItem.top, item->rcItem.right, item->rcItem.bottom));
}

// A handler replaces the default fill completely, so it must paint the background itself; the
// canvas already has the bar's font and a button-face brush.
void TStatusBar::DrawPanel(TStatusPanel* Panel, const TRect& Rect) {
    if (OnDrawPanel.Assigned())
        OnDrawPanel(this, Panel, Rect);
    else
        canvas_->FillRect(Rect);
}

QV_DEFINE_CLASS(TStatusPanel) {
    c.Property(L"Alignment", &TStatusPanel::Alignment, &TStatusPanel::SetAlignment).Default(taLeftJustify);
    c.Property(L"Bevel", &TStatusPanel::Bevel, &TStatusPanel::SetBevel).Default(pbLowered);
    c.Property(L"Style", &TStatusPanel::Style, &TStatusPanel::SetStyle).Default(psText);
    c.Property(L"Text", &TStatusPanel::Text, &TStatusPanel::SetText);
    c.Property(L"Width", &TStatusPanel::Width, &TStatusPanel::SetWidth).Default(50);
}

QV_DEFINE_CLASS(TStatusPanels) {}

QV_DEFINE_CLASS(TStatusBar) {
    c.Publish(L"Action");
    // The defaults for Align and ParentColor match what the constructor sets. Change them
    // together, or a streamed form may omit a value that the constructor no longer supplies.
    c.Publish(L"Align").Default(alBottom);
    c.Publish(L"Anchors").Default(TAnchors{akLeft, akRight, akBottom});
    c.Publish(L"BiDiMode");
    c.Publish({L"Color", L"DragCursor", L"DragKind", L"DragMode", L"Enabled", L"Font"});
    c.Publish(L"Constraints");
    c.Property(L"Panels", &TStatusBar::Panels, &TStatusBar::SetPanels);
    c.Publish(L"ParentBiDiMode");
    c.Publish(L"ParentColor").Default(false);
    c.Publish({L"ParentFont", L"ParentShowHint", L"PopupMenu", L"ShowHint"});
    c.Property(L"SimplePanel", &TStatusBar::SimplePanel, &TStatusBar::SetSimplePanel).Default(false);
    c.Property(L"SimpleText", &TStatusBar::SimpleText, &TStatusBar::SetSimpleText);
    c.Property(L"SizeGrip", &TStatusBar::SizeGrip, &TStatusBar::SetSizeGrip).Default(true);
    c.Publish(L"Visible");
    c.Publish({L"OnClick", L"OnContextPopup", L"OnDblClick", L"OnDragDrop", L"OnDragOver", L"OnEndDrag"});
    c.Publish({L"OnMouseDown", L"OnMouseMove", L"OnMouseUp"});
    // The same member serves for reading and writing, as the event has no setter with side
    // effects.
    c.Property(L"OnDrawPanel", &TStatusBar::OnDrawPanel, &TStatusBar::OnDrawPanel);
    c.Publish({L"OnResize", L"OnStartDrag"});
}

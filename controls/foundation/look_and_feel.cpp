// TqxLookAndFeel, its controller, the root and the system-colour listener.
#include "controls/foundation/look_and_feel.h"

#include <algorithm>

#include "controls/foundation/office11_colors.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/units.h"

// Keeps the drawing settings of controls in step along chains of masters, and turns a setting into
// the painter class to draw with. Each look-and-feel caches its resolved Kind and NativeStyle; a
// setter compares the newly resolved value with the cached one, and Changed refreshes the cache,
// tells the listeners below and then fires OnChanged. A second path starts at a window shared by
// reference count: a system-colour message refreshes the Office 11 colours and reaches every
// look-and-feel through its own notifier. The root must exist before a look-and-feel or a
// controller is built, as their constructors join it just once.
QV_DEFINE_CLASS(TqxSystemPaletteChangedNotifier) {}

QV_DEFINE_CLASS(TqxLookAndFeel) {
    // The predicate is true while the value is assigned on this object, so a Kind taken from the
    // master does not count as its own.
    c.Property(L"Kind", &TqxLookAndFeel::GetKind, &TqxLookAndFeel::SetKind).Stored(&TqxLookAndFeel::IsKindStored);
    c.Property(L"NativeStyle", &TqxLookAndFeel::GetNativeStyle, &TqxLookAndFeel::SetNativeStyle)
        .Stored(&TqxLookAndFeel::IsNativeStyleStored);
    c.Property(L"AssignedValues", &TqxLookAndFeel::AssignedValues, &TqxLookAndFeel::SetAssignedValues);
}

QV_DEFINE_CLASS(TqxLookAndFeelController) {
    c.Property(L"Kind", &TqxLookAndFeelController::Kind, &TqxLookAndFeelController::SetKind);
    c.Property(L"NativeStyle", &TqxLookAndFeelController::NativeStyle, &TqxLookAndFeelController::SetNativeStyle);
}

// ---------------------------------------------------------------- system colours

namespace {

// The window is declared after the two lists, so it is destroyed before them and its last messages
// still find them alive.
class TqxSystemPaletteChangedListener : public TObject {
public:
    TqxSystemPaletteChangedListener()
        : window_(AllocateHWnd(TWndMethod(this, &TqxSystemPaletteChangedListener::WndProc))) {
        CreateOffice11Colors();
    }
    ~TqxSystemPaletteChangedListener() override { ReleaseOffice11Colors(); }

    HWND Window() const { return window_; }
    std::vector<TqxSystemPaletteChangedNotifier*> primary;
    std::vector<TqxSystemPaletteChangedNotifier*> ordinary;

private:
    void WndProc(TMessage& Message) {
        // Every message gets its default handling, also when a notifier raises.
        struct TDefault {
            HWND window;
            TMessage& message;
            ~TDefault() { message.Result = DefWindowProcW(window, message.Msg, message.WParam, message.LParam); }
        } byDefault{window_, Message};
        if (Message.Msg != WM_SYSCOLORCHANGE) return;
        // The colours are refreshed before anyone is told, so that a notifier which redraws at
        // once reads the new ones.
        RefreshOffice11Colors();
        // Last first; a notifier freed meanwhile is skipped.
        for (auto* list : {&primary, &ordinary})
            for (size_t i = list->size(); i-- > 0;)
                if (i < list->size()) (*list)[i]->NotifyPaletteChanged();
    }

    TOwnedHandle<HWND, &DeallocateHWnd> window_;
};

std::unique_ptr<TqxSystemPaletteChangedListener> paletteListener;
int paletteListenerReferences = 0;

TqxLookAndFeel* root = nullptr;
// Counts the controllers listed at the root; the root forgets its values when this falls to 0.
int controllerCount = 0;

// One slot for each TqxLookAndFeelKind, indexed by the enumerator itself: a fifth kind needs a
// fifth slot.
TqxCustomLookAndFeelPainterClass kindPainters[4];
TqxCustomLookAndFeelPainterClass nativePainter;

}  // namespace

HWND SystemPaletteChangedListenerWindow() { return paletteListener ? paletteListener->Window() : nullptr; }

void AddRefSystemPaletteChangedListener() {
    if (paletteListenerReferences++ == 0) paletteListener = std::make_unique<TqxSystemPaletteChangedListener>();
}

void ReleaseRefSystemPaletteChangedListener() {
    // A release with the count already at 0 does nothing, so the count cannot go negative and
    // spoil the next first reference.
    if (paletteListenerReferences > 0 && --paletteListenerReferences == 0) paletteListener.reset();
}

// The reference comes first because it creates the listener whose lists the next line uses.
TqxSystemPaletteChangedNotifier::TqxSystemPaletteChangedNotifier(bool AIsPrimary) : primary_(AIsPrimary) {
    AddRefSystemPaletteChangedListener();
    (primary_ ? paletteListener->primary : paletteListener->ordinary).push_back(this);
}

// Leaves its list before giving up the reference, since the last release destroys the listener
// together with both lists.
TqxSystemPaletteChangedNotifier::~TqxSystemPaletteChangedNotifier() {
    if (paletteListener) std::erase(primary_ ? paletteListener->primary : paletteListener->ordinary, this);
    ReleaseRefSystemPaletteChangedListener();
}

void TqxSystemPaletteChangedNotifier::NotifyPaletteChanged() {
    if (OnSystemPaletteChanged) OnSystemPaletteChanged(this);
}

// ---------------------------------------------------------------- painter classes

TqxCustomLookAndFeelPainterClass LookAndFeelPainterClass(TqxLookAndFeelKind AKind) {
    if (!kindPainters[AKind]) {
        switch (AKind) {
        case lfFlat: return TqxCustomLookAndFeelPainterClass::Of<TqxFlatLookAndFeelPainter>();
        case lfStandard: return TqxCustomLookAndFeelPainterClass::Of<TqxStandardLookAndFeelPainter>();
        // The Office 2003 look builds on the ultra-flat one, which draws it until it is entered.
        default: return TqxCustomLookAndFeelPainterClass::Of<TqxUltraFlatLookAndFeelPainter>();
        }
    }
    return kindPainters[AKind];
}

void SetLookAndFeelPainterClass(TqxLookAndFeelKind AKind, TqxCustomLookAndFeelPainterClass APainter) {
    kindPainters[AKind] = APainter;
}

TqxCustomLookAndFeelPainterClass NativeLookAndFeelPainterClass() { return nativePainter; }

void SetNativeLookAndFeelPainterClass(TqxCustomLookAndFeelPainterClass APainter) { nativePainter = APainter; }

// ---------------------------------------------------------------- TqxLookAndFeel

TqxLookAndFeel* RootLookAndFeel() { return root; }

// With nothing assigned yet, the first values are the root's, and nobody is told because no
// listener can have joined. The Resolve calls run this class's versions here, even when a derived
// class overrides them.
TqxLookAndFeel::TqxLookAndFeel(TPersistent* AOwner) : TqxInterfacedPersistent(AOwner) {
    paletteNotifier_ = std::make_unique<TqxSystemPaletteChangedNotifier>(false);
    paletteNotifier_->OnSystemPaletteChanged = TNotifyEvent(this, &TqxLookAndFeel::PaletteChanged);
    if (root) {
        root->AddChangeListener(this);
        kind_ = ResolveKind();
        nativeStyle_ = ResolveNativeStyle();
    }
}

// The palette notifier goes first, so no colour change arrives half-way. While destroying_ is set,
// RemoveChangeListener keeps the list whole: each listener leaves during the walk, and erasing it
// would make the index skip the next one.
TqxLookAndFeel::~TqxLookAndFeel() {
    paletteNotifier_.reset();
    destroying_ = true;
    for (size_t i = 0; i < listeners_.size(); ++i) listeners_[i]->MasterLookAndFeelDestroying(this);
    destroying_ = false;
    listeners_.clear();
    if (TqxLookAndFeel* master = GetMasterLookAndFeel()) master->RemoveChangeListener(this);
    if (isRoot_) root = nullptr;
}

// Copies the own values, which of them are assigned, and the master; the preset painter, the
// listeners and OnChanged stay as they are. SetMasterLookAndFeel returns early when the master is
// the same, so the closing call is what announces the new values then.
void TqxLookAndFeel::Assign(TPersistent* ASource) {
    auto* source = dynamic_cast<TqxLookAndFeel*>(ASource);
    if (!source) {
        TqxInterfacedPersistent::Assign(ASource);
        return;
    }
    SaveState();
    ownKind_ = source->ownKind_;
    ownNativeStyle_ = source->ownNativeStyle_;
    assignedValues_ = source->assignedValues_;
    SetMasterLookAndFeel(source->GetMasterLookAndFeel());
    NotifyStateChanges();
}

TqxLookAndFeel* TqxLookAndFeel::GetMasterLookAndFeel() const {
    if (isRoot_) return nullptr;
    return master_ ? master_ : root;
}

// Reads the master's cached value, so a chain resolves one level at a time; without a master the
// answer is lfUltraFlat.
TqxLookAndFeelKind TqxLookAndFeel::MasterKind() const {
    if (isRoot_) return lfUltraFlat;
    TqxLookAndFeel* master = GetMasterLookAndFeel();
    return master ? master->GetKind() : lfUltraFlat;
}

bool TqxLookAndFeel::MasterNativeStyle() const {
    if (isRoot_) return false;
    TqxLookAndFeel* master = GetMasterLookAndFeel();
    return master ? master->GetNativeStyle() : false;
}

// With the root at lfFlat and lfStandard assigned here, this gives lfStandard, and after Reset
// lfFlat. ownKind_ keeps its value while unassigned, so assigning lfvKind again through
// SetAssignedValues brings lfStandard back.
TqxLookAndFeelKind TqxLookAndFeel::ResolveKind() const {
    return assignedValues_.Contains(lfvKind) ? ownKind_ : MasterKind();
}

bool TqxLookAndFeel::ResolveNativeStyle() const {
    return assignedValues_.Contains(lfvNativeStyle) ? ownNativeStyle_ : MasterNativeStyle();
}

// Assigning the value already in effect is announced to nobody, but it still ends the following of
// the master.
void TqxLookAndFeel::SetKind(TqxLookAndFeelKind AValue) {
    const TqxLookAndFeelKind before = kind_;
    assignedValues_.Include(lfvKind);
    ownKind_ = AValue;
    if (ResolveKind() != before) Changed({lfvKind});
}

void TqxLookAndFeel::SetNativeStyle(bool AValue) {
    const bool before = nativeStyle_;
    assignedValues_.Include(lfvNativeStyle);
    ownNativeStyle_ = AValue;
    if (ResolveNativeStyle() != before) Changed({lfvNativeStyle});
}

void TqxLookAndFeel::SetAssignedValues(TqxLookAndFeelValues AValue) {
    if (AValue == assignedValues_) return;
    SaveState();
    assignedValues_ = AValue;
    NotifyStateChanges();
}

// Must run before the own values, the assigned set or the master change: NotifyStateChanges
// compares against what is saved here.
void TqxLookAndFeel::SaveState() {
    previousKind_ = kind_;
    previousNativeStyle_ = nativeStyle_;
}

void TqxLookAndFeel::NotifyStateChanges() {
    TqxLookAndFeelValues changed;
    if (ResolveKind() != previousKind_) changed.Include(lfvKind);
    if (ResolveNativeStyle() != previousNativeStyle_) changed.Include(lfvNativeStyle);
    Changed(changed);
}

// An empty set ends the walk down the chain. The cache is refreshed before the listeners are
// called, because their own resolving reads GetKind and GetNativeStyle of this object.
void TqxLookAndFeel::Changed(TqxLookAndFeelValues AChangedValues) {
    if (AChangedValues.Bits() == 0 || destroying_) return;
    kind_ = ResolveKind();
    nativeStyle_ = ResolveNativeStyle();
    // A listener that removes itself does not make the walk skip the next one.
    for (size_t i = 0; i < listeners_.size();) {
        const size_t count = listeners_.size();
        listeners_[i]->MasterLookAndFeelChanged(this, AChangedValues);
        if (listeners_.size() == count) ++i;
    }
    if (OnChanged) OnChanged(this, AChangedValues);
}

void TqxLookAndFeel::SetMasterLookAndFeel(TqxLookAndFeel* AValue) {
    if (isRoot_ || AValue == this || AValue == GetMasterLookAndFeel()) return;
    SaveState();
    // The old master has to be left before master_ changes, since GetMasterLookAndFeel reads that
    // field. The root is stored as nullptr, the same as having no master set.
    if (TqxLookAndFeel* old = GetMasterLookAndFeel()) old->RemoveChangeListener(this);
    master_ = AValue == root ? nullptr : AValue;
    if (TqxLookAndFeel* now = GetMasterLookAndFeel()) now->AddChangeListener(this);
    NotifyStateChanges();
}

// Controllers are taken by the root alone. A listener already in the list is not added twice, so
// it hears each change once and a controller is counted once.
void TqxLookAndFeel::AddChangeListener(IqxLookAndFeelChangeListener* AListener) {
    if (!AListener) return;
    const bool controller = dynamic_cast<TqxLookAndFeelController*>(AListener->GetObject()) != nullptr;
    if (controller && !isRoot_) return;
    if (std::find(listeners_.begin(), listeners_.end(), AListener) != listeners_.end()) return;
    listeners_.push_back(AListener);
    if (controller) ++controllerCount;
}

void TqxLookAndFeel::RemoveChangeListener(IqxLookAndFeelChangeListener* AListener) {
    if (!AListener) return;
    auto it = std::find(listeners_.begin(), listeners_.end(), AListener);
    if (it == listeners_.end()) return;
    if (!destroying_) listeners_.erase(it);
    // The controller is already out of the list when Reset announces the change, unless the root
    // itself is being destroyed.
    if (isRoot_ && dynamic_cast<TqxLookAndFeelController*>(AListener->GetObject()) && --controllerCount == 0) Reset();
}

// Values assigned here hide the master's. If the master reports both and lfvKind is assigned here,
// only lfvNativeStyle travels on.
void TqxLookAndFeel::MasterLookAndFeelChanged(TqxLookAndFeel*, TqxLookAndFeelValues AChangedValues) {
    Changed(TqxLookAndFeelValues::FromBits(AChangedValues.Bits() & ~assignedValues_.Bits()));
}

// Falls back to the root. When it is the root that goes, the object is still in its list and the
// renewed joining changes nothing.
void TqxLookAndFeel::MasterLookAndFeelDestroying(TqxLookAndFeel*) { SetMasterLookAndFeel(nullptr); }

// NativeStyle itself has not changed; naming it is what gets past the empty-set check, so that
// listeners hear of the new colours.
void TqxLookAndFeel::SystemPaletteChanged() { Changed({lfvNativeStyle}); }

TqxCustomLookAndFeelPainterClass TqxLookAndFeel::PainterOfKind() const { return LookAndFeelPainterClass(kind_); }

TqxCustomLookAndFeelPainterClass TqxLookAndFeel::GetPainter() const {
    return painter_ ? painter_ : PainterForThemeClasses(0);
}

// The native painter needs all three: the style switched on, a class entered for it, and a usable
// theme class. Otherwise the painter of Kind draws.
TqxCustomLookAndFeelPainterClass TqxLookAndFeel::PainterForThemeClass(TqdThemeClass AThemeClass) const {
    if (nativeStyle_ && nativePainter && ThemeClassUsable(AThemeClass)) return nativePainter;
    return PainterOfKind();
}

TqxCustomLookAndFeelPainterClass TqxLookAndFeel::PainterForThemeClasses(TqdThemeClasses AThemeClasses) const {
    if (nativeStyle_ && nativePainter && ThemeClassesUsable(AThemeClasses)) return nativePainter;
    return PainterOfKind();
}

// ---------------------------------------------------------------- controller

TqxLookAndFeelController::TqxLookAndFeelController(TComponent* AOwner) : TComponent(AOwner) {
    if (root) root->AddChangeListener(this);
}

// Leaves here and not in a base destructor, because the root's cast to TqxLookAndFeelController
// succeeds only while this part of the object is alive.
TqxLookAndFeelController::~TqxLookAndFeelController() {
    if (root) root->RemoveChangeListener(this);
}

TqxLookAndFeelKind TqxLookAndFeelController::Kind() const { return root ? root->GetKind() : lfUltraFlat; }

void TqxLookAndFeelController::SetKind(TqxLookAndFeelKind AValue) {
    if (root) root->SetKind(AValue);
}

bool TqxLookAndFeelController::NativeStyle() const { return root ? root->GetNativeStyle() : false; }

void TqxLookAndFeelController::SetNativeStyle(bool AValue) {
    if (root) root->SetNativeStyle(AValue);
}

// ---------------------------------------------------------------- start-up

void StartLookAndFeel() {
    // While the root is built no root exists: it joins nothing.
    auto* created = new TqxLookAndFeel(nullptr);
    // Without this mark GetMasterLookAndFeel would name the root as its own master once root is
    // set.
    created->isRoot_ = true;
    root = created;
}

namespace {

// The destructor clears root itself, so the controllers and look-and-feels that outlive it find
// nullptr.
void StopLookAndFeel() { delete root; }

}  // namespace

QV_UNIT(kUnitControlsFoundation + 4, ControlsLookAndFeel, StartLookAndFeel, StopLookAndFeel);

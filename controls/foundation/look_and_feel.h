// Look-and-feel settings: how a control is drawn (Kind, NativeStyle). A value not
// assigned on an object comes from its master and, at the end of every chain,
// from the process-wide root; changes travel down the chains through listeners.
// The look-and-feel chooses the painter class a control draws with. Also the
// shared listener that turns system-colour changes into notifications.
#pragma once

#include "framework/rtl/win32.h"

#include <vector>

#include "controls/foundation/look_and_feel_painters.h"
#include "controls/foundation/shared_classes.h"
#include "controls/foundation/themes.h"
#include "framework/rtl/handles.h"
#include "framework/vcl/messages.h"

QV_ENUM(TqxLookAndFeelKind, lfFlat, lfStandard, lfUltraFlat, lfOffice11)
QV_ENUM(TqxLookAndFeelValue, lfvKind, lfvNativeStyle)
QV_SET(TqxLookAndFeelValues, TqxLookAndFeelValue)

class TqxLookAndFeel;

// Told of the changes and the destruction of a look-and-feel it listens to.
class IqxLookAndFeelChangeListener {
public:
    virtual ~IqxLookAndFeelChangeListener() = default;
    virtual TObject* GetObject() = 0;
    virtual void MasterLookAndFeelChanged(TqxLookAndFeel* Sender, TqxLookAndFeelValues AChangedValues) = 0;
    virtual void MasterLookAndFeelDestroying(TqxLookAndFeel* Sender) = 0;
};

// Told of every system-colour change while it lives; primary notifiers first.
class TqxSystemPaletteChangedNotifier : public TObject {
    QV_CLASS(TqxSystemPaletteChangedNotifier, TObject)
public:
    explicit TqxSystemPaletteChangedNotifier(bool AIsPrimary = false);
    ~TqxSystemPaletteChangedNotifier() override;

    virtual void NotifyPaletteChanged();
    bool IsPrimary() const { return primary_; }

    TNotifyEvent OnSystemPaletteChanged;

private:
    bool primary_;
};

// The hidden window of the shared system-colour listener (nullptr while no
// notifier exists).
HWND SystemPaletteChangedListenerWindow();
void AddRefSystemPaletteChangedListener();
void ReleaseRefSystemPaletteChangedListener();

using TqxLookAndFeelChangedEvent = TEvent<void(TqxLookAndFeel* Sender, TqxLookAndFeelValues AChangedValues)>;

class TqxLookAndFeel : public TqxInterfacedPersistent, public IqxLookAndFeelChangeListener {
    QV_CLASS(TqxLookAndFeel, TqxInterfacedPersistent)
public:
    explicit TqxLookAndFeel(TPersistent* AOwner);
    ~TqxLookAndFeel() override;

    void Assign(TPersistent* ASource) override;

    TqxLookAndFeelKind GetKind() const { return kind_; }
    void SetKind(TqxLookAndFeelKind AValue);
    bool GetNativeStyle() const { return nativeStyle_; }
    void SetNativeStyle(bool AValue);
    TqxLookAndFeelValues AssignedValues() const { return assignedValues_; }
    void SetAssignedValues(TqxLookAndFeelValues AValue);
    // Forgets every own value.
    void Reset() { SetAssignedValues({}); }
    bool IsKindStored() const { return assignedValues_.Contains(lfvKind); }
    bool IsNativeStyleStored() const { return assignedValues_.Contains(lfvNativeStyle); }

    // nil for the root; otherwise the master set, else the root.
    TqxLookAndFeel* GetMasterLookAndFeel() const;
    // nil means the root; ignored for the root, for itself and for the current master.
    void SetMasterLookAndFeel(TqxLookAndFeel* AValue);
    bool IsRoot() const { return isRoot_; }

    void AddChangeListener(IqxLookAndFeelChangeListener* AListener);
    void RemoveChangeListener(IqxLookAndFeelChangeListener* AListener);
    Integer ChangeListenerCount() const { return static_cast<Integer>(listeners_.size()); }

    // The painter to draw with: a preset one, else by theme classes.
    TqxCustomLookAndFeelPainterClass GetPainter() const;
    void SetPainter(TqxCustomLookAndFeelPainterClass AValue) { painter_ = AValue; }
    TqxCustomLookAndFeelPainterClass PainterForThemeClass(TqdThemeClass AThemeClass) const;
    TqxCustomLookAndFeelPainterClass PainterForThemeClasses(TqdThemeClasses AThemeClasses) const;

    TqxLookAndFeelChangedEvent OnChanged;

    // IqxLookAndFeelChangeListener
    TObject* GetObject() override { return this; }
    void MasterLookAndFeelChanged(TqxLookAndFeel* Sender, TqxLookAndFeelValues AChangedValues) override;
    void MasterLookAndFeelDestroying(TqxLookAndFeel* Sender) override;

protected:
    virtual TqxLookAndFeelKind ResolveKind() const;
    virtual bool ResolveNativeStyle() const;
    virtual void SystemPaletteChanged();
    void Changed(TqxLookAndFeelValues AChangedValues);
    TqxLookAndFeelKind MasterKind() const;
    bool MasterNativeStyle() const;
    void SaveState();
    void NotifyStateChanges();

private:
    friend void StartLookAndFeel();
    void PaletteChanged(TObject*) { SystemPaletteChanged(); }
    TqxCustomLookAndFeelPainterClass PainterOfKind() const;

    TqxLookAndFeelValues assignedValues_;
    std::vector<IqxLookAndFeelChangeListener*> listeners_;
    TqxLookAndFeelKind kind_ = lfUltraFlat;
    bool nativeStyle_ = false;
    TqxLookAndFeelKind ownKind_ = lfUltraFlat;
    bool ownNativeStyle_ = false;
    bool destroying_ = false;
    bool isRoot_ = false;
    TqxLookAndFeel* master_ = nullptr;
    TqxCustomLookAndFeelPainterClass painter_;
    TqxLookAndFeelKind previousKind_ = lfUltraFlat;
    bool previousNativeStyle_ = false;
    std::unique_ptr<TqxSystemPaletteChangedNotifier> paletteNotifier_;
};

// The root every chain ends at (nil before start-up and after shut-down).
TqxLookAndFeel* RootLookAndFeel();

// A component that edits the root look-and-feel; while the last one is freed
// the root forgets its values.
class TqxLookAndFeelController : public TComponent, public IqxLookAndFeelChangeListener {
    QV_CLASS(TqxLookAndFeelController, TComponent)
public:
    explicit TqxLookAndFeelController(TComponent* AOwner);
    ~TqxLookAndFeelController() override;

    TqxLookAndFeelKind Kind() const;
    void SetKind(TqxLookAndFeelKind AValue);
    bool NativeStyle() const;
    void SetNativeStyle(bool AValue);

    TObject* GetObject() override { return this; }
    void MasterLookAndFeelChanged(TqxLookAndFeel*, TqxLookAndFeelValues) override {}
    void MasterLookAndFeelDestroying(TqxLookAndFeel*) override {}
};

// The painter class of each Kind, and the one of the native style (nil: none yet,
// the painter of Kind draws). Painter units of later looks enter theirs.
TqxCustomLookAndFeelPainterClass LookAndFeelPainterClass(TqxLookAndFeelKind AKind);
void SetLookAndFeelPainterClass(TqxLookAndFeelKind AKind, TqxCustomLookAndFeelPainterClass APainter);
TqxCustomLookAndFeelPainterClass NativeLookAndFeelPainterClass();
void SetNativeLookAndFeelPainterClass(TqxCustomLookAndFeelPainterClass APainter);

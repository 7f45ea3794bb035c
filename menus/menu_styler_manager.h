// TMenuStylerManager: the one object that exists while any TMenuStyler does.
// It picks the active menu, the styler that also styles the application's
// forms without a styler of their own; it hooks the application window to
// give popup menu windows a flat frame, a region and a shadow on request of
// the item painter; and it hands the active role on, or gives the other forms
// back their own look, when the active menu goes.
#pragma once

#include "framework/rtl/win32.h"

#include <vector>

#include "framework/vcl/forms.h"
#include "menus/menu_styler.h"

class TMenuStylerManager : public TPersistent {
    QV_CLASS(TMenuStylerManager, TPersistent)
public:
    TMenuStylerManager();
    ~TMenuStylerManager() override;

    const std::vector<TMenuStyler*>& Menus() const { return menus_; }
    const std::vector<TCustomForm*>& StyledForms() const { return styledForms_; }
    const std::vector<TCustomForm*>& PendingForms() const { return pendingForms_; }
    TMenuStyler* ActiveMenu() const { return activeMenu_; }

    void AddMenu(TMenuStyler* Menu);
    void RemoveMenu(TMenuStyler* Menu);
    void FormNotification(TComponent* AComponent, TOperation Operation);
    // Sees every message of the application window; never consumes one.
    bool MainWindowHook(TMessage& Message);

    // Forms of the screen that no styler styles join the pending list.
    void CollectForms();
    // The active menu leaves (or none is there): the next styler takes over the
    // subclassed controls, or the other forms get their own look back.
    void HandOver(TMenuStyler* Leaving);
    TMenuStyler* FindSuccessor(TMenuStyler* Leaving) const;
    // Gives the controls of Form that the active menu subclassed their own
    // window procedure, Ctl3D and border back.
    void RestoreForm(TCustomForm* Form);

private:
    static bool Contains(const std::vector<TCustomForm*>& List, const TCustomForm* Form);
    // Whether Form is still a form of the screen (not freed meanwhile).
    static bool IsLiveForm(const TCustomForm* Form);
    // The form of the screen at Component's address, or nullptr. Compared by
    // address only: an inserted component may be gone again unheard (the
    // subclasses of a styler being freed).
    static TCustomForm* ScreenForm(const TComponent* Component);
    static bool OwnsStyler(const TCustomForm* Form);
    // The menu item a frame request names, when it still exists.
    static TMenuItem* LiveMenuItem(LPARAM Data);

    std::vector<TMenuStyler*> menus_;
    std::vector<TCustomForm*> styledForms_;
    std::vector<TCustomForm*> pendingForms_;
    // Components inserted while the active menu styles: told while their
    // constructor runs, they are looked at once whole, on the next message.
    std::vector<TComponent*> inserted_;
    TMenuStyler* activeMenu_ = nullptr;
};

// The manager while one exists, else nullptr.
TMenuStylerManager* MenuStylerManager();
// A styler outside design mode comes and goes: the first creates the manager,
// the last frees it.
void AcquireMenuStylerManager();
void ReleaseMenuStylerManager();

// Gives a popup menu window the flat frame in Menu's colours: its own window
// procedure, a region with cut corners and a shadow (none on version 5.1).
void DrawMenuWindowFrame(TMenuStyler* Menu, HWND Window, bool RightToLeft);
// The window procedure of framed popup menu windows.
LRESULT CALLBACK MenuWindowProc(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam);

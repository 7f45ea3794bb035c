// Actions with the properties controls show (caption, enabled, checked, hint,
// image, shortcut, visible) and the links that carry them to controls.
//
// A control with an Action takes the action's properties when it is set and on
// every change of the action (ActionChange), runs the action when clicked, and
// brings it up to date when the application is idle (InitiateAction). The
// links' Is*Linked tell whether a control's property still equals the
// action's (what a form writer need not store).
#pragma once

#include <vector>

#include "framework/rtl/basic_actions.h"
#include "framework/vcl/controls.h"

class TCustomActionList;
class TImageList;

class TCustomAction : public TBasicAction {
    QV_CLASS(TCustomAction, TBasicAction)
public:
    explicit TCustomAction(TComponent* AOwner);
    ~TCustomAction() override;

    // The list the action belongs to (not owned); its Images hold the images
    // that ImageIndex picks.
    TCustomActionList* ActionList() const { return actionList_; }
    void SetActionList(TCustomActionList* Value);

    // Updates first; runs only while enabled: OnExecute, else the focused
    // control and its parents that handle the action (ExecuteAction).
    bool Execute() override;
    // OnUpdate, else the focused control and its parents (UpdateAction).
    bool Update() override;

    const String& Caption() const { return caption_; }
    void SetCaption(const String& Value);
    bool Checked() const { return checked_; }
    void SetChecked(bool Value);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool Value);
    const String& Hint() const { return hint_; }
    void SetHint(const String& Value);
    Integer ImageIndex() const { return imageIndex_; }
    void SetImageIndex(Integer Value);
    TShortCut ShortCut() const { return shortCut_; }
    void SetShortCut(TShortCut Value);
    bool Visible() const { return visible_; }
    void SetVisible(bool Value);
    // Execute toggles Checked first.
    bool AutoCheck() const { return autoCheck_; }
    void SetAutoCheck(bool Value) { autoCheck_ = Value; }

private:
    String caption_;
    bool checked_ = false;
    bool enabled_ = true;
    String hint_;
    Integer imageIndex_ = -1;
    TShortCut shortCut_ = 0;
    bool visible_ = true;
    bool autoCheck_ = false;
    friend class TCustomActionList;
    TCustomActionList* actionList_ = nullptr;
};

// Actions kept together, with the image list their ImageIndex refers to.
// Freeing the list leaves its actions without one.
class TCustomActionList : public TComponent {
    QV_CLASS(TCustomActionList, TComponent)
public:
    explicit TCustomActionList(TComponent* AOwner) : TComponent(AOwner) {}
    ~TCustomActionList() override;

    Integer ActionCount() const { return static_cast<Integer>(actions_.size()); }
    TCustomAction* Actions(Integer Index) const { return actions_.at(static_cast<size_t>(Index)); }
    // Not owned; a freed image list is cleared.
    TImageList* Images() const { return images_; }
    void SetImages(TImageList* Value);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    friend class TCustomAction;
    std::vector<TCustomAction*> actions_;
    TImageList* images_ = nullptr;
};

class TActionList : public TCustomActionList {
    QV_CLASS(TActionList, TCustomActionList)
public:
    using TCustomActionList::TCustomActionList;
};

// The action a form file declares.
class TAction : public TCustomAction {
    QV_CLASS(TAction, TCustomAction)
public:
    using TCustomAction::TCustomAction;
};

// A link that carries a TCustomAction's properties to its client. Is*Linked
// say whether the client still follows the action in that property; the
// setters apply a value to the client.
class TActionLink : public TBasicActionLink {
    QV_CLASS(TActionLink, TBasicActionLink)
public:
    using TBasicActionLink::TBasicActionLink;
    virtual bool IsCaptionLinked() const;
    virtual bool IsCheckedLinked() const;
    virtual bool IsEnabledLinked() const;
    virtual bool IsHintLinked() const;
    virtual bool IsImageIndexLinked() const;
    virtual bool IsShortCutLinked() const;
    virtual bool IsVisibleLinked() const;
    virtual bool IsOnExecuteLinked() const;
    virtual void SetCaption(const String&) {}
    virtual void SetChecked(bool) {}
    virtual void SetEnabled(bool) {}
    virtual void SetHint(const String&) {}
    virtual void SetImageIndex(Integer) {}
    virtual void SetShortCut(TShortCut) {}
    virtual void SetVisible(bool) {}

protected:
    TCustomAction* CustomAction() const { return dynamic_cast<TCustomAction*>(action_); }
};

// The link of a control: caption, enabled, hint and visible reach the control
// while they still equal the action's.
class TControlActionLink : public TActionLink {
    QV_CLASS(TControlActionLink, TActionLink)
public:
    explicit TControlActionLink(TControl* AClient) : TActionLink(AClient), client_(AClient) {}
    TControl* Client() const { return client_; }
    bool IsCaptionLinked() const override;
    bool IsEnabledLinked() const override;
    bool IsHintLinked() const override;
    bool IsVisibleLinked() const override;
    bool IsOnExecuteLinked() const override;
    void SetCaption(const String& Value) override;
    void SetEnabled(bool Value) override;
    void SetHint(const String& Value) override;
    void SetVisible(bool Value) override;

protected:
    TControl* client_;
};

// The link of a windowed control.
class TWinControlActionLink : public TControlActionLink {
    QV_CLASS(TWinControlActionLink, TControlActionLink)
public:
    using TControlActionLink::TControlActionLink;
};

// Brings the actions of the controls on every visible form up to date (the
// application's idle step).
void UpdateFormActions();

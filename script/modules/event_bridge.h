// The bridges that make a script procedure the handler of a host event, one
// class per event signature the host modules expose. Each copies the event's
// arguments into the procedure's parameters, runs it, and copies what the
// procedure left in its var parameters back into the event's var arguments.
#pragma once

#include "framework/vcl/controls.h"
#include "framework/vcl/forms.h"
#include "script/core/host_classes.h"

// Base of the bridges here: reads the handler's parameters back after a call.
class TscEventBridge : public TscCustomEvent {
    QV_CLASS(TscEventBridge, TscCustomEvent)
public:
    using TscCustomEvent::TscCustomEvent;

protected:
    // Parameter `index` of the handler after the call; Null when the procedure
    // declares fewer parameters.
    Variant Param(Integer index) const;
    static Integer ShiftToInteger(TShiftState shift) { return static_cast<Integer>(shift.Bits()); }
};

// (Sender)
class TscNotifyEvent : public TscEventBridge {
    QV_CLASS(TscNotifyEvent, TscEventBridge)
public:
    using TscEventBridge::TscEventBridge;
    TMethod GetMethod() override;
    void Handler(TObject* Sender);
};

// (Sender, Button, Shift, X, Y)
class TscMouseEvent : public TscEventBridge {
    QV_CLASS(TscMouseEvent, TscEventBridge)
public:
    using TscEventBridge::TscEventBridge;
    TMethod GetMethod() override;
    void Handler(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
};

// (Sender, Shift, X, Y)
class TscMouseMoveEvent : public TscEventBridge {
    QV_CLASS(TscMouseMoveEvent, TscEventBridge)
public:
    using TscEventBridge::TscEventBridge;
    TMethod GetMethod() override;
    void Handler(TObject* Sender, TShiftState Shift, Integer X, Integer Y);
};

// (Sender, var Key: Word, Shift)
class TscKeyEvent : public TscEventBridge {
    QV_CLASS(TscKeyEvent, TscEventBridge)
public:
    using TscEventBridge::TscEventBridge;
    TMethod GetMethod() override;
    void Handler(TObject* Sender, Word& Key, TShiftState Shift);
};

// (Sender, var Key: Char)
class TscKeyPressEvent : public TscEventBridge {
    QV_CLASS(TscKeyPressEvent, TscEventBridge)
public:
    using TscEventBridge::TscEventBridge;
    TMethod GetMethod() override;
    void Handler(TObject* Sender, WideChar& Key);
};

// (Sender, var Action: TCloseAction)
class TscCloseEvent : public TscEventBridge {
    QV_CLASS(TscCloseEvent, TscEventBridge)
public:
    using TscEventBridge::TscEventBridge;
    TMethod GetMethod() override;
    void Handler(TObject* Sender, TCloseAction& Action);
};

// (Sender, var CanClose: Boolean)
class TscCloseQueryEvent : public TscEventBridge {
    QV_CLASS(TscCloseQueryEvent, TscEventBridge)
public:
    using TscEventBridge::TscEventBridge;
    TMethod GetMethod() override;
    void Handler(TObject* Sender, bool& CanClose);
};

// (Sender, var NewWidth, NewHeight: Integer; var Resize: Boolean)
class TscCanResizeEvent : public TscEventBridge {
    QV_CLASS(TscCanResizeEvent, TscEventBridge)
public:
    using TscEventBridge::TscEventBridge;
    TMethod GetMethod() override;
    void Handler(TObject* Sender, Integer& NewWidth, Integer& NewHeight, bool& Resize);
};

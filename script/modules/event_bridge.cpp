/*
 * Carries host events into script procedures and their answers back. GetMethod gives the host a
 * method bound to the bridge object; when the event fires, Handler turns the arguments into script
 * values and passes them to CallHandler. Bridges whose event has var arguments then read the
 * procedure's parameters through Param and update the host's variables. A Null from Param means
 * there is nothing to copy, so the host's value stays.
 */
#include "script/modules/event_bridge.h"

#include "framework/rtl/class_builder.h"

QV_DEFINE_CLASS(TscEventBridge) {}
// The constructor is registered so that a bridge can be created from its class reference, with an
// object and the script procedure. The base class above registers none, as it supplies no
// GetMethod of its own.
QV_DEFINE_CLASS(TscNotifyEvent) { c.Constructor<TObject*, TscProcVariable*>(); }
QV_DEFINE_CLASS(TscMouseEvent) { c.Constructor<TObject*, TscProcVariable*>(); }
QV_DEFINE_CLASS(TscMouseMoveEvent) { c.Constructor<TObject*, TscProcVariable*>(); }
QV_DEFINE_CLASS(TscKeyEvent) { c.Constructor<TObject*, TscProcVariable*>(); }
QV_DEFINE_CLASS(TscKeyPressEvent) { c.Constructor<TObject*, TscProcVariable*>(); }
QV_DEFINE_CLASS(TscCloseEvent) { c.Constructor<TObject*, TscProcVariable*>(); }
QV_DEFINE_CLASS(TscCloseQueryEvent) { c.Constructor<TObject*, TscProcVariable*>(); }
QV_DEFINE_CLASS(TscCanResizeEvent) { c.Constructor<TObject*, TscProcVariable*>(); }

namespace {

// Null, empty, False and 0 count as false; another number, such as -1, counts as true.
bool IsTrue(const Variant& value) {
    return !value.IsNull() && !value.IsEmpty() && !(value == Variant(false)) && !(value == Variant(0));
}

}  // namespace

Variant TscEventBridge::Param(Integer index) const {
    // The bounds check lets a script declare a shorter parameter list than the event has.
    if (index < 0 || index >= HandlerProc->Count()) return Null;
    return HandlerProc->Params(index)->GetValue();
}

TMethod TscNotifyEvent::GetMethod() { return TNotifyEvent(this, &TscNotifyEvent::Handler).Method(); }
void TscNotifyEvent::Handler(TObject* Sender) { CallHandler({TscArg(Sender)}); }

TMethod TscMouseEvent::GetMethod() { return TMouseEvent(this, &TscMouseEvent::Handler).Method(); }
void TscMouseEvent::Handler(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    // The button goes over as its ordinal and the shift state as a bit mask. This event has no var
    // arguments, so nothing is read back.
    CallHandler(
        {TscArg(Sender), TscArg(static_cast<int>(Button)), TscArg(ShiftToInteger(Shift)), TscArg(X), TscArg(Y)});
}

TMethod TscMouseMoveEvent::GetMethod() { return TMouseMoveEvent(this, &TscMouseMoveEvent::Handler).Method(); }
void TscMouseMoveEvent::Handler(TObject* Sender, TShiftState Shift, Integer X, Integer Y) {
    CallHandler({TscArg(Sender), TscArg(ShiftToInteger(Shift)), TscArg(X), TscArg(Y)});
}

TMethod TscKeyEvent::GetMethod() { return TKeyEvent(this, &TscKeyEvent::Handler).Method(); }
void TscKeyEvent::Handler(TObject* Sender, Word& Key, TShiftState Shift) {
    CallHandler({TscArg(Sender), TscArg(static_cast<int>(Key)), TscArg(ShiftToInteger(Shift))});
    const Variant key = Param(1);
    // Key is a 16-bit Word, so only the low 16 bits are kept: 65537 becomes 1.
    if (!key.IsNull()) Key = static_cast<Word>(key.AsInteger() & 0xFFFF);
}

TMethod TscKeyPressEvent::GetMethod() { return TKeyPressEvent(this, &TscKeyPressEvent::Handler).Method(); }
void TscKeyPressEvent::Handler(TObject* Sender, WideChar& Key) {
    CallHandler({TscArg(Sender), TscArg(Key)});
    const Variant key = Param(1);
    if (key.IsNull()) return;
    // An emptied text stands for no character, which the control then ignores.
    const String text = VarToStr(key);
    // Only the first character counts; "abc" gives "a".
    Key = text.empty() ? WideChar(0) : text[0];
}

TMethod TscCloseEvent::GetMethod() { return TCloseEvent(this, &TscCloseEvent::Handler).Method(); }
void TscCloseEvent::Handler(TObject* Sender, TCloseAction& Action) {
    CallHandler({TscArg(Sender), TscArg(static_cast<int>(Action))});
    const Variant action = Param(1);
    if (action.IsNull()) return;
    const Integer value = action.AsInteger();
    // Only the four actions there are; anything else leaves the action as it was.
    if (value >= static_cast<Integer>(caNone) && value <= static_cast<Integer>(caMinimize))
        Action = static_cast<TCloseAction>(value);
}

TMethod TscCloseQueryEvent::GetMethod() { return TCloseQueryEvent(this, &TscCloseQueryEvent::Handler).Method(); }
void TscCloseQueryEvent::Handler(TObject* Sender, bool& CanClose) {
    CallHandler({TscArg(Sender), TscArg(CanClose)});
    const Variant canClose = Param(1);
    if (!canClose.IsNull()) CanClose = IsTrue(canClose);
}

TMethod TscCanResizeEvent::GetMethod() { return TCanResizeEvent(this, &TscCanResizeEvent::Handler).Method(); }
void TscCanResizeEvent::Handler(TObject* Sender, Integer& NewWidth, Integer& NewHeight, bool& Resize) {
    CallHandler({TscArg(Sender), TscArg(NewWidth), TscArg(NewHeight), TscArg(Resize)});
    const Variant width = Param(1);
    const Variant height = Param(2);
    const Variant resize = Param(3);
    // Each value is taken on its own. A procedure that declares just Sender and NewWidth can
    // change the width, while the height and Resize keep what the host passed.
    if (!width.IsNull()) NewWidth = width.AsInteger();
    if (!height.IsNull()) NewHeight = height.AsInteger();
    if (!resize.IsNull()) Resize = IsTrue(resize);
}

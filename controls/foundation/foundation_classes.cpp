// Class descriptors of the control foundation, with the properties each class
// publishes.
#include "framework/rtl/class_builder.h"

#include "controls/foundation/canvas.h"
#include "controls/foundation/class_registries.h"
#include "controls/foundation/shared_classes.h"
#include "controls/foundation/themes.h"
#include "controls/foundation/timers.h"

QV_DEFINE_CLASS(TqxInterfacedPersistent) { c.Constructor<TPersistent*>(); }

QV_DEFINE_CLASS(TqxComponent) {
    c.Property(L"FakeComponentLink1", &TqxComponent::FakeComponentLink1, &TqxComponent::SetFakeComponentLink1);
    c.Property(L"FakeComponentLink2", &TqxComponent::FakeComponentLink2, &TqxComponent::SetFakeComponentLink2);
    c.Property(L"FakeComponentLink3", &TqxComponent::FakeComponentLink3, &TqxComponent::SetFakeComponentLink3);
}

QV_DEFINE_CLASS(TqxObjectList) {}
QV_DEFINE_CLASS(TqxAutoWidthObject) {}
QV_DEFINE_CLASS(TqxFreeNotificator) {}
QV_DEFINE_CLASS(TqxRegisteredClassList) {}
QV_DEFINE_CLASS(TqxRegisteredClasses) {}

QV_DEFINE_CLASS(TqxRegion) {}
QV_DEFINE_CLASS(TqxCanvas) {}
QV_DEFINE_CLASS(TScreenCanvas) {}
QV_DEFINE_CLASS(TqxScreenCanvas) {}

QV_DEFINE_CLASS(TqdThemeChangedNotificator) {}

QV_DEFINE_CLASS(TqxMessageWindow) {}
QV_DEFINE_CLASS(TqxTimerWindow) {}
QV_DEFINE_CLASS(TqxTimer) {
    c.Property(L"Enabled", &TqxTimer::Enabled, &TqxTimer::SetEnabled).Default(true);
    c.Property(L"Interval", &TqxTimer::Interval, &TqxTimer::SetInterval).Default(1000u);
    c.Property(L"OnTimer", &TqxTimer::OnTimer, &TqxTimer::SetOnTimer);
}

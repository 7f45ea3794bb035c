// Class descriptors of the control foundation, with the properties each class
// publishes.
#include "framework/rtl/class_builder.h"

#include "controls/foundation/canvas.h"
#include "controls/foundation/class_registries.h"
#include "controls/foundation/control.h"
#include "controls/foundation/look_and_feel.h"
#include "controls/foundation/look_and_feel_painters.h"
#include "controls/foundation/native_painter.h"
#include "controls/foundation/office11_painter.h"
#include "controls/foundation/painter_resources.h"
#include "controls/foundation/popup_window.h"
#include "controls/foundation/scroll_bar.h"
#include "controls/foundation/shared_classes.h"
#include "controls/foundation/themes.h"
#include "controls/foundation/timers.h"

// Each block describes one class to the framework: how it may be constructed, whether it is a
// singleton, and which properties it publishes under which names. A property pairs a name with a
// getter and a setter, and may add a fixed default or a predicate that decides whether it is
// stored. Blocks with an empty body add nothing beyond the descriptor itself.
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
    // By VCL convention a default only tells streaming which value can be left out; it does not
    // set the property, so it has to match what a new timer starts with.
    c.Property(L"Enabled", &TqxTimer::Enabled, &TqxTimer::SetEnabled).Default(true);
    // The u suffix makes the default unsigned, in line with the Cardinal delays that TqxHeldPress
    // hands to SetInterval.
    c.Property(L"Interval", &TqxTimer::Interval, &TqxTimer::SetInterval).Default(1000u);
    c.Property(L"OnTimer", &TqxTimer::OnTimer, &TqxTimer::SetOnTimer);
}

// Painters are singletons, which suits drawing methods like those of the flat painter: they are
// const and get the canvas, rectangle and state with every call.
QV_DEFINE_CLASS(TqxCustomLookAndFeelPainter) { c.Singleton(); }
QV_DEFINE_CLASS(TqxStandardLookAndFeelPainter) { c.Singleton(); }
QV_DEFINE_CLASS(TqxFlatLookAndFeelPainter) { c.Singleton(); }
QV_DEFINE_CLASS(TqxUltraFlatLookAndFeelPainter) { c.Singleton(); }
QV_DEFINE_CLASS(TqxWinXPLookAndFeelPainter) { c.Singleton(); }
QV_DEFINE_CLASS(TqxOffice11LookAndFeelPainter) { c.Singleton(); }
QV_DEFINE_CLASS(TqxRadioButtonImageList) {}
QV_DEFINE_CLASS(TqxSystemPaletteChangedNotifier) {}

QV_DEFINE_CLASS(TqxLookAndFeel) {
    // Whether Kind is stored is asked of the object through IsKindStored, not decided by
    // comparison with a fixed default; NativeStyle works the same way.
    c.Property(L"Kind", &TqxLookAndFeel::GetKind, &TqxLookAndFeel::SetKind).Stored(&TqxLookAndFeel::IsKindStored);
    c.Property(L"NativeStyle", &TqxLookAndFeel::GetNativeStyle, &TqxLookAndFeel::SetNativeStyle)
        .Stored(&TqxLookAndFeel::IsNativeStyleStored);
    c.Property(L"AssignedValues", &TqxLookAndFeel::AssignedValues, &TqxLookAndFeel::SetAssignedValues);
}

QV_DEFINE_CLASS(TqxLookAndFeelController) {
    // Unlike TqxLookAndFeel, the controller gives neither property a Stored predicate or a
    // default.
    c.Property(L"Kind", &TqxLookAndFeelController::Kind, &TqxLookAndFeelController::SetKind);
    c.Property(L"NativeStyle", &TqxLookAndFeelController::NativeStyle, &TqxLookAndFeelController::SetNativeStyle);
}

// Scroll bar, base control, mouse tracking and dragging, popup window.
QV_DEFINE_CLASS(TqxScrollBar) {
    c.Property(L"Kind", &TqxScrollBar::Kind, &TqxScrollBar::SetKind).Default(sbHorizontal);
    // The default is spelled as SmallInt, not as a plain int like those of Max and Min;
    // SmallChange does the same.
    c.Property(L"LargeChange", &TqxScrollBar::LargeChange, &TqxScrollBar::SetLargeChange).Default(SmallInt{1});
    c.Property(L"LookAndFeel", &TqxScrollBar::LookAndFeel, &TqxScrollBar::SetLookAndFeel);
    c.Property(L"Max", &TqxScrollBar::Max, &TqxScrollBar::SetMax).Default(100);
    c.Property(L"Min", &TqxScrollBar::Min, &TqxScrollBar::SetMin).Default(0);
    c.Property(L"PageSize", &TqxScrollBar::PageSize, &TqxScrollBar::SetPageSize).Default(0);
    c.Property(L"Position", &TqxScrollBar::Position, &TqxScrollBar::SetPosition).Default(0);
    c.Property(L"SmallChange", &TqxScrollBar::SmallChange, &TqxScrollBar::SetSmallChange).Default(SmallInt{1});
    c.Property(L"UnlimitedTracking", &TqxScrollBar::UnlimitedTracking, &TqxScrollBar::SetUnlimitedTracking)
        .Default(false);
    // The one name OnChange serves for both reading and writing, where the properties above name a
    // separate Set method; OnScroll follows suit.
    c.Property(L"OnChange", &TqxScrollBar::OnChange, &TqxScrollBar::OnChange);
    c.Property(L"OnScroll", &TqxScrollBar::OnScroll, &TqxScrollBar::OnScroll);
}
QV_DEFINE_CLASS(TqxControlScrollBar) {}
QV_DEFINE_CLASS(TqxSizeGrip) {}
QV_DEFINE_CLASS(TqxControl) {}
QV_DEFINE_CLASS(TqxControlChildComponent) {}
QV_DEFINE_CLASS(TqxSettingsController) {}
QV_DEFINE_CLASS(TqxDragAndDropObject) { c.Constructor<TqxControl*>(); }
QV_DEFINE_CLASS(TqxDragControlObject) { c.Constructor<TControl*>(); }
QV_DEFINE_CLASS(TqxDragImageList) {}
QV_DEFINE_CLASS(TMouseTrackingTimer) {}
QV_DEFINE_CLASS(TqxPopupWindow) {
    // A popup starts borderless, on top and on the desktop's monitors: those are
    // its defaults, so a form that sets the form's own defaults keeps them.
    c.Publish(L"BorderStyle").Default(bsNone);
    // Publish takes only a name, with no getter or setter, because the property already exists in
    // the form class and just its default differs here.
    c.Publish(L"DefaultMonitor").Default(dmDesktop);
    c.Publish(L"FormStyle").Default(fsStayOnTop);
}

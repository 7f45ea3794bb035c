// The tab styles made known to the painter factory at start-up, in the fixed
// order that decides ties (the factory's look-and-feel and default lookups
// prefer the later class): Tabs, Buttons, FlatButtons, ExtraFlat, UltraFlat,
// Flat, Office11, Slanted, OneNote.
#include "controls/pagecontrol/painters_factory.h"
#include "controls/pagecontrol/styles/buttons_painter.h"
#include "controls/pagecontrol/styles/extraflat_painter.h"
#include "controls/pagecontrol/styles/office11_painter.h"
#include "controls/pagecontrol/styles/slanted_painter.h"
#include "controls/pagecontrol/styles/tabs_painter.h"
#include "framework/rtl/units.h"

namespace {

const TqxPCPainterClass* RegisteredStyles() {
    static const TqxPCPainterClass styles[] = {
        TqxPCPainterClass::Of<TqxPCTabsPainter>(),        TqxPCPainterClass::Of<TqxPCButtonsPainter>(),
        TqxPCPainterClass::Of<TqxPCFlatButtonsPainter>(), TqxPCPainterClass::Of<TqxPCExtraFlatPainter>(),
        TqxPCPainterClass::Of<TqxPCUltraFlatPainter>(),   TqxPCPainterClass::Of<TqxPCFlatPainter>(),
        TqxPCPainterClass::Of<TqxPCOffice11Painter>(),    TqxPCPainterClass::Of<TqxPCSlantedPainter>(),
        TqxPCPainterClass::Of<TqxPCOneNotePainter>()};
    return styles;
}
constexpr int kRegisteredStyleCount = 9;

void StartStyles() {
    for (int i = 0; i < kRegisteredStyleCount; ++i) RegisterPCPainterClass(RegisteredStyles()[i]);
}

void StopStyles() {
    for (int i = 0; i < kRegisteredStyleCount; ++i) UnregisterPCPainterClass(RegisteredStyles()[i]);
}

}  // namespace

QV_UNIT(kUnitPageControl + 11, PageControlStyles, StartStyles, StopStyles);

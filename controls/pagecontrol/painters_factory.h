// The one registry of tab styles: each style's painter class registers itself
// when its unit starts. A control asks it for the class of a style id, for the
// style of its look-and-feel and for painter instances. The shared factory
// exists from the first registration to the last unregistration.
#pragma once

#include <vector>

#include "controls/pagecontrol/painter.h"

class TqxPCPaintersFactory : public TObject {
    QV_CLASS(TqxPCPaintersFactory, TObject)
public:
    TqxPCPaintersFactory() = default;

    // Appends the class unless listed.
    void RegisterPainterClass(TqxPCPainterClass APainterClass);
    void UnregisterPainterClass(TqxPCPainterClass APainterClass);
    Integer Count() const { return static_cast<Integer>(classList_.size()); }
    TqxPCPainterClass PainterClasses(Integer Index) const { return classList_.at(static_cast<size_t>(Index)); }
    // The first class in registration order with the id; nil when none.
    TqxPCPainterClass GetPainterClass(TqxPCStyleID AStyleID) const;
    // The latest registered class that has the look-and-feel; -1 when none.
    TqxPCStyleID GetStyleIDByLookAndFeel(TqxLookAndFeel* ALookAndFeel) const;
    // The latest registered default style, else the first registered one; raises when none is registered.
    TqxPCStyleID GetDefaultStyleID(TqxLookAndFeel* ALookAndFeel) const;
    TqxPCCustomPainter* GetPainterInstance(TqxPCPainterClass APainterClass, TqxCustomTabControl* AControl) const;
    void ReleasePainterInstance(TqxPCCustomPainter* APainter) const;

private:
    std::vector<TqxPCPainterClass> classList_;
};

// The shared factory; nil while no style is registered.
TqxPCPaintersFactory* PCPaintersFactory();
void RegisterPCPainterClass(TqxPCPainterClass APainterClass);
// Frees the factory when its list becomes empty.
void UnregisterPCPainterClass(TqxPCPainterClass APainterClass);

/*
 * Keeps the list of painter classes in one factory object that the free functions create on demand
 * and drop when its list runs empty. Lookups walk that list through the class operations of each
 * entry. The id lookup starts at the front, while both look-and-feel lookups start at the back, so
 * a later registration overrides an earlier one there.
 */
#include "controls/pagecontrol/painters_factory.h"

#include <algorithm>
#include <memory>

#include "framework/rtl/class_builder.h"
#include "framework/rtl/units.h"

QV_DEFINE_CLASS(TqxPCPaintersFactory) {}

namespace {

std::unique_ptr<TqxPCPaintersFactory> factory;

// Drops the factory even with classes still listed; an UnregisterPCPainterClass call that comes
// later finds no factory and returns.
void StopPaintersFactory() { factory.reset(); }

}  // namespace

QV_UNIT(kUnitPageControl + 2, PageControlPaintersFactory, nullptr, StopPaintersFactory);

TqxPCPaintersFactory* PCPaintersFactory() { return factory.get(); }

void RegisterPCPainterClass(TqxPCPainterClass APainterClass) {
    if (!factory) factory = std::make_unique<TqxPCPaintersFactory>();
    factory->RegisterPainterClass(APainterClass);
}

void UnregisterPCPainterClass(TqxPCPainterClass APainterClass) {
    if (!factory) return;
    factory->UnregisterPainterClass(APainterClass);
    if (factory->Count() == 0) factory.reset();
}

void TqxPCPaintersFactory::RegisterPainterClass(TqxPCPainterClass APainterClass) {
    if (!APainterClass) return;
    // A repeated registration keeps its old place, so it gains no precedence in the backward
    // searches.
    if (std::find(classList_.begin(), classList_.end(), APainterClass) == classList_.end())
        classList_.push_back(APainterClass);
}

void TqxPCPaintersFactory::UnregisterPainterClass(TqxPCPainterClass APainterClass) {
    std::erase(classList_, APainterClass);
}

TqxPCPainterClass TqxPCPaintersFactory::GetPainterClass(TqxPCStyleID AStyleID) const {
    for (const TqxPCPainterClass& painterClass : classList_)
        if (PCPainterClassOps(painterClass)->GetStyleID() == AStyleID) return painterClass;
    return nullptr;
}

TqxPCStyleID TqxPCPaintersFactory::GetStyleIDByLookAndFeel(TqxLookAndFeel* ALookAndFeel) const {
    // With A, B and C registered in that order and A and C both matching, the style id of C is
    // returned.
    for (auto it = classList_.rbegin(); it != classList_.rend(); ++it) {
        const TqxPCPainterClassOps* ops = PCPainterClassOps(*it);
        if (ops->HasLookAndFeel(ALookAndFeel)) return ops->GetStyleID();
    }
    return qxPCNoStyle;
}

TqxPCStyleID TqxPCPaintersFactory::GetDefaultStyleID(TqxLookAndFeel* ALookAndFeel) const {
    // PCError has to raise here, because front() at the end needs a non-empty list.
    if (classList_.empty())
        PCError(L"TqxPCPaintersFactory", L"GetDefaultStyleID", LoadResString(sqxPCNoStylesRegistered));
    for (auto it = classList_.rbegin(); it != classList_.rend(); ++it) {
        const TqxPCPainterClassOps* ops = PCPainterClassOps(*it);
        if (ops->IsDefault(ALookAndFeel)) return ops->GetStyleID();
    }
    return PCPainterClassOps(classList_.front())->GetStyleID();
}

TqxPCCustomPainter* TqxPCPaintersFactory::GetPainterInstance(TqxPCPainterClass APainterClass,
                                                             TqxCustomTabControl* AControl) const {
    if (!APainterClass) PCError(L"TqxPCPaintersFactory", L"GetPainterInstance", LoadResString(sqxPCPainterClassNil));
    // The caller owns the new painter until it passes it to ReleasePainterInstance, which deletes
    // it.
    return APainterClass.Create(AControl);
}

void TqxPCPaintersFactory::ReleasePainterInstance(TqxPCCustomPainter* APainter) const { delete APainter; }

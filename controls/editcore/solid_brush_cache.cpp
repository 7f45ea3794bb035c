// The solid brush cache and the shared cache the editors paint with.
#include "controls/editcore/edit_paint_utils.h"

#include <algorithm>

#include "framework/rtl/class_builder.h"
#include "framework/rtl/units.h"

// Hands out GDI solid brushes by colour so that painting need not create one for each request. A
// request tries the stored system brushes, then a list sorted by colour, and creates a brush on a
// miss, giving up the least used unpinned entry once the depth is reached. A TSelection pins its
// brush while a device context holds it, and a pinned brush outlives both eviction and Clear. The
// shared cache lives between unit start-up and shut-down; outside that span GetSolidBrush falls
// back to system brushes or the null brush.
QV_DEFINE_CLASS(TqxSolidBrushCache) {}

namespace {

constexpr int kSystemBrushCount = 31;
HBRUSH systemBrushes[kSystemBrushCount] = {};
bool systemBrushesTaken = false;
std::unique_ptr<TqxSolidBrushCache> sharedCache;

// The index of a system colour the platform has a brush for, or -1.
int SystemBrushIndex(TColor AColor) {
    const Cardinal value = static_cast<Cardinal>(AColor);
    // A system colour has 0x80 in its top byte and its index in the lowest: 0x80000005 gives 5,
    // 0x8000001F (31) and a plain RGB value give -1.
    if ((value & 0xFF000000u) != 0x80000000u) return -1;
    const Cardinal index = value & 0xFFu;
    return index < kSystemBrushCount && (value & 0x00FFFF00u) == 0 ? static_cast<int>(index) : -1;
}

}  // namespace

TqxSolidBrushCache::TqxSolidBrushCache(Integer AMaxDepth) : maxDepth_(AMaxDepth > 0 ? AMaxDepth : 128) {
    entries_.reserve(maxDepth_);
    paletteNotifier_ = std::make_unique<TqxSystemPaletteChangedNotifier>(true);
    paletteNotifier_->OnSystemPaletteChanged = TNotifyEvent(this, &TqxSolidBrushCache::PaletteChanged);
}

// The notifier's handler points at this object, so it goes before the entries do.
TqxSolidBrushCache::~TqxSolidBrushCache() { paletteNotifier_.reset(); }

// The cache keeps ownership of the handle. A later miss may evict it, so a caller that holds it
// across requests must pin it.
HBRUSH TqxSolidBrushCache::GetBrush(TColor AColor) {
    if (systemBrushesTaken) {
        const int index = SystemBrushIndex(AColor);
        if (index >= 0 && systemBrushes[index]) return systemBrushes[index];
    }
    // Colours are ordered as unsigned values; search and insertion must agree on this or the
    // binary search misses entries.
    const Cardinal key = static_cast<Cardinal>(AColor);
    auto at = std::lower_bound(entries_.begin(), entries_.end(), key,
                               [](const TEntry& e, Cardinal k) { return static_cast<Cardinal>(e.Color) < k; });
    if (at != entries_.end() && static_cast<Cardinal>(at->Color) == key) {
        ++at->UseCount;
        return at->Brush.Get();
    }
    // Kept as an index because the erase below invalidates iterators.
    size_t position = static_cast<size_t>(at - entries_.begin());
    if (static_cast<Integer>(entries_.size()) >= maxDepth_) {
        // The least used entry that no selection holds gives way (the lowest colour among equals).
        auto victim = entries_.end();
        for (auto e = entries_.begin(); e != entries_.end(); ++e)
            if (e->PinCount == 0 && (victim == entries_.end() || e->UseCount < victim->UseCount)) victim = e;
        // With every entry pinned there is no victim, and the list grows past its depth.
        if (victim != entries_.end()) {
            const size_t victimIndex = static_cast<size_t>(victim - entries_.begin());
            entries_.erase(victim);
            // The erase shifts later entries down: insertion at 5 with the victim at 2 becomes 4.
            if (position > victimIndex) --position;
        }
    }
    TEntry entry{AColor, TGdiObject<HBRUSH>(CreateSolidBrush(ColorToRGB(AColor)))};
    const HBRUSH brush = entry.Brush.Get();
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(position), std::move(entry));
    return brush;
}

// Pinned brushes move to retired_ with their pin counts, since a device context may still have
// them selected.
void TqxSolidBrushCache::Clear() {
    for (TEntry& entry : entries_)
        if (entry.PinCount > 0) retired_.emplace_back(std::move(entry.Brush), entry.PinCount);
    entries_.clear();
}

// A system brush is not among the entries, so pinning one does nothing.
void TqxSolidBrushCache::Pin(HBRUSH ABrush) {
    for (TEntry& entry : entries_)
        if (entry.Brush.Get() == ABrush) {
            ++entry.PinCount;
            return;
        }
}

void TqxSolidBrushCache::Unpin(HBRUSH ABrush) {
    for (TEntry& entry : entries_)
        if (entry.Brush.Get() == ABrush) {
            if (entry.PinCount > 0) --entry.PinCount;
            return;
        }
    for (auto retired = retired_.begin(); retired != retired_.end(); ++retired)
        if (retired->first.Get() == ABrush) {
            // The last unpin destroys the retired brush and invalidates the iterator, hence the
            // return.
            if (--retired->second <= 0) retired_.erase(retired);
            return;
        }
}

TqxSolidBrushCache::TSelection::TSelection(TqxSolidBrushCache& ACache, HDC DC, TColor AColor)
    : cache_(ACache), dc_(DC), brush_(ACache.GetBrush(AColor)) {
    // Pinned before it is selected, so that no later request can evict it while in use.
    cache_.Pin(brush_);
    old_ = SelectObject(dc_, brush_);
}

TqxSolidBrushCache::TSelection::~TSelection() {
    // The old brush goes back first: GDI does not delete a brush that is still selected.
    if (old_) SelectObject(dc_, old_);
    cache_.Unpin(brush_);
}

TqxSolidBrushCache* SolidBrushCache() { return sharedCache.get(); }

HBRUSH GetSolidBrush(TColor AColor) {
    if (sharedCache) return sharedCache->GetBrush(AColor);
    const int index = SystemBrushIndex(AColor);
    return index >= 0 ? GetSysColorBrush(index) : static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
}

HBRUSH GetCanvasSolidBrush(TqxCanvas*, TColor AColor) { return GetSolidBrush(AColor); }

// Start-up and shut-down: the system brushes and the shared cache.

namespace {

void StartEditPainting() {
    for (int i = 0; i < kSystemBrushCount; ++i) systemBrushes[i] = GetSysColorBrush(i);
    systemBrushesTaken = true;
    sharedCache = std::make_unique<TqxSolidBrushCache>(128);
}

void StopEditPainting() {
    sharedCache.reset();
    // The system owns these brushes, so they are forgotten and not deleted.
    for (HBRUSH& brush : systemBrushes) brush = nullptr;
    systemBrushesTaken = false;
}

}  // namespace

QV_UNIT(kUnitEditCore + 1, EditCorePainting, StartEditPainting, StopEditPainting);

// The output of one band: events and data of its objects, stretching and the
// shifting of the objects below, its height, a new page when it does not fit
// or asks for one, and its splitting over pages.
#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "framework/rtl/format.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/string_lists.h"
#include "framework/rtl/strings.h"
#include "report/engine/aggregates.h"
#include "report/engine/engine.h"
#include "report/model/dot_matrix.h"
#include "report/model/pages.h"
#include "report/model/report_datasets.h"
#include "report/model/report_view.h"

namespace {

// Positions are sums of fractional numbers, so edges that should meet may differ in the last
// digits.
constexpr Extended kEpsilon = 0.0001;

// Objects that are no views have no shift mode of their own and move with whatever grows above
// them.
TrpShiftMode ShiftModeOf(TrpComponent* Object) {
    auto* view = dynamic_cast<TrpView*>(Object);
    return view ? view->ShiftMode() : smAlways;
}

// Views but the ones made to hold other objects only.
std::vector<TrpReportComponent*> OutputObjects(TrpBand* Band) {
    // The list is a copy, so callers can loop over it while objects are added to the band.
    std::vector<TrpReportComponent*> objects;
    for (TrpComponent* object : Band->Objects())
        if (auto* component = dynamic_cast<TrpReportComponent*>(object)) objects.push_back(component);
    return objects;
}

bool ResetsAggregates(TrpBand* Band) {
    return dynamic_cast<TrpFooter*>(Band) || dynamic_cast<TrpGroupFooter*>(Band) ||
           dynamic_cast<TrpPageFooter*>(Band) || dynamic_cast<TrpReportSummary*>(Band);
}

}  // namespace

// Shows the band and then its chain of children by recursion. The keep is opened before the band
// and closed after the last child, so they stay together as one block.
void TrpEngine::ShowBand(TrpBand* Band) {
    if (!Band) return;
    if (Band->KeepChild) StartKeep(Band, 0);
    ShowBandCore(Band);
    if (Band->Child() && (Band->Visible() || Band->PrintChildIfInvisible)) ShowBand(Band->Child());
    if (Band->KeepChild) EndKeep(Band);
    // The record is counted after it has printed. A page footer that comes out because this band
    // did not fit therefore does not include it yet.
    if (dynamic_cast<TrpDataBand*>(Band)) aggregates_->Calc(Band, 0);
}

// FindBand may find none; ShowBand ignores a null band.
void TrpEngine::ShowBandOfClass(TClass BandClass) { ShowBand(CurReportPage->FindBand(BandClass)); }

void TrpEngine::AppendBand(TrpBand* Band) { PreviewPages()->AppendObject(Band); }

// Takes a band from its data to the page: cells of vertical bands first, then its height, the fit
// test, and the output as a whole, in parts or in page-wide pieces. CurY moves down by the height,
// and subreports run last, once the band itself is out.
void TrpEngine::ShowBandCore(TrpBand* Band) {
    Extended crossX = 0;
    TrpBand* crossBand = nullptr;
    std::vector<Integer> crossBreaks;
    if (Band->HasCrossObjects) {
        crossX = CurX;
        // For a crossed band the output begins here, before PrepareBand, because the cells are
        // made from its objects. PrepareBand skips these steps for it.
        Band->BeginOutput();
        for (TrpComponent* object : Band->Objects())
            if (auto* component = dynamic_cast<TrpReportComponent*>(object)) component->BeginOutput();
        Report()->DoBeforePrint(Band);
        StartCrossBand(Band);
        // The cells already include the old CurX in their positions, so the band itself goes out
        // at 0. OutputCrossBand puts crossX back.
        CurX = 0;
        PreviewPages()->AppendMode = true;
        // Showing another crossed band on the way to a new page would set these two members anew,
        // so this band's values are held here until its output.
        crossBand = CrossBand;
        crossBreaks = CrossBreaks;
    }
    // A vertical band only adds cells to the crossed band; it takes no room on the page itself.
    if (Band->Vertical) {
        ShowVerticalBand(Band);
        return;
    }
    auto* dataBand = dynamic_cast<TrpDataBand*>(Band);
    const bool multiColumn = dataBand && dataBand->Columns() > 1;
    const bool nullBand = dynamic_cast<TrpNullBand*>(Band) != nullptr;

    if (!ShowingHeaders && Band->Visible() && Band->StartNewPage && !SubreportCollector) {
        // The first data band or group header does not ask for a new page, so the output does not
        // begin with an empty one.
        const bool ownFirst = dataBand || dynamic_cast<TrpGroupHeader*>(Band);
        if (!ownFirst || Band->LineNumberThrough != 1) {
            NewPageBand = Band;
            // NewPageBand is set just while NewPage runs, and is cleared even when an event
            // throws.
            TScopeExit clear([this] { NewPageBand = nullptr; });
            NewPage();
        }
    }
    // The height is known only after data and stretching, so this has to come before the fit test.
    PrepareBand(Band);
    {
        // Runs when the block is left, by exception too, so each band that was prepared also ends
        // its output and loses its temporary objects.
        TScopeExit finish([&] { FinishBand(Band); });
        if (Band->Visible()) {
            bool split = false;
            if (!multiColumn && !dynamic_cast<TrpOverlay*>(Band) && !nullBand && !SubreportCollector &&
                FreeSpace() < Band->Height()) {
                // Measures against an empty page: with a page height of 1000, footers of 100 and a
                // fresh top at 50, a band over 850 fits nowhere, while one of 600 only needs the
                // next page or column.
                const bool neverFits = PageHeight - FooterSpace() - FreshPageTop < Band->Height();
                if (ShowingHeaders) {
                    // Headers that do not fit stay where they are: a new page would print them again.
                    Report()->WarningLog()->Add(L"The band " + Band->Name() + L" does not fit on the page");
                } else if (Band->AllowSplit || (!Band->HasCrossObjects && neverFits)) {
                    // A band taller than an empty page or column would never fit: it is split
                    // as AllowSplit would split it, with a word in the warning log.
                    if (!Band->AllowSplit)
                        Report()->WarningLog()->Add(L"The band " + Band->Name() +
                                                    L" is taller than the page and was split over pages");
                    SplitBand(Band);
                    split = true;
                } else if (neverFits) {
                    // A crossed band goes out in page-wide pieces, which cannot split: it takes
                    // a fresh page or column and runs past its bottom.
                    Report()->WarningLog()->Add(L"The band " + Band->Name() +
                                                L" is taller than the page and runs past its bottom");
                    // On a page that is still fresh another column would offer no more room, so
                    // the band stays.
                    if (CurY > FreshPageTop + kEpsilon) NewColumn();
                } else {
                    NewColumn();
                }
            }
            if (!split) {
                if (!nullBand) {
                    Band->SetLeft(multiColumn ? Band->Left() + CurX : CurX);
                    Band->SetTop(CurY);
                }
                if (SubreportCollector) {
                    // A copy inside the collector: the parent band takes its objects.
                    auto* copy = new TrpNullBand(SubreportCollector);
                    copy->AssignWithChildren(Band);
                    copy->SetBounds(Band->Left(), Band->Top(), Band->Width(), Band->Height());
                } else if (Band->HasCrossObjects) {
                    // The page change above may have replaced them; the breaks must describe this
                    // band's own cells.
                    CrossBreaks = crossBreaks;
                    CrossBand = crossBand;
                    OutputCrossBand(crossX);
                } else if (!ShowingHeaders || !PreviewPages()->HasBandFrom(Band)) {
                    AppendBand(Band);
                }
                // Also moves on when a header was not appended because the page has it already:
                // its room is taken all the same.
                CurY += Band->Height();
            }
        }
    }
    // After the output, so that the footer prints its totals before they are cleared. An invisible
    // footer clears them too.
    if (ResetsAggregates(Band)) ResetAggregates(Band);
    if (Band->Visible()) RunSubreports(Band);
}

namespace {

// Accepts null, which dynamic_cast turns into null, so a band without objects needs no check of
// its own.
bool HasBottomFrameLine(const TrpComponent* Object) {
    auto* text = dynamic_cast<const TrpDMPMemoView*>(Object);
    return text && text->Frame()->Typ.Contains(ftBottom);
}

}  // namespace

void TrpEngine::PrepareBand(TrpBand* Band) {
    TrpReport* report = Report();
    // Works in a fixed order: who lies below whom, events and data, growth, shifting, inline
    // subreports, and then the height. Each step uses the positions left by the one before.
    AggregateBand = Band;
    const bool cross = Band == CrossBand;
    // A cross band's cells are new objects in every row: its shift lists are made for them.
    if (cross) Band->ShiftList()->Clear();
    // Must come before the objects grow, because it reads which of them lie below others from
    // their positions.
    BuildShiftList(Band);
    if (!cross) {
        Band->BeginOutput();
        report->CurrentObjectName = Band->Name();
        report->DoBeforePrint(Band);
    }
    bool stretched = false;
    // Read after the band's event, which may hide or show it. The same holds for each object
    // below.
    const bool bandVisible = Band->Visible();
    for (TrpReportComponent* object : OutputObjects(Band)) {
        // What an earlier output left here would be passed on as growth by ShiftObjects.
        object->StretchDelta = 0;
        // A cross band began its output before its cells were made; the cells hold their data.
        if (!cross) object->BeginOutput();
        if (bandVisible && !cross) {
            report->CurrentObjectName = object->Name();
            report->DoBeforePrint(object);
            if (object->Visible()) {
                object->FetchData();
                report->DoNotifyEvent(object, object->OnAfterData);
            }
        }
        auto* stretchable = dynamic_cast<TrpStretcheable*>(object);
        if (bandVisible && object->Visible() && stretchable && stretchable->StretchMode() != smDontStretch) {
            const Extended height = stretchable->CalcHeight();
            // Objects only grow: one of height 20 whose text needs 50 gets a StretchDelta of 30,
            // while a shorter text leaves it at 20.
            if (height > object->Height()) {
                object->StretchDelta = height - object->Height();
                object->SetHeight(height);
                stretched = true;
            }
        }
    }
    // The objects of an invisible band have begun their output all the same, which matches the
    // EndOutput for each of them in FinishBand.
    if (!bandVisible) return;
    if (stretched) ShiftObjects(Band, 0, true);
    // Before the height is taken, since the views these bring in count towards it.
    RunInlineSubreports(Band);
    // The first object that reaches the bottom is the lowest.
    Extended bottom = 0;
    TrpReportComponent* lowest = nullptr;
    for (TrpReportComponent* object : OutputObjects(Band)) {
        const Extended objectBottom = object->Top() + object->Height();
        // The first object is accepted even with its bottom at 0; after that only a lower one
        // replaces it, so among equals the first stays.
        if (lowest ? objectBottom > bottom : objectBottom >= bottom) {
            bottom = objectBottom;
            lowest = object;
        }
    }
    // A dot-matrix text's bottom frame line lies half a line below it, in the line that follows.
    if (HasBottomFrameLine(lowest)) bottom += kCharCellY;
    if (Band->Stretched) Band->SetHeight(bottom);
    report->CurrentObjectName = Band->Name();
    report->DoNotifyEvent(Band, Band->OnAfterCalcHeight);
    for (TrpReportComponent* object : OutputObjects(Band)) {
        auto* stretchable = dynamic_cast<TrpStretcheable*>(object);
        // Objects with smMaxHeight are drawn down to the lowest object, not to the band's edge,
        // which may lie further down when the band does not stretch. With bottom 100 and a top of
        // 20 the height becomes 80.
        if (stretchable && stretchable->StretchMode() == smMaxHeight)
            object->SetHeight(bottom - object->Top() - (HasBottomFrameLine(object) ? kCharCellY : 0));
    }
}

void TrpEngine::FinishBand(TrpBand* Band) {
    TrpReport* report = Report();
    // Taken before anything is deleted; it includes the cells and subreport views that are removed
    // at the end.
    const std::vector<TrpReportComponent*> objects = OutputObjects(Band);
    if (Band->Visible()) {
        for (TrpReportComponent* object : objects) {
            report->CurrentObjectName = object->Name();
            report->DoAfterPrint(object);
        }
    }
    // Ends the output of hidden objects as well, since PrepareBand began it for them too.
    for (TrpReportComponent* object : objects) object->EndOutput();
    report->CurrentObjectName = Band->Name();
    report->DoAfterPrint(Band);
    Band->EndOutput();
    // A count other than -1 marks objects added for this output only: cells of vertical bands or
    // views of inline subreports. They were appended at the end, so deleting from the back leaves
    // the band's own objects. The loop relies on a deleted object leaving Objects().
    if (Band->BaseObjectCount != -1) {
        while (static_cast<Integer>(Band->Objects().size()) > Band->BaseObjectCount) delete Band->Objects().back();
        Band->BaseObjectCount = -1;
    }
}

// Fills, for the band and each object, the list of objects that lie directly below it.
// ShiftObjects follows these lists, so growth passes down from neighbour to neighbour.
void TrpEngine::BuildShiftList(TrpBand* Band) {
    // A list once filled is used again for later outputs, until it is cleared.
    if (Band->ShiftList()->Count() > 0) return;
    struct Entry {
        String key;
        TrpReportComponent* object;  // nil: the band's top
        Extended left, top, width, height;
        TList* list;
    };
    TList top;
    std::vector<Entry> entries;
    // The band takes part as a thin strip over its full width, above the objects, and so collects
    // those with nothing over them. Its key is padded one wider, which sorts it first: for a top
    // of 0 the minus sign still comes before the digit.
    entries.push_back({Format(L"%10.2f", {Extended(-2)}), nullptr, 0, -2, Band->Width(), 1, &top});
    for (TrpReportComponent* object : OutputObjects(Band)) {
        object->ShiftList()->Clear();
        // The padding makes text order agree with number order: 5.00 gets one more leading space
        // than 10.00 and so comes first. Tops equal to two decimals keep their order in the band,
        // as the sort is stable.
        entries.push_back({Format(L"%9.2f", {object->Top()}), object, object->Left(), object->Top(), object->Width(),
                           object->Height(), object->ShiftList()});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return CompareStr(a.key, b.key) < 0; });
    // Compares left and right edges only. Edges that merely touch do not overlap: an object from 0
    // to 50 does not push one that starts at 50.
    auto overlap = [](const Entry& a, const Entry& b) {
        return !(a.left >= b.left + b.width - kEpsilon || b.left >= a.left + a.width - kEpsilon);
    };
    for (size_t r = 0; r < entries.size(); ++r) {
        const Entry& R = entries[r];
        for (size_t s = r + 1; s < entries.size(); ++s) {
            const Entry& S = entries[s];
            if (!(S.top - (R.top + R.height) > -kEpsilon) || !overlap(R, S)) continue;
            // An object hangs on its nearest neighbours above only. With A, B and C one under
            // another, A lists B and B lists C; if A listed C too, C would be shifted twice.
            bool nearer = false;
            for (size_t t = r + 1; t < s && !nearer; ++t) {
                const Entry& T = entries[t];
                nearer = T.top < S.top - kEpsilon && T.top > R.top + kEpsilon && overlap(T, S);
            }
            if (!nearer) R.list->Add(S.object);
        }
    }
    for (Integer i = 0; i < top.Count(); ++i) Band->ShiftList()->Add(top.Items(i));
}

// Moves the objects below Node and then those below them. Suppose A, 20 high at 0, has grown to 50
// and B follows at 30: A moves by 0 and passes on 30, so B lands at 60.
void TrpEngine::ShiftObjects(TrpReportComponent* Node, Extended Offset, bool IsBand) {
    TList* list = Node->ShiftList();
    for (Integer i = 0; i < list->Count(); ++i) {
        auto* object = static_cast<TrpReportComponent*>(list->Items(i));
        Extended passOn = Offset + object->StretchDelta;
        switch (ShiftModeOf(object)) {
        case smAlways: object->SetTop(object->Top() + Offset); break;
        // The object stays, but Offset and its own growth still go on to the objects below it.
        case smDontShift: break;
        case smWhenOverlapped:
            // Nothing reaches the object, so it stays and passes on its own growth only.
            if (IsBand || object->Top() >= Node->Top() + Node->Height()) {
                passOn = object->StretchDelta;
            } else {
                // Moves just clear of Node: with Node's bottom at 50 and the object at 30, it
                // moves 20 and passes on 20 plus its own growth.
                const Extended moved = Node->Top() + Node->Height() - object->Top();
                object->SetTop(Node->Top() + Node->Height());
                passOn = moved + object->StretchDelta;
            }
            break;
        }
        ShiftObjects(object, passOn, false);
        // An object can hang on two neighbours and be visited twice; its growth must be passed on
        // only once.
        object->StretchDelta = 0;
    }
}

void TrpEngine::SplitBand(TrpBand* Band) {
    const std::vector<TrpComponent*> all = Band->Objects();
    // Holds what is still to print. Subreports are left out, since RunSubreports handles them
    // after the band.
    std::vector<TrpReportComponent*> pending;
    for (TrpComponent* object : all) {
        auto* component = dynamic_cast<TrpReportComponent*>(object);
        if (!component || dynamic_cast<TrpSubreport*>(object)) continue;
        pending.push_back(component);
        if (auto* stretchable = dynamic_cast<TrpStretcheable*>(component)) {
            // From here on SavedHeight is the height an object has still to print, and goes down
            // with each part.
            stretchable->BeginPart();
            stretchable->SavedHeight = stretchable->Height();
        }
    }
    // The band holds just the objects of the current part while it is appended. The guard puts the
    // full list back even if a new page fails.
    Band->SetObjectList({});
    TScopeExit restore([&] { Band->SetObjectList(all); });
    Extended space = FreeSpace();
    bool firstPart = true;
    while (!pending.empty()) {
        std::vector<TrpComponent*> part;
        std::unordered_set<TrpReportComponent*> moved;
        // Pushes down the objects below Q that share some of its width, each at most once per
        // part, so two cut neighbours do not move the same object twice.
        auto moveDown = [&](TrpReportComponent* Q, Extended Distance) {
            for (TrpReportComponent* other : pending) {
                if (other == Q || moved.count(other) || other->Top() < Q->Top() + Q->Height()) continue;
                if (!(other->Left() >= Q->Left() + Q->Width() || Q->Left() >= other->Left() + other->Width())) {
                    other->SetTop(other->Top() + Distance);
                    moved.insert(other);
                }
            }
        };
        for (size_t i = 0; i < pending.size();) {
            TrpReportComponent* q = pending[i];
            auto* stretchable = dynamic_cast<TrpStretcheable*>(q);
            // Tops count from the band's top, as does space, so this is the test for fitting
            // whole. The object is finished and leaves pending.
            if (q->Top() + q->Height() <= space) {
                if (stretchable) stretchable->FitPart();
                part.push_back(q);
                pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            if (stretchable && q->Top() < space) {
                // The object crosses the page's end: it is cut to the room left, and FitPart
                // returns how much of that its content could not use.
                q->SetHeight(space - q->Top());
                const Extended unused = stretchable->FitPart();
                moveDown(q, unused);
                // Not even the first line fitted, so the whole object goes to the next part with
                // its full height.
                if (std::fabs(unused - q->Height()) < kEpsilon) {
                    q->SetTop(space);
                    q->SetHeight(stretchable->SavedHeight);
                } else {
                    part.push_back(q);
                    // What has printed comes off the rest: with 100 to print, a room of 40 and 4
                    // unused, 36 are out and 64 remain.
                    stretchable->SavedHeight = stretchable->SavedHeight - q->Height() + unused;
                }
            } else if (q->Top() < space) {
                // An object that cannot be cut moves below the break, and those under it move as
                // far: from a top of 80 with a space of 100, by 20.
                moveDown(q, space - q->Top());
                q->SetTop(space);
            }
            ++i;
        }
        // A fresh page or column where nothing fits would repeat for ever: the
        // highest objects go on it as they are.
        if (part.empty() && !firstPart) {
            // Objects starting at the same top go together, so that a row is not torn apart. Each
            // comes with all it has left to print.
            Extended highest = pending.front()->Top();
            for (TrpReportComponent* q : pending) highest = std::min(highest, q->Top());
            for (size_t i = 0; i < pending.size();) {
                TrpReportComponent* q = pending[i];
                if (q->Top() > highest + kEpsilon) {
                    ++i;
                    continue;
                }
                if (auto* stretchable = dynamic_cast<TrpStretcheable*>(q)) {
                    q->SetHeight(stretchable->SavedHeight);
                    stretchable->FitPart();
                }
                part.push_back(q);
                pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        Extended height = 0;
        for (TrpComponent* q : part) height = std::max(height, q->Top() + q->Height());
        Band->SetHeight(height);
        // Only the last part has the band's real bottom, so bottom-aligned objects and those with
        // smMaxHeight are fitted to it here.
        if (pending.empty()) {
            for (TrpComponent* q : part) {
                if (q->ViewAlign() == baBottom) q->SetTop(height - q->Height());
                auto* stretchable = dynamic_cast<TrpStretcheable*>(q);
                if (stretchable && stretchable->StretchMode() == smMaxHeight) q->SetHeight(height - q->Top());
            }
        }
        // The part's objects in their order within the band.
        std::vector<TrpComponent*> ordered;
        for (TrpComponent* object : all)
            if (std::find(part.begin(), part.end(), object) != part.end()) ordered.push_back(object);
        Band->SetObjectList(ordered);
        Band->SetLeft(CurX);
        Band->SetTop(CurY);
        AppendBand(Band);
        Band->SetObjectList({});
        if (pending.empty()) {
            // Only the last part moves CurY on; after the others NewColumn sets the place to
            // continue.
            CurY += Band->Height();
            break;
        }
        NewColumn();
        for (TrpReportComponent* q : pending) {
            // Positions are taken over to the new page, where the old break becomes 0. A cut
            // object began above it, so a top of 30 with a space of 100 gives -70 and is set to 0.
            q->SetTop(q->Top() - space);
            if (auto* stretchable = dynamic_cast<TrpStretcheable*>(q)) {
                if (q->Top() < 0) q->SetTop(0);
                q->SetHeight(stretchable->SavedHeight);
            }
        }
        space = FreeSpace();
        firstPart = false;
    }
}

// ---- subreports -------------------------------------------------------------------------------

namespace {

// Picks the visible subreports that have a page and are of the wanted sort: those printed inside
// the band, or those that run after it.
std::vector<TrpSubreport*> Subreports(TrpBand* Band, bool OnParent) {
    std::vector<TrpSubreport*> subreports;
    for (TrpComponent* object : Band->Objects()) {
        auto* subreport = dynamic_cast<TrpSubreport*>(object);
        if (subreport && subreport->Visible() && subreport->PrintOnParent == OnParent && subreport->ReportPage())
            subreports.push_back(subreport);
    }
    return subreports;
}

}  // namespace

// Runs the subreports side by side: each starts from the same page and column, and the report goes
// on below the one that got furthest.
void TrpEngine::RunSubreports(TrpBand* Band) {
    const std::vector<TrpSubreport*> subreports = Subreports(Band, false);
    if (subreports.empty()) return;
    TrpCustomPreviewPages* prepared = PreviewPages();
    const Integer page = prepared->CurPage, column = CurColumn;
    const Extended x = CurX, y = CurY, pageX = PageX;
    struct TPoint3 {
        Integer page, column;
        Extended y;
    } furthest{page, column, y};
    for (TrpSubreport* subreport : subreports) {
        prepared->CurPage = page;
        CurColumn = column;
        PageX = pageX + subreport->Left();
        CurX = x + subreport->Left();
        CurY = y - Band->Height() + subreport->Top();
        RunPage(subreport->ReportPage());
        const TPoint3 reached{prepared->CurPage, CurColumn, CurY};
        // Page decides first, then column, then height: an end on page 3 at 20 lies further than
        // one on page 2 at 900.
        if (reached.page > furthest.page ||
            (reached.page == furthest.page &&
             (reached.column > furthest.column || (reached.column == furthest.column && reached.y > furthest.y))))
            furthest = reached;
    }
    prepared->CurPage = furthest.page;
    CurColumn = furthest.column;
    CurX = pageX + (furthest.column > 1 ? ColumnOffset(furthest.column) : 0);
    CurY = furthest.y;
    PageX = pageX;
}

void TrpEngine::RunInlineSubreports(TrpBand* Band) {
    const std::vector<TrpSubreport*> subreports = Subreports(Band, true);
    if (subreports.empty() || SubreportCollector) return;
    // Lets FinishBand delete the views added below once the band is out.
    Band->BaseObjectCount = static_cast<Integer>(Band->Objects().size());
    // Has no parent, so the pointer frees it together with the copies that are not taken over.
    std::unique_ptr<TrpNullBand> collector(new TrpNullBand(nullptr));
    SubreportCollector = collector.get();
    const Extended x = CurX, y = CurY, pageX = PageX;
    {
        TScopeExit restore([&] {
            SubreportCollector = nullptr;
            CurX = x;
            CurY = y;
            PageX = pageX;
        });
        for (TrpSubreport* subreport : subreports) {
            PageX = pageX + subreport->Left();
            CurX = x + subreport->Left();
            // Counted from the band's top and not the page's, because the views become objects of
            // the band.
            CurY = subreport->Top();
            RunPage(subreport->ReportPage());
        }
    }
    // The views of the copied bands become objects of the band, placed where they printed.
    std::vector<TrpComponent*> views;
    // Collected before any is moved, since SetParent changes the tree that is being walked.
    for (TrpComponent* object : collector->AllObjects())
        if (object->IsView() && !dynamic_cast<TrpSubreport*>(object)) views.push_back(object);
    for (TrpComponent* view : views) {
        // Read before SetParent: the position within the collector is a sum over the view's
        // parents, which the new parent replaces.
        const Extended left = view->AbsLeft(), top = view->AbsTop();
        view->SetParent(Band);
        view->SetBounds(left, top, view->Width(), view->Height());
        // The heights are final already; with smMaxHeight left on, the last step of PrepareBand
        // would draw these views down to the band's bottom.
        if (auto* stretchable = dynamic_cast<TrpStretcheable*>(view)) stretchable->SetStretchMode(smDontStretch);
    }
}

// ---- vertical bands ---------------------------------------------------------------------------

void TrpEngine::StartCrossBand(TrpBand* Band) {
    // Has to be set before the vertical bands run, as ShowVerticalBand makes cells only while
    // there is a crossed band.
    CrossBand = Band;
    // Its cells go out in page-wide pieces, which are never split.
    Band->AllowSplit = false;
    Band->BaseObjectCount = static_cast<Integer>(Band->Objects().size());
    verticalReprintList_.clear();
    // Holds the index of the first object of each page-wide piece, with the object count as the
    // end: {0, 8, 15} means objects 0 to 7 on one page and 8 to 14 on the next.
    CrossBreaks = {0};
    // Column numbers start over in each row, so the same column adds to the same entry of an
    // aggregate row after row.
    CurVColumn = 0;
    RunVerticalDataBands(CurReportPage->VerticalMasterBands());
    CrossBreaks.push_back(static_cast<Integer>(Band->Objects().size()));
}

void TrpEngine::RunVerticalDataBands(TList* Bands) {
    TrpReport* report = Report();
    for (Integer b = 0; b < Bands->Count(); ++b) {
        auto* band = static_cast<TrpDataBand*>(Bands->Items(b));
        TrpDataSet* data = DataOf(band);
        if (!data) continue;
        TrpGroupHeader* chain = band->GroupChain;
        // The data is read from the start for each row that is crossed, and again for each record
        // of an outer vertical band.
        data->First();
        band->LineNumber = 1;
        band->LineNumberThrough = 1;
        band->SetCurrentColumn(1);
        ResetRepeatedValues(band);
        bool first = true;
        while (!data->Eof()) {
            if (first) {
                ShowBand(band->Header);
                AddVerticalReprintHeader(band->Header);
            }
            if (chain) {
                if (first)
                    ShowGroupHeaders(chain, 0, true);
                else
                    CheckGroups(band, chain, CurY, 0);
            }
            CurLine = band->LineNumber;
            CurLineThrough = band->LineNumberThrough;
            ShowBand(band);
            NotifyListeners(band);
            ++band->LineNumber;
            ++band->LineNumberThrough;
            // Inner bands run to their end for each outer record, which puts their columns right
            // behind it.
            RunVerticalDataBands(band->SubBands());
            if (band->FooterAfterEach) ShowBand(band->Footer);
            first = false;
            data->Next();
            // LineNumber has been raised already, so a RowCount of 3 stops after the third record.
            // 0 sets no limit.
            if ((band->RowCount() != 0 && band->LineNumber > band->RowCount()) || report->Terminated()) break;
        }
        if (chain) ShowGroupFooters(chain, 0);
        if (!first) {
            // Taken off before the footer prints, so that a footer which opens a new piece does
            // not repeat the header above itself.
            RemoveVerticalReprintHeader(band->Header);
            if (!band->FooterAfterEach) ShowBand(band->Footer);
        }
    }
}

void TrpEngine::ShowVerticalBand(TrpBand* Band) {
    TrpReport* report = Report();
    const bool dataBand = dynamic_cast<TrpDataBand*>(Band) != nullptr;
    // Counted even when the band is invisible, so numbering starts at 1 and does not depend on
    // what is shown.
    if (dataBand) ++CurVColumn;
    // Totals shown in a vertical footer belong to that footer; for other vertical bands the values
    // are those of the row being printed.
    AggregateBand = dynamic_cast<TrpFooter*>(Band) || dynamic_cast<TrpGroupFooter*>(Band) ? Band : CrossBand;
    Band->BeginOutput();
    report->CurrentObjectName = Band->Name();
    report->DoBeforePrint(Band);
    if (Band->Visible() && CrossBand) {
        // The band would pass the right edge: the cells from here on form a new piece, which
        // starts at the left with the headers to be repeated.
        if (CurX + Band->Width() > PageWidth) {
            CurX = 0;
            CrossBreaks.push_back(static_cast<Integer>(CrossBand->Objects().size()));
            // A copy, because showing a band may change the list itself.
            const std::vector<TrpBand*> reprint = verticalReprintList_;
            for (TrpBand* header : reprint) ShowBand(header);
        }
        const std::vector<TrpComponent*> objects = Band->Objects();
        for (TrpComponent* object : objects) {
            auto* component = dynamic_cast<TrpReportComponent*>(object);
            // A vertical band holds cells for several rows; only those of the row now printing are
            // used.
            if (!component || object->RowBand != CrossBand) continue;
            component->BeginOutput();
            report->CurrentObjectName = object->Name();
            report->DoBeforePrint(component);
            // Data is fetched into the design object and copied into a new cell of the same class.
            // EndOutput can then end the original's output while the cell keeps the value until
            // the row goes out.
            component->FetchData();
            report->DoNotifyEvent(component, component->OnAfterData);
            TrpComponent* cell = TrpComponentClass(object->ClassType()).Create(CrossBand);
            cell->Assign(object);
            cell->Alias = object->Alias;
            cell->SourceObject = object->SourceObject;
            cell->SetLeft(cell->Left() + CurX);
            component->EndOutput();
        }
        CurX += Band->Width();
    }
    report->CurrentObjectName = Band->Name();
    report->DoAfterPrint(Band);
    Band->EndOutput();
    // Counts the record for the crossed data band under this column, after its cells were made, so
    // they do not include it in a total.
    if (dataBand && CrossBand) aggregates_->Calc(CrossBand, CurVColumn);
    if (dynamic_cast<TrpFooter*>(Band) || dynamic_cast<TrpGroupFooter*>(Band)) ResetAggregates(Band);
}

void TrpEngine::OutputCrossBand(Extended SavedX) {
    TrpCustomPreviewPages* prepared = PreviewPages();
    // The full list, put back between the pieces and at the end, since FinishBand needs all cells
    // there to delete them.
    const std::vector<TrpComponent*> objects = CrossBand->Objects();
    const Integer page = prepared->CurPage;
    const Extended y = CurY;
    prepared->AppendMode = false;
    {
        TScopeExit restore([&] {
            CrossBand->SetObjectList(objects);
            // Returns to the page where the row began, so the next row continues under this one
            // and not under its last piece.
            prepared->CurPage = page;
            CurY = y;
            CurX = SavedX;
            prepared->AppendMode = true;
        });
        const size_t pieces = CrossBreaks.size() - 1;
        for (size_t k = 0; k < pieces; ++k) {
            // The breaks are held to the list's size, so the range stays valid even if objects
            // have gone since.
            const auto from = objects.begin() + std::min<size_t>(CrossBreaks[k], objects.size());
            const auto to = objects.begin() + std::min<size_t>(CrossBreaks[k + 1], objects.size());
            CrossBand->SetObjectList(std::vector<TrpComponent*>(from, to));
            AppendBand(CrossBand);
            CrossBand->SetObjectList(objects);
            if (k + 1 == pieces) {
                // The pages the row went on to get their footers.
                if (pieces > 1) FinishPage();
            } else {
                CrossPageColumn = true;
                // The flag covers only the change to the next piece's page and is cleared even if
                // NewPage throws.
                TScopeExit clear([this] { CrossPageColumn = false; });
                NewPage();
                // NewPage sets its own CurY; each piece must start at the same height for the
                // pages to line up side by side.
                CurY = y;
            }
        }
    }
}

// The band tree of a page (master bands, their details, headers, footers and
// group chains) and the walk over the records of its data bands, with groups,
// columns side by side and the keep-together options.
#include <algorithm>
#include <chrono>

#include "framework/rtl/format.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/string_lists.h"
#include "framework/rtl/strings.h"
#include "framework/vcl/application.h"
#include "framework/vcl/forms.h"
#include "report/engine/aggregates.h"
#include "report/engine/engine.h"
#include "report/model/memo_view.h"
#include "report/model/pages.h"
#include "report/model/report_datasets.h"
#include "report/support/report_resources.h"

namespace {

// BuildBandTree compares these as nesting depths, so their order matters: data bands run from 6 to
// 11, and a detail belongs to a parent whose number is exactly one lower.
constexpr Integer kLevelHeader = 4, kLevelFooter = 5, kLevelMasterData = 6, kLevelDataBand6 = 11,
                  kLevelGroupHeader = 12, kLevelGroupFooter = 13;

// Index 0 is the chain's first header itself, because BuildBandTree adds it to its own SubBands;
// higher indexes are the inner groups.
TrpGroupHeader* ChainItem(TrpGroupHeader* Chain, Integer Index) {
    return static_cast<TrpGroupHeader*>(Chain->SubBands()->Items(Index));
}

bool VariantsDiffer(const Variant& A, const Variant& B) {
    try {
        return !(A == B);
    } catch (const Exception&) {
        // Values that cannot be compared count as different, so such a change starts a new group
        // instead of stopping the report.
        return true;
    }
}

}  // namespace

// The records a band walks: its data set, else its own rows when it has a row count.
TrpDataSet* TrpEngine::DataOf(TrpBand* Band) {
    auto* data = dynamic_cast<TrpDataBand*>(Band);
    // Null means there are no records to walk: BuildBandTree leaves such a band out of the tree,
    // and the data loops skip it.
    if (!data) return nullptr;
    if (data->DataSet()) return data->DataSet();
    return data->RowCount() > 0 ? data->RowDataSet() : nullptr;
}

// ---- the tree ---------------------------------------------------------------------------------

void TrpEngine::BuildBandTree(TrpReportPage* Page, bool Vertical) {
    // Works by elimination: the bands go into one list sorted by position, each step links some of
    // them and sets their slots to null, and whatever remains unplaced is logged. The links are
    // rebuilt from scratch on each call, so the steps must keep their order: group bands first,
    // then headers and footers, then nesting.
    TrpReport* report = Report();
    Page->ArrangeChildren();
    TList* masters = Vertical ? Page->VerticalMasterBands() : Page->MasterBands();
    masters->Clear();

    struct Entry {
        String key;
        TrpBand* band;
    };
    std::vector<Entry> entries;
    for (TrpComponent* child : Page->Objects()) {
        auto* band = dynamic_cast<TrpBand*>(child);
        if (!band || band->Vertical != Vertical) continue;
        BuildShiftList(band);
        band->SubBands()->Clear();
        band->Header = nullptr;
        band->Footer = nullptr;
        if (auto* data = dynamic_cast<TrpDataBand*>(band)) data->GroupChain = nullptr;
        band->HasCrossObjects = false;
        if (!Vertical && !dynamic_cast<TrpOverlay*>(band)) MoveCrossObjects(Page, band);
        const Integer level = band->BandNumber();
        if (level < kLevelHeader || level > kLevelGroupFooter) continue;
        // The fixed width makes text order match number order for positions from zero up: 20
        // becomes "    20.00" and sorts before "   100.00", because a blank sorts before a digit.
        entries.push_back({Format(L"%9.2f", {Vertical ? band->Left() : band->Top()}), band});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return CompareStr(a.key, b.key) < 0; });
    std::vector<TrpBand*> list;
    // Of several bands with the same key only the first in the page's object order stays, which
    // the stable sort preserves. Tops of 40.001 and 40.004 both give 40.00 and count as one
    // position.
    for (size_t i = 0; i < entries.size(); ++i)
        if (i == 0 || entries[i].key != entries[i - 1].key) list.push_back(entries[i].band);

    // A misplaced band is logged and building goes on with the others.
    auto error = [&](const wchar_t* Key, TrpBand* Band) {
        report->ErrorLog()->Add(Resources().Get(Key) + L" " + Band->Name());
    };
    auto pack = [&] { list.erase(std::remove(list.begin(), list.end(), nullptr), list.end()); };
    auto level = [](TrpBand* Band) { return Band->BandNumber(); };

    // Group chains: headers directly after each other form one chain for the next data band.
    for (size_t i = 0; i < list.size();) {
        auto* first = dynamic_cast<TrpGroupHeader*>(list[i]);
        if (!first) {
            ++i;
            continue;
        }
        first->SubBands()->Clear();
        size_t j = i;
        while (j < list.size() && level(list[j]) == kLevelGroupHeader) first->SubBands()->Add(list[j++]);
        // Other bands, such as a plain header, may stand between the group headers and their data
        // band. For G1, G2, header, M the chain is G1 with SubBands G1 and G2, and M points to G1.
        size_t k = j;
        while (k < list.size() && !dynamic_cast<TrpDataBand*>(list[k])) ++k;
        if (k < list.size())
            static_cast<TrpDataBand*>(list[k])->GroupChain = first;
        else
            error(L"enUnconnGroup", first);
        i = j;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        if (!list[i] || level(list[i]) != kLevelGroupFooter) continue;
        // Searching backwards and clearing both slots pairs footers like closing brackets: in G1,
        // G2, M, F2, F1 the footer F2 takes G2, and F1 then finds G1.
        for (size_t k = i; k-- > 0;) {
            if (list[k] && level(list[k]) == kLevelGroupHeader) {
                list[k]->Footer = list[i];
                list[k] = list[i] = nullptr;
                break;
            }
        }
    }
    // A group header without a footer is valid and leaves the list silently, since its chain still
    // holds it. A footer left over here found no header and is logged.
    for (TrpBand*& band : list) {
        if (!band) continue;
        if (level(band) == kLevelGroupFooter) error(L"enUnconnGFooter", band);
        if (level(band) == kLevelGroupHeader || level(band) == kLevelGroupFooter) band = nullptr;
    }
    pack();

    // Headers directly before and footers directly after their data bands.
    for (size_t i = 0; i < list.size(); ++i) {
        TrpBand* band = list[i];
        if (!band || !dynamic_cast<TrpDataBand*>(band)) continue;
        // Neighbours count only after the group bands were packed away, so a header above a group
        // header still reaches the data band below it. The null tests matter because this loop
        // clears slots as it goes.
        if (i > 0 && list[i - 1] && level(list[i - 1]) == kLevelHeader) {
            band->Header = list[i - 1];
            list[i - 1] = nullptr;
        }
        if (i + 1 < list.size() && list[i + 1] && level(list[i + 1]) == kLevelFooter) {
            band->Footer = list[i + 1];
            list[i + 1] = nullptr;
        }
    }
    pack();
    for (TrpBand*& band : list) {
        // After this step the list holds only levels 6 to 11, which the nesting below relies on.
        if (level(band) == kLevelHeader || level(band) == kLevelFooter) {
            error(L"enUnconnHeader", band);
            band = nullptr;
        }
    }
    pack();

    // The tree: each master band collects the bands one level below it that follow.
    auto collect = [&](auto& self, TrpBand* Parent, size_t From) -> void {
        // For levels 6, 7, 8, 7, 6 the master takes the first 7, whose own call takes the 8 and
        // returns at the second 7; the master then takes that one and returns at the next 6.
        const Integer parentLevel = level(Parent);
        for (size_t j = From; j < list.size(); ++j) {
            TrpBand* band = list[j];
            if (!band) continue;
            const Integer bandLevel = level(band);
            if (bandLevel == parentLevel + 1) {
                list[j] = nullptr;
                // A band without records stays out of the tree, yet its slot is cleared and its
                // details are still collected under it, so they neither attach to another parent
                // nor get logged.
                if (DataOf(band)) Parent->SubBands()->Add(band);
                if (bandLevel < kLevelDataBand6) self(self, band, j + 1);
            } else if (bandLevel <= parentLevel) {
                return;
            }
        }
    };
    for (size_t i = 0; i < list.size(); ++i) {
        TrpBand* band = list[i];
        if (!band || level(band) != kLevelMasterData) continue;
        if (DataOf(band)) masters->Add(band);
        list[i] = nullptr;
        collect(collect, band, i + 1);
    }
    // What is left skipped a level or has no master above it, such as a level 8 band directly
    // after a level 6 one.
    for (TrpBand* band : list)
        if (band) error(L"enBandPos", band);
}

// Hands objects of a horizontal band to the vertical band whose width covers them, so that they
// print as cells where the two cross. RowBand keeps the row they came from.
void TrpEngine::MoveCrossObjects(TrpReportPage* Page, TrpBand* Band) {
    constexpr Extended kEpsilon = 0.0001;
    for (TrpComponent* child : Page->Objects()) {
        auto* vertical = dynamic_cast<TrpBand*>(child);
        if (!vertical || !vertical->Vertical) continue;
        // The copy keeps the loop valid while SetParent takes objects out of the band.
        const std::vector<TrpComponent*> objects = Band->Objects();
        for (TrpComponent* object : objects) {
            // Both edges must lie within the vertical band, give or take kEpsilon; an object that
            // only overlaps it stays where it is.
            if (object->Left() >= vertical->Left() - kEpsilon &&
                vertical->Left() + vertical->Width() + kEpsilon >= object->Left() + object->Width()) {
                object->SetParent(vertical);
                object->RowBand = Band;
                // Left becomes relative to the new parent: an object at 120 in a vertical band at
                // 100 ends up at 20.
                object->SetLeft(object->Left() - vertical->Left());
            }
        }
        // Moved by an earlier run too.
        for (TrpComponent* object : vertical->Objects())
            if (object->RowBand == Band) Band->HasCrossObjects = true;
    }
}

// ---- data -------------------------------------------------------------------------------------

bool TrpEngine::HasData(TrpComponent* Owner, bool PrintIfEmpty) {
    // Returns before any data set is touched. Otherwise the search moves the cursors of the bands
    // below Owner, which RunDataBands puts back with First before printing them.
    if (PrintIfEmpty) return true;
    auto* page = dynamic_cast<TrpReportPage*>(Owner);
    TList* bands = page ? page->MasterBands() : static_cast<TrpBand*>(Owner)->SubBands();
    // A band without sub-bands counts as having data, which ends the recursion; a page without
    // master bands has none.
    bool result = bands->Count() == 0 && !page;
    for (Integer i = 0; i < bands->Count() && !result; ++i) {
        auto* band = static_cast<TrpDataBand*>(bands->Items(i));
        TrpDataSet* data = DataOf(band);
        if (!data) continue;
        Report()->DoNotifyEvent(band, band->OnMasterDetail);
        data->First();
        while (!data->Eof()) {
            // A detail record counts only if its own details have data or it may print without
            // them, so the search can go down through all levels before it stops at the first hit.
            if (HasData(band, band->PrintIfDetailEmpty)) {
                result = true;
                break;
            }
            data->Next();
        }
    }
    return result;
}

// Prints the bands below Owner record by record and calls itself for the details of each printed
// record, so one call from the page walks the whole tree.
void TrpEngine::RunDataBands(TrpComponent* Owner) {
    TrpReport* report = Report();
    PumpMessages();
    // Tested after the message turn, since a handler run there may have stopped the report.
    if (report->Terminated()) return;
    auto* page = dynamic_cast<TrpReportPage*>(Owner);
    TList* bands = page ? page->MasterBands() : static_cast<TrpBand*>(Owner)->SubBands();
    Extended rowTop = CurY;
    for (Integer b = 0; b < bands->Count(); ++b) {
        auto* band = static_cast<TrpDataBand*>(bands->Items(b));
        TrpDataSet* data = DataOf(band);
        if (!data) continue;
        TrpGroupHeader* chain = band->GroupChain;
        data->First();
        band->LineNumber = 1;
        band->LineNumberThrough = 1;
        band->SetCurrentColumn(1);
        ResetRepeatedValues(band);
        // Stays true until a record prints. Records without required details are skipped, and if
        // none prints, neither header nor footers appear after the loop.
        bool first = true;
        Integer columnStart = 0, footerKeep = 0;
        while (!data->Eof()) {
            if (HasData(band, band->PrintIfDetailEmpty)) {
                if (first) {
                    // Keeping starts before the header prints so that the header belongs to the
                    // kept block. Without groups the block is one record with its details; with
                    // groups it runs until after the band's footer.
                    if (band->KeepTogether) StartKeep(band, 0);
                    if (band->KeepHeader && band->Header) StartKeep(band, 0);
                    AddReprintHeader(band->Header);
                    ShowBand(band->Header);
                } else if (!chain && band->KeepTogether) {
                    StartKeep(band, 0);
                }
                if (chain) {
                    if (first)
                        ShowGroupHeaders(chain, 0, true);
                    else
                        CheckGroups(band, chain, rowTop, columnStart);
                }
                // Overwritten for each printed record, so after the loop it marks the position
                // before the last one, and the footer is kept together with that record.
                if (band->KeepFooter) footerKeep = PreviewPages()->CurrentPosition();
                // Taken only at the first column, so it marks where the whole row begins;
                // NextDataColumn cuts from there when the row must move.
                if (band->Columns() > 1 && band->CurrentColumn() == 1) columnStart = PreviewPages()->CurrentPosition();
                rowTop = CurY;
                CurLine = band->LineNumber;
                CurLineThrough = band->LineNumberThrough;
                ShowBand(band);
                NotifyListeners(band);
                if (first && band->KeepHeader && band->Header) EndKeep(band);
                ++band->LineNumber;
                ++band->LineNumberThrough;
                NextDataColumn(band, columnStart, rowTop);
                AddBandOutline(band);
                RunDataBands(band);
                EndBandOutline(band);
                first = false;
            }
            KeepSuppressed = false;
            if (band->FooterAfterEach) ShowBand(band->Footer);
            if (!chain && band->KeepTogether) EndKeep(band);
            data->Next();
            // LineNumber has already advanced: with a RowCount of 3 and no groups it is 4 after
            // the third printed record, and the loop ends.
            if ((band->RowCount() != 0 && band->LineNumber > band->RowCount()) || report->Terminated()) break;
        }
        // Pretending to be in the last column closes a partly filled row, so that the footers
        // start below its tallest cell and not beside it.
        band->SetCurrentColumn(band->Columns());
        NextDataColumn(band, columnStart, rowTop);
        if (!first) {
            if (chain) ShowGroupFooters(chain, 0);
            if (!band->FooterAfterEach) {
                if (band->KeepFooter) StartKeep(band, footerKeep);
                FooterShowing = true;
                // Clears the flag even when showing the footer throws.
                TScopeExit clear([this] { FooterShowing = false; });
                ShowBand(band->Footer);
                if (band->KeepFooter) EndKeep(band);
            }
            RemoveReprintHeader(band->Header);
            if (chain && band->KeepTogether) EndKeep(band);
        }
        if (report->Terminated()) break;
        KeepSuppressed = false;
    }
}

void TrpEngine::PumpMessages() {
    // Every record would cost a message loop turn; a few turns a second keep the program answering.
    const auto now = std::chrono::steady_clock::now();
    // After a turn at 0 ms a call at 5 ms returns here, and one at 25 ms pumps again.
    if (now - lastPump_ < kPumpInterval) return;
    lastPump_ = now;
    if (Application) Application->ProcessMessages();
}

void TrpEngine::ShowGroupHeaders(TrpGroupHeader* Chain, Integer From, bool Reset) {
    TrpReport* report = Report();
    const Integer count = Chain->SubBands()->Count();
    for (Integer i = From; i < count; ++i) {
        TrpGroupHeader* header = ChainItem(Chain, i);
        if (Reset) {
            header->LineNumber = 1;
            header->LineNumberThrough = 1;
            ResetRepeatedValues(header);
        } else {
            ++header->LineNumber;
            ++header->LineNumberThrough;
            // Zero makes the next header start at 1 when its turn in this loop comes. If the outer
            // group changes, its number goes from 1 to 2 while the inner one restarts at 1;
            // LineNumberThrough keeps counting.
            if (i + 1 < count) ChainItem(Chain, i + 1)->LineNumber = 0;
        }
        CurLine = header->LineNumber;
        CurLineThrough = header->LineNumberThrough;
        report->CurrentObjectName = header->Name();
        // CheckGroups compares later records with this value, so the data set must stand on the
        // new group's first record here.
        header->LastValue = report->Calc(header->Condition);
        if (header->KeepTogether) StartKeep(header, 0);
        ShowBand(header);
        AddBandOutline(header);
        if (header->Vertical)
            AddVerticalReprintHeader(header);
        else
            AddReprintHeader(header);
    }
}

// Looks for the outermost group whose condition changed, then closes and reopens that group and
// those inside it. The outer groups stay open.
void TrpEngine::CheckGroups(TrpDataBand* Band, TrpGroupHeader* Chain, Extended RowTop, Integer ColumnStart) {
    TrpReport* report = Report();
    TrpDataSet* data = DataOf(Band);
    for (Integer i = 0; i < Chain->SubBands()->Count(); ++i) {
        TrpGroupHeader* header = ChainItem(Chain, i);
        report->CurrentObjectName = header->Name();
        const Variant value = report->Calc(header->Condition);
        if (!VariantsDiffer(value, header->LastValue)) continue;
        Band->SetCurrentColumn(Band->Columns());
        NextDataColumn(Band, ColumnStart, RowTop);
        bool stepped = true;
        try {
            // The footers must see the last record of the old group, so the data set steps back
            // for them and forward again before the new headers. If Prior throws, Next is left out
            // too, otherwise a record would be lost.
            data->Prior();
        } catch (const Exception&) {
            stepped = false;
        }
        ShowGroupFooters(Chain, i);
        if (stepped) data->Next();
        ShowGroupHeaders(Chain, i, false);
        Band->LineNumber = 1;
        ResetRepeatedValues(Band);
        break;
    }
}

// Runs from the innermost group outwards, the reverse of ShowGroupHeaders. Keeping ends after the
// footer, so the footer is part of the kept group.
void TrpEngine::ShowGroupFooters(TrpGroupHeader* Chain, Integer DownTo) {
    for (Integer i = Chain->SubBands()->Count() - 1; i >= DownTo; --i) {
        TrpGroupHeader* header = ChainItem(Chain, i);
        ShowBand(header->Footer);
        EndBandOutline(header);
        if (header->Vertical)
            RemoveVerticalReprintHeader(header);
        else
            RemoveReprintHeader(header);
        if (header->KeepTogether) EndKeep(header);
    }
}

// Called after each record of a band with columns: it goes back up for the next cell or, after the
// last one, below the row.
void TrpEngine::NextDataColumn(TrpDataBand* Band, Integer ColumnStart, Extended RowTop) {
    if (Band->Columns() < 2) return;
    // The tallest cell decides: if two cells starting at 100 end at 130 and 120, the next row
    // starts at 130.
    Band->ColumnBottom = std::max(Band->ColumnBottom, CurY);
    if (Band->CurrentColumn() < Band->Columns()) {
        CurY = RowTop;
    } else if (Band->ColumnBottom <= PageHeight - FooterSpace()) {
        CurY = Band->ColumnBottom;
    } else if (Keeping) {
        NewColumn();
    } else {
        // The row does not fit: it moves whole to the next column or page.
        PreviewPages()->CutTail(ColumnStart);
        NewColumn();
        PreviewPages()->PasteCut(CurY, CurX);
        // The pasted row takes up its old height, so with a top of 100 and a bottom of 130 CurY
        // moves down by 30.
        CurY += Band->ColumnBottom - RowTop;
    }
    // A hidden band takes up no column, so the next visible record gets the place.
    if (Band->Visible()) Band->SetCurrentColumn(Band->CurrentColumn() + 1);
}

void TrpEngine::AddReprintHeader(TrpBand* Band) {
    if (!Band) return;
    auto* header = dynamic_cast<TrpHeader*>(Band);
    auto* group = dynamic_cast<TrpGroupHeader*>(Band);
    const bool reprint = (header && header->ReprintOnNewPage) || (group && group->ReprintOnNewPage);
    // The item also records whether keeping was active and the PageX at this moment.
    if (reprint) headerList_.Add(Band, Keeping, PageX);
}

void TrpEngine::AddVerticalReprintHeader(TrpBand* Band) {
    auto* header = dynamic_cast<TrpHeader*>(Band);
    auto* group = dynamic_cast<TrpGroupHeader*>(Band);
    if ((header && header->ReprintOnNewPage) || (group && group->ReprintOnNewPage))
        verticalReprintList_.push_back(Band);
}

void TrpEngine::RemoveVerticalReprintHeader(TrpBand* Band) {
    const auto it = std::find(verticalReprintList_.begin(), verticalReprintList_.end(), Band);
    // Removes one entry and does nothing for a band that was never listed, so callers need not
    // check ReprintOnNewPage.
    if (Band && it != verticalReprintList_.end()) verticalReprintList_.erase(it);
}

void TrpEngine::RemoveReprintHeader(TrpBand* Band) {
    if (Band) headerList_.Remove(Band);
}

// Runs when a band starts and after a group change, so a value remembered from earlier records
// does not carry over into the new group.
void TrpEngine::ResetRepeatedValues(TrpBand* Band) {
    for (TrpComponent* object : Band->Objects())
        if (auto* memo = dynamic_cast<TrpCustomMemoView*>(object)) memo->ResetRepeatedValue();
}

// Called for each printed data record, before its line numbers advance and its details run. Empty
// slots in the list are skipped.
void TrpEngine::NotifyListeners(TrpBand* Band) {
    TList* listeners = NotifyList();
    for (Integer i = 0; i < listeners->Count(); ++i)
        if (auto* listener = static_cast<TrpComponent*>(listeners->Items(i))) listener->EngineNotify(Band);
}

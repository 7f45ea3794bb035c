/*
 * Finds the aggregate calls in memo texts and keeps their running totals while a report prints.
 * AddItems walks the bands of a page and hands each memo to AddMemo, which cuts out the bracketed
 * expressions; Scan searches those, and the report variables they name, and AddItem makes one item
 * per call. During the run, Calc adds a record to the items counting that data band, Value looks
 * an item up by its printing band and arguments, and Reset clears it for the next stretch. Items
 * must therefore be made before the first record is counted. They hold plain pointers to bands and
 * the report, which have to outlive them.
 */
#include "report/engine/aggregates.h"

#include <cwchar>

#include "framework/rtl/string_lists.h"
#include "framework/rtl/strings.h"
#include "report/model/memo_view.h"
#include "report/model/pages.h"
#include "report/model/report.h"
#include "report/model/report_variables.h"

namespace {

// Report variables expanded into each other at most this deep while scanning.
constexpr Integer kMaxScanDepth = 16;

// Characters passed over before a name. Digits are skipped here but do not end a name in
// IsDelimiter, so Band1 stays one token. The zero character is excluded because wcschr would find
// the terminator of its list.
bool IsSkip(wchar_t C) {
    if (C >= 1 && C <= 32) return true;
    if (C >= L'0' && C <= L'9') return true;
    return C < 128 && std::wcschr(L"!#$%&*+,-./=[]^|", C) != nullptr && C != 0;
}

// An opening bracket ends a name, though IsSkip leaves it alone: the scan needs to see it to tell
// a call from a plain name.
bool IsDelimiter(wchar_t C) {
    if (C >= 1 && C <= 32) return true;
    return C < 128 && C != 0 && std::wcschr(L"!#$%&(*+,-./=[]^|", C) != nullptr;
}

// The index of the character closing the one at Open (nested pairs counted); the text's size when unmatched.
size_t Matching(const String& Text, size_t Open, wchar_t OpenChar, wchar_t CloseChar) {
    // The opening character itself raises the depth to 1, so in (a(b)c) the inner pair goes 2 and
    // back to 1, and index 6 is returned.
    int depth = 0;
    for (size_t i = Open; i < Text.size(); ++i) {
        if (Text[i] == OpenChar) ++depth;
        if (Text[i] == CloseChar && --depth == 0) return i;
    }
    return Text.size();
}

// Expects upper case. Any name but the first four gives kCount, so the scan asks IsAggregateName
// beforehand.
Integer Kind(const String& UpperName) {
    if (UpperName == L"SUM") return TrpAggregateItem::kSum;
    if (UpperName == L"AVG") return TrpAggregateItem::kAvg;
    if (UpperName == L"MIN") return TrpAggregateItem::kMin;
    if (UpperName == L"MAX") return TrpAggregateItem::kMax;
    return TrpAggregateItem::kCount;
}

bool IsAggregateName(const String& UpperName) {
    return UpperName == L"SUM" || UpperName == L"AVG" || UpperName == L"MIN" || UpperName == L"MAX" ||
           UpperName == L"COUNT";
}

// A missing flags argument, or one that is not a plain number, counts as 0, so both options are
// off.
Integer FlagsOf(const String& Text) {
    const String t = Trim(Text);
    if (t.empty()) return 0;
    try {
        return StrToInt(t);
    } catch (const Exception&) {
        return 0;
    }
}

}  // namespace

// ---- one item ---------------------------------------------------------------------------------

void TrpAggregateItem::Combine(Variant& Accumulator, const Variant& X) const {
    // The first value replaces Null instead of being compared with 0; otherwise MIN over 5 and 3
    // would give 0. Later Null values leave the total as it is.
    if (Accumulator.IsNull()) {
        Accumulator = X;
        return;
    }
    if (X.IsNull()) return;
    switch (Kind) {
    case kSum:
    case kAvg: Accumulator = Accumulator + X; break;
    case kMin:
        if (X < Accumulator) Accumulator = X;
        break;
    case kMax:
        if (X > Accumulator) Accumulator = X;
        break;
    default: break;
    }
}

void TrpAggregateItem::Calc() {
    if (!DataBand || (!DataBand->Visible() && !CountInvisible)) return;
    Variant x = Null;
    // COUNT has no expression to evaluate; its x stays Null and just the counter moves.
    if (Kind != kCount) {
        Report->CurrentObjectName = MemoName;
        x = Report->Calc(Expression);
        // Booleans become 1 or 0, so the SUM of a condition is the number of records for which it
        // holds.
        if (VarType(x) == varBoolean) x = x.AsBoolean() ? 1 : 0;
    }
    // AVG leaves Null records out of its divisor: 4, Null and 8 give a sum of 12 over 2, so 6.
    const Integer counted = Kind == kAvg && x.IsNull() ? 0 : 1;
    if (VColumn >= 1) {
        // Columns are numbered from 1 and entry 0 stays unused: meeting column 3 first makes four
        // entries.
        if (static_cast<Integer>(ColumnValues.size()) <= VColumn) {
            ColumnValues.resize(VColumn + 1, Variant(Null));
            ColumnCounts.resize(VColumn + 1, 0);
        }
        ColumnCounts[VColumn] += counted;
        Combine(ColumnValues[VColumn], x);
    } else if (Keeping) {
        KeepCount += counted;
        Combine(KeepValue, x);
    } else {
        // The state before this record, one step deep, for UndoLast.
        SavedCount = Count;
        SavedValue = Accumulated;
        Count += counted;
        Combine(Accumulated, x);
    }
}

Variant TrpAggregateItem::Result(const Variant& AValue, Integer ValueCount) const {
    Variant result = Null;
    // AVG is stored as a sum and divided only here, so that partial totals can still be added to
    // each other. A zero count gives no division, and a Null result becomes 0.
    switch (Kind) {
    case kAvg:
        if (!AValue.IsNull() && ValueCount != 0) result = AValue / Variant(ValueCount);
        break;
    case kCount: result = ValueCount; break;
    default: result = AValue; break;
    }
    return result.IsNull() ? Variant(0) : result;
}

Variant TrpAggregateItem::Value() {
    // No column met yet means the whole total is asked for. Once there are columns, one outside
    // their range gives 0.
    if (ColumnValues.empty()) return Result(Accumulated, Count);
    if (VColumn < 0 || VColumn >= static_cast<Integer>(ColumnValues.size())) return Variant(0);
    return Result(ColumnValues[VColumn], ColumnCounts[VColumn]);
}

void TrpAggregateItem::Reset() {
    // DontReset makes a running total: it survives the footer's reset, while ClearValue called
    // directly still clears it.
    if (DontReset && Count != 0) return;
    ClearValue();
}

void TrpAggregateItem::ClearValue() {
    // KeepCount and KeepValue are left alone, so records set aside during a keep are still added
    // by EndKeep after a reset.
    Count = 0;
    Accumulated = Null;
    ColumnValues.clear();
    ColumnCounts.clear();
}

void TrpAggregateItem::StartKeep() {
    // Only items in a page footer set records aside. Value does not read KeepValue, so a page
    // footer printed meanwhile shows its total without them. A second start during a keep is
    // ignored and loses nothing.
    if (!InPageFooter || Keeping) return;
    Keeping = true;
    KeepCount = 0;
    KeepValue = Null;
}

void TrpAggregateItem::EndKeep() {
    if (!InPageFooter || !Keeping) return;
    Keeping = false;
    // Count and sum are joined separately, which keeps AVG right: 10 over 2 records and a kept 6
    // over 1 become 16 over 3.
    Count += KeepCount;
    Combine(Accumulated, KeepValue);
}

// ---- the list ---------------------------------------------------------------------------------

TrpAggregateList::~TrpAggregateList() = default;

void TrpAggregateList::Clear() { items_.clear(); }

void TrpAggregateList::AddItems(TrpReportPage* Page) {
    for (TList* masters : {Page->MasterBands(), Page->VerticalMasterBands()})
        for (Integer i = 0; i < masters->Count(); ++i)
            AddBandTree(static_cast<TrpBand*>(masters->Items(i)), masters == Page->VerticalMasterBands());
    // Page footers, column footers and the summary belong to no data band, so their calls count
    // the first master band unless they name another. Without a master band there is nothing to
    // count by default.
    if (Page->MasterBands()->Count() == 0) return;
    auto* first = static_cast<TrpDataBand*>(Page->MasterBands()->Items(0));
    for (TClass kind : {TrpPageFooter::StaticClass(), TrpColumnFooter::StaticClass(), TrpReportSummary::StaticClass()})
        if (TrpBand* band = Page->FindBand(kind))
            for (TrpComponent* object : band->AllObjects())
                if (auto* memo = dynamic_cast<TrpCustomMemoView*>(object)) AddMemo(memo, first);
}

void TrpAggregateList::AddBandTree(TrpBand* Band, bool Vertical) {
    auto* data = dynamic_cast<TrpDataBand*>(Band);
    if (!data) return;
    std::vector<TrpBand*> footers{Band->Footer};
    // The sub-bands of the group chain are its group headers; each leads to its own footer, which
    // may be null and is skipped below.
    if (TrpGroupHeader* chain = data->GroupChain)
        for (Integer i = 0; i < chain->SubBands()->Count(); ++i)
            footers.push_back(static_cast<TrpBand*>(chain->SubBands()->Items(i))->Footer);
    // The objects of a vertical band are also cells of the rows it crosses, and such a row can be
    // a footer or summary; AddItem sorts out which band prints them.
    if (Vertical) footers.push_back(Band);
    for (TrpBand* footer : footers) {
        if (!footer) continue;
        for (TrpComponent* object : footer->AllObjects())
            if (auto* memo = dynamic_cast<TrpCustomMemoView*>(object)) AddMemo(memo, data);
    }
    // Nested data bands bring their own footers, with themselves as the default band.
    for (Integer i = 0; i < Band->SubBands()->Count(); ++i)
        AddBandTree(static_cast<TrpBand*>(Band->SubBands()->Items(i)), Vertical);
}

void TrpAggregateList::AddMemo(TrpCustomMemoView* Memo, TrpDataBand* DefaultBand) {
    if (!Memo->AllowExpressions) return;
    // The delimiters come as one string split at its first comma: with "[,]" the opening one is
    // "[" and the closing one "]". Without both parts no expression can be found.
    const String& delimiters = Memo->ExpressionDelimiters;
    const size_t comma = delimiters.find(L',');
    if (comma == String::npos) return;
    const String open = delimiters.substr(0, comma), close = delimiters.substr(comma + 1);
    if (open.empty() || close.empty()) return;
    const String text = Memo->Text();
    size_t from = 0;
    while ((from = text.find(open, from)) != String::npos) {
        Integer start = static_cast<Integer>(from) + 1, end = start;
        const String expression = ExtractBracketed(text, open, close, start, end);
        Scan(expression, Memo, DefaultBand, 0);
        // The search moves on at least past the opening delimiter, whatever end comes back;
        // otherwise an unclosed bracket could be found again for ever.
        from = std::max(static_cast<size_t>(end), from + open.size());
    }
}

void TrpAggregateList::Scan(const String& Text, TrpCustomMemoView* Memo, TrpDataBand* DefaultBand, Integer Depth) {
    // Variables that name each other would recurse without end. Brackets inside the text use up
    // the same depth.
    if (Depth > kMaxScanDepth) return;
    auto variableText = [&](const String& Name, String& Value) {
        const Integer index = report_->Variables()->IndexOfName(Name);
        if (index < 0) return false;
        const Variant value = report_->Variables()->GetValueByName(Name);
        // A known variable without a value still returns true with an empty text, so its name is
        // not searched any further.
        Value = value.IsNull() || value.IsEmpty() ? String() : value.AsString();
        return true;
    };
    // The whole text is tried as a variable name first, since such a name may hold spaces or signs
    // at which the loop below would cut it.
    String value;
    if (variableText(Trim(Text), value)) {
        Scan(value, Memo, DefaultBand, Depth + 1);
        return;
    }
    TrpDataSet* dataSet = nullptr;
    String field;
    // A text that is just a dataset field holds no call, whatever its name looks like.
    report_->SplitDataSetField(Trim(Text), dataSet, field);
    if (dataSet) return;

    const size_t n = Text.size();
    size_t i = 0;
    while (i < n) {
        const wchar_t c = Text[i];
        if (IsSkip(c)) {
            ++i;
        } else if (c == L'"' || c == L'\'') {
            // String literals are jumped over, so a SUM( inside quotes makes no item. An unclosed
            // quote ends the scan.
            const size_t quote = Text.find(c, i + 1);
            i = quote == String::npos ? n : quote + 1;
        } else if (c == L'(' || c == L'<') {
            const size_t match = Matching(Text, i, c, c == L'(' ? L')' : L'>');
            Scan(Text.substr(i + 1, match - i - 1), Memo, DefaultBand, Depth + 1);
            i = match + 1;
        } else {
            size_t end = i + 1;
            while (end < n && !IsDelimiter(Text[end])) ++end;
            const String token = Text.substr(i, end - i);
            const String upper = UpperCase(token);
            // The bracket must follow the name directly; a bare Sum is looked up as a variable
            // like other tokens.
            if (IsAggregateName(upper) && end < n && Text[end] == L'(') {
                const size_t close = Matching(Text, end, L'(', L')');
                // Arguments: commas at the call's own depth and outside single quotes.
                std::vector<String> arguments(1);
                int depth = 0;
                bool quoted = false;
                for (size_t k = end + 1; k < close && k < n; ++k) {
                    const wchar_t a = Text[k];
                    if (a == L'\'') quoted = !quoted;
                    if (!quoted && a == L'(') ++depth;
                    if (!quoted && a == L')') --depth;
                    // At most three arguments are split off; further commas stay in the third.
                    if (!quoted && depth == 0 && a == L',' && arguments.size() < 3) {
                        arguments.emplace_back();
                        continue;
                    }
                    arguments.back() += a;
                }
                for (String& argument : arguments) argument = Trim(argument);
                // An unclosed call has close equal to n, so the end is held to the last character.
                // SUM(a) at 0 closes at 5 and gives 6 characters.
                const String call = Text.substr(i, std::min(close, n - 1) - i + 1);
                AddItem(upper, arguments, Trim(call), Memo, DefaultBand);
                // The arguments are not scanned again, so a call nested in this one makes no item
                // of its own.
                i = close + 1;
            } else {
                if (variableText(token, value)) Scan(value, Memo, DefaultBand, Depth + 1);
                i = end;
            }
        }
    }
}

void TrpAggregateList::AddItem(const String& Name, const std::vector<String>& Arguments, const String& CallText,
                               TrpCustomMemoView* Memo, TrpDataBand* DefaultBand) {
    auto item = std::make_unique<TrpAggregateItem>();
    item->Report = report_;
    item->Kind = static_cast<Byte>(Kind(Name));
    // COUNT lacks the expression, so its arguments sit one place earlier: COUNT(Band1,2) against
    // SUM(x,Band1,2). Missing ones read as empty.
    auto argument = [&](size_t Index) { return Index < Arguments.size() ? Arguments[Index] : String(); };
    const bool count = item->Kind == TrpAggregateItem::kCount;
    const String bandName = argument(count ? 0 : 1);
    const Integer flags = FlagsOf(argument(count ? 1 : 2));
    if (!count) item->Expression = argument(0);
    // A name of anything but a data band names nothing: the default band stays.
    item->DataBand = DefaultBand;
    if (!bandName.empty())
        if (auto* band = dynamic_cast<TrpDataBand*>(report_->FindObject(bandName))) item->DataBand = band;
    // The flags are bits: 1 counts invisible bands, 2 keeps the total running, 3 does both.
    item->CountInvisible = (flags & 1) != 0;
    item->DontReset = (flags & 2) != 0;
    item->ParentBand = dynamic_cast<TrpBand*>(Memo->Parent());
    // A cell of a vertical band printed by a footer or summary belongs to that band.
    if (auto* row = dynamic_cast<TrpBand*>(Memo->RowBand);
        item->ParentBand && item->ParentBand->Vertical && row &&
        (dynamic_cast<TrpReportSummary*>(row) || dynamic_cast<TrpPageFooter*>(row) || dynamic_cast<TrpFooter*>(row) ||
         dynamic_cast<TrpGroupFooter*>(row)))
        item->ParentBand = row;
    // Has to follow the choice of ParentBand above, so that a vertical band's cell printed by the
    // page footer is kept like the footer's other items.
    item->InPageFooter = dynamic_cast<TrpPageFooter*>(item->ParentBand) != nullptr;
    item->CallText = CallText;
    item->MemoName = Memo->Name();
    item->Reset();
    items_.push_back(std::move(item));
}

// Counting goes by the band that supplies records, whereas Reset goes by the band that prints the
// total. VColumn 0 is the whole; columns start at 1.
void TrpAggregateList::Calc(TrpBand* Band, Integer VColumn) {
    for (auto& item : items_) {
        if (item->DataBand != Band) continue;
        item->VColumn = VColumn;
        item->Calc();
    }
}

Variant TrpAggregateList::Value(TrpBand* ParentBand, Integer VColumn, const String& Name, const String& Expression,
                                TrpComponent* Band, Integer Flags) {
    const Integer kind = Kind(UpperCase(Trim(Name)));
    // As when the items were made, a band argument that is no data band names nothing.
    auto* dataBand = dynamic_cast<TrpDataBand*>(Band);
    const String expression = Trim(Expression);
    for (auto& item : items_) {
        // The item is found again by the printing band, function, expression, band and flags. Two
        // identical calls in one band make two items with equal totals, so taking the first is
        // enough.
        if (item->ParentBand != ParentBand || item->Kind != kind) continue;
        if (!SameText(Trim(item->Expression), expression)) continue;
        if (dataBand && dataBand != item->DataBand) continue;
        if (item->CountInvisible != ((Flags & 1) != 0) || item->DontReset != ((Flags & 2) != 0)) continue;
        item->VColumn = VColumn;
        return item->Value();
    }
    return Null;
}

void TrpAggregateList::Reset(TrpBand* ParentBand) {
    for (auto& item : items_)
        if (item->ParentBand == ParentBand) item->Reset();
}

void TrpAggregateList::UndoLast(TrpBand* Band) {
    for (auto& item : items_) {
        if (item->DataBand != Band) continue;
        // Goes back one record at most; a second call without a Calc between them changes nothing
        // more.
        item->Count = item->SavedCount;
        item->Accumulated = item->SavedValue;
    }
}

void TrpAggregateList::StartKeep() {
    for (auto& item : items_) item->StartKeep();
}

void TrpAggregateList::EndKeep() {
    for (auto& item : items_) item->EndKeep();
}

void TrpAggregateList::ClearValues() {
    // Clears the totals but keeps the items, unlike Clear, after which the memos have to be
    // scanned again.
    for (auto& item : items_) item->ClearValue();
}

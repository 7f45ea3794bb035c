// Moving the cursor: navigation, bookmarks, Locate and Lookup.
#include "framework/data/data_set.h"
#include "framework/data/data_set_internal.h"
#include "framework/rtl/strings.h"

// LoadCurrent comes before the event, because links answer the event by reading fields and must
// find the new record in the buffer.
void TDataSet::Scrolled(TDataEvent Event, Integer Distance) {
    LoadCurrent();
    DataEvent(Event, Distance);
}

void TDataSet::First() {
    CheckBrowseMode();
    BeforeScroll_(this);
    // An empty view has no current record: cur_ is -1 and bof_ and eof_ are both true.
    cur_ = view_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = view_.empty();
    Scrolled(deDataSetChange, 0);
    AfterScroll_(this);
}

void TDataSet::Last() {
    CheckBrowseMode();
    BeforeScroll_(this);
    cur_ = static_cast<Integer>(view_.size()) - 1;
    eof_ = true;
    bof_ = view_.empty();
    Scrolled(deDataSetChange, 0);
    AfterScroll_(this);
}

Integer TDataSet::MoveBy(Integer Distance) {
    CheckBrowseMode();
    // A zero distance returns before any scroll event, though CheckBrowseMode has by then posted
    // or cancelled a pending edit.
    if (Distance == 0) return 0;
    BeforeScroll_(this);
    // count and old are read only after CheckBrowseMode, since a Post in there can rebuild the
    // view and move cur_.
    const Integer count = static_cast<Integer>(view_.size());
    const Integer old = cur_;
    if (count == 0) {
        bof_ = eof_ = true;
    } else {
        // The sum is taken in 64 bits so that a very large Distance cannot overflow. With 5
        // records, cur_ 3 and Distance 10, target is 13, gets cut to 4, eof_ is set and the result
        // is 1.
        Int64 target = static_cast<Int64>(cur_) + Distance;
        // The flags record an attempt to go beyond an end, not a stay on the end record: moving
        // from index 1 by -1 lands on 0 with bof_ still false.
        bof_ = eof_ = false;
        if (target < 0) {
            target = 0;
            bof_ = true;
        } else if (target >= count) {
            target = count - 1;
            eof_ = true;
        }
        cur_ = static_cast<Integer>(target);
    }
    const Integer moved = cur_ - old;
    // A move stopped at once by an end sends no data event, but bof_ or eof_ is set and
    // AfterScroll_ still runs.
    if (moved != 0) Scrolled(deDataSetScroll, moved);
    AfterScroll_(this);
    return moved;
}

Integer TDataSet::RecNo() const {
    // Record numbers start at 1; -1 stands for closed, inserting or no current record.
    if (!Active() || state_ == dsInsert || cur_ < 0) return -1;
    return cur_ + 1;
}

void TDataSet::SetRecNo(Integer Value) {
    CheckActive();
    CheckBrowseMode();
    // The clamp below needs at least one record, as its upper bound must not be less than 1.
    if (view_.empty()) return;
    Value = std::clamp<Integer>(Value, 1, static_cast<Integer>(view_.size()));
    if (Value != RecNo()) MoveBy(Value - RecNo());
}

Integer TDataSet::RecordCount() const { return Active() ? static_cast<Integer>(view_.size()) : 0; }

// A record being inserted counts, so an insert into an empty view makes this false.
bool TDataSet::IsEmpty() const { return !Active() || (view_.empty() && state_ != dsInsert); }

// ---- bookmarks ----

TBookmark TDataSet::EncodeBookmark(Int64 Id) { return IntToHex(Id, 8); }

bool TDataSet::DecodeBookmark(const TBookmark& Bookmark, Int64& Id) {
    // The "$" prefix makes the text parse as hexadecimal, matching EncodeBookmark: Id 26 is
    // written as 0000001A and read back as 26. Zero is refused because it marks a record that is
    // not stored yet.
    return !Bookmark.empty() && TryStrToInt64(L"$" + Bookmark, Id) && Id > 0;
}

TBookmark TDataSet::GetBookmark() const {
    // While a link reads another row of its buffer, that row's bookmark.
    if (Active() && readIndex_ >= 0 && readIndex_ < ViewCount())
        return EncodeBookmark(view_[static_cast<size_t>(readIndex_)]->Id);
    // A record being inserted has no bookmark until it is posted.
    if (!Active() || state_ == dsInsert || cur_ < 0) return TBookmark();
    return EncodeBookmark(view_[static_cast<size_t>(cur_)]->Id);
}

bool TDataSet::BookmarkAvailable() const { return !GetBookmark().empty(); }

bool TDataSet::BookmarkValid(const TBookmark& Bookmark) const {
    Int64 id;
    return Active() && DecodeBookmark(Bookmark, id) && ViewIndexOfId(id) >= 0;
}

void TDataSet::GotoBookmark(const TBookmark& Bookmark) {
    CheckActive();
    CheckBrowseMode();
    Int64 id;
    // The index is looked up after CheckBrowseMode, which may have rebuilt the view. An unreadable
    // bookmark and a record outside the view both give -1, and the error is raised before the
    // cursor moves.
    const Integer index = DecodeBookmark(Bookmark, id) ? ViewIndexOfId(id) : -1;
    if (index < 0) DatabaseError(L"Record not found", this);
    BeforeScroll_(this);
    cur_ = index;
    bof_ = eof_ = false;
    Scrolled(deDataSetChange, 0);
    AfterScroll_(this);
}

Integer TDataSet::CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2) const {
    Int64 a = 0, b = 0;
    const bool hasA = DecodeBookmark(Bookmark1, a), hasB = DecodeBookmark(Bookmark2, b);
    // Unreadable bookmarks equal each other and sort before readable ones.
    if (!hasA || !hasB) return hasA == hasB ? 0 : (hasA ? 1 : -1);
    if (a == b) return 0;
    // Stored order; a record deleted meanwhile falls back to the order of creation.
    const Integer ia = StoreIndexOfId(a), ib = StoreIndexOfId(b);
    if (ia >= 0 && ib >= 0) return ia < ib ? -1 : 1;
    return a < b ? -1 : 1;
}

// ---- search ----

bool TDataSet::MatchesKeys(const std::vector<TField*>& Fields, const std::vector<Variant>& Keys,
                           TLocateOptions Options) const {
    for (size_t i = 0; i < Fields.size(); ++i) {
        const Variant value = Fields[i]->Value();
        const Variant& key = Keys[i];
        const bool keyNull = key.IsNull() || key.IsEmpty();
        // Null matches only null; a null on one side alone rules the record out.
        if (value.IsNull() || keyNull) {
            if (value.IsNull() != keyNull) return false;
            continue;
        }
        if (VarIsStr(value)) {
            String text = value.AsString();
            const String wanted = VarToStr(key);
            // Cutting the field's text to the key's length makes a prefix test: "Smith" with the
            // key "Sm" is compared as "Sm".
            if (Options.Contains(loPartialKey)) text = text.substr(0, wanted.size());
            if (!(Options.Contains(loCaseInsensitive) ? AnsiSameText(text, wanted) : text == wanted)) return false;
            continue;
        }
        try {
            if (!VarSameValue(value, key)) return false;
        } catch (const EVariantError&) {
            // Values that cannot be compared count as a mismatch, so one odd key does not end the
            // search with an error.
            return false;
        }
    }
    return true;
}

// Scans the view from its start and returns the view index of the first match, or -1. Records
// outside the view are not found.
Integer TDataSet::FindRecord(const String& KeyFields, const Variant& KeyValues, TLocateOptions Options) {
    CheckActive();
    std::vector<TField*> fields;
    GetFieldList(fields, KeyFields);
    if (fields.empty()) return -1;
    std::vector<Variant> keys;
    if (fields.size() == 1) {
        keys.push_back(KeyValues);
    } else {
        // Several fields need an array with one value for each. Its lower bound may be any number:
        // bounds 0 to 1 and 1 to 2 both hold two values.
        if (!KeyValues.IsArray() ||
            VarArrayHighBound(KeyValues, 1) - VarArrayLowBound(KeyValues, 1) + 1 != static_cast<Integer>(fields.size()))
            DatabaseError(L"The values do not match the fields " + KeyFields, this);
        for (Integer i = VarArrayLowBound(KeyValues, 1); i <= VarArrayHighBound(KeyValues, 1); ++i)
            keys.push_back(KeyValues[i]);
    }
    Buffer buffer;
    for (size_t i = 0; i < view_.size(); ++i) {
        FillBuffer(buffer, view_[i]);
        // Fields read the scratch buffer for this pass only. The destructor restores active_ and
        // state_ on every way out, so the cursor and the current record stay untouched.
        BufferSwitch read(this, &buffer, state_);
        if (MatchesKeys(fields, keys, Options)) return static_cast<Integer>(i);
    }
    return -1;
}

bool TDataSet::Locate(const String& KeyFields, const Variant& KeyValues, TLocateOptions Options) {
    CheckActive();
    CheckBrowseMode();
    const Integer index = FindRecord(KeyFields, KeyValues, Options);
    // A miss leaves the cursor where it is and fires no scroll events.
    if (index < 0) return false;
    BeforeScroll_(this);
    cur_ = index;
    bof_ = eof_ = false;
    Scrolled(deDataSetChange, 0);
    AfterScroll_(this);
    return true;
}

Variant TDataSet::Lookup(const String& KeyFields, const Variant& KeyValues, const String& ResultFields) {
    // Without a CheckBrowseMode call, an edit in progress goes on undisturbed, unlike in Locate.
    const Integer index = FindRecord(KeyFields, KeyValues, TLocateOptions());
    if (index < 0) return Null;
    Buffer buffer;
    FillBuffer(buffer, view_[static_cast<size_t>(index)]);
    BufferSwitch read(this, &buffer, state_);
    // The result is built before the switch ends, so it comes from the found record.
    return FieldValues(ResultFields);
}

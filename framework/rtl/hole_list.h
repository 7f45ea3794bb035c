// THoleList: the items in the order they came, each at most once, where one
// that leaves leaves a hole instead of moving the rest.
//
// - Found and taken out in a constant time however many there are, from
//   whichever end or the middle: each item's place is kept, by the item itself
//   (TPlaceInItem, for a list an item is in at most one of) or by an index the
//   list builds once it holds kIndexedFromCount items (TPlaceIndex).
// - The holes are closed when they are half the list, so that they never cost
//   more than the removals that made them, and before a question by index.
// - While a TKeepPlaces lives, removals close no hole: a loop over the places
//   meets each item that stays where it was, while what it calls adds and
//   removes items. A question by index (At, IndexOf, Insert) still closes them.
#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

// Lists of this many items or more are indexed: the names of an owner's
// components, the places of a THoleList's items; fewer are found faster by
// looking at each.
inline constexpr std::size_t kIndexedFromCount = 16;

// Keeps each item's place in the item: TPlaceOf::Of(item) gives a size_t& of it.
template <class T, class TPlaceOf>
class TPlaceInItem {
public:
    void Placed(T* Item, std::size_t At) { TPlaceOf::Of(Item) = At; }
    void Left(T*) {}
    void Grown(const std::vector<T*>&) {}
    std::size_t Find(const std::vector<T*>& Items, T* Item) const {
        const std::size_t at = TPlaceOf::Of(Item);
        return at < Items.size() && Items[at] == Item ? at : Items.size();
    }
};

// Keeps the places in an index, built once the list holds kIndexedFromCount
// items; until then an item is found by looking at each.
template <class T>
class TPlaceIndex {
public:
    void Placed(T* Item, std::size_t At) {
        if (places_) (*places_)[Item] = At;
    }
    void Left(T* Item) {
        if (places_) places_->erase(Item);
    }
    void Grown(const std::vector<T*>& Items) {
        if (places_ || Items.size() < kIndexedFromCount) return;
        places_ = std::make_unique<std::unordered_map<T*, std::size_t>>();
        for (std::size_t i = 0; i < Items.size(); ++i)
            if (Items[i]) places_->emplace(Items[i], i);
    }
    std::size_t Find(const std::vector<T*>& Items, T* Item) const {
        if (places_) {
            const auto it = places_->find(Item);
            return it == places_->end() ? Items.size() : it->second;
        }
        for (std::size_t i = 0; i < Items.size(); ++i)
            if (Items[i] == Item) return i;
        return Items.size();
    }

private:
    std::unique_ptr<std::unordered_map<T*, std::size_t>> places_;
};

template <class T, class TPlaces>
class THoleList {
public:
    THoleList() = default;
    THoleList(const THoleList&) = delete;
    THoleList& operator=(const THoleList&) = delete;

    std::size_t Count() const { return items_.size() - holes_; }
    bool Empty() const { return Count() == 0; }
    bool Contains(T* Item) const { return places_.Find(items_, Item) != items_.size(); }

    // At the end.
    void Add(T* Item) {
        places_.Placed(Item, items_.size());
        items_.push_back(Item);
        places_.Grown(items_);
    }
    // At Index among the items (0 to Count()): the items from there move up.
    void Insert(std::size_t Index, T* Item) {
        CloseHoles();
        items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(Index), Item);
        for (std::size_t i = Index; i < items_.size(); ++i) places_.Placed(items_[i], i);
        places_.Grown(items_);
    }
    // Leaves a hole; false when Item is not there.
    bool Remove(T* Item) {
        const std::size_t at = places_.Find(items_, Item);
        if (at == items_.size()) return false;
        places_.Left(Item);
        items_[at] = nullptr;
        if (holes_ == 0 || at < firstHole_) firstHole_ = at;
        ++holes_;
        if (keepPlaces_ == 0) Tidy();
        return true;
    }
    // The last item; the list is not empty.
    T* Last() const {
        DropTrailingHoles();
        return items_.back();
    }
    // Takes the last item out; the list is not empty.
    T* TakeLast() {
        T* last = Last();
        places_.Left(last);
        items_.pop_back();
        DropTrailingHoles();
        return last;
    }

    // By index among the items, 0 to Count() - 1.
    T* At(std::size_t Index) const {
        CloseHoles();
        return items_[Index];
    }
    // Index among the items, Count() when Item is not there.
    std::size_t IndexOf(T* Item) const {
        CloseHoles();
        const std::size_t at = places_.Find(items_, Item);
        return at == items_.size() ? Count() : at;
    }

    // The places, holes included: Slot(i) is nullptr for a hole.
    std::size_t Slots() const { return items_.size(); }
    T* Slot(std::size_t Place) const { return items_[Place]; }

    // The items in order, holes skipped; the list does not change meanwhile.
    class const_iterator {
    public:
        const_iterator(typename std::vector<T*>::const_iterator At, typename std::vector<T*>::const_iterator End)
            : at_(At), end_(End) {
            Skip();
        }
        T* operator*() const { return *at_; }
        const_iterator& operator++() {
            ++at_;
            Skip();
            return *this;
        }
        bool operator!=(const const_iterator& Other) const { return at_ != Other.at_; }

    private:
        void Skip() {
            while (at_ != end_ && !*at_) ++at_;
        }
        typename std::vector<T*>::const_iterator at_, end_;
    };
    const_iterator begin() const { return {items_.begin(), items_.end()}; }
    const_iterator end() const { return {items_.end(), items_.end()}; }

    // Places stay where they are while one lives.
    class TKeepPlaces {
    public:
        explicit TKeepPlaces(THoleList& List) : list_(List) { ++list_.keepPlaces_; }
        ~TKeepPlaces() {
            if (--list_.keepPlaces_ == 0) list_.Tidy();
        }
        TKeepPlaces(const TKeepPlaces&) = delete;
        TKeepPlaces& operator=(const TKeepPlaces&) = delete;

    private:
        THoleList& list_;
    };

    // Closes every hole: the items move down to fill them, in order.
    void CloseHoles() const {
        if (holes_ == 0) return;
        std::size_t to = firstHole_;
        for (std::size_t from = firstHole_; from < items_.size(); ++from) {
            T* item = items_[from];
            if (!item) continue;
            places_.Placed(item, to);
            items_[to++] = item;
        }
        items_.resize(to);
        holes_ = 0;
    }

private:
    void DropTrailingHoles() const {
        while (!items_.empty() && !items_.back()) {
            items_.pop_back();
            --holes_;
        }
    }
    // No hole at the end, and fewer holes than items.
    void Tidy() {
        DropTrailingHoles();
        if (holes_ > 0 && holes_ >= items_.size() / 2) CloseHoles();
    }

    // nullptr where one left: holes_ of them, none before firstHole_.
    mutable std::vector<T*> items_;
    mutable std::size_t holes_ = 0;
    mutable std::size_t firstHole_ = 0;
    mutable TPlaces places_;
    int keepPlaces_ = 0;
};

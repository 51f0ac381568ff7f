// The balance snapshot held in memory: "{addr}|{chain key}|{symbol}" → the stored value, in key
// order, as lean as a list of tens of thousands of addresses (each with a dozen or more keys)
// needs it to be.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <iosfwd>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace store {

// What a key holds: the text of a JSON string, as every value the program writes is, or any
// other JSON value, kept as its compact JSON text so that it is written back unchanged.
class SnapshotValue {
public:
    // JSON null, as a key that was never given a value holds.
    SnapshotValue() : text_("null"), string_(false) {}
    SnapshotValue(std::string text) : text_(std::move(text)), string_(true) {}
    SnapshotValue(std::string_view text) : text_(text), string_(true) {}
    SnapshotValue(const char* text) : text_(text), string_(true) {}
    SnapshotValue(const nlohmann::json& value);
    SnapshotValue(nlohmann::json&& value);
    template <class Number>
        requires std::is_arithmetic_v<Number>
    SnapshotValue(Number n) : SnapshotValue(nlohmann::json(n)) {}

    bool is_string() const { return string_; }
    // The string's text, or another value's compact JSON text.
    const std::string& text() const { return text_; }
    nlohmann::json to_json() const;

    friend bool operator==(const SnapshotValue&, const SnapshotValue&) = default;
    friend bool operator==(const SnapshotValue& v, const std::string& s) { return v.string_ && v.text_ == s; }
    friend bool operator==(const SnapshotValue& v, const char* s) { return v.string_ && v.text_ == s; }
    friend std::ostream& operator<<(std::ostream& out, const SnapshotValue& v);

private:
    std::string text_;
    bool string_;
};

// A snapshot entry's key as the map keeps it: its "{addr}|" part (the whole key when it has no
// '|') and the rest. Both are views of the map's own text, never of a copy made for the caller.
class SnapshotKey {
public:
    SnapshotKey(std::string_view head, std::string_view rest) : head_(head), rest_(rest) {}
    std::string_view head() const { return head_; }
    std::string_view rest() const { return rest_; }
    std::size_t size() const { return head_.size() + rest_.size(); }
    bool starts_with(std::string_view prefix) const {
        if (prefix.size() <= head_.size()) return head_.starts_with(prefix);
        return prefix.starts_with(head_) && rest_.starts_with(prefix.substr(head_.size()));
    }
    // The whole key, joined.
    std::string str() const {
        std::string key;
        key.reserve(size());
        key.append(head_).append(rest_);
        return key;
    }
    friend bool operator==(const SnapshotKey& k, std::string_view key) {
        return key.size() == k.size() && key.starts_with(k.head_) && key.substr(k.head_.size()) == k.rest_;
    }
    friend std::ostream& operator<<(std::ostream& out, const SnapshotKey& k);

private:
    std::string_view head_;
    std::string_view rest_;
};

// An ordered map of key → SnapshotValue with the look-ups of std::map. The keys of one address
// share one copy of their "{addr}|" part: they are kept as the rest of the key beside their
// value, together, under that part (a key without a '|' under itself). Keys compare byte by
// byte, as std::string does, and a part that ends at its only '|' is never a prefix of another
// such part, so the parts in order and the rests in order are the keys in order.
//
// Iterators show an entry as a pair of its key (the two parts, as the map holds them) and a
// reference to its value; iterators, references and views of a key hold until an entry is added
// or removed. An iterator has no `->`: its entry is made when asked for, and a key or value is
// read from it, kept by a structured binding, or by `(*it).first`.
class Snapshot {
    struct Item {
        std::string rest;
        SnapshotValue value;
        bool operator==(const Item&) const = default;
    };
    using Groups = std::map<std::string, std::vector<Item>, std::less<>>;

public:
    template <bool Const>
    struct Entry {
        SnapshotKey first;
        std::conditional_t<Const, const SnapshotValue&, SnapshotValue&> second;
    };

    template <bool Const>
    class Iter {
        using GroupIt = std::conditional_t<Const, Groups::const_iterator, Groups::iterator>;

    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Entry<Const>;
        using difference_type = std::ptrdiff_t;
        using reference = Entry<Const>;
        using pointer = void;

        Iter() = default;
        Iter(GroupIt group, std::size_t item) : group_(group), item_(item) {}
        // A const iterator from an iterator.
        template <bool C = Const>
            requires C
        Iter(const Iter<false>& other) : group_(other.group_), item_(other.item_) {}

        reference operator*() const {
            auto& item = group_->second[item_];
            return {SnapshotKey(group_->first, item.rest), item.value};
        }
        Iter& operator++() {
            if (++item_ == group_->second.size()) {
                ++group_;
                item_ = 0;
            }
            return *this;
        }
        Iter operator++(int) {
            Iter before = *this;
            ++*this;
            return before;
        }
        friend bool operator==(const Iter& a, const Iter& b) { return a.group_ == b.group_ && a.item_ == b.item_; }

    private:
        friend class Snapshot;
        friend class Iter<!Const>;
        GroupIt group_{};
        std::size_t item_ = 0;
    };
    using iterator = Iter<false>;
    using const_iterator = Iter<true>;
    using key_type = std::string;
    using mapped_type = SnapshotValue;
    using value_type = Entry<true>;
    using size_type = std::size_t;

    Snapshot() = default;
    Snapshot(std::initializer_list<std::pair<std::string, SnapshotValue>> entries);
    Snapshot(const Snapshot&) = default;
    Snapshot& operator=(const Snapshot&) = default;
    // The snapshot moved from is left empty.
    Snapshot(Snapshot&& other) noexcept : groups_(std::move(other.groups_)), size_(std::exchange(other.size_, 0)) {
        other.groups_.clear();
    }
    Snapshot& operator=(Snapshot&& other) noexcept {
        groups_ = std::move(other.groups_);
        size_ = std::exchange(other.size_, 0);
        other.groups_.clear();
        return *this;
    }

    // The value of `key`, JSON null when it had none.
    SnapshotValue& operator[](std::string_view key);
    // Throws std::out_of_range when there is no such key.
    SnapshotValue& at(std::string_view key);
    const SnapshotValue& at(std::string_view key) const;
    iterator find(std::string_view key);
    const_iterator find(std::string_view key) const;
    // The first entry whose key is not less than `key`.
    iterator lower_bound(std::string_view key);
    const_iterator lower_bound(std::string_view key) const;
    std::size_t count(std::string_view key) const { return find(key) == end() ? 0 : 1; }
    bool contains(std::string_view key) const { return count(key) == 1; }
    // Returns the entry after the one removed.
    iterator erase(const_iterator at);
    std::size_t erase(std::string_view key);
    // Removes every entry whose key starts with `prefix`; returns how many.
    std::size_t erase_prefix(std::string_view prefix);
    // The same, the entries moved into `out` (which holds none of their keys) rather than freed,
    // so that another thread can free them: an address's keys ("{addr}|") move in one step.
    std::size_t move_prefix_to(std::string_view prefix, Snapshot& out);

    iterator begin() { return {groups_.begin(), 0}; }
    iterator end() { return {groups_.end(), 0}; }
    const_iterator begin() const { return {groups_.begin(), 0}; }
    const_iterator end() const { return {groups_.end(), 0}; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    void clear() {
        groups_.clear();
        size_ = 0;
    }
    void swap(Snapshot& other) noexcept {
        groups_.swap(other.groups_);
        std::swap(size_, other.size_);
    }
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Snapshot& s);

    // Gives back the room kept for entries yet to come (after a long list was read).
    void shrink_to_fit();
    // Each entry's key in two parts (its "{addr}|" and the rest) and its value, in key order,
    // for a caller that need not join them.
    template <class Visit>
    void for_each_part(Visit visit) const {
        for (const auto& [group, items] : groups_)
            for (const Item& item : items) visit(std::string_view(group), std::string_view(item.rest), item.value);
    }

private:
    // The part of `key` its entry is kept under, and the rest.
    static std::pair<std::string_view, std::string_view> split(std::string_view key);
    Groups::iterator group_for(std::string_view group);

    Groups groups_;
    std::size_t size_ = 0;
};

}  // namespace store

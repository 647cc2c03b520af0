#pragma once
// A list that remembers whether it was ever set. The report's JSON tells a
// list that nobody filled (null) from one that was filled with nothing ([]),
// and the page relies on that difference for several sections.
#include <initializer_list>
#include <utility>
#include <vector>

namespace qv {

template <class T>
class List {
public:
    List() = default;  // null
    List(std::initializer_list<T> items) : items_(items), null_(false) {}
    List(std::vector<T> items) : items_(std::move(items)), null_(false) {}

    static List emptyList() { return List(std::vector<T>{}); }

    bool isNull() const { return null_; }
    void setNull() { items_.clear(); null_ = true; }
    // Marks the list as set (written as [] when it holds nothing).
    void setEmpty() { items_.clear(); null_ = false; }

    void push_back(const T& v) { items_.push_back(v); null_ = false; }
    void push_back(T&& v) { items_.push_back(std::move(v)); null_ = false; }
    template <class... A>
    T& emplace_back(A&&... a) { null_ = false; return items_.emplace_back(std::forward<A>(a)...); }

    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    T& operator[](size_t i) { return items_[i]; }
    const T& operator[](size_t i) const { return items_[i]; }
    T& front() { return items_.front(); }
    const T& front() const { return items_.front(); }
    T& back() { return items_.back(); }
    const T& back() const { return items_.back(); }
    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    // Direct access for algorithms; changing it through here marks the list set.
    std::vector<T>& items() { null_ = false; return items_; }
    const std::vector<T>& items() const { return items_; }

    bool operator==(const List& o) const { return null_ == o.null_ && items_ == o.items_; }

private:
    std::vector<T> items_;
    bool null_ = true;
};

}  // namespace qv

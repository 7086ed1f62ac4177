#pragma once
// History<T>: the newest `capacity` items of an endless stream (analytics
// events, haptic pulses, captured log lines), oldest first. A ring: pushing
// onto a full history overwrites the oldest item, so a process that runs for
// days keeps a fixed amount of it. total() counts every item ever pushed.
//
//   History<int> h(3);
//   for (int i = 0; i < 5; ++i) h.push_back(i);   // h holds 2, 3, 4
//   h.front() == 2; h.dropped() == 2;
#include <cstddef>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace engine {

template <class T>
class History {
 public:
  using value_type = T;
  using size_type = size_t;
  using reference = const T&;
  using const_reference = const T&;

  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = const T&;

    const_iterator() = default;
    const_iterator(const History* h, size_t i) : h_(h), i_(i) {}
    reference operator*() const { return (*h_)[i_]; }
    pointer operator->() const { return &(*h_)[i_]; }
    reference operator[](difference_type n) const { return (*h_)[i_ + n]; }
    const_iterator& operator++() { return ++i_, *this; }
    const_iterator operator++(int) {
      auto t = *this;
      ++i_;
      return t;
    }
    const_iterator& operator--() { return --i_, *this; }
    const_iterator operator--(int) {
      auto t = *this;
      --i_;
      return t;
    }
    const_iterator& operator+=(difference_type n) { return i_ += n, *this; }
    const_iterator& operator-=(difference_type n) { return i_ -= n, *this; }
    friend const_iterator operator+(const_iterator a, difference_type n) { return a += n; }
    friend const_iterator operator+(difference_type n, const_iterator a) { return a += n; }
    friend const_iterator operator-(const_iterator a, difference_type n) { return a -= n; }
    friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
      return static_cast<difference_type>(a.i_) - static_cast<difference_type>(b.i_);
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.i_ == b.i_; }
    friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.i_ <=> b.i_; }

   private:
    const History* h_ = nullptr;
    size_t i_ = 0;
  };
  using iterator = const_iterator;

  explicit History(size_t capacity) : capacity_(capacity > 0 ? capacity : 1) {}

  void push_back(T item) {
    ++total_;
    if (items_.size() < capacity_) {
      items_.push_back(std::move(item));
      return;
    }
    items_[head_] = std::move(item);
    head_ = (head_ + 1) % capacity_;
  }
  /// Empties the history; total() goes on counting.
  void clear() {
    items_.clear();
    head_ = 0;
  }
  /// Keeps at most `capacity` of the newest items from now on.
  void set_capacity(size_t capacity) {
    std::vector<T> keep(begin(), end());
    capacity_ = capacity > 0 ? capacity : 1;
    if (keep.size() > capacity_)
      keep.erase(keep.begin(), keep.end() - static_cast<std::ptrdiff_t>(capacity_));
    items_ = std::move(keep);
    head_ = 0;
  }

  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  size_t capacity() const { return capacity_; }
  /// Items ever pushed, the overwritten ones included.
  size_t total() const { return total_; }
  /// Items overwritten or cleared so far.
  size_t dropped() const { return total_ - items_.size(); }

  /// The i-th item, oldest first.
  const T& operator[](size_t i) const { return items_[(head_ + i) % items_.size()]; }
  const T& at(size_t i) const {
    if (i >= items_.size()) throw std::out_of_range("History::at");
    return (*this)[i];
  }
  const T& front() const { return (*this)[0]; }
  const T& back() const { return (*this)[items_.size() - 1]; }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, items_.size()}; }

  /// The items in order, as a plain vector.
  std::vector<T> ToVector() const { return std::vector<T>(begin(), end()); }

  friend bool operator==(const History& a, const std::vector<T>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < b.size(); ++i)
      if (!(a[i] == b[i])) return false;
    return true;
  }

 private:
  std::vector<T> items_;
  size_t head_ = 0;  // index of the oldest item once the ring is full
  size_t capacity_;
  size_t total_ = 0;
};

}  // namespace engine

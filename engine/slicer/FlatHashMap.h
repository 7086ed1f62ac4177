#pragma once
// FlatHashMap: an open-addressing map for the cutter's scratch tables (points
// by position, cut points by edge, boundary edges). Cleared in O(1) by bumping
// a generation stamp, so a cutter reused frame after frame never reallocates
// once it has seen its largest mesh.
#include <cstdint>
#include <vector>

namespace engine {

template <class Key, class Value, class Hash>
class FlatHashMap {
 public:
  /// Forgets every entry and makes room for about `expected` of them.
  void Clear(size_t expected) {
    size_t want = 16;
    while (want < expected * 2) want <<= 1;
    if (want > slots_.size()) {
      slots_.assign(want, Slot{});
      generation_ = 1;
    } else if (++generation_ == 0) {  // the stamp wrapped: really wipe
      for (auto& s : slots_) s.generation = 0;
      generation_ = 1;
    }
    mask_ = slots_.size() - 1;
    size_ = 0;
  }

  /// The value stored for `key`, or nullptr.
  Value* Find(const Key& key) {
    if (slots_.empty()) return nullptr;
    for (size_t i = Hash{}(key)&mask_;; i = (i + 1) & mask_) {
      Slot& s = slots_[i];
      if (s.generation != generation_) return nullptr;
      if (s.key == key) return &s.value;
    }
  }

  /// The value for `key`; `inserted` tells whether it was just created (set to `init`).
  Value& Insert(const Key& key, const Value& init, bool& inserted) {
    if ((size_ + 1) * 2 > slots_.size()) Grow();
    for (size_t i = Hash{}(key)&mask_;; i = (i + 1) & mask_) {
      Slot& s = slots_[i];
      if (s.generation != generation_) {
        s.generation = generation_;
        s.key = key;
        s.value = init;
        ++size_;
        inserted = true;
        return s.value;
      }
      if (s.key == key) {
        inserted = false;
        return s.value;
      }
    }
  }

  size_t Size() const { return size_; }

  /// Calls fn(key, value) for every entry, in slot order.
  template <class Fn>
  void ForEach(Fn&& fn) {
    for (auto& s : slots_)
      if (s.generation == generation_) fn(s.key, s.value);
  }

 private:
  struct Slot {
    Key key{};
    Value value{};
    uint32_t generation = 0;
  };

  void Grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    const uint32_t oldGeneration = generation_;
    slots_.assign(old.empty() ? 16 : old.size() * 2, Slot{});
    mask_ = slots_.size() - 1;
    generation_ = 1;
    size_ = 0;
    for (auto& s : old) {
      if (s.generation != oldGeneration) continue;
      bool inserted = false;
      Insert(s.key, s.value, inserted);
    }
  }

  std::vector<Slot> slots_;
  size_t mask_ = 0;
  size_t size_ = 0;
  uint32_t generation_ = 1;
};

/// Mixes a 64-bit key into a well-spread hash.
inline uint64_t MixHash(uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ULL;
  x ^= x >> 33;
  return x;
}

struct U64Hash {
  size_t operator()(uint64_t k) const { return static_cast<size_t>(MixHash(k)); }
};

}  // namespace engine

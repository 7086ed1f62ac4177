#pragma once
// SlotPool<T>: storage for tween and sequence records. Slots live in fixed-size
// chunks, so a record never moves once made: a callback stored in a record can
// run while the pool grows under it.
#include <cstdint>
#include <memory>
#include <vector>

namespace engine::tween::detail {

template <class T>
class SlotPool {
 public:
  static constexpr uint32_t kChunkShift = 6;
  static constexpr uint32_t kChunkSize = 1u << kChunkShift;

  T& operator[](uint32_t index) { return chunks_[index >> kChunkShift][index & (kChunkSize - 1)]; }
  const T& operator[](uint32_t index) const {
    return chunks_[index >> kChunkShift][index & (kChunkSize - 1)];
  }

  /// Number of slots made so far.
  uint32_t Size() const { return static_cast<uint32_t>(chunks_.size()) * kChunkSize; }

  /// Makes slots until there are at least `count`; returns the first new index
  /// (== the old size). New slots are default-constructed.
  uint32_t GrowTo(uint32_t count) {
    const uint32_t first = Size();
    while (Size() < count) chunks_.push_back(std::make_unique<T[]>(kChunkSize));
    return first;
  }

 private:
  std::vector<std::unique_ptr<T[]>> chunks_;
};

}  // namespace engine::tween::detail

#pragma once
// StateHash: a 64-bit digest (FNV-1a) of a run's state, to tell two runs apart
// by one word: two headless runs of the same seed and input, or a run and its
// replay, must give the same hash at the same moment. Floats are hashed by
// their bits, so "close" is a different hash.
//
//   engine::StateHash h;
//   h.AddScene(rt).Add(chainsaws).Add(coins).AddStore(store);
//   std::printf("hash=%s", h.Hex().c_str());
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Math.h"

namespace engine {

class Runtime;
class KeyValueStore;

class StateHash {
 public:
  StateHash& Add(int64_t v);
  StateHash& Add(int v) { return Add(static_cast<int64_t>(v)); }
  StateHash& Add(bool v) { return Add(static_cast<int64_t>(v)); }
  /// By its bits; -0 counts as 0.
  StateHash& Add(float v);
  StateHash& Add(double v);
  StateHash& Add(std::string_view text);
  StateHash& Add(const char* text) { return Add(std::string_view(text)); }
  StateHash& Add(const Vec3& v) { return Add(v.x).Add(v.y).Add(v.z); }
  /// Every live object of the active and the persistent scene, in creation
  /// order: its name, whether it is active, its world position.
  StateHash& AddScene(Runtime& runtime);
  /// Every stored key with its type and value.
  StateHash& AddStore(const KeyValueStore& store);

  uint64_t Value() const { return h_; }
  /// 16 lower-case hex digits.
  std::string Hex() const;

 private:
  StateHash& Bytes(const void* data, size_t size);
  uint64_t h_ = 14695981039346656037ull;
};

}  // namespace engine

#pragma once
// SceneHash: the state hash on a headless run's level line ("hash=<hex>"):
// every object's world position, the runner's chainsaw count, the coin
// balance and every stored key. Two runs of the same seed and input, and a
// run and its replay, print the same hash at the same moment; a change to the
// content or the rules changes it.
#include <string>

namespace Norvel {

class SceneHash {
 public:
  /// The hash of the current runtime's scene now, as 16 hex digits.
  static std::string Current();
};

}  // namespace Norvel

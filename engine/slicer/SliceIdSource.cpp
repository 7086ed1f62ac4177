/*
 * Draws identities from one atomic counter starting at 1, so concurrent callers get different
 * values.
 */
#include "engine/slicer/SliceIdSource.h"

#include <atomic>

namespace engine {

int SliceIdSource::Next() {
  static std::atomic<int> next{1};
  return next.fetch_add(1);
}

}  // namespace engine

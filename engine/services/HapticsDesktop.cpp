/*
 * Counts each pulse, then writes its readable name to the debug log.
 */
#include "engine/services/HapticsDesktop.h"

#include <fmt/format.h>

#include "engine/core/Log.h"

namespace engine {

void HapticsDesktop::Pulse(HapticKind kind) {
  ++pulses_;
  Log::Debug(fmt::format("Haptics: {}", HapticKindName(kind)));
}

}  // namespace engine

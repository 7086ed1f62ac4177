/*
 * Records each pulse in a bounded history, then passes it to a replaceable backend, at first the
 * desktop one.
 */
#include "engine/services/Haptics.h"

#include "engine/core/Runtime.h"
#include "engine/services/HapticsDesktop.h"

namespace engine {

std::string_view HapticKindName(HapticKind kind) {
  switch (kind) {
    case HapticKind::Success:
      return "success";
    case HapticKind::Warning:
      return "warning";
    case HapticKind::Failure:
      return "failure";
    case HapticKind::LightImpact:
      return "light impact";
    case HapticKind::MediumImpact:
      return "medium impact";
    case HapticKind::HeavyImpact:
      return "heavy impact";
    case HapticKind::RigidImpact:
      return "rigid impact";
    case HapticKind::SoftImpact:
      return "soft impact";
  }
  // Reached only by a value outside the enum, such as a cast 8.
  return "unknown";
}

Haptics::Haptics(Runtime&) : backend_(std::make_unique<HapticsDesktop>()) {}

Haptics::~Haptics() = default;

Haptics& Haptics::Current() { return Runtime::Current().System<Haptics>(); }

void Haptics::Pulse(HapticKind kind) {
  // Recorded before the backend check, so a pulse counts even without a backend.
  history_.push_back(kind);
  if (backend_) backend_->Pulse(kind);
}

// Destroys the previous backend, so pointers taken from backend() dangle afterwards.
void Haptics::SetBackend(std::unique_ptr<HapticsBackend> backend) { backend_ = std::move(backend); }

}  // namespace engine

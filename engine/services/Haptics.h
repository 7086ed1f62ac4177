#pragma once
// Haptics: the eight haptic pulse kinds, one call each.
//
//   engine::Haptics::Play(engine::HapticKind::HeavyImpact);
//   engine::Haptics::Current().history();   // what was played (tests, debug)
//
// One set per Runtime. The default backend is the desktop one (HapticsDesktop:
// a debug log line, no controller rumble); a phone build installs its device
// backend with SetBackend.
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/core/History.h"

namespace engine {

class Runtime;

enum class HapticKind : uint8_t {
  Success,
  Warning,
  Failure,
  LightImpact,
  MediumImpact,
  HeavyImpact,
  RigidImpact,
  SoftImpact,
};
inline constexpr int kHapticKindCount = 8;

/// "success", "warning", "failure", "light impact", ... as logged.
std::string_view HapticKindName(HapticKind kind);

/// What plays a pulse on a device.
class HapticsBackend {
 public:
  virtual ~HapticsBackend() = default;
  virtual void Pulse(HapticKind kind) = 0;
};

class Haptics {
 public:
  explicit Haptics(Runtime& rt);
  ~Haptics();

  static Haptics& Current();
  /// One pulse on the current runtime's haptics.
  static void Play(HapticKind kind) { Current().Pulse(kind); }

  void Pulse(HapticKind kind);
  /// The newest pulses played (kHistory of them), oldest first.
  const History<HapticKind>& history() const { return history_; }
  static constexpr size_t kHistory = 1000;
  void ClearHistory() { history_.clear(); }
  /// Replaces the backend (nullptr: pulses are only recorded).
  void SetBackend(std::unique_ptr<HapticsBackend> backend);
  HapticsBackend* backend() const { return backend_.get(); }

 private:
  std::unique_ptr<HapticsBackend> backend_;
  History<HapticKind> history_{kHistory};
};

}  // namespace engine

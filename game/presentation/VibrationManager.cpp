/*
 * Paces haptic pulses along two separate routes that meet in Fire, where the player's setting is
 * checked. Immediate pulses are limited by timeVibrate, queued ones by VibrateTime, and neither
 * route resets the other's timer. Update drives both timers.
 */
#include "game/presentation/VibrationManager.h"

#include "engine/core/Fields.h"
#include "engine/core/Time.h"
#include "game/presentation/GameSettings.h"

SAWDASH_REGISTER_COMPONENT(VibrationManager);

float VibrationManager::timeVibrate = 0.0f;
std::vector<engine::HapticKind> VibrationManager::vibrates;

namespace {
// The player may have switched haptics off: the pulse is then dropped as if felt.
void Fire(engine::HapticKind kind) {
  if (GameSettings::HapticsOn()) engine::Haptics::Play(kind);
}
}  // namespace

void VibrationManager::PulseNow(engine::HapticKind kind) {
  // A pulse 0.03 s after the last is lost, not postponed. As only Update advances the counter, a
  // second immediate pulse in the same frame is dropped too.
  if (timeVibrate < kCooldown) return;
  // Reset before the setting is checked, so a pulse muted by the player still starts the cooldown.
  timeVibrate = 0.0f;
  Fire(kind);
}

void VibrationManager::Queue(engine::HapticKind kind) { vibrates.push_back(kind); }

void VibrationManager::VIB_Success_Instance() { PulseNow(engine::HapticKind::Success); }
void VibrationManager::VIB_Warning_Instance() { PulseNow(engine::HapticKind::Warning); }
void VibrationManager::VIB_Failure_Instance() { PulseNow(engine::HapticKind::Failure); }
void VibrationManager::VIB_Light_Instance() { PulseNow(engine::HapticKind::LightImpact); }
void VibrationManager::VIB_Medium_Instance() { PulseNow(engine::HapticKind::MediumImpact); }
void VibrationManager::VIB_Heavy_Instance() { PulseNow(engine::HapticKind::HeavyImpact); }
void VibrationManager::VIB_Rigid_Instance() { PulseNow(engine::HapticKind::RigidImpact); }
void VibrationManager::VIB_Soft_Instance() { PulseNow(engine::HapticKind::SoftImpact); }

void VibrationManager::VIB_Success() { Queue(engine::HapticKind::Success); }
void VibrationManager::VIB_Warning() { Queue(engine::HapticKind::Warning); }
void VibrationManager::VIB_Failure() { Queue(engine::HapticKind::Failure); }
void VibrationManager::VIB_Light() { Queue(engine::HapticKind::LightImpact); }
void VibrationManager::VIB_Medium() { Queue(engine::HapticKind::MediumImpact); }
void VibrationManager::VIB_Heavy() { Queue(engine::HapticKind::HeavyImpact); }
void VibrationManager::VIB_Rigid() { Queue(engine::HapticKind::RigidImpact); }
void VibrationManager::VIB_Soft() { Queue(engine::HapticKind::SoftImpact); }

void VibrationManager::Update() {
  const float dt = engine::Time::deltaTime();
  if (timeVibrate < 1.0f) timeVibrate += dt;
  if (vibrates.empty()) {
    // Idle time earns no credit: a pulse queued after a pause still gathers its delay from zero.
    VibrateTime = 0.0f;
    return;
  }
  VibrateTime += dt;
  if (VibrateTime >= vibrateDelay) {
    // The surplus is discarded rather than carried over. At 60 frames a second and a 0.02 s delay,
    // a pulse leaves every second frame.
    VibrateTime = 0.0f;
    const engine::HapticKind kind = vibrates.front();
    vibrates.erase(vibrates.begin());
    Fire(kind);
  }
}

void VibrationManager::Fields(engine::FieldVisitor& v) { v("vibrateDelay", vibrateDelay); }

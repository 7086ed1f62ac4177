#pragma once
// VibrationManager: haptic pulses from anywhere, through class-level entry
// points. An immediate pulse (the _Instance forms) fires at once unless one
// fired less than 0.05 s before, in which case it is dropped; a queued pulse
// waits its turn and the queue releases at most one per frame, at least
// vibrateDelay apart. The counter and the queue are class-level and survive
// scene reloads; they advance only while a VibrationManager object exists.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/services/Haptics.h"

class VibrationManager : public engine::Behaviour {
  SAWDASH_COMPONENT(VibrationManager)
 public:
  /// Immediate pulses closer together than this are dropped.
  static constexpr float kCooldown = 0.05f;

  /// Seconds since the last immediate pulse, counted up to 1.
  static float timeVibrate;
  /// Pulses waiting to be released, oldest first.
  static std::vector<engine::HapticKind> vibrates;

  /// Minimum time between two queued pulses, seconds.
  float vibrateDelay = 0.02f;
  /// Time gathered toward the next queued pulse.
  float VibrateTime = 0.0f;

  static void VIB_Success_Instance();
  static void VIB_Warning_Instance();
  static void VIB_Failure_Instance();
  static void VIB_Light_Instance();
  static void VIB_Medium_Instance();
  static void VIB_Heavy_Instance();
  static void VIB_Rigid_Instance();
  static void VIB_Soft_Instance();

  static void VIB_Success();
  static void VIB_Warning();
  static void VIB_Failure();
  static void VIB_Light();
  static void VIB_Medium();
  static void VIB_Heavy();
  static void VIB_Rigid();
  static void VIB_Soft();

  /// An immediate pulse of any kind (the _Instance forms call it).
  static void PulseNow(engine::HapticKind kind);
  /// Queues a pulse of any kind (the queued forms call it).
  static void Queue(engine::HapticKind kind);

  void Update() override;
  void Fields(engine::FieldVisitor& v) override;
};

#pragma once
// RewardStation: a cash bag in the arena. Stepping into its trigger (tagged
// "RewardStation") brings up the floating reward panel over it; the panel's
// button plays a rewarded video, and a watched video pays `rewardAmount`
// arena coins with a cash burst. A station never runs out.
//
// The panel, its amount text and its button are one set shared by every
// station of the arena. The station that showed the panel owns it until it
// hides: only the owner answers the button, and the amount shown is the
// owner's, so one click requests one video and a video pays once.
#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "game/framework/ExtendedBehaviour.h"

namespace engine {
class ParticleSystem;
}

class RewardStation : public Norvel::ExtendedBehaviour {
  SAWDASH_COMPONENT(RewardStation)
 public:
  static constexpr const char* kTag = "RewardStation";
  static constexpr const char* kNotReadyLog = "rewarded ad not ready";
  static constexpr const char* kVideoLog = "Played rewarded video for RewardStation";
  static constexpr const char* kAmountSuffix = "<sprite=0>";
  /// The panel floats this far above the station.
  static constexpr float kPanelHeight = 6.0f;
  static constexpr float kBagPopSeconds = 0.5f;
  static constexpr float kPanelPopSeconds = 0.3f;

  // ---- fields, in declaration order ----
  int rewardAmount = 100;
  /// The floating panel belongs to this station and follows it.
  bool UIVisible = false;
  engine::Ref<engine::Transform> bag;
  engine::Ref<engine::ParticleSystem> cashBlast;
  engine::Vec3 startScale{1.0f};

  /// The station whose panel is shown (or shrinking away), if any.
  static RewardStation* Owner();

  void ShowUI();
  void HideUI();
  /// Click handler of the shared button: requests a video (only for the owner).
  void GetReward();
  void RewardStationRewardedCompelte(bool reward);

  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;
  void Fields(engine::FieldVisitor& v) override;

 private:
  void PlacePanel();
  static engine::Ref<RewardStation> owner_;
};

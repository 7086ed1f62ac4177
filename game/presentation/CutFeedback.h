#pragma once
// CutFeedback: what makes a cut feel like one, on top of the cut itself
// (whose sound, haptic pulse, burst and timings stay as they are):
//   - a hit-stop: the game's clock dips to `dipTimeScale` for `dipSeconds` of
//     real time, only when it runs at normal speed (slow motion and pause are
//     left alone) and only as far as nothing else changed the clock meanwhile;
//   - a small camera shake, `shakeAmplitude` units fading over `shakeSeconds`;
//   - a floating "+N" over the cut when the cut gave N chainsaws, rising and
//     fading on real time, from a ring of labels (the children of `labels`).
// Sliceable reports each finished cut through Cut(); a scene without a
// CutFeedback ignores the reports.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine::ui {
class Text;
}

class CutFeedback : public engine::Behaviour {
  SAWDASH_COMPONENT(CutFeedback)
 public:
  /// The feedback of the loaded scene.
  static engine::Ref<CutFeedback> instance;

  float dipTimeScale = 0.25f;
  /// Real seconds the clock stays dipped.
  float dipSeconds = 0.07f;
  float shakeAmplitude = 0.14f;
  float shakeSeconds = 0.18f;
  /// Cuts that give nothing (props) shake this much of the full amplitude, without a dip.
  float propShare = 0.5f;
  /// The "+N" label rises this many canvas units over `labelSeconds` (real time).
  float labelRise = 170.0f;
  float labelSeconds = 0.9f;
  /// Parent of the pooled "+N" labels (every Text below it, in order).
  engine::Ref<engine::GameObject> labels;

  /// A finished cut at `where` (world) that gave `gained` chainsaws.
  static void Cut(const engine::Vec3& where, int gained);
  /// Ends a running hit-stop now, back to normal speed (the pause screen
  /// calls it before it takes the clock, so that it never keeps a dip).
  static void EndDip();

  /// Whether a hit-stop is running.
  bool Dipping() const { return dipLeft_ > 0.0f; }
  /// The camera offset the shake adds this frame.
  engine::Vec3 ShakeOffset() const { return applied_; }

  void Awake() override;
  void Update() override;
  void LateUpdate() override;
  void OnDisable() override;
  void Fields(engine::FieldVisitor& v) override;

 private:
  void OnCut(const engine::Vec3& where, int gained);
  void ShowGain(const engine::Vec3& where, int gained);
  void RestoreCamera();

  std::vector<engine::Ref<engine::ui::Text>> pool_;
  size_t next_ = 0;
  float dipLeft_ = 0.0f;
  float shakeLeft_ = 0.0f;
  float shakeStrength_ = 0.0f;
  engine::Ref<engine::Transform> shaken_;
  engine::Vec3 applied_{0.0f};
};

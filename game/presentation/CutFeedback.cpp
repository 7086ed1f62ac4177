/*
 * Answers a cut with a short slow-down, a camera shake and a rising label with the gain. Cut hands
 * the event to the live instance, and OnCut starts the timers that Update and LateUpdate run down
 * in unscaled time, so the slow-down does not stretch itself. LateUpdate adds the shake offset to
 * the camera and the next Update takes it off again, so offsets do not pile up.
 */
#include "game/presentation/CutFeedback.h"

#include <cmath>
#include <string>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Singleton.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tweens.h"
#include "engine/tween/UiTweens.h"
#include "engine/ui/Text.h"
#include "game/framework/Helpers.h"
#include "game/ui/UIManager.h"

using engine::Vec3;
using engine::tween::Ease;
using engine::tween::Tweens;

SAWDASH_REGISTER_COMPONENT(CutFeedback);

engine::Ref<CutFeedback> CutFeedback::instance;

namespace {
constexpr float kNormalSpeed = 1.0f;
constexpr float kLabelPop = 1.5f;
constexpr float kLabelPopSeconds = 0.15f;
}  // namespace

void CutFeedback::Awake() {
  engine::ClaimInstance(instance, this);
  pool_.clear();
  if (labels)
    for (engine::ui::Text* t : labels->GetComponentsInChildren<engine::ui::Text>(true)) {
      pool_.emplace_back(t);
      t->gameObject()->SetActive(false);
    }
}

void CutFeedback::Cut(const Vec3& where, int gained) {
  if (CutFeedback* f = instance.get(); f && f->IsActiveAndEnabled()) f->OnCut(where, gained);
}

void CutFeedback::EndDip() {
  CutFeedback* f = instance.get();
  if (!f || f->dipLeft_ <= 0.0f) return;
  f->dipLeft_ = 0.0f;
  if (engine::Time::timeScale() == f->dipTimeScale) engine::Time::SetTimeScale(kNormalSpeed);
}

void CutFeedback::OnCut(const Vec3& where, int gained) {
  const bool gave = gained > 0;
  // Starts only from normal speed, so a cut during a dip does not extend it, and slow motion such
  // as the camera's close-up is left alone.
  if (gave && engine::Time::timeScale() == kNormalSpeed) {
    engine::Time::SetTimeScale(dipTimeScale);
    dipLeft_ = dipSeconds;
  }
  // Each cut restarts the shake and replaces its strength instead of adding to it.
  shakeLeft_ = shakeSeconds;
  shakeStrength_ = shakeAmplitude * (gave ? 1.0f : propShare);
  if (gave) ShowGain(where, gained);
}

void CutFeedback::ShowGain(const Vec3& where, int gained) {
  if (pool_.empty()) return;
  Norvel::UIManager* ui = Norvel::UIManager::instance.get();
  // Takes the labels in turn: with a pool of 3, counts 0 to 4 give labels 0, 1, 2, 0, 1, so the
  // one used longest ago comes next.
  engine::ui::Text* label = pool_[next_ % pool_.size()].get();
  ++next_;
  if (!label || !ui) return;
  engine::Transform* t = label->transform();
  // The fade is keyed to the label, the move and scale to its transform, so both are killed;
  // otherwise an old fade could hide the reused label early.
  Tweens::Kill(t);
  Tweens::Kill(label);
  label->SetText("+" + std::to_string(gained));
  label->SetAlpha(1.0f);
  label->gameObject()->SetActive(true);
  const Vec3 at = ui->ScreenPointOf(where + Vec3(0, 1.5f, 0));
  t->SetPosition(at);
  t->SetLocalScale(Vec3(kLabelPop));
  Tweens::Scale(t, 1.0f, kLabelPopSeconds).SetUnscaled();
  Tweens::Move(t, at + Vec3(0, labelRise, 0), labelSeconds).SetEase(Ease::OutQuad).SetUnscaled();
  // Fades over the last third.
  Tweens::To([label] { return label->alpha(); }, [label](float a) { label->SetAlpha(a); }, 0.0f,
             labelSeconds / 3.0f)
      .SetDelay(labelSeconds * 2.0f / 3.0f)
      .SetUnscaled()
      .SetTarget(label)
      .OnComplete([label] { label->gameObject()->SetActive(false); });
}

void CutFeedback::Update() {
  // Take last frame's shake off before anything moves the camera this frame.
  RestoreCamera();
  if (dipLeft_ > 0.0f) {
    dipLeft_ -= engine::Time::unscaledDeltaTime();
    if (dipLeft_ <= 0.0f) {
      dipLeft_ = 0.0f;
      // Something else took the clock meanwhile (slow motion, pause): it is theirs now.
      if (engine::Time::timeScale() == dipTimeScale) engine::Time::SetTimeScale(kNormalSpeed);
    }
  }
}

void CutFeedback::LateUpdate() {
  if (shakeLeft_ <= 0.0f) return;
  engine::Camera* cam = Norvel::Helpers::Camera();
  if (!cam) return;
  shakeLeft_ -= engine::Time::unscaledDeltaTime();
  // Falls linearly: with shakeSeconds at 0.2 and 0.05 left, a quarter of the strength remains. The
  // floor of 1e-3 keeps the divisor above zero.
  const float fade = std::max(0.0f, shakeLeft_ / std::max(1e-3f, shakeSeconds));
  const float s = shakeStrength_ * fade;
  applied_ = Vec3(engine::Random::RangeF(-s, s), engine::Random::RangeF(-s, s), 0.0f);
  shaken_ = cam->transform();
  cam->transform()->SetLocalPosition(cam->transform()->localPosition() + applied_);
}

void CutFeedback::RestoreCamera() {
  // Subtracts the offset instead of restoring a saved position, so movement the camera's tweens
  // made meanwhile is kept.
  if (engine::Transform* t = shaken_.get()) t->SetLocalPosition(t->localPosition() - applied_);
  shaken_ = nullptr;
  applied_ = Vec3(0.0f);
}

// Without this, a component disabled in mid-effect would leave the camera displaced and time
// slowed, as its Update no longer runs.
void CutFeedback::OnDisable() {
  RestoreCamera();
  EndDip();
}

void CutFeedback::Fields(engine::FieldVisitor& v) {
  v("dipTimeScale", dipTimeScale);
  v("dipSeconds", dipSeconds);
  v("shakeAmplitude", shakeAmplitude);
  v("shakeSeconds", shakeSeconds);
  v("propShare", propShare);
  v("labelRise", labelRise);
  v("labelSeconds", labelSeconds);
  v("labels", labels);
}

/*
 * Runs one of two jump pads, picked by a global switch that counts as off when there is no
 * GlobalVariables instance. Start hides the pad not in use, and Jump then plays the animator
 * trigger or the car's squash by the same test.
 */
#include "game/world/Jumper.h"

#include "engine/anim/Animator.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"
#include "engine/tween/Tweens.h"
#include "game/framework/GlobalVariables.h"

SAWDASH_REGISTER_COMPONENT(Jumper);

using engine::tween::Tweens;

namespace {
bool EnvironmentSwitch() { return GlobalVariables::instance && GlobalVariables::instance->CPIEnvironment; }
}  // namespace

void Jumper::Awake() {
  if (!landingPad) return;
  if (auto* r = landingPad->GetComponent<engine::Renderer>()) r->SetEnabled(false);
}

void Jumper::Start() {
  if (EnvironmentSwitch()) {
    if (jumperAnimator) jumperAnimator->gameObject()->SetActive(false);
  } else if (car) {
    car->gameObject()->SetActive(false);
  }
}

void Jumper::Jump() {
  if (!EnvironmentSwitch()) {
    if (jumperAnimator) jumperAnimator->SetTrigger("Jump");
    return;
  }
  if (!car) return;
  // The scale is read before the squash because the bounce returns to it. A car at (2, 2, 2) snaps
  // to (3, 1.2, 3) and springs back.
  const engine::Vec3 s = car->localScale();
  // The squash takes its height from the X scale.
  car->SetLocalScale({1.5f * s.x, 0.6f * s.x, 1.5f * s.z});
  Tweens::Scale(car.get(), s, kCarBounceTime).SetEase(engine::tween::Ease::OutBounce);
}

void Jumper::Fields(engine::FieldVisitor& v) {
  v("landingPad", landingPad);
  v("jumperAnimator", jumperAnimator);
  v("car", car);
}

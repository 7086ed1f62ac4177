#include "game/player/BladeDrop.h"

#include <algorithm>
#include <utility>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

SAWDASH_REGISTER_COMPONENT(BladeDrop);

namespace {
// Sums of fixed steps drift by a few ulps: a fall of five 0.02 s steps ends on the fifth.
constexpr float kStepSlack = 1e-5f;
}  // namespace

void BladeDrop::Drop(const engine::Vec3& to, float seconds, std::function<void()> onLanded) {
  from_ = transform()->position();
  to_ = to;
  seconds_ = std::max(0.0f, seconds);
  elapsed_ = 0.0f;
  dropping_ = true;
  onLanded_ = std::move(onLanded);
}

void BladeDrop::FixedUpdate() {
  if (!dropping_) return;
  elapsed_ += engine::Time::fixedDeltaTime();
  const bool landed = elapsed_ + kStepSlack >= seconds_;
  transform()->SetPosition(landed ? to_ : from_ + (to_ - from_) * (elapsed_ / seconds_));
  if (!landed) return;
  dropping_ = false;
  // The callback may switch this object off or start another drop.
  std::function<void()> done = std::move(onLanded_);
  onLanded_ = nullptr;
  if (done) done();
}

#pragma once
// CoinsManager: shows a payout as a swarm of coin icons flying across the
// interface into the coin counter. It never changes the balance: whoever pays
// credits GameData itself. A fixed pool of 200 icons is made at creation, so
// a payout only activates pooled icons and starts two tweens per coin.
//
// How many coins fly (integer division truncates):
//   amount ≤ 0          none (no event)
//   1 … 200             amount              small band: shrink to 1, fly to the counter
//   201 … 2000          amount / 10         small band
//   2001 … 20000        amount / 100        small band
//   20001 and more      amount / 1000       large band: grow to v_FinishScale, fly to _ToPosition
// Overlapping requests share the pool; an attempt that finds it empty shows
// nothing and is not retried. onCoinsUpdated is raised once per arriving coin.
//
// Positions are world positions of interface elements (canvas positions).
#include <deque>

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/tween/Ease.h"

class CoinsManager : public engine::Behaviour {
  SAWDASH_COMPONENT(CoinsManager)
 public:
  static constexpr int kPoolSize = 200;

  /// The one live manager.
  static engine::Ref<CoinsManager> instance;

  /// Raised once for every coin icon that arrives.
  engine::Event<> onCoinsUpdated;
  /// One coin icon (an interface image).
  engine::Ref<engine::GameObject> p_CoinTemplate;
  /// The pool of inactive coin icons.
  std::deque<engine::Ref<engine::GameObject>> coinsQueue;
  /// Local scale a coin gets when it is launched.
  engine::Vec3 v_StartScale{2.0f, 2.0f, 2.0f};
  /// Scale tweened to by coins of the largest amount band.
  engine::Vec3 v_FinishScale{2.0f, 2.0f, 2.0f};
  /// Wait between the request and the launch, seconds.
  float v_startAnimDelay = 0.0f;
  /// No operation applies it.
  engine::Vec2 v_AnimationDurationExplosion{1.0f, 2.0f};
  /// Range of one coin's flight time, seconds (min, max).
  engine::Vec2 v_AnimationDuration{1.0f, 2.0f};
  /// Half-width of the launch scatter.
  float v_spreadStart = 1.8f;
  /// Ease of every flight and scale tween.
  engine::tween::Ease e_EaseType = engine::tween::Ease::InOutBack;
  /// No operation reads it.
  engine::Vec2 v_JumpPower{10.0f, 20.0f};
  /// No operation reads it.
  engine::Vec2 v_NumsJump{5.0f, 8.0f};
  /// Launch point, destination and amount of the latest request.
  engine::Vec3 _FromPosition{0.0f};
  engine::Vec3 _ToPosition{0.0f};
  int _m = 0;

  /// A payout of amount × mulitply (32-bit product) from one point to another.
  void AddCoins(const engine::Vec3& FromPosition, int amount, int mulitply, const engine::Vec3& toPosition);
  /// Starts one flight of _m coins from _FromPosition.
  void Animate();
  /// The flight: waits v_startAnimDelay, then launches every coin at once.
  engine::Routine AnimatedRoutine(engine::Vec3 FromPosition, int amount);
  /// Fills the pool (once, at creation).
  void PrepareCoins();

  /// Launch attempts for an amount (see the class comment).
  static int LaunchCount(int amount);
  /// Whether an amount flies in the large band.
  static bool IsLargeBand(int amount);

  void Awake() override;
  void Fields(engine::FieldVisitor& v) override;

 private:
  void Launch(engine::GameObject* coin, const engine::Vec3& from, bool large);
  void Arrive(engine::GameObject* coin);
};

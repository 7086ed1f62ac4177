/*
 * Flies pooled coins to the coin counter, or to a given point for large amounts, purely as a show:
 * no balance changes here. Awake claims the instance and fills the pool, AddCoins stores the
 * launch data and starts a routine, and after a delay that routine sends coins out through Launch.
 * Each landing goes through Arrive, which returns the coin to the pool and raises onCoinsUpdated.
 */
#include "game/economy/CoinsManager.h"

#include "engine/core/Fields.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/tween/Tweens.h"
#include "game/ui/UIManager.h"

SAWDASH_REGISTER_COMPONENT(CoinsManager);

engine::Ref<CoinsManager> CoinsManager::instance;

using engine::tween::Tweens;

namespace {

constexpr int kSmallLimit = 200;
constexpr int kMediumLimit = 2000;
constexpr int kLargeLimit = 20000;

// Without a counter the coins fly to the origin.
engine::Vec3 CounterPosition() {
  const Norvel::UIManager* ui = Norvel::UIManager::instance.get();
  if (!ui || !ui->coinContainer) return engine::Vec3(0.0f);
  return ui->coinContainer->transform()->position();
}

}  // namespace

void CoinsManager::Awake() {
  if (instance && instance.get() != this) {
    // A duplicate leaves before it builds a pool, and the first manager keeps the instance.
    engine::Destroy(gameObject());
    return;
  }
  instance = this;
  PrepareCoins();
}

void CoinsManager::PrepareCoins() {
  const engine::GameObject* coinTemplate = p_CoinTemplate.get();
  if (!coinTemplate) {
    engine::Log::Warning("CoinsManager: p_CoinTemplate is not set; no coin will fly");
    return;
  }
  for (int i = 0; i < kPoolSize; ++i) {
    engine::GameObject* coin = engine::Instantiate(coinTemplate);
    coin->transform()->SetParent(transform(), /*worldPositionStays=*/true);
    coin->SetActive(false);
    coinsQueue.emplace_back(coin);
  }
}

// Bands hold the coin count down as amounts grow, by integer division: 200 launches 200, 201
// launches 20, 2000 launches 200, 20001 launches 20. The last band has no cap of its own, so there
// the pool sets the limit.
int CoinsManager::LaunchCount(int amount) {
  if (amount <= 0) return 0;
  if (amount <= kSmallLimit) return amount;
  if (amount <= kMediumLimit) return amount / 10;
  if (amount <= kLargeLimit) return amount / 100;
  return amount / 1000;
}

bool CoinsManager::IsLargeBand(int amount) { return amount > kLargeLimit; }

void CoinsManager::AddCoins(const engine::Vec3& FromPosition, int amount, int mulitply,
                            const engine::Vec3& toPosition) {
  _FromPosition = FromPosition;
  _ToPosition = toPosition;
  // A 32-bit product that wraps like the platform's, without undefined behaviour.
  _m = static_cast<int>(static_cast<uint32_t>(amount) * static_cast<uint32_t>(mulitply));
  Animate();
}

void CoinsManager::Animate() { StartRoutine(AnimatedRoutine(_FromPosition, _m)); }

// Position and amount are taken by value because the routine runs on after AddCoins has returned.
engine::Routine CoinsManager::AnimatedRoutine(engine::Vec3 FromPosition, int amount) {
  co_await engine::WaitForSeconds{v_startAnimDelay};
  const int attempts = LaunchCount(amount);
  const bool large = IsLargeBand(amount);
  // Nothing waits inside the loop, so the coins leave together, at most as many as the pool holds
  // at that moment.
  for (int i = 0; i < attempts; ++i) {
    // An empty pool: this coin is simply not shown.
    while (!coinsQueue.empty() && !coinsQueue.front()) coinsQueue.pop_front();
    if (coinsQueue.empty()) continue;
    engine::GameObject* coin = coinsQueue.front().get();
    coinsQueue.pop_front();
    Launch(coin, FromPosition, large);
  }
}

void CoinsManager::Launch(engine::GameObject* coin, const engine::Vec3& from, bool large) {
  engine::Random& random = engine::Runtime::Current().random();
  engine::Transform* t = coin->transform();
  coin->SetActive(true);
  // A reused coin still has the scale its last flight ended with.
  t->SetLocalScale(v_StartScale);
  // One draw for both axes: the coins start on a diagonal through the launch point.
  const float r = random.Range(-v_spreadStart, v_spreadStart);
  t->SetPosition(engine::Vec3(from.x + r, from.y + r, from.z));
  // Scale and move share this one duration, so the coin reaches its final size as it lands.
  const float d = random.Range(v_AnimationDuration.x, v_AnimationDuration.y);
  engine::Vec3 to;
  if (large) {
    Tweens::Scale(t, v_FinishScale, d).SetEase(e_EaseType);
    // A target within about 0.00001 of the origin counts as not given, and the counter is used
    // instead.
    to = glm::dot(_ToPosition, _ToPosition) < 1e-10f ? CounterPosition() : _ToPosition;
  } else {
    Tweens::Scale(t, 1.0f, d).SetEase(e_EaseType);
    to = CounterPosition();
  }
  Tweens::Move(t, to, d).SetEase(e_EaseType).OnComplete([this, coin] { Arrive(coin); });
}

void CoinsManager::Arrive(engine::GameObject* coin) {
  coin->SetActive(false);
  coinsQueue.emplace_back(coin);
  onCoinsUpdated.Invoke();
}

void CoinsManager::Fields(engine::FieldVisitor& v) {
  v("p_CoinTemplate", p_CoinTemplate);
  v("v_StartScale", v_StartScale);
  v("v_FinishScale", v_FinishScale);
  v("v_startAnimDelay", v_startAnimDelay);
  v("v_AnimationDurationExplosion", v_AnimationDurationExplosion);
  v("v_AnimationDuration", v_AnimationDuration);
  v("v_spreadStart", v_spreadStart);
  v("e_EaseType", e_EaseType);
  v("v_JumpPower", v_JumpPower);
  v("v_NumsJump", v_NumsJump);
}

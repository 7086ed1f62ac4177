// PlayerController: the boss fight. A chain of tween steps — the dash, the
// leap, the 6-s window — around one routine, StartFight, which takes the
// hits; the win and the loss are chains again and end on the boss panel.
// Hit feedback and the thrown blade run on real time, the hit loop on game
// time, so the slow motion of the killing blow stretches the loop only.
#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tween/Tweens.h"
#include "game/framework/GManager.h"
#include "game/framework/GameData.h"
#include "game/player/BladeDrop.h"
#include "game/player/BossFight.h"
#include "game/player/PlayerController.h"
#include "game/player/SlicerController.h"
#include "game/presentation/CameraManager.h"
#include "game/presentation/VibrationManager.h"
#include "game/ui/UIManager.h"

using engine::Vec3;
using engine::tween::Ease;
using engine::tween::Tweens;
using Norvel::UIManager;

namespace {

constexpr float kLeapHeight = 3.0f;
constexpr float kLandingHopHeight = 5.0f;
// The two shares add up to 1, so a hop ends together with the root's move of the same total time:
// for 1 s, 0.3 s up and 0.7 s down.
constexpr float kHopUpShare = 0.3f;  // of jumpToBossTime and goToBossTime
constexpr float kHopDownShare = 0.7f;
constexpr float kShadowSeconds = 0.3f;
constexpr float kBladeThrow = 20.0f;
constexpr float kBladeThrowSeconds = 0.1f;
constexpr float kSlashSeconds = 0.2f;
/// The coin of a fast hit floats this far above the damage.
constexpr float kCashAboveDamage = 120.0f;
constexpr int kFastHitCoins = 1;

UIManager* Ui() { return UIManager::instance.get(); }

void SetVisible(engine::GameObject* go, bool visible) {
  if (go) go->SetActive(visible);
}
template <class C>
void SetVisible(const engine::Ref<C>& c, bool visible) {
  if (c) c->gameObject()->SetActive(visible);
}

void RefreshHealthText(const BossFight& fight) {
  UIManager* ui = Ui();
  if (ui && ui->bossHealthText)
    ui->bossHealthText->SetText(UIManager::BossHealthLabel(fight.bossHealth, fight.bossStartHealth));
}

}  // namespace

// Prepares the health bars and leaves the fight itself to the game-started event, which calls
// BossFightScript. The body is made kinematic because tweens, not physics, move the root through
// the whole fight.
void PlayerController::SetUpBossFight() {
  if (levelText) levelText->gameObject()->SetActive(false);
  if (rb) rb->SetIsKinematic(true);
  onGameStarted().Add(this, &PlayerController::BossFightScript);
  UIManager* ui = Ui();
  if (!ui) return;
  for (engine::ui::Slider* bar : {ui->bossHealth.get(), ui->bossHealthShadow.get()}) {
    if (!bar) continue;
    bar->gameObject()->SetActive(true);
    bar->SetValue(1.0f);
  }
  if (ui->bossHealth) {
    engine::Transform* t = ui->bossHealth->transform();
    // A scale tween still running would overwrite the zero set next, from which the bar bounces
    // in.
    Tweens::Kill(t);
    t->SetLocalScale(Vec3(0.0f));
    Tweens::Scale(t, 1.0f, ui->UISpeed).SetEase(Ease::OutBounce);
  }
  // The timer stays hidden until LeapAtBoss shows it.
  SetVisible(ui->bossFightTimer, false);
}

// First link of the chain: the dash ends in LeapAtBoss, the leap in StartAttacking, and that
// starts the StartFight routine, which finishes in BossFightWon or BossFightLost. Each link begins
// in the completion callback of the one before, so killing a root tween midway also drops what was
// to follow.
void PlayerController::BossFightScript() {
  BossFight* fight = BossFight::instance.get();
  if (!fight || !fight->fightStartPos) {
    engine::Log::Warning(
        "PlayerController: a boss level without a BossFight and its fightStartPos; no fight");
    return;
  }
  // 1. Off the track, running with the blades held for the fight.
  if (splineController) splineController->SetEnabled(false);
  SetAnimatorBool("Run", true);
  SetAnimatorBool("Naruto", true);
  SlicerController* rig = slicerController.get();
  if (rig) rig->BossAttackRotation(true);

  // 2.
  RefreshHealthText(*fight);
  if (UIManager* ui = Ui()) SetVisible(ui->bossFightCanvas.get(), true);

  // 3. The blades at full size, with the last skin; none of them cuts.
  if (rig) rig->DisableAllChainsaws();
  // Set one short of the full count, so that the PickUpChainsaw call below is the one that reaches
  // it: for a limit of 20 the count is set to 19 first.
  chainsawsPicked = pickUpsToReachMaxZScale - 1;
  PickUpChainsaw(true, true);
  if (rig) rig->EnableChainsawSkin(rig->chainsawCount);

  // 4. The dash.
  runningToBoss = true;
  engine::Transform* root = RootTransform();
  Tweens::Kill(root);
  // With SetSpeedBased the last argument is a speed, not a duration: 30 units at a speed of 15
  // would take 2 s.
  Tweens::Move(root, fight->fightStartPos->position(), kBossDashSpeed)
      .SetSpeedBased()
      .SetEase(Ease::Linear)
      .OnComplete([this] { LeapAtBoss(); });
}

// Moves the body in its local height while the root travels separately, which together make an
// arc. onPeak runs between the rise and the fall; without a body nothing happens, and onPeak is
// not called.
void PlayerController::BodyHop(float height, float up, float down, std::function<void()> onPeak) {
  engine::Transform* body = BodyTransform();
  if (!body) return;
  Tweens::LocalMoveY(body, height, up).SetEase(Ease::OutQuad).OnComplete([body, down, onPeak] {
    if (onPeak) onPeak();
    Tweens::LocalMoveY(body, 0.0f, down).SetEase(Ease::InQuad);
  });
}

void PlayerController::LeapAtBoss() {
  BossFight* fight = BossFight::instance.get();
  if (!fight) return;
  // 5.
  EnableTrails(true);
  runningToBoss = false;
  if (CameraManager* cameras = CameraManager::instance.get()) cameras->SideCam(false);
  SetAnimatorBool("Run", false);
  SetAnimatorBool("Naruto", false);
  if (slicerController) slicerController->BossAttackRotation(false);
  SetAnimatorBool("Fall", false);
  SetAnimatorBool("JumpingAttack", true);
  engine::Transform* body = BodyTransform();
  // Must come before the hop and the sideways move below, since a later Kill on the body would
  // remove them as well.
  if (body) Tweens::Kill(body);
  BodyHop(kLeapHeight, kHopUpShare * jumpToBossTime, kHopDownShare * jumpToBossTime);
  if (CameraManager* cameras = CameraManager::instance.get()) cameras->BossCam();
  if (body) {
    // Brings the body back over the root, so that AttackPos, which places the root, also places
    // the figure.
    Tweens::LocalMoveX(body, 0.0f, jumpToBossTime);
    // The side is taken from where the body is now: x at 0 or above means the right. It picks the
    // target of the leap, and StartFight flips it before the first hit.
    rightAttack = body->position().x >= 0.0f;
  }
  if (UIManager* ui = Ui(); ui && ui->bossFightTimer) {
    engine::ui::Slider* timer = ui->bossFightTimer.get();
    engine::Transform* t = timer->transform();
    timer->gameObject()->SetActive(true);
    Tweens::Kill(t);
    t->SetLocalScale(Vec3(0.0f));
    Tweens::Scale(t, 1.0f, ui->UISpeed);
    timer->SetValue(1.0f);
  }
  engine::Transform* root = RootTransform();
  Tweens::Kill(root);
  // Lasts as long as the two parts of the body hop together, so the runner touches down at the
  // attack spot.
  Tweens::Move(root, fight->AttackPos(rightAttack), jumpToBossTime).OnComplete([this] { StartAttacking(); });
}

void PlayerController::StartAttacking() {
  // 6.
  SetAnimatorBool("JumpingAttack", false);
  SetAnimatorBool("BossAttack", true);
  if (slicerController) slicerController->BossAttackRotation(true);
  // Both flags are set before the routine starts, because it reads timeAvailable after every hit
  // and would count the hit as a free one.
  attackingBoss = true;
  timeAvailable = true;
  StartRoutine(StartFight());
  // One tween serves as the bar and the clock: its value runs from 1 to 0 over the window, and its
  // completion closes the window. It is not stopped by an early win; attackingBoss then hides the
  // bar.
  Tweens::Value(1.0f, 0.0f, kBossWindowSeconds,
                [this](float v) {
                  UIManager* ui = Ui();
                  if (!ui || !ui->bossFightTimer) return;
                  ui->bossFightTimer->gameObject()->SetActive(attackingBoss);
                  if (attackingBoss) ui->bossFightTimer->SetValue(v);
                })
      .SetEase(Ease::Linear)
      .SetTarget(this)
      .OnComplete([this] {
        if (UIManager* ui = Ui()) SetVisible(ui->bossFightTimer, false);
        timeAvailable = false;
        const BossFight* fight = BossFight::instance.get();
        // The boss may already be beaten when the window ends, and then the spin must not start
        // over the victory chain.
        if (fight && fight->bossHealth > 0.0f) {
          // The window is over: the runner spins on by itself.
          SetAnimatorBool("BossAttack", false);
          SetAnimatorBool("Jumping", true);
          if (slicerController) slicerController->JumpRotation(true);
          if (whirlEffect) whirlEffect->Play();
        }
      });
}

void PlayerController::SetTapFastVisible(bool visible) {
  if (UIManager* ui = Ui()) SetVisible(ui->tapFast.get(), visible);
}

// Takes one hit per pass: wait for a tap, lower the health, show the hit, move to the other side,
// pause. The tap handling sets tapped from outside, and the window tween of StartAttacking clears
// timeAvailable. The loop ends when the health reaches 0, the free hits are used up or the
// BossFight is gone.
engine::Routine PlayerController::StartFight() {
  if (!BossFight::instance) co_return;
  // 1.
  Tweens::Kill(RootTransform());
  if (engine::Transform* body = BodyTransform()) Tweens::Kill(body);
  SetTapFastVisible(true);
  // Sets the damage of one hit: a boss starting with 300 health loses 10 each time.
  attacksRequired = 30;
  freeAttacks = 0;
  attackDelay = 0.1f;
  attackSpeed = 0.4f;
  tapped = true;  // the first hit needs no tap

  // 2. Nothing of the scene is held across a wait: a reload ends the routine with it.
  while (BossFight::instance && BossFight::instance->bossHealth > 0.0f) {
    // Once the window has closed, hits follow without taps.
    while (!tapped && timeAvailable) co_await engine::NextFrame{};
    // Fetched again after the wait, since the scene may have changed while the routine was
    // suspended.
    BossFight* fight = BossFight::instance.get();
    if (!fight) co_return;

    // Used up before the hit is processed, so a tap arriving during the pause below counts for the
    // next pass.
    tapped = false;
    rightAttack = !rightAttack;
    if (fight->boss) fight->boss->SetBool("HitLeft", !rightAttack);
    // 32-bit float on purpose: thirty hits leave a crumb of health that a 31st takes.
    const float damage = fight->bossStartHealth / static_cast<float>(attacksRequired);
    const float previous = fight->bossHealth;
    // The other branch takes whatever is left when it is less than a full hit, for instance 0.5
    // with a damage of 10, so the health does not go below 0.
    if (previous >= damage) {
      fight->bossHealth = previous - damage;
    } else {
      // The killing blow, in slow motion.
      SetTapFastVisible(false);
      engine::Time::SetTimeScale(kKillingBlowTimeScale);
      // The pause grows from 0.1 to 0.4 s, as long as the move to the new side. Both run on game
      // time, so the slow motion stretches them alike, and BossFightWon restores the time scale.
      attackDelay = attackSpeed;
      fight->bossHealth = 0.0f;
    }
    // Has to run before fastHit is set again below: it reads the flag left by the previous move to
    // decide on the coin.
    ShowBossHit(previous);

    // 7. Off to a spot on the new side; a tap before the move ends is a fast hit.
    engine::Transform* root = RootTransform();
    // A quick tap can start this hit before the last move has ended. Killing that move also drops
    // its callback, so it cannot clear fastHit during the new one.
    Tweens::Kill(root);
    fastHit = true;
    // The move takes 0.4 s but the pause lasts 0.1 s, so a tap handled between those times finds
    // fastHit still true. After 0.4 s the callback has cleared it and the hit pays nothing.
    Tweens::Move(root, fight->AttackPos(rightAttack), attackSpeed).OnComplete([this, root] {
      ClearTrails();
      fastHit = false;
      if (const BossFight* f = BossFight::instance.get()) root->SetPosition(f->AttackPos(rightAttack));
    });

    // 8.
    co_await engine::WaitForSeconds{attackDelay};

    // 9.
    if (!timeAvailable) {
      // Hits after the window come without taps, so they must not earn the coin of a fast one.
      fastHit = false;
      SetTapFastVisible(false);
      ++freeAttacks;
      // The health test comes with the count, so a last free hit that beats the boss leaves the
      // loop and wins. On a loss co_return skips the BossFightWon call after the loop.
      if (freeAttacks >= kBossFreeAttacks && BossFight::instance && BossFight::instance->bossHealth > 0.0f) {
        BossFightLost();
        co_return;
      }
    }
  }
  if (BossFight::instance) BossFightWon();
}

// Shows one hit whose damage is already taken off; previous is the health before it. The damage
// text is rounded up, so 6.2 reads 7 and the smallest remainder still reads 1.
void PlayerController::ShowBossHit(float previous) {
  BossFight* fight = BossFight::instance.get();
  UIManager* ui = Ui();
  // 3. The bar drops at once, its shadow follows.
  RefreshHealthText(*fight);
  const float start = fight->bossStartHealth;
  if (ui && ui->bossHealth) ui->bossHealth->SetValue(fight->bossHealth / start);
  if (ui && ui->bossHealthShadow) {
    engine::ui::Slider* shadow = ui->bossHealthShadow.get();
    // A shadow still sliding from the last hit is restarted at this hit's own starting share. With
    // 300 at the start and a drop from 150 to 140, the bar jumps to 0.467 and the shadow slides
    // there from 0.5 in 0.3 s.
    Tweens::Kill(shadow);
    shadow->SetValue(previous / start);
    Tweens::To([shadow] { return shadow->value(); }, [shadow](float v) { shadow->SetValue(v); },
               fight->bossHealth / start, kShadowSeconds)
        .SetEase(Ease::Linear)
        .SetTarget(shadow);
  }

  // 4. A tap that came while the last hit's move still ran pays a coin.
  coinsText.clear();
  if (fastHit) {
    if (Norvel::GameData* data = GameData()) data->SetCoins(data->Coins() + kFastHitCoins);
    coinsText = "+" + std::to_string(kFastHitCoins) + "<sprite=0>";
  }
  // 5.
  damageText = std::to_string(static_cast<int>(std::ceil(previous - fight->bossHealth)));

  // 6. The feedback, on real time.
  Tweens::DelayedCall(
      attackDelay,
      [this, damage = damageText, coins = coinsText] {
        // Runs after attackDelay, when a further hit may already have rewritten damageText and
        // coinsText; the lambda therefore carries its own copies.
        PlaySound(kSoundSlice);
        // Looked up again because the boss may be gone by the time the delay is over.
        if (const BossFight* f = BossFight::instance.get(); f && f->boss) f->boss->SetTrigger("Hit");
        UIManager* u = Ui();
        if (!u) return;
        const Vec3 at = u->ScreenPointOf(RootTransform()->position());
        u->DamageIndicator(damage, at);
        if (!coins.empty()) u->CashIndicator(coins, at + Vec3(0.0f, kCashAboveDamage, 0.0f), u->UISpeed);
      },
      /*unscaled=*/true)
      .SetTarget(this);
}

// Shared by both endings. It also undoes the free spin begun when the window closed; the callers
// clear BossAttack and the boss rotation themselves.
void PlayerController::ResetBossAttackAnimation() {
  for (const char* flag : {"Run", "Attack", "LAttack", "RAttack", "Jumping"}) SetAnimatorBool(flag, false);
  if (slicerController) slicerController->JumpRotation(false);
  if (whirlEffect) whirlEffect->Stop();
}

// Ends the hit loop's state and starts the victory chain: jump to the slash, BossSlash,
// BossSlashDone, panel.
void PlayerController::BossFightWon() {
  BossFight* fight = BossFight::instance.get();
  // 1.
  SetTapFastVisible(false);
  // Kept for OpenBossPanel, which runs at the end of the chain.
  finalHealthSliderValue = fight->bossHealth / fight->bossStartHealth;
  finalHealth = fight->bossHealth;
  // Ends the slow motion of the killing blow before the jump, which would otherwise be stretched
  // with it.
  engine::Time::SetTimeScale(1.0f);
  attackingBoss = false;
  // 2.
  ResetBossAttackAnimation();
  SetAnimatorBool("Fall", false);
  SetAnimatorBool("JumpingAttack", true);
  SetAnimatorBool("BossAttack", false);
  if (slicerController) slicerController->BossAttackRotation(false);
  // 3. A jump to the start of the slash.
  goToBossTime = 1.0f;
  EnableTrails(false);
  if (engine::Transform* body = BodyTransform()) Tweens::Kill(body);
  BodyHop(kLeapHeight, kHopUpShare * goToBossTime, kHopDownShare * goToBossTime);
  engine::Transform* root = RootTransform();
  Tweens::Kill(root);
  // Without a marker the move goes nowhere but still takes its time and completes, so the chain
  // carries on.
  const Vec3 to = fight->sliceStartPos ? fight->sliceStartPos->position() : root->position();
  Tweens::Move(root, to, goToBossTime).OnComplete([this] { BossSlash(); });
}

// The slash is a straight root move of 0.2 s. EnableSliceObject is called before it starts, so
// whatever that call prepares is in place while the runner passes.
void PlayerController::BossSlash() {
  BossFight* fight = BossFight::instance.get();
  if (!fight) return;
  // 4.
  if (CameraManager* cameras = CameraManager::instance.get()) cameras->ReturnDefaultCam();
  for (auto& effect : bossSlashEffects)
    if (effect) effect->Play();
  PlaySound(kSoundSlice);
  PlaySound(kSoundBossSlice);
  VibrationManager::VIB_Success_Instance();
  fight->EnableSliceObject();
  engine::Transform* root = RootTransform();
  Tweens::Kill(root);
  const Vec3 to = fight->sliceDonePos ? fight->sliceDonePos->position() : root->position();
  Tweens::Move(root, to, kSlashSeconds).SetEase(Ease::Linear).OnComplete([this] { BossSlashDone(); });
}

// Three things overlap here: the boss's blade drops, the runner hops back, and the time scale dips
// between them. The panel opens when the root arrives.
void PlayerController::BossSlashDone() {
  BossFight* fight = BossFight::instance.get();
  if (!fight) return;
  // 5. The boss's own blade falls through its body and cuts it.
  if (UIManager* ui = Ui()) {
    SetVisible(ui->bossHealth, false);
    SetVisible(ui->bossHealthShadow, false);
  }
  // Speed 0 holds the boss in its current pose while the blade passes.
  if (fight->boss) fight->boss->SetSpeed(0.0f);
  // In the physics steps, as the finish's hidden blade: moved per frame, a
  // slow phone's few frames would carry it past the body, and no cut.
  if (engine::Transform* blade = fight->invisibleChainsaw.get()) {
    // Detached so that its parent's movement no longer carries it along during the drop.
    blade->DetachFromParent();
    engine::GameObject* bladeObject = blade->gameObject();
    BladeDrop* drop = bladeObject->GetComponent<BladeDrop>();
    if (!drop) drop = bladeObject->AddComponent<BladeDrop>();
    engine::Ref<engine::GameObject> bladeRef(bladeObject);
    // Covers 20 units against the blade's own up direction in 0.1 s. That is 200 units per second,
    // or more than 3 units per frame at 60 frames per second.
    drop->Drop(blade->position() - blade->up() * kBladeThrow, kBladeThrowSeconds, [bladeRef] {
      if (bladeRef) bladeRef->SetActive(false);
      // Slow motion begins once the blade is through and lasts until the hop's peak, where the
      // callback given to BodyHop sets the scale back to 1.
      engine::Time::SetTimeScale(kBladeThrownTimeScale);
    });
  }
  SetAnimatorBool("JumpingAttack", false);
  SetAnimatorBool("Fall", true);
  blockJumpRotation = true;
  goBackFromBossTime = 0.8f;
  if (engine::Transform* body = BodyTransform()) Tweens::Kill(body);
  BodyHop(kLandingHopHeight, goBackFromBossTime * 0.5f, goBackFromBossTime * 0.5f,
          [] { engine::Time::SetTimeScale(1.0f); });
  engine::Transform* root = RootTransform();
  Tweens::Kill(root);
  const Vec3 to = fight->fightDonePos ? fight->fightDonePos->position() : root->position();
  Tweens::Move(root, to, goBackFromBossTime).OnComplete([this] {
    // 6.
    SetAnimatorBool("Fall", false);
    if (animator) animator->SetTrigger("Dance");
    PlaySound(kSoundWin);
    VibrationManager::VIB_Success_Instance();
    OpenBossPanel(true);
  });
}

// Called by StartFight while the boss still has health. The window has closed by then, so the free
// spin is running and has to be stopped before the throw back.
void PlayerController::BossFightLost() {
  BossFight* fight = BossFight::instance.get();
  // 1.
  attackingBoss = false;
  engine::Log::Info(kBossLoseLog);
  // The remaining share fills the panel's bar: 60 of 300 health gives 0.2.
  finalHealthSliderValue = fight->bossHealth / fight->bossStartHealth;
  finalHealth = fight->bossHealth;
  // 2.
  ResetBossAttackAnimation();
  SetAnimatorBool("BossAttack", false);
  if (slicerController) slicerController->BossAttackRotation(false);
  SetAnimatorBool("Fall", true);
  if (CameraManager* cameras = CameraManager::instance.get()) cameras->ReturnDefaultCam();
  // 3. Thrown back to the landing spot.
  goBackFromBossTime = 0.8f;
  if (engine::Transform* body = BodyTransform()) Tweens::Kill(body);
  BodyHop(kLandingHopHeight, goBackFromBossTime * 0.5f, goBackFromBossTime * 0.5f,
          [] { engine::Time::SetTimeScale(1.0f); });
  EnableTrails(false);
  engine::Transform* root = RootTransform();
  Tweens::Kill(root);
  // As in the win, a missing marker means a move on the spot, so the panel still opens after 0.8
  // s.
  const Vec3 to = fight->fightDonePos ? fight->fightDonePos->position() : root->position();
  Tweens::Move(root, to, goBackFromBossTime).OnComplete([this] {
    SetAnimatorBool("Fall", false);
    VibrationManager::VIB_Success_Instance();
    OpenBossPanel(false);
  });
}

// Last step of both endings. The health shown is the one stored when the fight was decided, not
// read from the BossFight again; just the starting health is.
void PlayerController::OpenBossPanel(bool win) {
  const BossFight* fight = BossFight::instance.get();
  UIManager* ui = Ui();
  if (!ui || !fight) {
    engine::Log::Warning(
        "PlayerController: no UIManager or BossFight in the scene; the boss panel stays closed");
    return;
  }
  ui->EnableBossPanel(false, win, finalHealth, finalHealthSliderValue, fight->bossStartHealth);
}

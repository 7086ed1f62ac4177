/*
 * Holds scene-wide settings and references, and applies the chosen road look to shared materials.
 * Awake claims the single instance and follows joysticks as they start; Start then colours and
 * textures the materials. Only the holder that won the claim does either. Player gives other code
 * the player controller through the instance, and Fields exposes the settings to content.
 */
#include "game/framework/GlobalVariables.h"

#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Singleton.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Joystick.h"
#include "game/player/PlayerController.h"

SAWDASH_REGISTER_COMPONENT(GlobalVariables);

engine::Ref<GlobalVariables> GlobalVariables::instance;

// Null both without a holder and when the holder has no player controller, so callers need one
// test for the two cases.
PlayerController* GlobalVariables::Player() { return instance ? instance->playerController.get() : nullptr; }

void GlobalVariables::Awake() {
  // A holder that loses the claim leaves before subscribing, so its listeningJoystick_ is not set
  // here.
  if (!engine::ClaimInstance(instance, this)) return;
  auto& input = engine::InputSystem::Current();
  // A joystick that started before this holder is taken as it stands.
  if (engine::Joystick* started = input.joystick()) joystick = started;
  // The check above covers a joystick that started earlier and this subscription covers later
  // ones, so the order in which the two objects wake does not matter. If none has started, the
  // joystick field is left as it was.
  input.onJoystickStarted.Add(this, &GlobalVariables::RegisterJoystick);
  listeningJoystick_ = true;
}

void GlobalVariables::OnDestroy() {
  // Removes only what Awake added; a holder that never subscribed does not touch the input system.
  if (listeningJoystick_)
    engine::InputSystem::Current().onJoystickStarted.Remove(this, &GlobalVariables::RegisterJoystick);
}

// The latest joystick to start replaces the one held before.
void GlobalVariables::RegisterJoystick(engine::Joystick* started) { joystick = started; }

void GlobalVariables::Start() {
  // A second holder has already removed itself and must not touch the shared materials.
  if (instance.get() != this) return;
  ApplyRoadChoice();
}

// Both choices write the colour and the textures, so a look left on a shared material by an
// earlier choice is replaced, not merely kept. For example, with CPILightRoad on, the chainsaw
// material gets the dark colour and the roads get the light textures.
void GlobalVariables::ApplyRoadChoice() {
  auto missing = [](const char* field) { engine::Log::Warningf("GlobalVariables: {} is not set", field); };
  if (CPIChainsawMat)
    CPIChainsawMat->SetColor(CPILightRoad ? CPIChainsawMatDarkColor : CPIChainsawMatNormalColor);
  else
    missing("CPIChainsawMat");
  // Each material is tested separately, so a missing one costs a warning and the others are still
  // set.
  if (CPIRoadMat)
    CPIRoadMat->SetMainTexture((CPILightRoad ? CPILightRoadTexture : CPIDarkRoadTexture).get());
  else
    missing("CPIRoadMat");
  if (CPIRoad2Mat)
    CPIRoad2Mat->SetMainTexture((CPILightRoad ? CPILightRoad2Texture : CPIDarkRoad2Texture).get());
  else
    missing("CPIRoad2Mat");
}

// The strings are the keys that content uses, so renaming a member must not change its string
// without changing the content too. The playerController reference is not visited and has to be
// set by other means.
void GlobalVariables::Fields(engine::FieldVisitor& v) {
  v("CPISideCamera", CPISideCamera);
  v("CPIZoomedCam", CPIZoomedCam);
  v("CPICinematicSliceCam", CPICinematicSliceCam);
  v("CPINoUI", CPINoUI);
  v("CPINoBlood", CPINoBlood);
  v("CPINoEnemyGadgets", CPINoEnemyGadgets);
  v("CPINoDelayedDestruction", CPINoDelayedDestruction);
  v("CPINoChainsawHead", CPINoChainsawHead);
  v("CPIStrongerEnemyKills", CPIStrongerEnemyKills);
  v("CPISounds", CPISounds);
  v("CPIStartIdleArcade", CPIStartIdleArcade);
  v("CPIBoss", CPIBoss);
  v("CPIEnvironment", CPIEnvironment);
  v("CPILightRoad", CPILightRoad);
  v("CPIChainsawMat", CPIChainsawMat);
  v("CPIChainsawMatNormalColor", CPIChainsawMatNormalColor);
  v("CPIChainsawMatDarkColor", CPIChainsawMatDarkColor);
  v("CPIRoadMat", CPIRoadMat);
  v("CPILightRoadTexture", CPILightRoadTexture);
  v("CPIDarkRoadTexture", CPIDarkRoadTexture);
  v("CPIRoad2Mat", CPIRoad2Mat);
  v("CPILightRoad2Texture", CPILightRoad2Texture);
  v("CPIDarkRoad2Texture", CPIDarkRoad2Texture);
  v("CPICustomMaxChainsawPickups", CPICustomMaxChainsawPickups);
  v("CPICustomMaxChainsawPickupsAmount", CPICustomMaxChainsawPickupsAmount);
  v("CPICustomMaxZScale", CPICustomMaxZScale);
  v("CPICustomMaxZScaleAmount", CPICustomMaxZScaleAmount);
  v("CPICustomStartLevel", CPICustomStartLevel);
  v("CPICustomStartLevelAmount", CPICustomStartLevelAmount);
  v("CPINoLevelBackground", CPINoLevelBackground);
  v("checkCloseLayer", checkCloseLayer);
  v("groundLayer", groundLayer);
  v("levelsToChangeEnv", levelsToChangeEnv);
  v("scoreMultiplier", scoreMultiplier);
  // A joystick set through this field stays only until one is found in Awake or reported later by
  // the input system.
  v("joystick", joystick);
}

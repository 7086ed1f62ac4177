#pragma once
// HudSprites: the interface pictures the game draws in code, registered by
// name for Image.sprite at creation (once per process):
//   "Hand"  the tutorial's pointing hand (white glove, dark rim, orange cuff)
//   "Gear"  the settings button's icon (white, tinted by the image colour)
//   "Skull" the mark of an enemy stronger than the player (white, dark rim)
#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"

class HudSprites : public engine::Behaviour {
  SAWDASH_COMPONENT(HudSprites)
 public:
  /// Registers the pictures unless they are already there.
  static void Register();

  void Awake() override;
};

#pragma once
// HudSprites: the interface pictures the game draws in code, registered by
// name for Image.sprite at creation (once per process):
//   "Hand"  the tutorial's pointing hand (white glove, dark rim, orange cuff)
//   "Gear"  the settings button's icon (white, tinted by the image colour)
//   "Skull" the mark of an enemy stronger than the player (white, dark rim)
#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"

namespace engine {
class Texture;
}

class HudSprites : public engine::Behaviour {
  SAWDASH_COMPONENT(HudSprites)
 public:
  /// Registers the pictures unless they are already there (the skull also as
  /// the texture "Skull", for marks in the scene).
  static void Register();
  /// The skull picture as a texture (registered on first use).
  static std::shared_ptr<engine::Texture> SkullTexture();

  void Awake() override;
};

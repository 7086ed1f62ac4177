#pragma once
// TextureTile: scrolls the main texture of its renderer's shared material
// horizontally; every object sharing the material scrolls with it.
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"
#include "game/framework/ExtendedBehaviour.h"

namespace engine {
class Renderer;
}

class TextureTile : public Norvel::ExtendedBehaviour {
  SAWDASH_COMPONENT(TextureTile)
 public:
  /// Looked up on the object before the first frame.
  engine::Ref<engine::Renderer> rend;
  float tileSpeed = 10.0f;
  /// Current horizontal offset; wraps to 0 on reaching 100.
  float scaleX = 0.0f;

  void Start() override;
  void Update() override;
  void Fields(engine::FieldVisitor& v) override;
};

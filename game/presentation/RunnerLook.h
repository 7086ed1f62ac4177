#pragma once
// RunnerLook: dresses the runner's character and details its chainsaws, so
// that at phone size the runner reads as a person and the blades as
// chainsaws from the first level on. It sits on the character model (beside
// CharacterRig and SlicerController) and adds parts once, before the first
// frame, under the rig's joints and inside every skin of every blade:
//   the runner  hair, eyes, an orange backpack seen from the camera behind,
//               a belt, gloves and sneakers;
//   a chainsaw  a dark chain with teeth round the bar and a rounded nose, a
//               top handle, a rear handle and a pull-start on the engine.
// The parts only draw: no collider, no slicing, no change to the blades'
// sizes or to their cutting colliders.
#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"

namespace engine {
class Transform;
}

class RunnerLook : public engine::Behaviour {
  SAWDASH_COMPONENT(RunnerLook)
 public:
  /// Teeth along each edge of a bar.
  int teethPerSide = 7;

  /// Adds the parts (once; a second call adds nothing).
  void Dress();

  void Start() override;
  void Fields(engine::FieldVisitor& v) override;

  /// Names of the added parts' groups (tests look for them).
  static constexpr const char* kCharacterParts = "Look";
  static constexpr const char* kChainsawParts = "SawLook";

 private:
  void DressCharacter(engine::Transform* model);
  void DetailSkin(engine::Transform* skin);
};

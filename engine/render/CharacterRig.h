#pragma once
// CharacterRig: builds a character from primitives under its object, with the
// part names the animator and the slicer look for:
//
//   <root>            (CharacterRig, usually the Animator too)
//     Hips            joint at hip height
//       Spine         joint at the hips; torso box above it
//         Head        joint at the neck; sphere above it
//         ArmL, ArmR  joints at the shoulders; capsules hanging down
//       LegL, LegR    joints at the hip sockets; capsules hanging down
//
// Each joint holds its shape in a child "<Part>Mesh" (MeshFilter and
// MeshRenderer), so a rotation of the joint swings the limb about it. Styles:
// "Runner", "Zombie", "Boss" (larger), "Figure" (plain grey). Materials are
// shared by style ("RunnerSkin", "ZombieShirt", ...; from content/materials.json
// when defined there), so a crowd of zombies draws in a handful of draw calls.
// The build happens at Awake unless the object already has a "Hips" child
// (copies of a built rig keep their parts).
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine {

class CharacterRig final : public Behaviour {
  SAWDASH_COMPONENT(CharacterRig)
 public:
  std::string style = "Runner";
  float height = 1.0f;  ///< scale of the whole rig (1: about 1.9 units tall)
  Color tint{1.0f};     ///< multiplied into every part's colour

  /// Builds the parts under `root` (replacing nothing: call on an empty object).
  static void Build(GameObject* root, const std::string& style, float height = 1.0f,
                    const Color& tint = Color(1.0f));
  /// Hip height of a rig of this scale (the unit of the clips' position offsets).
  static float HipHeight(float height = 1.0f) { return 0.9f * height; }

  void Awake() override;
  void Fields(FieldVisitor& v) override;
};

}  // namespace engine

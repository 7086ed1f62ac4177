/*
 * Assembles a jointed figure out of primitive meshes, each joint created before the ones that hang
 * from it. Awake checks for an earlier build and then runs Build, which picks the style's colours,
 * fetches its three materials and scales the offsets by one factor.
 */
#include "engine/render/CharacterRig.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Quoted.h"
#include "engine/core/Transform.h"
#include "engine/render/MaterialLibrary.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshLibrary.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

SAWDASH_REGISTER_COMPONENT(CharacterRig);

namespace {
struct Palette {
  Color skin, shirt, legs;
};

Palette PaletteOf(const std::string& style) {
  if (style == "Zombie") return {{0.45f, 0.7f, 0.35f, 1}, {0.45f, 0.3f, 0.2f, 1}, {0.25f, 0.25f, 0.4f, 1}};
  if (style == "Boss") return {{0.55f, 0.75f, 0.4f, 1}, {0.6f, 0.1f, 0.1f, 1}, {0.2f, 0.2f, 0.2f, 1}};
  if (style == "Figure") return {{0.7f, 0.7f, 0.7f, 1}, {0.6f, 0.6f, 0.6f, 1}, {0.5f, 0.5f, 0.5f, 1}};
  return {{1.0f, 0.8f, 0.65f, 1}, {0.15f, 0.45f, 0.9f, 1}, {0.2f, 0.2f, 0.3f, 1}};
}

// The library is asked first, so a material already registered under the name wins and fallback
// goes unused. A new one is registered at once so that the next rig of the style finds it.
std::shared_ptr<Material> StyleMaterial(const std::string& style, const char* part, const Color& fallback) {
  const std::string name = style + part;
  if (auto m = MaterialLibrary::Find(name)) return m;
  auto m = Material::Create(name, fallback);
  MaterialLibrary::Register(m);
  return m;
}

Transform* Joint(const char* name, Transform* parent, Vec3 localPos) {
  GameObject* go = GameObject::Create(name, parent);
  go->transform()->SetLocalPosition(localPos);
  return go->transform();
}

// The offset moves the mesh off the joint's origin, which stays the pivot: an arm's capsule centre
// sits 0.32 * s below the shoulder it swings about.
void Shape(Transform* joint, const char* mesh, Vec3 offset, Vec3 scale, std::shared_ptr<Material> mat,
           const Color& tint) {
  GameObject* go = GameObject::Create(joint->gameObject()->name() + "Mesh", joint);
  go->transform()->SetLocalPosition(offset);
  go->transform()->SetLocalScale(scale);
  go->AddComponent<MeshFilter>()->SetSharedMesh(MeshLibrary::Get(mesh));
  auto* r = go->AddComponent<MeshRenderer>();
  r->SetSharedMaterial(std::move(mat));
  // Set on the renderer, since a tint on the shared material would recolour other rigs of the
  // style.
  r->color = tint;
}
}  // namespace

void CharacterRig::Build(GameObject* root, const std::string& style, float h, const Color& tint) {
  if (!root) return;
  const Palette pal = PaletteOf(style);
  // A Boss of height 1 gets s = 1.6, which puts its hips at 0.9 * 1.6 = 1.44 above the root.
  const float s = (style == "Boss" ? 1.6f : 1.0f) * h;
  auto skin = StyleMaterial(style, "Skin", pal.skin);
  auto shirt = StyleMaterial(style, "Shirt", pal.shirt);
  auto legs = StyleMaterial(style, "Legs", pal.legs);
  Transform* hips = Joint("Hips", root->transform(), Vec3(0, 0.9f * s, 0));
  // Coincides with the hips but is a joint of its own, so bending the torso carries head and arms
  // and leaves the legs alone.
  Transform* spine = Joint("Spine", hips, Vec3(0.0f));
  Shape(spine, "Box", Vec3(0, 0.35f * s, 0), Vec3(0.6f, 0.7f, 0.35f) * s, shirt, tint);
  Transform* head = Joint("Head", spine, Vec3(0, 0.72f * s, 0));
  Shape(head, "Sphere", Vec3(0, 0.24f * s, 0), Vec3(0.45f * s), skin, tint);
  Transform* armL = Joint("ArmL", spine, Vec3(-0.39f * s, 0.62f * s, 0));
  Shape(armL, "Capsule", Vec3(0, -0.32f * s, 0), Vec3(0.18f, 0.36f, 0.18f) * s, skin, tint);
  Transform* armR = Joint("ArmR", spine, Vec3(0.39f * s, 0.62f * s, 0));
  Shape(armR, "Capsule", Vec3(0, -0.32f * s, 0), Vec3(0.18f, 0.36f, 0.18f) * s, skin, tint);
  Transform* legL = Joint("LegL", hips, Vec3(-0.15f * s, 0, 0));
  Shape(legL, "Capsule", Vec3(0, -0.45f * s, 0), Vec3(0.24f, 0.47f, 0.24f) * s, legs, tint);
  Transform* legR = Joint("LegR", hips, Vec3(0.15f * s, 0, 0));
  Shape(legR, "Capsule", Vec3(0, -0.45f * s, 0), Vec3(0.24f, 0.47f, 0.24f) * s, legs, tint);
}

void CharacterRig::Awake() {
  // Build adds parts without looking for old ones, so a second run would double the figure.
  if (transform()->Find("Hips")) return;
  if (style != "Runner" && style != "Zombie" && style != "Boss" && style != "Figure")
    Log::Warningf("render: unknown rig style {} on {}; using Figure", Quoted(style), name());
  Build(gameObject(), style, height, tint);
}

void CharacterRig::Fields(FieldVisitor& v) {
  v("style", style);
  v("height", height);
  v("tint", tint);
}

}  // namespace engine
